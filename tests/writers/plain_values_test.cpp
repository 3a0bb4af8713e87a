// The plain form of the exports: each column's kind decides how its value
// is written, and JSON types them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "report/plain_values.h"
#include "tests/writers/fake_report.h"
#include "tests/writers/writer_test_util.h"

using namespace writers_test;

namespace {

// Column 0 text, 1 yes/no, 2 a time, 3 a count: each value is the cell's
// text read as a number, none where it is empty.
class PlainReport : public FakeReport {
public:
    PlainReport()
    {
        columns_[1].kind = kColumnYesNo;
        columns_[2].kind = kColumnTime;
        columns_[3].kind = kColumnCount;
        plainValues = true;
    }
    bool CellValue(const ReportItem* item, int column, int64_t* value) const override
    {
        wchar_t buffer[kReportTextChars];
        const wchar_t* text = CellText(item, column, buffer);
        *value = _wcstoi64(text, nullptr, 10);
        return text[0] != L'\0';
    }
};

// 2024-06-15 12:15:28 UTC as a FILETIME.
const wchar_t kJune15[] = L"133629273280000000";

TEST(PlainValues, JsonHoldsNumbersBooleansTimesAndNull)
{
    PlainReport report;
    report.Add(L"System", L"1", kJune15, L"196608");
    report.Add(L"", L"0", L"", L"");
    EXPECT_EQ(ExportText(report, kFormatJson),
              L"[\r\n\r\n{\r\n"
              L"\"Channel Name\":\"System\",\r\n\"Quote \\\"Title\\\"\":true,\r\n"
              L"\"<Less> & More\":\"2024-06-15T12:15:28Z\",\r\n\"Oldest Record Number\":196608\r\n}\r\n"
              L",\r\n{\r\n"
              L"\"Channel Name\":null,\r\n\"Quote \\\"Title\\\"\":false,\r\n"
              L"\"<Less> & More\":null,\r\n\"Oldest Record Number\":null\r\n}\r\n\r\n]\r\n");
}

TEST(PlainValues, EveryOtherFormatWritesTheSameTexts)
{
    PlainReport report;
    report.ShowColumns({1, 2, 3});
    report.Add(L"System", L"1", kJune15, L"1234567");
    const std::wstring csv = ExportText(report, kFormatCommaDelimited);
    EXPECT_NE(csv.find(L"\r\ntrue,2024-06-15T12:15:28Z,1234567\r\n"), std::wstring::npos) << csv;
    const std::wstring xml = ExportText(report, kFormatXml);
    EXPECT_NE(xml.find(L"<quote_title>true</quote_title>\r\n<less_more>2024-06-15T12:15:28Z</less_more>\r\n"
                       L"<oldest_record_number>1234567</oldest_record_number>"),
              std::wstring::npos)
        << xml;
    // The default form stays the cell's text.
    report.plainValues = false;
    EXPECT_NE(ExportText(report, kFormatCommaDelimited).find(L"\r\n1," + std::wstring(kJune15) + L",1234567\r\n"),
              std::wstring::npos);
}

TEST(PlainValues, IsoTimesAndTheTimesACellLeavesEmpty)
{
    struct Case {
        uint64_t time;
        const wchar_t* text;
    };
    const Case cases[] = {
        {133629273280000000ull, L"2024-06-15T12:15:28Z"},
        {133629273289999999ull, L"2024-06-15T12:15:28Z"},  // fractions of a second are dropped
        {116444736000000000ull, L"1970-01-01T00:00:00Z"},
        {0, L""},
        {0x8000000000000000ull, L""},                      // no calendar date
        {1, L"1601-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        wchar_t text[kIsoTimeChars];
        FormatIsoTime(c.time, text);
        EXPECT_STREQ(text, c.text) << c.time;
    }
}

}  // namespace
