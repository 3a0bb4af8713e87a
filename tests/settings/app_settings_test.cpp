/*
 * Tests for AppSettings, DataSource and LoadSaveSettings. LoadSaveSettings either reads or writes
 * every option through a ConfigStore, and the store's mode decides which. Along the way it calls
 * SettingsHooks, here FakeWindows, for the window placements and for the Columns and Sort keys.
 * Most tests save into a TempFile, check the raw text or key order, then load into a fresh record.
 * Other tests write a file by hand to probe defaults, ranges and odd values. IsMainPlacementUsable
 * and VirtualScreenRect are checked on their own at the end.
 */
#include "settings/app_settings.h"

#include "tests/support/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

// These are the keys a save writes when hooks are given, in file order: the general options, then
// WinPos and PropertiesPos from the placement hooks, then Columns and Sort from LoadSaveColumns.
// With null hooks the save stops after ComputersPaneHeight.
const wchar_t kAllKeys[] =
    L"MarkOddEvenRows,ShowGridLines,SaveFilterIndex,ShowInfoTip,ShowOnlyEnabled,ShowTimeInGMT,"
    L"SaveFileEncoeding,HideChannelsZeroEvents,UseQuickFilter,QuickFilterString,QuickFilterColumnsMode,"
    L"QuickFilterFindMode,MainFont,TrayIcon,ShowOnlyAtRisk,WarnHistoryDays,ParallelReads,ShowComputersPane,"
    L"ComputersPaneHeight,WinPos,PropertiesPos,Columns,Sort";

// Zeroes the record first so that SameBytes compares no leftover stack bytes. The minimized and
// maximized points are set to -1 and -8, so a round trip shows they are carried and not left at
// zero.
WINDOWPLACEMENT MakePlacement(int left, int top, int right, int bottom, UINT showCmd)
{
    WINDOWPLACEMENT placement;
    memset(&placement, 0, sizeof(placement));
    placement.length = sizeof(placement);
    placement.showCmd = showCmd;
    placement.ptMinPosition = {-1, -1};
    placement.ptMaxPosition = {-8, -8};
    placement.rcNormalPosition = {left, top, right, bottom};
    return placement;
}

// Compares byte for byte, for whole records such as LOGFONTW and WINDOWPLACEMENT, so no field can
// be skipped by mistake.
bool SameBytes(const void* a, const void* b, size_t size)
{
    return memcmp(a, b, size) == 0;
}

// Stands in for the main window and the report.
class FakeWindows : public SettingsHooks {
public:
    FakeWindows()
    {
        // Every output byte starts as 0x5C, so a test can tell a setter that received a zeroed
        // placement from one that was never called.
        memset(&mainOut, 0x5C, sizeof(mainOut));
        memset(&propertiesOut, 0x5C, sizeof(propertiesOut));
        memset(&mainIn, 0, sizeof(mainIn));
        memset(&propertiesIn, 0, sizeof(propertiesIn));
    }

    // A save takes the live placement from here. Returning hasMain as 0 means there is no window,
    // and the stored WinPos is then left as it was.
    int MainPlacement(WINDOWPLACEMENT* placement) override
    {
        *placement = mainIn;
        return hasMain;
    }
    // A load hands over the placement read from the file, or a zeroed record when the key is
    // absent. mainLoads counts these calls.
    void SetMainPlacement(const WINDOWPLACEMENT& placement) override
    {
        mainOut = placement;
        ++mainLoads;
    }
    int PropertiesPlacement(WINDOWPLACEMENT* placement) override
    {
        *placement = propertiesIn;
        return hasProperties;
    }
    void SetPropertiesPlacement(const WINDOWPLACEMENT& placement) override
    {
        propertiesOut = placement;
        ++propertiesLoads;
    }
    // One body serves both directions: the store's mode decides whether Columns and Sort are read
    // into these fields or written from them. On load, columnsPresent takes BlobValue's result,
    // which is 0 when Columns is absent or empty, and Sort falls back to 0.
    void LoadSaveColumns(ConfigStore& store) override
    {
        columnsPresent = store.BlobValue(L"Columns", columns, sizeof(columns));
        store.LongValue(L"Sort", &sort, 0);
        ++columnCalls;
    }

    // The placement getters return these flags; set one to 0 to act as if that window does not
    // exist.
    int hasMain = 1;
    int hasProperties = 1;
    WINDOWPLACEMENT mainIn;
    WINDOWPLACEMENT propertiesIn;
    WINDOWPLACEMENT mainOut;
    WINDOWPLACEMENT propertiesOut;
    int mainLoads = 0;
    int propertiesLoads = 0;
    // A save writes these bytes as Columns=96 00 00 00 40 00 01 00. A shorter Columns value on
    // load overwrites only its leading bytes.
    unsigned char columns[8] = {0x96, 0, 0, 0, 0x40, 0, 1, 0};
    // Stays -1 until LoadSaveColumns runs, so a missing call shows.
    int columnsPresent = -1;
    // A save writes this as Sort=4099; a load without a Sort key resets it to 0.
    int sort = 4099;
    int columnCalls = 0;
};

