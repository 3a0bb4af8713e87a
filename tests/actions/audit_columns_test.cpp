// Access, Level and Keywords through the real main window on the stand-in
// service: the texts in the list, hidden by default and in settings files
// written before they existed, and their orderings.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

// Access strings as Windows ships them for these channels.
const char kApplicationSddl[] =
    "O:BAG:SYD:(A;;0xf0007;;;SY)(A;;0x7;;;BA)(A;;0x7;;;SO)(A;;0x3;;;IU)(A;;0x3;;;SU)(A;;0x3;;;S-1-5-3)"
    "(A;;0x3;;;S-1-5-33)(A;;0x1;;;S-1-5-32-573)";
// Ownership and access entries stay as literal text, since the Access column must show them
// exactly as stored.
const char kSecuritySddl[] = "O:BAG:SYD:(A;;0xf0005;;;SY)(A;;0x5;;;BA)(A;;0x1;;;S-1-5-32-573)";
const char kPowerShellSddl[] =
    "O:BAG:SYD:(A;;0x2;;;S-1-15-2-1)(A;;0x2;;;S-1-15-3-1024-3153509613-960666767-3724611135-2725662640-"
    "12138253-543910227-1950414635-4190290187)(A;;0xf0007;;;SY)(A;;0x7;;;BA)(A;;0x7;;;SO)(A;;0x3;;;IU)"
    "(A;;0x3;;;SU)(A;;0x3;;;S-1-5-3)(A;;0x3;;;S-1-5-33)(A;;0x1;;;S-1-5-32-573)";

// Five channels: two classic ones, two with level and keywords, and one whose configuration cannot
// be opened (openConfigError 5); missing columns take the service's defaults.
const std::vector<StateRow> kChannels = {
    {{"name", "Application"}, {"classic", "1"}, {"access", kApplicationSddl}},
    {{"name", "Microsoft-Windows-Kernel-PnP/Configuration"},
     {"access", kApplicationSddl},
     {"level", "4"},
     {"keywords", "0x8000000000000000"}},
    {{"name", "Microsoft-Windows-PowerShell/Operational"},
     {"access", kPowerShellSddl},
     {"level", "5"},
     {"keywords", "0"}},
    {{"name", "Security"}, {"classic", "1"}, {"access", kSecuritySddl}, {"level", "0"}, {"keywords", "0xFFFFFFFFFFFFFFFF"}},
    {{"name", "Unreadable/Operational"}, {"access", kSecuritySddl}, {"level", "2"}, {"keywords", "1"},
     {"openConfigError", "5"}},
};

// Each test gets its own folder and starts and ends without a settings file; the harness is reset
// before the file is removed, so a window that writes its settings on closing does so first.
class AuditColumnsTest : public ::testing::Test {
protected:
    AuditColumnsTest() : folder_(L"audit") { RemoveSettingsFile(); }
    ~AuditColumnsTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    // The tests that write a settings file pass an empty command line instead of this default.
    void Start(const wchar_t* commandLine = L"/nosaveload")
    {
        ASSERT_TRUE(UseStateRows(folder_, kChannels));
        harness_.reset(new WindowHarness(commandLine));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();
    }

    WindowHarness& W() { return *harness_; }

    // A width of 0 is how the tests tell a hidden column.
    int Width(int column) { return static_cast<int>(SendMessageW(W().List(), LVM_GETCOLUMNWIDTH, column, 0)); }

