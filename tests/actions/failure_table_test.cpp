// Every Event Log call failing in turn, in every command that makes it,
// through the real main window on the stand-in service: the message shown,
// the list afterwards against what the service holds, and the state file
// unchanged where the failing call comes before anything is saved.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

constexpr char kRemote[] = "TMFAILHOST";
constexpr DWORD kCode = 1359;  // ERROR_INTERNAL_ERROR: a code no other path gives

enum class Where { Bravo, Computer };

struct FailureCase {
    const char* call;     // the Event Log call made to fail
    const char* command;  // what the user does
    int commandId;        // IDM_REFRESH for the scan, IDM_CHOOSE_DATA_SOURCE to go remote
    const char* column;   // the stand-in's failure column
    Where where;          // on channel Bravo or on the computer row
    int boxes;            // error boxes with kCode, from the first load on
    std::vector<std::wstring> listed;  // the list afterwards
};

const std::vector<std::wstring> kAll = {L"Alpha", L"Bravo", L"Charlie"};
const std::vector<std::wstring> kBeforeBravo = {L"Alpha"};
const std::vector<std::wstring> kNone = {};

// Reading never shows a box, except a path the enumeration cannot give:
// the list would end there as if it were whole. Changing shows one box
// after the reload. A failing scan call shows its box at the first load too.
const FailureCase kCases[] = {
    // ---- scan (first load and Refresh) ----
    {"enumerate", "refresh", IDM_REFRESH, "enumError", Where::Computer, 0, kNone},
    {"next path", "refresh", IDM_REFRESH, "nextError", Where::Bravo, 2, kBeforeBravo},
    {"open configuration", "refresh", IDM_REFRESH, "openConfigError", Where::Bravo, 0, kAll},
    {"read a property", "refresh", IDM_REFRESH, "propertyError", Where::Bravo, 0, kAll},
    {"open log", "refresh", IDM_REFRESH, "openLogError", Where::Bravo, 0, kAll},
    {"read log information", "refresh", IDM_REFRESH, "logInfoError", Where::Bravo, 0, kAll},
    // ---- data-source change to a remote computer ----
    {"open session", "data source", IDM_CHOOSE_DATA_SOURCE, "sessionError", Where::Computer, 2, kNone},
    {"enumerate", "data source", IDM_CHOOSE_DATA_SOURCE, "enumError", Where::Computer, 0, kNone},
    {"next path", "data source", IDM_CHOOSE_DATA_SOURCE, "nextError", Where::Bravo, 1, kBeforeBravo},
    {"open configuration", "data source", IDM_CHOOSE_DATA_SOURCE, "openConfigError", Where::Bravo, 0, kAll},
    {"read a property", "data source", IDM_CHOOSE_DATA_SOURCE, "propertyError", Where::Bravo, 0, kAll},
    {"open log", "data source", IDM_CHOOSE_DATA_SOURCE, "openLogError", Where::Bravo, 0, kAll},
    {"read log information", "data source", IDM_CHOOSE_DATA_SOURCE, "logInfoError", Where::Bravo, 0, kAll},
    // ---- channel actions on Bravo ----
    {"open configuration", "enable", IDM_ENABLE_CHANNELS, "openConfigError", Where::Bravo, 1, kAll},
    {"set a property", "enable", IDM_ENABLE_CHANNELS, "setError", Where::Bravo, 1, kAll},
    {"save", "enable", IDM_ENABLE_CHANNELS, "saveError", Where::Bravo, 1, kAll},
    {"save", "enable (changes denied)", IDM_ENABLE_CHANNELS, "denyChanges", Where::Computer, 1, kAll},
    {"open configuration", "disable", IDM_DISABLE_CHANNELS, "openConfigError", Where::Bravo, 1, kAll},
    {"set a property", "disable", IDM_DISABLE_CHANNELS, "setError", Where::Bravo, 1, kAll},
    {"save", "disable", IDM_DISABLE_CHANNELS, "saveError", Where::Bravo, 1, kAll},
    {"open configuration", "maximum size", IDM_SET_MAX_FILE_SIZE, "openConfigError", Where::Bravo, 1, kAll},
    {"set a property", "maximum size", IDM_SET_MAX_FILE_SIZE, "setError", Where::Bravo, 1, kAll},
    {"save", "maximum size", IDM_SET_MAX_FILE_SIZE, "saveError", Where::Bravo, 1, kAll},
    {"open configuration", "retention: overwrite", IDM_RETENTION_OVERWRITE, "openConfigError", Where::Bravo, 1, kAll},
    {"set a property", "retention: archive", IDM_RETENTION_ARCHIVE, "setError", Where::Bravo, 1, kAll},
    {"save", "retention: do not overwrite", IDM_RETENTION_DO_NOT_OVERWRITE, "saveError", Where::Bravo, 1, kAll},
    {"clear", "clear", IDM_CLEAR_CHANNELS, "clearError", Where::Bravo, 1, kAll},
    {"clear", "clear (changes denied)", IDM_CLEAR_CHANNELS, "denyChanges", Where::Computer, 1, kAll},
    // ---- Back Up and Clear on Bravo: one box naming the channel ----
    {"clear", "back up and clear", IDM_BACKUP_AND_CLEAR, "clearError", Where::Bravo, 1, kAll},
    {"clear", "back up and clear (changes denied)", IDM_BACKUP_AND_CLEAR, "denyChanges", Where::Computer, 1, kAll},
};

