// The main window's baseline: opening and closing it, the Baseline column,
// applying it to the selected channels and saving them as one.
#include "app/window/main_window.h"

#include <commctrl.h>
#include <stdio.h>

#include "app/dialogs/enable_deletes_dialog.h"
#include "app/shell/file_dialog.h"
#include "app/window/main_window_rules.h"
#include "channels/baseline.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

// The Baseline column's width when a baseline shows it, at 96 DPI.
constexpr int kBaselineColumnWidth = 160;

const FileFilter kBaselineFilter = {IDS_BASELINE_FILTER, L"*.ini"};

bool ChooseBaselineFile(HWND owner, bool save, wchar_t* path)
{
    FileDialogRequest request = {save, &kBaselineFilter, 1, 1, nullptr, L"ini"};
    return ChooseFile(owner, &request, path);
}

}  // namespace

void MainWindow::ShowBaselineColumn()
{
    const bool shown = channels_.CurrentBaseline() != nullptr;
    HWND list = ListView();
    const int width = ListView_GetColumnWidth(list, kColBaseline);
    if (shown && width == 0)
        ListView_SetColumnWidth(list, kColBaseline, MulDiv(kBaselineColumnWidth, dpi_, 96));
    else if (!shown && width != 0)
        ListView_SetColumnWidth(list, kColBaseline, 0);
}

void MainWindow::OpenBaselineCommand()
{
    wchar_t path[MAX_PATH];
    if (!ChooseBaselineFile(Handle(), false, path))
        return;
    // Read apart first: a broken file leaves the baseline shown before as it was.
    Baseline candidate;
    BaselineError failure;
    StringBuffer error;
    if (!candidate.Load(path, &failure)) {
        DescribeBaselineError(path, failure, &error);
        ShowErrorTextBox(Handle(), error.Value());
        return;
    }
    if (!baseline_.Load(path, channels_, settings_, &error)) {
        ShowErrorTextBox(Handle(), error.Value());
        CloseBaselineCommand();
        return;
    }
    referenceComputer_[0] = L'\0';
    ComposeTitle();
    ShowBaselineColumn();
    if (IsFleet()) {
        fleet_.RecountAll();
        computers_.UpdateAll(fleet_);
    }
    UpdateMenuState(nullptr);
    if (!ReloadForEventTimes())
        ApplyFilterAndRefresh();
}

void MainWindow::CloseBaselineCommand()
{
    baseline_.Close(channels_, settings_);
    referenceComputer_[0] = L'\0';
    ComposeTitle();
    ShowBaselineColumn();
    ApplyFilterAndRefresh();
    UpdateMenuState(nullptr);
}

void MainWindow::ApplyBaselineCommand()
{
    if (work_.Busy() || !channels_.CurrentBaseline())
        return;
    // The changes are worked out here from the list; the job gets copies of
    // their values and texts, so that a baseline closed meanwhile takes
    // nothing from under it.
    StringList pairs;
    GrowArrayOf<ChannelEdit> edits(16);
    int channelCount = 0;
    int row = -1;
    ChannelChange changes[kMaxBaselineChanges];
    int skipped = 0;
    EnableLoss loss;  // the events the baseline's enables delete
    while (ChannelRecord* channel = NextSelectedChannel(&row)) {
        BaselineExpectation expected;
        if (!baseline_.Get().Expect(channel->name, &expected))
            continue;
        const int count = BaselineChanges(expected, *channel, channel->name, changes);
        int made = 0;
        bool left = false;
        for (int i = 0; i < count; ++i) {
            // What Windows refuses is left out, and said afterwards.
            if (ChangeRefusal(changes[i], channel->name, IsDirectChannel(*channel))) {
                left = true;
                continue;
            }
            if (ChangeEnables(changes[i]))
                loss.Add(*channel);
            const ChannelChange& each = changes[i];
            AddChangeName(pairs, *channel);
            pairs.Add(each.setsAccess ? each.value : L"");
            edits.Append({each.action, each.setsAccess, each.maxSize});
            ++made;
        }
        channelCount += made > 0 ? 1 : 0;
        skipped += left ? 1 : 0;
    }
    if (pairs.Count() == 0) {
        if (!NoteSkippedChannels(skipped, true))
            MessageBoxW(Handle(), Text(IDS_BASELINE_MET), kProductName, MB_OK | MB_ICONINFORMATION);
        return;
    }
    wchar_t channelsText[16];
    wchar_t changesText[16];
    _snwprintf(channelsText, 16, L"%d", channelCount);
    _snwprintf(changesText, 16, L"%d", pairs.Count() / 2);
    wchar_t confirm[1024];
    _snwprintf(confirm, 1023, Text(IDS_CONFIRM_BASELINE), channelsText, changesText);
    confirm[1023] = L'\0';
    // Enabling analytic and debug logs deletes their events: the question says so first.
    StringBuffer question;
    if (loss.logs > 0) {
        FormatEnableLoss(loss, &question);
        question.Append(L"\r\n\r\n");
    }
    question.Append(confirm);
    if (MessageBoxW(Handle(), question.Value(), kProductName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    NoteSkippedChannels(skipped, false);
    if (edits.Count() != pairs.Count() / 2) {
        ShowErrorBox(Handle(), ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    CommandChange change;
    change.perChannel = true;
    StartChangeOf(change, pairs, &edits);
}

void MainWindow::SaveSelectedAsBaselineCommand()
{
    GrowArrayOf<const ChannelRecord*> selected(64);
    int row = -1;
    while (ChannelRecord* channel = NextSelectedChannel(&row))
        selected.Append(channel);
    if (selected.Count() == 0)
        return;
    wchar_t path[MAX_PATH];
    if (!ChooseBaselineFile(Handle(), true, path))
        return;
    if (const DWORD code = SaveBaseline(path, selected.Data(), selected.Count()))
        ShowErrorBox(Handle(), code);
}
