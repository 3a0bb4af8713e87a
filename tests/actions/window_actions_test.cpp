// The channel commands and the data source through the real main window on
// the stand-in Event Log service; the state file is read back after each.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/translation.h"
#include "tests/support/window_harness.h"

namespace {

// Compares only the first prefix.size() characters of text. A text shorter than the prefix
// therefore never matches, and an empty prefix always does. For example, "Error 5: Access is
// denied." starts with "Error 5: ".
bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The administrative share C$ of a made-up computer, as Wine finds it:
// a folder under the prefix's dosdevices\unc.
class RemoteShare {
public:
    explicit RemoteShare(const wchar_t* computer)
    {
        wchar_t prefix[MAX_PATH] = {};
        // Without the variable, or with a value that does not begin with '/', the constructor
        // returns early. ready_ then stays false, so the remote tests skip, and computerFolder_
        // stays empty, so the destructor removes nothing.
        if (!GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH) || prefix[0] != L'/')
            return;
        std::wstring path = std::wstring(L"Z:") + prefix;
        std::replace(path.begin(), path.end(), L'/', L'\\');
        computerFolder_ = path + L"\\dosdevices\\unc\\" + computer;
        // The results of the first two CreateDirectoryW calls are ignored because those folders
        // may already exist. Only the C$ folder decides readiness.
        CreateDirectoryW((path + L"\\dosdevices\\unc").c_str(), nullptr);
        CreateDirectoryW(computerFolder_.c_str(), nullptr);
        // ERROR_ALREADY_EXISTS also counts as ready, so a share folder left from an earlier run is
        // reused rather than causing a skip.
        ready_ = CreateDirectoryW((computerFolder_ + L"\\C$").c_str(), nullptr) ||
                 GetLastError() == ERROR_ALREADY_EXISTS;
    }
    ~RemoteShare()
    {
        if (!computerFolder_.empty())
            RemoveTree(computerFolder_);
    }
    bool Ready() const { return ready_; }

private:
    std::wstring computerFolder_;
    bool ready_ = false;
};

class WindowActionsTest : public ::testing::Test {
protected:
    // The settings file is removed before the window starts, so no saved source from another test
    // leaks in.
    WindowActionsTest() : folder_(L"window") { RemoveSettingsFile(); }
    // The harness is reset before the settings file is removed, so the window is destroyed before
    // its file goes.
    ~WindowActionsTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    void Start(const std::vector<StateRow>& rows)
    {
        // The rows are written before the window is created, because the window's first load reads
        // them.
        ASSERT_TRUE(UseStateRows(folder_, rows));
        // The window always starts with /nosaveload.
        harness_.reset(new WindowHarness(L"/nosaveload"));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();
    }

    WindowHarness& W() { return *harness_; }

    void SelectNames(const std::vector<std::wstring>& names)
    {
        // Every name is mapped to its row first. A name that is not listed gives a negative row,
        // and the assertion reports the name before anything is selected.
        std::vector<int> rows;
        for (const std::wstring& name : names) {
            rows.push_back(W().RowOf(name));
            ASSERT_GE(rows.back(), 0) << ToUtf8(name);
        }
        W().Select(rows);
    }

    const ChannelRecord* Item(const std::wstring& name)
    {
        ReportItem* item = nullptr;
        const int row = W().RowOf(name);
        // Returns null when the name is not listed or the row has no item. Callers assert non-null
        // before reading fields.
        if (row < 0 || !W().Window().ChannelList().RowItem(row, &item))
            return nullptr;
        return AsChannel(item);
    }

