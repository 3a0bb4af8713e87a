// Layouts and encodings of the plain-text exports.
#include <gtest/gtest.h>

#include <string>

#include "report/export_output.h"
#include "tests/writers/fake_report.h"
#include "tests/writers/writer_test_util.h"

using namespace writers_test;

namespace {

// The rule the text format writes above and below each item block.
const std::wstring kRule(50, L'=');
const wchar_t kSmile[] = L"\U0001F600";  // outside the BMP: a surrogate pair

// Joins times copies of piece; zero or a negative count gives an empty string.
std::wstring Repeat(const std::wstring& piece, int times)
{
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// wide with utf8 means UTF-8, wide alone UTF-16, neither the ANSI code page: setting 0 chooses by
// format (UTF-8 for comma-delimited, UTF-16 for text and JSON), 1 is ANSI, 2 UTF-16, 3 and 4
// UTF-8, and the out-of-range 9 and -1 give UTF-8 for comma-delimited and UTF-16 for tabular.
TEST(ExportEncoding, ChoiceFollowsSettingAndFormat)
{
    struct Case {
        int setting;
        int format;
        bool wide;
        bool utf8;
    };
    const Case cases[] = {
        {0, kFormatCommaDelimited, true, true}, {0, kFormatText, true, false},
        {0, kFormatJson, true, false},          {1, kFormatCommaDelimited, false, false},
        {1, kFormatXml, false, false},          {2, kFormatCommaDelimited, true, false},
        {3, kFormatText, true, true},           {9, kFormatCommaDelimited, true, true},
        {-1, kFormatTabular, true, false},      {4, kFormatJson, true, true},
    };
    for (const Case& c : cases) {
        const ExportEncoding e = ChooseExportEncoding(c.setting, c.format);
        EXPECT_EQ(e.wide, c.wide) << c.setting << "/" << c.format;
        EXPECT_EQ(e.utf8, c.utf8) << c.setting << "/" << c.format;
    }
}

// UTF-8 starts with EF BB BF and UTF-16 with FF FE, low byte first; ANSI has no mark, and setting
// 4 writes none in any of the three formats listed.
TEST(ExportEncoding, EachEncodingStartsWithItsByteOrderMark)
{
    struct Case {
        int setting;
        int format;
        std::string start;
    };
    // The first content byte after the mark tells the mark is all there is.
    const Case cases[] = {
        {0, kFormatCommaDelimited, "\xEF\xBB\xBF" "C"},
        {0, kFormatText, std::string("\xFF\xFE=\0", 4)},
        {1, kFormatCommaDelimited, "C"},
        {1, kFormatText, "="},
        {2, kFormatCommaDelimited, std::string("\xFF\xFE" "C\0", 4)},
        {3, kFormatText, "\xEF\xBB\xBF="},
        {3, kFormatJson, "\xEF\xBB\xBF["},
        {4, kFormatJson, "["},
        {4, kFormatCommaDelimited, "C"},
        {4, kFormatText, "="},
    };
    for (const Case& c : cases) {
        FakeReport report;
        report.Add(L"x");
        // The first content byte differs by format: 'C' opens the comma-delimited title line, '='
        // the text rule, '[' the JSON array.
        const std::string bytes = ExportBytes(report, c.format, c.setting);
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start) << c.setting << "/" << c.format;
    }
}

TEST(ExportEncoding, Utf8AndAnsiBytes)
{
    FakeReport report;
    report.ShowColumns({0});
    report.Add(L"\u00E9\u20AC\U0001F600");
    // Tab-delimited: title line, then the value and its tab.
    const std::string utf8 = ExportBytes(report, kFormatTabDelimited, 3);
    EXPECT_EQ(utf8, "\xEF\xBB\xBF" "Channel Name\t\r\n" "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\t\r\n");

    const std::string ansi = ExportBytes(report, kFormatTabDelimited, 1);
    // Code page 1252: e-acute E9, euro sign 80; no mark.
    ASSERT_GE(ansi.size(), 17u);
    EXPECT_EQ(ansi.substr(0, 17), "Channel Name\t\r\n\xE9\x80");
}

// Each item is a block between two rules followed by an empty line; titles are padded to 18
// characters before the colon, while "Oldest Record Number", 20 characters, is not cut and pushes
// its colon right.
TEST(TextFile, BlocksWithPaddedTitles)
{
    FakeReport report;
    report.Add(L"System", L"a\"b", L"", L"12");
    report.Add(L"Setup", L"x", L"y", L"3");
    const std::wstring block1 = kRule + L"\r\n" +
                                L"Channel Name      : System\r\n"
                                L"Quote \"Title\"     : a\"b\r\n"
                                L"<Less> & More     : \r\n"
                                L"Oldest Record Number: 12\r\n" +
                                kRule + L"\r\n\r\n";
    const std::wstring block2 = kRule + L"\r\n" +
                                L"Channel Name      : Setup\r\n"
                                L"Quote \"Title\"     : x\r\n"
                                L"<Less> & More     : y\r\n"
                                L"Oldest Record Number: 3\r\n" +
                                kRule + L"\r\n\r\n";
    EXPECT_EQ(ExportText(report, kFormatText), block1 + block2);
}

// The ShowColumns order is the line order, column 3 before column 0, and an unlisted column writes
// no line at all.
TEST(TextFile, HiddenColumnLeavesNoLine)
{
    FakeReport report;
    report.ShowColumns({3, 0});
    report.Add(L"System", L"hidden", L"also hidden", L"12");
    EXPECT_EQ(ExportText(report, kFormatText),
              kRule + L"\r\nOldest Record Number: 12\r\nChannel Name      : System\r\n" + kRule + L"\r\n\r\n");
}

// The trailing 0 leaves the second item out; the others keep the order in which they were added.
TEST(TextFile, OnlyShownItemsInArrayOrder)
{
    FakeReport report;
    report.ShowColumns({0});
    report.Add(L"first");
    report.Add(L"filtered out", L"", L"", L"", 0);
    report.Add(L"third");
    EXPECT_EQ(ExportText(report, kFormatText),
              kRule + L"\r\nChannel Name      : first\r\n" + kRule + L"\r\n\r\n" + kRule +
                  L"\r\nChannel Name      : third\r\n" + kRule + L"\r\n\r\n");
}

// Every title and every value, the last one included, is followed by a tab; a tab inside a value
// is written unchanged.
TEST(TabDelimited, EveryFieldEndsWithATab)
{
    FakeReport report;
    report.Add(L"a", L"", L"c\td", L" e");
    EXPECT_EQ(ExportText(report, kFormatTabDelimited),
              L"Channel Name\tQuote \"Title\"\t<Less> & More\tOldest Record Number\t\r\n"
              L"a\t\tc\td\t e\t\r\n");
}

// With exportHeaderLine off the title line is left out, and only the item lines are written.
TEST(TabDelimited, NoTitleLineWhenTheOptionIsOff)
{
    FakeReport report;
    report.exportHeaderLine = false;
    report.ShowColumns({0});
    report.Add(L"a");
    EXPECT_EQ(ExportText(report, kFormatTabDelimited), L"a\t\r\n");
}

// Tabular has no title line, and each field is cut or padded to its width plus one space: row one
// cuts 25 letters to 20, pads "xyz" to 4 and writes 7 spaces for the empty count; row two pads
// "abc" with 18 spaces and cuts the count to "123456".
TEST(Tabular, FieldsAreCutOrPaddedToTheirWidth)
{
    FakeReport report;
    report.ShowColumns({0, 2, 3});  // widths 20, 4, 6
    report.Add(L"abcdefghijklmnopqrstuvwxy", L"", L"xyz", L"");
    report.Add(L"abc", L"", L"", L"123456789");
    // 20 + 1, 4 + 1 and 6 + 1 characters a line.
    EXPECT_EQ(ExportText(report, kFormatTabular),
              L"abcdefghijklmnopqrst " + std::wstring(L"xyz  ") + std::wstring(7, L' ') + L"\r\n" +
                  L"abc" + std::wstring(18, L' ') + std::wstring(5, L' ') + L"123456 \r\n");
}

// When the width ends between the two units of a pair, the pair is dropped and the field padded:
// "abc" plus the pair is 5 units, so the field is "abc" and a space; "ab" plus the pair fills 4
// units exactly, so the "z" is cut.
TEST(Tabular, SurrogatePairIsNotCutInHalf)
{
    FakeReport report;
    report.ShowColumns({2});  // width 4
    const std::wstring straddling = std::wstring(L"abc") + kSmile;  // pair at units 3 and 4
    const std::wstring fitting = std::wstring(L"ab") + kSmile + L"z";
    report.Add(L"", L"", straddling.c_str());
    report.Add(L"", L"", fitting.c_str());
    EXPECT_EQ(ExportText(report, kFormatTabular), L"abc  \r\n" + std::wstring(L"ab") + kSmile + L" \r\n");
}

// A field is quoted only when it holds a comma, a quote, CR or LF, and its quotes are doubled;
// spaces, tab, empty text and < & > stay bare, and the quoted title line follows the same rule.
TEST(CommaDelimited, QuotesOnlyWhatNeedsIt)
{
    struct Case {
        const wchar_t* value;
        const wchar_t* field;
    };
    const Case cases[] = {
        {L"a,b", L"\"a,b\""},
        {L"12\" disk", L"\"12\"\" disk\""},
        {L"   ", L"   "},
        {L"", L""},
        {L"two\nlines", L"\"two\nlines\""},
        {L"cr\ronly", L"\"cr\ronly\""},
        {L"tab\there", L"tab\there"},
        {L"\"", L"\"\"\"\""},
        {L"<&>", L"<&>"},
    };
    for (const Case& c : cases) {
        FakeReport report;
        report.ShowColumns({1, 0});
        report.Add(L"name", c.value);
        EXPECT_EQ(ExportText(report, kFormatCommaDelimited),
                  std::wstring(L"\"Quote \"\"Title\"\"\",Channel Name\r\n") + c.field + L",name\r\n")
            << c.value;
    }
}

TEST(LongText, WrittenWholeInEveryEncoding)
{
    // Longer than any of the fixed conversion buffers, with characters that
    // take two, three and four bytes in UTF-8.
    const std::wstring piece = std::wstring(L"ab\u00E9\u20AC") + kSmile;
    const std::wstring text = Repeat(piece, 3000);  // 18000 units
    FakeReport report;
    report.ShowColumns({0});
    report.Add(text.c_str());

    // ExportText uses setting 2, so this is the UTF-16 form with the mark removed.
    const std::wstring utf16 = ExportText(report, kFormatTabDelimited);
    EXPECT_EQ(utf16, L"Channel Name\t\r\n" + text + L"\t\r\n");

    const std::string utf8 = ExportBytes(report, kFormatTabDelimited, 3);
    EXPECT_EQ(utf8, "\xEF\xBB\xBF" "Channel Name\t\r\n" +
                        [&] {
                            std::string bytes;
                            for (int i = 0; i < 3000; ++i)
                                bytes += "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
                            return bytes;
                        }() +
                        "\t\r\n");

    // 12000 units that the ANSI code page can all hold, so the single-byte conversion is checked
    // byte for byte over the whole length.
    const std::wstring latin = Repeat(L"x\u00E9", 6000);
    FakeReport ansiReport;
    ansiReport.ShowColumns({0});
    ansiReport.Add(latin.c_str());
    const std::string ansi = ExportBytes(ansiReport, kFormatTabDelimited, 1);
    std::string expected = "Channel Name\t\r\n";
    for (int i = 0; i < 6000; ++i)
        expected += "x\xE9";
    EXPECT_EQ(ansi, expected + "\t\r\n");
}

TEST(LongText, WholeInTextAndCommaFormats)
{
    // Each piece ends with a quote, so the comma-delimited field is quoted and its 1000 quotes are
    // doubled.
    const std::wstring text = Repeat(L"0123456789\"", 1000);  // 11000 units
    FakeReport report;
    report.ShowColumns({0});
    report.Add(text.c_str());
    EXPECT_EQ(ExportText(report, kFormatText), kRule + L"\r\nChannel Name      : " + text + L"\r\n" + kRule + L"\r\n\r\n");
    std::wstring quoted = L"\"";
    for (wchar_t ch : text) {
        quoted += ch;
        if (ch == L'"')
            quoted += L'"';
    }
    quoted += L"\"";
    EXPECT_EQ(ExportText(report, kFormatCommaDelimited), L"Channel Name\r\n" + quoted + L"\r\n");
}

TEST(LongText, A300CharacterNameIsKeptWholeExceptInTabular)
{
    std::wstring name;
    for (int i = 0; i < 300; ++i)
        name += static_cast<wchar_t>(L'a' + i % 26);
    FakeReport report;
    report.ShowColumns({0, 1});
    report.Add(name.c_str(), L"v");
    for (int format : {kFormatText, kFormatTabDelimited, kFormatCommaDelimited, kFormatHtmlHorizontal,
                       kFormatHtmlVertical, kFormatXml, kFormatJson}) {
        EXPECT_NE(ExportText(report, format).find(name), std::wstring::npos) << format;
    }
    // Tabular cuts the name to column 0's width of 20 and pads "v" to column 1's width of 20, each
    // field followed by a space.
    EXPECT_EQ(ExportText(report, kFormatTabular), name.substr(0, 20) + L" v" + std::wstring(19, L' ') + L" \r\n");
}

TEST(SaveToFile, UnwritablePathFailsWithTheSystemError)
{
    FakeReport report;
    report.Add(L"x");
    const std::wstring path = TempPath(L"no_such_folder") + L"\\out.txt";
    // Cleared first, so the check sees the error left by the failed open inside SaveToFile.
    SetLastError(0);
    EXPECT_FALSE(report.List().SaveToFile(path.c_str(), kFormatText, false, false));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The item is never written: the first call gives the UTF-8 mark and the title line, the second
// the title line without the mark.
TEST(SaveToFile, WithoutAListThereAreNoRowsOnlyMarkAndTitles)
{
    FakeReport report;
    report.ShowColumns({0, 1});
    report.Add(L"not a row");
    const std::wstring path = TempPath(L"tm_norows");
    report.SetSaveFileEncoding(3);
    ASSERT_TRUE(report.List().SaveToFile(path.c_str(), kFormatCommaDelimited, false, true));
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF" "Channel Name,\"Quote \"\"Title\"\"\"\r\n");
    ASSERT_TRUE(report.List().SaveToFile(path.c_str(), kFormatCommaDelimited, true, false));
    EXPECT_EQ(ReadFileBytes(path), "Channel Name,\"Quote \"\"Title\"\"\"\r\n");
    DeleteFileW(path.c_str());
}

// Formats 9 and 0 make WriteItem return false and write no bytes, and the later Flush still
// succeeds on the empty output.
TEST(WriteItem, UnknownFormatWritesNothingAndFails)
{
    FakeReport report;
    report.Add(L"x");
    const std::wstring path = TempPath(L"tm_badformat");
    {
        ExportOutput file;
        ASSERT_TRUE(file.Open(path.c_str()));
        report.BuildExportColumns();
        EXPECT_FALSE(report.WriteItem(file, report.ItemAt(0), 9));
        EXPECT_FALSE(report.WriteItem(file, report.ItemAt(0), 0));
        EXPECT_TRUE(file.Flush());
    }
    EXPECT_EQ(ReadFileBytes(path), "");
    DeleteFileW(path.c_str());
}

// Setting 3 with the text format gives UTF-8; WriteText only buffers, nothing reaches the attached
// handle before Flush, and no byte-order mark is written ahead of the text.
TEST(WriteText, ReachesAHandleOfTheCallerAtTheFlush)
{
    FakeReport report;
    report.SetSaveFileEncoding(3);
    report.ChooseEncoding(kFormatText);
    const std::wstring path = TempPath(L"tm_direct");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        ExportOutput output;
        output.Attach(file);
        EXPECT_TRUE(report.WriteText(output, L"\u00E9"));
        EXPECT_EQ(ReadFileBytes(path), "");
        EXPECT_TRUE(output.Flush());
        // The bytes are in the file before the caller closes it.
        EXPECT_EQ(ReadFileBytes(path), "\xC3\xA9");
    }
    CloseHandle(file);
    DeleteFileW(path.c_str());
}

} // namespace
