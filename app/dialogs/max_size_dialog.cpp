#include "app/dialogs/max_size_dialog.h"

#include <stdio.h>

#include "channels/channel_actions.h"
#include "channels/channel_text.h"
#include "resources/resource.h"
#include "settings/language_file.h"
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
    if (LOWORD(wParam) == IDOK && !AcceptSize())
        return 0;
    return StandardDialog::OnCommand(notifyCode, wParam, lParam);
}

// Windows keeps sizes from 1,024 KB in steps of 64 KB and rounds others up:
// the user sees the size that will be kept before it is set. Digits-only
// does not stop a pasted minus sign, which reads as no number.
bool MaxSizeDialog::AcceptSize()
{
    wchar_t caption[128];
    GetWindowTextW(Handle(), caption, 128);
    if (kilobytes < static_cast<int32_t>(kLeastMaxSizeKb)) {
        MessageBoxW(Handle(), Text(IDS_MAXSIZE_TOO_SMALL), caption, MB_OK | MB_ICONWARNING);
        RefuseEditValue(Handle(), IDC_MAXSIZE_EDIT);
        return false;
    }
    const int32_t kept = static_cast<int32_t>(RoundMaxSizeKbUp(static_cast<uint64_t>(kilobytes)));
    if (kept == kilobytes)
        return true;
    wchar_t typed[16], rounded[16], question[512];
    FormatGroupedNumber(kilobytes, typed, 16);
    FormatGroupedNumber(kept, rounded, 16);
    _snwprintf(question, 511, Text(IDS_MAXSIZE_ROUNDED), typed, rounded);
    question[511] = L'\0';
    SetDlgItemInt(Handle(), IDC_MAXSIZE_EDIT, static_cast<UINT>(kept), TRUE);
    if (MessageBoxW(Handle(), question, caption, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        RefuseEditValue(Handle(), IDC_MAXSIZE_EDIT);
        return false;
    }
    kilobytes = kept;
    return true;
}

INT_PTR MaxSizeDialog::OnInitDialog()
{
    SetFocus(GetDlgItem(Handle(), IDC_MAXSIZE_EDIT));
    return StandardDialog::OnInitDialog();
}
