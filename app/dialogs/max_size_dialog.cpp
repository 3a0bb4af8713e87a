#include "app/dialogs/max_size_dialog.h"

#include "resources/resource.h"
#include "ui/dialog_controls.h"

MaxSizeDialog::MaxSizeDialog() : StandardDialog(IDD_MAX_SIZE) {}

void MaxSizeDialog::ExchangeData(bool toControls)
{
    if (toControls) {
        SetDlgItemInt(Handle(), IDC_MAXSIZE_EDIT, static_cast<UINT>(kilobytes), TRUE);
        return;
    }
    // Not a number, or too large for 32 bits: 0.
    kilobytes = static_cast<int32_t>(GetDlgItemInt(Handle(), IDC_MAXSIZE_EDIT, nullptr, TRUE));
}

INT_PTR MaxSizeDialog::OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam)
{
    if (notifyCode != 0)
        return StandardDialog::OnCommand(notifyCode, wParam, lParam);
    ExchangeData(false);
    // Digits-only does not stop a pasted minus sign: a size below one
    // kilobyte would turn into no log at all or, negative, into terabytes.
    if (LOWORD(wParam) == IDOK && kilobytes <= 0) {
        RefuseEditValue(Handle(), IDC_MAXSIZE_EDIT);
        return 0;
    }
    return StandardDialog::OnCommand(notifyCode, wParam, lParam);
}

INT_PTR MaxSizeDialog::OnInitDialog()
{
    SetFocus(GetDlgItem(Handle(), IDC_MAXSIZE_EDIT));
    return StandardDialog::OnInitDialog();
}
