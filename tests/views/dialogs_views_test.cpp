// The properties window and the Column Settings dialog opened from the real
// main window and worked from a watcher thread.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/state_file.h"
#include "tests/support/window_harness.h"

namespace {

ChannelSpec Channel(const wchar_t* name, const wchar_t* publisher, const wchar_t* records)
{
    // All three test channels are enabled. The records count is given as text.
    ChannelSpec spec;
    spec.name = name;
    spec.publisher = publisher;
    spec.records = records;
    spec.enabled = L"1";
    return spec;
}

class DialogsTest : public ::testing::Test {
protected:
    DialogsTest() : folder_(L"views-dialogs") { RemoveSettingsFile(); }
    // Destroying the harness can write the settings file (the restart test reads PropertiesPos
    // after a reset), so the harness goes first and the file is removed after it.
    ~DialogsTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    // Most tests keep the default switch. Only the restart test passes an empty command line, so
    // that settings written by one run are read by the next.
    void Start(const wchar_t* commandLine = L"/nosaveload")
    {
        // The Setup channel's publisher, "Quillwort-Installer", is the only cell holding
        // "Quillwort". Both the properties check and the quick-filter test depend on that.
        ASSERT_TRUE(UseState(folder_, {Channel(L"Application", L"", L"10"),
                                       Channel(L"Microsoft-Windows-Kernel-Power/Thermal-Operational",
                                               L"Microsoft-Windows-Kernel-Power", L"4"),
                                       Channel(L"Setup", L"Quillwort-Installer", L"2")}));
        harness_.reset(new WindowHarness(commandLine));
        ASSERT_NE(harness_->Handle(), nullptr);
        // Pumping lets the window fill its rows before they are counted.
        harness_->Pump();
        ASSERT_EQ(harness_->Rows(), 3);
    }

    WindowHarness& W() { return *harness_; }
    ChannelReport& Report() { return W().Window().Channels(); }

    ColumnState ListState()
    {
        ColumnState state;
        // One entry per list column, holding its width and display position as the main list has
        // them now.
        state.Create(kComputerReportColumnCount);
        W().Window().ChannelList().ReadColumnLayout(&state);
        return state;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

// ---- Properties window ---------------------------------------------------------

struct PropertiesSeen {
    std::vector<std::wstring> labels;
    std::vector<std::wstring> values;
    std::vector<RECT> labelRects;
    std::vector<RECT> valueRects;
    std::vector<bool> readOnly;
    RECT templateValue = {};
    RECT window = {};
    RECT ok = {};
    bool whiteBrush = false;
    COLORREF textColor = 0;
    POINT minimum = {};
    int widenedBy = 0;
    std::vector<RECT> valueRectsAfter;
    RECT okAfter = {};
};

RECT ClientRectOf(HWND dialog, HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    // A RECT is two POINTs, so both corners are mapped from screen to dialog client coordinates in
    // one call.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The created rows: visible children without a control number, in creation order.
void ReadRows(HWND dialog, std::vector<HWND>* labels, std::vector<HWND>* values)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) != 0 || !IsWindowVisible(child))
            continue;
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        // Class names compare without case. Statics are labels, edits are values, and any other
        // unnumbered child is ignored.
        if (lstrcmpiW(className, L"Static") == 0)
            labels->push_back(child);
        else if (lstrcmpiW(className, L"Edit") == 0)
            values->push_back(child);
    }
}

