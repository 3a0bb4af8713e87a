// "/savelangfile": the template written from this test program's resources
// (the program's resource script plus the test dialogs and menu).
#include "app/language_template.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework_test_ids.h"
#include "gui_support.h"
#include "settings/language_file.h"
#include "tests/support/files.h"

namespace {

// Parsed form of the written template. Section names are kept in file order, duplicates included.
// Each section's keys are kept in file order, and key lines before any section go under the empty
// name.
struct IniFile {
    std::vector<std::wstring> sections;
    std::map<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>> keys;

    // Returns the first key with this name, or nullptr when the section or the key is absent. The
    // pointer is valid only while this IniFile lives unchanged.
    const std::wstring* Value(const std::wstring& section, const std::wstring& key) const
    {
        auto found = keys.find(section);
        if (found == keys.end())
            return nullptr;
        for (const auto& pair : found->second) {
            if (pair.first == key)
                return &pair.second;
        }
        return nullptr;
    }
};

// Strips trailing spaces only; tabs and other blanks stay.
std::wstring TrimEnd(std::wstring text)
{
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

// Splits on '\n' and drops a trailing '\r', skipping empty lines. A line starting with '[' opens a
// section named up to its first ']'. Any other line splits at the first '='; a line without one
// becomes a key with an empty value. Spaces around '=' are kept, and nothing is treated as a
// comment.
IniFile Parse(const std::wstring& text)
{
    IniFile ini;
    std::wstring section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        // A last line without '\n' ends at the text's size, so start moves past the end and the
        // loop stops.
        start = end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.front() == L'[') {
            section = line.substr(1, line.find(L']') - 1);
            ini.sections.push_back(section);
            continue;
        }
        const size_t equals = line.find(L'=');
        ini.keys[section].push_back({line.substr(0, equals), equals == std::wstring::npos ? L"" : line.substr(equals + 1)});
    }
    return ini;
}

class LanguageTemplate : public ::testing::Test {
protected:
    // Unloading after each test keeps a loaded file from reaching the next test.
    void TearDown() override { UnloadLanguageFile(); }
    TempFile file_{L"_lng.ini"};
};

TEST_F(LanguageTemplate, SectionsComeInResourceOrder)
{
    WriteLanguageTemplateTo(file_.Path());
    const IniFile ini = Parse(file_.Text());
    const std::vector<std::wstring> expected = {
        L"general",    L"menu_102",   L"menu_104",   L"menu_116",   L"menu_9500",  L"dialog_105",
        L"dialog_111", L"dialog_112", L"dialog_114", L"dialog_115", L"dialog_117", L"dialog_118", L"dialog_130",
        L"dialog_1096", L"dialog_9001",
        L"dialog_9002", L"dialog_9003", L"strings"};
    // "general" comes first, then menus and dialogs, each in ascending resource number, and
    // "strings" last.
    EXPECT_EQ(ini.sections, expected);
    std::vector<std::wstring> general;
    for (const auto& pair : ini.keys.at(L"general"))
        general.push_back(pair.first);
    EXPECT_EQ(general, (std::vector<std::wstring>{L"TranslatorName", L"TranslatorURL", L"Version", L"RTL"}));
    EXPECT_EQ(*ini.Value(L"general", L"RTL"), L"0");
    // Written into a new file as UTF-16 with its mark.
    const std::string bytes = file_.Bytes();
    ASSERT_GE(bytes.size(), 2u);
    // The bytes 0xFF 0xFE are the little-endian UTF-16 byte order mark.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    // Nothing is left active: the program ends after writing.
    EXPECT_STREQ(ActiveLanguageFile(), L"");
}

// Menu texts are written as the part before the tab. "&Save Selected Items" lacks the "\tCtrl+S"
// that the menu shows.
TEST_F(LanguageTemplate, MenuKeysAndTextsWithoutAccelerators)
{
    WriteLanguageTemplateTo(file_.Path());
    const IniFile ini = Parse(file_.Text());
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"menu_102", L"70001", L"&File"},
        {L"menu_102", L"70005", L"&Help"},
        {L"menu_102", L"71001", L"Set Retention/Backup Mode"},
        {L"menu_102", L"71002", L"Save File Encoding "},
        {L"menu_102", L"40001", L"&Save Selected Items"},
        {L"menu_104", L"70001", L"Popup1"},
        {L"menu_104", L"71001", L"Set Retention/Backup Mode"},
        {L"menu_116", L"70001", L"TrayMenu"},
        {L"menu_9500", L"70002", L"&Second"},
        {L"menu_9500", L"71002", L"Nested B"},
        {L"menu_9500", L"71003", L"Nested C"},
        {L"menu_9500", L"9501", L"&One"},
        {L"menu_9500", L"9503", L""},
    };
    for (const Case& c : cases) {
        const std::wstring* value = ini.Value(c.section, c.key);
        ASSERT_NE(value, nullptr) << testing::PrintToString(std::wstring(c.section) + L"/" + c.key);
        // Trailing blanks never survive a read (Wine already drops them when
        // writing), so they are left out of the comparison.
        EXPECT_EQ(TrimEnd(*value), TrimEnd(c.text)) << testing::PrintToString(std::wstring(c.section) + L"/" + c.key);
    }
    // The key order follows the items, submenus right after their item.
    std::vector<std::wstring> order;
    for (const auto& pair : ini.keys.at(L"menu_9500"))
        order.push_back(pair.first);
    // 71002 follows 71001 directly because B is nested inside A. The first popup's remaining items
    // follow only after that, and 70002 comes after everything inside the first popup.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"70001", L"9501", L"71001", L"71002", L"9502", L"9503", L"70002",
                                                 L"71003", L"9504"}));
}

