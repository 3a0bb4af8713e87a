/*
 * Decides which commands and toolbar buttons are usable and which options are checked, then writes
 * that decision to the menus and the toolbar. ComputeMenuState builds a MenuState from the
 * selection and row counts, the settings and the busy and baseline flags; ApplyMenuState pushes it
 * to a popup or the menu bar and to the toolbar. Fixed tables tie commands to channel actions, to
 * background work and to the UAC shield, and WaitsForBackgroundWork joins the first two, so one
 * rule decides what greys while work runs.
 */
#include "app/window/menu_state.h"

#include <commctrl.h>

#include "channels/channel_actions.h"
#include "resources/resource.h"
#include "settings/app_settings.h"

namespace {

// Maps each command that changes every selected channel to its action; ChannelActionOfCommand
// searches it in order and takes the first match.
const struct {
    int command;
    ChannelAction action;
} kChannelActionCommands[] = {
    {IDM_ENABLE_CHANNELS, ChannelAction::Enable},
    {IDM_DISABLE_CHANNELS, ChannelAction::Disable},
    {IDM_CLEAR_CHANNELS, ChannelAction::Clear},
    {IDM_SET_MAX_FILE_SIZE, ChannelAction::SetMaxSize},
    {IDM_RETENTION_OVERWRITE, ChannelAction::OverwriteAsNeeded},
    {IDM_RETENTION_ARCHIVE, ChannelAction::ArchiveWhenFull},
    {IDM_RETENTION_DO_NOT_OVERWRITE, ChannelAction::DoNotOverwrite},
};

// Those that need selected channels besides are in the table of actions.
const int kBackgroundCommands[] = {
    IDM_REFRESH,           IDM_CHOOSE_DATA_SOURCE, IDM_SHOW_ONLY_ENABLED, IDM_HIDE_ZERO_EVENTS,
    IDM_BACKUP_AND_CLEAR,  IDM_SHOW_ONLY_AT_RISK,  IDM_WARN_SPAN,
    IDM_APPLY_BASELINE,    IDM_SHOW_NOT_MEETING_BASELINE,
};

// One list read by both ShieldedCommand and SetShieldBitmap, so the shield and the shield check
// cannot disagree.
const int kShieldedCommands[] = {
    IDM_DISABLE_CHANNELS,    IDM_ENABLE_CHANNELS,   IDM_SET_MAX_FILE_SIZE,          IDM_RETENTION_OVERWRITE,
    IDM_RETENTION_ARCHIVE,   IDM_RETENTION_DO_NOT_OVERWRITE, IDM_CLEAR_CHANNELS, IDM_BACKUP_AND_CLEAR,
    IDM_APPLY_BASELINE,
};

}  // namespace

bool ShieldedCommand(int command)
{
    for (int each : kShieldedCommands)
        if (each == command)
            return true;
    return false;
}

void SetShieldBitmap(HMENU menu, HBITMAP bitmap)
{
    if (!menu)
        return;
    // One MENUITEMINFOW serves every command, since only hbmpItem is set; FALSE makes
    // SetMenuItemInfoW look items up by command ID, and a null bitmap clears the image.
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = bitmap;
    for (int command : kShieldedCommands)
        SetMenuItemInfoW(menu, static_cast<UINT>(command), FALSE, &info);
}

bool WaitsForBackgroundWork(int command)
{
    ChannelAction action;
    // The action found is discarded; only whether the command maps to one matters.
    if (ChannelActionOfCommand(command, &action))
        return true;
    for (int each : kBackgroundCommands)
        if (each == command)
            return true;
    return false;
}

