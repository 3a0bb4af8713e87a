// The shipped translations: every string passes the program's own check of
// translated printf formats and is the text the program then uses; menus
// keep their access keys unique within each menu; and the real main window
// shows its menus and column titles in the language.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <wctype.h>

#include <set>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "settings/language_file.h"
#include "tests/support/files.h"
#include "tests/support/list_window.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"
#include "ui/window_translation.h"
#include "util/format_conversions.h"

namespace {

// The key is the decimal text of the number, so 105 is looked up as "105". A missing key gives an
// empty string.
std::wstring FileValue(const std::wstring& file, const wchar_t* section, int key)
{
    wchar_t value[4096] = L"";
    GetPrivateProfileStringW(section, std::to_wstring(key).c_str(), L"", value, 4096, file.c_str());
    return value;
}

// Returns the raw item string, including any "&" markers and the accelerator text after a tab.
std::wstring MenuItemText(HMENU menu, int position)
{
    wchar_t text[512] = L"";
    GetMenuStringW(menu, static_cast<UINT>(position), text, 512, MF_BYPOSITION);
    return text;
}

// The access key of a menu text: the character after a single "&".
wchar_t AccessKey(const std::wstring& text)
{
    // For example, "&&Save &As" skips the doubled "&" and returns 'A'. A trailing single "&" gives
    // 0, because i + 1 must stay inside the text. Upper-casing makes "a" and "A" the same key.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] != L'&')
            return static_cast<wchar_t>(towupper(text[i + 1]));
        ++i;
    }
    return 0;
}

// Walks a translated menu and the built-in one side by side: no access key
// twice within one level, and no item left in English.
void CheckMenuLevel(HMENU translated, HMENU builtIn, const std::wstring& where)
{
    const int count = GetMenuItemCount(translated);
    // ASSERT leaves only this level, so the sibling items of a mismatched submenu are still
    // checked.
    ASSERT_EQ(count, GetMenuItemCount(builtIn)) << where;
    std::set<wchar_t> keys;
    for (int i = 0; i < count; ++i) {
        if (GetMenuState(translated, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            continue;
        const std::wstring text = MenuItemText(translated, i);
        const std::wstring original = MenuItemText(builtIn, i);
        EXPECT_NE(text, original) << where << " item " << i << " is not translated";
        if (const wchar_t key = AccessKey(text)) {
            // insert returns false for a repeat, which flags the second item that uses the key.
            EXPECT_TRUE(keys.insert(key).second) << where << ": access key " << static_cast<char>(key) << " twice";
        }
        // The built-in accelerator text stays.
        const size_t tab = original.find(L'\t');
        if (tab != std::wstring::npos) {
            // Everything from the tab onward is compared, so the shortcut text must match exactly.
            EXPECT_EQ(text.substr(text.find(L'\t')), original.substr(tab)) << where << " item " << i;
        }
        // Recurses into each popup together with the matching built-in popup, adding the
        // translated title to where for messages.
        HMENU sub = GetSubMenu(translated, i);
        if (sub)
            CheckMenuLevel(sub, GetSubMenu(builtIn, i), where + L" > " + text);
    }
}

class GermanTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = SourceTranslationPath(L"de");
        ASSERT_NE(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES) << "no German translation";
        // Unloading first keeps a language loaded by an earlier test out of this one. The assert
        // confirms the German file is the active one.
        UnloadLanguageFile();
        LoadLanguageFileFrom(path_.c_str());
        ASSERT_EQ(path_, ActiveLanguageFile());
    }
    void TearDown() override { UnloadLanguageFile(); }

    std::wstring path_;
};