    // Picks the data source in the dialog as a user would.
    void ChooseDataSource(int entry, const wchar_t* name, DialogDriver::Handler boxes = nullptr)
    {
        // The handler captures entry and name by reference; this is valid because the driver lives
        // only until this method returns. The data source dialog is recognised by its IDC_DS_MODE
        // combo and is answered on its first visit only. Any other window, such as an error box,
        // gets OK on its first visit.
        DialogDriver driver([&](HWND d, int visit) {
            if (HasControl(d, IDC_DS_MODE)) {
                if (visit != 0)
                    return;
                PickComboEntry(d, IDC_DS_MODE, entry);
                // The computer name is typed even for the local entry. The tests below check that
                // it is then kept rather than used.
                SetControlText(d, IDC_DS_COMPUTER, name);
                ClickButton(d, IDOK);
            } else if (visit == 0) {
                ClickButton(d, IDOK);
            }
        });
        W().Command(IDM_CHOOSE_DATA_SOURCE);
        // Settle lets the reload that follows the choice finish, so error boxes raised by that
        // load are also collected.
        W().Settle();
        // The box texts are kept in boxes_ for the test to check after the driver is gone.
        boxes_ = driver.BoxTexts();
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
    std::vector<std::wstring> boxes_;
};

// ---- Enable and disable ----------------------------------------------------------------

TEST_F(WindowActionsTest, OneBoxWithTheLastFailingCodeAfterTheReload)
{
    // In each case the second and third rows inject failures. The box must show only the last
    // failing code. With Bravo failing with 1359 and Charlie with 1117, the box starts "Error
    // 1117: ".
    struct {
        const char* what;
        StateRow second;
        StateRow third;
        const wchar_t* box;
    } const cases[] = {
        {"second fails", {{"setError", "1359"}}, {}, L"Error 1359: "},
        {"second and third fail", {{"openConfigError", "1359"}}, {{"saveError", "1117"}}, L"Error 1117: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Delta is disabled and left unselected, so a command that wrote beyond the selection
        // would turn it on.
        Start({ChannelRow("Alpha", {{"enabled", "0"}}), ChannelRow("Bravo", c.second), ChannelRow("Charlie", c.third),
               ChannelRow("Delta", {{"enabled", "0"}})});
        SelectNames({L"Alpha", L"Bravo", L"Charlie"});
        std::wstring alphaAtBox;
        // The row is looked up before the command, because the handler runs while the box is up
        // and reads the list by this index.
        const int alphaRow = W().RowOf(L"Alpha");
        DialogDriver driver([&](HWND box, int visit) {
            if (visit != 0)
                return;
            // What the list shows while the box is up: the reload came first.
            wchar_t text[64] = {};
            LVITEMW item = {};
            item.iSubItem = kColEnabled;
            item.pszText = text;
            item.cchTextMax = 64;
            // Reading the Enabled cell while the box is up shows whether the list was already
            // reloaded. "Yes" for Alpha, written as "1", means the reload came before the box.
            SendMessageW(W().List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(alphaRow), reinterpret_cast<LPARAM>(&item));
            alphaAtBox = text;
            ClickButton(box, IDOK);
        });
        W().Command(IDM_ENABLE_CHANNELS);
        const std::vector<std::wstring> boxes = driver.BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(StartsWith(boxes[0], c.box)) << ToUtf8(boxes[0]);
        // The error box is the first and only window seen, so its caption is at index 0.
        EXPECT_EQ(driver.Seen()[0].caption, L"Error");
        EXPECT_EQ(alphaAtBox, L"Yes");
        EXPECT_EQ(StateField("Alpha", "enabled"), "1");
        EXPECT_EQ(StateField("Delta", "enabled"), "0") << "not selected";
        // If third has no fields, only Bravo failed (1359). Otherwise Charlie's save failed last
        // (1117).
        EXPECT_EQ(W().Window().Work().LastChangeError(), static_cast<DWORD>(c.third.empty() ? 1359 : 1117));
        // The window is dropped so that the next case's Start opens a fresh one on its own rows.
        harness_.reset();
    }
}

TEST_F(WindowActionsTest, DisableWritesEverySelectedChannelWithoutABox)
{
    Start({ChannelRow("Alpha"), ChannelRow("Bravo"), ChannelRow("Charlie")});
    SelectNames({L"Alpha", L"Charlie"});
    // Answers any window with OK, but none should appear: Disable must report nothing here.
    DialogDriver driver(IDOK);
    W().Command(IDM_DISABLE_CHANNELS);
    EXPECT_TRUE(driver.Seen().empty());
    EXPECT_EQ(StateField("Alpha", "enabled"), "0");
    EXPECT_EQ(StateField("Bravo", "enabled"), "1");
    EXPECT_EQ(StateField("Charlie", "enabled"), "0");
    EXPECT_EQ(W().Cell(W().RowOf(L"Alpha"), kColEnabled), L"No");
    EXPECT_EQ(W().Cell(W().RowOf(L"Bravo"), kColEnabled), L"Yes");
    // After the command, the keyboard focus is back in the channel list.
    EXPECT_EQ(GetFocus(), W().List());
}

TEST_F(WindowActionsTest, AComputerThatDeniesChangesShowsAccessDenied)
{
    // A row named "*" describes the whole computer; here it refuses every change. Both channels
    // therefore keep enabled "1" and one box starts "Error 5: ".
    StateRow computer = {{"name", "*"}, {"denyChanges", "1"}};
    Start({ChannelRow("Alpha"), ChannelRow("Bravo"), computer});
    SelectNames({L"Alpha", L"Bravo"});
    DialogDriver driver(IDOK);
    W().Key(VK_F2);
    const std::vector<std::wstring> boxes = driver.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(StartsWith(boxes[0], L"Error 5: ")) << ToUtf8(boxes[0]);
    EXPECT_EQ(StateField("Alpha", "enabled"), "1");
    EXPECT_EQ(StateField("Bravo", "enabled"), "1");
}

// ---- Maximum size ----------------------------------------------------------------

TEST_F(WindowActionsTest, MaximumSizeProposesTheLargestAndWritesBytes)
{
    // Sizes are in bytes: 2097152 is 2048 KB, 1052672 is 1028 KB, and 65536 is 64 KB. Untouched
    // has the same size as Floor but is not selected.
    Start({ChannelRow("Big", {{"maxSize", "2097152"}}), ChannelRow("Floor", {{"maxSize", "1052672"}}),
           ChannelRow("Small", {{"maxSize", "65536"}}), ChannelRow("Untouched", {{"maxSize", "1052672"}})});
    SelectNames({L"Small", L"Big", L"Floor"});
    std::wstring proposed;
    DialogDriver driver([&](HWND d, int visit) {
        if (visit != 0)
            return;
        // Only the size dialog has the edit box. Every other window is just confirmed.
        if (HasControl(d, IDC_MAXSIZE_EDIT)) {
            proposed = ControlText(d, IDC_MAXSIZE_EDIT);
            // 4096 KB is written as 4096 × 1024 = 4194304 bytes to each selected channel.
            SetControlText(d, IDC_MAXSIZE_EDIT, L"4096");
        }
        ClickButton(d, IDOK);
    });
    W().Command(IDM_SET_MAX_FILE_SIZE);
    // The proposal is the largest selected size in KB: 2097152 / 1024 = 2048.
    EXPECT_EQ(proposed, L"2048");
    EXPECT_TRUE(driver.BoxTexts().empty());
    for (const char* name : {"Big", "Floor", "Small"})
        EXPECT_EQ(StateField(name, "maxSize"), "4194304") << name;
    EXPECT_EQ(StateField("Untouched", "maxSize"), "1052672");
    ASSERT_NE(Item(L"Small"), nullptr);
    // Item reads the list's own record, so the new value there shows the list was reloaded from
    // the state.
    EXPECT_EQ(Item(L"Small")->maxSize, 4194304u) << "the list was reloaded";
}

// The floor, 1,028 KB, as Windows would keep it: 1,088 KB.
TEST_F(WindowActionsTest, MaximumSizeWithoutSelectionProposesTheFloorAndCancelChangesNothing)
{
    Start({ChannelRow("Small", {{"maxSize", "65536"}})});
    // With nothing selected, the proposal cannot come from any channel's size.
    W().Select({});
    std::wstring proposed;
    DialogDriver driver([&](HWND d, int visit) {
        if (visit != 0)
            return;
        proposed = ControlText(d, IDC_MAXSIZE_EDIT);
        ClickButton(d, IDCANCEL);
    });
    W().Command(IDM_SET_MAX_FILE_SIZE);
    EXPECT_EQ(proposed, L"1088");
    // Only the size dialog was seen. Cancel brings no box, and the state keeps 65536.
    EXPECT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(StateField("Small", "maxSize"), "65536");
}

TEST_F(WindowActionsTest, MaximumSizeOnAnEnabledAnalyticChannelFailsWith15022)
{
    // Analytic (type 2) is given no enabled field, while Quiet (type 3) is disabled. Only
    // Analytic's write fails.
    Start({ChannelRow("Analytic", {{"type", "2"}}), ChannelRow("Operational"),
           ChannelRow("Quiet", {{"type", "3"}, {"enabled", "0"}})});
    SelectNames({L"Analytic", L"Operational", L"Quiet"});
    DialogDriver driver([&](HWND d, int visit) {
        if (visit != 0)
            return;
        if (HasControl(d, IDC_MAXSIZE_EDIT))
            SetControlText(d, IDC_MAXSIZE_EDIT, L"2048");
        ClickButton(d, IDOK);
    });
    W().Command(IDM_SET_MAX_FILE_SIZE);
    const std::vector<std::wstring> boxes = driver.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // Three channels are written, but only Analytic fails, so only one box appears.
    EXPECT_TRUE(StartsWith(boxes[0], L"Error 15022: ")) << ToUtf8(boxes[0]);
    EXPECT_EQ(StateField("Analytic", "maxSize"), "1052672");
    EXPECT_EQ(StateField("Operational", "maxSize"), "2097152");
    // Operational and Quiet both receive 2048 KB = 2097152 bytes.
    EXPECT_EQ(StateField("Quiet", "maxSize"), "2097152") << "a disabled debug channel may change";
}

// ---- Changes Windows refuses -------------------------------------------------------

const wchar_t kSkippedNote[] =
    L"1 channel(s) were left as they are: Windows does not let Application, System and Security be switched on or "
    L"off, nor analytic and debug logs archive when full.";

// Application, System and Security stay on: Enable and Disable are greyed
// for them alone and leave them out, with a note, among others.
TEST_F(WindowActionsTest, EnableAndDisableLeaveTheLogsWindowsKeepsOn)
{
    Start({ChannelRow("Application"), ChannelRow("Security"), ChannelRow("System"), ChannelRow("Setup")});
    SelectNames({L"Application", L"Security", L"System"});
    for (int command : {IDM_ENABLE_CHANNELS, IDM_DISABLE_CHANNELS}) {
        // With only the three protected logs selected, both the menu item and the toolbar button
        // are greyed.
        EXPECT_FALSE(W().MenuEnabled(command)) << command;
        EXPECT_FALSE(W().ButtonEnabled(command)) << command;
    }
    // Greyed is not enough: an accelerator or a stale menu may still send it.
    {
        DialogDriver driver(IDOK);
        W().Command(IDM_DISABLE_CHANNELS);
        const std::vector<std::wstring> boxes = driver.BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        // kSkippedNote + 1 drops the note's leading count "1", and "3" takes its place for the
        // three skipped logs. This works only while the count is one digit.
        EXPECT_EQ(boxes[0], L"3" + std::wstring(kSkippedNote + 1));
    }
    // In a mixed selection the command is enabled again. Only System is skipped, so the note
    // counts 1 while Setup is written.
    SelectNames({L"System", L"Setup"});
    EXPECT_TRUE(W().MenuEnabled(IDM_DISABLE_CHANNELS));
    DialogDriver driver(IDOK);
    W().Command(IDM_DISABLE_CHANNELS);
    const std::vector<std::wstring> boxes = driver.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kSkippedNote);
    EXPECT_EQ(StateField("Setup", "enabled"), "0");
    for (const char* name : {"Application", "Security", "System"})
        EXPECT_EQ(StateField(name, "enabled"), "1") << name;
}

TEST_F(WindowActionsTest, TheNoteOfSkippedChannelsInGerman)
{
    // The German texts stay loaded for the whole test. Loaded is asserted first, so a missing
    // translation fails on its own line instead of as a text mismatch.
    const ScopedTranslation german(L"de");
    ASSERT_TRUE(german.Loaded());
    Start({ChannelRow("Security"), ChannelRow("Setup")});
    SelectNames({L"Security", L"Setup"});
    DialogDriver driver(IDOK);
    W().Command(IDM_DISABLE_CHANNELS);
    EXPECT_EQ(driver.BoxTexts(),
              (std::vector<std::wstring>{L"1 Kanal/Kan\u00e4le blieben unver\u00e4ndert: Windows l\u00e4sst Application, "
                                         L"System und Security nicht ein- oder ausschalten und Analyse- und "
                                         L"Debugprotokolle nicht archivieren, wenn sie voll sind."}));
    EXPECT_EQ(StateField("Setup", "enabled"), "0");
    EXPECT_EQ(StateField("Security", "enabled"), "1");
}

// Analytic and debug logs never archive: Archive When Full is greyed for
// them alone and leaves them out among others.
TEST_F(WindowActionsTest, ArchiveLeavesAnalyticAndDebugLogsOut)
{
    // Both debug-type channels are disabled.
    Start({ChannelRow("Kernel/Analytic", {{"type", "2"}, {"enabled", "0"}}),
           ChannelRow("Kernel/Debug", {{"type", "3"}, {"enabled", "0"}}), ChannelRow("Kernel/Operational")});
    SelectNames({L"Kernel/Analytic", L"Kernel/Debug"});
    // With only analytic and debug logs selected, Archive is greyed but Do Not Overwrite stays
    // enabled.
    EXPECT_FALSE(W().MenuEnabled(IDM_RETENTION_ARCHIVE));
    EXPECT_TRUE(W().MenuEnabled(IDM_RETENTION_DO_NOT_OVERWRITE));
    SelectNames({L"Kernel/Debug", L"Kernel/Operational"});
    // With Debug selected alongside Operational, Archive is enabled. Debug is then left out with
    // the note: its autoBackup and retention stay "0", while Operational gets autoBackup "1".
    EXPECT_TRUE(W().MenuEnabled(IDM_RETENTION_ARCHIVE));
    DialogDriver driver(IDOK);
    W().Command(IDM_RETENTION_ARCHIVE);
    const std::vector<std::wstring> boxes = driver.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kSkippedNote);
    EXPECT_EQ(StateField("Kernel/Operational", "autoBackup"), "1");
    EXPECT_EQ(StateField("Kernel/Debug", "autoBackup"), "0");
    EXPECT_EQ(StateField("Kernel/Debug", "retention"), "0");
}

