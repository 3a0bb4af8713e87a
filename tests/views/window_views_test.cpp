// Save, Copy, HTML Report, Properties, Column Settings and Find through the
// real main window on the stand-in Event Log service; the modal dialogs are
// worked from a watcher thread while they run.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/window/export_commands.h"
#include "resources/resource.h"
#include "tests/support/clipboard.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

// Controls of the system's file and Find dialogs (dlgs.h).
constexpr int kFileTypeCombo = 0x470;    // cmb1
// The file dialog's name box is edt1 in one layout and cmb13 in another; SaveAs tries the edit
// first.
constexpr int kFileNameEdit = 0x480;     // edt1
constexpr int kFileNameCombo = 0x47c;    // cmb13
// This shares edt1's id with kFileNameEdit. Each is looked up only in its own dialog.
constexpr int kFindWhat = 0x480;         // edt1
constexpr int kFindWholeWord = 0x410;    // chx1
constexpr int kFindMatchCase = 0x411;    // chx2
constexpr int kFindUp = 0x420;           // rad1
constexpr int kFindDown = 0x421;         // rad2

ChannelSpec Channel(const wchar_t* name, const wchar_t* publisher = L"", const wchar_t* records = L"3")
{
    ChannelSpec spec;
    spec.name = name;
    spec.publisher = publisher;
    spec.records = records;
    spec.enabled = L"1";
    // Custom isolation: no cell reads "System" or "Application" by accident.
    spec.isolation = L"2";
    return spec;
}

// Eight channels, the row count Start asserts. Quasar-One and Quasar-Two give Find two partial
// matches. Setup's publisher is the only cell holding "Quillwort". The accented name tests case
// folding outside ASCII.
std::vector<ChannelSpec> SampleChannels()
{
    return {
        Channel(L"Application", L"", L"10"),
        Channel(L"Kernel-Power/Thermal", L"Microsoft-Windows-Kernel-Power"),
        Channel(L"Quasar-One"),
        Channel(L"Quasar-Two"),
        Channel(L"Security", L"", L"7"),
        Channel(L"Setup", L"Quillwort-Installer"),
        Channel(L"System", L"", L"12"),
        Channel(L"\u00C9v\u00E9nements", L"Contoso-Journal"),
    };
}

// The settings file is removed before each test and again after it. The destructor resets the
// harness first, so the window is gone before the file is deleted.
class ViewsTest : public ::testing::Test {
protected:
    ViewsTest() : folder_(L"views") { RemoveSettingsFile(); }
    ~ViewsTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    void Start(const wchar_t* commandLine = L"/nosaveload")
    {
        ASSERT_TRUE(UseState(folder_, SampleChannels()));
        harness_.reset(new WindowHarness(commandLine));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();
        ASSERT_EQ(harness_->Rows(), 8);
    }

    WindowHarness& W() { return *harness_; }

    // Rows are found by their first-column text, since the list order is not fixed. A missing name
    // records a failure and returns -1.
    int RowOf(const std::wstring& name)
    {
        for (int row = 0; row < W().Rows(); ++row)
            if (W().Cell(row, 0) == name)
                return row;
        ADD_FAILURE() << "no row for the channel";
        return -1;
    }

