/*
 * Binds dialog objects to dialogs created from resource templates. ClassDialogProc receives the
 * object as the creation parameter at WM_INITDIALOG and stores it in the DWLP_USER slot. From then
 * on it routes every message through the exception guard to the virtual DialogProc. After each
 * handler it applies right-to-left mirroring at initialisation and copies any result set by
 * SetMessageResult into DWLP_MSGRESULT. It releases the slot at WM_NCDESTROY. StandardDialog
 * splits messages into OnNotify, OnInitDialog and OnCommand, built on ExchangeData and
 * UpdateControls.
 */
#include "ui/dialog_base.h"

#include <string.h>

#include "settings/language_file.h"
#include "ui/guard.h"
#include "ui/placement.h"
#include "ui/window_slot.h"
#include "ui/window_translation.h"
#include "util/window_layout.h"

DialogBase::DialogBase(int templateNumber) : templateNumber_(templateNumber)
{
    memset(&placement_, 0, sizeof(placement_));
}

DialogBase::~DialogBase()
{
    ReleaseSlot(&dialog_, DWLP_USER, this);
}

INT_PTR CALLBACK DialogBase::ClassDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        DialogBase* created = reinterpret_cast<DialogBase*>(lParam);
        if (created) {
            // A modeless dialog is translated by Create once it exists.
            if (created->modal_)
                TranslateDialog(created->templateNumber_, dialog);
            BindSlot(dialog, DWLP_USER, created, &created->dialog_);
        }
    }
    DialogBase* object = static_cast<DialogBase*>(SlotObject(dialog, DWLP_USER));
    if (!object)
        return 0;

    // The flag is cleared before every message so that a result set for an earlier message is not
    // stored again.
    object->setResult_ = 0;
    const INT_PTR result = RunGuardedHandler<&DialogBase::DialogProc>(dialog, object, message, wParam, lParam);

    // The handler may have destroyed its own object.
    if (SlotObject(dialog, DWLP_USER) != object)
        return result;
    // This runs after the handler and only while the object is still bound.
    if (message == WM_INITDIALOG && IsRightToLeft())
        ApplyRightToLeft(dialog);
    if (object->setResult_)
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, object->resultValue_);
    if (message == WM_NCDESTROY) {
        // The handle may be reused by the next window; it must not lead here.
        ReleaseSlot(&object->dialog_, DWLP_USER, object);
    }
    return result;
}

INT_PTR DialogBase::DialogProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

bool DialogBase::DoModal(HWND parent)
{
    // ClassDialogProc reads modal_ at WM_INITDIALOG, so it must be set before the dialog is
    // created.
    modal_ = true;
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateNumber_), parent,
                                           ClassDialogProc, reinterpret_cast<LPARAM>(this));
    modal_ = false;
    // A failure (-1) or any button other than IDOK gives false.
    return result == IDOK;
}

bool DialogBase::Create(HWND parent)
{
    modal_ = false;
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateNumber_), parent,
                                     ClassDialogProc, reinterpret_cast<LPARAM>(this));
    if (!dialog)
        return false;
    // Mirroring already happened at WM_INITDIALOG; doing it again here would
    // flip the controls back.
    TranslateDialog(templateNumber_, dialog);
    // The slot was already bound at WM_INITDIALOG; this assignment stores the same handle.
    dialog_ = dialog;
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    return true;
}

void DialogBase::SavePlacement()
{
    SaveWindowPlacement(dialog_, &placement_);
}

void DialogBase::RestorePlacement()
{
    RestoreWindowPlacement(dialog_, &placement_);
}

INT_PTR StandardDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY:
        return OnNotify(wParam, lParam);
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(HIWORD(wParam), wParam, lParam);
    default:
        return 0;
    }
}

INT_PTR StandardDialog::OnCommand(int notifyCode, WPARAM wParam, LPARAM)
{
    const int id = LOWORD(wParam);
    if (notifyCode == 0) {
        if (id == IDOK) {
            // The controls are read before EndDialog, so the object holds the values when DoModal
            // returns true.
            ExchangeData(false);
            EndDialog(Handle(), IDOK);
        } else if (id == IDCANCEL) {
            EndDialog(Handle(), IDCANCEL);
        }
    }
    // This also runs after EndDialog, which only marks the dialog to end when the handler returns.
    if (notifyCode == 0 || notifyCode == EN_CHANGE)
        UpdateControls();
    return 0;
}

INT_PTR StandardDialog::OnInitDialog()
{
    ExchangeData(true);
    UpdateControls();
    CenterWindow(Handle(), true);
    // Returning 0 from WM_INITDIALOG tells the system not to set the default focus.
    return 0;
}
