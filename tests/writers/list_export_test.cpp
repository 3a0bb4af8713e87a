// The window's export loop over the rows of a list view.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/writers/fake_report.h"
#include "tests/writers/writer_test_util.h"

using namespace writers_test;

namespace {

// Drives ReportList::SaveToFile over an owner-data list view backed by a FakeReport. SetUp inserts
// the columns, hides column 2 by giving it zero width, and adds five items, one with shown 0, so
// the refreshed list has four rows. Saved writes tab-delimited output and reads the file back as
// UTF-16 characters, so each test compares mark, titles and rows as one string.
class ListExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT | LVS_OWNERDATA, 0, 0, 600, 400, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(list_, nullptr);
        report_ = new FakeReport(list_);
        report_->List().InsertColumns();
        // Column 2 hidden, the rest in column order.
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, 2, 0);
        report_->Add(L"alpha", L"1");
        report_->Add(L"bravo", L"2");
        // Shown 0 keeps this item out of the list, which is why RowCount is 4.
        report_->Add(L"hidden by filter", L"x", L"", L"", 0);
        report_->Add(L"charlie", L"3");
        report_->Add(L"delta", L"4");
        report_->List().Refresh(true);
        path_ = TempPath(L"tm_rows");
        report_->SetSaveFileEncoding(2);
    }

    void TearDown() override
    {
        delete report_;
        if (list_)
            DestroyWindow(list_);
        DeleteFileW(path_.c_str());
    }

    std::wstring Saved(bool noBom, bool selectedOnly)
    {
        EXPECT_TRUE(report_->List().SaveToFile(path_.c_str(), kFormatTabDelimited, noBom, selectedOnly));
        const std::string bytes = ReadFileBytes(path_);
        // Halving the byte count drops an odd trailing byte rather than reading past the end.
        std::wstring text(bytes.size() / 2, L'\0');
        memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
        return text;
    }

    HWND list_ = nullptr;
    FakeReport* report_ = nullptr;
    std::wstring path_;
};

// Each line ends with a tab before CRLF, even after the last column, whose cells are empty here.
const wchar_t kTitles[] = L"Channel Name\tQuote \"Title\"\tOldest Record Number\t\r\n";

TEST_F(ListExport, AllRowsInListOrder)
{
    ASSERT_EQ(report_->List().RowCount(), 4);
    EXPECT_EQ(Saved(false, false), std::wstring(L"\xFEFF") + kTitles +
                                       L"alpha\t1\t\t\r\nbravo\t2\t\t\r\ncharlie\t3\t\t\r\ndelta\t4\t\t\r\n");
}

TEST_F(ListExport, SelectedRowsOnlyWithoutMark)
{
    report_->List().SetRowState(1, LVIS_SELECTED, LVIS_SELECTED);
    report_->List().SetRowState(3, LVIS_SELECTED, LVIS_SELECTED);
    // Clears any selection on row 0, so only rows 1 and 3 are exported.
    report_->List().SetRowState(0, 0, LVIS_SELECTED);
    EXPECT_EQ(Saved(true, true), std::wstring(kTitles) + L"bravo\t2\t\t\r\ndelta\t4\t\t\r\n");
}

TEST_F(ListExport, NoSelectionGivesMarkAndTitlesOnly)
{
    // Row -1 applies the state to every row, so nothing stays selected.
    report_->List().SetRowState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(Saved(false, true), std::wstring(L"\xFEFF") + kTitles);
}

} // namespace