std::function<void(HWND)> ReadProperties(PropertiesSeen* seen, int widen, int closeWith)
{
    // The returned callback fills *seen while the dialog is up, so seen must outlive the driver
    // that runs it. It reads everything before any widening, so the "After" fields show only the
    // widening's effect.
    return [seen, widen, closeWith](HWND dialog) {
        std::vector<HWND> labels, values;
        ReadRows(dialog, &labels, &values);
        for (HWND label : labels) {
            seen->labels.push_back(WindowText(label));
            seen->labelRects.push_back(ClientRectOf(dialog, label));
        }
        for (HWND value : values) {
            seen->values.push_back(WindowText(value));
            seen->valueRects.push_back(ClientRectOf(dialog, value));
            seen->readOnly.push_back((GetWindowLongPtrW(value, GWL_STYLE) & ES_READONLY) != 0);
        }
        seen->templateValue = ClientRectOf(dialog, GetDlgItem(dialog, IDC_PROP_VALUE_TEMPLATE));
        GetWindowRect(dialog, &seen->window);
        seen->ok = ClientRectOf(dialog, GetDlgItem(dialog, IDOK));

        if (!values.empty()) {
            HDC dc = CreateCompatibleDC(nullptr);
            // Read-only edits are coloured through WM_CTLCOLORSTATIC. The test sends it itself
            // with a scratch DC to see which brush comes back and which text colour the handler
            // sets on the DC.
            const LRESULT brush = SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                               reinterpret_cast<LPARAM>(values[0]));
            seen->whiteBrush = reinterpret_cast<HBRUSH>(brush) == GetStockObject(WHITE_BRUSH);
            seen->textColor = GetTextColor(dc);
            DeleteDC(dc);
        }
        MINMAXINFO info = {};
        SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        seen->minimum = info.ptMinTrackSize;

        if (widen) {
            const RECT& w = seen->window;
            // Moves the dialog to 150,120 and widens it by widen while keeping its height. The
            // placement tests expect this exact spot back later.
            SetWindowPos(dialog, nullptr, 150, 120, w.right - w.left + widen, w.bottom - w.top, SWP_NOZORDER);
            seen->widenedBy = widen;
            for (HWND value : values)
                seen->valueRectsAfter.push_back(ClientRectOf(dialog, value));
            seen->okAfter = ClientRectOf(dialog, GetDlgItem(dialog, IDOK));
        }
        PressButton(dialog, closeWith);
    };
}

TEST_F(DialogsTest, PropertiesShowEveryColumnInDefinitionOrder)
{
    Start();
    // Display order and visibility of the list do not matter.
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, kColPublisher, 0);
    int order[kComputerReportColumnCount];
    for (int i = 0; i < kComputerReportColumnCount; ++i)
        order[i] = kComputerReportColumnCount - 1 - i;
    SendMessageW(W().List(), LVM_SETCOLUMNORDERARRAY, kComputerReportColumnCount, reinterpret_cast<LPARAM>(order));
    // The row is found by name, since the list's sort order is not assumed.
    int row = 0;
    for (; row < W().Rows(); ++row)
        if (W().Cell(row, 0) == L"Setup")
            break;
    W().Select({row});

    PropertiesSeen seen;
    {
        DialogDriver driver(ActOn(L"Properties", ReadProperties(&seen, 0, IDOK)));
        W().Command(IDM_PROPERTIES);
        ASSERT_TRUE(driver.Saw(L"Properties"));
    }
    // The Computer row is a list of several computers' only.
    ASSERT_EQ(seen.labels.size(), static_cast<size_t>(kChannelColumnCount));
    ASSERT_EQ(seen.values.size(), static_cast<size_t>(kChannelColumnCount));
    ReportItem* item = nullptr;
    ASSERT_TRUE(W().Window().ChannelList().RowItem(row, &item));
    wchar_t buffer[kReportTextChars];
    int widestLabel = 0;
    for (int c = 0; c < kChannelColumnCount; ++c) {
        // Each label is the column title followed by ':'. Each value is the report's cell text for
        // that item, and every value box is read-only.
        EXPECT_EQ(seen.labels[c], std::wstring(Report().Column(c).titleText) + L":");
        EXPECT_EQ(seen.values[c], Report().CellText(item, c, buffer));
        EXPECT_TRUE(seen.readOnly[c]);
        // Labels share one width; the value boxes start after them and end
        // where the template's box ends.
        EXPECT_EQ(seen.labelRects[c].right - seen.labelRects[c].left,
                  seen.labelRects[0].right - seen.labelRects[0].left);
        EXPECT_EQ(seen.valueRects[c].right, seen.templateValue.right);
        EXPECT_LT(seen.labelRects[c].right, seen.valueRects[c].left + 1);
        if (c > 0) {
            EXPECT_GT(seen.valueRects[c].top, seen.valueRects[c - 1].top);
        }
        // Holds the last label's width. Since all widths are equal, this is also the widest.
        widestLabel = seen.labelRects[c].right - seen.labelRects[c].left;
    }
    EXPECT_GT(widestLabel, 0);
    EXPECT_EQ(seen.values[kColPublisher], L"Quillwort-Installer");
    EXPECT_TRUE(seen.whiteBrush);
    // Value boxes get a white brush and dark blue text, RGB(0, 0, 192).
    EXPECT_EQ(seen.textColor, RGB(0, 0, 192));
    EXPECT_EQ(seen.minimum.x, 100);
    EXPECT_EQ(seen.minimum.y, 100);
    // The OK button sits 6 pixels above the bottom of the client area.
    EXPECT_GT(seen.ok.top, seen.valueRects.back().bottom);
    // After the dialog closes, focus is back on the main list.
    EXPECT_EQ(GetFocus(), W().List());
}