// Every option away from its default.
void SetNonDefaults(AppSettings& settings)
{
    settings.showGridLines = 1;
    settings.showInfoTip = 0;
    settings.markOddEvenRows = 1;
    settings.showTimeInGmt = 1;
    settings.saveFileEncoding = 3;
    settings.showOnlyEnabled = 1;
    settings.hideChannelsZeroEvents = 1;
    settings.trayIcon = 1;
    settings.useQuickFilter = 1;
    // The quotation marks and the comma exercise the quoting of QuickFilterString on save.
    wcscpy(settings.quickFilter.text, L"Microsoft \"Windows\", audit");
    settings.quickFilter.columnsMode = 2;
    settings.quickFilter.findMode = 3;
    // A non-zero height, weight and face make the MainFont round trip compare real bytes, not the
    // all-zero font of a new record.
    settings.mainFont.lfHeight = -15;
    settings.mainFont.lfWeight = 700;
    settings.mainFont.lfCharSet = DEFAULT_CHARSET;
    wcscpy(settings.mainFont.lfFaceName, L"Consolas");
    settings.saveFilterIndex = 8;
    settings.showOnlyAtRisk = 1;
    settings.warnDays = 30;
    settings.parallelReads = 40;
}

// These are the values a missing key leads to. showInfoTip and both quick-filter modes default to
// 1, and parallelReads defaults to 16; the other checked fields default to 0 or an empty string.
void ExpectDefaults(const AppSettings& settings)
{
    EXPECT_EQ(settings.showGridLines, 0);
    EXPECT_EQ(settings.showInfoTip, 1);
    EXPECT_EQ(settings.markOddEvenRows, 0);
    EXPECT_EQ(settings.showTimeInGmt, 0);
    EXPECT_EQ(settings.saveFileEncoding, 0);
    EXPECT_EQ(settings.showOnlyEnabled, 0);
    EXPECT_EQ(settings.hideChannelsZeroEvents, 0);
    EXPECT_EQ(settings.trayIcon, 0);
    EXPECT_EQ(settings.useQuickFilter, 0);
    EXPECT_STREQ(settings.quickFilter.text, L"");
    EXPECT_EQ(settings.quickFilter.columnsMode, 1);
    EXPECT_EQ(settings.quickFilter.findMode, 1);
    EXPECT_EQ(settings.saveFilterIndex, 0);
    EXPECT_EQ(settings.parallelReads, 16);
}

TEST(AppSettings, NewRecordHoldsTheDefaults)
{
    AppSettings settings;
    ExpectDefaults(settings);
    // A new record's font is all zero bytes, unlike the options, which already hold their load
    // defaults.
    LOGFONTW zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_TRUE(SameBytes(&settings.mainFont, &zero, sizeof(zero)));
    EXPECT_EQ(settings.dataSource.mode, DataSource::kLocal);
    EXPECT_STREQ(settings.dataSource.computerName, L"");
    EXPECT_FALSE(settings.dataSource.IsRemote());
}

TEST(DataSource, RemoteNeedsModeAndName)
{
    struct Case {
        int mode;
        const wchar_t* name;
        bool remote;
    };
    // IsRemote needs both mode 2 and a non-empty name. Mode 1 or 0 with a name, or mode 2 with an
    // empty name, is not remote.
    const Case cases[] = {
        {1, L"", false}, {1, L"HOST", false}, {2, L"", false}, {2, L"HOST", true}, {0, L"HOST", false},
    };
    for (const Case& c : cases) {
        DataSource source;
        // Zeroed so that fields the case leaves unset hold no stray bytes.
        memset(&source, 0, sizeof(source));
        source.mode = c.mode;
        wcscpy(source.computerName, c.name);
        EXPECT_EQ(source.IsRemote(), c.remote) << c.mode << " " << c.name;
    }
}

