/*
 * Pumps messages for the window mode, handing each one to RouteLoopMessage before normal
 * translation and dispatch.
 */
#include "app/window/message_loop.h"

#include "app/window/main_window.h"

bool RouteLoopMessage(MainWindow& window, HACCEL accelerators, MSG* msg)
{
    HWND find = window.FindDialogWindow();
    if (find && IsDialogMessageW(find, msg))
        return true;
    HWND main = window.Handle();
    // Esc in the window or any of its children stops the work that runs.
    if (main && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && window.Work().Busy() &&
        (msg->hwnd == main || IsChild(main, msg->hwnd))) {
        window.Work().Cancel();
        return true;
    }
    // Accelerators come after the Esc check, so Esc stops running work even if an accelerator uses
    // it.
    if (main && accelerators && TranslateAcceleratorW(main, accelerators, msg))
        return true;
    if (main && IsDialogMessageW(main, msg))
        return true;
    HWND pane = window.PaneWindow();
    return pane && IsDialogMessageW(pane, msg);
}

int RunMessageLoop(MainWindow& window, HACCEL accelerators)
{
    MSG msg;
    BOOL result;
    while ((result = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        // GetMessageW returns -1 on error; the loop stops and the exit code becomes 0.
        if (result == -1)
            break;
        if (RouteLoopMessage(window, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return result == -1 ? 0 : static_cast<int>(msg.wParam);
}
