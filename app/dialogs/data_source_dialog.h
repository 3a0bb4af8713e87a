// Choose Data Source: this computer, a remote computer by name or several
// computers by a list of names, the remote ones optionally as another
// account. Works on a copy; the caller stores the copy when the dialog ends
// with OK. The password is kept only until the caller has opened
// the session: WipePassword, at the latest the destructor, clears it, and the
// edit control is cleared when the dialog closes.
#pragma once

#include <windows.h>

#include "channels/remote_login.h"
#include "settings/app_settings.h"
#include "ui/anchor_layout.h"
#include "ui/dialog_base.h"
#include "util/containers.h"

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

    // Load from File: the names of the /computers file at path fill the box
    // of names (true), or a box names the file and why it gave none.
    bool LoadComputerFile(const wchar_t* path);

    int mode = DataSource::kLocal;
    wchar_t computerName[kComputerNameChars];
    wchar_t userName[kUserNameChars];
    wchar_t password[kPasswordChars];
    // kSeveral: the computers, shown one a line; on OK the box's names as a
    // /computers file's are read (ParseComputerNames), never empty.
    StringList computers;
    // The focus starts in the password box: the start asking for the
    // password of a saved account.
    bool askPassword = false;

private:
    void EnableRemoteControls();
    void LoadFromFileCommand();
    // OK with several computers: the box's names into computers, or a box
    // saying why not and the focus in the list.
    bool AcceptComputerList();
    void RefuseComputerList(const wchar_t* message);

    AnchorLayout layout_;
};