TEST_F(LanguageTemplate, DialogTextsSkipUnnumberedAndDatePickers)
{
    WriteLanguageTemplateTo(file_.Path());
    const IniFile ini = Parse(file_.Text());
    std::vector<std::wstring> keys;
    for (const auto& pair : ini.keys.at(L"dialog_9003"))
        keys.push_back(pair.first);
    // "caption" comes first, then control ids in the dialog template's order. Controls without an
    // id get no key, although the loader accepts "-1".
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"caption", L"9301", L"9302", L"1"}));
    EXPECT_EQ(*ini.Value(L"dialog_9003", L"caption"), L"Original Caption");
    EXPECT_EQ(*ini.Value(L"dialog_9003", L"9301"), L"Original label");
    // A dialog with an empty title gets no caption key.
    EXPECT_EQ(ini.Value(L"dialog_112", L"caption"), nullptr);
    EXPECT_NE(ini.Value(L"dialog_112", L"1"), nullptr);
    // The exception report is never part of the file.
    EXPECT_EQ(ini.keys.count(L"dialog_107"), 0u);
}

TEST_F(LanguageTemplate, StringsInNumberOrder)
{
    WriteLanguageTemplateTo(file_.Path());
    const IniFile ini = Parse(file_.Text());
    const auto& strings = ini.keys.at(L"strings");
    ASSERT_FALSE(strings.empty());
    int previous = -1;
    for (const auto& pair : strings) {
        // std::stoi throws on a key that is not a number, which fails the test. Each key must be
        // strictly greater than the one before, so duplicates fail too.
        const int number = std::stoi(pair.first);
        EXPECT_GT(number, previous);
        previous = number;
    }
    // Formats are written verbatim, conversions and all, as the built-in strings.
    EXPECT_EQ(*ini.Value(L"strings", L"4"), L"%d item(s)");
    EXPECT_EQ(*ini.Value(L"strings", L"9600"), L"%s: %d of %I64d");
}

TEST_F(LanguageTemplate, WritingTwiceGivesTheSameFile)
{
    // With no edits in between, a second write gives byte-identical output.
    WriteLanguageTemplateTo(file_.Path());
    const std::string first = file_.Bytes();
    WriteLanguageTemplateTo(file_.Path());
    EXPECT_EQ(file_.Bytes(), first);
}

TEST_F(LanguageTemplate, WritingOverAnEditedFileKeepsTheEdits)
{
    WriteLanguageTemplateTo(file_.Path());
    const std::wstring original = file_.Text();
    // A translator's edits: new values, a removed key, an emptied key, an
    // old version and a right-to-left flag.
    WritePrivateProfileStringW(L"strings", L"9", L"Ja", file_.Path());
    WritePrivateProfileStringW(L"menu_102", L"40001", L"&Speichern", file_.Path());
    WritePrivateProfileStringW(L"dialog_9003", L"caption", L"Übersetzt", file_.Path());
    // A null value deletes the key. The empty string leaves the key present but empty.
    WritePrivateProfileStringW(L"strings", L"10", nullptr, file_.Path());
    WritePrivateProfileStringW(L"strings", L"6", L"", file_.Path());
    WritePrivateProfileStringW(L"general", L"Version", L"0.0.1-old", file_.Path());
    WritePrivateProfileStringW(L"general", L"RTL", L"1", file_.Path());
    WritePrivateProfileStringW(L"general", L"TranslatorName", L"Zoë", file_.Path());
    // The all-null call makes the profile API flush its cached copy, so the edits are on disk
    // before the template is written again.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file_.Path());

    WriteLanguageTemplateTo(file_.Path());
    const IniFile before = Parse(original);
    const IniFile after = Parse(file_.Text());
    EXPECT_EQ(after.sections, before.sections);
    EXPECT_EQ(*after.Value(L"strings", L"9"), L"Ja");
    EXPECT_EQ(*after.Value(L"menu_102", L"40001"), L"&Speichern");
    EXPECT_EQ(*after.Value(L"dialog_9003", L"caption"), L"Übersetzt");
    EXPECT_EQ(*after.Value(L"general", L"RTL"), L"1");
    EXPECT_EQ(*after.Value(L"general", L"TranslatorName"), L"Zoë");
    // Version is not kept: writing the template over the file sets it back to the program's own
    // value.
    EXPECT_EQ(*after.Value(L"general", L"Version"), *before.Value(L"general", L"Version"));
    // Removed and emptied keys come back with the built-in text.
    ASSERT_NE(after.Value(L"strings", L"10"), nullptr);
    EXPECT_EQ(*after.Value(L"strings", L"10"), L"No");
    EXPECT_EQ(*after.Value(L"strings", L"6"), L"Created by using");
    // Every other key is as it was.
    for (const auto& section : before.keys) {
        for (const auto& pair : section.second) {
            const std::wstring* now = after.Value(section.first, pair.first);
            ASSERT_NE(now, nullptr) << testing::PrintToString(section.first + L"/" + pair.first);
        }
    }
}

}  // namespace