TEST_F(DialogsTest, PropertiesResizeAndRememberPlacement)
{
    // Without saving, the placement is still kept within the run. The second open comes back at
    // the moved place and the wider size, even though the first was closed with Cancel.
    Start();
    W().Select({0});
    PropertiesSeen first;
    {
        // Closed with Escape (IDCANCEL) after being moved and widened.
        DialogDriver driver(ActOn(L"Properties", ReadProperties(&first, 120, IDCANCEL)));
        W().Command(IDM_PROPERTIES);
        ASSERT_TRUE(driver.Saw(L"Properties"));
    }
    ASSERT_EQ(first.valueRectsAfter.size(), first.valueRects.size());
    for (size_t i = 0; i < first.valueRects.size(); ++i) {
        // Widening stretches each value box to the right by the same 120 pixels, with its left
        // edge fixed. OK moves right by 120 without moving up or down.
        EXPECT_EQ(first.valueRectsAfter[i].left, first.valueRects[i].left);
        EXPECT_EQ(first.valueRectsAfter[i].right, first.valueRects[i].right + 120);
    }
    EXPECT_EQ(first.okAfter.left, first.ok.left + 120);
    EXPECT_EQ(first.okAfter.top, first.ok.top);

    PropertiesSeen second;
    {
        DialogDriver driver(ActOn(L"Properties", ReadProperties(&second, 0, IDOK)));
        W().Command(IDM_PROPERTIES);
        ASSERT_TRUE(driver.Saw(L"Properties"));
    }
    EXPECT_EQ(second.window.left, 150);
    EXPECT_EQ(second.window.top, 120);
    EXPECT_EQ(second.window.right - second.window.left, first.window.right - first.window.left + 120);
}

TEST_F(DialogsTest, PropertiesPlacementSurvivesRestart)
{
    // The empty command line lets settings be saved and loaded, so the placement outlives the
    // first window.
    Start(L"");
    W().Select({0});
    PropertiesSeen first;
    {
        DialogDriver driver(ActOn(L"Properties", ReadProperties(&first, 40, IDOK)));
        W().Command(IDM_PROPERTIES);
        ASSERT_TRUE(driver.Saw(L"Properties"));
    }
    harness_.reset();
    EXPECT_FALSE(ReadSetting(L"PropertiesPos").empty());

    // A run that never opens the window keeps the stored value.
    const std::wstring stored = ReadSetting(L"PropertiesPos");
    harness_.reset(new WindowHarness(L""));
    harness_->Pump();
    harness_.reset();
    EXPECT_EQ(ReadSetting(L"PropertiesPos"), stored);

    harness_.reset(new WindowHarness(L""));
    harness_->Pump();
    W().Select({0});
    PropertiesSeen second;
    {
        DialogDriver driver(ActOn(L"Properties", ReadProperties(&second, 0, IDOK)));
        W().Command(IDM_PROPERTIES);
        ASSERT_TRUE(driver.Saw(L"Properties"));
    }
    // The third run, which opens the dialog, finds the position and width stored by the first run.
    EXPECT_EQ(second.window.left, 150);
    EXPECT_EQ(second.window.top, 120);
    EXPECT_EQ(second.window.right - second.window.left, first.window.right - first.window.left + 40);
}

