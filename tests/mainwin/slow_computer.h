// The real main window on a remote computer of the stand-in whose every
// network call waits a few milliseconds: 400 channels and no share, and
// "Near" on this computer. Shared by the tests of the scan and of the
// changes that run beside the window.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/state_file.h"
#include "tests/support/timing.h"
#include "tests/support/window_harness.h"

constexpr int kRemoteChannels = 400;
extern const wchar_t kSlowComputer[];

// The stand-in's rows, every remote call waiting latencyMs.
std::vector<StateRow> SlowState(const char* latencyMs);
// The name of remote channel i.
std::string SlowChannelName(int i);


// Asks the status bar for its text from another thread every 10 ms, as
// Windows asks a window whether it still answers, and records how long
// each answer took and what the bar said.
class Prober {
public:
    explicit Prober(HWND statusBar);
    ~Prober() { Stop(); }
    void Stop();

    struct Probe {
        double ms;  // -1: not answered within the timeout
        std::wstring text;
    };
    std::vector<Probe> probes;

private:
    static DWORD WINAPI Run(void* self);
    void Loop();

    HWND statusBar_;
    HANDLE thread_ = nullptr;
    volatile LONG stop_ = 0;
};

// "PREFIX R of F" into done and all.
bool ParseProgress(const std::wstring& text, const wchar_t* prefix, int* done, int* all);

class SlowComputerTest : public ::testing::Test {
protected:
    explicit SlowComputerTest(const wchar_t* folder) : folder_(folder) {}

    // The window on this computer's one channel, the remote ones waiting.
    void SetUp() override;

    WindowHarness& W() { return *harness_; }

    // The data source becomes the slow computer; its full load is posted.
    void UseSlowComputer();
    // The same, and the load has started.
    void StartRemoteLoad();
    // Handles messages while the scan reads, until it has read `read`
    // channels (0: until it ends). False when it ended first.
    bool PumpWhileScanning(int read = 0);
    // The same while a change runs, until `done` channels are changed.
    bool PumpWhileChanging(int done = 0);
    void PostKey(UINT key);
    // Every cell of every row, in the list's order.
    std::vector<std::vector<std::wstring>> Rows();

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;

private:
    bool PumpWhile(bool scan, int count);
};
