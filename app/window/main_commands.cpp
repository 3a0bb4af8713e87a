// The command table of the main window: menus, toolbar and accelerators.
#include "app/window/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <string.h>

#include "app/dialogs/warn_span_dialog.h"
#include "app/window/main_window_rules.h"
#include "app/window/menu_state.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/dpi.h"
#include "util/errors.h"

namespace {

// Menu items and toolbar buttons send 0, accelerators 1.
constexpr int kFromMenu = 0;
constexpr int kFromAccelerator = 1;

} // namespace

// Only menu, toolbar and accelerator commands are handled; notifications from controls carry other
// codes and are ignored.
void MainWindow::OnCommand(int notifyCode, WPARAM wParam, LPARAM)
{
    if (notifyCode != kFromMenu && notifyCode != kFromAccelerator)
        return;
    // The low word carries the command id, and the high word carries the notify code.
    const int command = LOWORD(wParam);
    // An accelerator of a greyed item still arrives.
    if (work_.Busy() && WaitsForBackgroundWork(command))
        return;
    switch (command) {
    case IDM_CHOOSE_DATA_SOURCE:
        ChooseDataSourceCommand();
        break;
    case IDM_ENABLE_CHANNELS:
        EnableSelectedChannels();
        break;
    case IDM_DISABLE_CHANNELS:
    // All four are turned into one channel action by ChannelActionOfCommand and applied to the
    // selected channels.
    case IDM_RETENTION_OVERWRITE:
    case IDM_RETENTION_ARCHIVE:
    case IDM_RETENTION_DO_NOT_OVERWRITE:
        RunChannelActionOnSelection(command);
        break;
    case IDM_SET_MAX_FILE_SIZE:
        SetMaximumFileSizeCommand();
        break;
    case IDM_CLEAR_CHANNELS:
        ClearSelectedChannels();
        break;
    case IDM_BACKUP_AND_CLEAR:
        BackUpAndClearCommand();
        break;
    case IDM_OPEN_BASELINE:
        OpenBaselineCommand();
        break;
    case IDM_CLOSE_BASELINE:
        CloseBaselineCommand();
        break;
    case IDM_APPLY_BASELINE:
        ApplyBaselineCommand();
        break;
    case IDM_SAVE_AS_BASELINE:
        SaveSelectedAsBaselineCommand();
        break;
    case IDM_SAVE_SELECTED:
        SaveSelectedItems();
        break;
    case IDM_PROPERTIES:
        ShowProperties();
        break;
    case IDM_EXIT:
        DestroyWindow(Handle());
        break;
    case IDM_RESTART_ELEVATED:
        RestartElevatedCommand();
        break;
    case IDM_FIND:
        find_.Open(channelList_, Handle());
        break;
    case IDM_COPY_SELECTED:
        CopySelectedItems();
        break;
    case IDM_SELECT_ALL:
        // Row -1 applies the state to every row. Here the mask and state are both LVIS_SELECTED,
        // which selects all rows.
        channelList_.SetRowState(-1, LVIS_SELECTED, LVIS_SELECTED);
        break;
    case IDM_DESELECT_ALL:
        // A state of 0 under the LVIS_SELECTED mask clears the selection of every row and leaves
        // their other states alone.
        channelList_.SetRowState(-1, 0, LVIS_SELECTED);
        break;
    case IDM_USE_QUICK_FILTER:
        ToggleQuickFilter();
        break;
    case IDM_SHOW_COMPUTERS_PANE:
        ToggleComputersPane();
        break;
    case IDM_READ_AGAIN:
    case IDM_READ_FAILED_AGAIN:
    case IDM_REMOVE_COMPUTERS:
    case IDM_USE_AS_REFERENCE:
        RunComputersCommand(command);
        break;
    case IDM_SHOW_GRID_LINES:
        ToggleSetting(&settings_.showGridLines);
        // Grid lines and info tips are list styles, so they only take effect once the styles are
        // applied again.
        ApplyListStyles();
        break;
    case IDM_SHOW_TOOLTIPS:
        ToggleSetting(&settings_.showInfoTip);
        ApplyListStyles();
        break;
    case IDM_MARK_ODD_EVEN_ROWS:
        ToggleSetting(&settings_.markOddEvenRows);
        UpdateStatusBar();
        // Odd and even row marking lives only in how rows are painted, so the whole list is
        // repainted without erasing; nothing is read again.
        InvalidateRect(ListView(), nullptr, FALSE);
        break;
    case IDM_HTML_REPORT_ALL:
        ShowHtmlReport(false);
        break;
    case IDM_HTML_REPORT_SELECTED:
        ShowHtmlReport(true);
        break;
    case IDM_CHOOSE_COLUMNS:
        ChooseColumnsCommand();
        break;
    case IDM_AUTO_SIZE_COLUMNS:
        channelList_.AutoSizeColumns(false);
        break;
    case IDM_AUTO_SIZE_COLUMNS_HEADERS:
        channelList_.AutoSizeColumns(true);
        break;
    case IDM_REFRESH:
        // Posted rather than called, so the refresh is handled by the window's MsgRefresh handler
        // after this command returns.
        PostMessageW(Handle(), MsgRefresh, 0, 0);
        break;
    case IDM_ENCODING_DEFAULT:
    case IDM_ENCODING_ANSI:
    case IDM_ENCODING_UTF16:
    case IDM_ENCODING_UTF8:
        // This needs the four encoding ids to run in order from IDM_ENCODING_FIRST, because the
        // stored setting is the offset from it.
        settings_.saveFileEncoding = command - IDM_ENCODING_FIRST;
        UpdateMenuState(nullptr);
        break;
    case IDM_SHOW_TIME_IN_GMT:
        ToggleSetting(&settings_.showTimeInGmt);
        // Only the displayed times change, so the row texts are rebuilt from the data already
        // held, with no new read.
        channelList_.UpdateAllRowTexts();
        break;
    case IDM_SHOW_ONLY_ENABLED:
        // Each view filter changes which channels the list holds, so ToggleViewFilter reads the
        // list again.
        ToggleViewFilter(&settings_.showOnlyEnabled);
        break;
    case IDM_HIDE_ZERO_EVENTS:
        ToggleViewFilter(&settings_.hideChannelsZeroEvents);
        break;
    case IDM_SHOW_ONLY_AT_RISK:
        ToggleViewFilter(&settings_.showOnlyAtRisk);
        break;
    case IDM_WARN_SPAN:
        WarnSpanCommand();
        break;
    case IDM_SHOW_NOT_MEETING_BASELINE:
        ToggleViewFilter(&settings_.showOnlyNotMeetingBaseline);
        break;
    case IDM_TRAY_ICON:
        ToggleSetting(&settings_.trayIcon);
        UpdateTrayIcon();
        break;
    case IDM_SELECT_FONT:
        SelectFontCommand();
        break;
    case IDM_DEFAULT_FONT:
        UseDefaultFontCommand();
        break;
    case IDM_ABOUT:
        ShowAboutBox();
        break;
    case IDM_OPEN_FROM_TRAY:
        ShowWindow(Handle(), SW_SHOWNORMAL);
        break;
    // Any command not listed here is ignored.
    default:
        break;
    }
}

