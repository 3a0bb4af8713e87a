// Keeps a Wine session's desktop open between the programs tools/wine-run
// starts. Wine starts its desktop process (explorer.exe /desktop) from the
// first program that needs a desktop, handing it that program's standard
// error, and ends it a second after the last program has gone. A caller that
// captures output then gives the desktop its pipe, and once the pipe is
// closed the desktop dies and every later program waits for it. Started with
// no standard handles, this program starts the desktop itself and stays a
// user of it, so it is never restarted.
//   desktop_keeper.exe STAMP-FILE IDLE-SECONDS READY-FILE
// Creates READY-FILE once the desktop is up, and ends once STAMP-FILE has not
// been written for IDLE-SECONDS, so that the persistent wineserver can end too.
#include <windows.h>

#include <stdlib.h>

namespace {

ULONGLONG FileTimeValue(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Seconds since the stamp file was written; a missing file counts as idle.
ULONGLONG IdleSeconds(const wchar_t* stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(stamp, GetFileExInfoStandard, &data))
        return ~0ULL;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG written = FileTimeValue(data.ftLastWriteTime);
    const ULONGLONG current = FileTimeValue(now);
    return current > written ? (current - written) / 10000000ULL : 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const int argc = __argc;
    wchar_t** argv = __wargv;
    if (argc < 4 || !argv)
        return 2;
    const ULONGLONG idle = static_cast<ULONGLONG>(_wtoi(argv[2]));
    GetDesktopWindow();
    HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE)
        CloseHandle(ready);
    while (IdleSeconds(argv[1]) < idle)
        Sleep(2000);
    return 0;
}
