// Dialog classes the framework tests drive.
#pragma once

#include <windows.h>

#include "framework_test_ids.h"
#include "ui/anchor_layout.h"
#include "ui/dialog_base.h"

// Name (edit) and mode (combo with item data 10, 20, 30); OK is enabled
// only while a name is typed.
class FormDialog : public StandardDialog {
public:
    FormDialog() : StandardDialog(IDD_TEST_FORM) {}

    void ExchangeData(bool toControls) override;
    INT_PTR OnInitDialog() override;
    void UpdateControls() override;

    wchar_t name[32] = L"initial";
    int mode = 20;
    int updates = 0;
};

// The resizable test dialog with its anchored controls and size grip.
class ResizableDialog : public StandardDialog {
public:
    ResizableDialog() : StandardDialog(IDD_TEST_RESIZABLE) {}

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    AnchorLayout layout;
    int paints = 0;
};
