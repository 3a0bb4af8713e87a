// The main window's list and the work behind it: scans that read the
// channels into the list, changes to the selected channels, and the quick
// filter's pass over the rows.
#include "app/window/main_window.h"

#include <stdio.h>

#include "app/window/main_window_rules.h"
#include "channels/baseline.h"
#include "channels/channel_changes.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/errors.h"

void MainWindow::Reload()
{
    if (IsFleet()) {
        ReadAllComputers(false);
        return;
    }
    // A cancelled new data source still needs its first full list.
    StartScan(fullLoad_);
}

void MainWindow::StartScan(bool fullLoad)
{
    if (work_.Busy())
        return;
    fullLoad_ = fullLoad;
    const HistoryReading history = HistoryWanted();
    historyForAll_ = history.always;
    if (!work_.StartScan(session_, history)) {
        // No thread to be had: read here, as the command line does.
        ChannelScanResult result;
        result.error = ReadChannels(session_, result, nullptr, history);
        ApplyScan(result);
        return;
    }
    UpdateStatusBar();
    UpdateMenuState(nullptr);
}

HistoryReading MainWindow::HistoryWanted()
{
    channels_.ReadColumnLayout();
    HistoryReading history;
    // A baseline's KeepDays is judged from the logs' rates.
    const Baseline* baseline = channels_.CurrentBaseline();
    history.always = channels_.ExportsHistory() || (baseline && baseline->KeepsDays());
    history.warnDays = settings_.warnDays;
    return history;
}

bool MainWindow::ReloadForEventTimes()
{
    if (historyForAll_ || work_.Busy() || !HistoryWanted().always)
        return false;
    Reload();
    return true;
}

void MainWindow::OnScanDone(unsigned serial)
{
    bool cancelled = false;
    ChannelScanResult* result = work_.FinishScan(serial, &cancelled);
    if (!result)
        return;
    if (!cancelled) {
        ApplyScan(*result);
        return;
    }
    // The list stays as it was; a cancelled full load is owed at the next.
    UpdateStatusBar();
    UpdateMenuState(nullptr);
    ShowOwedBoxes();
}

void MainWindow::ApplyScan(ChannelScanResult& result)
{
    channelList_.SetRedraw(false);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (fullLoad_) {
        channels_.ClearItems();
        channelList_.DeleteAllRows();
    }
    // The Computer cell names the computer as the command line does: "."
    // for this one.
    const wchar_t* computer = result.Texts().Share(session_.IsRemote() ? session_.Computer() : L".");
    for (int i = 0; computer && i < result.Count(); ++i)
        result.ChannelAt(i)->computer = computer;
    channels_.MergeScan(result);
    channelList_.Refresh(fullLoad_);
    if (resortAfterScan_)
        channels_.Resort();
    SetCursor(previous);
    channelList_.SetRedraw(true);
    if (fullLoad_)
        channelList_.SetFocus();
    fullLoad_ = false;
    resortAfterScan_ = false;
    UpdateStatusBar();
    UpdateMenuState(nullptr);
    ReportScanError();
    ShowOwedBoxes();
}

void MainWindow::ShowOwedBoxes()
{
    if (work_.ShowOwedBoxes(Handle()))
        RestartElevatedCommand();
}

void MainWindow::ReportScanError()
{
    // A list that ends at an unreadable path must not pass for the whole one.
    if (channels_.ScanError() != 0)
        ShowErrorBox(Handle(), channels_.ScanError());
}

void MainWindow::ChangeSelectedChannels(const CommandChange& change)
{
    if (work_.Busy())
        return;
    // The names, not the rows: the list may change while the work runs.
    // Channels on which Windows refuses the change are left out.
    StringList names;
    int skipped = 0;
    int row = -1;
    while (ChannelRecord* channel = NextSelectedChannel(&row)) {
        if (!change.perChannel && !change.backUpAndClear &&
            ActionRefusal(change.action, channel->name, IsDirectChannel(*channel))) {
            ++skipped;
            continue;
        }
        AddChangeName(names, *channel);
    }
    if (NoteSkippedChannels(skipped, names.Count() == 0))
        return;
    StartChangeOf(change, names);
}

bool MainWindow::NoteSkippedChannels(int skipped, bool nothingElse)
{
    if (skipped == 0)
        return false;
    wchar_t count[16];
    _snwprintf(count, 16, L"%d", skipped);
    wchar_t note[1024];
    _snwprintf(note, 1023, Text(IDS_CHANGES_SKIPPED), count);
    note[1023] = L'\0';
    if (!nothingElse) {
        work_.OweNote(note);
        return false;
    }
    MessageBoxW(Handle(), note, kProductName, MB_OK | MB_ICONINFORMATION);
    return true;
}

void MainWindow::StartChangeOf(const CommandChange& change, const StringList& names,
                               const GrowArrayOf<ChannelEdit>* edits)
{
    if (work_.Busy())
        return;
    channelList_.SetFocus();
    if (IsFleet()) {
        StartFleetChange(change, names, edits);
        return;
    }
    CommandChange made = change;
    made.stopAtRefusal = NeedsElevationToChange();
    if (work_.StartChange(session_, made, names, edits)) {
        UpdateStatusBar();
        UpdateMenuState(nullptr);
        return;
    }
    // Changed here already; the boxes come once the list shows what the
    // service now holds.
    Reload();
}

void MainWindow::OnChangeDone(unsigned serial)
{
    // Done or stopped by Esc, the list is read again either way.
    if (work_.FinishChange(serial))
        Reload();
}

void MainWindow::ApplyFilterAndRefresh()
{
    channels_.ApplyQuickFilter();
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    channelList_.SetRedraw(false);
    channelList_.Refresh(false);
    UpdateStatusBar();
    channelList_.SetRedraw(true);
    SetCursor(previous);
}
