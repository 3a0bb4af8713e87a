// Column widths of the settings file (96-DPI units) on a real list view at
// another DPI: scaled on load and back on save, out-of-range values kept
// out of the list as at 96 DPI, and the export without a list unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "report/ui/report_list.h"
#include "settings/config_store.h"
#include "util/dpi.h"
#include "tests/support/files.h"
#include "tests/support/list_window.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

std::vector<ColumnEntry> Defaults()
{
    std::vector<ColumnEntry> entries;
    for (int i = 0; i < kChannelColumnCount; ++i)
        entries.push_back(ColumnEntry{static_cast<int16_t>(kChannelColumns[i].defaultWidth), static_cast<int16_t>(i)});
    return entries;
}

void Store(const std::wstring& path, std::vector<ColumnEntry> entries)
{
    ConfigStore save(ConfigStore::Save, path.c_str());
    save.BlobValue(L"Columns", entries.data(), static_cast<int>(entries.size() * sizeof(ColumnEntry)));
}

void LoadOrSave(ReportModel& report, const std::wstring& path, ConfigStore::Mode mode)
{
    ConfigStore store(mode, path.c_str());
    report.LoadSaveColumns(store);
}

int Width(HWND list, int column)
{
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

TEST(ColumnWidthsAtDpi, LoadScalesSaveUnscalesAndOutOfRangeStaysOut)
{
    TestFolder folder(L"columndpi");
    const std::wstring path = folder.File(L"columns.cfg");
    std::vector<ColumnEntry> stored = Defaults();
    stored[0].width = 1999;  // the largest width applied
    stored[1].width = 2000;  // too large: the list keeps its own
    stored[2].width = 0;     // hidden
    stored[3].width = 77;
    stored[4].width = -5;    // negative: the list keeps its own
    Store(path, stored);

    ListWindow window;
    ChannelReport report;
    report.Init();
    ReportList list(report);
    window.Bind(list);
    report.SetDpi(192);
    list.InsertColumns();
    EXPECT_EQ(Width(window.List(), 5), 2 * kChannelColumns[5].defaultWidth) << "defaults at 192 DPI";
    EXPECT_EQ(report.DefaultColumnWidth(5), 2 * kChannelColumns[5].defaultWidth);

    LoadOrSave(report, path, ConfigStore::Load);
    EXPECT_EQ(Width(window.List(), 0), 3998);
    EXPECT_EQ(Width(window.List(), 1), 2 * kChannelColumns[1].defaultWidth);
    EXPECT_EQ(Width(window.List(), 2), 0);
    EXPECT_EQ(Width(window.List(), 3), 154);
    EXPECT_EQ(Width(window.List(), 4), 2 * kChannelColumns[4].defaultWidth);

    // Saved from 192 DPI: what a 96-DPI list of the same layout saves.
    SendMessageW(window.List(), LVM_SETCOLUMNWIDTH, 6, MAKELPARAM(1, 0));
    LoadOrSave(report, path, ConfigStore::Save);
    ChannelReport reader;
    reader.Init();
    LoadOrSave(reader, path, ConfigStore::Load);
    const ColumnEntry* saved = reader.State().entries;
    EXPECT_EQ(saved[0].width, 1999);
    EXPECT_EQ(saved[1].width, kChannelColumns[1].defaultWidth);
    EXPECT_EQ(saved[2].width, 0);
    EXPECT_EQ(saved[3].width, 77);
    EXPECT_EQ(saved[6].width, 1) << "a narrow column stays shown";
    for (int c = 7; c < kChannelColumnCount; ++c)
        EXPECT_EQ(saved[c].width, kChannelColumns[c].defaultWidth) << c;
}

TEST(ColumnWidthsAtDpi, ExportWithoutAListKeepsTheStoredVisibility)
{
    TestFolder folder(L"columndpi");
    const std::wstring path = folder.File(L"columns.cfg");
    std::vector<ColumnEntry> stored = Defaults();
    stored[1].width = 2000;  // too large for a list, yet shown
    stored[2].width = 0;
    stored[4].width = -5;
    Store(path, stored);
    ChannelReport report;
    report.Init();
    LoadOrSave(report, path, ConfigStore::Load);
    report.BuildExportColumns();
    std::vector<int> order;
    for (int i = 0; i < report.ExportColumnCount(); ++i)
        order.push_back(report.ExportColumn(i));
    std::vector<int> expected;
    // Columns hidden by default (width 0) stay out as well.
    for (int c = 0; c < kChannelColumnCount; ++c)
        if (c != 2 && c != 4 && kChannelColumns[c].defaultWidth != 0)
            expected.push_back(c);
    EXPECT_EQ(order, expected);
}

}  // namespace
