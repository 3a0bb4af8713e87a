// The channel actions straight against the stand-in Event Log service: what
// each one writes, in which order, and what a refusal leaves behind.
#include <gtest/gtest.h>

#include <windows.h>
#include <winevt.h>

#include <string>
#include <vector>

#include "channels/channel_actions.h"
#include "channels/event_log_api.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

// Error codes of the service that the program only passes on.
constexpr DWORD kOverEnabledDirectChannel = 15022;
constexpr DWORD kChannelNotFound = 15007;
constexpr DWORD kServerUnavailable = 1722;

class ChannelActionsTest : public ::testing::Test {
protected:
    // Each test uses its own state folder, named actions.
    ChannelActionsTest() : folder_(L"actions") {}
    // An ASSERT failing inside this void helper returns only from the helper, and the calling test
    // goes on.
    void Use(const std::vector<StateRow>& rows) { ASSERT_TRUE(UseStateRows(folder_, rows)); }

    TestFolder folder_;
};

// ---- What each action writes ----------------------------------------------------

struct ActionCase {
    // newMaxSize is read only by SetMaxSize. before holds the fields given to Target, and after
    // holds the fields expected afterwards.
    ChannelAction action;
    uint64_t newMaxSize;
    StateRow before;
    StateRow after;
};

TEST_F(ChannelActionsTest, EachActionWritesItsValuesAndSaves)
{
    // 5368709120 bytes (5 × 2^30) is above 32 bits, so the size must survive as a 64-bit value.
    const ActionCase cases[] = {
        {ChannelAction::Enable, 0, {{"enabled", "0"}}, {{"enabled", "1"}}},
        {ChannelAction::Disable, 0, {{"enabled", "1"}}, {{"enabled", "0"}}},
        {ChannelAction::SetMaxSize, 4194304, {{"maxSize", "1052672"}}, {{"maxSize", "4194304"}}},
        {ChannelAction::SetMaxSize, 5368709120ull, {{"maxSize", "1052672"}}, {{"maxSize", "5368709120"}}},
        {ChannelAction::OverwriteAsNeeded, 0, {{"autoBackup", "1"}, {"retention", "1"}},
         {{"autoBackup", "0"}, {"retention", "0"}}},
        {ChannelAction::ArchiveWhenFull, 0, {{"autoBackup", "0"}, {"retention", "0"}},
         {{"autoBackup", "1"}, {"retention", "1"}}},
        {ChannelAction::DoNotOverwrite, 0, {{"autoBackup", "1"}, {"retention", "0"}},
         {{"autoBackup", "0"}, {"retention", "1"}}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // An untouched Other row beside Target catches an action written to the wrong channel. Its
        // enabled 1 and maxSize 1052672 are a row's defaults.
        Use({ChannelRow("Other"), ChannelRow("Target", c.before)});
        // A null session goes to the rows without a computer field, as the remote test shows by
        // contrast.
        EXPECT_EQ(RunChannelAction(c.action, nullptr, L"Target", c.newMaxSize), 0u);
        for (const auto& field : c.after)
            EXPECT_EQ(StateField("Target", field.first), field.second) << field.first;
        EXPECT_EQ(StateField("Other", "enabled"), "1");
        EXPECT_EQ(StateField("Other", "maxSize"), "1052672");
    }
}

TEST_F(ChannelActionsTest, AValueOutsideTheActionsTouchesNothing)
{
    Use({ChannelRow("Target", {{"enabled", "0"}})});
    // -1, 7 and 40030 are not actions. Each returns ERROR_INVALID_PARAMETER, and the row keeps its
    // values.
    for (int value : {-1, 7, 40030}) {
        EXPECT_EQ(RunChannelAction(static_cast<ChannelAction>(value), nullptr, L"Target", 4194304),
                  static_cast<DWORD>(ERROR_INVALID_PARAMETER))
            << value;
    }
    EXPECT_EQ(StateField("Target", "enabled"), "0");
    EXPECT_EQ(StateField("Target", "maxSize"), "1052672");
}

TEST(RetentionModeWrites, AutoBackupIsWrittenBeforeRetention)
{
    struct {
        int mode;
        BOOL autoBackup;
        BOOL retention;
    } const modes[] = {{0, FALSE, FALSE}, {1, TRUE, TRUE}, {2, FALSE, TRUE}};
    for (const auto& m : modes) {
        // The function fills at most kMaxConfigWrites entries and returns how many it used.
        ConfigWrite writes[kMaxConfigWrites] = {};
        ASSERT_EQ(RetentionModeWrites(m.mode, writes), 2);
        EXPECT_EQ(writes[0].property, EvtChannelLoggingConfigAutoBackup);
        EXPECT_EQ(writes[0].value.Type, static_cast<DWORD>(EvtVarTypeBoolean));
        EXPECT_EQ(writes[0].value.BooleanVal, m.autoBackup);
        EXPECT_EQ(writes[1].property, EvtChannelLoggingConfigRetention);
        EXPECT_EQ(writes[1].value.Type, static_cast<DWORD>(EvtVarTypeBoolean));
        EXPECT_EQ(writes[1].value.BooleanVal, m.retention);
    }
    ConfigWrite writes[kMaxConfigWrites] = {};
    EXPECT_EQ(RetentionModeWrites(3, writes), 0);
    EXPECT_EQ(RetentionModeWrites(-1, writes), 0);
}

// ---- Stopping at the first failure ------------------------------------------------

ConfigWrite Write(EVT_CHANNEL_CONFIG_PROPERTY_ID property, DWORD type, ULONGLONG value)
{
    // The value goes into the UInt64Val member of the variant's union whatever Type says, so one
    // helper builds both a Boolean and a size.
    ConfigWrite write = {};
    write.property = property;
    write.value.Type = type;
    write.value.UInt64Val = value;
    return write;
}

TEST_F(ChannelActionsTest, AFailingWriteLeavesLaterWritesUndoneAndNothingSaved)
{
    // The service refuses a maximum size given as a Boolean with 87.
    const ConfigWrite refused = Write(EvtChannelLoggingConfigMaxSize, EvtVarTypeBoolean, 1);
    const ConfigWrite disable = Write(EvtChannelConfigEnabled, EvtVarTypeBoolean, 0);

    // The same row takes three runs. With the refused write first, the disable never runs. With it
    // second, the disable runs but nothing is saved. With two valid writes, both fields are saved.
    Use({ChannelRow("Target")});
    const ConfigWrite refusedFirst[] = {refused, disable};
    EXPECT_EQ(WriteChannelConfig(nullptr, L"Target", refusedFirst, 2), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(StateField("Target", "enabled"), "1") << "the write after the failing one ran";

    const ConfigWrite refusedSecond[] = {disable, refused};
    EXPECT_EQ(WriteChannelConfig(nullptr, L"Target", refusedSecond, 2), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(StateField("Target", "enabled"), "1") << "saved although a write failed";

    const ConfigWrite both[] = {disable, Write(EvtChannelLoggingConfigMaxSize, EvtVarTypeUInt64, 2097152)};
    EXPECT_EQ(WriteChannelConfig(nullptr, L"Target", both, 2), 0u);
    EXPECT_EQ(StateField("Target", "enabled"), "0");
    EXPECT_EQ(StateField("Target", "maxSize"), "2097152");
}

struct FailureCase {
    const char* what;
    StateRow channel;
    StateRow computer;  // the "*" row of this computer, when not empty
    ChannelAction action;
    DWORD expected;
};

TEST_F(ChannelActionsTest, RefusalsReturnTheServiceCodeAndChangeNothing)
{
    // Every case must leave the row's defaults that are checked below: enabled 1, maxSize 1052672,
    // autoBackup 0, retention 0 and records 10.
    const FailureCase cases[] = {
        {"set refused", {{"setError", "1359"}}, {}, ChannelAction::ArchiveWhenFull, 1359},
        {"save refused", {{"saveError", "1117"}}, {}, ChannelAction::ArchiveWhenFull, 1117},
        {"configuration not opened", {{"openConfigError", "5"}}, {}, ChannelAction::Disable, 5},
        {"changes denied: save", {}, {{"denyChanges", "1"}}, ChannelAction::SetMaxSize, ERROR_ACCESS_DENIED},
        {"changes denied: clear", {}, {{"denyChanges", "1"}}, ChannelAction::Clear, ERROR_ACCESS_DENIED},
        {"clear refused", {{"clearError", "1102"}}, {}, ChannelAction::Clear, 1102},
        {"enabled analytic: size", {{"type", "2"}}, {}, ChannelAction::SetMaxSize, kOverEnabledDirectChannel},
        {"enabled debug: mode", {{"type", "3"}}, {}, ChannelAction::DoNotOverwrite, kOverEnabledDirectChannel},
        {"enabled analytic: clear", {{"type", "2"}}, {}, ChannelAction::Clear, kOverEnabledDirectChannel},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StateRow> rows = {ChannelRow("Target", c.channel)};
        // The name "*" is set here, so each case lists only the computer's other fields.
        if (!c.computer.empty()) {
            StateRow computer = c.computer;
            computer["name"] = "*";
            rows.push_back(computer);
        }
        Use(rows);
        // 8388608 is passed whatever the action, and only SetMaxSize reads it.
        EXPECT_EQ(RunChannelAction(c.action, nullptr, L"Target", 8388608), c.expected);
        EXPECT_EQ(StateField("Target", "enabled"), "1");
        EXPECT_EQ(StateField("Target", "maxSize"), "1052672");
        EXPECT_EQ(StateField("Target", "autoBackup"), "0");
        EXPECT_EQ(StateField("Target", "retention"), "0");
        EXPECT_EQ(StateField("Target", "records"), "10");
    }
}

TEST_F(ChannelActionsTest, EnabledFlagAloneMayChangeOnAnAnalyticChannel)
{
    // An enabled analytic or debug channel refuses size, mode and Clear (see the refusals test
    // above). Changing only its Enabled flag is allowed.
    Use({ChannelRow("Analytic", {{"type", "2"}}), ChannelRow("Debug", {{"type", "3"}, {"enabled", "0"}})});
    EXPECT_EQ(SetChannelEnabled(nullptr, L"Analytic", false), 0u);
    EXPECT_EQ(StateField("Analytic", "enabled"), "0");
    // Disabled, its size may change; enabling it again is allowed too.
    EXPECT_EQ(SetChannelMaxSize(nullptr, L"Debug", 2097152), 0u);
    EXPECT_EQ(SetChannelEnabled(nullptr, L"Debug", true), 0u);
    EXPECT_EQ(StateField("Debug", "maxSize"), "2097152");
    EXPECT_EQ(StateField("Debug", "enabled"), "1");
}

TEST_F(ChannelActionsTest, UnknownChannelIsNotFound)
{
    Use({ChannelRow("Target")});
    // A write and a Clear both report kChannelNotFound for a name with no row.
    EXPECT_EQ(SetChannelEnabled(nullptr, L"Missing", false), kChannelNotFound);
    EXPECT_EQ(ClearChannel(nullptr, L"Missing"), kChannelNotFound);
}

// ---- Clear ---------------------------------------------------------------------

TEST_F(ChannelActionsTest, ClearEmptiesTheLogAndCutsItsFile)
{
    // The row's logFilePath points here, so the file on disk follows the row's fileSize.
    const std::wstring logFile = folder_.Path() + L"\\Clear.evtx";
    Use({ChannelRow("Clear", {{"records", "1500"}, {"oldest", "40"}, {"fileSize", "2097152"},
                              {"logFilePath", ToUtf8(logFile)}})});
    ASSERT_EQ(FileSize(logFile), 2097152);
    EXPECT_EQ(ClearChannel(nullptr, L"Clear"), 0u);
    EXPECT_EQ(StateField("Clear", "records"), "0");
    EXPECT_EQ(StateField("Clear", "oldest"), "0");
    // The file is cut to 69632 bytes, not to zero.
    EXPECT_EQ(FileSize(logFile), 69632);
    // Nothing else of the channel changes.
    EXPECT_EQ(StateField("Clear", "enabled"), "1");
}

// ---- Remote computers ------------------------------------------------------------

TEST_F(ChannelActionsTest, ChangesGoToTheSessionsComputer)
{
    // Both rows share one name. Only the remote one carries computer FARHOST.
    StateRow local = ChannelRow("Shared");
    StateRow remote = ChannelRow("Shared", {{"computer", "FARHOST"}});
    Use({local, remote});
    EVT_RPC_LOGIN login = {};
    // The server is given in lower case, yet the changes reach the FARHOST row.
    login.Server = const_cast<wchar_t*>(L"farhost");
    login.Flags = EvtRpcLoginAuthDefault;
    EVT_HANDLE session = eventlog::EvtOpenSession(EvtRpcLogin, &login, 0, 0);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(RunChannelAction(ChannelAction::Disable, session, L"Shared", 0), 0u);
    EXPECT_EQ(RunChannelAction(ChannelAction::SetMaxSize, session, L"Shared", 3145728), 0u);
    eventlog::EvtClose(session);
    EXPECT_EQ(StateField("Shared", "enabled", "FARHOST"), "0");
    EXPECT_EQ(StateField("Shared", "maxSize", "FARHOST"), "3145728");
    EXPECT_EQ(StateField("Shared", "enabled"), "1");
    EXPECT_EQ(StateField("Shared", "maxSize"), "1052672");
}

TEST_F(ChannelActionsTest, UnreachableComputerFailsEveryAction)
{
    Use({ChannelRow("Target")});
    EVT_RPC_LOGIN login = {};
    login.Server = const_cast<wchar_t*>(L"NOSUCHHOST");
    login.Flags = EvtRpcLoginAuthDefault;
    // Opening succeeds for a host that does not exist. The failure comes only with the first
    // action.
    EVT_HANDLE session = eventlog::EvtOpenSession(EvtRpcLogin, &login, 0, 0);
    ASSERT_NE(session, nullptr) << "sessions open lazily";
    for (ChannelAction action :
         {ChannelAction::Enable, ChannelAction::Clear, ChannelAction::ArchiveWhenFull, ChannelAction::SetMaxSize})
        EXPECT_EQ(RunChannelAction(action, session, L"Target", 4194304), kServerUnavailable)
            << static_cast<int>(action);
    eventlog::EvtClose(session);
    EXPECT_EQ(StateField("Target", "maxSize"), "1052672");
}

// ---- Without the library ----------------------------------------------------------

class MissingLibraryTest : public ::testing::Test {
protected:
    // Each test binds the API to another library. Binding wevtapi.dll back here lets later tests
    // reach the service again.
    ~MissingLibraryTest() override { eventlog::RebindForTesting(L"wevtapi.dll"); }
};

TEST_F(MissingLibraryTest, EveryActionFailsWithModuleNotFound)
{
    // A library that cannot be loaded fails every action with ERROR_MOD_NOT_FOUND.
    eventlog::RebindForTesting(L"tm-no-such-library.dll");
    for (ChannelAction action : {ChannelAction::Enable, ChannelAction::Disable, ChannelAction::Clear,
                                 ChannelAction::SetMaxSize, ChannelAction::OverwriteAsNeeded})
        EXPECT_EQ(RunChannelAction(action, nullptr, L"Application", 4194304), static_cast<DWORD>(ERROR_MOD_NOT_FOUND))
            << static_cast<int>(action);
}

// A library without the entry points fails without an error code of its own;
// that must not read as success.
TEST_F(MissingLibraryTest, MissingEntryPointsStillCountAsFailures)
{
    // version.dll loads but lacks the event log entry points, and the failure comes back as
    // ERROR_PROC_NOT_FOUND.
    eventlog::RebindForTesting(L"version.dll");
    for (ChannelAction action : {ChannelAction::Disable, ChannelAction::Clear, ChannelAction::ArchiveWhenFull})
        EXPECT_EQ(RunChannelAction(action, nullptr, L"Application", 0), static_cast<DWORD>(ERROR_PROC_NOT_FOUND))
            << static_cast<int>(action);
}

// ---- The proposed size --------------------------------------------------------------

TEST(ProposedMaxSize, LargestSelectedChannelAboveTheFloor)
{
    // The size starts at kLeastProposedMaxSize (1028 KB) and keeps the largest size seen, so sizes
    // below the floor and unread channels (0) leave 1028. 0x100000000000 bytes is 2^34 KB, whose
    // low 32 bits are 0.
    struct {
        std::vector<uint64_t> selected;
        int32_t kilobytes;
    } const cases[] = {
        {{}, 1028},
        {{1024 * 1024, 64 * 1024}, 1028},
        {{0}, 1028},                            // an unread channel
        {{2048 * 1024, 1028 * 1024}, 2048},
        {{1028 * 1024, 2048 * 1024}, 2048},
        {{2048 * 1024 + 1023}, 2048},           // whole kilobytes, rounded down
        {{20971520, 0, 4194304}, 20480},
        {{0x100000000000ull}, 0},               // cut to 32 bits
    };
    for (const auto& c : cases) {
        uint64_t proposed = kLeastProposedMaxSize;
        for (uint64_t size : c.selected)
            proposed = RaiseProposedMaxSize(proposed, size);
        EXPECT_EQ(KilobytesForDialog(proposed), c.kilobytes);
    }
}

TEST(ProposedMaxSize, KilobytesBecomeBytes)
{
    // The multiply by 1024 is done in 64 bits, because 0x7FFFFFFF KB would overflow 32 bits.
    EXPECT_EQ(BytesFromKilobytes(4096), 4194304u);
    EXPECT_EQ(BytesFromKilobytes(1028), kLeastProposedMaxSize);
    EXPECT_EQ(BytesFromKilobytes(0x7FFFFFFF), 0x7FFFFFFFull * 1024);
    EXPECT_EQ(BytesFromKilobytes(0), 0u);
}

}  // namespace
