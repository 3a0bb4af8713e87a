/*
 * Runs the quick-filter dialog as a modeless child of the main window and tells the parent when
 * its text or modes have settled. User edits and combo changes set changePending_ and stamp
 * lastChange_; a timer of kQuickFilterTimerMs, running only while the pane is shown, checks
 * IsQuickFilterDue and, after a pause longer than kQuickFilterPauseMs, copies the controls into
 * params and sends MsgQuickFilterChanged to the parent. loading_ marks exchanges made by the code
 * itself so they do not count as edits.
 */
#include "app/window/quick_filter_pane.h"

#include <string.h>

#include "app/window/main_window.h"
#include "app/window/main_window_rules.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "ui/dialog_controls.h"
#include "ui/window_translation.h"
#include "util/dpi.h"

namespace {

// Edit and group box stretch with the pane; the lists keep their distance
// from its right edge.
const AnchorRule kPaneAnchors[] = {
    {IDC_QF_TEXT, 0, 0, 1},
    {IDC_QF_GROUP, 0, 0, 1},
    {IDC_QF_FIND_MODE, 1, 0, 0},
    {IDC_QF_COLUMNS_MODE, 1, 0, 0},
};

} // namespace

QuickFilterPane::QuickFilterPane() : StandardDialog(IDD_QUICK_FILTER)
{
    // Zeroing params first means every field not set here starts at zero.
    memset(&params, 0, sizeof(params));
    params.columnsMode = QuickFilterParams::kColumnsAll;
    params.findMode = QuickFilterParams::kFindOneString;
}

bool QuickFilterPane::CreatePane(HWND parent)
{
    // The pointer is cast to DialogBase* so the value passed is that base's address, whatever the
    // layout of QuickFilterPane's bases.
    HWND pane = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TemplateNumber()), parent,
                                   ClassDialogProc, reinterpret_cast<LPARAM>(static_cast<DialogBase*>(this)));
    if (!pane)
        return false;
    TranslateDialog(TemplateNumber(), pane);
    return true;
}

INT_PTR QuickFilterPane::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        // Other timer IDs pass on to StandardDialog untouched.
        if (wParam == kQuickFilterTimerId)
            OnTimerTick(GetTickCount());
        break;
    case WM_SHOWWINDOW:
        // Starting and stopping the timer with visibility means a hidden pane never reports a
        // pending change.
        if (wParam)
            SetTimer(Handle(), kQuickFilterTimerId, kQuickFilterTimerMs, nullptr);
        else
            KillTimer(Handle(), kQuickFilterTimerId);
        break;
    case WM_DESTROY:
        KillTimer(Handle(), kQuickFilterTimerId);
        break;
    case WM_SIZE:
        // Controls are moved relative to the positions captured in OnInitDialog.
        layout_.Apply(kPaneAnchors, static_cast<int>(sizeof(kPaneAnchors) / sizeof(kPaneAnchors[0])));
        InvalidateRect(Handle(), nullptr, TRUE);
        break;
    default:
        break;
    }
    // Every message, handled here or not, also reaches StandardDialog.
    return StandardDialog::DialogProc(message, wParam, lParam);
}

void QuickFilterPane::OnTimerTick(DWORD now)
{
    // IsQuickFilterDue subtracts DWORD ticks, so the wait stays correct when GetTickCount wraps.
    if (!IsQuickFilterDue(changePending_, lastChange_, now))
        return;
    // Cleared first, so each settled change is reported once.
    changePending_ = false;
    // false copies the controls into params before the parent is told.
    ExchangeData(false);
    SendMessageW(GetParent(Handle()), MsgQuickFilterChanged, 0, 0);
}

void QuickFilterPane::ExchangeData(bool toControls)
{
    // While loading_ is true, the EN_CHANGE and CBN_SELCHANGE notifications caused by writing the
    // controls are ignored by OnCommand.
    loading_ = true;
    ExchangeText(Handle(), toControls, IDC_QF_TEXT, params.text, kQuickFilterReadChars);
    ExchangeComboData(Handle(), toControls, IDC_QF_COLUMNS_MODE, &params.columnsMode);
    ExchangeComboData(Handle(), toControls, IDC_QF_FIND_MODE, &params.findMode);
    loading_ = false;
}

INT_PTR QuickFilterPane::OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const bool edited = id == IDC_QF_TEXT && notifyCode == EN_CHANGE;
    const bool chosen = (id == IDC_QF_COLUMNS_MODE || id == IDC_QF_FIND_MODE) && notifyCode == CBN_SELCHANGE;
    // Every qualifying notification restarts the pause, so steady typing keeps postponing the
    // filter.
    if (!loading_ && (edited || chosen)) {
        changePending_ = true;
        lastChange_ = GetTickCount();
    }
    // The pane lives as long as the main window: Enter and Escape must not end it.
    if (notifyCode == 0 && (id == IDOK || id == IDCANCEL))
        return 0;
    return StandardDialog::OnCommand(notifyCode, wParam, lParam);
}

INT_PTR QuickFilterPane::OnInitDialog()
{
    HWND findMode = GetDlgItem(Handle(), IDC_QF_FIND_MODE);
    AddComboItem(findMode, Text(IDS_QF_FIND_STRING), QuickFilterParams::kFindOneString);
    AddComboItem(findMode, Text(IDS_QF_FIND_WORDS), QuickFilterParams::kFindWords);
    AddComboItem(findMode, Text(IDS_QF_FIND_STRINGS), QuickFilterParams::kFindStrings);
    HWND columnsMode = GetDlgItem(Handle(), IDC_QF_COLUMNS_MODE);
    AddComboItem(columnsMode, Text(IDS_QF_ALL_COLUMNS), QuickFilterParams::kColumnsAll);
    AddComboItem(columnsMode, Text(IDS_QF_VISIBLE_COLUMNS), QuickFilterParams::kColumnsVisible);
    // Both drop-down lists get the same width, scaled from 96 DPI to the pane's DPI.
    const int droppedWidth = ScaleToDpi(kQuickFilterDroppedWidth, WindowDpi(Handle()));
    SendMessageW(findMode, CB_SETDROPPEDWIDTH, droppedWidth, 0);
    SendMessageW(columnsMode, CB_SETDROPPEDWIDTH, droppedWidth, 0);
    // Records the control positions that WM_SIZE anchors against; it runs after the combos are
    // filled and before any resize.
    layout_.Capture(Handle());
    return StandardDialog::OnInitDialog();
}
