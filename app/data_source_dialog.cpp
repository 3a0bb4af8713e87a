/*
 * Lets the user pick this computer or one remote computer by name, working on the public members
 * mode and computerName. OnInitDialog fills the mode combo and sets which controls are enabled;
 * ExchangeData copies both members to or from their controls; OnCommand reads them back on every
 * button command and re-enables the name box when the mode changes; DialogProc keeps the layout
 * anchored while resizing.
 */
#include "app/data_source_dialog.h"

#include "resources/resource.h"
#include "settings/language_file.h"
#include "ui/dialog_controls.h"

namespace {

// The edit reads at most 254 characters, one less than the field holds.
constexpr int kNameReadChars = kComputerNameChars - 1;

// Handed to layout_.Apply on every WM_SIZE; the positions it moves from were recorded by
// layout_.Capture in OnInitDialog.
const AnchorRule kAnchors[] = {
    {IDC_DS_MODE, 0, 0, 1},
    {IDOK, 1, 1, 0},
    {IDCANCEL, 1, 1, 0},
};

}  // namespace

DataSourceDialog::DataSourceDialog() : StandardDialog(IDD_DATA_SOURCE)
{
    // Starts the name empty, so the edit shows nothing if the caller sets no name.
    computerName[0] = L'\0';
}

INT_PTR DataSourceDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        // The element count is worked out from the array itself, so adding a rule needs no other
        // change.
        layout_.Apply(kAnchors, static_cast<int>(sizeof(kAnchors) / sizeof(kAnchors[0])));
        // A smaller dialog exposes nothing, so the grip's new corner is
        // not repainted by itself.
        RECT grip;
        GetClientRect(Handle(), &grip);
        grip.left = grip.right - GetSystemMetrics(SM_CXHSCROLL);
        grip.top = grip.bottom - GetSystemMetrics(SM_CYVSCROLL);
        InvalidateRect(Handle(), &grip, TRUE);
        break;
    }
    case WM_PAINT:
        layout_.PaintGrip();
        break;
    case WM_GETMINMAXINFO: {
        // Resizing stops at the minimum; a larger size is never capped.
        MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = kDataSourceMinWidth;
        limits->ptMinTrackSize.y = kDataSourceMinHeight;
        break;
    }
    default:
        break;
    }
    // Every message, handled above or not, still reaches the base procedure.
    return StandardDialog::DialogProc(message, wParam, lParam);
}

void DataSourceDialog::ExchangeData(bool toControls)
{
    ExchangeText(Handle(), toControls, IDC_DS_COMPUTER, computerName, kNameReadChars);
    ExchangeComboData(Handle(), toControls, IDC_DS_MODE, &mode);
}

INT_PTR DataSourceDialog::OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam)
{
    // A notify code of 0 is a button or menu command, so the members are current before the base
    // handles OK or Cancel.
    if (notifyCode == 0) {
        ExchangeData(false);
    } else if (notifyCode == CBN_SELCHANGE && LOWORD(wParam) == IDC_DS_MODE) {
        ExchangeData(false);
        // The name box is enabled only in remote mode.
        EnableControl(Handle(), IDC_DS_COMPUTER, mode == DataSource::kRemote);
    }
    return StandardDialog::OnCommand(notifyCode, wParam, lParam);
}

INT_PTR DataSourceDialog::OnInitDialog()
{
    layout_.Capture(Handle());
    HWND combo = GetDlgItem(Handle(), IDC_DS_MODE);
    AddComboItem(combo, Text(IDS_SOURCE_LOCAL), DataSource::kLocal);
    AddComboItem(combo, Text(IDS_SOURCE_REMOTE), DataSource::kRemote);
    // Sets the first enabled state from the mode the caller passed in, before any selection
    // change.
    EnableControl(Handle(), IDC_DS_COMPUTER, mode == DataSource::kRemote);
    SetFocus(combo);
    return StandardDialog::OnInitDialog();
}
