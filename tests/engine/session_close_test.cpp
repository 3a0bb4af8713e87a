// Closing a session closes every handle opened through it, as on Windows:
// whatever the program reads or changes through a remote session, it
// closes and uses nothing of it after the session itself is closed. The
// stand-in counts the calls it answers with an invalid handle.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "channels/channel_change_job.h"
#include "channels/channel_reader.h"
#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "settings/app_settings.h"
#include "tests/support/state_file.h"

namespace {

constexpr char kHost[] = "TMCLOSEHOST";

// The stand-in's count of calls answered with 6 (an unknown or closed handle).
LONG InvalidHandleUses()
{
    using Count = LONG(WINAPI*)();
    HMODULE library = GetModuleHandleW(L"wevtapi.dll");
    Count count = library ? reinterpret_cast<Count>(reinterpret_cast<void*>(GetProcAddress(library, "EvtSimInvalidHandleUses")))
                          : nullptr;
    return count ? count() : -1;
}

StateRow RemoteRow(const char* name, StateRow extra = {})
{
    StateRow row = ChannelRow(name, extra);
    row["computer"] = kHost;
    row["oldestTime"] = "2026-12-01T00:00:00Z";
    row["newestTime"] = "2026-12-14T00:00:00Z";
    row["fileSize"] = "2097152";
    return row;
}

class SessionCloseTest : public ::testing::Test {
protected:
    SessionCloseTest() : folder_(L"session-close") {}

    void SetUp() override
    {
        ASSERT_TRUE(UseStateRows(folder_, {{{"computer", kHost}, {"name", "*"}, {"share", "0"}},
                                           RemoteRow("Alpha"),
                                           RemoteRow("Bravo", {{"retention", "1"}}),
                                           RemoteRow("Debug", {{"type", "3"}, {"enabled", "0"}})}));
        wchar_t host[32];
        MultiByteToWideChar(CP_UTF8, 0, kHost, -1, host, 32);
        ASSERT_EQ(session_.OpenRemote(host), 0u);
        before_ = InvalidHandleUses();
        ASSERT_GE(before_, 0) << "the stand-in's count";
    }

    TestFolder folder_;
    EventLogSession session_;
    LONG before_ = 0;
};

TEST_F(SessionCloseTest, ScansAndChangesCloseTheirHandlesBeforeTheSession)
{
    AppSettings settings;
    ChannelReport report(&settings);
    report.Init();
    HistoryReading history;
    history.always = true;
    report.ScanChannels(session_, history);
    ASSERT_EQ(report.ScanError(), 0u);
    ASSERT_EQ(report.ItemCount(), 3);
    EXPECT_NE(report.ChannelAt(0)->historyPresent, 0) << "the times were queried";

    StringList names;
    for (const wchar_t* name : {L"Alpha", L"Bravo", L"Debug"})
        names.Add(name);
    for (ChannelAction action : {ChannelAction::SetMaxSize, ChannelAction::DoNotOverwrite, ChannelAction::Enable,
                                 ChannelAction::Disable, ChannelAction::Clear}) {
        CommandChange change;
        change.action = action;
        change.newMaxSize = 4 << 20;
        ChannelChangeFailures failures;
        RunChannelChanges(session_, change, names, &failures);
        EXPECT_EQ(failures.lastError, 0u) << static_cast<int>(action);
    }
    report.ScanChannels(session_, history);
    session_.Close();
    EXPECT_EQ(InvalidHandleUses() - before_, 0) << "a handle was used after it or its session was closed";
}

// The count shows the fault it is there for: a log handle kept past its
// session is closed with it, and closing it again is refused.
TEST_F(SessionCloseTest, AHandleKeptPastItsSessionIsCaught)
{
    std::unique_ptr<ChannelReader> reader(new ChannelReader);
    std::unique_ptr<ChannelReading> reading(new ChannelReading);
    reading->Reset();
    ASSERT_EQ(reader->ReadChannel(session_.Handle(), L"Alpha", reading.get()), 1);
    session_.Close();
    EXPECT_EQ(InvalidHandleUses() - before_, 0);
    reader.reset();  // closes the log it read last
    EXPECT_EQ(InvalidHandleUses() - before_, 1);
}

}  // namespace
