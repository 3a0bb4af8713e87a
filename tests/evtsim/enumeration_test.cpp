// Channel enumeration and sessions to named, failing and unknown computers.
#include <functional>

#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

using Names = std::vector<std::wstring>;

// Adds nothing to StandInTest: each test gets its own folder and writes its state with UseState.
class StandInEnumeration : public StandInTest {};

// The state mixes channel rows with "*" rows. A "*" row carries settings for a whole computer and
// is not listed as a channel, and an empty computer column means the local computer. An enumError
// of "0" on the local "*" row does not fail the enumeration.
TEST_F(StandInEnumeration, ListsEachComputersChannelsInFileOrder) {
  UseState(Lines({
      "# computer rows and channel rows mixed",
      Row({"name", "computer", "enumError"}),
      Row({"Zeta", "", ""}),
      Row({"Remote-A", "Server1", ""}),
      Row({"*", "", "0"}),
      Row({"Alpha", "", ""}),
      Row({"Back\\\\slash", "", ""}),
      Row({"Remote-B", "SERVER1", ""}),
      Row({"*", "Server1", ""}),
      Row({"Microsoft-Windows-Kernel-Boot/Operational", "", ""}),
  }));
  // Names keep the order of their rows. The doubled backslash written in the file reads back as
  // one.
  EXPECT_EQ(ChannelNames(), (Names{L"Zeta", L"Alpha", L"Back\\slash", L"Microsoft-Windows-Kernel-Boot/Operational"}));
  // Opened in lower case: the rows written as Server1 and SERVER1 must both still belong to this
  // session.
  EvtHandle session(OpenSessionTo(L"server1"));
  ASSERT_TRUE(session);
  EXPECT_EQ(ChannelNames(session.get()), (Names{L"Remote-A", L"Remote-B"}));
}

// ChannelNames returns an empty list both when the enumeration fails to open and when it yields
// nothing. These checks show only that no name comes back, first with no EVTSIM_STATE and then
// with one naming a file that does not exist.
TEST_F(StandInEnumeration, WithoutStateThereAreNoChannels) {
  SetEnvironmentVariableW(L"EVTSIM_STATE", nullptr);
  EXPECT_EQ(ChannelNames(), Names{});
  SetEnvironmentVariableW(L"EVTSIM_STATE", (Folder() + L"\\missing.tsv").c_str());
  EXPECT_EQ(ChannelNames(), Names{});
}

// "Application" needs 12 characters with its terminator. Each smaller size must fail with
// ERROR_INSUFFICIENT_BUFFER, report 12 in used and leave the buffer untouched. The enumeration
// must also stay on that path, so the call with size 12 afterwards still returns "Application".
TEST_F(StandInEnumeration, TooSmallBufferGivesNeededSizeAndDoesNotAdvance) {
  UseState(Lines({Row({"name"}), Row({"Application"}), Row({"System"})}));
  EvtHandle channels(Api().OpenChannelEnum(nullptr, 0));
  ASSERT_TRUE(channels);
  struct Case {
    DWORD size;
    bool nullBuffer;
  };
  const Case tooSmall[] = {{0, true}, {0, false}, {1, false}, {11, false}};  // "Application" is 11 characters
  wchar_t buffer[64];
  for (const Case& c : tooSmall) {
    wmemset(buffer, L'#', 64);
    // A value other than 12, so the check below shows that the call wrote used.
    DWORD used = 12345;
    Outcome outcome = Check(Api().NextChannelPath(channels.get(), c.size, c.nullBuffer ? nullptr : buffer, &used));
    EXPECT_FALSE(outcome.ok) << "size " << c.size;
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << "size " << c.size;
    EXPECT_EQ(used, 12u) << "size " << c.size;
    // wmemset filled the buffer with '#', so '#' here means nothing was copied, not even a
    // terminator.
    EXPECT_EQ(buffer[0], L'#') << "size " << c.size;
  }
  DWORD used = 0;
  ASSERT_TRUE(Api().NextChannelPath(channels.get(), 12, buffer, &used));
  EXPECT_EQ(used, 12u);
  EXPECT_STREQ(buffer, L"Application");
  ASSERT_TRUE(Api().NextChannelPath(channels.get(), 64, buffer, &used));
  // "System" is six characters plus the terminator.
  EXPECT_EQ(used, 7u);
  EXPECT_STREQ(buffer, L"System");
}

