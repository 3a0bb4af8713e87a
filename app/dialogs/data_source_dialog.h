// Choose Data Source: this computer or a remote computer by name, optionally
// as another account. Works on a copy; the caller stores the copy when the
// dialog ends with OK. The password is kept only until the caller has opened
// the session: WipePassword, at the latest the destructor, clears it, and the
// edit control is cleared when the dialog closes.
#pragma once

#include <windows.h>

#include "channels/remote_login.h"
#include "settings/app_settings.h"
#include "ui/anchor_layout.h"
#include "ui/dialog_base.h"

// The dialog can be made larger but not smaller than this, in pixels.
constexpr int kDataSourceMinWidth = 200;
constexpr int kDataSourceMinHeight = 100;

class DataSourceDialog : public StandardDialog {
public:
    DataSourceDialog();
    ~DataSourceDialog() override;

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ExchangeData(bool toControls) override;
    INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    void WipePassword();

    int mode = DataSource::kLocal;
    wchar_t computerName[kComputerNameChars];
    wchar_t userName[kUserNameChars];
    wchar_t password[kPasswordChars];
    // The focus starts in the password box: the start asking for the
    // password of a saved account.
    bool askPassword = false;

private:
    void EnableRemoteControls();

    AnchorLayout layout_;
};