    std::vector<int> SelectedRows()
    {
        std::vector<int> rows;
        int row = -1;
        // Each LVM_GETNEXTITEM call starts after the row found last, beginning at -1, until it
        // returns -1, so the rows come back in ascending order.
        while ((row = static_cast<int>(SendMessageW(W().List(), LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0)
            rows.push_back(row);
        return rows;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

// ---- Save Selected Items ---------------------------------------------------------

struct SaveDialogSeen {
    // What the Save As action saw: the type combo's entries, its selection on opening, and a dump
    // of the dialog's controls for the failure message.
    std::vector<std::wstring> filters;
    int preselected = -1;
    std::wstring controls;
};

// Picks filter entry (0-based) and file name in the Save As dialog and confirms.
std::function<void(HWND)> SaveAs(SaveDialogSeen* seen, int entry, const std::wstring& path)
{
    // The lambda keeps copies of entry and path but only a pointer to seen, so seen must outlive
    // the DialogDriver that runs it.
    return [seen, entry, path](HWND dialog) {
        HWND types = GetDlgItem(dialog, kFileTypeCombo);
        seen->controls = DescribeChildren(dialog);
        const int count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            seen->filters.push_back(text);
        }
        // The selection is read before any change, so it shows the filter the window preselected
        // from its settings.
        seen->preselected = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0));
        // A negative entry cancels after recording, which checks what the dialog offers without
        // saving anything.
        if (entry < 0) {
            PressButton(dialog, IDCANCEL);
            return;
        }
        // CB_SETCURSEL alone sends no notification, so the two WM_COMMAND messages below report
        // the change.
        SendMessageW(types, CB_SETCURSEL, entry, 0);
        // A user's choice reports both; dialogs differ in which one they read.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeCombo, CBN_SELENDOK), reinterpret_cast<LPARAM>(types));
        HWND name = GetDlgItem(dialog, kFileNameEdit);
        if (!name)
            name = GetDlgItem(dialog, kFileNameCombo);
        SetWindowTextW(name, path.c_str());
        // OK is posted rather than sent, so the action returns before the dialog starts the save
        // and closes.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    };
}

// Combo entry 4 (0-based) is horizontal HTML. The settings store it as 5, and the next dialog
// opens on position 4. Only the two selected rows may appear in the file.
TEST_F(ViewsTest, SaveOffersEightFiltersAndRemembersTheChoice)
{
    Start();
    const std::wstring path = folder_.File(L"saved.html");
    W().Select({RowOf(L"Security"), RowOf(L"System")});

    SaveDialogSeen first;
    {
        DialogDriver driver(ActOn(L"Select a filename to save", SaveAs(&first, 4, path)));
        W().Command(IDM_SAVE_SELECTED);
        ASSERT_TRUE(driver.Saw(L"Select a filename to save"));
    }
    const std::vector<std::wstring> expected = {
        L"Text File (*.txt)", L"Tab Delimited Text File (*.txt)", L"Tabular Text File (*.txt)",
        L"Comma Delimited Text File (*.csv)", L"HTML File - Horizontal (*.htm;*.html)",
        L"HTML File - Vertical (*.htm;*.html)", L"XML File (*.xml)", L"JSON File (*.json)"};
    EXPECT_EQ(first.filters, expected) << std::string(first.controls.begin(), first.controls.end());
    EXPECT_EQ(first.preselected, 0);
    EXPECT_EQ(W().Window().Settings().saveFilterIndex, 5);

    // Horizontal HTML of exactly the two selected rows.
    std::wstring html = Utf16FileText(path);
    // The file is read as UTF-16 first and again as UTF-8 when no tag shows, so the checks hold
    // for either encoding.
    if (html.find(L"<") == std::wstring::npos)
        html = Utf8FileText(path);
    EXPECT_NE(html.find(L"<table"), std::wstring::npos);
    EXPECT_NE(html.find(L">Security<"), std::wstring::npos);
    EXPECT_NE(html.find(L">System<"), std::wstring::npos);
    EXPECT_EQ(html.find(L">Setup<"), std::wstring::npos);
    EXPECT_EQ(html.find(L">Application<"), std::wstring::npos);

    // The next Save As opens on the fifth entry; cancelling changes nothing.
    SaveDialogSeen second;
    {
        DialogDriver driver(ActOn(L"Select a filename to save", SaveAs(&second, -1, L"")));
        W().Command(IDM_SAVE_SELECTED);
        ASSERT_TRUE(driver.Saw(L"Select a filename to save"));
    }
    EXPECT_EQ(second.preselected, 4);
    EXPECT_EQ(W().Window().Settings().saveFilterIndex, 5);
}

// Combo entry 1 is tab delimited, stored as index 2. The file must hold a title line and the two
// rows, in list order. Empty lines left by the final CRLF are dropped before counting.
TEST_F(ViewsTest, SaveTabDelimitedParsesBack)
{
    Start();
    const std::wstring path = folder_.File(L"saved.txt");
    W().Select({RowOf(L"Application"), RowOf(L"Setup")});
    SaveDialogSeen seen;
    {
        DialogDriver driver(ActOn(L"Select a filename to save", SaveAs(&seen, 1, path)));
        W().Command(IDM_SAVE_SELECTED);
        ASSERT_TRUE(driver.Saw(L"Select a filename to save"));
    }
    EXPECT_EQ(W().Window().Settings().saveFilterIndex, 2);
    std::wstring text = Utf16FileText(path);
    if (text.find(L"\t") == std::wstring::npos)
        text = Utf8FileText(path);
    std::vector<std::wstring> lines = Split(text, L"\r\n");
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    ASSERT_EQ(lines.size(), 3u) << std::string(text.begin(), text.end());
    EXPECT_EQ(Split(lines[1], L"\t")[0], L"Application");
    EXPECT_EQ(Split(lines[2], L"\t")[0], L"Setup");
    EXPECT_EQ(Split(lines[2], L"\t")[1], L"Quillwort-Installer");
}

// BoxWatcher answers each message box with OK and collects its text. The export must fail with 0
// and show exactly one box containing "Error ".
TEST_F(ViewsTest, ExportToUnwritablePathShowsErrorBox)
{
    Start();
    W().Select({0});
    // A folder stands where the file should go.
    const std::wstring path = folder_.File(L"taken.txt");
    CreateDirectoryW(path.c_str(), nullptr);
    std::vector<std::wstring> boxes;
    int result = 1;
    {
        BoxWatcher watcher(IDOK);
        result = ExportToFile(W().Window().ChannelList(), W().Handle(), path.c_str(), kFormatText, false, true, 0);
        boxes = watcher.Texts();
    }
    // The folder is removed before the asserts, so a failing ASSERT does not leave it in place.
    RemoveDirectoryW(path.c_str());
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"Error "), std::wstring::npos);
}

// ---- Copy Selected Items -----------------------------------------------------------

std::vector<std::wstring> ClipboardLines()
{
    // Fails when the text starts with a byte-order mark. Otherwise it splits on CRLF and drops
    // trailing empty lines, so a closing newline does not count as a row.
    std::wstring text;
    EXPECT_TRUE(ClipboardText(&text));
    EXPECT_TRUE(text.empty() || text[0] != 0xFEFF) << "byte-order mark on the clipboard";
    std::vector<std::wstring> lines = Split(text, L"\r\n");
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

class CopyEncoding : public ViewsTest, public ::testing::WithParamInterface<int> {};

TEST_P(CopyEncoding, SelectedRowsAsTabbedUnicode)
{
    Start();
    // The file encoding is changed before the copy. The clipboard must still get UTF-16 text with
    // a title row plus the two rows, and no cp*.tmp file may be left in the temp folder.
    W().Window().Settings().saveFileEncoding = GetParam();
    const size_t tempsBefore = FilesMatching(TempFolder(), L"cp*.tmp").size();
    W().Select({RowOf(L"\u00C9v\u00E9nements"), RowOf(L"System")});
    W().Command(IDM_COPY_SELECTED);

    const std::vector<std::wstring> lines = ClipboardLines();
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<std::wstring> titles = Split(lines[0], L"\t");
    EXPECT_EQ(titles[0], W().Window().Channels().Column(0).titleText);
    // The two names are sorted before comparing, since the rows' order in the copy is not fixed.
    std::vector<std::wstring> names = {Split(lines[1], L"\t")[0], Split(lines[2], L"\t")[0]};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"System", L"\u00C9v\u00E9nements"}));
    // A data row has as many tab-separated fields as the title row.
    EXPECT_EQ(Split(lines[1], L"\t").size(), titles.size());
    EXPECT_EQ(FilesMatching(TempFolder(), L"cp*.tmp").size(), tempsBefore);
}

