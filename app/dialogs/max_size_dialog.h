// The dialog that asks for the maximum log size of the selected channels.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "ui/dialog_base.h"

class MaxSizeDialog : public StandardDialog {
public:
    MaxSizeDialog();

    void ExchangeData(bool toControls) override;
    INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    int32_t kilobytes = 0;

private:
    // On OK: false, and the dialog stays, for a size under 1,024 KB or a
    // rounded one the user did not take.
    bool AcceptSize();
};