TEST(LoadSaveSettings, MissingFileGivesDefaultsAndCreatesNothing)
{
    TempFile file(L".cfg");
    AppSettings settings;
    SetNonDefaults(settings);
    FakeWindows windows;
    // Loading from a file that does not exist resets every option ExpectDefaults checks, even
    // though the record started non-default.
    LoadSaveSettings(settings, ConfigStore::Load, &windows, file.Path());

    ExpectDefaults(settings);
    // The font is a byte value: absent, it stays as it was.
    EXPECT_STREQ(settings.mainFont.lfFaceName, L"Consolas");
    // Each placement hook still runs once. Both get a zeroed placement since WinPos and
    // PropertiesPos are absent, and the 0x5C fill proves the zeroes were written.
    EXPECT_EQ(windows.mainLoads, 1);
    EXPECT_EQ(windows.propertiesLoads, 1);
    WINDOWPLACEMENT zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_TRUE(SameBytes(&windows.mainOut, &zero, sizeof(zero)));
    EXPECT_TRUE(SameBytes(&windows.propertiesOut, &zero, sizeof(zero)));
    // Columns is absent, so BlobValue returns 0, and Sort falls back to its default of 0.
    EXPECT_EQ(windows.columnCalls, 1);
    EXPECT_EQ(windows.columnsPresent, 0);
    EXPECT_EQ(windows.sort, 0);
    // A load never creates the file.
    EXPECT_FALSE(file.Exists());
}

TEST(LoadSaveSettings, WritesTheKeysInOrder)
{
    TempFile file(L".cfg");
    AppSettings settings;
    FakeWindows windows;
    windows.mainIn = MakePlacement(10, 20, 810, 620, SW_SHOWMAXIMIZED);
    windows.propertiesIn = MakePlacement(30, 40, 530, 440, SW_SHOWNORMAL);
    LoadSaveSettings(settings, ConfigStore::Save, &windows, file.Path());

    // WinPos is the raw WINDOWPLACEMENT in little-endian hex. Length 44 becomes 2C 00 00 00 and
    // SW_SHOWMAXIMIZED becomes 03 00 00 00. The -1 and -8 points become FF and F8 runs, and the
    // rectangle 10, 20, 810, 620 ends as 0A, 14, 2A 03 and 6C 02.
    EXPECT_EQ(file.KeyOrder(), kAllKeys);
    EXPECT_EQ(file.RawValue(L"Columns"), L"96 00 00 00 40 00 01 00");
    EXPECT_EQ(file.RawValue(L"Sort"), L"4099");
    EXPECT_EQ(file.RawValue(L"WinPos"),
              L"2C 00 00 00 00 00 00 00 03 00 00 00 FF FF FF FF FF FF FF FF F8 FF FF FF F8 FF FF FF "
              L"0A 00 00 00 14 00 00 00 2A 03 00 00 6C 02 00 00");
}

TEST(LoadSaveSettings, DefaultRecordFileText)
{
    TempFile file(L".cfg");
    AppSettings settings;
    // With null hooks no WinPos, PropertiesPos, Columns or Sort is written, and a default record
    // produces exactly the text below.
    LoadSaveSettings(settings, ConfigStore::Save, nullptr, file.Path());

    // MainFont is the 92-byte LOGFONTW as hex. 92 pairs joined by 91 spaces make 2 * 92 + 91 = 275
    // characters, all 00 for the zeroed font.
    std::wstring zeroFont = L"00";
    for (int i = 1; i < 92; ++i)
        zeroFont += L" 00";
    ASSERT_EQ(zeroFont.size(), 275u);
    // The expected text also shows defaults that ExpectDefaults leaves out: WarnHistoryDays 7,
    // ShowOnlyAtRisk 0, ShowComputersPane 1 and ComputersPaneHeight 150.
    const std::wstring expected = L"[General]\r\n"
                                  L"MarkOddEvenRows=0\r\n"
                                  L"ShowGridLines=0\r\n"
                                  L"SaveFilterIndex=0\r\n"
                                  L"ShowInfoTip=1\r\n"
                                  L"ShowOnlyEnabled=0\r\n"
                                  L"ShowTimeInGMT=0\r\n"
                                  L"SaveFileEncoeding=0\r\n"
                                  L"HideChannelsZeroEvents=0\r\n"
                                  L"UseQuickFilter=0\r\n"
                                  L"QuickFilterString=\r\n"
                                  L"QuickFilterColumnsMode=1\r\n"
                                  L"QuickFilterFindMode=1\r\n"
                                  L"MainFont=" +
                                  zeroFont +
                                  L"\r\n"
                                  L"TrayIcon=0\r\n"
                                  L"ShowOnlyAtRisk=0\r\n"
                                  L"WarnHistoryDays=7\r\n"
                                  L"ParallelReads=16\r\n"
                                  L"ShowComputersPane=1\r\n"
                                  L"ComputersPaneHeight=150\r\n";
    EXPECT_EQ(file.Text(), expected);
}