// ---- Retention/backup modes ----------------------------------------------------------

TEST_F(WindowActionsTest, EachRetentionModeWritesBothFlags)
{
    // For each command, the autoBackup and retention values it must write, as they appear in the
    // state file.
    struct {
        int command;
        const char* autoBackup;
        const char* retention;
    } const modes[] = {
        {IDM_RETENTION_OVERWRITE, "0", "0"},
        {IDM_RETENTION_ARCHIVE, "1", "1"},
        {IDM_RETENTION_DO_NOT_OVERWRITE, "0", "1"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.command);
        // Start from the opposite of what the mode writes.
        const std::string backupBefore = m.autoBackup[0] == '1' ? "0" : "1";
        const std::string retentionBefore = m.retention[0] == '1' ? "0" : "1";
        // Both rows start from the opposite of what the mode writes, so a command that wrote
        // nothing would fail the check. Other keeps these values because it is not selected.
        Start({ChannelRow("Target", {{"autoBackup", backupBefore}, {"retention", retentionBefore}}),
               ChannelRow("Other", {{"autoBackup", backupBefore}, {"retention", retentionBefore}})});
        SelectNames({L"Target"});
        DialogDriver driver(IDOK);
        W().Command(m.command);
        EXPECT_TRUE(driver.Seen().empty());
        EXPECT_EQ(StateField("Target", "autoBackup"), m.autoBackup);
        EXPECT_EQ(StateField("Target", "retention"), m.retention);
        EXPECT_EQ(StateField("Other", "autoBackup"), backupBefore);
        EXPECT_EQ(StateField("Other", "retention"), retentionBefore);
        ASSERT_NE(Item(L"Target"), nullptr);
        // m.autoBackup[0] - '0' turns '0' or '1' into 0 or 1, to compare with the record's numeric
        // field.
        EXPECT_EQ(Item(L"Target")->autoBackup, m.autoBackup[0] - '0');
        EXPECT_EQ(Item(L"Target")->retention, m.retention[0] - '0');
        harness_.reset();
    }
}

