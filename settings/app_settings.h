// The options record of the program and the one walk that loads or saves it.
#pragma once

#include "settings/config_store.h"

#include <windows.h>

// Quick-filter text field; the edit box and the settings file deliver at most
// kQuickFilterReadChars - 1 characters.
constexpr int kQuickFilterTextChars = 4096;
constexpr int kQuickFilterReadChars = 4095;

// Remote computer name field.
constexpr int kComputerNameChars = 256;

// The several computers' names separated by commas, terminator included:
// some two thousand short names, as many as a window reads sensibly.
constexpr int kComputerListChars = 32768;

// Computers the window reads at a time: the default and the range.
constexpr int kDefaultParallelReads = 16;
constexpr int kMostParallelReads = 64;

// User name of a remote login ("DOMAIN\user", "user@domain" or "user"):
// Windows' longest (513 characters) and the terminator.
constexpr int kUserNameChars = 514;

// The computers pane's default height and its least, at 96 DPI.
constexpr int kDefaultComputersPaneHeight = 150;
constexpr int kMinComputersPaneHeight = 40;

// The warning span's default and its largest value, in days.
constexpr int kDefaultWarnDays = 7;
constexpr int kMaxWarnDays = 36500;

// Folder of Back Up and Clear, terminator included.
constexpr int kBackupFolderChars = MAX_PATH;

// Bytes of the stored placement and font records, the same for x86 and x64.
constexpr int kPlacementBytes = 44;
constexpr int kFontBytes = 92;

// The quick-filter parameters; always copied as a whole.
struct QuickFilterParams {
    static constexpr int kColumnsAll = 1;
    static constexpr int kColumnsVisible = 2;
    static constexpr int kFindOneString = 1;
    static constexpr int kFindWords = 2;   // space-delimited list
    static constexpr int kFindStrings = 3; // comma-delimited list

    wchar_t text[kQuickFilterTextChars];
    int columnsMode;
    int findMode;
};

// Where the channels come from. Of one remote computer only one reached as
// another account is kept (computer and user name, never the password), and
// the next start asks for the password to reach it again; that start is
// local until it is typed. Several computers are kept with their account,
// if any, and the next start opens on them (asking for the password first).
// The session to a remote computer is the main window's (EventLogSession).
struct DataSource {
    static constexpr int kLocal = 1;
    static constexpr int kRemote = 2;
    static constexpr int kSeveral = 3;

    int mode;
    wchar_t computerName[kComputerNameChars];
    wchar_t userName[kUserNameChars]; // empty: the account running the program
    // kSeveral: the computers, bare names separated by commas, in list order.
    wchar_t computerList[kComputerListChars];

    // Remote only with a name; any other combination means this computer.
    bool IsRemote() const { return mode == kRemote && computerName[0] != L'\0'; }
    // Several computers only with a list.
    bool IsSeveral() const { return mode == kSeveral && computerList[0] != L'\0'; }
};

// The options. One instance lives with the main window, which hands it to
// the channel list; the command-line export makes its own.
class AppSettings {
public:
    AppSettings();

    // Every field to the defaults of the settings file and the initial data source.
    void SetDefaults();

    int showGridLines;
    int showInfoTip;
    int markOddEvenRows;
    int showTimeInGmt;
    int saveFileEncoding; // key "SaveFileEncoeding": 0 default, 1 ANSI, 2 UTF-16, 3 UTF-8
    int showOnlyEnabled;
    int hideChannelsZeroEvents;
    int trayIcon;
    int showOnlyAtRisk;
    int warnDays;  // key "WarnHistoryDays": a full circular log holding less is at risk; 0 off
    int parallelReads;  // computers the window reads at a time, 1 to kMostParallelReads
    DataSource dataSource;
    int useQuickFilter;
    QuickFilterParams quickFilter;
    LOGFONTW mainFont; // an empty face name means the default font
    int saveFilterIndex; // Save dialog file type, 1-8; 0 before the first save
    wchar_t backupFolder[kBackupFolderChars]; // last folder of Back Up and Clear; "" before the first
    wchar_t baselineFile[MAX_PATH];           // the baseline the window checks against; "" for none
    int showOnlyNotMeetingBaseline;
    int showComputersPane;     // the computers pane while the source has several computers
    int computersPaneHeight;   // its height in pixels at 96 DPI
};

// What the settings walk needs from the windows and the report. Each
// operation has a do-nothing default, so the command-line export implements
// only the columns.
class SettingsHooks {
public:
    virtual ~SettingsHooks() = default;

    // Save: the main window's placement; return 0 to write no "WinPos".
    virtual int MainPlacement(WINDOWPLACEMENT*) { return 0; }
    // Load: the stored "WinPos", all zero when absent or empty.
    virtual void SetMainPlacement(const WINDOWPLACEMENT&) {}

    // Save: the properties window's last placement; return 0 when it was not
    // opened this run, which keeps the stored value.
    virtual int PropertiesPlacement(WINDOWPLACEMENT*) { return 0; }
    // Load: the stored "PropertiesPos", all zero when absent or empty.
    virtual void SetPropertiesPlacement(const WINDOWPLACEMENT&) {}

    // Reads or writes "Columns" and "Sort" (the report's own values).
    virtual void LoadSaveColumns(ConfigStore&) {}
};

// Walks every stored value, in file order, with store (load or save). hooks
// may be null. After a load, out-of-range values are put back in range.
void LoadSaveSettings(AppSettings& settings, ConfigStore& store, SettingsHooks* hooks);

// The same with a store of its own: mode ConfigStore::Load or ConfigStore::Save;
// a null filePath means the program's settings file.
void LoadSaveSettings(AppSettings& settings, int mode, SettingsHooks* hooks, const wchar_t* filePath = nullptr);

// The virtual screen, or the primary screen when the system reports a zero size.
RECT VirtualScreenRect();

// Whether a stored main-window placement may be applied: its normal-position
// rectangle must be more than 20 pixels each way, reach into the screen and
// have a non-zero show command.
bool IsMainPlacementUsable(const WINDOWPLACEMENT& placement, const RECT& screen);
