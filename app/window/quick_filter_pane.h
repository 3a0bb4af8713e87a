// The quick-filter pane between the toolbar and the channel list: an edit
// box and two lists. A change is applied once the user has paused for more
// than half a second.
#pragma once

#include <windows.h>

#include "settings/app_settings.h"
#include "ui/anchor_layout.h"
#include "ui/dialog_base.h"

constexpr UINT_PTR kQuickFilterTimerId = 65;
constexpr int kQuickFilterDroppedWidth = 350;  // at 96 DPI

class QuickFilterPane : public StandardDialog {
public:
    QuickFilterPane();

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ExchangeData(bool toControls) override;
    INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    // Creates the pane window as a hidden child of parent.
    bool CreatePane(HWND parent);

    // One timer tick at tick count now: sends the change message to the
    // parent when a change has waited long enough.
    void OnTimerTick(DWORD now);

    bool IsChangePending() const { return changePending_; }
    DWORD LastChangeTick() const { return lastChange_; }

    // What the controls last delivered.
    QuickFilterParams params;

private:
    bool loading_ = false;
    bool changePending_ = false;
    DWORD lastChange_ = 0;
    AnchorLayout layout_;
};