// 0 default, 1 "Always ANSI", 3 UTF-8: the clipboard gets UTF-16 regardless.
INSTANTIATE_TEST_SUITE_P(Encodings, CopyEncoding, ::testing::Values(0, 1, 3));

// Runs on its own thread. It opens the clipboard, sets pair[0], then keeps the clipboard until
// pair[1] is set. The events are manual-reset, so a set stays visible to the waits.
DWORD WINAPI HoldClipboard(void* events)
{
    HANDLE* pair = static_cast<HANDLE*>(events);
    OpenClipboard(nullptr);
    SetEvent(pair[0]);
    WaitForSingleObject(pair[1], INFINITE);
    CloseClipboard();
    return 0;
}

TEST_F(ViewsTest, CopyWhileClipboardIsHeldShowsErrorAndLeavesNoTempFile)
{
    Start();
    const size_t tempsBefore = FilesMatching(TempFolder(), L"cp*.tmp").size();
    W().Select({0});
    HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE holder = CreateThread(nullptr, 0, HoldClipboard, events, 0, nullptr);
    // Waits until the holder owns the clipboard, so the copy is sure to find it taken.
    WaitForSingleObject(events[0], INFINITE);
    std::vector<std::wstring> boxes;
    {
        BoxWatcher watcher(IDOK);
        W().Command(IDM_COPY_SELECTED);
        boxes = watcher.Texts();
    }
    // The clipboard is released only after the box has been answered. The thread is joined before
    // the event handles it waits on are closed.
    SetEvent(events[1]);
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"Error "), std::wstring::npos);
    EXPECT_EQ(FilesMatching(TempFolder(), L"cp*.tmp").size(), tempsBefore);
}

