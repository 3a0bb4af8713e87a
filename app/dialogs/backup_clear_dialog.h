// The dialog of Back Up and Clear: the folder that receives the backups.
#pragma once

#include <windows.h>

#include "settings/app_settings.h"
#include "ui/dialog_base.h"

class BackupClearDialog : public StandardDialog {
public:
    BackupClearDialog();

    void ExchangeData(bool toControls) override;
    INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    // In: the folder to offer; out after OK: the folder chosen, trimmed and absolute.
    wchar_t folder[kBackupFolderChars] = {};

protected:
    // Another dialog with the same folder, Browse and OK.
    explicit BackupClearDialog(int templateNumber);
};