TEST_F(DialogsTest, PropertiesNeedExactlyOneSelectedRow)
{
    Start();
    W().Select({0, 1});
    // With two rows selected, no Properties window may appear. The callback only exists to close
    // one if it did.
    DialogDriver driver(ActOn(L"Properties", [](HWND dialog) { PressButton(dialog, IDOK); }));
    W().Command(IDM_PROPERTIES);
    EXPECT_FALSE(driver.Saw(L"Properties"));
}

// ---- Column Settings ------------------------------------------------------------

struct ListEntry {
    std::wstring text;
    int column;
    bool checked;
};

std::vector<ListEntry> DialogList(HWND dialog)
{
    // Each item's text is a column title, and its lParam is that column's index. Bits 12 to 15 of
    // the state hold the check-box image: 2 means checked and 1 unchecked.
    HWND list = GetDlgItem(dialog, IDC_COLS_LIST);
    std::vector<ListEntry> entries;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = 256;
        item.stateMask = LVIS_STATEIMAGEMASK;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        entries.push_back({text, static_cast<int>(item.lParam), ((item.state & LVIS_STATEIMAGEMASK) >> 12) == 2});
    }
    return entries;
}

void SelectItem(HWND dialog, int index)
{
    HWND list = GetDlgItem(dialog, IDC_COLS_LIST);
    LVITEMW item = {};
    // Selects and focuses the item without deselecting others. That is enough for the dialog to
    // follow it as the current item.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

bool Enabled(HWND dialog, int control)
{
    return IsWindowEnabled(GetDlgItem(dialog, control)) != 0;
}

TEST_F(DialogsTest, ColumnSettingsListsDisplayOrderAndAppliesOnOk)
{
    Start();
    // Publisher hidden and Enabled moved to the front beforehand.
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, kColPublisher, 0);
    int order[kComputerReportColumnCount];
    SendMessageW(W().List(), LVM_GETCOLUMNORDERARRAY, kComputerReportColumnCount, reinterpret_cast<LPARAM>(order));
    std::vector<int> orderList(order, order + kComputerReportColumnCount);
    // Moves Enabled from wherever it is to the front of the display order.
    orderList.erase(std::find(orderList.begin(), orderList.end(), static_cast<int>(kColEnabled)));
    orderList.insert(orderList.begin(), kColEnabled);
    SendMessageW(W().List(), LVM_SETCOLUMNORDERARRAY, kComputerReportColumnCount, reinterpret_cast<LPARAM>(orderList.data()));
    const ColumnState before = ListState();

    std::vector<ListEntry> listed;
    bool upEnabledAtFirst = true, downEnabledAtFirst = false, showEnabledForHidden = false;
    std::wstring widthShown;
    DialogDriver driver(ActOn(L"Column Settings", [&](HWND dialog) {
        listed = DialogList(dialog);
        upEnabledAtFirst = Enabled(dialog, IDC_COLS_MOVE_UP);
        downEnabledAtFirst = Enabled(dialog, IDC_COLS_MOVE_DOWN);
        widthShown = ControlText(dialog, IDC_COLS_WIDTH);
        // A forced Move Up of the first item changes nothing.
        PressButton(dialog, IDC_COLS_MOVE_UP);
        // Publisher: listed unchecked; Show it.
        int publisher = -1;
        for (size_t i = 0; i < listed.size(); ++i)
            if (listed[i].column == kColPublisher)
                publisher = static_cast<int>(i);
        SelectItem(dialog, publisher);
        showEnabledForHidden = Enabled(dialog, IDC_COLS_SHOW) && !Enabled(dialog, IDC_COLS_HIDE);
        PressButton(dialog, IDC_COLS_SHOW);
        // Filename (item 3 in this order): hide it, then move the item 2 up.
        SelectItem(dialog, 3);
        PressButton(dialog, IDC_COLS_HIDE);
        SelectItem(dialog, 2);
        PressButton(dialog, IDC_COLS_MOVE_UP);
        // Channel name (now item 2) gets 250; out-of-range widths are ignored.
        SelectItem(dialog, 2);
        // 0 and 1000 fall outside the accepted range and are dropped, so only the 250 takes
        // effect.
        SetDlgItemTextW(dialog, IDC_COLS_WIDTH, L"0");
        SetDlgItemTextW(dialog, IDC_COLS_WIDTH, L"1000");
        SetDlgItemTextW(dialog, IDC_COLS_WIDTH, L"250");
        PressButton(dialog, IDOK);
    }));
    W().Command(IDM_CHOOSE_COLUMNS);
    ASSERT_TRUE(driver.Saw(L"Column Settings"));

    ASSERT_EQ(listed.size(), static_cast<size_t>(kComputerReportColumnCount));
    for (size_t i = 0; i < listed.size(); ++i) {
        const int c = listed[i].column;
        // The dialog lists columns in the list's current display order.
        EXPECT_EQ(before.entries[c].position, static_cast<int>(i));
        EXPECT_EQ(listed[i].text, Report().Column(c).titleText);
        // Checked means shown: every column except the hidden Publisher and those from kColAccess
        // on.
        EXPECT_EQ(listed[i].checked, c != kColPublisher && c < kColAccess) << c;
    }
    EXPECT_EQ(listed[0].column, kColEnabled);
    EXPECT_FALSE(upEnabledAtFirst);
    EXPECT_TRUE(downEnabledAtFirst);
    // The first item starts selected, so the width box shows the width of Enabled.
    EXPECT_EQ(widthShown, std::to_wstring(before.entries[kColEnabled].width));
    EXPECT_TRUE(showEnabledForHidden);

    const ColumnState after = ListState();
    // Items 0..3 before: Enabled, Channel Name, Publisher, Filename; Publisher moved above Channel Name.
    EXPECT_EQ(after.entries[kColEnabled].position, 0);
    EXPECT_EQ(after.entries[kColPublisher].position, 1);
    EXPECT_EQ(after.entries[kColChannelName].position, 2);
    EXPECT_EQ(after.entries[kColFilename].position, 3);
    EXPECT_EQ(after.entries[kColFilename].width, 0);
    EXPECT_EQ(after.entries[kColPublisher].width, Report().Column(kColPublisher).defaultWidth);
    EXPECT_EQ(after.entries[kColChannelName].width, 250);
    EXPECT_EQ(GetFocus(), W().List());
}