// The folder Back Up and Clear is given.
std::wstring g_backupFolder;

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::wstring StatePath()
{
    wchar_t path[MAX_PATH] = {};
    GetEnvironmentVariableW(L"EVTSIM_STATE", path, MAX_PATH);
    return path;
}

StateRow Channel(const std::string& name, bool remote)
{
    StateRow row = {{"name", name}, {"enabled", "0"}, {"type", "1"}, {"maxSize", "1052672"},
                    {"records", "10"}, {"oldest", "1"}, {"retention", "1"}, {"autoBackup", "1"}};
    if (remote)
        row["computer"] = kRemote;
    return row;
}

std::vector<StateRow> RowsFor(const FailureCase& c)
{
    const bool remote = c.commandId == IDM_CHOOSE_DATA_SOURCE;
    std::vector<StateRow> rows;
    for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
        rows.push_back(Channel(name, remote));
        if (c.where == Where::Bravo && std::string(name) == "Bravo")
            rows.back()[c.column] = std::to_string(kCode);
    }
    if (c.where == Where::Computer) {
        StateRow computer = {{"name", "*"}, {c.column, std::string(c.column) == "denyChanges" ? "1" : std::to_string(kCode)}};
        if (remote)
            computer["computer"] = kRemote;
        rows.push_back(computer);
    }
    return rows;
}

class FailureTableTest : public ::testing::Test {
protected:
    FailureTableTest() : folder_(L"failures") { RemoveSettingsFile(); }
    ~FailureTableTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    // Answers every dialog the commands open: the maximum size, the data
    // source, the question before clearing; error boxes get OK.
    static void Answer(HWND dialog, int visit)
    {
        if (visit != 0)
            return;
        if (HasControl(dialog, IDC_BACKUP_FOLDER)) {
            SetControlText(dialog, IDC_BACKUP_FOLDER, g_backupFolder.c_str());
            ClickButton(dialog, IDOK);
        } else if (HasControl(dialog, IDC_MAXSIZE_EDIT)) {
            SetControlText(dialog, IDC_MAXSIZE_EDIT, L"4096");
            ClickButton(dialog, IDOK);
        } else if (HasControl(dialog, IDC_DS_MODE)) {
            PickComboEntry(dialog, IDC_DS_MODE, 1);
            SetControlText(dialog, IDC_DS_COMPUTER, L"TMFAILHOST");
            ClickButton(dialog, IDOK);
        } else if (GetDlgItem(dialog, IDYES)) {
            ClickButton(dialog, IDYES);
        } else {
            ClickButton(dialog, IDOK);
        }
    }

