// Dialogs built from dialog resources, modal or modeless, whose object
// receives the dialog's messages.
#pragma once

#include <windows.h>

class DialogBase {
public:
    explicit DialogBase(int templateNumber = 0);
    virtual ~DialogBase();
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // The procedure of every framework dialog; the object is the
    // initialisation parameter. The dialog keeps it in DWLP_USER from
    // WM_INITDIALOG until WM_NCDESTROY, or until the object is destroyed.
    static INT_PTR CALLBACK ClassDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Every message of the dialog; non-zero means handled. Default: 0.
    virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Copies the object's values into the controls (true) or back (false).
    virtual void ExchangeData(bool) {}
    // Shows the dialog modally; true when it was closed with IDOK.
    virtual bool DoModal(HWND parent);
    // Creates the dialog modeless and shows it; false when it could not be
    // created.
    virtual bool Create(HWND parent);

    HWND Handle() const { return dialog_; }
    int TemplateNumber() const { return templateNumber_; }
    void SetTemplateNumber(int number) { templateNumber_ = number; }

    // The remembered placement; SavePlacement and RestorePlacement exchange
    // it with the window (see ui/placement.h).
    WINDOWPLACEMENT& Placement() { return placement_; }
    void SavePlacement();
    void RestorePlacement();

protected:
    // Makes the dialog procedure store result as the message result
    // (DWLP_MSGRESULT), as notifications need.
    void SetMessageResult(LONG_PTR result)
    {
        setResult_ = 1;
        resultValue_ = result;
    }

private:
    int templateNumber_;
    int setResult_ = 0;
    LONG_PTR resultValue_ = 0;
    HWND dialog_ = nullptr;
    WINDOWPLACEMENT placement_;
    bool modal_ = false;
};

// A dialog whose messages are split into handlers. Derived classes override
// DialogProc for further messages and end with StandardDialog::DialogProc.
class StandardDialog : public DialogBase {
public:
    explicit StandardDialog(int templateNumber = 0) : DialogBase(templateNumber) {}

    // WM_NOTIFY, WM_INITDIALOG and WM_COMMAND to the handlers; others: 0.
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Button clicks and menu commands (notifyCode 0): IDOK reads the controls
    // and ends the dialog with IDOK, IDCANCEL ends it without reading them.
    // UpdateControls follows every such command and every EN_CHANGE.
    virtual INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam);
    // Fills the controls, updates their states and centres the dialog on
    // its parent.
    virtual INT_PTR OnInitDialog();
    virtual INT_PTR OnNotify(WPARAM, LPARAM) { return 1; }
    // Refreshes enabled and disabled states.
    virtual void UpdateControls() {}
};
