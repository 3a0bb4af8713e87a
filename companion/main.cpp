#include <windows.h>

#include "companion/companion_launch.h"

int wmain()
{
    // Exit codes of a process are 32 bits, whatever their sign.
    return static_cast<int>(RunCompanion(GetCommandLineW()));
}