// ---- HTML Report -----------------------------------------------------------------

TEST_F(ViewsTest, HtmlReportWritesSelectedThenAllAndIsDeletedAtExit)
{
    // The report path is fixed by the window. The "selected" and "all" commands rewrite the same
    // file, and closing the window must delete it.
    Start();
    const std::wstring path = W().Window().ReportFilePath();
    ASSERT_FALSE(path.empty());
    W().Select({RowOf(L"Setup"), RowOf(L"Security")});
    W().Command(IDM_HTML_REPORT_SELECTED);
    // Unlike Save, this reads UTF-8 first and falls back to UTF-16.
    std::wstring html = Utf8FileText(path);
    if (html.find(L"<table") == std::wstring::npos)
        html = Utf16FileText(path);
    EXPECT_NE(html.find(L">Setup<"), std::wstring::npos);
    EXPECT_NE(html.find(L">Security<"), std::wstring::npos);
    EXPECT_EQ(html.find(L">Application<"), std::wstring::npos);

    W().Command(IDM_HTML_REPORT_ALL);
    html = Utf8FileText(path);
    if (html.find(L"<table") == std::wstring::npos)
        html = Utf16FileText(path);
    EXPECT_NE(html.find(L">Application<"), std::wstring::npos);
    EXPECT_NE(html.find(L">Quasar-Two<"), std::wstring::npos);

    W().Close();
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ViewsTest, HtmlReportWithoutPathTellsTheUser)
{
    Start();
    std::vector<std::wstring> boxes;
    {
        BoxWatcher watcher(IDOK);
        // With an empty path the call returns false and shows one box, whose text must contain
        // "Error 206".
        EXPECT_FALSE(WriteAndOpenHtmlReport(W().Window().ChannelList(), W().Handle(), L"", false, 0));
        boxes = watcher.Texts();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"Error 206"), std::wstring::npos);
}

// ---- Find ---------------------------------------------------------------------

class FindTest : public ViewsTest {
protected:
    // IDM_FIND opens a modeless dialog, and the main window reports its handle. When it reports
    // none, a failure is recorded and null is returned.
    HWND OpenFind()
    {
        W().Command(IDM_FIND);
        HWND find = W().Window().FindDialogWindow();
        EXPECT_NE(find, nullptr);
        return find;
    }

    // One Find Next with the dialog's own controls; the selected rows after it.
    std::vector<int> FindNext(HWND find, const wchar_t* text, bool down, bool wholeCell = false, bool matchCase = false)
    {
        // Sets text, options and direction on the dialog's own controls, then sends OK as its Find
        // Next button reports it. The pump lets the main window handle the resulting find message
        // before the selection is read.
        SetDlgItemTextW(find, kFindWhat, text);
        CheckDlgButton(find, kFindWholeWord, wholeCell ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(find, kFindMatchCase, matchCase ? BST_CHECKED : BST_UNCHECKED);
        CheckRadioButton(find, kFindUp, kFindDown, down ? kFindDown : kFindUp);
        SendMessageW(find, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(find, IDOK)));
        W().Pump();
        return SelectedRows();
    }
};