TEST_F(DialogsTest, ColumnSettingsCancelLeavesEverything)
{
    Start();
    const ColumnState before = ListState();
    // Hide, move, a typed width and even Default are all discarded by Cancel.
    DialogDriver driver(ActOn(L"Column Settings", [](HWND dialog) {
        SelectItem(dialog, 4);
        PressButton(dialog, IDC_COLS_HIDE);
        PressButton(dialog, IDC_COLS_MOVE_DOWN);
        SelectItem(dialog, 1);
        SetDlgItemTextW(dialog, IDC_COLS_WIDTH, L"333");
        PressButton(dialog, IDC_COLS_DEFAULT);
        PressButton(dialog, IDCANCEL);
    }));
    W().Command(IDM_CHOOSE_COLUMNS);
    ASSERT_TRUE(driver.Saw(L"Column Settings"));
    const ColumnState after = ListState();
    for (int c = 0; c < kComputerReportColumnCount; ++c) {
        EXPECT_EQ(after.entries[c].width, before.entries[c].width) << c;
        EXPECT_EQ(after.entries[c].position, before.entries[c].position) << c;
    }
}

TEST_F(DialogsTest, ColumnSettingsDefaultRestoresOrderAndWidths)
{
    Start();
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, kColPublisher, 0);
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, kColChannelName, 33);
    int order[kComputerReportColumnCount];
    // Rotates the display order so that column 5 comes first and none is in its default place.
    for (int i = 0; i < kComputerReportColumnCount; ++i)
        order[i] = (i + 5) % kComputerReportColumnCount;
    SendMessageW(W().List(), LVM_SETCOLUMNORDERARRAY, kComputerReportColumnCount, reinterpret_cast<LPARAM>(order));

    std::vector<ListEntry> afterDefault;
    DialogDriver driver(ActOn(L"Column Settings", [&](HWND dialog) {
        // The last item cannot move down.
        SelectItem(dialog, kComputerReportColumnCount - 1);
        const bool downEnabled = Enabled(dialog, IDC_COLS_MOVE_DOWN);
        EXPECT_FALSE(downEnabled);
        PressButton(dialog, IDC_COLS_DEFAULT);
        afterDefault = DialogList(dialog);
        PressButton(dialog, IDOK);
    }));
    W().Command(IDM_CHOOSE_COLUMNS);
    ASSERT_TRUE(driver.Saw(L"Column Settings"));
    ASSERT_EQ(afterDefault.size(), static_cast<size_t>(kComputerReportColumnCount));
    const ColumnState after = ListState();
    for (int c = 0; c < kComputerReportColumnCount; ++c) {
        // Default lists the columns in definition order and checks those before kColAccess. OK
        // then applies that order and every default width.
        EXPECT_EQ(afterDefault[c].column, c);
        // Access, Level and Keywords are hidden by default.
        EXPECT_EQ(afterDefault[c].checked, c < kColAccess) << c;
        EXPECT_EQ(after.entries[c].position, c);
        EXPECT_EQ(after.entries[c].width, Report().Column(c).defaultWidth) << c;
    }
}

