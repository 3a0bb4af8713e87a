// The main window on a list of several computers: their channels read in
// parallel into one list, the computers pane, changes made on each row's own
// computer, and a computer's channels as the baseline of the others.
#include "app/window/main_window.h"

#include <stdio.h>
#include <string.h>

#include "app/window/main_window_rules.h"
#include "channels/baseline.h"
#include "channels/computer_list.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/dpi.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

// Between a computer and a channel in the names of a change on a list of
// several; neither a computer's nor a channel's name holds it.
constexpr wchar_t kComputerSeparator = L'\x1F';

constexpr int kSplitterHeight = 5;  // at 96 DPI
// Width in 96-DPI pixels, scaled to the window's DPI when the column is shown.
constexpr int kComputerColumnWidth = 120;

}  // namespace

void MainWindow::UseComputers(const StringList& names, const Credentials* login)
{
    DataSource& source = settings_.dataSource;
    fleetNames_.Clear();
    for (int i = 0; i < names.Count(); ++i)
        fleetNames_.Add(names.Get(i));
    // The joined list is bounded by kComputerListChars; fleetNames_ keeps every name.
    JoinComputerNames(fleetNames_, source.computerList, kComputerListChars);
    // Wiped first, so a login from the previous list never carries over. fleetHasLogin_ is true
    // only when a non-empty user name was copied, and only then is the copy sealed.
    fleetLogin_.Wipe();
    fleetHasLogin_ = login && login->user[0] && login->CopyTo(&fleetLogin_);
    if (fleetHasLogin_)
        fleetLogin_.Seal();
    source.mode = DataSource::kSeveral;
    // A new list has no reference computer yet.
    referenceComputer_[0] = L'\0';
    // Posted rather than called, so the load runs from the message loop after the current message
    // returns.
    PostMessageW(Handle(), MsgLoadChannels, 0, 0);
}

void MainWindow::LoadFleet()
{
    // Any running work is stopped before the list is emptied and the fleet reset.
    work_.Stop();
    channelList_.DeleteAllRows();
    // Lets OnFleetTurnDone sort the first rows that arrive once, instead of merging them.
    fleetFirstRows_ = true;
    // A failed reset is reported, but the pane and title are still laid out and the read still
    // starts.
    if (!fleet_.Reset(fleetNames_))
        ShowErrorBox(Handle(), ERROR_NOT_ENOUGH_MEMORY);
    ShowComputerColumn(true);
    computers_.Fill(fleet_);
    LayoutChildren();
    ComposeTitle();
    ReadAllComputers(false);
}

void MainWindow::ReadAllComputers(bool failedOnly)
{
    GrowArrayOf<int> chosen(64);
    for (int i = 0; i < fleet_.Count(); ++i) {
        const FleetComputer& computer = fleet_.At(i);
        // Removed computers are never read again. With failedOnly, only computers in kFailed are
        // chosen.
        if (!computer.removed && (!failedOnly || computer.state == FleetComputer::kFailed))
            chosen.Append(i);
    }
    ReadComputers(chosen.Data(), chosen.Count());
}