// ---- Clear -------------------------------------------------------------------------

TEST_F(WindowActionsTest, ClearAsksFirstAndNoChangesNothing)
{
    const std::wstring logFile = folder_.Path() + L"\\Busy.evtx";
    // FileSize reads the log file on disk. Its size of 2097152 after answering No shows the file
    // was not cleared.
    Start({ChannelRow("Busy", {{"records", "1500"}, {"fileSize", "2097152"}, {"logFilePath", ToUtf8(logFile)}})});
    SelectNames({L"Busy"});
    // Answers the clear question with No. A second window seen would mean something else was
    // shown.
    DialogDriver driver(IDNO);
    W().Command(IDM_CLEAR_CHANNELS);
    const std::vector<SeenDialog> seen = driver.Seen();
    ASSERT_EQ(seen.size(), 1u) << "only the question";
    EXPECT_EQ(seen[0].text, L"Do you really want to clear all events of the selected channels ?");
    EXPECT_EQ(seen[0].caption, L"Tallowmere");
    EXPECT_EQ(StateField("Busy", "records"), "1500");
    EXPECT_EQ(FileSize(logFile), 2097152);
}

TEST_F(WindowActionsTest, ClearWithYesEmptiesTheLogsAndTheReloadShowsIt)
{
    const std::wstring busyFile = folder_.Path() + L"\\Busy.evtx";
    const std::wstring keptFile = folder_.Path() + L"\\Kept.evtx";
    Start({ChannelRow("Busy", {{"records", "1500"}, {"fileSize", "2097152"}, {"logFilePath", ToUtf8(busyFile)}}),
           ChannelRow("Kept", {{"records", "7"}, {"fileSize", "1052672"}, {"logFilePath", ToUtf8(keptFile)}})});
    SelectNames({L"Busy"});
    // The count is shown with a thousands separator: 1500 appears as "1,500".
    ASSERT_EQ(W().Cell(W().RowOf(L"Busy"), kColEventsCount), L"1,500");
    DialogDriver driver(IDYES);
    W().Command(IDM_CLEAR_CHANNELS);
    EXPECT_EQ(driver.Seen().size(), 1u) << "the question, and no error";
    EXPECT_EQ(StateField("Busy", "records"), "0");
    // After clearing, the file on disk and the list both show 69632 bytes, while the unselected
    // Kept channel keeps 7 records and 1052672 bytes.
    EXPECT_EQ(FileSize(busyFile), 69632);
    EXPECT_EQ(W().Cell(W().RowOf(L"Busy"), kColEventsCount), L"0");
    EXPECT_EQ(W().Cell(W().RowOf(L"Busy"), kColFileSize), L"69,632");
    EXPECT_EQ(StateField("Kept", "records"), "7");
    EXPECT_EQ(FileSize(keptFile), 1052672);
}