// Once the single path has been returned, the enumeration stays at its end: every later call fails
// with ERROR_NO_MORE_ITEMS, the second as well as the first.
TEST_F(StandInEnumeration, NoMoreItemsAfterTheLastPathAndAfterThat) {
  UseState(Lines({Row({"name"}), Row({"Only"})}));
  EvtHandle channels(Api().OpenChannelEnum(nullptr, 0));
  ASSERT_TRUE(channels);
  wchar_t buffer[64];
  DWORD used = 0;
  ASSERT_TRUE(Api().NextChannelPath(channels.get(), 64, buffer, &used));
  for (int i = 0; i < 2; ++i) {
    Outcome outcome = Check(Api().NextChannelPath(channels.get(), 64, buffer, &used));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  }
}

// An open enumeration keeps the list it read when it was opened. After EVTSIM_STATE points at a
// new file, a fresh enumeration sees only "Other", while the older one still returns "First".
TEST_F(StandInEnumeration, EnumerationKeepsTheChannelsItStartedWith) {
  UseState(Lines({Row({"name"}), Row({"First"}), Row({"Second"})}));
  EvtHandle channels(Api().OpenChannelEnum(nullptr, 0));
  ASSERT_TRUE(channels);
  UseState(Lines({Row({"name"}), Row({"Other"})}));
  EXPECT_EQ(ChannelNames(), Names{L"Other"});
  wchar_t buffer[64];
  DWORD used = 0;
  ASSERT_TRUE(Api().NextChannelPath(channels.get(), 64, buffer, &used));
  EXPECT_STREQ(buffer, L"First");
}

// An enumError on a computer's "*" row makes EvtOpenChannelEnum for that computer fail with that
// code. The local row gives 1717 and Busy gives 5, while Fine, which has no "*" row, enumerates
// normally.
TEST_F(StandInEnumeration, EnumErrorFailsTheEnumerationOfThatComputer) {
  UseState(Lines({
      Row({"computer", "name", "enumError"}),
      Row({"", "*", "1717"}),
      Row({"", "Local", ""}),
      Row({"Busy", "*", "5"}),
      Row({"Busy", "Remote", ""}),
      Row({"Fine", "Other", ""}),
  }));
  struct Case {
    const wchar_t* server;
    DWORD error;
  };
  const Case cases[] = {{nullptr, 1717}, {L"Busy", 5}, {L"Fine", 0}};
  for (const Case& c : cases) {
    // A null session stands for the local computer, so no session is opened in the local case.
    EvtHandle session(c.server ? OpenSessionTo(c.server) : nullptr);
    ASSERT_TRUE(!c.server || session);
    Outcome outcome = CheckOpen(Api().OpenChannelEnum(session.get(), 0));
    // CheckOpen closes an enumeration that did open and reports error 0 for it, so an expected
    // code of 0 means success.
    EXPECT_EQ(outcome.ok, c.error == 0) << (c.server ? ToUtf8(c.server) : "local");
    EXPECT_EQ(outcome.error, c.error) << (c.server ? ToUtf8(c.server) : "local");
  }
  // The channels themselves still open.
  EXPECT_TRUE(CheckOpen(Api().OpenChannelConfig(nullptr, L"Local", 0)).ok);
}

// Every test here starts with this state: a local channel, a channel on Server1, a computer
// Refuses whose sessions fail with code 5, and a computer OnlyComputerRow that has a "*" row and
// no channels.
class StandInSessions : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    UseState(Lines({
        Row({"computer", "name", "sessionError", "records"}),
        Row({"", "Local", "", "1"}),
        Row({"Server1", "Remote", "", "2"}),
        Row({"Refuses", "*", "5", ""}),
        Row({"OnlyComputerRow", "*", "", ""}),
    }));
  }
};

