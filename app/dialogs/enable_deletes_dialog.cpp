#include "app/dialogs/enable_deletes_dialog.h"

#include <stdio.h>

#include "channels/channel_text.h"
#include "resources/resource.h"
#include "settings/language_file.h"

namespace {

void FormatCount(uint64_t value, wchar_t* out)
{
    FormatGroupedNumber(static_cast<int64_t>(value), out, kGroupedNumberChars);
}

}  // namespace

void FormatEnableLoss(const EnableLoss& loss, StringBuffer* out)
{
    wchar_t logs[kGroupedNumberChars];
    wchar_t events[kGroupedNumberChars];
    FormatCount(static_cast<uint64_t>(loss.logs), logs);
    FormatCount(loss.events, events);
    wchar_t text[1024];
    // A sum of 0 over the logs with a count says nothing about the others.
    if (loss.someUnknown && loss.events == 0)
        _snwprintf(text, 1023, Text(IDS_ENABLE_DELETES_LOGS), logs);
    else
        _snwprintf(text, 1023, Text(loss.someUnknown ? IDS_ENABLE_DELETES_AT_LEAST : IDS_ENABLE_DELETES_EVENTS),
                   events, logs);
    text[1023] = L'\0';
    out->Assign(text);
}

EnableDeletesDialog::EnableDeletesDialog() : BackupClearDialog(IDD_ENABLE_DELETES) {}

INT_PTR EnableDeletesDialog::OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam)
{
    if (notifyCode != 0)
        return BackupClearDialog::OnCommand(notifyCode, wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_ENABLE_ONLY:
        // The folder is not needed and not checked.
        choice = Choice::Enable;
        EndDialog(Handle(), IDOK);
        return 0;
    case IDC_ENABLE_BACK_UP:
    case IDOK:
        // The folder is checked and read as Back Up and Clear's OK does.
        choice = Choice::BackUpAndEnable;
        return BackupClearDialog::OnCommand(notifyCode, MAKEWPARAM(IDOK, 0), lParam);
    default:
        return BackupClearDialog::OnCommand(notifyCode, wParam, lParam);
    }
}

INT_PTR EnableDeletesDialog::OnInitDialog()
{
    SetDlgItemTextW(Handle(), IDC_ENABLE_MESSAGE, message);
    return BackupClearDialog::OnInitDialog();
}