// ---- Data source -------------------------------------------------------------------

constexpr wchar_t kRemote[] = L"TMACTIONHOST";

TEST_F(WindowActionsTest, SwitchingToARemoteComputerAndBack)
{
    RemoteShare share(kRemote);
    // Without a Wine prefix no share can be mapped, so the remote cases are skipped rather than
    // failed.
    if (!share.Ready())
        GTEST_SKIP() << "no Wine prefix to map the share in";
    // Far belongs to TMACTIONHOST. The local list therefore shows only the two rows without a
    // computer.
    Start({ChannelRow("LocalOne"), ChannelRow("LocalTwo"),
           ChannelRow("Far", {{"computer", "TMACTIONHOST"}, {"fileSize", "1052672"}, {"enabled", "0"},
                           {"logFilePath", "C:\\Logs\\Far.evtx"}})});
    ASSERT_EQ(W().Rows(), 2);
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere");

    // Entry 1 is the remote choice. The name is typed in lower case, and the title keeps it as
    // typed.
    ChooseDataSource(1, L"tmactionhost");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - tmactionhost");
    EXPECT_NE(W().Window().Session().Handle(), nullptr);
    EXPECT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Far"}));
    const ChannelRecord* farItem = Item(L"Far");
    ASSERT_NE(farItem, nullptr);
    // The remote path is built from the log path, with the drive turned into the administrative
    // share: C:\Logs\Far.evtx becomes \\tmactionhost\C$\Logs\Far.evtx.
    EXPECT_STREQ(farItem->remoteFilePath, L"\\\\tmactionhost\\C$\\Logs\\Far.evtx");
    EXPECT_EQ(farItem->fileFound, 1) << "the log file is looked up on the share";
    EXPECT_EQ(W().Cell(0, kColFileSize), L"1,052,672");

    // Changes go to the remote computer.
    W().Select({0});
    W().Command(IDM_ENABLE_CHANNELS);
    // The third argument of StateField reads TMACTIONHOST's row, so the change was made there and
    // not on this computer.
    EXPECT_EQ(StateField("Far", "enabled", "TMACTIONHOST"), "1");

    // Entry 0 is this computer. The typed name is ignored for the session but kept in the
    // settings.
    ChooseDataSource(0, L"tmactionhost");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere");
    EXPECT_EQ(W().Window().Session().Handle(), nullptr);
    EXPECT_EQ(W().Rows(), 2);
    EXPECT_STREQ(W().Window().Settings().dataSource.computerName, L"tmactionhost") << "the name is kept";
}

