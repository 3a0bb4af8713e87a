// Driver of tools/bench-window: times the real main window on the channels
// of the state file the stand-in service was given (EVTSIM_STATE).
//   bench_window [repeats]
//   bench_window --disable COMPUTER
// The second loads every channel of the remote COMPUTER, selects them all
// and disables them; it prints items=N disabled=N change_ms=... work_ms=...
// answer_change_ms=... answer_reload_ms=... (the change alone, the change and
// the reload after it, and the longest waits of a message sent from another
// thread during the change and during the reload).
//   bench_window --list COPIES [repeats [noarrive]]
// The third lists every channel of the state COPIES times (copies of the
// read records under other names, so that the list's own work is timed
// without a scan of that many channels) and prints items=N fill_ms=...
// rowsync_ms=... arrive_ms=... filter_ms=... unfilter_ms=... sort_number_ms=...
// sort_text_ms=... answer_list_ms=... (arrive: 2,000 new items merged by a
// plain refresh; answer: the longest wait of a message sent from another
// thread during all of them; noarrive 1 leaves the arrival out).
// Prints one line: items=N startup_ms=... fill_ms=... first_scan_ms=... scan_ms=... refresh_ms=...
// rowsync_ms=... cells_ms=... filter_ms=... unfilter_ms=... sort_number_ms=...
// sort_text_ms=... answer_startup_ms=... answer_refresh_ms=...
// (each a median of the repeats, startup a single run; the answer figures are
// the longest wait of a message sent from another thread during start-up and
// during all refreshes).
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <vector>

#include "app/window/main_window.h"
#include "app/window/message_loop.h"
#include "channels/channel_report.h"
#include "resources/resource.h"
#include "tests/support/timing.h"
#include "tests/support/window_harness.h"
#include "ui/common_controls.h"

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void ClickColumn(MainWindow& window, int column)
{
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = window.ListView();
    click.hdr.idFrom = IDC_CHANNEL_LIST;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageW(window.Handle(), WM_NOTIFY, IDC_CHANNEL_LIST, reinterpret_cast<LPARAM>(&click));
}

