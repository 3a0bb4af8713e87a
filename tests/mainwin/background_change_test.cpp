// The changes of channels on their own thread in the real main window: all
// 400 channels of a remote computer of the stand-in whose every network
// call waits 5 ms. The window keeps answering and counts the channels
// changed, commands that read or change channels wait, Esc and closing stop
// after the channel in flight, and the reload after the change shows what
// the service holds.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "channels/channel_report.h"
#include "resources/resource.h"
#include "tests/mainwin/slow_computer.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

class BackgroundChangeTest : public SlowComputerTest {
protected:
    BackgroundChangeTest() : SlowComputerTest(L"background-change") {}

    // Every remote channel listed at once and selected; from then on each
    // call waits again.
    void LoadAndSelectAll()
    {
        // Without waits the load may be over before it could be seen running.
        ASSERT_TRUE(UseStateRows(folder_, SlowState("0")));
        UseSlowComputer();
        W().Pump();
        ASSERT_EQ(W().Rows(), kRemoteChannels);
        ASSERT_TRUE(UseStateRows(folder_, SlowState("5")));
        W().Command(IDM_SELECT_ALL);
        ASSERT_EQ(W().StatusText(), L"400 item(s), 400 Selected");
    }

    void StartDisable()
    {
        SendMessageW(W().Handle(), WM_COMMAND, IDM_DISABLE_CHANNELS, 0);
        ASSERT_TRUE(W().Window().Work().Changing());
    }

    // The Enabled column of every row against the state file.
    void ExpectListAsTheStateFile()
    {
        int differing = 0;
        for (int row = 0; row < W().Rows(); ++row) {
            const std::wstring name = W().Cell(row, kColChannelName);
            const std::string state = StateField(ToUtf8(name), "enabled", "SLOW");
            const std::wstring expected = state == "1" ? L"Yes" : L"No";
            if (W().Cell(row, kColEnabled) != expected && ++differing < 5)
                ADD_FAILURE() << ToUtf8(name) << ": the list says " << ToUtf8(W().Cell(row, kColEnabled))
                              << ", the service " << state;
        }
        EXPECT_EQ(differing, 0);
    }
};

TEST_F(BackgroundChangeTest, TheWindowAnswersWhileEveryChannelIsDisabledAndAllEndDisabled)
{
    LoadAndSelectAll();
    Prober prober(W().Window().StatusBar().Handle());
    const double start = Now();
    StartDisable();

    // While it changes: the commands that read or change channels are
    // greyed and do nothing when sent; F5 starts no scan.
    ASSERT_TRUE(PumpWhileChanging(40));
    for (int command : {IDM_REFRESH, IDM_CHOOSE_DATA_SOURCE, IDM_ENABLE_CHANNELS, IDM_DISABLE_CHANNELS,
                        IDM_CLEAR_CHANNELS, IDM_BACKUP_AND_CLEAR, IDM_SET_MAX_FILE_SIZE, IDM_RETENTION_ARCHIVE,
                        IDM_SHOW_ONLY_ENABLED, IDM_HIDE_ZERO_EVENTS}) {
        EXPECT_FALSE(W().MenuEnabled(command)) << command;
    }
    EXPECT_FALSE(W().ButtonEnabled(IDM_DISABLE_CHANNELS));
    EXPECT_FALSE(W().ButtonEnabled(IDM_REFRESH));
    EXPECT_TRUE(W().MenuEnabled(IDM_FIND));
    EXPECT_TRUE(W().MenuEnabled(IDM_COPY_SELECTED));
    SendMessageW(W().Handle(), WM_COMMAND, IDM_ENABLE_CHANNELS, 0);
    PostKey(VK_F5);
    SendMessageW(W().Handle(), WM_COMMAND, IDM_REFRESH, 0);
    W().PumpQueued();
    EXPECT_TRUE(W().Window().Work().Changing());
    EXPECT_FALSE(W().Window().Work().Scanning());

    ASSERT_TRUE(PumpWhileChanging());
    const double changed = (Now() - start) / 1000;
    // The reload follows at once and shows what the service now holds.
    EXPECT_TRUE(W().Window().Work().Scanning());
    ASSERT_TRUE(PumpWhileScanning());
    const double seconds = (Now() - start) / 1000;
    prober.Stop();

    int late = 0, progressShown = 0, lastDone = -1;
    double slowest = 0;
    for (const Prober::Probe& probe : prober.probes) {
        ASSERT_GE(probe.ms, 0) << "a probe was not answered within 2 s";
        if (probe.ms > 100)
            ++late;
        if (probe.ms > slowest)
            slowest = probe.ms;
        int done = 0, all = 0;
        if (ParseProgress(probe.text, L"Changing channels...", &done, &all)) {
            ++progressShown;
            EXPECT_GE(done, lastDone) << ToUtf8(probe.text);
            EXPECT_EQ(all, kRemoteChannels) << ToUtf8(probe.text);
            lastDone = done;
        }
    }
    // How fast it answers is for tools/bench-window to measure.
    printf("changed in %.1f s, reloaded after %.1f s, %d probes, %d after 100 ms, slowest %.1f ms, %d progress texts\n",
           changed, seconds, static_cast<int>(prober.probes.size()), late, slowest, progressShown);
    EXPECT_GE(progressShown, 10);
    EXPECT_GT(lastDone, kRemoteChannels / 2);

    int stillEnabled = 0;
    for (int i = 0; i < kRemoteChannels; ++i)
        if (StateField(SlowChannelName(i), "enabled", "SLOW") != "0" && ++stillEnabled < 5)
            ADD_FAILURE() << SlowChannelName(i) << " is not disabled";
    EXPECT_EQ(stillEnabled, 0);
    EXPECT_EQ(W().Rows(), kRemoteChannels);
    ExpectListAsTheStateFile();
    EXPECT_EQ(W().Window().Work().LastChangeError(), 0u);
    EXPECT_TRUE(W().MenuEnabled(IDM_DISABLE_CHANNELS));
    EXPECT_TRUE(W().ButtonEnabled(IDM_REFRESH));
    EXPECT_EQ(W().StatusText(), L"400 item(s), 400 Selected");
}

