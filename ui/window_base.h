// Top-level windows registered by the program: the object receives the
// messages of its window through one shared class procedure.
#pragma once

#include <windows.h>

class WindowBase {
public:
    WindowBase();
    virtual ~WindowBase();
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // The procedure to register for every window class of the program. The
    // window must be created with its object as creation parameter
    // (lpCreateParams). The window keeps its object in GWLP_USERDATA from
    // WM_CREATE until after WM_DESTROY, or until the object is destroyed.
    static LRESULT CALLBACK ClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Every message of the window. The default is DefWindowProcW; a window
    // that uses the handlers below ends its own WindowProc with
    // DefaultDispatch.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Handlers called by DefaultDispatch; each may call SetResult to answer
    // the message itself instead of DefWindowProcW.
    virtual void OnCommand(int, WPARAM, LPARAM) {}
    virtual void OnNotify(WPARAM, LPARAM) {}
    virtual void OnDestroy() {}  // WM_DESTROY and WM_QUERYENDSESSION
    virtual void OnSize() {}
    virtual void OnCreate() {}

    HWND Handle() const { return window_; }
    bool IsCreated() const { return created_ != 0; }
    const wchar_t* ClassName() const { return className_; }
    HICON ClassIcon() const { return classIcon_; }
    WINDOWPLACEMENT& Placement() { return placement_; }

protected:
    // Splits the message into the handlers above, as the window procedure
    // of the main window does after handling its own messages.
    LRESULT DefaultDispatch(UINT message, WPARAM wParam, LPARAM lParam);

    // Makes the message being dispatched return result.
    void SetResult(LRESULT result)
    {
        handled_ = 1;
        result_ = result;
    }

    UINT CurrentMessage() const { return message_; }
    WPARAM CurrentWParam() const { return wParam_; }
    LPARAM CurrentLParam() const { return lParam_; }

    wchar_t className_[256];
    HICON classIcon_ = nullptr;

private:
    HWND window_ = nullptr;
    int handled_ = 0;
    LRESULT result_ = 0;
    UINT message_ = 0;
    WPARAM wParam_ = 0;
    LPARAM lParam_ = 0;
    int created_ = 0;
    WINDOWPLACEMENT placement_;
};
