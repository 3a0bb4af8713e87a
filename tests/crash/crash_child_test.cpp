// The report over the program's real main window, in a child process: how
// each way of answering it ends the program, and what happens to the
// settings file.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "app/window/main_window.h"
#include "report_driver.h"
#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"

namespace {

std::wstring OwnPath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring SettingsFilePath()
{
    std::wstring path = OwnPath();
    return path.substr(0, path.rfind(L'.')) + L".cfg";
}

std::string ReadBytes(const std::wstring& path)
{
    return FileExists(path) ? ReadFileBytes(path) : std::string("<missing>");
}

// Exit code of this program run with "--crash-child mode"; 0xFFFF when it
// did not end.
DWORD RunChild(const char* mode)
{
    std::wstring commandLine = L"\"" + OwnPath() + L"\" --crash-child ";
    for (const char* p = mode; *p; ++p)
        commandLine += static_cast<wchar_t>(*p);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFE;
    CloseHandle(process.hThread);
    // A hang is a failure, not a slow run.
    DWORD code = 0xFFFF;
    if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 0xFFFF);
    CloseHandle(process.hProcess);
    return code;
}

struct ChildCase {
    const char* mode;
    DWORD exitCode;
    bool settingsKept;
};

TEST(CrashInMainWindow, EachAnswerEndsOrContinuesTheProgram)
{
    const ChildCase cases[] = {
        {"terminate", 1, true},
        {"escape", 1, true},
        {"close", 1, true},
        // The control: going on, the program ends normally and saves.
        {"continue", 0, false},
    };
    const std::string before = "[General]\r\nCrashTestMarker=1\r\n";
    for (const ChildCase& c : cases) {
        ASSERT_TRUE(WriteFileBytes(SettingsFilePath(), before));
        EXPECT_EQ(c.exitCode, RunChild(c.mode)) << c.mode;
        if (c.settingsKept)
            EXPECT_EQ(before, ReadBytes(SettingsFilePath())) << c.mode;
        else
            EXPECT_NE(before, ReadBytes(SettingsFilePath())) << c.mode;
    }
    DeleteFileW(SettingsFilePath().c_str());
}

}  // namespace

// The child: the main window, a fault in its handler (a notification whose
// header pointer is bad), and the report answered as mode says. Exit codes
// other than 0 and 1 tell what went wrong.
int RunCrashChild(const char* mode)
{
    MainWindow window(MainWindowOptions{});
    if (!window.CreateMainWindow())
        return 10;
    ShowWindow(window.Handle(), SW_SHOW);
    PumpMessages();

    ReportDriver driver([mode](HWND report) {
        if (strcmp(mode, "terminate") == 0)
            PressButton(report, IDC_EXC_TERMINATE);
        else if (strcmp(mode, "escape") == 0)
            PressEscape(report);
        else if (strcmp(mode, "close") == 0)
            PressCloseBox(report);
        else
            PressButton(report, IDC_EXC_CONTINUE);
    });
    SendMessageW(window.Handle(), WM_NOTIFY, 0, 8);
    if (driver.Reports() != 1)
        return 11;
    if (strcmp(mode, "continue") != 0)
        return 12;  // should have ended
    if (!IsWindow(window.Handle()) || !IsWindow(window.ListView()))
        return 13;
    PumpMessages();
    DestroyWindow(window.Handle());
    PumpMessages();
    return 0;
}
