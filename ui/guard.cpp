#include "ui/guard.h"

// Calls straight through until the exception report exists; the window and
// dialog procedures already go through here, so only this body changes.
LRESULT RunGuarded(HWND owner, GuardedCall call, void* context)
{
    return call(context);
}
