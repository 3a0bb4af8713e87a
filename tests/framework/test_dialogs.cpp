/*
 * Declares the handlers of two test dialogs built on StandardDialog. FormDialog moves its name and
 * mode fields to and from the edit and combo, fills the combo before handing over to the base
 * OnInitDialog, and counts each UpdateControls call. ResizableDialog captures its layout at init,
 * reapplies the anchor rules on every WM_SIZE, and counts paints while drawing the grip.
 */
#include "test_dialogs.h"

#include "ui/dialog_controls.h"

void FormDialog::ExchangeData(bool toControls)
{
    ExchangeText(Handle(), toControls, IDC_FORM_NAME, name, 32);
    ExchangeComboData(Handle(), toControls, IDC_FORM_MODE, &mode);
}

INT_PTR FormDialog::OnInitDialog()
{
    // The combo items with their data 10, 20 and 30 are added before the base initialisation runs,
    // so they are in place for anything it does with the mode.
    HWND combo = GetDlgItem(Handle(), IDC_FORM_MODE);
    AddComboItem(combo, L"Ten", 10);
    AddComboItem(combo, L"Twenty", 20);
    AddComboItem(combo, L"Thirty", 30);
    return StandardDialog::OnInitDialog();
}

void FormDialog::UpdateControls()
{
    ++updates;
    // Reads the edit's live text length rather than the name field, so OK follows what is typed
    // before any exchange.
    EnableControl(Handle(), IDOK, GetWindowTextLengthW(GetDlgItem(Handle(), IDC_FORM_NAME)) > 0);
}

namespace {

const AnchorRule kResizeRules[] = {
    {IDC_RESIZE_EDIT, 0, 0, 1},
    {IDC_RESIZE_BUTTON, 1, 1, 0},
    {IDC_RESIZE_SIDE, 1, 0, 0},
};

}  // namespace

INT_PTR ResizableDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        layout.Apply(kResizeRules, sizeof(kResizeRules) / sizeof(kResizeRules[0]));
        return 0;
    case WM_PAINT:
        ++paints;
        layout.PaintGrip();
        return 1;
    default:
        return StandardDialog::DialogProc(message, wParam, lParam);
    }
}

INT_PTR ResizableDialog::OnInitDialog()
{
    layout.Capture(Handle());
    return StandardDialog::OnInitDialog();
}
