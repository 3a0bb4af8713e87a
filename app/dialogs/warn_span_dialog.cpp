/*
 * Asks for a number of days. ExchangeData writes days to the edit, and reading back records in
 * valid_ whether the text was a number from 0 to kMaxWarnDays. OnCommand uses valid_ to keep the
 * dialog open on OK.
 */
#include "app/dialogs/warn_span_dialog.h"

#include "resources/resource.h"
#include "settings/app_settings.h"
#include "ui/dialog_controls.h"

WarnSpanDialog::WarnSpanDialog() : StandardDialog(IDD_WARN_SPAN) {}

void WarnSpanDialog::ExchangeData(bool toControls)
{
    if (toControls) {
        SetDlgItemInt(Handle(), IDC_WARN_DAYS, static_cast<UINT>(days), FALSE);
        return;
    }
    // Unsigned reading (FALSE) means a minus sign makes the text unreadable rather than negative.
    BOOL translated = FALSE;
    const UINT value = GetDlgItemInt(Handle(), IDC_WARN_DAYS, &translated, FALSE);
    // Keeps the previous days when the value is rejected.
    valid_ = translated && value <= static_cast<UINT>(kMaxWarnDays);
    if (valid_)
        days = static_cast<int>(value);
}

INT_PTR WarnSpanDialog::OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam)
{
    if (notifyCode != 0)
        return StandardDialog::OnCommand(notifyCode, wParam, lParam);
    if (LOWORD(wParam) == IDOK) {
        ExchangeData(false);
        // An empty box or a pasted value out of range is no span.
        if (!valid_) {
            RefuseEditValue(Handle(), IDC_WARN_DAYS);
            return 0;
        }
    }
    return StandardDialog::OnCommand(notifyCode, wParam, lParam);
}

INT_PTR WarnSpanDialog::OnInitDialog()
{
    SetFocus(GetDlgItem(Handle(), IDC_WARN_DAYS));
    return StandardDialog::OnInitDialog();
}