// The backup folder of a remote computer is on that computer: the service
// there writes the file, here it lands on the administrative share.
TEST_F(WindowActionsTest, BackUpAndClearOnARemoteComputerWritesTheBackupThere)
{
    RemoteShare share(kRemote);
    if (!share.Ready())
        GTEST_SKIP() << "no Wine prefix to map the share in";
    Start({ChannelRow("LocalOne"), ChannelRow("Far", {{"computer", "TMACTIONHOST"}, {"fileSize", "4096"},
                                                 {"logFilePath", "C:\\Logs\\Far.evtx"}})});
    // The backup folder is made on the share before the command, and GetLastError is streamed if
    // that fails.
    ASSERT_TRUE(CreateDirectoryW(L"\\\\tmactionhost\\C$\\TmRemoteBackups", nullptr)) << GetLastError();
    ChooseDataSource(1, L"tmactionhost");
    ASSERT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Far"}));
    W().Select({0});
    DialogDriver driver([&](HWND d, int visit) {
        if (visit != 0)
            return;
        if (HasControl(d, IDC_BACKUP_FOLDER))
            SetControlText(d, IDC_BACKUP_FOLDER, L"C:\\TmRemoteBackups");
        ClickButton(d, IDOK);
    });
    W().Command(IDM_BACKUP_AND_CLEAR);
    EXPECT_TRUE(driver.BoxTexts().empty());
    WIN32_FIND_DATAW found;
    // The backup's name starts with the channel's name and an underscore, so a wildcard finds it.
    // Its size matches Far's fileSize of 4096.
    HANDLE find = FindFirstFileW(L"\\\\tmactionhost\\C$\\TmRemoteBackups\\Far_*.evtx", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << "the backup is on the remote computer";
    FindClose(find);
    EXPECT_EQ(found.nFileSizeLow, 4096u);
    EXPECT_EQ(GetFileAttributesW(L"C:\\TmRemoteBackups"), INVALID_FILE_ATTRIBUTES) << "nothing on this computer";
    EXPECT_EQ(StateField("Far", "records", "TMACTIONHOST"), "0");
    // The local channel's record count is unchanged by clearing the remote one.
    EXPECT_EQ(StateField("LocalOne", "records"), "10");
}

TEST_F(WindowActionsTest, RemoteChoiceWithAnEmptyNameIsLocal)
{
    Start({ChannelRow("LocalOne")});
    // The remote choice with an empty name falls back to this computer: no session is opened and
    // the local rows return.
    ChooseDataSource(1, L"");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere");
    EXPECT_EQ(W().Window().Session().Handle(), nullptr);
    EXPECT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"LocalOne"}));
}