MenuState ComputeMenuState(int selectedCount, int rowCount, const AppSettings& settings, bool busy, bool baseline,
                           const SelectionKinds& kinds)
{
    const bool single = selectedCount == 1;
    const bool some = selectedCount >= 1;
    const bool rows = rowCount >= 1;
    // The enable list must match kEnableCount and the check list kCheckCount: a shorter list is
    // padded with zeroed entries (command 0, off) and a longer one fails to compile. Archive greys
    // only when something is selected and all of it is analytic or debug; with nothing selected it
    // stays on.
    MenuState state = {
        {
            {IDM_PROPERTIES, single},
            {IDM_SAVE_SELECTED, some},
            {IDM_COPY_SELECTED, some},
            {IDM_ENABLE_CHANNELS, some && !kinds.onlyAlwaysOn},
            {IDM_DISABLE_CHANNELS, some && !kinds.onlyAlwaysOn},
            {IDM_CLEAR_CHANNELS, some},
            {IDM_BACKUP_AND_CLEAR, some},
            {IDM_HTML_REPORT_SELECTED, some},
            {IDM_AUTO_SIZE_COLUMNS, rows},
            {IDM_AUTO_SIZE_COLUMNS_HEADERS, rows},
            {IDM_HTML_REPORT_ALL, rows},
            {IDM_FIND, rows},
            {IDM_REFRESH, true},
            {IDM_CHOOSE_DATA_SOURCE, true},
            {IDM_SET_MAX_FILE_SIZE, true},
            {IDM_RETENTION_OVERWRITE, true},
            {IDM_RETENTION_ARCHIVE, !(some && kinds.onlyDirect)},
            {IDM_RETENTION_DO_NOT_OVERWRITE, true},
            {IDM_SHOW_ONLY_ENABLED, true},
            {IDM_HIDE_ZERO_EVENTS, true},
            {IDM_SHOW_ONLY_AT_RISK, true},
            {IDM_WARN_SPAN, true},
            {IDM_APPLY_BASELINE, baseline && some},
            {IDM_CLOSE_BASELINE, baseline},
            {IDM_SHOW_NOT_MEETING_BASELINE, baseline},
            {IDM_SAVE_AS_BASELINE, some},
        },
        {
            {IDM_SHOW_GRID_LINES, settings.showGridLines != 0},
            {IDM_SHOW_TOOLTIPS, settings.showInfoTip != 0},
            {IDM_MARK_ODD_EVEN_ROWS, settings.markOddEvenRows != 0},
            {IDM_USE_QUICK_FILTER, settings.useQuickFilter != 0},
            {IDM_SHOW_TIME_IN_GMT, settings.showTimeInGmt != 0},
            {IDM_SHOW_ONLY_ENABLED, settings.showOnlyEnabled != 0},
            {IDM_HIDE_ZERO_EVENTS, settings.hideChannelsZeroEvents != 0},
            {IDM_SHOW_ONLY_AT_RISK, settings.showOnlyAtRisk != 0},
            {IDM_TRAY_ICON, settings.trayIcon != 0},
            {IDM_SHOW_NOT_MEETING_BASELINE, settings.showOnlyNotMeetingBaseline != 0},
        },
        IDM_ENCODING_FIRST,
    };
    // The commands that wait for background work are greyed while it runs,
    // from the one list that also refuses their accelerators.
    if (busy) {
        // Greying only turns items off, never on, so a command already greyed by the selection
        // stays greyed.
        for (CommandSwitch& item : state.enable)
            item.on = item.on && !WaitsForBackgroundWork(item.command);
    }
    const int encoding = settings.saveFileEncoding;
    // An out-of-range saved encoding leaves IDM_ENCODING_FIRST marked; 2 marks IDM_ENCODING_FIRST
    // + 2.
    if (encoding >= 0 && encoding <= IDM_ENCODING_LAST - IDM_ENCODING_FIRST)
        state.encodingCommand = IDM_ENCODING_FIRST + encoding;
    return state;
}

void ApplyMenuState(const MenuState& state, HMENU menuBar, HMENU popup, HWND toolbar)
{
    // Enable states go to the popup when given, else to the menu bar; check and radio marks go
    // only to the menu bar, so a null menuBar skips them.
    HMENU target = popup ? popup : menuBar;
    for (const CommandSwitch& item : state.enable) {
        if (target)
            EnableMenuItem(target, static_cast<UINT>(item.command), MF_BYCOMMAND | (item.on ? MF_ENABLED : MF_GRAYED));
        if (toolbar)
            SendMessageW(toolbar, TB_ENABLEBUTTON, static_cast<WPARAM>(item.command), MAKELPARAM(item.on ? TRUE : FALSE, 0));
    }
    if (!menuBar)
        return;
    for (const CommandSwitch& item : state.check)
        CheckMenuItem(menuBar, static_cast<UINT>(item.command), MF_BYCOMMAND | (item.on ? MF_CHECKED : MF_UNCHECKED));
    // Marks encodingCommand and clears every other item in the IDM_ENCODING_FIRST to
    // IDM_ENCODING_LAST range.
    CheckMenuRadioItem(menuBar, IDM_ENCODING_FIRST, IDM_ENCODING_LAST, static_cast<UINT>(state.encodingCommand),
                       MF_BYCOMMAND);
}

bool ChannelActionOfCommand(int command, ChannelAction* action)
{
    // action is written only on a match, so it may be left unset when false is returned; it must
    // not be null.
    for (const auto& entry : kChannelActionCommands) {
        if (entry.command == command) {
            *action = entry.action;
            return true;
        }
    }
    return false;
}
