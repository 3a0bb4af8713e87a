// The one place where window and dialog handlers are called, so that a
// processor exception in a handler can be reported instead of ending the
// process silently.
#pragma once

#include <windows.h>

using GuardedCall = LRESULT (*)(void* context);

// Calls call(context) and returns its result. owner is the window whose
// handler runs; an exception report is shown over it. When an exception was
// reported and the user chose to continue, the result is 0.
LRESULT RunGuarded(HWND owner, GuardedCall call, void* context);

// RunGuarded for a message handler of a window or dialog object:
// (object->*Handler)(message, wParam, lParam).
template <auto Handler, class T>
LRESULT RunGuardedHandler(HWND owner, T* object, UINT message, WPARAM wParam, LPARAM lParam)
{
    struct Call {
        T* object;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    Call call = {object, message, wParam, lParam};
    const GuardedCall invoke = [](void* context) -> LRESULT {
        Call* c = static_cast<Call*>(context);
        return (c->object->*Handler)(c->message, c->wParam, c->lParam);
    };
    return RunGuarded(owner, invoke, &call);
}

// The guard without the report: calls call(context) and returns whether a
// processor exception escaped it. The exception is then the saved one of
// the crash report (CurrentSavedException) and *result is 0.
bool CallGuarded(GuardedCall call, void* context, LRESULT* result);