    // The names the service enumerates, up to a path that cannot be read.
    std::vector<std::wstring> ServiceNames(const FailureCase& c, const std::string& computer)
    {
        std::vector<std::wstring> names;
        for (const StateRow& row : CurrentStateRows()) {
            const auto at = row.find("computer");
            if (row.at("name") == "*" || (at == row.end() ? std::string() : at->second) != computer)
                continue;
            const auto next = row.find("nextError");
            if (next != row.end() && !next->second.empty() && next->second != "0")
                break;
            names.push_back(FromUtf8(row.at("name")));
        }
        const auto computerRow = StateRowOf("*", computer);
        const auto enumError = computerRow.find("enumError");
        const auto sessionError = computerRow.find("sessionError");
        if ((enumError != computerRow.end() && enumError->second != "0" && !enumError->second.empty()) ||
            (sessionError != computerRow.end() && sessionError->second != "0" && !sessionError->second.empty()))
            names.clear();
        return names;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

TEST_F(FailureTableTest, EachCallFailingInEachCommand)
{
    g_backupFolder = folder_.Path() + L"\\backups";
    CreateDirectoryW(g_backupFolder.c_str(), nullptr);
    for (const FailureCase& c : kCases) {
        SCOPED_TRACE(std::string(c.call) + " fails in " + c.command);
        DialogDriver driver(&FailureTableTest::Answer);
        ASSERT_TRUE(UseStateRows(folder_, RowsFor(c)));
        const std::string before = ReadFileBytes(StatePath());
        harness_.reset(new WindowHarness(L"/nosaveload"));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();

        if (c.commandId != IDM_REFRESH && c.commandId != IDM_CHOOSE_DATA_SOURCE) {
            const int bravo = harness_->RowOf(L"Bravo");
            ASSERT_GE(bravo, 0);
            harness_->Select({bravo});
        }
        harness_->Command(c.commandId);
        harness_->Settle();

        // The message: "Error 1359: ..." as often as the table says, nothing else.
        // Back Up and Clear names each failed channel in one box instead.
        const std::vector<std::wstring> boxes = driver.BoxTexts();
        const std::wstring code = std::string(c.column) == "denyChanges" ? L"Error 5: " :
                                                                           L"Error " + std::to_wstring(kCode) + L": ";
        int errorBoxes = 0;
        for (const std::wstring& box : boxes) {
            if (StartsWith(box, code) ||
                (c.commandId == IDM_BACKUP_AND_CLEAR &&
                 StartsWith(box, L"These channels were not backed up and cleared:") &&
                 box.find(L"Bravo: " + code) != std::wstring::npos && box.find(L"Alpha") == std::wstring::npos))
                ++errorBoxes;
            else if (!StartsWith(box, L"Do you really want to clear"))
                ADD_FAILURE() << "unexpected box: " << ToUtf8(box);
        }
        EXPECT_EQ(errorBoxes, c.boxes);
        EXPECT_TRUE(IsWindow(harness_->Handle())) << "the window is still there";

        // The list: what the service enumerates, in its order.
        const std::string computer = c.commandId == IDM_CHOOSE_DATA_SOURCE ? kRemote : "";
        const std::vector<std::wstring> listed = harness_->Column(kColChannelName);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(listed, ServiceNames(c, computer));
        // A channel whose values were read shows the service's values.
        const bool bravoUnread = c.where == Where::Bravo && (std::string(c.column) == "openConfigError" ||
                                                             std::string(c.column) == "propertyError");
        for (size_t row = 0; row < listed.size(); ++row) {
            if (listed[row] == L"Bravo" && bravoUnread)
                continue;
            const std::string enabled = StateRowOf(ToUtf8(listed[row]), computer).at("enabled");
            EXPECT_EQ(harness_->Cell(static_cast<int>(row), kColEnabled), enabled == "1" ? L"Yes" : L"No")
                << ToUtf8(listed[row]);
        }
        const bool bravoNoLog = c.where == Where::Bravo && (std::string(c.column) == "openLogError" ||
                                                            std::string(c.column) == "logInfoError");
        for (size_t row = 0; row < listed.size(); ++row) {
            const bool empty = listed[row] == L"Bravo" && bravoNoLog;
            EXPECT_EQ(harness_->Cell(static_cast<int>(row), kColEventsCount), empty ? L"" : L"10")
                << ToUtf8(listed[row]);
        }

        // Every failing call came before any write: the state is as it was.
        EXPECT_EQ(ReadFileBytes(StatePath()), before);
        harness_.reset();
    }
}

// A path that fails while a change reloads the list: the change is made
// and the box says the list is not whole.
TEST_F(FailureTableTest, APathThatFailsAtTheReloadOfAChange)
{
    DialogDriver driver(IDOK);
    std::vector<StateRow> rows = {Channel("Alpha", false), Channel("Bravo", false), Channel("Charlie", false)};
    ASSERT_TRUE(UseStateRows(folder_, rows));
    harness_.reset(new WindowHarness(L"/nosaveload"));
    harness_->Pump();
    ASSERT_EQ(harness_->Rows(), 3);
    harness_->Select({0});
    // The service now fails at Bravo's path.
    rows[1]["nextError"] = std::to_string(kCode);
    ASSERT_TRUE(UseStateRows(folder_, rows));
    harness_->Command(IDM_ENABLE_CHANNELS);
    harness_->Settle();
    const std::vector<std::wstring> boxes = driver.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(StartsWith(boxes[0], L"Error 1359: ")) << ToUtf8(boxes[0]);
    EXPECT_EQ(StateRowOf("Alpha").at("enabled"), "1");
    // Bravo and Charlie are not in this enumeration: they stay as vanished rows.
    EXPECT_EQ(harness_->Cell(0, kColEnabled), L"Yes");
}

// A path longer than the first buffer is read in a larger one, and the
// channels after it are listed too.
TEST_F(FailureTableTest, LongPathsAreListedCutAndNothingAfterThemIsLost)
{
    for (size_t length : {4095u, 4096u, 20000u}) {
        SCOPED_TRACE(length);
        DialogDriver driver(IDOK);
        const std::string longName = "B/" + std::string(length - 2, 'x');
        ASSERT_TRUE(UseStateRows(folder_, {Channel("A/Op", false), Channel(longName, false), Channel("C/Op", false)}));
        harness_.reset(new WindowHarness(L"/nosaveload"));
        harness_->Pump();
        harness_->Command(IDM_REFRESH);
        harness_->Settle();
        EXPECT_TRUE(driver.BoxTexts().empty());
        const std::vector<std::wstring> names = harness_->Column(kColChannelName);
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[1], FromUtf8(longName.substr(0, kChannelNameKeep - 1)));
        EXPECT_EQ(names[2], L"C/Op");
        harness_.reset();
    }
}

}  // namespace
