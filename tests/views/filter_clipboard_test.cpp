// The Save As filter text and the clipboard transfer, without the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/export_commands.h"
#include "tests/support/clipboard.h"
#include "tests/support/files.h"

namespace {

// Splits a double-zero-terminated filter buffer into its strings. Each push_back copies up to the
// next zero, and the pointer then skips that string and its terminator. The loop stops at the
// empty string that ends the list, or at length. Example: "A\0*.a\0\0" with length 7 gives {"A",
// "*.a"} and stops on the zero at index 6.
std::vector<std::wstring> FilterParts(const wchar_t* text, int length)
{
    std::vector<std::wstring> parts;
    const wchar_t* p = text;
    while (p < text + length && *p) {
        parts.push_back(p);
        p += parts.back().size() + 1;
    }
    return parts;
}

TEST(SaveFilters, EightEntriesInFormatOrder)
{
    wchar_t text[kFilterTextChars];
    // The returned length counts every character written, including both closing zeros, so the
    // last two positions can be checked before the buffer is split.
    const int length = BuildFilterString(kSaveFilters, kSaveFilterCount, text, kFilterTextChars);
    ASSERT_GT(length, 0);
    // Ends with the last pattern's zero and one more.
    EXPECT_EQ(text[length - 1], L'\0');
    EXPECT_EQ(text[length - 2], L'\0');
    const std::vector<std::wstring> expected = {
        L"Text File (*.txt)", L"*.txt",
        L"Tab Delimited Text File (*.txt)", L"*.txt",
        L"Tabular Text File (*.txt)", L"*.txt",
        L"Comma Delimited Text File (*.csv)", L"*.csv",
        L"HTML File - Horizontal (*.htm;*.html)", L"*.htm;*.html",
        L"HTML File - Vertical (*.htm;*.html)", L"*.htm;*.html",
        L"XML File (*.xml)", L"*.xml",
        L"JSON File (*.json)", L"*.json",
    };
    EXPECT_EQ(FilterParts(text, length), expected);
}

TEST(SaveFilters, TooSmallBufferGivesNothing)
{
    // Forty characters cannot hold the eight entries. The builder must return 0 and still leave an
    // empty string, overwriting the 'x' placed in the first slot.
    wchar_t text[40];
    text[0] = L'x';
    EXPECT_EQ(BuildFilterString(kSaveFilters, kSaveFilterCount, text, 40), 0);
    EXPECT_EQ(text[0], L'\0');
}

// Gives each test one file in the temp folder and deletes it in TearDown, so a failed case does
// not hand its bytes to the next one.
class ClipboardFile : public ::testing::Test {
protected:
    void SetUp() override { path_ = TempFolder() + L"\\views-clip.tmp"; }
    void TearDown() override { DeleteFileW(path_.c_str()); }

    void Write(const std::string& bytes) { ASSERT_TRUE(WriteFileBytes(path_, bytes)); }

    std::wstring path_;
};

struct ClipCase {
    const char* name;
    std::string bytes;
    std::wstring expected;
};

class ClipboardCases : public ClipboardFile, public ::testing::WithParamInterface<ClipCase> {};

// The clipboard is opened here and left open for PutFileOnClipboard, which returns 0 on success.
// Reading back through ClipboardText opens the clipboard again, so that read also shows the call
// closed it.
TEST_P(ClipboardCases, FileBecomesUnicodeText)
{
    Write(GetParam().bytes);
    ASSERT_TRUE(OpenClipboardPatiently(nullptr));
    EXPECT_EQ(PutFileOnClipboard(path_.c_str()), 0u);
    std::wstring text;
    EXPECT_TRUE(ClipboardText(&text));
    EXPECT_EQ(text, GetParam().expected);
}

// The bytes are little-endian UTF-16, put on the clipboard unchanged. The odd fifth byte of the
// second case is half a code unit and is dropped. An empty file gives empty text.
const ClipCase kClipCases[] = {
    {"TabbedRow", std::string("a\0\t\0b\0\r\0\n\0", 10), L"a\tb\r\n"},
    {"OddByteCountDropsHalfUnit", std::string("x\0y\0z", 5), L"xy"},
    {"EmptyFile", std::string(), L""},
};

INSTANTIATE_TEST_SUITE_P(Table, ClipboardCases, ::testing::ValuesIn(kClipCases),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

TEST_F(ClipboardFile, MissingFileEmptiesClipboardAndClosesIt)
{
    // A first successful transfer puts text on the clipboard, so the later emptying can be seen.
    // After the file is deleted, the second call must report ERROR_FILE_NOT_FOUND and leave no
    // CF_UNICODETEXT behind.
    Write(std::string("o\0l\0d\0", 6));
    ASSERT_TRUE(OpenClipboardPatiently(nullptr));
    ASSERT_EQ(PutFileOnClipboard(path_.c_str()), 0u);
    DeleteFileW(path_.c_str());

    ASSERT_TRUE(OpenClipboardPatiently(nullptr));
    EXPECT_EQ(PutFileOnClipboard(path_.c_str()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    std::wstring text;
    // The clipboard was closed again (it opens) and emptied.
    EXPECT_FALSE(ClipboardText(&text));
}

}  // namespace