TEST_F(WindowActionsTest, ANameWithLeadingBackslashesIsUsedAsTyped)
{
    Start({ChannelRow("LocalOne"),
           ChannelRow("Far", {{"computer", "\\\\TMACTIONHOST"}, {"logFilePath", "C:\\Logs\\Far.evtx"}})});
    // Leading backslashes are kept in the title and passed to the session as typed. The remote
    // path still starts with exactly two backslashes.
    ChooseDataSource(1, L"\\\\TMACTIONHOST");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - \\\\TMACTIONHOST");
    ASSERT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Far"})) << "the session took the name as typed";
    EXPECT_STREQ(Item(L"Far")->remoteFilePath, L"\\\\TMACTIONHOST\\C$\\Logs\\Far.evtx");
}

TEST_F(WindowActionsTest, AnUnknownComputerGivesAnEmptyListAndNoMessage)
{
    Start({ChannelRow("LocalOne")});
    // An unknown computer still gets a session and an empty list, without any box.
    ChooseDataSource(1, L"NOSUCHHOST");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - NOSUCHHOST");
    EXPECT_NE(W().Window().Session().Handle(), nullptr);
    EXPECT_EQ(W().Rows(), 0);
    EXPECT_EQ(W().StatusText(), L"0 item(s)");
}

