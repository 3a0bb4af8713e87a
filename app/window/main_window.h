// The program's one top-level window: toolbar, quick-filter pane, channel
// list and status bar, the menus and every command.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <winevt.h>
#include <stdint.h>

#include "app/window/background_work.h"
#include "app/window/computers_pane.h"
#include "app/window/main_status_bar.h"
#include "app/window/list_find.h"
#include "app/window/list_font.h"
#include "app/window/list_baseline.h"
#include "app/window/main_toolbar.h"
#include "app/window/quick_filter_pane.h"
#include "app/window/tray_icon.h"
#include "channels/baseline.h"
#include "channels/channel_change_job.h"
#include "channels/channel_report.h"
#include "channels/computer_report.h"
#include "channels/fleet_list.h"
#include "channels/remote_login.h"
#include "channels/event_log_session.h"
#include "channels/remote_login.h"
#include "report/ui/report_list.h"
#include "report/ui/properties_window.h"
#include "settings/app_settings.h"
#include "ui/window_base.h"
#include "util/containers.h"
#include "util/handles.h"

// What the command line tells the window.
struct MainWindowOptions {
    bool noSaveLoad = false;  // "/nosaveload": no settings file read or written
    // "/computers FILE" or "/computer NAME" more than once: the window opens
    // on these computers (joined by commas; empty: the saved data source),
    // as the account user when one is given.
    wchar_t computerList[kComputerListChars] = {};
    wchar_t user[kUserNameChars] = {};
};

// Private messages of the main window.
constexpr UINT MsgSelectionChanged = WM_USER + 2;     // 1026, posted
constexpr UINT MsgLoadChannels = WM_USER + 21;        // 1045, posted
constexpr UINT MsgRefresh = WM_USER + 22;             // 1046, posted
// WM_USER + 23 to 25 are the background work's (app/window/background_work.h).
constexpr UINT MsgTrayNotify = WM_USER + 30;          // 1054
constexpr UINT MsgFocusList = WM_USER + 40;           // 1064, posted
constexpr UINT MsgComputersPicked = WM_USER + 41;     // 1065, posted: the computers pane's selection changed
constexpr UINT MsgQuickFilterChanged = WM_USER + 105; // 1129, sent by the pane

class MainWindow : public WindowBase {
public:
    explicit MainWindow(const MainWindowOptions& options);
    ~MainWindow() override;

