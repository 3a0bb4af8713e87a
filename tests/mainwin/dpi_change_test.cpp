// The main window following WM_DPICHANGED as when it moves to a monitor of
// another scaling: every scaled piece made anew for the new DPI, the
// window in the suggested rectangle, and back again without drift; the
// settings file keeps 96-DPI column widths whatever the DPI.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "channels/computer_report.h"
#include "dpi_measure.h"
#include "resources/resource.h"
#include "util/dpi.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/list_window.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

ChannelSpec Channel(const wchar_t* name)
{
    ChannelSpec spec;
    spec.name = name;
    spec.records = L"3";
    return spec;
}

// Within a pixel or two of value at 96 DPI scaled to dpi.
void ExpectScaled(int measured, int base, int baseDpi, int dpi, int slack, const char* what)
{
    EXPECT_NEAR(measured, RescaleForDpi(base, baseDpi, dpi), slack) << what << ": " << base << " at " << baseDpi;
}

class DpiChangeTest : public ::testing::Test {
protected:
    DpiChangeTest() : folder_(L"dpichange") { RemoveSettingsFile(); }
    ~DpiChangeTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    void Start(const wchar_t* commandLine = L"/nosaveload")
    {
        ASSERT_TRUE(UseState(folder_, {Channel(L"Application"), Channel(L"Security"), Channel(L"System")}));
        harness_.reset(new WindowHarness(commandLine));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Settle();
        ASSERT_EQ(harness_->Rows(), 3);
    }

    WindowHarness& W() { return *harness_; }