TEST_F(WindowActionsTest, ASessionThatFailsIsReportedByTheCommandAndByTheLoad)
{
    // A "*" row for TMACTIONHOST makes every session there fail with 1753. Both the command and
    // the load that follows report it, giving two boxes.
    StateRow computer = {{"computer", "TMACTIONHOST"}, {"name", "*"}, {"sessionError", "1753"}};
    Start({ChannelRow("LocalOne"), computer});
    ChooseDataSource(1, L"TMACTIONHOST");
    ASSERT_EQ(boxes_.size(), 2u);
    for (const std::wstring& box : boxes_)
        EXPECT_TRUE(StartsWith(box, L"Error 1753: ")) << ToUtf8(box);
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - TMACTIONHOST");
    EXPECT_EQ(W().Window().Session().Handle(), nullptr);

    // Refresh does not try again.
    DialogDriver driver(IDOK);
    // F5 must not retry the failed session, so no box appears.
    W().Key(VK_F5);
    W().Settle();
    EXPECT_TRUE(driver.Seen().empty());
}

// Without its session a null handle would mean this computer: the list must
// not pass this computer's channels off as the remote one's, nor let a change
// meant for the remote computer land here.
TEST_F(WindowActionsTest, NothingIsListedWhileTheRemoteSessionIsMissing)
{
    StateRow computer = {{"computer", "TMACTIONHOST"}, {"name", "*"}, {"sessionError", "1753"}};
    Start({ChannelRow("LocalOne"), computer});
    ASSERT_EQ(W().Rows(), 1);
    ChooseDataSource(1, L"TMACTIONHOST");
    // With the session missing, the list stays empty instead of showing this computer's channels.
    EXPECT_EQ(W().Rows(), 0);
    EXPECT_EQ(W().StatusText(), L"0 item(s)");
    // Disable is sent with nothing listed. LocalOne on this computer must keep enabled "1".
    W().Command(IDM_DISABLE_CHANNELS);
    EXPECT_EQ(StateField("LocalOne", "enabled"), "1");
}

}  // namespace