void MainWindow::ReadComputers(const int* computers, int count)
{
    // A busy worker or an empty choice starts nothing and leaves no computer marked as reading.
    if (work_.Busy() || count == 0)
        return;
    FleetJob& job = work_.Fleet();
    if (!job.Prepare(count)) {
        ShowErrorBox(Handle(), ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    // Each turn is tagged with its fleet index and its computer is shown as reading before the run
    // starts.
    for (int i = 0; i < count; ++i)
        PrepareTurn(job.Turn(i), computers[i]);
    // A read-only run, so OnFleetDone shows no failure box for it.
    fleetChanging_ = false;
    if (!StartFleetTurns(CommandChange()))
        ShowErrorBox(Handle(), GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
    UpdateStatusBar();
    UpdateMenuState(nullptr);
}

void MainWindow::OnFleetTurnDone(unsigned serial, LPARAM index)
{
    FleetTurn* turn = work_.FleetTurnOf(serial, index);
    // Turns the worker cannot find, and tags outside the fleet, are ignored.
    if (!turn || turn->tag < 0 || turn->tag >= fleet_.Count())
        return;
    FleetComputer& computer = fleet_.At(turn->tag);
    // A computer removed during the run keeps none of its results.
    if (computer.removed)
        return;
    bool kept = true;
    if (turn->scan) {
        // The scan is merged into the shared list, then released, and the read time is recorded
        // only when a scan arrived.
        kept = fleet_.Merge(turn->tag, *turn->scan);
        turn->scan.reset();
        computer.readAt = turn->readAt;
    }
    // A failed merge counts as a memory error, whatever the turn reported.
    computer.error = kept ? turn->error : ERROR_NOT_ENOUGH_MEMORY;
    computer.state = computer.error ? FleetComputer::kFailed : FleetComputer::kRead;
    if (turn->changed && turn->failures.lastError != 0) {
        wchar_t code[kErrorTextChars];
        FormatErrorOnOneLine(turn->failures.lastError, code, kErrorTextChars);
        wchar_t count[16];
        _snwprintf(count, 16, L"%d", turn->failures.failedCount);
        wchar_t line[kErrorTextChars + 2 * kComputerNameChars];
        // One failure uses the format that takes the name and the error; more use the one that
        // also takes the count. Example: 3 failures use IDS_FLEET_CHANGE_FAILED with ("name", "3",
        // code).
        const int format = turn->failures.failedCount == 1 ? IDS_FLEET_CHANGE_FAILED_ONE : IDS_FLEET_CHANGE_FAILED;
        if (turn->failures.failedCount == 1)
            _snwprintf(line, _countof(line) - 1, Text(format), computer.name, code);
        else
            _snwprintf(line, _countof(line) - 1, Text(format), computer.name, count, code);
        // _snwprintf leaves no terminator when it truncates, so the last unit is set explicitly.
        line[_countof(line) - 1] = L'\0';
        // Failures from several computers are joined with CRLF, one line each.
        if (fleetFailures_.Length() != 0)
            fleetFailures_.Append(L"\r\n");
        fleetFailures_.Append(line);
    } else if (turn->changed && turn->error != 0 && !turn->scan) {
        // The session never opened: nothing on that computer changed.
        wchar_t code[kErrorTextChars];
        // No scan combined with an error means the change never reached the computer, so only the
        // computer's name and the error are listed.
        FormatErrorOnOneLine(turn->error, code, kErrorTextChars);
        if (fleetFailures_.Length() != 0)
            fleetFailures_.Append(L"\r\n");
        fleetFailures_.Append(computer.name);
        fleetFailures_.Append(L": ");
        fleetFailures_.Append(code);
    }
    computers_.UpdateComputer(fleet_, turn->tag);
    // The first rows of a new list are sorted once; later ones merge into place.
    channelList_.Refresh(fleetFirstRows_ && channelList_.RowCount() == 0);
    // A computer that added no rows leaves the flag set, so the next turn that adds rows still
    // sorts.
    if (channelList_.RowCount() > 0)
        fleetFirstRows_ = false;
    UpdateStatusBar();
}

void MainWindow::OnFleetDone(unsigned serial)
{
    // Returns when FinishFleet reports false for this serial, so nothing below runs.
    if (!work_.FinishFleet(serial))
        return;
    // Computers the run never came to (Esc) are as they were before it.
    for (int i = 0; i < fleet_.Count(); ++i) {
        FleetComputer& computer = fleet_.At(i);
        if (computer.state == FleetComputer::kReading || computer.state == FleetComputer::kWaiting) {
            // A non-zero readAt means an earlier read succeeded, so the computer returns to kRead.
            // A computer never read becomes kFailed with ERROR_CANCELLED.
            computer.state = computer.readAt.dwHighDateTime || computer.readAt.dwLowDateTime ? FleetComputer::kRead
                                                                                             : FleetComputer::kFailed;
            if (computer.state == FleetComputer::kFailed)
                computer.error = ERROR_CANCELLED;
            computers_.UpdateComputer(fleet_, i);
        }
    }
    UpdateStatusBar();
    UpdateMenuState(nullptr);
    // Only change runs show failures. The text is copied and the buffer cleared before the box
    // appears.
    if (fleetChanging_ && fleetFailures_.Length() != 0) {
        StringBuffer text;
        text.Assign(fleetFailures_.Value());
        fleetFailures_.Assign(L"");
        ShowErrorTextBox(Handle(), text.Value());
    }
    fleetChanging_ = false;
}

void MainWindow::AddChangeName(StringList& names, const ChannelRecord& channel)
{
    // Outside a fleet the plain channel name is used. On a fleet it becomes computer, separator,
    // name, which StartFleetChange splits apart again.
    if (!IsFleet()) {
        names.Add(channel.name);
        return;
    }
    StringBuffer qualified;
    qualified.Assign(channel.computer);
    const wchar_t separator[2] = {kComputerSeparator, L'\0'};
    qualified.Append(separator);
    qualified.Append(channel.name);
    names.Add(qualified.Value());
}

void MainWindow::StartFleetChange(const CommandChange& change, const StringList& names,
                                  const GrowArrayOf<ChannelEdit>* edits)
{
    if (work_.Busy())
        return;
    // One turn per computer named, its names (or pairs) in the order given.
    // Each entry's computer is found once.
    const int step = change.perChannel ? 2 : 1;
    GrowArrayOf<int> owners(64);
    GrowArrayOf<int> computers(16);
    for (int i = 0; i < names.Count(); i += step) {
        const wchar_t* name = names.Get(i);
        const wchar_t* cut = wcschr(name, kComputerSeparator);
        wchar_t computer[kComputerNameChars];
        // The bound is the length of the computer part plus one, so the copy stops at the
        // separator. A part too long for the buffer is cut to kComputerNameChars and will not
        // match a listed name.
        CopyBounded(computer, name, cut && cut - name < kComputerNameChars ? static_cast<int>(cut - name) + 1
                                                                            : kComputerNameChars);
        // Names without a separator, and unknown computers, get -1 and end up in no turn.
        const int index = cut ? fleet_.IndexOfName(computer) : -1;
        owners.Append(index);
        bool known = false;
        for (int j = 0; j < computers.Count(); ++j)
            known = known || *computers.At(j) == index;
        if (index >= 0 && !known)
            computers.Append(index);
    }
    FleetJob& job = work_.Fleet();
    // One turn for each distinct computer.
    if (!job.Prepare(computers.Count())) {
        ShowErrorBox(Handle(), ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    for (int t = 0; t < computers.Count(); ++t) {
        FleetTurn& turn = job.Turn(t);
        const int index = *computers.At(t);
        for (int entry = 0; entry < owners.Count(); ++entry) {
            if (*owners.At(entry) != index)
                continue;
            // Each turn receives only the channel part, after the separator.
            turn.names.Add(wcschr(names.Get(entry * step), kComputerSeparator) + 1);
            if (change.perChannel) {
                turn.names.Add(names.Get(entry * step + 1));
                // edits is indexed by entry (pair), and an entry with no edit adds nothing.
                if (edits && edits->At(entry))
                    turn.edits.Append(*edits->At(entry));
            }
        }
        PrepareTurn(turn, index);
    }
    fleetFailures_.Assign(L"");
    if (!StartFleetTurns(change)) {
        ShowErrorBox(Handle(), ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    // Set only once the run has started, so a failed start never shows a failure box later.
    fleetChanging_ = true;
    UpdateStatusBar();
    UpdateMenuState(nullptr);
}

void MainWindow::PrepareTurn(FleetTurn& turn, int computer)
{
    FleetComputer& listed = fleet_.At(computer);
    CopyBounded(turn.computer, listed.name, kComputerNameChars);
    turn.tag = computer;
    listed.state = FleetComputer::kReading;
    computers_.UpdateComputer(fleet_, computer);
}

bool MainWindow::StartFleetTurns(const CommandChange& change)
{
    const HistoryReading history = HistoryWanted();
    // Remembered for the whole run.
    historyForAll_ = history.always;
    return work_.StartFleet(change, FleetLogin(), history, settings_.parallelReads);
}

void MainWindow::ShowComputerColumn(bool shown)
{
    ColumnState& state = channels_.State();
    // The current layout is read first, so the user's widths and order are kept.
    channels_.ReadColumnLayout();
    ColumnEntry& entry = state.entries[kColComputer];
    const bool visible = entry.width > 0;
    // Nothing to do when the column already matches the request and, if shown, is first.
    if (shown == visible && (!shown || entry.position == 0))
        return;
    if (shown) {
        // First in the display order: every other column moves one along.
        for (int i = 0; i < state.Count(); ++i)
            if (i != kColComputer && state.entries[i].position < entry.position)
                ++state.entries[i].position;
        entry.position = 0;
        entry.width = static_cast<int16_t>(ScaleToDpi(kComputerColumnWidth, dpi_));
    } else {
        // Hiding keeps the column's position, so showing it again needs no shift.
        entry.width = 0;
    }
    channelList_.ApplyColumnLayout(state);
}

bool MainWindow::FleetStatusText(wchar_t* out)
{
    if (!IsFleet())
        return false;
    const bool reading = work_.Fleeting();
    const FleetJob& job = work_.Fleet();
    // During a run the counts come from the job; otherwise they come from the computers' states.
    const int failed = reading ? job.Failed() : fleet_.CountInState(FleetComputer::kFailed);
    FormatFleetStatus(Text(FleetStatusFormat(reading, failed)), reading, job.Done(),
                      reading ? job.TurnCount() : fleet_.Listed(), fleet_.CountInState(FleetComputer::kRead), failed,
                      out);
    return true;
}

bool MainWindow::ComputersPaneShown() const
{
    return IsFleet() && settings_.showComputersPane && computers_.Handle();
}

void MainWindow::ToggleComputersPane()
{
    settings_.showComputersPane = !settings_.showComputersPane;
    LayoutChildren();
    UpdateMenuState(nullptr);
}

void MainWindow::OnComputersNotify(NMHDR* header, LRESULT* result)
{
    switch (header->code) {
    case NM_CUSTOMDRAW:
        *result = computers_.HandleCustomDraw(fleet_, reinterpret_cast<NMLVCUSTOMDRAW*>(header));
        break;
    case LVN_COLUMNCLICK:
        computers_.SortBy(fleet_, reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
        break;
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW* view = reinterpret_cast<const NMLISTVIEW*>(header);
        // Only a change to the selected bit counts. The refresh is posted, so it runs after the
        // notification returns.
        if ((view->uOldState ^ view->uNewState) & LVIS_SELECTED)
            PostMessageW(Handle(), MsgComputersPicked, 0, 0);
        break;
    }
    default:
        break;
    }
}

void MainWindow::OnComputersPicked()
{
    // Nothing is redrawn when the selection did not change what is shown.
    if (!computers_.ReadSelection(fleet_))
        return;
    // Redraw is off during the refresh, so the list paints once.
    channelList_.SetRedraw(false);
    channelList_.Refresh(false);
    channelList_.SetRedraw(true);
    UpdateStatusBar();
    UpdateMenuState(nullptr);
}

void MainWindow::ShowComputersMenu(LPARAM where)
{
    MenuHandle menu(CreatePopupMenu());
    if (!menu.Get())
        return;
    const bool busy = work_.Busy();
    const bool picked = ListView_GetSelectedCount(computers_.Handle()) > 0;
    const UINT flags = MF_STRING;
    // Read again and Remove need a selection, Read failed needs at least one failed computer, and
    // Use as reference needs exactly one selected computer; all of them are greyed while work
    // runs.
    AppendMenuW(menu.Get(), flags | (busy || !picked ? MF_GRAYED : 0), IDM_READ_AGAIN, Text(IDS_MENU_READ_AGAIN));
    AppendMenuW(menu.Get(), flags | (busy || fleet_.CountInState(FleetComputer::kFailed) == 0 ? MF_GRAYED : 0),
                IDM_READ_FAILED_AGAIN, Text(IDS_MENU_READ_FAILED_AGAIN));
    AppendMenuW(menu.Get(), flags | (busy || !picked ? MF_GRAYED : 0), IDM_REMOVE_COMPUTERS,
                Text(IDS_MENU_REMOVE_COMPUTERS));
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.Get(), flags | (busy || ListView_GetSelectedCount(computers_.Handle()) != 1 ? MF_GRAYED : 0),
                IDM_USE_AS_REFERENCE, Text(IDS_MENU_USE_AS_REFERENCE));
    // Casting to short keeps negative coordinates on monitors left of or above the primary one.
    POINT point = {static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    // -1 comes from the keyboard, so the menu opens near the pane's top-left corner.
    if (where == static_cast<LPARAM>(-1)) {
        RECT rect;
        GetWindowRect(computers_.Handle(), &rect);
        point = {rect.left + 8, rect.top + 8};
    }
    // TPM_RETURNCMD returns the command instead of posting WM_COMMAND, so it runs here.
    const int command = TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, Handle(),
                                       nullptr);
    if (command)
        RunComputersCommand(command);
}

void MainWindow::RunComputersCommand(int command)
{
    if (work_.Busy())
        return;
    int picked[kMaxParallelReads * 64];
    // The selection is cut to the buffer's size.
    const int count = computers_.SelectedComputers(picked, _countof(picked));
    switch (command) {
    case IDM_READ_AGAIN:
        ReadComputers(picked, count);
        break;
    case IDM_READ_FAILED_AGAIN:
        ReadAllComputers(true);
        break;
    case IDM_REMOVE_COMPUTERS:
        for (int i = 0; i < count; ++i)
            fleet_.Remove(picked[i]);
        // The pane is refilled and the rows refreshed after the removal.
        computers_.Fill(fleet_);
        channelList_.Refresh(false);
        UpdateStatusBar();
        break;
    case IDM_USE_AS_REFERENCE:
        if (count == 1)
            UseAsReference(picked[0]);
        break;
    default:
        break;
    }
}

void MainWindow::UseAsReference(int index)
{
    const FleetComputer& computer = fleet_.At(index);
    GrowArrayOf<const ChannelRecord*> channels(64);
    for (int i = 0; i < computer.items.Count(); ++i) {
        const ChannelRecord* channel = channels_.ChannelAt(*computer.items.At(i));
        // Vanished channels do not become part of the baseline.
        if (!channel->IsVanished())
            channels.Append(channel);
    }
    StringBuffer text;
    BaselineText(channels.Data(), channels.Count(), &text);
    if (!baseline_.UseText(text.Value(), channels_, settings_)) {
        ShowErrorBox(Handle(), ERROR_NOT_ENOUGH_MEMORY);
        // A failed baseline leaves no reference name in the title.
        referenceComputer_[0] = L'\0';
    } else {
        CopyBounded(referenceComputer_, computer.name, kComputerNameChars);
    }
    ComposeTitle();
    ShowBaselineColumn();
    // A new baseline changes every computer's counts, so all of them are recounted.
    fleet_.RecountAll();
    computers_.UpdateAll(fleet_);
    UpdateMenuState(nullptr);
    if (!ReloadForEventTimes())
        ApplyFilterAndRefresh();
}

void MainWindow::ComposeTitle()
{
    wchar_t title[kTitleChars];
    ComposeWindowTitle(settings_.dataSource, title);
    // The reference is named only while a baseline is current.
    if (referenceComputer_[0] && channels_.CurrentBaseline()) {
        wchar_t reference[kComputerNameChars + 64];
        _snwprintf(reference, _countof(reference) - 1, Text(IDS_REFERENCE_TITLE), referenceComputer_);
        reference[_countof(reference) - 1] = L'\0';
        const size_t length = wcslen(title);
        // Appended within what is left of the buffer, and terminated at 708 in case of truncation.
        _snwprintf(title + length, kTitleChars - 1 - length, L" - %s", reference);
        title[kTitleChars - 1] = L'\0';
    }
    SetWindowTextW(Handle(), title);
}

bool MainWindow::OnSplitterMouse(UINT message, LPARAM lParam)
{
    if (!ComputersPaneShown())
        return false;
    RECT pane;
    GetWindowRect(computers_.Handle(), &pane);
    // The pane's screen rectangle in client coordinates; the bar lies directly below it.
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&pane), 2);
    const int y = static_cast<short>(HIWORD(lParam));
    const int bar = ScaleToDpi(kSplitterHeight, dpi_);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (y < pane.bottom || y >= pane.bottom + bar)
            return false;
        // The offset into the bar stops the bar from jumping to the cursor while dragging.
        splitterGrab_ = y - pane.bottom;
        SetCapture(Handle());
        return true;
    case WM_MOUSEMOVE:
        if (splitterGrab_ < 0)
            return false;
        // The new height is the cursor's distance from the pane's top, at least the scaled
        // minimum, stored at 96 DPI. Example: 300 pixels at 144 DPI is stored as 300*96/144 = 200.
        settings_.computersPaneHeight =
            MulDiv(y - splitterGrab_ - pane.top > ScaleToDpi(kMinComputersPaneHeight, dpi_)
                       ? y - splitterGrab_ - pane.top
                       : ScaleToDpi(kMinComputersPaneHeight, dpi_),
                   96, dpi_);
        LayoutChildren();
        return true;
    case WM_LBUTTONUP:
        if (splitterGrab_ < 0)
            return false;
        splitterGrab_ = -1;
        ReleaseCapture();
        return true;
    default:
        return false;
    }
}

bool MainWindow::FleetMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case MsgFleetTurnDone:
        OnFleetTurnDone(static_cast<unsigned>(wParam), lParam);
        return true;
    case MsgFleetDone:
        OnFleetDone(static_cast<unsigned>(wParam));
        return true;
    case MsgComputersPicked:
        OnComputersPicked();
        return true;
    case WM_CONTEXTMENU:
        // Only context menus for the computers pane are taken; every other one goes on to the
        // default handling.
        if (reinterpret_cast<HWND>(wParam) != computers_.Handle() || !computers_.Handle())
            return false;
        ShowComputersMenu(lParam);
        return true;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return OnSplitterMouse(message, lParam);
    case WM_SETCURSOR: {
        // The sizing cursor appears only over the bar, in the client area, while the pane is
        // shown.
        if (reinterpret_cast<HWND>(wParam) != Handle() || LOWORD(lParam) != HTCLIENT || !ComputersPaneShown())
            return false;
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(Handle(), &at);
        RECT pane;
        GetWindowRect(computers_.Handle(), &pane);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&pane), 2);
        if (at.y < pane.bottom || at.y >= pane.bottom + ScaleToDpi(kSplitterHeight, dpi_))
            return false;
        SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
        *result = TRUE;
        return true;
    }
    default:
        return false;
    }
}