TEST(LoadSaveSettings, RoundTripOfEveryOption)
{
    TempFile file(L".cfg");
    AppSettings saved;
    SetNonDefaults(saved);
    FakeWindows out;
    // The main window sits at x = -1800, as on a monitor left of the primary one. Its placement
    // must still come back byte for byte.
    out.mainIn = MakePlacement(-1800, 100, -1000, 700, SW_SHOWNORMAL);
    out.propertiesIn = MakePlacement(30, 40, 530, 440, SW_SHOWNORMAL);
    LoadSaveSettings(saved, ConfigStore::Save, &out, file.Path());
    EXPECT_EQ(file.RawValue(L"MainFont").size(), 275u);

    AppSettings loaded;
    FakeWindows in;
    // Cleared so that the Columns and Sort read back can only come from the file.
    memset(in.columns, 0, sizeof(in.columns));
    in.sort = 0;
    LoadSaveSettings(loaded, ConfigStore::Load, &in, file.Path());

    EXPECT_EQ(loaded.showGridLines, 1);
    EXPECT_EQ(loaded.showInfoTip, 0);
    EXPECT_EQ(loaded.markOddEvenRows, 1);
    EXPECT_EQ(loaded.showTimeInGmt, 1);
    EXPECT_EQ(loaded.saveFileEncoding, 3);
    EXPECT_EQ(loaded.showOnlyEnabled, 1);
    EXPECT_EQ(loaded.hideChannelsZeroEvents, 1);
    EXPECT_EQ(loaded.trayIcon, 1);
    EXPECT_EQ(loaded.showOnlyAtRisk, 1);
    EXPECT_EQ(loaded.warnDays, 30);
    EXPECT_EQ(loaded.parallelReads, 40);
    EXPECT_EQ(loaded.useQuickFilter, 1);
    // Whole-record compares also cover the quick-filter modes and every LOGFONTW field.
    EXPECT_TRUE(SameBytes(&loaded.quickFilter, &saved.quickFilter, sizeof(QuickFilterParams)));
    EXPECT_TRUE(SameBytes(&loaded.mainFont, &saved.mainFont, sizeof(LOGFONTW)));
    EXPECT_EQ(loaded.saveFilterIndex, 8);
    EXPECT_TRUE(SameBytes(&in.mainOut, &out.mainIn, sizeof(WINDOWPLACEMENT)));
    EXPECT_TRUE(SameBytes(&in.propertiesOut, &out.propertiesIn, sizeof(WINDOWPLACEMENT)));
    EXPECT_EQ(in.columnsPresent, 1);
    EXPECT_TRUE(SameBytes(in.columns, out.columns, sizeof(in.columns)));
    EXPECT_EQ(in.sort, 4099);
}

TEST(LoadSaveSettings, QuickFilterTextsReadBackUnchanged)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* stored;
    };
    // A text with a double quote anywhere, or a blank at either end, is stored inside one extra
    // pair of quotes, because the profile reader strips one outer pair and surrounding blanks. A
    // plain text is stored as it is. Each stored form must load back to the exact original.
    const Case cases[] = {
        {L"a\"b", L"\"a\"b\""},
        {L"\"Security\"", L"\"\"Security\"\""},
        {L"  \"two words\" ", L"\"  \"two words\" \""},
        {L" leading", L"\" leading\""},
        {L"error, audit ", L"\"error, audit \""},
        {L"Microsoft-Windows", L"Microsoft-Windows"},
    };
    for (const Case& c : cases) {
        TempFile file(L".cfg");
        AppSettings saved;
        wcscpy(saved.quickFilter.text, c.text);
        LoadSaveSettings(saved, ConfigStore::Save, nullptr, file.Path());
        EXPECT_EQ(file.RawValue(L"QuickFilterString"), c.stored);

        AppSettings loaded;
        LoadSaveSettings(loaded, ConfigStore::Load, nullptr, file.Path());
        EXPECT_STREQ(loaded.quickFilter.text, c.text);
    }
}

TEST(LoadSaveSettings, DataSourceNeverReachesTheFile)
{
    TempFile file(L".cfg");
    AppSettings saved;
    // A remote mode with a computer name but no user name writes nothing about the data source, so
    // the key list ends at ComputersPaneHeight.
    saved.dataSource.mode = DataSource::kRemote;
    wcscpy(saved.dataSource.computerName, L"REMOTE-BOX-7");
    LoadSaveSettings(saved, ConfigStore::Save, nullptr, file.Path());

    const std::wstring text = file.Text();
    EXPECT_EQ(text.find(L"REMOTE-BOX-7"), std::wstring::npos);
    EXPECT_EQ(file.KeyOrder(), L"MarkOddEvenRows,ShowGridLines,SaveFilterIndex,ShowInfoTip,ShowOnlyEnabled,"
                               L"ShowTimeInGMT,SaveFileEncoeding,HideChannelsZeroEvents,UseQuickFilter,"
                               L"QuickFilterString,QuickFilterColumnsMode,QuickFilterFindMode,MainFont,TrayIcon,"
                               L"ShowOnlyAtRisk,WarnHistoryDays,ParallelReads,ShowComputersPane,ComputersPaneHeight");

    AppSettings fresh;
    LoadSaveSettings(fresh, ConfigStore::Load, nullptr, file.Path());
    // A fresh record loaded from this file stays local with an empty name.
    EXPECT_EQ(fresh.dataSource.mode, DataSource::kLocal);
    EXPECT_STREQ(fresh.dataSource.computerName, L"");

    // Nor does a load disturb the data source in use.
    LoadSaveSettings(saved, ConfigStore::Load, nullptr, file.Path());
    EXPECT_EQ(saved.dataSource.mode, DataSource::kRemote);
    EXPECT_STREQ(saved.dataSource.computerName, L"REMOTE-BOX-7");
}

