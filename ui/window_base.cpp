#include "ui/window_base.h"

#include <string.h>

#include "settings/language_file.h"
#include "ui/dialog_controls.h"
#include "ui/guard.h"
#include "ui/window_slot.h"

WindowBase::WindowBase()
{
    className_[0] = L'\0';
    memset(&placement_, 0, sizeof(placement_));
}

WindowBase::~WindowBase()
{
    // A window that outlives its object falls back to DefWindowProcW.
    ReleaseSlot(&window_, GWLP_USERDATA, this);
}

LRESULT CALLBACK WindowBase::ClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        WindowBase* created = create ? static_cast<WindowBase*>(create->lpCreateParams) : nullptr;
        if (created)
            BindSlot(window, GWLP_USERDATA, created, &created->window_);
    }
    WindowBase* object = static_cast<WindowBase*>(SlotObject(window, GWLP_USERDATA));
    if (!object)
        return DefWindowProcW(window, message, wParam, lParam);

    const LRESULT result = RunGuardedHandler<&WindowBase::WindowProc>(window, object, message, wParam, lParam);
    // After its WM_DESTROY the object no longer hears from the window: the
    // children are destroyed next and must not reach a torn-down object.
    // WM_NCDESTROY covers a WM_DESTROY that never came through here. A
    // handler that deleted its own object has emptied the slot already.
    if ((message == WM_DESTROY || message == WM_NCDESTROY) && SlotObject(window, GWLP_USERDATA) == object)
        ReleaseSlot(&object->window_, GWLP_USERDATA, object);
    return result;
}

LRESULT WindowBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT WindowBase::DefaultDispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    handled_ = 0;
    message_ = message;
    wParam_ = wParam;
    lParam_ = lParam;
    switch (message) {
    case WM_CREATE:
        if (IsRightToLeft())
            AddExStyle(window_, WS_EX_LAYOUTRTL);
        OnCreate();
        created_ = 1;
        break;
    case WM_DESTROY:
    case WM_QUERYENDSESSION:
        OnDestroy();
        break;
    case WM_SIZE:
        OnSize();
        break;
    case WM_NOTIFY:
        OnNotify(wParam, lParam);
        break;
    case WM_COMMAND:
        OnCommand(HIWORD(wParam), wParam, lParam);
        break;
    default:
        break;
    }
    if (handled_)
        return result_;
    return DefWindowProcW(window_, message, wParam, lParam);
}
