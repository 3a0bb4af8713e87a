/*
 * Supplies the state and helpers for window tests against a slow remote computer. SlowState
 * describes that computer with a per-call latency, the local channel Near and kRemoteChannels
 * remote channels whose fields vary with their index. SlowComputerTest::SetUp starts the window
 * under /nosaveload and checks that only Near is listed. UseSlowComputer then switches the data
 * source and posts a load, and PumpWhile pumps messages until a background counter is reached or
 * the job ends. Prober's thread keeps asking the status bar for its text with a timeout until
 * Stop.
 */
#include "tests/mainwin/slow_computer.h"

#include <stdio.h>
#include <wchar.h>

#include "channels/channel_report.h"

const wchar_t kSlowComputer[] = L"SLOW";

std::string SlowChannelName(int i)
{
    // The offset gives every index four digits, so names sort as text in index order; for example,
    // i = 7 gives "Slow-1007/Operational".
    return "Slow-" + std::to_string(1000 + i) + "/Operational";
}

std::vector<StateRow> SlowState(const char* latencyMs)
{
    std::vector<StateRow> rows = {
        {{"computer", "SLOW"}, {"name", "*"}, {"latencyMs", latencyMs}, {"share", "0"}},
        ChannelRow("Near"),
    };
    for (int i = 0; i < kRemoteChannels; ++i) {
        // Fields cycle with the index: every i divisible by 3 is disabled, maxSize repeats over
        // five steps of 65536, and records grow by 7. For example, i = 4 gives 28 records,
        // enabled, and maxSize 1052672 + 262144.
        rows.push_back(ChannelRow(SlowChannelName(i),
                                  {{"computer", "SLOW"},
                                   {"records", std::to_string(i * 7)},
                                   {"enabled", i % 3 ? "1" : "0"},
                                   {"maxSize", std::to_string(1052672 + 65536 * (i % 5))},
                                   {"fileSize", std::to_string(69632 + 4096 * i)},
                                   {"fileCreated", "2026-01-02T03:04:05Z"},
                                   {"fileModified", "2026-02-0" + std::to_string(1 + i % 9) + "T10:20:30Z"}}));
    }
    return rows;
}

Prober::Prober(HWND statusBar) : statusBar_(statusBar)
{
    thread_ = CreateThread(nullptr, 0, &Prober::Run, this, 0, nullptr);
}

void Prober::Stop()
{
    if (!thread_)
        return;
    // Stop sets the flag and waits for the thread to leave Loop. Read probes only after this
    // returns, because Loop appends to the vector without a lock.
    InterlockedExchange(&stop_, 1);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

DWORD WINAPI Prober::Run(void* self)
{
    static_cast<Prober*>(self)->Loop();
    return 0;
}

void Prober::Loop()
{
    // A compare-exchange that changes nothing reads the latest value Stop stored.
    while (!InterlockedCompareExchange(&stop_, 0, 0)) {
        wchar_t text[512] = {};
        DWORD_PTR result = 0;
        const double start = Now();
        // Long enough for any load on the machine: the times are recorded.
        const bool answered = SendMessageTimeoutW(statusBar_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text),
                                                  SMTO_NORMAL, 2000, &result) != 0;
        // An unanswered probe is recorded as -1 ms.
        probes.push_back({answered ? Now() - start : -1.0, text});
        Sleep(10);
    }
}

bool ParseProgress(const std::wstring& text, const wchar_t* prefix, int* done, int* all)
{
    const size_t length = wcslen(prefix);
    // Accepts text only if it starts with the prefix and then holds two integers, as in " 12 of
    // 400"; "Reading 12 of 400" with prefix "Reading" gives done 12 and all 400.
    return text.compare(0, length, prefix) == 0 && swscanf(text.c_str() + length, L" %d of %d", done, all) == 2;
}

void SlowComputerTest::SetUp()
{
    ASSERT_TRUE(UseStateRows(folder_, SlowState("5")));
    harness_.reset(new WindowHarness(L"/nosaveload"));
    ASSERT_NE(harness_->Handle(), nullptr);
    harness_->Settle();
    ASSERT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Near"}));
}

void SlowComputerTest::UseSlowComputer()
{
    DataSource& source = W().Window().Settings().dataSource;
    source.mode = DataSource::kRemote;
    wcscpy(source.computerName, kSlowComputer);
    // The load is posted, not sent, so it starts only when messages are pumped, as StartRemoteLoad
    // does.
    PostMessageW(W().Handle(), MsgLoadChannels, 0, 0);
}

void SlowComputerTest::StartRemoteLoad()
{
    UseSlowComputer();
    W().PumpQueued();
    ASSERT_TRUE(W().Window().Work().Scanning());
}

bool SlowComputerTest::PumpWhile(bool scan, int count)
{
    BackgroundWork& work = W().Window().Work();
    const ScanControl& counts = scan ? work.ScanCounts() : work.ChangeCounts();
    const auto running = [&] { return scan ? work.Scanning() : work.Changing(); };
    // A two-minute limit keeps a background job that never ends from hanging the test.
    const double deadline = Now() + 120000;
    while (running() && Now() < deadline) {
        if (count > 0 && counts.Read() >= count)
            return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        W().PumpQueued();
    }
    // With count 0, success means the job finished. With a target, ending first or reaching the
    // deadline returns false.
    return count == 0 && !running();
}

bool SlowComputerTest::PumpWhileScanning(int read)
{
    return PumpWhile(true, read);
}

bool SlowComputerTest::PumpWhileChanging(int done)
{
    return PumpWhile(false, done);
}

void SlowComputerTest::PostKey(UINT key)
{
    PostMessageW(W().List(), WM_KEYDOWN, key, 1);
    PostMessageW(W().List(), WM_KEYUP, key, 1 | 0xC0000000u);
    W().PumpQueued();
}

std::vector<std::vector<std::wstring>> SlowComputerTest::Rows()
{
    std::vector<std::vector<std::wstring>> rows;
    for (int row = 0; row < W().Rows(); ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < kChannelColumnCount; ++column)
            cells.push_back(W().Cell(row, column));
        rows.push_back(cells);
    }
    return rows;
}
