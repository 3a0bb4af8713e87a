/*
 * Asks for the folder that receives backups. ExchangeData moves folder to or from the edit and
 * trims it when reading back. Browse puts the picked folder into the edit, and OK keeps the dialog
 * open while IsUsableBackupFolder rejects the folder.
 */
#include "app/dialogs/backup_clear_dialog.h"

#include "app/shell/shell_folders.h"
#include "channels/channel_backup.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "ui/dialog_controls.h"

BackupClearDialog::BackupClearDialog() : StandardDialog(IDD_BACKUP_CLEAR) {}

// For derived dialogs that reuse this Browse and OK handling with their own template.
BackupClearDialog::BackupClearDialog(int templateNumber) : StandardDialog(templateNumber) {}

void BackupClearDialog::ExchangeData(bool toControls)
{
    ExchangeText(Handle(), toControls, IDC_BACKUP_FOLDER, folder, kBackupFolderChars);
    // Trimming happens only on reading back, so the edit keeps what was typed until OK.
    if (!toControls)
        TrimBackupFolder(folder);
}

INT_PTR BackupClearDialog::OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam)
{
    if (notifyCode != 0)
        return StandardDialog::OnCommand(notifyCode, wParam, lParam);
    const int id = LOWORD(wParam);
    if (id == IDC_BACKUP_BROWSE) {
        // The typed folder is read first, so PickFolder is handed what is in the edit; if nothing
        // is picked, the edit is left unchanged.
        ExchangeData(false);
        if (PickFolder(Handle(), Text(IDS_BACKUP_BROWSE_TITLE), folder, kBackupFolderChars))
            ExchangeData(true);
        FocusControl(Handle(), IDC_BACKUP_FOLDER);
        return 0;
    }
    if (id == IDOK) {
        ExchangeData(false);
        // The service takes a relative folder from its own current folder.
        if (!IsUsableBackupFolder(folder)) {
            RefuseEditValue(Handle(), IDC_BACKUP_FOLDER);
            // Returning 0 without calling the base leaves the dialog open with the edit refused.
            return 0;
        }
    }
    return StandardDialog::OnCommand(notifyCode, wParam, lParam);
}

INT_PTR BackupClearDialog::OnInitDialog()
{
    // One less than the buffer, leaving room for the terminator.
    SendDlgItemMessageW(Handle(), IDC_BACKUP_FOLDER, EM_LIMITTEXT, kBackupFolderChars - 1, 0);
    FocusControl(Handle(), IDC_BACKUP_FOLDER);
    return StandardDialog::OnInitDialog();
}
