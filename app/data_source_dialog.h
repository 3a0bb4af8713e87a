// Choose Data Source: this computer or a remote computer by name. Works on
// a copy; the caller stores the copy when the dialog ends with OK.
#pragma once

#include <windows.h>

#include "settings/app_settings.h"
#include "ui/anchor_layout.h"
#include "ui/dialog_base.h"

// The dialog can be made larger but not smaller than this, in pixels.
constexpr int kDataSourceMinWidth = 200;
constexpr int kDataSourceMinHeight = 100;

class DataSourceDialog : public StandardDialog {
public:
    DataSourceDialog();

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ExchangeData(bool toControls) override;
    INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    int mode = DataSource::kLocal;
    wchar_t computerName[kComputerNameChars];

private:
    AnchorLayout layout_;
};
