/*
 * Drives real dialogs for the tests. RunModal puts a ModalRun in currentRun and starts a thread
 * timer. ModalTick fires inside the dialog's modal loop: it runs the action once the dialog is
 * visible, and on the next tick ends any dialog still open. WatchTeardown subclasses a window so
 * TeardownProc can record its slot and probe answer just after WM_DESTROY and again after
 * WM_NCDESTROY.
 */
#include "gui_support.h"

#include <commctrl.h>

#include "ui/common_controls.h"
#include "ui/dialog_base.h"

namespace {

// The program registers the common controls first thing; so do the tests
// (list views and date-time pickers in the templates need them).
const bool commonControlsReady = InitCommonControlClasses();

// acted stays null until the action has been called, then holds the handle it was given.
// stayedOpen records that the dialog had to be ended.
struct ModalRun {
    DialogBase* dialog;
    const std::function<void(HWND)>* action;
    HWND acted;
    bool stayedOpen;
    UINT_PTR timer;
};

// Set only while RunModal runs. RunModal saves and restores an outer run, so nested runs resume
// their own; ticks with no run do nothing.
ModalRun* currentRun;

// The thread timer's callback is dispatched by the modal loop. It acts on the first tick that
// finds the dialog visible, then on the following tick stops the timer and ends a dialog still
// open with -1.
void CALLBACK ModalTick(HWND, UINT, UINT_PTR, DWORD)
{
    ModalRun* run = currentRun;
    if (!run)
        return;
    HWND dialog = run->dialog->Handle();
    if (!run->acted) {
        if (!dialog || !IsWindowVisible(dialog))
            return;
        run->acted = dialog;
        (*run->action)(dialog);
        return;
    }
    // The action has had its messages handled; a dialog still open would
    // block the test for ever.
    KillTimer(nullptr, run->timer);
    if (IsWindow(run->acted)) {
        run->stayedOpen = true;
        EndDialog(run->acted, -1);
    }
}

LRESULT CALLBACK TeardownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                              DWORD_PTR data)
{
    // The default chain runs first, so the window's own procedure has already handled the message
    // when the slot is read and the probe is sent.
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    TeardownWatch* watch = reinterpret_cast<TeardownWatch*>(data);
    if (message == WM_DESTROY) {
        watch->slotAfterDestroy = GetWindowLongPtrW(window, watch->slot);
        watch->probeAfterDestroy = SendMessageW(window, watch->probe, 0, 0);
    } else if (message == WM_NCDESTROY) {
        watch->slotAfterNcDestroy = GetWindowLongPtrW(window, watch->slot);
        watch->probeAfterNcDestroy = SendMessageW(window, watch->probe, 0, 0);
        // WM_NCDESTROY is the last message the window gets, so the subclass is removed here.
        RemoveWindowSubclass(window, TeardownProc, id);
    }
    return result;
}

}  // namespace

bool WatchTeardown(HWND window, TeardownWatch* watch)
{
    return SetWindowSubclass(window, TeardownProc, 1, reinterpret_cast<DWORD_PTR>(watch)) != FALSE;
}

bool RunModal(DialogBase& dialog, HWND parent, const std::function<void(HWND)>& action, bool* stayedOpen)
{
    ModalRun run = {&dialog, &action, nullptr, false, 0};
    ModalRun* outer = currentRun;
    currentRun = &run;
    // A timer without a window is known only by the id SetTimer returns. It is stored so ModalTick
    // can kill it.
    run.timer = SetTimer(nullptr, 0, 10, ModalTick);
    const bool result = dialog.DoModal(parent);
    KillTimer(nullptr, run.timer);
    currentRun = outer;
    if (stayedOpen)
        *stayedOpen = run.stayedOpen;
    return result;
}

void Click(HWND dialog, int control)
{
    SendMessageW(GetDlgItem(dialog, control), BM_CLICK, 0, 0);
}

RECT ChildRect(HWND child)
{
    RECT r = {};
    GetWindowRect(child, &r);
    // Both corners, as two points, go from screen coordinates to the parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}
