// The folder of Back Up and Clear in the settings file: absent until the
// command was used, then read back as written.
#include "settings/app_settings.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// An empty folder writes no BackupFolder key. Every other folder, whether it has inner and
// trailing blanks, is a UNC path or has non-ASCII characters, loads back exactly.
TEST(BackupFolderSetting, WrittenOnlyOnceChosenAndReadBack)
{
    const wchar_t* const folders[] = {L"", L"C:\\Backups", L"D:\\Event Logs\\  spaced  ", L"\\\\server\\share\\logs",
                                      L"C:\\caf\x00e9 \x20ac"};
    for (const wchar_t* folder : folders) {
        TempFile file(L".cfg");
        AppSettings saved;
        wcscpy(saved.backupFolder, folder);
        LoadSaveSettings(saved, ConfigStore::Save, nullptr, file.Path());
        bool found = false;
        file.RawValue(L"BackupFolder", &found);
        EXPECT_EQ(found, folder[0] != L'\0');

        AppSettings loaded;
        LoadSaveSettings(loaded, ConfigStore::Load, nullptr, file.Path());
        EXPECT_STREQ(loaded.backupFolder, folder);
    }
}

// The 403-character value is written straight through the profile API, bypassing the store. The
// load cuts it to kBackupFolderChars - 1 characters plus the terminator.
TEST(BackupFolderSetting, TooLongAValueIsCutToTheField)
{
    TempFile file(L".cfg");
    const std::wstring longFolder = L"C:\\" + std::wstring(400, L'x');
    WritePrivateProfileStringW(L"General", L"BackupFolder", longFolder.c_str(), file.Path());
    AppSettings loaded;
    LoadSaveSettings(loaded, ConfigStore::Load, nullptr, file.Path());
    EXPECT_EQ(wcslen(loaded.backupFolder), static_cast<size_t>(kBackupFolderChars - 1));
}

}  // namespace
