#include "console/console_link.h"

namespace {

// The stop the handler calls; set before the handler is installed.
void (*g_stop)() = nullptr;

BOOL WINAPI OnConsoleControl(DWORD type)
{
    if (g_stop)
        g_stop();
    return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
}

}  // namespace

void HandleConsoleStop(void (*stop)())
{
    g_stop = stop;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void StopHandlingConsoleStop()
{
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    g_stop = nullptr;
}
