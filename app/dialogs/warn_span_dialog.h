// The dialog that asks for the warning span: a full circular log holding
// less than this many days of events is at risk.
#pragma once

#include <windows.h>

#include "ui/dialog_base.h"

class WarnSpanDialog : public StandardDialog {
public:
    WarnSpanDialog();

    void ExchangeData(bool toControls) override;
    INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    int days = 0;

private:
    bool valid_ = true;
};