TEST_F(FindTest, DownAndUpWrapAround)
{
    Start();
    HWND find = OpenFind();
    ASSERT_NE(find, nullptr);
    const int setup = RowOf(L"Setup"), one = RowOf(L"Quasar-One"), two = RowOf(L"Quasar-Two");
    const int security = RowOf(L"Security");
    // The search follows row order, so the matches come as the lower and then the higher of the
    // two Quasar rows.
    const int first = std::min(one, two), second = std::max(one, two);

    W().Select({setup});
    EXPECT_EQ(FindNext(find, L"quasar", true), std::vector<int>{first});
    EXPECT_EQ(FindNext(find, L"quasar", true), std::vector<int>{second});
    // Past the last match the search wraps to the first one.
    EXPECT_EQ(FindNext(find, L"quasar", true), std::vector<int>{first});
    // Up from there wraps to the last.
    EXPECT_EQ(FindNext(find, L"quasar", false), std::vector<int>{second});
    EXPECT_EQ(FindNext(find, L"quasar", false), std::vector<int>{first});

    // A text only in the selected row is found again after the wrap.
    W().Select({security});
    // Security is the only row holding "Security". Both directions wrap back to the selected row
    // and keep it selected.
    EXPECT_EQ(FindNext(find, L"Security", true), std::vector<int>{security});
    EXPECT_EQ(FindNext(find, L"Security", false), std::vector<int>{security});

    // Nothing found: the selection stays.
    W().Select({setup, security});
    // With no match, both selected rows stay selected.
    EXPECT_EQ(FindNext(find, L"no such text", true),
              (std::vector<int>{std::min(setup, security), std::max(setup, security)}));
}

TEST_F(FindTest, WholeCellAndCaseFoldOnlyAsciiLetters)
{
    Start();
    HWND find = OpenFind();
    ASSERT_NE(find, nullptr);
    W().Select({RowOf(L"Application")});
    // Whole cell without match case: "SYSTEM" matches the cell "System".
    EXPECT_EQ(FindNext(find, L"SYSTEM", true, true), std::vector<int>{RowOf(L"System")});
    W().Select({RowOf(L"Application")});
    EXPECT_EQ(FindNext(find, L"System", true, true, true), std::vector<int>{RowOf(L"System")});
    // Whole cell: the start of a cell is not enough.
    W().Select({RowOf(L"Application")});
    // "Quasar" with whole cell matches neither Quasar-One nor Quasar-Two, so Application stays
    // selected. The next two searches fail on case, and "Quasar-T" succeeds only with its own
    // case.
    EXPECT_EQ(FindNext(find, L"Quasar", true, true), std::vector<int>{RowOf(L"Application")});
    EXPECT_EQ(FindNext(find, L"system", true, true, true), std::vector<int>{RowOf(L"Application")});
    EXPECT_EQ(FindNext(find, L"quasar-t", true, false, true), std::vector<int>{RowOf(L"Application")});
    EXPECT_EQ(FindNext(find, L"Quasar-T", true, false, true), std::vector<int>{RowOf(L"Quasar-Two")});
    // Only A-Z fold: the lower-case accented letter misses the upper-case one.
    const std::vector<int> before = SelectedRows();
    EXPECT_EQ(FindNext(find, L"\u00E9v\u00E9", true), before);
    // V folds to v as an ASCII letter, while both accented letters are typed in the cell's own
    // case, so the row is found.
    EXPECT_EQ(FindNext(find, L"\u00C9V\u00E9", true), std::vector<int>{RowOf(L"\u00C9v\u00E9nements")});
}

TEST_F(FindTest, HiddenColumnIsSearchedAndFocusReturnsOnClose)
{
    Start();
    // Publisher hidden in the list.
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, kColPublisher, 0);
    HWND find = OpenFind();
    ASSERT_NE(find, nullptr);
    W().Select({0});
    EXPECT_EQ(FindNext(find, L"Quillwort", true), std::vector<int>{RowOf(L"Setup")});
    // The focused row is the found row.
    EXPECT_EQ(SendMessageW(W().List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), RowOf(L"Setup"));

    // A second Find command leaves the open dialog alone.
    W().Command(IDM_FIND);
    EXPECT_EQ(W().Window().FindDialogWindow(), find);

    // Cancelling closes the dialog. After the pump, the window no longer reports it and focus is
    // back on the list.
    SendMessageW(find, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    W().Pump();
    EXPECT_EQ(W().Window().FindDialogWindow(), nullptr);
    EXPECT_EQ(GetFocus(), W().List());

    // Reopened: the last text, Down, no options.
    find = OpenFind();
    ASSERT_NE(find, nullptr);
    // Reopening keeps the last search text but sets the direction to Down and clears both options.
    EXPECT_EQ(ControlText(find, kFindWhat), L"Quillwort");
    EXPECT_EQ(IsDlgButtonChecked(find, kFindDown), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(find, kFindMatchCase), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(find, kFindWholeWord), BST_UNCHECKED);
    SendMessageW(find, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    W().Pump();
}

}  // namespace