// A remote computer reached as another account keeps its computer and user
// name, never the mode; any other data source removes both keys.
TEST(LoadSaveSettings, OnlyAnAccountsLoginIsKept)
{
    struct {
        const char* what;
        int mode;
        const wchar_t* computer;
        const wchar_t* user;
        bool kept;
    } const cases[] = {
        {"remote as another account", DataSource::kRemote, L"FARHOST", L"CORP\\admin", true},
        {"remote as oneself", DataSource::kRemote, L"FARHOST", L"", false},
        {"local with an account typed", DataSource::kLocal, L"FARHOST", L"CORP\\admin", false},
        {"remote without a name", DataSource::kRemote, L"", L"CORP\\admin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file(L".cfg");
        // An earlier login in the file goes when the program ends without one.
        ASSERT_TRUE(file.WriteUnicode(L"[General]\r\nRemoteComputer=OLDHOST\r\nRemoteUser=OLD\\user\r\n"));
        AppSettings saved;
        saved.dataSource.mode = c.mode;
        wcscpy(saved.dataSource.computerName, c.computer);
        wcscpy(saved.dataSource.userName, c.user);
        LoadSaveSettings(saved, ConfigStore::Save, nullptr, file.Path());

        const std::wstring text = file.Text();
        EXPECT_EQ(text.find(L"OLD"), std::wstring::npos);
        EXPECT_EQ(text.find(L"RemoteComputer=FARHOST") != std::wstring::npos, c.kept);
        EXPECT_EQ(text.find(L"RemoteUser=CORP\\admin") != std::wstring::npos, c.kept);
        // No password key is ever written, whatever the mode.
        EXPECT_EQ(text.find(L"Password"), std::wstring::npos);

        // A load fills both names from a kept login but leaves the mode local, so IsRemote stays
        // false until the user acts.
        AppSettings fresh;
        LoadSaveSettings(fresh, ConfigStore::Load, nullptr, file.Path());
        EXPECT_EQ(fresh.dataSource.mode, DataSource::kLocal) << "every start is local until the password is typed";
        EXPECT_FALSE(fresh.dataSource.IsRemote());
        EXPECT_STREQ(fresh.dataSource.computerName, c.kept ? L"FARHOST" : L"");
        EXPECT_STREQ(fresh.dataSource.userName, c.kept ? L"CORP\\admin" : L"");
    }

    // Half a login (hand-edited) is none.
    TempFile file(L".cfg");
    ASSERT_TRUE(file.WriteUnicode(L"[General]\r\nRemoteUser=CORP\\admin\r\n"));
    AppSettings fresh;
    LoadSaveSettings(fresh, ConfigStore::Load, nullptr, file.Path());
    // A RemoteUser without a RemoteComputer loads no user name.
    EXPECT_STREQ(fresh.dataSource.userName, L"");
}

// Several computers are kept with their account, if any, and the next start
// opens on them; any other source removes the list.
TEST(LoadSaveSettings, SeveralComputersAreKeptWithTheirAccount)
{
    // 16000 + 1 + 16766 = 32767 characters, the longest list the record holds with its terminator,
    // so this case checks that nothing is cut.
    const std::wstring longList = std::wstring(16000, L'A') + L"," + std::wstring(16766, L'B');
    ASSERT_EQ(longList.size(), static_cast<size_t>(kComputerListChars - 1));
    struct {
        const char* what;
        int mode;
        const wchar_t* list;
        const wchar_t* user;
        const wchar_t* savedList;  // RemoteComputers, or null for none
        const wchar_t* savedUser;  // RemoteUser, or null for none
    } const cases[] = {
        {"with an account", DataSource::kSeveral, L"SRV1,srv2.corp.example,S\u00c9RV", L"CORP\\auditor",
         L"SRV1,srv2.corp.example,S\u00c9RV", L"CORP\\auditor"},
        {"as oneself", DataSource::kSeveral, L"SRV1,SRV2", L"", L"SRV1,SRV2", nullptr},
        {"as long as the record holds", DataSource::kSeveral, longList.c_str(), L"", longList.c_str(), nullptr},
        {"an empty list is none", DataSource::kSeveral, L"", L"CORP\\auditor", nullptr, nullptr},
        {"another source", DataSource::kLocal, L"SRV1,SRV2", L"CORP\\auditor", nullptr, nullptr},
        {"one remote computer", DataSource::kRemote, L"SRV1,SRV2", L"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file(L".cfg");
        // The stale list and user must be gone after each save, replaced or removed.
        ASSERT_TRUE(file.WriteUnicode(L"[General]\r\nRemoteComputers=OLD1,OLD2\r\nRemoteUser=OLD\\user\r\n"));
        AppSettings saved;
        saved.dataSource.mode = c.mode;
        wcscpy(saved.dataSource.computerName, L"FARHOST");
        wcscpy(saved.dataSource.computerList, c.list);
        wcscpy(saved.dataSource.userName, c.user);
        LoadSaveSettings(saved, ConfigStore::Save, nullptr, file.Path());

        // RawValue's found flag tells an absent key from an empty one. RemoteUser is written only
        // beside a non-empty list with a non-empty user.
        bool found = false;
        EXPECT_EQ(file.RawValue(L"RemoteComputers", &found), c.savedList ? c.savedList : L"");
        EXPECT_EQ(found, c.savedList != nullptr);
        EXPECT_EQ(file.RawValue(L"RemoteUser", &found), c.savedUser ? c.savedUser : L"");
        EXPECT_EQ(found, c.savedUser != nullptr);
        EXPECT_EQ(file.Text().find(L"OLD"), std::wstring::npos);
        // The single-computer key is never written here, even though computerName is set in every
        // case.
        EXPECT_EQ(file.Text().find(L"RemoteComputer="), std::wstring::npos);

        // Unlike a single remote login, a kept list restores kSeveral on load, yet IsRemote stays
        // false.
        AppSettings fresh;
        LoadSaveSettings(fresh, ConfigStore::Load, nullptr, file.Path());
        EXPECT_EQ(fresh.dataSource.IsSeveral(), c.savedList != nullptr);
        EXPECT_EQ(fresh.dataSource.mode, c.savedList ? DataSource::kSeveral : DataSource::kLocal);
        EXPECT_STREQ(fresh.dataSource.computerList, c.savedList ? c.savedList : L"");
        EXPECT_STREQ(fresh.dataSource.userName, c.savedUser ? c.savedUser : L"");
        EXPECT_FALSE(fresh.dataSource.IsRemote());
    }
}

// IsSeveral needs mode kSeveral and a non-empty list. Switching to kRemote turns it off again, and
// a list never makes IsRemote true.
TEST(DataSource, SeveralNeedsModeAndList)
{
    AppSettings settings;
    DataSource& source = settings.dataSource;
    EXPECT_FALSE(source.IsSeveral());
    source.mode = DataSource::kSeveral;
    EXPECT_FALSE(source.IsSeveral());
    wcscpy(source.computerList, L"SRV1");
    EXPECT_TRUE(source.IsSeveral());
    EXPECT_FALSE(source.IsRemote());
    source.mode = DataSource::kRemote;
    EXPECT_FALSE(source.IsSeveral());
}

TEST(LoadSaveSettings, WindowsWithoutPlacementKeepTheStoredOne)
{
    TempFile file(L".cfg");
    // Both stored placements are short, odd-length hex, to show that the save copies nothing over
    // them.
    ASSERT_TRUE(file.WriteBytes("[General]\r\nWinPos=2C 00 00 00\r\nPropertiesPos=2C 00 00 00 01\r\n"));
    AppSettings settings;
    FakeWindows windows;
    windows.hasMain = 0;
    windows.hasProperties = 0;
    // With both hooks reporting no window, the save leaves the stored WinPos and PropertiesPos
    // text exactly as it was.
    LoadSaveSettings(settings, ConfigStore::Save, &windows, file.Path());
    EXPECT_EQ(file.RawValue(L"WinPos"), L"2C 00 00 00");
    EXPECT_EQ(file.RawValue(L"PropertiesPos"), L"2C 00 00 00 01");
}

TEST(LoadSaveSettings, HandWrittenFileWithOddValues)
{
    TempFile file(L".cfg");
    std::string unterminatedFace;
    for (int i = 0; i < 92; ++i)
        unterminatedFace += i ? " 41" : "41";
    // The file is hand-edited ANSI text with a comment line, a lower-case key and bad values. The
    // record starts non-default, so each reset shows.
    ASSERT_TRUE(file.WriteBytes("; hand-edited\r\n"
                                "[General]\r\n"
                                "ShowGridLines=5\r\n"
                                "showinfotip=garbage\r\n"
                                "SaveFileEncoeding=9\r\n"
                                "SaveFilterIndex=-3\r\n"
                                "QuickFilterColumnsMode=0\r\n"
                                "QuickFilterFindMode=4\r\n"
                                "QuickFilterString=\"a\"b\"\r\n"
                                "UseQuickFilter=\r\n"
                                "TrayIcon=1x\r\n"
                                "MainFont=" + unterminatedFace + "\r\n"
                                "WinPos=2C 00 00 00 01 0\r\n"
                                "Columns=96 00 00\r\n"));
    AppSettings settings;
    SetNonDefaults(settings);
    FakeWindows windows;
    LoadSaveSettings(settings, ConfigStore::Load, &windows, file.Path());

    // A value of 5 reads as 1, and garbage under the lower-case key reads as 0.
    EXPECT_EQ(settings.showGridLines, 1);
    EXPECT_EQ(settings.showInfoTip, 0);
    EXPECT_EQ(settings.markOddEvenRows, 0); // missing
    // The out-of-range encoding 9, filter index -3, columns mode 0 and find mode 4 all fall back
    // to their defaults.
    EXPECT_EQ(settings.saveFileEncoding, 0);
    EXPECT_EQ(settings.saveFilterIndex, 0);
    EXPECT_EQ(settings.quickFilter.columnsMode, 1);
    EXPECT_EQ(settings.quickFilter.findMode, 1);
    // The quoted text loses its outer pair only. An empty UseQuickFilter gives 0, and 1x gives 1
    // from its leading digit.
    EXPECT_STREQ(settings.quickFilter.text, L"a\"b");
    EXPECT_EQ(settings.useQuickFilter, 0);
    EXPECT_EQ(settings.trayIcon, 1);
    // 92 bytes of 0x41 fill the whole LOGFONTW, so lfHeight is 0x41414141 and the face has no
    // terminator. The load forces the last of the LF_FACESIZE characters to zero, leaving 31.
    EXPECT_EQ(settings.mainFont.lfHeight, 0x41414141);
    EXPECT_EQ(settings.mainFont.lfFaceName[LF_FACESIZE - 1], L'\0');
    EXPECT_EQ(wcslen(settings.mainFont.lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));

    // A short placement fills its leading bytes over a zeroed record.
    EXPECT_EQ(windows.mainOut.length, 44u);
    EXPECT_EQ(windows.mainOut.flags, 0x0001u);
    EXPECT_EQ(windows.mainOut.showCmd, 0u);
    EXPECT_EQ(windows.mainOut.rcNormalPosition.right, 0);
    // Three stored bytes still count as present.
    EXPECT_EQ(windows.columnsPresent, 1);
    EXPECT_EQ(windows.columns[0], 0x96);
    EXPECT_EQ(windows.columns[3], 0);    // untouched by the short value
    EXPECT_EQ(windows.columns[4], 0x40); // untouched by the short value
}

TEST(LoadSaveSettings, InRangeValuesAreKept)
{
    struct Case {
        const char* line;
        int (*field)(const AppSettings&);
        int expected;
    };
    // Each case loads one key into a new record. Most out-of-range values fall back to their
    // default: encoding 4 to 0, filter index 9 to 0, columns mode 3 to 1, history days 36501 to 7
    // and pane height 4001 to 150. ParallelReads is clamped to 1..64 instead. The last case has no
    // ParallelReads key and checks its default of 16.
    const Case cases[] = {
        {"SaveFileEncoeding=3", [](const AppSettings& s) { return s.saveFileEncoding; }, 3},
        {"SaveFileEncoeding=4", [](const AppSettings& s) { return s.saveFileEncoding; }, 0},
        {"SaveFileEncoeding=-1", [](const AppSettings& s) { return s.saveFileEncoding; }, 0},
        {"SaveFilterIndex=8", [](const AppSettings& s) { return s.saveFilterIndex; }, 8},
        {"SaveFilterIndex=9", [](const AppSettings& s) { return s.saveFilterIndex; }, 0},
        {"QuickFilterColumnsMode=2", [](const AppSettings& s) { return s.quickFilter.columnsMode; }, 2},
        {"QuickFilterColumnsMode=3", [](const AppSettings& s) { return s.quickFilter.columnsMode; }, 1},
        {"QuickFilterFindMode=3", [](const AppSettings& s) { return s.quickFilter.findMode; }, 3},
        {"QuickFilterFindMode=2", [](const AppSettings& s) { return s.quickFilter.findMode; }, 2},
        {"QuickFilterFindMode=-2", [](const AppSettings& s) { return s.quickFilter.findMode; }, 1},
        {"WarnHistoryDays=0", [](const AppSettings& s) { return s.warnDays; }, 0},
        {"WarnHistoryDays=36500", [](const AppSettings& s) { return s.warnDays; }, 36500},
        {"WarnHistoryDays=36501", [](const AppSettings& s) { return s.warnDays; }, 7},
        {"WarnHistoryDays=-1", [](const AppSettings& s) { return s.warnDays; }, 7},
        {"ComputersPaneHeight=39", [](const AppSettings& s) { return s.computersPaneHeight; }, 150},
        {"ComputersPaneHeight=400", [](const AppSettings& s) { return s.computersPaneHeight; }, 400},
        {"ComputersPaneHeight=4001", [](const AppSettings& s) { return s.computersPaneHeight; }, 150},
        {"ShowOnlyAtRisk=1", [](const AppSettings& s) { return s.showOnlyAtRisk; }, 1},
        {"ParallelReads=1", [](const AppSettings& s) { return s.parallelReads; }, 1},
        {"ParallelReads=64", [](const AppSettings& s) { return s.parallelReads; }, 64},
        {"ParallelReads=8", [](const AppSettings& s) { return s.parallelReads; }, 8},
        {"ParallelReads=0", [](const AppSettings& s) { return s.parallelReads; }, 1},
        {"ParallelReads=-3", [](const AppSettings& s) { return s.parallelReads; }, 1},
        {"ParallelReads=65", [](const AppSettings& s) { return s.parallelReads; }, 64},
        {"ParallelReads=100000", [](const AppSettings& s) { return s.parallelReads; }, 64},
        {"WarnHistoryDays=7", [](const AppSettings& s) { return s.parallelReads; }, 16},
    };
    for (const Case& c : cases) {
        TempFile file(L".cfg");
        ASSERT_TRUE(file.WriteBytes(std::string("[General]\r\n") + c.line + "\r\n"));
        AppSettings settings;
        LoadSaveSettings(settings, ConfigStore::Load, nullptr, file.Path());
        EXPECT_EQ(c.field(settings), c.expected) << c.line;
    }
}

TEST(MainPlacement, UsableOnlyWhenLargeEnoughAndOnScreen)
{
    const RECT primary = {0, 0, 1920, 1080};
    const RECT twoScreens = {-1920, 0, 1920, 1080};
    struct Case {
        RECT normal;
        UINT showCmd;
        const RECT* screen;
        bool usable;
    };
    // On the 1920x1080 primary screen the normal rectangle must be more than 20 wide and high, and
    // the show command non-zero. Enough of it must also meet the screen: right edge at 6 or more,
    // top at -10 or lower in magnitude, left at 1899 or less and top at 1059 or less.
    const Case cases[] = {
        {{100, 100, 121, 300}, SW_SHOWNORMAL, &primary, true},
        {{100, 100, 120, 300}, SW_SHOWNORMAL, &primary, false},  // 20 wide
        {{100, 100, 400, 121}, SW_SHOWNORMAL, &primary, true},
        {{100, 100, 400, 120}, SW_SHOWNORMAL, &primary, false},  // 20 high
        {{100, 100, 400, 300}, 0, &primary, false},
        {{100, 100, 400, 300}, SW_SHOWMAXIMIZED, &primary, true},
        {{-100, 100, 6, 300}, SW_SHOWNORMAL, &primary, true},
        {{-100, 100, 5, 300}, SW_SHOWNORMAL, &primary, false},
        {{100, -10, 400, 300}, SW_SHOWNORMAL, &primary, true},
        {{100, -11, 400, 300}, SW_SHOWNORMAL, &primary, false},
        {{1899, 100, 2400, 300}, SW_SHOWNORMAL, &primary, true},
        {{1900, 100, 2400, 300}, SW_SHOWNORMAL, &primary, false},
        {{100, 1059, 400, 1300}, SW_SHOWNORMAL, &primary, true},
        {{100, 1060, 400, 1300}, SW_SHOWNORMAL, &primary, false},
        // A second monitor to the left of the primary one.
        {{-1800, 100, -1000, 700}, SW_SHOWNORMAL, &twoScreens, true},
        {{-1800, 100, -1000, 700}, SW_SHOWNORMAL, &primary, false},
        {{0, 0, 0, 0}, 0, &primary, false},
    };
    for (const Case& c : cases) {
        const WINDOWPLACEMENT placement =
            MakePlacement(c.normal.left, c.normal.top, c.normal.right, c.normal.bottom, c.showCmd);
        EXPECT_EQ(IsMainPlacementUsable(placement, *c.screen), c.usable)
            << c.normal.left << "," << c.normal.top << "," << c.normal.right << "," << c.normal.bottom << " show "
            << c.showCmd;
    }
}

// Reads the live virtual screen, so it can only check that the rectangle is non-empty.
TEST(MainPlacement, VirtualScreenHasASize)
{
    const RECT screen = VirtualScreenRect();
    EXPECT_GT(screen.right, screen.left);
    EXPECT_GT(screen.bottom, screen.top);
}

} // namespace
