// The log file of a channel lives in the real System32, also when a 32-bit
// build runs on 64-bit Windows and would be redirected to SysWOW64.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "channels/log_file_lookup.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

class Wow64Off {
public:
    Wow64Off()
    {
        BOOL wow64 = FALSE;
        if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64)
            active_ = Wow64DisableWow64FsRedirection(&previous_) != FALSE;
    }
    ~Wow64Off()
    {
        if (active_)
            Wow64RevertWow64FsRedirection(previous_);
    }

private:
    PVOID previous_ = nullptr;
    bool active_ = false;
};

TEST(LogFileLookup, FindsLogFilesInTheSystemFolderItself)
{
    TestFolder folder(L"lookup");
    const std::string name = "TmLookup" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(UseStateRows(folder, {{{"name", name}, {"fileSize", "8192"}}}));
    wchar_t path[MAX_PATH] = {};
    const std::wstring unexpanded = L"%SystemRoot%\\System32\\Winevt\\Logs\\" + FromUtf8(name) + L".evtx";
    ExpandEnvironmentStringsW(unexpanded.c_str(), path, MAX_PATH);

    WIN32_FIND_DATAW entry = {};
    EXPECT_EQ(FindLogFile(path, &entry), 1);
    EXPECT_EQ(entry.nFileSizeLow, 8192u);
    // The program's own libraries still load from their usual folder afterwards.
    HMODULE module = LoadLibraryExW(L"version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    EXPECT_NE(module, nullptr);
    if (module)
        FreeLibrary(module);

    Wow64Off off;
    DeleteFileW(path);
}

}  // namespace