// Each spelling opens a session that finds Remote and gets ERROR_EVT_CHANNEL_NOT_FOUND for Local,
// so a session sees only its own computer's rows.
TEST_F(StandInSessions, NamedComputerOpensIgnoringCaseAndSeesOnlyItsChannels) {
  for (const wchar_t* server : {L"Server1", L"SERVER1", L"server1"}) {
    EvtHandle session(OpenSessionTo(server));
    ASSERT_TRUE(session) << ToUtf8(server) << " " << GetLastError();
    EXPECT_TRUE(CheckOpen(Api().OpenChannelConfig(session.get(), L"Remote", 0)).ok);
    Outcome local = CheckOpen(Api().OpenChannelConfig(session.get(), L"Local", 0));
    EXPECT_EQ(local.error, static_cast<DWORD>(ERROR_EVT_CHANNEL_NOT_FOUND));
  }
  EvtHandle computerOnly(OpenSessionTo(L"OnlyComputerRow"));
  ASSERT_TRUE(computerOnly);
  // A computer named only by a "*" row still accepts a session, with nothing to enumerate.
  EXPECT_EQ(ChannelNames(computerOnly.get()), Names{});
  // The local computer does not see the remote channel.
  EXPECT_EQ(CheckOpen(Api().OpenChannelConfig(nullptr, L"Remote", 0)).error,
            static_cast<DWORD>(ERROR_EVT_CHANNEL_NOT_FOUND));
}

TEST_F(StandInSessions, SessionErrorFailsTheOpen) {
  // Cleared first, so that the 5 checked below can only come from the failed open.
  SetLastError(0);
  // The row is written as Refuses; this lower-case name must still match it and its sessionError.
  EVT_HANDLE session = OpenSessionTo(L"refuses");
  DWORD error = GetLastError();
  EXPECT_EQ(session, nullptr);
  EXPECT_EQ(error, 5u);
}

// A computer with no rows at all still gives a session, but each call through it fails with
// RPC_S_SERVER_UNAVAILABLE. The session is kept as a raw handle so that closing it can be checked
// at the end.
TEST_F(StandInSessions, UnknownComputerOpensButEveryUseFailsWithServerUnavailable) {
  EVT_HANDLE session = OpenSessionTo(L"NoSuchHost");
  ASSERT_NE(session, nullptr) << GetLastError();
  struct Case {
    const char* call;
    std::function<Outcome()> run;
  };
  const Case cases[] = {
      {"EvtOpenChannelEnum", [&] { return CheckOpen(Api().OpenChannelEnum(session, 0)); }},
      {"EvtOpenChannelConfig", [&] { return CheckOpen(Api().OpenChannelConfig(session, L"Local", 0)); }},
      {"EvtOpenLog", [&] { return CheckOpen(Api().OpenLog(session, L"Local", EvtOpenChannelPath)); }},
      {"EvtClearLog", [&] { return Check(Api().ClearLog(session, L"Local", nullptr, 0)); }},
  };
  for (const Case& c : cases) {
    Outcome outcome = c.run();
    EXPECT_FALSE(outcome.ok) << c.call;
    EXPECT_EQ(outcome.error, static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE)) << c.call;
  }
  EXPECT_TRUE(Check(Api().Close(session)).ok);
}

// EvtOpenSession needs the EvtRpcLogin class together with a login record. A null record and
// another class both fail with ERROR_INVALID_PARAMETER, while the same record with EvtRpcLogin
// opens.
TEST_F(StandInSessions, LoginMustBeRpcWithALoginRecord) {
  EVT_RPC_LOGIN login = {const_cast<LPWSTR>(L"Server1"), nullptr, nullptr, nullptr, 0};
  Outcome noLogin = CheckOpen(Api().OpenSession(EvtRpcLogin, nullptr, 0, 0));
  EXPECT_EQ(noLogin.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Outcome otherClass = CheckOpen(Api().OpenSession(static_cast<EVT_LOGIN_CLASS>(2), &login, 0, 0));
  EXPECT_EQ(otherClass.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(CheckOpen(Api().OpenSession(EvtRpcLogin, &login, 0, 0)).ok);
}

}  // namespace
}  // namespace evtsim_test
