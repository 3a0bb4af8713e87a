// The account a remote computer of the stand-in demands: `user`, `domain`,
// `password` (or `passwordHash`) on its computer row.
#include "evtsim/password_hash.h"
#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

struct Login {
  const wchar_t* user;
  const wchar_t* domain;
  const wchar_t* password;
};

// Fills EVT_RPC_LOGIN in field order Server, User, Domain, Password, Flags; const_cast is there
// only because those fields are declared LPWSTR, and null fields stand for parts of the account
// not given.
EVT_HANDLE OpenSessionAs(const wchar_t* server, const Login& account) {
  EVT_RPC_LOGIN login = {const_cast<LPWSTR>(server), const_cast<LPWSTR>(account.user),
                         const_cast<LPWSTR>(account.domain), const_cast<LPWSTR>(account.password),
                         EvtRpcLoginAuthDefault};
  return Api().OpenSession(EvtRpcLogin, &login, 0, 0);
}

// Every call that reaches the computer through the session.
std::vector<Outcome> EveryUse(EVT_HANDLE session) {
  // Four calls that reach the computer, all on channel "Far": channel enumeration, channel config,
  // opening the log and clearing it.
  return {CheckOpen(Api().OpenChannelEnum(session, 0)), CheckOpen(Api().OpenChannelConfig(session, L"Far", 0)),
          CheckOpen(Api().OpenLog(session, L"Far", EvtOpenChannelPath)),
          Check(Api().ClearLog(session, L"Far", nullptr, 0))};
}

class StandInLogin : public StandInTest {};

TEST_F(StandInLogin, OnlyTheComputersAccountReachesIt) {
  // Guarded's "*" row holds the account; Open's "*" row leaves user, domain and password empty.
  UseState(Lines({Row({"computer", "name", "user", "domain", "password", "records"}),
                  Row({"Guarded", "*", "Admin", "CORP", "s3cret!", ""}), Row({"Guarded", "Far", "", "", "", "4"}),
                  Row({"Open", "*", "", "", "", ""}), Row({"Open", "Far", "", "", "", "4"})}));
  struct {
    const char* what;
    const wchar_t* server;
    Login login;
    DWORD error;  // of every use
  } const cases[] = {
      {"the account", L"Guarded", {L"Admin", L"CORP", L"s3cret!"}, 0},
      {"user and domain in any case", L"guarded", {L"ADMIN", L"corp", L"s3cret!"}, 0},
      {"wrong password", L"Guarded", {L"Admin", L"CORP", L"s3cret"}, ERROR_ACCESS_DENIED},
      {"password in another case", L"Guarded", {L"Admin", L"CORP", L"S3CRET!"}, ERROR_ACCESS_DENIED},
      {"no password", L"Guarded", {L"Admin", L"CORP", nullptr}, ERROR_ACCESS_DENIED},
      {"wrong user", L"Guarded", {L"Guest", L"CORP", L"s3cret!"}, ERROR_ACCESS_DENIED},
      {"no domain", L"Guarded", {L"Admin", nullptr, L"s3cret!"}, ERROR_ACCESS_DENIED},
      {"domain in the user name", L"Guarded", {L"CORP\\Admin", nullptr, L"s3cret!"}, ERROR_ACCESS_DENIED},
      {"no account", L"Guarded", {nullptr, nullptr, nullptr}, ERROR_ACCESS_DENIED},
      {"a computer without an account takes any", L"Open", {L"Anyone", L"X", L"y"}, 0},
      {"and none", L"Open", {nullptr, nullptr, nullptr}, 0},
  };
  // User and domain compare without case and the password with case; a missing domain, or one
  // folded into the user name, fails; Open accepts any account or none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EvtHandle session(OpenSessionAs(c.server, c.login));
    // Opening does not check the account; the check happens at each use, so refusals show up as
    // ERROR_ACCESS_DENIED from EveryUse.
    ASSERT_TRUE(session) << "a session opens whatever it carries: " << GetLastError();
    for (const Outcome& use : EveryUse(session.get())) {
      // ok and error must agree, and an allowed use reports error 0.
      EXPECT_EQ(use.ok, c.error == 0);
      EXPECT_EQ(use.error, c.error);
    }
  }
  // This computer needs no account, also with one that is wrong elsewhere.
  EXPECT_TRUE(CheckOpen(Api().OpenChannelEnum(nullptr, 0)).ok);
}

TEST_F(StandInLogin, AnUnknownComputerStaysUnreachableWhateverTheAccount) {
  UseState(Lines({Row({"computer", "name", "user", "password"}), Row({"Guarded", "*", "Admin", "pw"})}));
  // Elsewhere has no computer row; the account matches Guarded's, yet the use fails as unreachable
  // rather than as denied.
  EvtHandle session(OpenSessionAs(L"Elsewhere", {L"Admin", nullptr, L"pw"}));
  ASSERT_TRUE(session);
  const Outcome use = CheckOpen(Api().OpenChannelEnum(session.get(), 0));
  EXPECT_EQ(use.error, static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
}

// The account is checked at every use: a session opened before the state
// demanded one is refused afterwards, and one whose account was dropped passes.
TEST_F(StandInLogin, TheAccountIsCheckedAtEveryUse) {
  UseState(Lines({Row({"computer", "name", "records"}), Row({"Guarded", "Far", "4"})}));
  // A session with no account, used once while Guarded still has no account columns.
  EvtHandle session(OpenSessionAs(L"Guarded", {nullptr, nullptr, nullptr}));
  ASSERT_TRUE(CheckOpen(Api().OpenChannelEnum(session.get(), 0)).ok);
  // Replaces the state under the open session, so the same handle must now be refused.
  UseState(Lines({Row({"computer", "name", "user", "password", "records"}), Row({"Guarded", "*", "Admin", "pw", ""}),
                  Row({"Guarded", "Far", "", "", "4"})}));
  EXPECT_EQ(CheckOpen(Api().OpenChannelEnum(session.get(), 0)).error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A test that must not hold the password in its own memory writes only its hash.
TEST_F(StandInLogin, ThePasswordMayBeGivenAsItsHash) {
  // Formats the 64-bit hash as 16 uppercase hex digits after "0x"; text has room for the 16 digits
  // and the terminator.
  const std::string hash = "0x" + [] {
    char text[17];
    snprintf(text, sizeof(text), "%016llX", static_cast<unsigned long long>(evtsim::PasswordHash(L"pa55")));
    return std::string(text);
  }();
  // The row also has "ignored" in password, so the test shows which column wins when both are set.
  UseState(Lines({Row({"computer", "name", "user", "password", "passwordHash", "records"}),
                  Row({"Guarded", "*", "Admin", "ignored", hash.c_str(), ""}), Row({"Guarded", "Far", "", "", "", "4"})}));
  EvtHandle right(OpenSessionAs(L"Guarded", {L"Admin", nullptr, L"pa55"}));
  EXPECT_TRUE(CheckOpen(Api().OpenChannelEnum(right.get(), 0)).ok);
  EvtHandle plain(OpenSessionAs(L"Guarded", {L"Admin", nullptr, L"ignored"}));
  // With passwordHash present, the plain password column is not accepted.
  EXPECT_EQ(CheckOpen(Api().OpenChannelEnum(plain.get(), 0)).error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A null password hashes the same as an empty one.
  EXPECT_EQ(evtsim::PasswordHash(nullptr), evtsim::PasswordHash(L""));
}

}  // namespace
}  // namespace evtsim_test