// Sends the window a message from another thread every few milliseconds and
// keeps the longest wait for its answer.
class AnswerProbe {
public:
    explicit AnswerProbe(HWND window) : window_(window)
    {
        thread_ = CreateThread(nullptr, 0, &AnswerProbe::Run, this, 0, nullptr);
    }
    // The longest wait, in milliseconds.
    double Stop()
    {
        InterlockedExchange(&stop_, 1);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        return longest_;
    }

private:
    static DWORD WINAPI Run(void* self)
    {
        AnswerProbe* probe = static_cast<AnswerProbe*>(self);
        while (!InterlockedCompareExchange(&probe->stop_, 0, 0)) {
            DWORD_PTR result = 0;
            const double start = Now();
            SendMessageTimeoutW(probe->window_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            probe->longest_ = std::max(probe->longest_, Now() - start);
            Sleep(5);
        }
        return 0;
    }

    HWND window_;
    HANDLE thread_ = nullptr;
    volatile LONG stop_ = 0;
    double longest_ = 0;
};

// The messages waiting now, as the program's loop handles them; the window
// here is not the harness's, since its data source is set before it is
// created.
void PumpQueued(MainWindow& window, HACCEL accelerators)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (window.Handle() && RouteLoopMessage(window, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Until the queue is empty and the work in the background has ended.
void Pump(MainWindow& window, HACCEL accelerators)
{
    for (;;) {
        PumpQueued(window, accelerators);
        if (!window.Handle() || !window.Work().Busy())
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

int DisableEveryChannel(const wchar_t* computer)
{
    HACCEL accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCEL_MAIN));
    MainWindowOptions options;
    options.noSaveLoad = true;
    MainWindow window(options);
    DataSource& source = window.Settings().dataSource;
    source.mode = DataSource::kRemote;
    wcscpy(source.computerName, computer);
    if (!window.CreateMainWindow())
        return 1;
    ShowWindow(window.Handle(), SW_SHOW);
    UpdateWindow(window.Handle());
    Pump(window, accelerators);
    const int items = window.ChannelList().RowCount();
    SendMessageW(window.Handle(), WM_COMMAND, IDM_SELECT_ALL, 0);
    Pump(window, accelerators);

    AnswerProbe* probe = new AnswerProbe(window.Handle());
    double answerChange = 0;
    const double start = Now();
    SendMessageW(window.Handle(), WM_COMMAND, IDM_DISABLE_CHANNELS, 0);
    double changed = 0;
    for (;;) {
        PumpQueued(window, accelerators);
        if (!changed && !window.Work().Changing()) {
            changed = Now() - start;
            answerChange = probe->Stop();
            delete probe;
            probe = new AnswerProbe(window.Handle());
        }
        if (!window.Work().Busy())
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    const double work = Now() - start;
    const double answerReload = probe->Stop();
    delete probe;

    int disabled = 0;
    ChannelReport& channels = window.Channels();
    for (int item = 0; item < channels.ItemCount(); ++item)
        if (!AsChannel(channels.ItemAt(item))->enabled)
            ++disabled;
    DestroyWindow(window.Handle());
    Pump(window, accelerators);
    fprintf(stderr, "items=%d disabled=%d change_ms=%.1f work_ms=%.1f answer_change_ms=%.1f answer_reload_ms=%.1f\n",
            items, disabled, changed, work, answerChange, answerReload);
    return 0;
}

// Adds a copy of each of the first `count` items under its name and a suffix.
void AddCopies(ChannelReport& channels, int count, const wchar_t* suffix)
{
    wchar_t name[kChannelNameChars];
    for (int i = 0; i < count; ++i) {
        ChannelRecord copy = *AsChannel(channels.ItemAt(i));
        _snwprintf(name, kChannelNameChars - 1, L"%ls%ls", copy.name, suffix);
        name[kChannelNameChars - 1] = L'\0';
        copy.name = name;
        channels.AddItem(&copy);
    }
}

int TimeTheList(int copies, int repeats, bool arrive)
{
    WindowHarness harness(L"/nosaveload", false);
    MainWindow& window = harness.Window();
    ShowWindow(window.Handle(), SW_SHOW);
    UpdateWindow(window.Handle());
    harness.Pump();
    ReportList& list = window.ChannelList();
    ChannelReport& channels = window.Channels();
    const int base = channels.ItemCount();
    // A slot search per added item would time the copying, not the list.
    channels.reuseVanishedSlots = false;
    wchar_t suffix[32];
    for (int copy = 1; copy < copies; ++copy) {
        _snwprintf(suffix, 32, L"#%d", copy);
        AddCopies(channels, base, suffix);
    }

    AnswerProbe* probe = new AnswerProbe(window.Handle());
    std::vector<double> fills, rowSyncs, arrivals, filters, unfilters, numberSorts, textSorts;
    AppSettings& settings = window.Settings();
    settings.useQuickFilter = 1;
    int items = 0;
    for (int i = 0; i < repeats; ++i) {
        double t = Now();
        list.SetRedraw(false);
        list.DeleteAllRows();
        list.Refresh(true);
        list.SetRedraw(true);
        harness.Pump();
        fills.push_back(Now() - t);
        items = list.RowCount();

        t = Now();
        list.Refresh(false);
        harness.Pump();
        rowSyncs.push_back(Now() - t);

        if (arrive) {
            _snwprintf(suffix, 32, L"#new%d", i);
            const int before = channels.ItemCount();
            AddCopies(channels, std::min(2000, base), suffix);
            t = Now();
            list.Refresh(false);
            harness.Pump();
            arrivals.push_back(Now() - t);
            // Gone again, so that every round lists as many rows.
            for (int item = before; item < channels.ItemCount(); ++item)
                channels.ItemAt(item)->flags |= kItemVanished;
        }

        wcscpy(settings.quickFilter.text, L"Operational");
        t = Now();
        window.ApplyFilterAndRefresh();
        harness.Pump();
        filters.push_back(Now() - t);

        settings.quickFilter.text[0] = L'\0';
        t = Now();
        window.ApplyFilterAndRefresh();
        harness.Pump();
        unfilters.push_back(Now() - t);

        t = Now();
        ClickColumn(window, kColEventsCount);
        harness.Pump();
        numberSorts.push_back(Now() - t);

        t = Now();
        ClickColumn(window, kColPublisher);
        harness.Pump();
        textSorts.push_back(Now() - t);
    }
    const double answer = probe->Stop();
    delete probe;
    harness.Close();
    fprintf(stderr,
            "items=%d fill_ms=%.1f rowsync_ms=%.1f arrive_ms=%.1f filter_ms=%.1f unfilter_ms=%.1f sort_number_ms=%.1f "
            "sort_text_ms=%.1f answer_list_ms=%.1f\n",
            items, Median(fills), Median(rowSyncs), Median(arrivals), Median(filters), Median(unfilters),
            Median(numberSorts), Median(textSorts), answer);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    InitCommonControlClasses();
    if (argc > 2 && wcscmp(argv[1], L"--list") == 0)
        return TimeTheList(_wtoi(argv[2]), argc > 3 ? _wtoi(argv[3]) : 3, !(argc > 4 && _wtoi(argv[4]) == 1));
    if (argc > 2 && wcscmp(argv[1], L"--disable") == 0)
        return DisableEveryChannel(argv[2]);
    const int repeats = argc > 1 ? _wtoi(argv[1]) : 5;

    // The scan on its own, without a window: the floor of a refresh.
    std::vector<double> scans;
    double firstScan = 0;
    {
        AppSettings settings;
        ChannelReport report(&settings);
        report.Init();
        EventLogSession thisComputer;
        const double first = Now();
        report.ScanChannels(thisComputer);
        firstScan = Now() - first;
        for (int i = 0; i < repeats; ++i) {
            const double start = Now();
            report.ScanChannels(thisComputer);
            scans.push_back(Now() - start);
        }
    }

    const double start = Now();
    WindowHarness harness(L"/nosaveload", false);
    MainWindow& window = harness.Window();
    AnswerProbe startupProbe(window.Handle());
    ShowWindow(window.Handle(), SW_SHOW);
    UpdateWindow(window.Handle());
    harness.Pump();
    const double startup = Now() - start;
    const double answerStartup = startupProbe.Stop();
    const int items = window.ChannelList().RowCount();

    std::vector<double> refreshes, rowSyncs, cells, filters, unfilters, numberSorts, textSorts;
    ReportList& list = window.ChannelList();
    ChannelReport& channels = window.Channels();

    // What the first load adds to its scan: every row inserted, then sorted.
    double fill = 0;
    {
        list.SetRedraw(false);
        channels.ClearItems();
        list.DeleteAllRows();
        channels.ScanChannels(window.Session());
        const double t = Now();
        list.Refresh(true);
        fill = Now() - t;
        list.SetRedraw(true);
        harness.Pump();
    }
    AppSettings& settings = window.Settings();
    settings.useQuickFilter = 1;
    // The probe's own messages take time from the refresh: it listens to
    // refreshes of its own, apart from the timed ones.
    double answerRefresh = 0;
    for (int i = 0; i < repeats; ++i) {
        AnswerProbe refreshProbe(window.Handle());
        SendMessageW(window.Handle(), WM_COMMAND, IDM_REFRESH, 0);
        harness.Pump();
        answerRefresh = std::max(answerRefresh, refreshProbe.Stop());
    }
    for (int i = 0; i < repeats; ++i) {
        double t = Now();
        SendMessageW(window.Handle(), WM_COMMAND, IDM_REFRESH, 0);
        harness.Pump();
        refreshes.push_back(Now() - t);

        // The two halves of a refresh besides the scan: bringing the rows in
        // line, and the cell texts that step has to compute.
        t = Now();
        list.Refresh(false);
        rowSyncs.push_back(Now() - t);

        t = Now();
        wchar_t buffer[kReportTextChars];
        for (int item = 0; item < channels.ItemCount(); ++item)
            for (int column = 0; column < channels.ColumnCount(); ++column)
                channels.CellText(channels.ItemAt(item), column, buffer);
        cells.push_back(Now() - t);

        wcscpy(settings.quickFilter.text, L"Operational");
        t = Now();
        window.ApplyFilterAndRefresh();
        harness.Pump();
        filters.push_back(Now() - t);

        settings.quickFilter.text[0] = L'\0';
        t = Now();
        window.ApplyFilterAndRefresh();
        harness.Pump();
        unfilters.push_back(Now() - t);

        t = Now();
        ClickColumn(window, kColEventsCount);
        harness.Pump();
        numberSorts.push_back(Now() - t);

        t = Now();
        ClickColumn(window, kColPublisher);
        harness.Pump();
        textSorts.push_back(Now() - t);
    }
    harness.Close();

    fprintf(stderr,
            "items=%d startup_ms=%.1f fill_ms=%.1f first_scan_ms=%.1f scan_ms=%.1f refresh_ms=%.1f rowsync_ms=%.1f cells_ms=%.1f filter_ms=%.1f "
            "unfilter_ms=%.1f sort_number_ms=%.1f sort_text_ms=%.1f answer_startup_ms=%.1f answer_refresh_ms=%.1f\n",
            items, startup, fill, firstScan, Median(scans), Median(refreshes), Median(rowSyncs), Median(cells), Median(filters),
            Median(unfilters),
            Median(numberSorts), Median(textSorts), answerStartup, answerRefresh);
    return 0;
}