    // ---- Window procedure and handlers ----------------------------------------

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    void OnNotify(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnSize() override;
    void OnCreate() override;
    // WM_DPICHANGED: everything rebuilt for dpi, then the window takes the
    // suggested rectangle (none: keeps its own).
    void OnDpiChanged(int dpi, const RECT* suggested);

    // ---- Operations -----------------------------------------------------------

    // Registers the window class and creates the window (not yet shown).
    bool CreateMainWindow();
    // The show command for the first ShowWindow: maximised when the stored
    // placement says so.
    int FirstShowCommand();

    // The item count and selection, or the progress of background work.
    void UpdateStatusBar();
    // Enables and checks the items of popup, or of the menu bar when null.
    void UpdateMenuState(HMENU popup);
    // The UAC shield on the commands that change channels while
    // NeedsElevationToChange, on the menus and the toolbar.
    void UpdateShieldMarks();
    // The shield beside a menu item, made at the first use.
    HBITMAP ShieldMenuBitmap();
    // Starts a scan on its own thread; at its end the rows follow it:
    // changed rows in place, new rows at the end. Nothing while work runs.
    void Reload();
    // The error box for a channel path the last scan could not read.
    void ReportScanError();
    void ApplyListStyles();
    void ApplyListFont();
    void LayoutChildren();
    void ShowContextMenu();
    // Quick filter pass and list rebuild without re-sorting.
    void ApplyFilterAndRefresh();
    // MsgLoadChannels: the title for the data source, then a full reload.
    void SetTitleAndLoad();
    // Without login, a data source with a user name opens no session: one
    // without the password would carry the account running the program.
    void OpenSession(const Credentials* login = nullptr);
    void CloseSession();

    // WM_CLOSE: true when it only hid the window (the tray icon is on).
    bool OnClose();
    // WM_SETCURSOR: true when it set the cursor (the status bar's link, a
    // busy list) and the default must not.
    bool OnSetCursor(HWND under, UINT hitTest);

    // A change of this computer from a program that is not elevated: the
    // service refuses it, so the commands that change show the shield.
    bool NeedsElevationToChange() const;

    // ---- State for the message loop and for tests ---------------------------

    HWND FindDialogWindow() const { return find_.Dialog(); }
    // The DPI the children are laid out for.
    int Dpi() const { return dpi_; }
    HWND PaneWindow() const { return pane_.Handle(); }
    HWND ListView() const { return channelList_.ListViewHandle(); }
    HMENU MainMenu() const { return mainMenu_; }
    HMENU ContextMenu() const { return contextMenu_.Get(); }
    HMENU TrayMenu() const { return trayMenu_; }
    // Its pieces: toolbar, status bar, and the scan and change on other threads.
    MainToolbar& Toolbar() { return toolbar_; }
    MainStatusBar& StatusBar() { return statusBar_; }
    BackgroundWork& Work() { return work_; }
    // The channel model and the list that shows it.
    ChannelReport& Channels() { return channels_; }
    ReportList& ChannelList() { return channelList_; }
    const EventLogSession& Session() const { return session_; }
    AppSettings& Settings() { return settings_; }
    QuickFilterPane& Pane() { return pane_; }
    const wchar_t* ReportFilePath() const { return reportFilePath_; }
    // The several-computers source: its computers, in list order, and the
    // account for every one of them (its password sealed, see Credentials;
    // null without an account). Kept while the source is in use.
    const StringList& FleetNames() const { return fleetNames_; }
    const Credentials* FleetLogin() const { return fleetHasLogin_ ? &fleetLogin_ : nullptr; }
    // The baseline the list checks against, or null.
    const Baseline* LoadedBaseline() const { return channels_.CurrentBaseline(); }

    // ---- A list of several computers (app/window/fleet_view.cpp) ----------------

    bool IsFleet() const { return settings_.dataSource.IsSeveral(); }
    // The data source becomes the computers named (login: their account, or
    // null), read at the next MsgLoadChannels, which is posted.
    void UseComputers(const StringList& names, const Credentials* login);
    FleetList& Fleet() { return fleet_; }
    ComputersPane& Computers() { return computers_; }
    // The computer whose channels are the loaded baseline, or "".
    const wchar_t* ReferenceComputer() const { return referenceComputer_; }
    bool NoSaveLoad() const { return options_.noSaveLoad; }

private:
    class SettingsBridge : public SettingsHooks {
    public:
        explicit SettingsBridge(MainWindow& owner) : owner_(owner) {}
        int MainPlacement(WINDOWPLACEMENT* placement) override;
        void SetMainPlacement(const WINDOWPLACEMENT& placement) override;
        void LoadSaveColumns(ConfigStore& store) override;
        int PropertiesPlacement(WINDOWPLACEMENT* placement) override;
        void SetPropertiesPlacement(const WINDOWPLACEMENT& placement) override;

    private:
        MainWindow& owner_;
    };

    // Start-up pieces, in the order OnCreate runs them.
    void CreateListView();
    // File > Restart as Administrator: gone when elevated, else with the shield.
    void PrepareRestartItem();
    void CreateQuickFilterPane();
    void ComputeReportFilePath();
    // The pieces that depend on the DPI, made anew for dpi_.
    void CreateListImages();
    void RecreateQuickFilterPane();

    // Scans and changes (app/window/list_loading.cpp). fullLoad: the list is
    // emptied before the result goes in (a new data source or the first load).
    void StartScan(bool fullLoad);
    // Which channels the next scan reads the event times of: all while a
    // history column is shown, else those the warning needs.
    HistoryReading HistoryWanted();
    // The event times are read only while something needs them: a column
    // that comes into view or a baseline's KeepDays reads the list again.
    // Whether it did.
    bool ReloadForEventTimes();
    // The rows of the list whose channels are at risk of losing events.
    int RowsAtRisk();
    // MsgScanDone of the scan with that serial number.
    void OnScanDone(unsigned serial);
    // The result merged into the list, then the status bar, menus and the
    // error box of a path the scan could not read.
    void ApplyScan(ChannelScanResult& result);
    // change made to every selected channel in the background, then the
    // reload; the boxes of what it could not do come after the reload.
    void ChangeSelectedChannels(const CommandChange& change);
    // The note that skipped channels were left as they are: a box now when
    // nothing else is changed (true), else owed for after the change.
    bool NoteSkippedChannels(int skipped, bool nothingElse);
    // change made to names in the background (see CommandChange), then the
    // reload, as ChangeSelectedChannels does.
    void StartChangeOf(const CommandChange& change, const StringList& names,
                       const GrowArrayOf<ChannelEdit>* edits = nullptr);
    // MsgChangeDone of the change with that serial number.
    void OnChangeDone(unsigned serial);
    // The boxes the last change owes; the restart when the user takes it.
    void ShowOwedBoxes();

    // A list of several computers (fleet_view.cpp). LoadFleet: the list
    // emptied and every computer read.
    void LoadFleet();
    // The computers (indexes into fleet_) read again in the background.
    void ReadComputers(const int* computers, int count);
    // Every computer listed, or only those that failed.
    void ReadAllComputers(bool failedOnly);
    void OnFleetTurnDone(unsigned serial, LPARAM turn);
    void OnFleetDone(unsigned serial);
    // change made to names (each "COMPUTER\x1FCHANNEL", see AddChangeName)
    // on their computers in parallel, each read again after.
    void StartFleetChange(const CommandChange& change, const StringList& names, const GrowArrayOf<ChannelEdit>* edits);
    // A turn of the fleet job for computer (an index into fleet_), which
    // shows as being read; and the job started with the event times wanted.
    void PrepareTurn(FleetTurn& turn, int computer);
    bool StartFleetTurns(const CommandChange& change);
    // A selected channel's name for a change: on a list of several, with its computer.
    void AddChangeName(StringList& names, const ChannelRecord& channel);
    // The Computer column shown first (a list of several) or hidden.
    void ShowComputerColumn(bool shown);
    // The status bar's fleet part, or false for a list of one computer.
    bool FleetStatusText(wchar_t* out);
    void OnComputersNotify(NMHDR* header, LRESULT* result);
    void OnComputersPicked();
    // The window procedure's share for a list of several computers: its
    // notices, the pane's menu, the splitter. True when handled (result).
    bool FleetMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void ShowComputersMenu(LPARAM where);
    void RunComputersCommand(int command);
    void UseAsReference(int computer);
    void ToggleComputersPane();
    bool ComputersPaneShown() const;
    // The splitter between the computers pane and the list.
    bool OnSplitterMouse(UINT message, LPARAM lParam);
    void ComposeTitle();

    // Settings file; nothing when "/nosaveload" was given.
    void LoadSaveSettings(bool save);

    // Messages.
    void OnListNotify(NMHDR* header);

    // Commands (main_commands.cpp).
    void ToggleSetting(int* setting);
    void RunChannelActionOnSelection(int command);
    void ClearSelectedChannels();
    void ToggleQuickFilter();
    void ToggleViewFilter(int* setting);
    void ChooseColumnsCommand();
    void WarnSpanCommand();
    void SelectFontCommand();
    void UseDefaultFontCommand();

    // Work of commands whose dialogs, writers and notification-area icon
    // live in their own files.
    void SetMaximumFileSizeCommand();
    void BackUpAndClearCommand();
    // Enable, asking first when analytic or debug logs of the selection
    // hold events, which enabling deletes.
    void EnableSelectedChannels();
    void ChooseDataSourceCommand();
    // This program started again elevated with the same command line and
    // settings; this window closes once the new one has started.
    void RestartElevatedCommand();
    // Baselines (baseline_commands.cpp).
    void OpenBaselineCommand();
    void CloseBaselineCommand();
    void ApplyBaselineCommand();
    void SaveSelectedAsBaselineCommand();
    // The Baseline column shown while a baseline is loaded, hidden otherwise.
    void ShowBaselineColumn();
    // Dialog 115 on a copy of the data source; on OK the copy is stored and
    // the session opened with the account typed. askPassword: the start
    // asking for a saved account's password.
    bool ChooseDataSource(bool askPassword);
    // The channel of the next selected row after *row (start with -1), or
    // null after the last; *row moves to that row.
    ChannelRecord* NextSelectedChannel(int* row);
    void SaveSelectedItems();
    void CopySelectedItems();
    void ShowHtmlReport(bool selectedOnly);
    void ShowProperties();
    bool RunColumnSettingsDialog();
    void ShowAboutBox();
    void UpdateTrayIcon();
    void OnTrayNotify(LPARAM mouseMessage);

    const MainWindowOptions options_;
    MainToolbar toolbar_;
    MainStatusBar statusBar_;
    int dpi_ = 96;
    HMENU mainMenu_ = nullptr;  // destroyed with the window
    bool layoutReady_ = false;
    MenuHandle contextMenu_;
    bool selectionUpdatePending_ = false;
    wchar_t reportFilePath_[MAX_PATH];
    AppSettings settings_;
    ComputerChannelReport channels_{&settings_};
    ReportList channelList_{channels_};
    EventLogSession session_;
    StringList fleetNames_;
    Credentials fleetLogin_;
    bool fleetHasLogin_ = false;
    bool fullLoad_ = false;  // of the scan reading, or one cancelled
    bool resortAfterScan_ = false;
    bool historyForAll_ = false;  // the last scan read every channel's event times
    ListFind find_;
    ListFont listFont_;
    MenuHandle trayMenuHolder_;
    HMENU trayMenu_ = nullptr;  // popup 0 of trayMenuHolder_
    HICON smallIcon_ = nullptr; // shared
    QuickFilterPane pane_;

    // A list of several computers.
    FleetList fleet_{channels_};
    ComputersPane computers_;
    StringBuffer fleetFailures_;  // of the change running, by computer
    bool fleetChanging_ = false;
    bool fleetFirstRows_ = false;  // the list of several is new: its first rows are sorted
    int splitterGrab_ = -1;       // while dragging: the mouse's offset in the bar
    wchar_t referenceComputer_[kComputerNameChars] = {};

    ListBaseline baseline_;

    bool settingsLoaded_ = false;
    bool settingsHandedOn_ = false;  // saved for the elevated instance, which may be reading them
    BitmapHandle shieldBitmap_;  // the menus' shield, made once by ShieldMenuBitmap
    int shieldShown_ = -1;       // on the menus now: 1, 0, or -1 before the first
    bool savedLoginAsked_ = false;
    bool shutDown_ = false;
    SettingsBridge settingsBridge_;

    // Properties window (app/view_commands.cpp): one instance, reused for every opening.
    PropertiesWindow properties_;

    // Notification-area icon (app/tray_about_commands.cpp); removed when the
    // object goes.
    TrayIconHolder tray_;

    // Last: its threads end before the session and the list they use go.
    BackgroundWork work_;

public:
    TrayIconHolder& Tray() { return tray_; }
};