TEST_F(DialogsTest, ColumnSettingsReappliesVisibleColumnsQuickFilter)
{
    Start();
    // Filter on visible columns only, for a text that only the publisher has.
    AppSettings& settings = W().Window().Settings();
    settings.useQuickFilter = 1;
    wcscpy(settings.quickFilter.text, L"Quillwort");
    settings.quickFilter.columnsMode = QuickFilterParams::kColumnsVisible;
    settings.quickFilter.findMode = QuickFilterParams::kFindOneString;
    // The pane gets the same filter as the settings, and the changed-filter message runs it. Only
    // the Setup row matches, through its publisher.
    W().Window().Pane().params = settings.quickFilter;
    SendMessageW(W().Handle(), MsgQuickFilterChanged, 0, 0);
    W().Pump();
    ASSERT_EQ(W().Rows(), 1);

    DialogDriver driver(ActOn(L"Column Settings", [](HWND dialog) {
        std::vector<ListEntry> entries = DialogList(dialog);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].column == kColPublisher)
                SelectItem(dialog, static_cast<int>(i));
        // Hiding Publisher and pressing OK runs the visible-columns filter again, now without the
        // one column that matched.
        PressButton(dialog, IDC_COLS_HIDE);
        PressButton(dialog, IDOK);
    }));
    W().Command(IDM_CHOOSE_COLUMNS);
    ASSERT_TRUE(driver.Saw(L"Column Settings"));
    // The publisher is no longer visible, so nothing matches.
    EXPECT_EQ(W().Rows(), 0);
}

}  // namespace