// Any nonzero value counts as on and becomes 0; only 0 becomes 1. The menu checks are then brought
// in line.
void MainWindow::ToggleSetting(int* setting)
{
    *setting = *setting ? 0 : 1;
    UpdateMenuState(nullptr);
}

void MainWindow::ToggleViewFilter(int* setting)
{
    ToggleSetting(setting);
    // ApplyScan resorts the list once the next scan arrives and then clears this flag.
    resortAfterScan_ = true;
    // In fleet mode Reload reads every computer again; otherwise it starts a scan of the current
    // data source.
    Reload();
}

void MainWindow::RunChannelActionOnSelection(int command)
{
    CommandChange change;
    // A command with no channel action leaves the selection unchanged.
    if (!ChannelActionOfCommand(command, &change.action))
        return;
    ChangeSelectedChannels(change);
}

void MainWindow::ClearSelectedChannels()
{
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter does not clear the logs.
    const int answer = MessageBoxW(Handle(), Text(IDS_CONFIRM_CLEAR), kProductName,
                                   MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    // Once the user confirms, the clear goes through the same path as the other channel actions.
    RunChannelActionOnSelection(IDM_CLEAR_CHANNELS);
}

void MainWindow::ToggleQuickFilter()
{
    settings_.useQuickFilter = settings_.useQuickFilter ? 0 : 1;
    ApplyFilterAndRefresh();
    UpdateMenuState(nullptr);
    // The pane may not have been created, so its window is shown or hidden only when it exists.
    if (pane_.Handle())
        ShowWindow(pane_.Handle(), settings_.useQuickFilter ? SW_SHOW : SW_HIDE);
    // The layout runs after the pane is shown or hidden, so the list takes up or gives back the
    // pane's space.
    LayoutChildren();
    if (settings_.useQuickFilter && pane_.Handle())
        SetFocus(GetDlgItem(pane_.Handle(), IDC_QF_TEXT));
}

void MainWindow::ChooseColumnsCommand()
{
    RunColumnSettingsDialog();
    // If the chosen columns now need event history that has not been read, the list is read again
    // and the filter pass is skipped here.
    if (ReloadForEventTimes())
        return;
    // Confirmed or not: with visible-columns matching the filter follows the columns.
    if (settings_.useQuickFilter && settings_.quickFilter.columnsMode == QuickFilterParams::kColumnsVisible)
        ApplyFilterAndRefresh();
}

void MainWindow::WarnSpanCommand()
{
    WarnSpanDialog dialog;
    dialog.days = settings_.warnDays;
    // A cancelled dialog, or an unchanged span, leaves the list as it is.
    if (!dialog.DoModal(Handle()) || dialog.days == settings_.warnDays)
        return;
    settings_.warnDays = dialog.days;
    // A longer span may need the event times of logs not read yet.
    resortAfterScan_ = true;
    Reload();
}

void MainWindow::SelectFontCommand()
{
    // A copy: some implementations write the record while the user browses,
    // and a cancelled dialog must leave the setting as it was.
    LOGFONTW font = settings_.mainFont;
    // The dialog measures heights at the system DPI; the setting keeps 96-DPI ones.
    const int dpi = SystemDpi();
    // The height goes from its 96-DPI form to the system DPI; for example, at 144 DPI a stored -12
    // becomes -18.
    font.lfHeight = ScaleToDpi(font.lfHeight, dpi);
    CHOOSEFONTW choose = {};
    // The structure's own size: 60 bytes is the 32-bit layout only.
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = Handle();
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_FORCEFONTEXIST;
    // With no face stored, the dialog opens on its own default rather than on an empty record.
    if (font.lfFaceName[0])
        choose.Flags |= CF_INITTOLOGFONTSTRUCT;
    // On cancel, font is discarded and settings_.mainFont stays as it was.
    if (ChooseFontW(&choose)) {
        // The height goes back to 96 DPI, so the -18 from the example above is stored as -12.
        font.lfHeight = ScaleFromDpi(font.lfHeight, dpi);
        settings_.mainFont = font;
        ApplyListFont();
    }
    // Focus returns to the list whether the dialog was confirmed or cancelled.
    channelList_.SetFocus();
}

void MainWindow::UseDefaultFontCommand()
{
    // An all-zero record has an empty face name, and ListFont::Apply reads that as a request for
    // the default font.
    memset(&settings_.mainFont, 0, sizeof(settings_.mainFont));
    ApplyListFont();
}
