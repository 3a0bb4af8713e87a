// The scan on its own thread in the real main window: a remote computer of
// the stand-in whose every network call waits 5 ms, 400 channels, no share.
// The window keeps answering and shows progress, commands that would start
// a scan or change channels wait, Esc and closing cancel at once, and the
// finished list equals a scan without the waits.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "resources/resource.h"
#include "tests/mainwin/slow_computer.h"
#include "tests/support/snapshot.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

class BackgroundScanTest : public SlowComputerTest {
protected:
    BackgroundScanTest() : SlowComputerTest(L"background-scan") {}
};

TEST_F(BackgroundScanTest, TheWindowAnswersAndShowsProgressAndTheListEqualsAScanWithoutWaits)
{
    Prober prober(W().Window().StatusBar().Handle());
    const double start = Now();
    StartRemoteLoad();

    // While it reads: the commands that scan or change channels are greyed
    // and do nothing when sent; a second F5 does not start again.
    ASSERT_TRUE(PumpWhileScanning(40));
    for (int command : {IDM_REFRESH, IDM_CHOOSE_DATA_SOURCE, IDM_SET_MAX_FILE_SIZE, IDM_RETENTION_ARCHIVE,
                        IDM_SHOW_ONLY_ENABLED, IDM_HIDE_ZERO_EVENTS}) {
        EXPECT_FALSE(W().MenuEnabled(command)) << command;
    }
    EXPECT_FALSE(W().ButtonEnabled(IDM_REFRESH));
    EXPECT_TRUE(W().MenuEnabled(IDM_FIND));
    // Selected by hand: the harness's Select waits for the scan.
    LVITEMW item = {};
    item.state = item.stateMask = LVIS_SELECTED;
    SendMessageW(W().List(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    W().PumpQueued();
    EXPECT_FALSE(W().MenuEnabled(IDM_DISABLE_CHANNELS));
    EXPECT_FALSE(W().MenuEnabled(IDM_CLEAR_CHANNELS));
    SendMessageW(W().Handle(), WM_COMMAND, IDM_DISABLE_CHANNELS, 0);
    EXPECT_EQ(StateField("Near", "enabled"), "1");
    const int readBefore = W().Window().Work().ScanCounts().Read();
    PostKey(VK_F5);
    SendMessageW(W().Handle(), WM_COMMAND, IDM_REFRESH, 0);
    W().PumpQueued();
    EXPECT_TRUE(W().Window().Work().Scanning());
    EXPECT_GE(W().Window().Work().ScanCounts().Read(), readBefore);

    ASSERT_TRUE(PumpWhileScanning());
    const double seconds = (Now() - start) / 1000;
    prober.Stop();

    // Answered at all times; the progress counted up to every channel.
    int answered = 0, late = 0, progressShown = 0, lastRead = -1;
    double slowest = 0;
    std::wstring slowestText;
    for (const Prober::Probe& probe : prober.probes) {
        ASSERT_GE(probe.ms, 0) << "a probe was not answered within 2 s";
        ++answered;
        if (probe.ms > 100)
            ++late;
        if (probe.ms > slowest) {
            slowest = probe.ms;
            slowestText = probe.text;
        }
        int read = 0, found = 0;
        if (ParseProgress(probe.text, L"Reading channels...", &read, &found)) {
            ++progressShown;
            EXPECT_GE(read, lastRead) << ToUtf8(probe.text);
            EXPECT_LE(read, found);
            lastRead = read;
            if (read > 0) {
                EXPECT_EQ(found, kRemoteChannels);
            }
        }
    }
    // How fast it answers is for tools/bench-window to measure; that it
    // answers while reading is what a scan on the window's thread cannot.
    printf("scan %.1f s, %d probes answered, %d after 100 ms, slowest %.1f ms (at \"%s\"), %d progress texts\n",
           seconds, answered, late, slowest, ToUtf8(slowestText).c_str(), progressShown);
    EXPECT_GE(progressShown, 10);
    EXPECT_GT(lastRead, kRemoteChannels / 2);

    // Then the list is the remote computer's, whole, and the menus are back.
    EXPECT_EQ(W().Rows(), kRemoteChannels);
    EXPECT_EQ(W().StatusText().compare(0, 11, L"400 item(s)"), 0) << ToUtf8(W().StatusText());
    EXPECT_TRUE(W().MenuEnabled(IDM_REFRESH));
    EXPECT_TRUE(W().ButtonEnabled(IDM_REFRESH));
    EXPECT_EQ(StateField("Near", "enabled"), "1");
    const auto withWaits = Rows();

    // The same state without waits, scanned in one go on this thread.
    ASSERT_TRUE(UseStateRows(folder_, SlowState("0")));
    AppSettings settings;
    ChannelReport report(&settings);
    report.Init();
    EventLogSession session;
    ASSERT_EQ(session.OpenRemote(kSlowComputer), 0u);
    report.ScanChannels(session);
    ASSERT_EQ(report.ItemCount(), kRemoteChannels);
    ASSERT_EQ(withWaits.size(), static_cast<size_t>(kRemoteChannels));
    int differing = 0;
    for (int i = 0; i < kRemoteChannels; ++i) {
        // The rows are in the window's sort order; find the row by name.
        const std::wstring name = report.ChannelAt(i)->name;
        const auto row = W().RowOf(name);
        ASSERT_GE(row, 0) << ToUtf8(name);
        for (int column = 0; column < kChannelColumnCount; ++column) {
            wchar_t buffer[kReportTextChars];
            if (withWaits[row][column] != report.CellText(report.ChannelAt(i), column, buffer) && ++differing < 5) {
                ADD_FAILURE() << ToUtf8(name) << " column " << column << ": " << ToUtf8(withWaits[row][column])
                              << " vs " << ToUtf8(buffer);
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // Statistics from the service, as the share is closed.
    EXPECT_EQ(W().Cell(W().RowOf(L"Slow-1001/Operational"), kColFileSize), L"73,728");
}

TEST_F(BackgroundScanTest, EscapeCancelsAtOnceAndLeavesTheListAsItWas)
{
    const auto before = Rows();
    const std::wstring statusBefore = W().StatusText();
    StartRemoteLoad();
    ASSERT_TRUE(PumpWhileScanning(20));
    const double pressed = Now();
    const int readAtEscape = W().Window().Work().ScanCounts().Read();
    PostKey(VK_ESCAPE);
    ASSERT_TRUE(PumpWhileScanning());
    const double seconds = (Now() - pressed) / 1000;
    printf("cancelled after %.0f ms, %d of %d channels read\n", seconds * 1000,
           W().Window().Work().ScanCounts().Read(), W().Window().Work().ScanCounts().Found());
    // Stopped within the channel it was reading: before the next call.
    EXPECT_LE(W().Window().Work().ScanCounts().Read(), readAtEscape + 1);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(W().StatusText(), statusBefore);
    EXPECT_TRUE(W().MenuEnabled(IDM_REFRESH));
    EXPECT_TRUE(W().MenuEnabled(IDM_CHOOSE_DATA_SOURCE));
}

TEST_F(BackgroundScanTest, ClosingTheWindowCancelsTheScan)
{
    StartRemoteLoad();
    ASSERT_TRUE(PumpWhileScanning(20));
    const double closing = Now();
    const int readAtClose = W().Window().Work().ScanCounts().Read();
    SendMessageW(W().Handle(), WM_CLOSE, 0, 0);
    const double seconds = (Now() - closing) / 1000;
    printf("closed after %.0f ms\n", seconds * 1000);
    EXPECT_EQ(W().Window().Handle(), nullptr);
    EXPECT_FALSE(W().Window().Work().Scanning());
    EXPECT_LE(W().Window().Work().ScanCounts().Read(), readAtClose + 1);
    W().PumpQueued();
}

// The picture of docs/scan-progress.png (tools/screenshot-scan sets
// TM_SCAN_PICTURE to the BMP file to write): the slow computer's list while
// F5 reads it again.
TEST_F(BackgroundScanTest, ProgressPicture)
{
    wchar_t picture[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"TM_SCAN_PICTURE", picture, MAX_PATH))
        GTEST_SKIP() << "only for tools/screenshot-scan";
    // Read at once first; the handles of the reading again wait.
    ASSERT_TRUE(UseStateRows(folder_, SlowState("0")));
    UseSlowComputer();
    W().Pump();
    ASSERT_EQ(W().Rows(), kRemoteChannels);
    ASSERT_TRUE(UseStateRows(folder_, SlowState("5")));
    W().Select({3});
    PostKey(VK_F5);
    ASSERT_TRUE(PumpWhileScanning(kRemoteChannels * 3 / 10));
    // Long enough for the status bar to paint the count.
    for (int i = 0; i < 10; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        W().PumpQueued();
    }
    EXPECT_TRUE(SaveWindowBitmap(W().Handle(), picture));
    W().Window().Work().Cancel();
    PumpWhileScanning();
}

}  // namespace
