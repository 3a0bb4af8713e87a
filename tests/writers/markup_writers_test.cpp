// Layouts of the HTML, XML and JSON exports.
#include <gtest/gtest.h>

#include <string>

#include "settings/language_file.h"
#include "tests/writers/fake_report.h"
#include "tests/writers/writer_test_util.h"

using namespace writers_test;

namespace {

// A character outside the Basic Multilingual Plane, so in UTF-16 it is two units, a high and a low
// surrogate; the XML and JSON cases use it to show that a valid pair passes through while a lone
// surrogate does not.
const wchar_t kSmile[] = L"\U0001F600";

// The expected HTML start shared by both layouts when no translation is loaded: the report title
// is escaped the same way in the title element and in the h3 heading, and the text ends with an
// opening p after the credit line, where the table or the legend follows.
const std::wstring kHtmlStart =
    L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
    L"<html><head><title>Fake &lt;List&gt; &amp; &quot;Co&quot;</title>"
    L"<style>th { position: sticky; top: 0; background: #E0E0E0; }</style></head>\r\n"
    L"<body>\r\n"
    L" <h3>Fake &lt;List&gt; &amp; &quot;Co&quot;</h3>\r\n"
    L"<br><h4>Made by <a href=\"https://tallowmere.example.org/\" target=\"newwin\">Tallowmere</a></h4><p>";

// Header cells are escaped like values, an empty value is filled with &nbsp;, and only the second
// header carries a width; which data cells get nowrap follows FakeReport's columns.
TEST(HtmlHorizontal, HeaderRowsAndFooter)
{
    FakeReport report;
    // Four values, one per column in order; the last holds every character HTML escapes, and the
    // third starts with a space.
    report.Add(L"System", L"", L" lead", L"a<b>&\"c\"");
    EXPECT_EQ(ExportText(report, kFormatHtmlHorizontal),
              kHtmlStart +
                  L"<table border=\"1\" cellpadding=\"5\"><tr bgcolor=\"E0E0E0\">\r\n"
                  L"<th>Channel Name\r\n"
                  L"<th width=\"50\">Quote &quot;Title&quot;\r\n"
                  L"<th>&lt;Less&gt; &amp; More\r\n"
                  L"<th>Oldest Record Number\r\n"
                  L"<tr><td bgcolor=#FFFFFF nowrap>System"
                  L"<td bgcolor=#FFFFFF>&nbsp;"
                  L"<td bgcolor=#FFFFFF nowrap> lead&nbsp;"
                  L"<td bgcolor=#FFFFFF>a&lt;b&gt;&amp;&quot;c&quot;\r\n"
                  L"</table>\r\n"
                  L"\r\n</body></html>");
}

// In a data cell a line feed is written as <br>, a carriage return before it is kept as it is, and
// a tab passes unchanged.
TEST(HtmlHorizontal, LineFeedBecomesBreakAndCarriageReturnStays)
{
    FakeReport report;
    // Only column 1 is exported, so each row has a single cell and that cell has no nowrap.
    report.ShowColumns({1});
    report.Add(L"", L"one\r\ntwo\nthree\tfour");
    const std::wstring text = ExportText(report, kFormatHtmlHorizontal);
    EXPECT_NE(text.find(L"<tr><td bgcolor=#FFFFFF>one\r<br>two<br>three\tfour\r\n"), std::wstring::npos) << text;
}

// The vertical layout gives each shown item its own table of title and value rows, closed by
// </table><p>; column 1 is not listed in ShowColumns and has no row.
TEST(HtmlVertical, OneTablePerItem)
{
    FakeReport report;
    report.ShowColumns({0, 2});
    // Column 2 is empty here, and it is filled with &nbsp; in the vertical layout as in the
    // horizontal one.
    report.Add(L"System", L"", L"");
    report.Add(L"App & Co", L"", L"x");
    EXPECT_EQ(ExportText(report, kFormatHtmlVertical),
              kHtmlStart +
                  L"<table border=\"1\" cellpadding=\"5\">\r\n"
                  L"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Channel Name</b><td bgcolor=#FFFFFF nowrap>System\r\n"
                  L"<tr><td bgcolor=\"E0E0E0\" nowrap><b>&lt;Less&gt; &amp; More</b><td bgcolor=#FFFFFF nowrap>&nbsp;\r\n"
                  L"</table><p>\r\n"
                  L"<table border=\"1\" cellpadding=\"5\">\r\n"
                  L"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Channel Name</b><td bgcolor=#FFFFFF nowrap>App &amp; Co\r\n"
                  L"<tr><td bgcolor=\"E0E0E0\" nowrap><b>&lt;Less&gt; &amp; More</b><td bgcolor=#FFFFFF nowrap>x\r\n"
                  L"</table><p>\r\n"
                  L"\r\n</body></html>");
}

// A language file with rtl set and a charset adds a content-type meta tag before the title and
// wraps the body in a right-to-left table, which is closed just before </body>.
TEST(Html, RightToLeftTranslationWrapsTheBodyAndNamesItsCharset)
{
    const std::wstring path = TempPath(L"tm_lng") + L".ini";
    WritePrivateProfileStringW(L"general", L"rtl", L"1", path.c_str());
    WritePrivateProfileStringW(L"general", L"charset", L"windows-1255", path.c_str());
    LoadLanguageFileFrom(path.c_str());
    FakeReport report;
    report.ShowColumns({0});
    report.Add(L"x");
    const std::wstring horizontal = ExportText(report, kFormatHtmlHorizontal);
    const std::wstring vertical = ExportText(report, kFormatHtmlVertical);
    // The translation is unloaded and its file deleted before any check runs, so the following
    // tests start with no language file loaded.
    UnloadLanguageFile();
    DeleteFileW(path.c_str());

    const std::wstring start =
        L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
        L"<html><head><meta http-equiv='content-type' content='text/html;charset=windows-1255'>"
        L"<title>Fake &lt;List&gt; &amp; &quot;Co&quot;</title>"
        L"<style>th { position: sticky; top: 0; background: #E0E0E0; }</style></head>\r\n"
        L"<body>\r\n<table dir=\"rtl\"><tr><td>\r\n <h3>";
    // Only the start and the end are compared; between them the layout is the usual one.
    EXPECT_EQ(horizontal.substr(0, start.size()), start);
    EXPECT_EQ(vertical.substr(0, start.size()), start);
    // The horizontal end has two </table>: the first closes the data table, the second the
    // right-to-left wrapper; the vertical end has the item's </table><p> followed by the wrapper's
    // close.
    const std::wstring horizontalEnd = L"nowrap>x\r\n</table>\r\n</table>\r\n</body></html>";
    const std::wstring verticalEnd = L"</table><p>\r\n</table>\r\n</body></html>";
    EXPECT_EQ(horizontal.substr(horizontal.size() - horizontalEnd.size()), horizontalEnd);
    EXPECT_EQ(vertical.substr(vertical.size() - verticalEnd.size()), verticalEnd);
}

// A report that gives its data cells a look of their own; the header cells
// keep theirs.
class StyledReport : public FakeReport {
public:
    // The base call comes first, so any field not set below, such as mark, keeps the value
    // FakeReport gives it; every data cell then gets the same colours, size and bold.
    void CellStyle(int format, int position, const ReportItem* item, struct CellStyle* style) override
    {
        FakeReport::CellStyle(format, position, item, style);
        // This value is written with its bytes reversed: 0x123456 appears as bgcolor=#563412, the
        // low byte first.
        style->backColor = 0x123456;
        style->textColor = 0x00FF00;
        style->fontSize = 2;
        style->bold = 1;
    }
};

// Header cells keep the grey E0E0E0 whatever CellStyle sets; a styled data cell gets its bgcolor
// plus a font element with size and colour that wraps a b element.
TEST(HtmlStyles, CellColoursAndFontsBesideGreyHeaders)
{
    StyledReport report;
    report.ShowColumns({0});
    report.Add(L"abc");
    const std::wstring horizontal = ExportText(report, kFormatHtmlHorizontal);
    EXPECT_NE(horizontal.find(L"<tr bgcolor=\"E0E0E0\">\r\n<th>Channel Name\r\n"), std::wstring::npos) << horizontal;
    EXPECT_NE(horizontal.find(L"<tr><td bgcolor=#563412 nowrap><font size=\"2\" color=\"#00FF00\"><b>abc</b></font>\r\n"),
              std::wstring::npos)
        << horizontal;
    const std::wstring vertical = ExportText(report, kFormatHtmlVertical);
    EXPECT_NE(vertical.find(L"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Channel Name</b>"
                            L"<td bgcolor=#563412 nowrap><font size=\"2\" color=\"#00FF00\"><b>abc</b></font>\r\n"),
              std::wstring::npos)
        << vertical;
}

// A report that marks the cells of its second export column and names the
// mark in a legend.
class MarkedReport : public FakeReport {
public:
    void CellStyle(int format, int position, const ReportItem* item, struct CellStyle* style) override
    {
        FakeReport::CellStyle(format, position, item, style);
        // position counts export columns, not report columns: with ShowColumns({0, 3}) position 1
        // is column 3, whose value is "12".
        if (position == 1) {
            style->backColor = 0x8CD8FF;
            style->mark = L"at-risk";
        }
    }
    // Fills the legend entries and returns how many there are; here the single entry goes into
    // marks[0].
    int HtmlMarks(HtmlMark* marks) override
    {
        // As the expected output shows, the background 0x8CD8FF is written as #FFD88C and the text
        // colour 0x002B5C as #5C2B00, the same byte reversal as cell colours, and the legend text
        // is HTML-escaped.
        marks[0] = {L"at-risk", 0x8CD8FF, 0x002B5C, L"Full <soon> & lost"};
        return 1;
    }
};

// A mark gives a class rule placed after the th rule in the style sheet, a legend paragraph
// between the heading and the table, and a class attribute beside the bgcolor of each marked cell
// in both layouts.
TEST(HtmlMarks, MarkedCellsCarryTheirClassAndTheLegendAndStyleSheetNameIt)
{
    MarkedReport report;
    report.ShowColumns({0, 3});
    report.Add(L"System", L"", L"", L"12");
    const std::wstring horizontal = ExportText(report, kFormatHtmlHorizontal);
    EXPECT_NE(horizontal.find(L"<style>th { position: sticky; top: 0; background: #E0E0E0; }"
                              L" .at-risk { background: #FFD88C; color: #5C2B00; }</style></head>"),
              std::wstring::npos)
        << horizontal;
    EXPECT_NE(horizontal.find(L"</h4><p><p class=\"legend\"><span class=\"at-risk\">Full &lt;soon&gt; &amp; lost</span>"
                              L"</p>\r\n<table border=\"1\" cellpadding=\"5\"><tr bgcolor=\"E0E0E0\">"),
              std::wstring::npos)
        << horizontal;
    EXPECT_NE(horizontal.find(L"<tr><td bgcolor=#FFFFFF nowrap>System<td bgcolor=#FFD88C class=\"at-risk\">12\r\n"),
              std::wstring::npos)
        << horizontal;
    const std::wstring vertical = ExportText(report, kFormatHtmlVertical);
    EXPECT_NE(vertical.find(L"<b>Oldest Record Number</b><td bgcolor=#FFD88C class=\"at-risk\">12\r\n"),
              std::wstring::npos)
        << vertical;
}

// The root element's name is written as shown, one item element per shown item, and one child per
// shown column, tagged with its title in lower case and spaces as underscores.
TEST(Xml, DeclarationRootAndItems)
{
    FakeReport report;
    report.ShowColumns({0, 3});
    report.Add(L"System", L"", L"", L"12");
    EXPECT_EQ(ExportText(report, kFormatXml),
              L"<?xml version=\"1.0\" ?>\r\n"
              L"<fake__report__list>\r\n"
              L"<item>\r\n"
              L"<channel_name>System</channel_name>\r\n"
              L"<oldest_record_number>12</oldest_record_number>\r\n"
              L"</item>\r\n"
              L"</fake__report__list>\r\n");
}

// Characters that XML 1.0 does not allow are dropped: controls below 0x20 other than tab and line
// feed, U+FFFE, U+FFFF and unpaired surrogates; a carriage return becomes &#13;, which a parser
// keeps where a raw one would be turned into a line feed.
TEST(Xml, ValuesAreEscapedAndStayWellFormed)
{
    struct Case {
        std::wstring value;
        std::wstring written;
    };
    const Case cases[] = {
        {L"a<b>&\"c\"", L"a&lt;b&gt;&amp;&quot;c&quot;"},
        {L"two\nlines", L"two\nlines"},
        {L"cr\r\nlf", L"cr&#13;\nlf"},
        {L"tab\there", L"tab\there"},
        {L"bell\x07" L"esc\x1B", L"bellesc"},
        {L"\xFFFE\xFFFFok", L"ok"},
        {std::wstring(L"lone\xD800") + L"!", L"lone!"},
        {std::wstring(L"pair") + kSmile, std::wstring(L"pair") + kSmile},
        {L"", L""},
    };
    // A new report for each case, so no value from an earlier case is in the output.
    for (const Case& c : cases) {
        FakeReport report;
        report.ShowColumns({0});
        report.Add(c.value.c_str());
        const std::wstring text = ExportText(report, kFormatXml);
        EXPECT_NE(text.find(L"<channel_name>" + c.written + L"</channel_name>\r\n"), std::wstring::npos) << text;
    }
}

// Setting 1 writes single-byte text: the declaration names ISO-8859-1, and each character above
// ASCII becomes a decimal reference of its code point, e-acute 233, the euro sign 8364, and the
// surrogate pair one reference, 128512.
TEST(Xml, AnsiDeclaresItsEncodingAndUsesReferences)
{
    FakeReport report;
    report.ShowColumns({0});
    const std::wstring value = std::wstring(L"caf\u00E9 \u20AC ") + kSmile;
    report.Add(value.c_str());
    const std::string bytes = ExportBytes(report, kFormatXml, 1);
    EXPECT_EQ(bytes,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
              "<fake__report__list>\r\n<item>\r\n"
              "<channel_name>caf&#233; &#8364; &#128512;</channel_name>\r\n"
              "</item>\r\n</fake__report__list>\r\n");
}

// With no items the array still has its opening bracket, an empty line and its closing bracket.
TEST(Json, NoItemsIsBracketsOnTheirOwnLines)
{
    FakeReport report;
    EXPECT_EQ(ExportText(report, kFormatJson), L"[\r\n\r\n]\r\n");
}

// The first object is preceded by an empty line, each later one by a line with a lone comma, so no
// object ends with a comma; keys are the column titles, with their quotes escaped.
TEST(Json, ObjectsSeparatedByACommaLine)
{
    FakeReport report;
    report.ShowColumns({0, 1});
    report.Add(L"A", L"1");
    report.Add(L"B", L"2");
    EXPECT_EQ(ExportText(report, kFormatJson),
              L"[\r\n"
              L"\r\n{\r\n\"Channel Name\":\"A\",\r\n\"Quote \\\"Title\\\"\":\"1\"\r\n}\r\n"
              L",\r\n{\r\n\"Channel Name\":\"B\",\r\n\"Quote \\\"Title\\\"\":\"2\"\r\n}\r\n"
              L"\r\n]\r\n");
}

TEST(Json, EveryValueIsAValidString)
{
    struct Case {
        std::wstring value;
        std::wstring written;
    };
    const Case cases[] = {
        {L"say \"hi\"", L"say \\\"hi\\\""},
        {L"C:\\Windows", L"C:\\\\Windows"},
        {L"a\r\nb\tc", L"a\\r\\nb\\tc"},
        {L"\x01\x08\x0C\x1F", L"\\u0001\\u0008\\u000C\\u001F"},
        {L"<&> /", L"<&> /"},
        {std::wstring(L"lone\xDC00"), L"lone\\uDC00"},
        {std::wstring(kSmile), std::wstring(kSmile)},
        {L"", L""},
    };
    for (const Case& c : cases) {
        FakeReport report;
        report.ShowColumns({0});
        report.Add(c.value.c_str());
        // Whole-text equality, so nothing else may appear around the value.
        EXPECT_EQ(ExportText(report, kFormatJson), L"[\r\n\r\n{\r\n\"Channel Name\":\"" + c.written + L"\"\r\n}\r\n\r\n]\r\n");
    }
}

// Equal output on the second export shows the state that places commas between objects is reset
// for each export; with one item no comma line may appear.
TEST(Json, SecondExportStartsAfresh)
{
    FakeReport report;
    report.ShowColumns({0});
    report.Add(L"A");
    const std::wstring once = ExportText(report, kFormatJson);
    EXPECT_EQ(ExportText(report, kFormatJson), once);
    EXPECT_EQ(once.find(L",\r\n{"), std::wstring::npos);
}

// One value whose escaped form runs past 40000 units must still appear whole in all four markup
// exports.
TEST(LongText, WholeInTheMarkupFormats)
{
    std::wstring text;
    for (int i = 0; i < 2000; ++i)
        text += L"<a&\"b\">\n";  // 9000 units, escaped to more than 40000
    FakeReport report;
    report.ShowColumns({0});
    report.Add(text.c_str());

    std::wstring html, xml, json;
    // Builds each format's expected value with the same escapes the earlier tests show, so the
    // checks fail only if a value is cut or altered.
    for (wchar_t ch : text) {
        switch (ch) {
        case L'<': html += L"&lt;"; xml += L"&lt;"; json += L"<"; break;
        case L'>': html += L"&gt;"; xml += L"&gt;"; json += L">"; break;
        case L'&': html += L"&amp;"; xml += L"&amp;"; json += L"&"; break;
        case L'"': html += L"&quot;"; xml += L"&quot;"; json += L"\\\""; break;
        case L'\n': html += L"<br>"; xml += L"\n"; json += L"\\n"; break;
        default: html += ch; xml += ch; json += ch; break;
        }
    }
    // Column 0 is written with nowrap in both HTML layouts, so the value directly follows
    // "nowrap>".
    EXPECT_NE(ExportText(report, kFormatHtmlHorizontal).find(L"nowrap>" + html + L"\r\n"), std::wstring::npos);
    EXPECT_NE(ExportText(report, kFormatHtmlVertical).find(L"nowrap>" + html + L"\r\n"), std::wstring::npos);
    EXPECT_NE(ExportText(report, kFormatXml).find(L"<channel_name>" + xml + L"</channel_name>"), std::wstring::npos);
    EXPECT_NE(ExportText(report, kFormatJson).find(L"\"Channel Name\":\"" + json + L"\"\r\n"), std::wstring::npos);
}

} // namespace
