#include "settings/app_settings.h"

#include <string.h>
#include <wchar.h>
#include <type_traits>

static_assert(sizeof(WINDOWPLACEMENT) == kPlacementBytes, "placements are stored as 44 bytes");
static_assert(sizeof(LOGFONTW) == kFontBytes, "the font is stored as 92 bytes");
static_assert(std::is_trivially_copyable<QuickFilterParams>::value, "copied as a whole");
static_assert(std::is_trivially_copyable<DataSource>::value, "a plain record");

namespace {

// The highest Save dialog file type (JSON).
constexpr int kLastSaveFilterIndex = 8;
constexpr int kLastEncoding = 3;

// Hand-edited files may hold anything; the rest of the program indexes
// tables with these values.
void KeepInRange(AppSettings& settings)
{
    if (settings.saveFileEncoding < 0 || settings.saveFileEncoding > kLastEncoding)
        settings.saveFileEncoding = 0;
    if (settings.saveFilterIndex < 0 || settings.saveFilterIndex > kLastSaveFilterIndex)
        settings.saveFilterIndex = 0;
    QuickFilterParams& filter = settings.quickFilter;
    if (filter.columnsMode != QuickFilterParams::kColumnsAll && filter.columnsMode != QuickFilterParams::kColumnsVisible)
        filter.columnsMode = QuickFilterParams::kColumnsAll;
    if (filter.findMode < QuickFilterParams::kFindOneString || filter.findMode > QuickFilterParams::kFindStrings)
        filter.findMode = QuickFilterParams::kFindOneString;
    if (settings.warnDays < 0 || settings.warnDays > kMaxWarnDays)
        settings.warnDays = kDefaultWarnDays;
    if (settings.computersPaneHeight < kMinComputersPaneHeight || settings.computersPaneHeight > 4000)
        settings.computersPaneHeight = kDefaultComputersPaneHeight;
    if (settings.parallelReads < 1)
        settings.parallelReads = 1;
    if (settings.parallelReads > kMostParallelReads)
        settings.parallelReads = kMostParallelReads;
    // The face name is handed to CreateFontIndirectW, which expects it terminated.
    settings.mainFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
}

// Save: writes the placement the window gives, if any. Load: reads it over a
// zeroed record and hands it on.
void ExchangePlacement(ConfigStore& store, const wchar_t* key, SettingsHooks* hooks,
                       int (SettingsHooks::*take)(WINDOWPLACEMENT*),
                       void (SettingsHooks::*give)(const WINDOWPLACEMENT&))
{
    WINDOWPLACEMENT placement;
    memset(&placement, 0, sizeof(placement));
    if (store.IsSaving()) {
        if (hooks && (hooks->*take)(&placement))
            store.BlobValue(key, &placement, kPlacementBytes);
        return;
    }
    store.BlobValue(key, &placement, kPlacementBytes);
    if (hooks)
        (hooks->*give)(placement);
}

// One remote computer is kept only when reached as another account, so that
// the next start can ask for that account's password; several computers are
// kept with their account, if any. The password is never stored. A load of
// one computer leaves the mode local (the password dialog makes it remote);
// a load of several opens on them.
void ExchangeSavedLogin(ConfigStore& store, DataSource& source)
{
    // At most 254 characters, as the dialog reads.
    const int computerChars = kComputerNameChars - 1;
    if (!store.IsSaving()) {
        // Only a whole login is taken, so a file without one leaves the data
        // source as it is.
        wchar_t computer[kComputerNameChars];
        wchar_t user[kUserNameChars];
        store.StringValue(L"RemoteComputer", computer, L"", computerChars);
        store.StringValue(L"RemoteUser", user, L"", kUserNameChars);
        wchar_t list[kComputerListChars];
        store.StringValue(L"RemoteComputers", list, L"", kComputerListChars);
        if (list[0]) {
            source.mode = DataSource::kSeveral;
            wcscpy(source.computerList, list);
            wcscpy(source.userName, user);
        } else if (computer[0] && user[0]) {
            wcscpy(source.computerName, computer);
            wcscpy(source.userName, user);
        }
        return;
    }
    const bool several = source.IsSeveral();
    const bool remoteLogin = source.IsRemote() && source.userName[0];
    if (remoteLogin)
        store.StringValue(L"RemoteComputer", source.computerName, L"", computerChars);
    else
        store.DeleteValue(L"RemoteComputer");
    if (several)
        store.StringValue(L"RemoteComputers", source.computerList, L"", kComputerListChars);
    else
        store.DeleteValue(L"RemoteComputers");
    if ((several || remoteLogin) && source.userName[0])
        store.StringValue(L"RemoteUser", source.userName, L"", kUserNameChars);
    else
        store.DeleteValue(L"RemoteUser");
}

} // namespace

AppSettings::AppSettings()
{
    SetDefaults();
}