TEST_F(GermanTranslationTest, EveryStringPassesTheFormatCheckAndIsUsed)
{
    int strings = 0;
    int formats = 0;
    // Walks every possible string id and skips those where LoadStringW returns 0. Each remaining
    // string needs German text with the same printf conversions, that text must be what Text
    // returns, and Text with UntranslatedFlag must still return the built-in string.
    for (int number = 0; number <= 0xFFFF; ++number) {
        wchar_t builtIn[4096];
        if (LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(number), builtIn, 4096) <= 0)
            continue;
        ++strings;
        const std::wstring german = FileValue(path_, L"strings", number);
        ASSERT_FALSE(german.empty()) << "string " << number << " has no German text";
        EXPECT_TRUE(SameFormatConversions(builtIn, german.c_str())) << "string " << number;
        EXPECT_EQ(german, Text(number)) << "string " << number << " is not the text in use";
        EXPECT_STREQ(builtIn, Text(number + UntranslatedFlag));
        if (wcschr(builtIn, L'%'))
            ++formats;
    }
    // These lower bounds stop the test from passing on an empty or nearly empty resource set.
    EXPECT_GE(strings, 40);
    EXPECT_GE(formats, 4);
}

TEST_F(GermanTranslationTest, MenusAreTranslatedWithUniqueAccessKeys)
{
    // The main, context and tray menus are each compared in full, then both copies are destroyed.
    for (int number : {IDR_MENU_MAIN, IDR_MENU_CONTEXT, IDR_MENU_TRAY}) {
        HMENU translated = LoadTranslatedMenu(number);
        HMENU builtIn = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(number));
        ASSERT_TRUE(translated && builtIn) << number;
        CheckMenuLevel(translated, builtIn, L"menu " + std::to_wstring(number));
        DestroyMenu(translated);
        DestroyMenu(builtIn);
    }
}

TEST_F(GermanTranslationTest, MainWindowShowsGermanMenusAndColumnTitles)
{
    TestFolder folder(L"german");
    ChannelSpec application;
    application.name = L"Application";
    application.enabled = L"1";
    application.records = L"5";
    ChannelSpec setup = application;
    setup.name = L"Setup";
    setup.enabled = L"0";
    // Two channels are written to the folder's state, one enabled and one not, and both are
    // expected as rows.
    ASSERT_TRUE(UseState(folder, {application, setup}));
    WindowHarness harness(L"/nosaveload");
    ASSERT_NE(harness.Handle(), nullptr);
    // Pump runs the first load, and Settle lets activation and painting finish before menus and
    // columns are read.
    harness.Pump();
    harness.Settle();

    HMENU bar = GetMenu(harness.Handle());
    std::vector<std::wstring> titles;
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        titles.push_back(MenuItemText(bar, i));
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"&Datei", L"&Bearbeiten", L"&Ansicht", L"&Optionen", L"&Hilfe"}));

    // Every column the list shows has its German title.
    HWND header = reinterpret_cast<HWND>(SendMessageW(harness.List(), LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    ASSERT_GT(columns, 5);
    std::set<std::wstring> german;
    // The accepted titles are the German strings of three id ranges plus the computer column.
    // Every shown column must be one of them, whichever columns the layout includes.
    for (int number = IDS_COL_CHANNEL_NAME; number <= IDS_COL_KEYWORDS; ++number)
        german.insert(FileValue(path_, L"strings", number));
    for (int number = IDS_COL_OLDEST_EVENT; number <= IDS_COL_SIZE_NEEDED; ++number)
        german.insert(FileValue(path_, L"strings", number));
    german.insert(FileValue(path_, L"strings", IDS_COL_COMPUTER));
    for (int i = 0; i < columns; ++i) {
        wchar_t text[256] = L"";
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = 256;
        ASSERT_TRUE(SendMessageW(harness.List(), LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)));
        EXPECT_EQ(german.count(text), 1u) << "column " << i << ": " << testing::PrintToString(std::wstring(text));
    }
    wchar_t first[256] = L"";
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = first;
    column.cchTextMax = 256;
    SendMessageW(harness.List(), LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    EXPECT_STREQ(first, L"Kanalname");

    // Only the first 12 characters are compared, so anything the status part adds after the count
    // is ignored.
    EXPECT_EQ(harness.StatusText(0).substr(0, 12), L"2 Element(e)");
    EXPECT_EQ(harness.Rows(), 2);
}

}  // namespace