    // WM_DPICHANGED with the window's rectangle grown by the same factor.
    RECT ChangeDpi(int from, int to)
    {
        RECT rect = {};
        GetWindowRect(W().Handle(), &rect);
        RECT suggested = {rect.left, rect.top, rect.left + RescaleForDpi(rect.right - rect.left, from, to),
                          rect.top + RescaleForDpi(rect.bottom - rect.top, from, to)};
        SendMessageW(W().Handle(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        W().Settle();
        return suggested;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

TEST_F(DpiChangeTest, EverythingScalesToTheNewDpiAndBack)
{
    Start();
    W().Command(IDM_USE_QUICK_FILTER);
    // Every channel name holds a "t".
    SetDlgItemTextW(W().Window().PaneWindow(), IDC_QF_TEXT, L"t");
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(211, 0));
    W().Settle();
    W().Select({0});
    const int commands[] = {IDM_DISABLE_CHANNELS, IDM_ENABLE_CHANNELS, IDM_SAVE_SELECTED, IDM_REFRESH,
                            IDM_COPY_SELECTED,    IDM_PROPERTIES,      IDM_FIND,          IDM_EXIT};
    std::vector<bool> enabled;
    for (int command : commands)
        enabled.push_back(W().ButtonEnabled(command));
    const WindowMeasures before = MeasureWindow(W().Window());
    const int from = before.dpi;
    ASSERT_EQ(from, SystemDpi());
    const int to = from * 3 / 2;

    const RECT suggested = ChangeDpi(from, to);
    const WindowMeasures after = MeasureWindow(W().Window());
    EXPECT_EQ(after.dpi, to);
    EXPECT_EQ(after.window.right - after.window.left, suggested.right - suggested.left);
    EXPECT_EQ(after.window.bottom - after.window.top, suggested.bottom - suggested.top);
    ASSERT_EQ(after.columns.size(), before.columns.size());
    for (size_t c = 0; c < before.columns.size(); ++c)
        EXPECT_EQ(after.columns[c], RescaleForDpi(before.columns[c], from, to)) << "column " << c;
    ExpectScaled(after.rowHeight, before.rowHeight, from, to, 2, "row height");
    ExpectScaled(after.rowImage, before.rowImage, from, to, 0, "row images");
    ExpectScaled(after.buttonWidth, before.buttonWidth, from, to, 1, "button width");
    ExpectScaled(after.buttonHeight, before.buttonHeight, from, to, 1, "button height");
    ExpectScaled(after.fontHeight, before.fontHeight, from, to, 2, "font height");
    ExpectScaled(after.statusEdges[0], before.statusEdges[0], from, to, 0, "status part");
    // The bar's own margins follow the system's DPI here; the real scaling
    // is measured by dpi_e2e.py.
    EXPECT_GT(after.statusHeight, before.statusHeight);
    EXPECT_NEAR(after.textWidth, before.textWidth * 1.5, before.textWidth * 0.1) << "text in the larger font";
    EXPECT_EQ(after.toolbarImage, from == kBaseDpi ? 24 : after.toolbarImage);
    EXPECT_GT(after.toolbarHeight, before.toolbarHeight);

    // Rebuilt, not reset: the quick filter text, the commands' states, the rows.
    EXPECT_EQ(ControlText(W().Window().PaneWindow(), IDC_QF_TEXT), L"t");
    EXPECT_GT(after.paneHeight, 0);
    for (size_t i = 0; i < enabled.size(); ++i)
        EXPECT_EQ(W().ButtonEnabled(commands[i]), enabled[i]) << commands[i];
    EXPECT_TRUE(enabled[5]) << "one row selected: Properties";
    EXPECT_EQ(W().Rows(), 3);
    HWND tips = reinterpret_cast<HWND>(SendMessageW(W().Window().Toolbar().Handle(), TB_GETTOOLTIPS, 0, 0));
    EXPECT_NE(tips, nullptr);

    ChangeDpi(to, from);
    const WindowMeasures back = MeasureWindow(W().Window());
    EXPECT_EQ(back.columns, before.columns);
    EXPECT_EQ(back.rowHeight, before.rowHeight);
    EXPECT_EQ(back.rowImage, before.rowImage);
    EXPECT_EQ(back.buttonWidth, before.buttonWidth);
    EXPECT_EQ(back.buttonHeight, before.buttonHeight);
    EXPECT_EQ(back.toolbarImage, before.toolbarImage);
    EXPECT_EQ(back.toolbarHeight, before.toolbarHeight);
    EXPECT_EQ(back.fontHeight, before.fontHeight);
    EXPECT_EQ(back.textWidth, before.textWidth);
    EXPECT_EQ(back.statusHeight, before.statusHeight);
    EXPECT_EQ(back.statusEdges[1], before.statusEdges[1]);
    EXPECT_EQ(back.paneHeight, before.paneHeight);
}

TEST_F(DpiChangeTest, ChosenFontKeepsItsHeightAt96DpiAndScales)
{
    Start();
    AppSettings& settings = W().Window().Settings();
    wcscpy(settings.mainFont.lfFaceName, L"Courier New");
    settings.mainFont.lfHeight = -14;
    W().Window().ApplyListFont();
    const int from = W().Window().Dpi();
    ChangeDpi(from, 192);
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(W().List(), WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -28);
    EXPECT_EQ(settings.mainFont.lfHeight, -14) << "the setting stays in 96-DPI units";
}

// The Columns value of the settings file as (width, position) pairs.
std::vector<int> StoredWidths()
{
    const std::wstring hex = ReadSetting(L"Columns");
    std::vector<int> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back(static_cast<int>(wcstol(hex.substr(i, 2).c_str(), nullptr, 16)));
    std::vector<int> widths;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        widths.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return widths;
}

TEST_F(DpiChangeTest, SettingsKeepColumnWidthsIn96DpiUnits)
{
    // The layout saved at the system DPI...
    Start(L"");
    const int dpi = W().Window().Dpi();
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(ScaleToDpi(200, dpi), 0));
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, 2, 0);
    W().Close();
    const std::vector<int> atSystemDpi = StoredWidths();
    // The window's list has the Computer column of a list of several too.
    ASSERT_EQ(atSystemDpi.size(), static_cast<size_t>(kComputerReportColumnCount));
    EXPECT_EQ(atSystemDpi[1], 200);
    EXPECT_EQ(atSystemDpi[2], 0);
    for (int c = 3; c < kChannelColumnCount; ++c)
        EXPECT_EQ(atSystemDpi[c], kChannelColumns[c].defaultWidth) << c;
    EXPECT_EQ(atSystemDpi[kColComputer], 0) << "hidden for one computer";

    // ...and the same layout made and saved at twice the DPI, are one file.
    RemoveSettingsFile();
    Start(L"");
    ChangeDpi(dpi, 2 * dpi);
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(ScaleToDpi(200, 2 * dpi), 0));
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, 2, 0);
    W().Close();
    EXPECT_EQ(StoredWidths(), atSystemDpi);

    // Read back at the system DPI: the widths in its pixels.
    Start(L"");
    EXPECT_EQ(static_cast<int>(SendMessageW(W().List(), LVM_GETCOLUMNWIDTH, 1, 0)), ScaleToDpi(200, dpi));
    EXPECT_EQ(static_cast<int>(SendMessageW(W().List(), LVM_GETCOLUMNWIDTH, 2, 0)), 0);
    EXPECT_EQ(static_cast<int>(SendMessageW(W().List(), LVM_GETCOLUMNWIDTH, 0, 0)),
              ScaleToDpi(kChannelColumns[0].defaultWidth, dpi));
}

}  // namespace