void AppSettings::SetDefaults()
{
    showGridLines = 0;
    showInfoTip = 1;
    markOddEvenRows = 0;
    showTimeInGmt = 0;
    saveFileEncoding = 0;
    showOnlyEnabled = 0;
    hideChannelsZeroEvents = 0;
    trayIcon = 0;
    showOnlyAtRisk = 0;
    warnDays = kDefaultWarnDays;
    parallelReads = kDefaultParallelReads;
    memset(&dataSource, 0, sizeof(dataSource));
    dataSource.mode = DataSource::kLocal;
    useQuickFilter = 0;
    memset(&quickFilter, 0, sizeof(quickFilter));
    quickFilter.columnsMode = QuickFilterParams::kColumnsAll;
    quickFilter.findMode = QuickFilterParams::kFindOneString;
    memset(&mainFont, 0, sizeof(mainFont));
    saveFilterIndex = 0;
    backupFolder[0] = L'\0';
    baselineFile[0] = L'\0';
    showOnlyNotMeetingBaseline = 0;
    showComputersPane = 1;
    computersPaneHeight = kDefaultComputersPaneHeight;
}

void LoadSaveSettings(AppSettings& settings, ConfigStore& store, SettingsHooks* hooks)
{
    // Of the data source only an account's login and several computers are
    // kept (ExchangeSavedLogin): every other start uses this computer.
    store.BoolValue(L"MarkOddEvenRows", &settings.markOddEvenRows, 0);
    store.BoolValue(L"ShowGridLines", &settings.showGridLines, 0);
    store.LongValue(L"SaveFilterIndex", &settings.saveFilterIndex, 0);
    store.BoolValue(L"ShowInfoTip", &settings.showInfoTip, 1);
    store.BoolValue(L"ShowOnlyEnabled", &settings.showOnlyEnabled, 0);
    store.BoolValue(L"ShowTimeInGMT", &settings.showTimeInGmt, 0);
    store.LongValue(L"SaveFileEncoeding", &settings.saveFileEncoding, 0);
    store.BoolValue(L"HideChannelsZeroEvents", &settings.hideChannelsZeroEvents, 0);
    store.BoolValue(L"UseQuickFilter", &settings.useQuickFilter, 0);
    store.StringValue(L"QuickFilterString", settings.quickFilter.text, L"", kQuickFilterReadChars);
    store.LongValue(L"QuickFilterColumnsMode", &settings.quickFilter.columnsMode, QuickFilterParams::kColumnsAll);
    store.LongValue(L"QuickFilterFindMode", &settings.quickFilter.findMode, QuickFilterParams::kFindOneString);
    store.BlobValue(L"MainFont", &settings.mainFont, kFontBytes);
    store.BoolValue(L"TrayIcon", &settings.trayIcon, 0);
    store.BoolValue(L"ShowOnlyAtRisk", &settings.showOnlyAtRisk, 0);
    store.LongValue(L"WarnHistoryDays", &settings.warnDays, kDefaultWarnDays);
    store.LongValue(L"ParallelReads", &settings.parallelReads, kDefaultParallelReads);
    // Written once Back Up and Clear has been used; until then the command
    // offers the Documents folder.
    if (!store.IsSaving() || settings.backupFolder[0])
        store.StringValue(L"BackupFolder", settings.backupFolder, L"", kBackupFolderChars);
    // Without a baseline neither key is there: a file of a window that never
    // had one stays as it was, and a closed baseline leaves none behind.
    if (!store.IsSaving() || settings.baselineFile[0]) {
        store.StringValue(L"BaselineFile", settings.baselineFile, L"", MAX_PATH);
        store.BoolValue(L"ShowOnlyNotMeetingBaseline", &settings.showOnlyNotMeetingBaseline, 0);
    } else {
        store.DeleteValue(L"BaselineFile");
        store.DeleteValue(L"ShowOnlyNotMeetingBaseline");
    }
    ExchangeSavedLogin(store, settings.dataSource);
    store.BoolValue(L"ShowComputersPane", &settings.showComputersPane, 1);
    store.LongValue(L"ComputersPaneHeight", &settings.computersPaneHeight, kDefaultComputersPaneHeight);

    ExchangePlacement(store, L"WinPos", hooks, &SettingsHooks::MainPlacement, &SettingsHooks::SetMainPlacement);
    ExchangePlacement(store, L"PropertiesPos", hooks, &SettingsHooks::PropertiesPlacement,
                      &SettingsHooks::SetPropertiesPlacement);

    if (hooks)
        hooks->LoadSaveColumns(store);

    if (!store.IsSaving())
        KeepInRange(settings);
}

void LoadSaveSettings(AppSettings& settings, int mode, SettingsHooks* hooks, const wchar_t* filePath)
{
    ConfigStore store(mode, filePath, kSettingsSection);
    LoadSaveSettings(settings, store, hooks);
}

RECT VirtualScreenRect()
{
    RECT screen;
    screen.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    screen.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width == 0 || height == 0) {
        screen.left = 0;
        screen.top = 0;
        screen.right = GetSystemMetrics(SM_CXSCREEN);
        screen.bottom = GetSystemMetrics(SM_CYSCREEN);
        return screen;
    }
    screen.right = screen.left + width;
    screen.bottom = screen.top + height;
    return screen;
}

bool IsMainPlacementUsable(const WINDOWPLACEMENT& placement, const RECT& screen)
{
    const RECT& r = placement.rcNormalPosition;
    // 64-bit sums: a hand-edited rectangle near INT_MAX must not wrap into range.
    const long long left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    return right - left > 20 && bottom - top > 20 && right > screen.left + 5LL && top >= screen.top - 10LL &&
           left + 20 < screen.right && top + 20 < screen.bottom && placement.showCmd != 0;
}