    std::wstring Header(int column)
    {
        wchar_t title[64] = {};
        LVCOLUMNW lvc = {};
        lvc.mask = LVCF_TEXT;
        lvc.pszText = title;
        lvc.cchTextMax = 64;
        SendMessageW(W().List(), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&lvc));
        return title;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

// Keywords "0" is shown with 16 hex digits, the classic Application has empty Level and Keywords,
// and the channel whose configuration cannot be opened shows all three cells empty.
TEST_F(AuditColumnsTest, CellsHoldTheServiceValuesAndTheColumnsStartHidden)
{
    Start();
    ASSERT_EQ(W().Rows(), 5);
    const std::vector<std::wstring> names = W().Column(kColChannelName);
    struct {
        const wchar_t* name;
        std::string access;
        const wchar_t* level;
        const wchar_t* keywords;
    } const expected[] = {
        {L"Application", kApplicationSddl, L"", L""},
        {L"Microsoft-Windows-Kernel-PnP/Configuration", kApplicationSddl, L"4", L"0x8000000000000000"},
        {L"Microsoft-Windows-PowerShell/Operational", kPowerShellSddl, L"5", L"0x0000000000000000"},
        {L"Security", kSecuritySddl, L"0", L"0xFFFFFFFFFFFFFFFF"},
        {L"Unreadable/Operational", "", L"", L""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(ToUtf8(e.name));
        int row = -1;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == e.name)
                row = static_cast<int>(i);
        ASSERT_GE(row, 0);
        EXPECT_EQ(W().Cell(row, kColAccess), FromUtf8(e.access));
        EXPECT_EQ(W().Cell(row, kColLevel), e.level);
        EXPECT_EQ(W().Cell(row, kColKeywords), e.keywords);
    }
    EXPECT_EQ(Header(kColAccess), L"Access");
    EXPECT_EQ(Header(kColLevel), L"Level");
    EXPECT_EQ(Header(kColKeywords), L"Keywords");
    // Width is 0 exactly for the three new columns from kColAccess on and non-zero for every
    // earlier one.
    for (int column = 0; column < kChannelColumnCount; ++column)
        EXPECT_EQ(Width(column) == 0, column >= kColAccess) << column;
}

TEST_F(AuditColumnsTest, ASettingsFileFromBeforeKeepsItsSeventeenColumns)
{
    // 17 columns in reverse order, all visible, as an earlier version wrote them.
    std::vector<std::pair<int, int>> old;
    // The loop makes kColAccess entries, 17: column c gets width 60 + c and place 16 - c, so
    // column 0 comes last.
    for (int column = 0; column < kColAccess; ++column)
        old.push_back({60 + column, kColAccess - 1 - column});
    WriteSetting(L"Columns", ColumnsValue(old).c_str());
    Start(L"");
    for (int column = 0; column < kColAccess; ++column)
        EXPECT_EQ(Width(column), 60 + column) << column;
    for (int column = kColAccess; column < kChannelColumnCount; ++column)
        EXPECT_EQ(Width(column), 0) << column;
    ReportModel& report = W().Window().Channels();
    report.BuildExportColumns();
    ASSERT_EQ(report.ExportColumnCount(), 17);
    EXPECT_EQ(report.ExportColumn(0), kColFullPath);
    EXPECT_EQ(report.ExportColumn(16), kColChannelName);

    W().Close();
    std::vector<std::pair<int, int>> saved = old;
    // The file is expected back with each column from kColAccess up to kComputerReportColumnCount
    // appended at width 0 and with its own index as place.
    for (int column = kColAccess; column < kComputerReportColumnCount; ++column)
        saved.push_back({0, column});
    EXPECT_EQ(ReadSetting(L"Columns"), ColumnsValue(saved)) << "written back with the new three hidden";
}

TEST_F(AuditColumnsTest, ShownColumnsComeBackWithTheirPlaceAndWidth)
{
    // A settings file of the twenty columns there were then.
    std::vector<std::pair<int, int>> layout;
    // Columns below kColAccess get width 0, the rest 90 + index, so Level's expected width 108 is
    // 90 + 18.
    for (int column = 0; column <= kColKeywords; ++column)
        layout.push_back({column < kColAccess ? 0 : 90 + column, column});
    layout[kColChannelName].first = 150;
    // Keywords moves to place 1, Access to the last place 19 and Publisher to 17; among the
    // visible columns the export then follows place order: channel name, Keywords, Level, Access.
    layout[kColKeywords].second = 1;
    layout[kColAccess].second = 19;
    layout[kColPublisher].second = 17;
    WriteSetting(L"Columns", ColumnsValue(layout).c_str());
    Start(L"");
    ReportModel& report = W().Window().Channels();
    report.BuildExportColumns();
    ASSERT_EQ(report.ExportColumnCount(), 4);
    EXPECT_EQ(report.ExportColumn(0), kColChannelName);
    EXPECT_EQ(report.ExportColumn(1), kColKeywords);
    EXPECT_EQ(report.ExportColumn(2), kColLevel);
    EXPECT_EQ(report.ExportColumn(3), kColAccess);
    EXPECT_EQ(Width(kColLevel), 108);
}

// Level as a number and Keywords as an unsigned number, absent values first;
// Access as text.
TEST(AuditColumnOrder, NumbersUnsignedMasksAndText)
{
    // A level or keywords of -1 means absent; keywords values are set on the records afterwards,
    // since ~0 and 0x8000000000000000 do not fit as positive long long.
    auto make = [](const wchar_t* access, long long level, long long keywords) {
        ChannelRecord r;
        InitChannelRecord(&r);
        r.configRead = 1;
        r.access = access;
        r.levelPresent = level >= 0;
        r.level = level >= 0 ? static_cast<uint32_t>(level) : 0;
        r.keywordsPresent = keywords != -1;
        return r;
    };
    ChannelRecord absent = make(L"", -1, -1);
    ChannelRecord low = make(L"O:BAG:SYD:(A;;0x1;;;BA)", 0, 1);
    low.keywords = 1;
    ChannelRecord high = make(L"o:bag:syd:(A;;0x7;;;SY)", 10, 0);
    high.keywords = 0x8000000000000000ULL;
    // 4294967295 is the largest 32-bit level, checked as greater than 10.
    ChannelRecord highest = make(L"", 4294967295LL, 0);
    highest.keywords = ~0ULL;
    struct {
        int column;
        const ChannelRecord* a;
        const ChannelRecord* b;
        int order;
    } const cases[] = {
        {kColLevel, &absent, &low, -1},
        {kColLevel, &low, &high, -1},
        {kColLevel, &highest, &high, 1},
        {kColLevel, &low, &low, 0},
        {kColKeywords, &absent, &low, -1},
        {kColKeywords, &low, &high, -1},
        {kColKeywords, &high, &highest, -1},
        {kColKeywords, &highest, &absent, 1},
        {kColAccess, &low, &high, kCompareByText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a->Compare(c.column, c.b), c.order) << c.column;
}

}  // namespace