// Esc and closing the window both stop the change after the channel in
// flight; after Esc the list is read again.
TEST_F(BackgroundChangeTest, EscapeOrClosingStopsAfterTheChannelInFlight)
{
    const struct {
        const char* what;
        bool close;
    } cases[] = {{"Esc", false}, {"closing", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!harness_) {
            ASSERT_TRUE(UseStateRows(folder_, SlowState("5")));
            harness_.reset(new WindowHarness(L"/nosaveload"));
        }
        LoadAndSelectAll();
        StartDisable();
        ASSERT_TRUE(PumpWhileChanging(20));
        const int doneBefore = W().Window().Work().ChangeCounts().Read();
        int doneAtStop = 0;
        if (c.close) {
            SendMessageW(W().Handle(), WM_CLOSE, 0, 0);
            EXPECT_EQ(W().Window().Handle(), nullptr);
            EXPECT_FALSE(W().Window().Work().Busy());
            doneAtStop = W().Window().Work().ChangeCounts().Read();
        } else {
            PostKey(VK_ESCAPE);
            // Stopped now: at most the channel in flight is still changed.
            doneAtStop = W().Window().Work().ChangeCounts().Read();
            ASSERT_TRUE(PumpWhileChanging());
            EXPECT_TRUE(W().Window().Work().Scanning()) << "the reload";
            ASSERT_TRUE(PumpWhileScanning());
        }
        const int done = W().Window().Work().ChangeCounts().Read();
        printf("%s: %d channels changed before, %d at the stop, %d in the end\n", c.what, doneBefore, doneAtStop, done);
        EXPECT_GE(doneAtStop, doneBefore);
        EXPECT_LE(done, doneAtStop + 1);
        EXPECT_LT(done, kRemoteChannels / 2);

        // Of the channels that were enabled, those changed before the stop
        // are disabled, the rest are as they were.
        int disabledNow = 0;
        for (int i = 0; i < kRemoteChannels; ++i)
            if (i % 3 && StateField(SlowChannelName(i), "enabled", "SLOW") == "0")
                ++disabledNow;
        EXPECT_GT(disabledNow, 0);
        EXPECT_LE(disabledNow, done);
        if (!c.close) {
            EXPECT_EQ(W().Rows(), kRemoteChannels);
            ExpectListAsTheStateFile();
            EXPECT_TRUE(W().MenuEnabled(IDM_DISABLE_CHANNELS));
        }
        W().PumpQueued();
        harness_.reset();
    }
}

}  // namespace
