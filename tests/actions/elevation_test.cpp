// Changes of this computer from a program that is not elevated: the
// command line's refusal, the shield on the window's commands, the first
// refusal's offer and the restart as administrator. Wine's tokens are all
// full ones, so the limited token is the process-wide seam together with the
// stand-in's denyChanges on this computer's row.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/command_request.h"
#include "app/cli/command_runner.h"
#include "app/shell/elevated_start.h"
#include "channels/channel_report.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"
#include "util/elevation.h"

namespace {

// The computer name that ChooseRemote types into the data source dialog. It matches the "computer"
// field of the Far row in LimitedComputer, so after choosing it the list holds only Far.
constexpr wchar_t kRemote[] = L"TMELEVHOST";

// The seam for one test; the token's own answer again afterwards.
class Elevation {
public:
    // The answer is process-wide. The destructor restores AskToken, so the token decides again
    // once the object that set Limited or Elevated is gone.
    explicit Elevation(ElevationForTesting answer) { SetElevationForTesting(answer); }
    ~Elevation() { SetElevationForTesting(ElevationForTesting::AskToken); }
};

// Three channels of this computer, Far on the remote computer, and a "*" row with denyChanges set.
// That last row is why the elevated script case still ends with exit code 3 and Alpha enabled.
// Far's row names its own computer, and a change to it goes through (Far becomes "0").
std::vector<StateRow> LimitedComputer()
{
    return {ChannelRow("Alpha"), ChannelRow("Bravo"), ChannelRow("Charlie"),
            ChannelRow("Far", {{"computer", "TMELEVHOST"}}), {{"name", "*"}, {"denyChanges", "1"}}};
}

// ---- The command line ---------------------------------------------------------------

struct ScriptRun {
    // This stays -1 when parsing fails or the request is not a script run, so every table row,
    // which expects 0, 2, 3 or 5, then fails.
    int exitCode = -1;
    std::string errors;  // standard error, as written
};

// commandLine run in this process, "OUT" replaced by a file of folder and
// "BASE" by a baseline that disables Alpha.
ScriptRun RunScript(const TestFolder& folder, std::wstring commandLine)
{
    // Only the first "OUT" and "BASE" are replaced, removing 3 and 4 characters. Paths are quoted
    // so a folder with blanks stays one argument.
    const size_t out = commandLine.find(L"OUT");
    if (out != std::wstring::npos)
        commandLine.replace(out, 3, L"\"" + folder.File(L"out.csv") + L"\"");
    const size_t base = commandLine.find(L"BASE");
    if (base != std::wstring::npos) {
        // The baseline turns Alpha off, and Alpha starts enabled, so applying it is a change. That
        // is why "/baseline BASE" under a limited token is refused and leaves Alpha at "1".
        EXPECT_TRUE(WriteFileBytes(folder.File(L"base.ini"), "[Alpha]\r\nEnabled = no\r\n"));
        commandLine.replace(base, 4, L"\"" + folder.File(L"base.ini") + L"\"");
    }
    const std::wstring errorFile = folder.File(L"stderr.txt");
    // CREATE_ALWAYS empties the file left by an earlier case, so errors hold only this run's
    // output.
    HANDLE errors = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(errors, INVALID_HANDLE_VALUE);
    // Standard error is swapped at the process level so that whatever RunCommandRequest writes to
    // it lands in the file and can be compared byte for byte.
    const HANDLE previous = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, errors);
    ScriptRun run;
    CommandLine parsed;
    parsed.Parse(commandLine.c_str());
    CommandRequest request;
    if (ParseCommandRequest(parsed, &request) && request.mode == RunMode::Script)
        run.exitCode = RunCommandRequest(request);
    // The previous handle comes back before the file is closed, so nothing later writes to a
    // closed handle. The file is read only after closing, when every write is in it.
    SetStdHandle(STD_ERROR_HANDLE, previous);
    CloseHandle(errors);
    run.errors = ReadFileBytes(errorFile);
    return run;
}

struct ScriptCase {
    const wchar_t* commandLine;
    ElevationForTesting elevation;
    int exitCode;
    // True: standard error must be exactly the refusal line. False: it must not contain "elevated"
    // at all.
    bool refused;              // the one line on standard error
    const char* alphaEnabled;  // afterwards, this computer
    const char* farEnabled;    // afterwards, the remote one
};

// Each row runs in its own test with fresh state rows. Compare the third row with the eighth.
// Disabling Far alone on TMELEVHOST works ("0"), but with "." added to the same command, Far stays
// "1" too: the whole command is refused before any computer is changed.
const ScriptCase kScriptCases[] = {
    {L"/nosaveload /disable Alpha", ElevationForTesting::Limited, 2, true, "1", "1"},
    {L"/nosaveload /computer . /disable *", ElevationForTesting::Limited, 2, true, "1", "1"},
    // One local computer among others: nothing is changed anywhere.
    {L"/nosaveload /computer TMELEVHOST /computer . /disable Far", ElevationForTesting::Limited, 2, true, "1", "1"},
    {L"/nosaveload /disable Alpha /whatif", ElevationForTesting::Limited, 0, false, "1", "1"},
    // A baseline applied is a change; checked with /whatif it is not.
    {L"/nosaveload /baseline BASE", ElevationForTesting::Limited, 2, true, "1", "1"},
    {L"/nosaveload /baseline BASE /whatif", ElevationForTesting::Limited, 5, false, "1", "1"},
    {L"/nosaveload /scomma OUT", ElevationForTesting::Limited, 0, false, "1", "1"},
    {L"/nosaveload /computer TMELEVHOST /disable Far", ElevationForTesting::Limited, 0, false, "1", "0"},
    // Elevated, the service's own refusal of this computer stays what it was.
    {L"/nosaveload /disable Alpha", ElevationForTesting::Elevated, 3, false, "1", "1"},
};

class ElevationScriptTest : public ::testing::TestWithParam<ScriptCase> {
protected:
    // Each parameter gets the same folder name, for the state rows, out.csv, base.ini and
    // stderr.txt.
    ElevationScriptTest() : folder_(L"elevation-script") {}
    TestFolder folder_;
};

TEST_P(ElevationScriptTest, ALimitedTokenChangesThisComputerNowhere)
{
    const ScriptCase& c = GetParam();
    ASSERT_TRUE(UseStateRows(folder_, LimitedComputer()));
    // Set after the state rows are in place and kept to the end of the body, so the state checks
    // below still run under the chosen answer.
    Elevation elevation(c.elevation);
    const ScriptRun run = RunScript(folder_, c.commandLine);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // The exact refusal text, CRLF included, written once. A second copy or a missing line break
    // fails the EXPECT_EQ below.
    const std::string line = "This computer's channels can be changed only from an elevated prompt (Run as administrator)\r\n";
    if (c.refused)
        EXPECT_EQ(run.errors, line);
    else
        EXPECT_EQ(run.errors.find("elevated"), std::string::npos) << run.errors;
    // Without a computer argument StateField reads this computer's row. The third argument reads
    // the remote one.
    EXPECT_EQ(StateField("Alpha", "enabled"), c.alphaEnabled);
    EXPECT_EQ(StateField("Far", "enabled", "TMELEVHOST"), c.farEnabled);
}

INSTANTIATE_TEST_SUITE_P(Runs, ElevationScriptTest, ::testing::ValuesIn(kScriptCases));

// ---- The restart's request ----------------------------------------------------------

TEST(ElevatedStart, TheArgumentsAreTheCommandLineAfterTheProgramsName)
{
    // Leading blanks and tabs after the name are skipped, as the two spaces before "/sort" and the
    // tab before "/computer" show. A bare name gives L"", which EXPECT_STREQ does not treat as
    // equal to a null result.
    const struct {
        const wchar_t* commandLine;
        const wchar_t* arguments;
    } cases[] = {
        {L"tallowmere.exe", L""},
        {L"tallowmere.exe /nosaveload", L"/nosaveload"},
        {L"\"C:\\Program Files\\T\\tallowmere.exe\"  /sort \"File Size\"", L"/sort \"File Size\""},
        // As the C runtime: the name goes on after its closing quote up to a blank.
        {L"\"C:\\Program Files\\T\\tallowmere.exe\"/nosaveload", L""},
        {L"C:\\T\\tallowmere.exe\t/computer a", L"/computer a"},
    };
    // The command line is printed on failure, converted to UTF-8, to show which case broke.
    for (const auto& c : cases)
        EXPECT_STREQ(ArgumentsOfCommandLine(c.commandLine), c.arguments) << ToUtf8(c.commandLine);
}

TEST(ElevatedStart, TheRequestAsksForTheRunasVerb)
{
    SHELLEXECUTEINFOW info;
    // An arbitrary handle value. It is only compared with info.hwnd, never used as a window.
    HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    FillElevatedStart(owner, L"C:\\T\\tallowmere.exe", L"/nosaveload", &info);
    EXPECT_EQ(info.cbSize, sizeof(info));
    EXPECT_EQ(info.hwnd, owner);
    EXPECT_STREQ(info.lpVerb, L"runas");
    EXPECT_STREQ(info.lpFile, L"C:\\T\\tallowmere.exe");
    EXPECT_STREQ(info.lpParameters, L"/nosaveload");
    EXPECT_EQ(info.nShow, SW_SHOWNORMAL);
    // Only the SEE_MASK_NOASYNC bit is checked, so other mask bits may be set as well.
    EXPECT_TRUE(info.fMask & SEE_MASK_NOASYNC);
}

// ---- The window ---------------------------------------------------------------------

// What the fake ShellExecuteExW was asked, and how it answers.
struct ShellRequests {
    int count = 0;
    std::wstring verb, file, parameters;
    // Nonzero: FakeShellExecuteEx sets it as the last error and returns FALSE, for example
    // ERROR_CANCELLED for a refused prompt.
    DWORD answer = 0;  // 0: started
};
ShellRequests g_shell;

BOOL WINAPI FakeShellExecuteEx(SHELLEXECUTEINFOW* info)
{
    ++g_shell.count;
    // Null fields are recorded as empty strings, so the comparisons below never build a wstring
    // from null.
    g_shell.verb = info->lpVerb ? info->lpVerb : L"";
    g_shell.file = info->lpFile ? info->lpFile : L"";
    g_shell.parameters = info->lpParameters ? info->lpParameters : L"";
    if (g_shell.answer == 0)
        return TRUE;
    SetLastError(g_shell.answer);
    return FALSE;
}

// Looks the item up by command ID (FALSE means not by position) and counts any item bitmap as the
// shield. A missing item gives false.
bool MenuHasShield(HMENU menu, int command)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    return GetMenuItemInfoW(menu, static_cast<UINT>(command), FALSE, &info) && info.hbmpItem != nullptr;
}

// Asking only for MIIM_ID makes the call succeed exactly when the menu holds the command.
bool MenuHolds(HMENU menu, int command)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID;
    return GetMenuItemInfoW(menu, static_cast<UINT>(command), FALSE, &info) != FALSE;
}

// The nine commands that change channels and must carry the shield on both menus under a limited
// local token. Only the first two are also on the toolbar.
const int kChangingCommands[] = {
    IDM_DISABLE_CHANNELS,  IDM_ENABLE_CHANNELS,   IDM_SET_MAX_FILE_SIZE, IDM_RETENTION_OVERWRITE,
    IDM_RETENTION_ARCHIVE, IDM_RETENTION_DO_NOT_OVERWRITE, IDM_CLEAR_CHANNELS, IDM_BACKUP_AND_CLEAR,
    IDM_APPLY_BASELINE,
};
const int kToolbarCommands[] = {IDM_DISABLE_CHANNELS, IDM_ENABLE_CHANNELS};

class ElevationWindowTest : public ::testing::Test {
protected:
    // The settings file is removed before and after each test. The restart test needs none at the
    // start, and its saved file must not reach later tests.
    ElevationWindowTest() : folder_(L"elevation-window") { RemoveSettingsFile(); }
    ~ElevationWindowTest() override
    {
        // The window goes first, while FakeShellExecuteEx is still installed, so nothing during
        // teardown reaches the real ShellExecuteExW. The settings it may save are removed after
        // that.
        harness_.reset();
        SetShellExecuteExForTesting(nullptr);
        RemoveSettingsFile();
    }

    // Order matters. The token's answer, the state rows and the shell hook are all in place before
    // the window exists, so its first menus and first list already use them.
    void Start(ElevationForTesting elevation, const wchar_t* commandLine = L"/nosaveload")
    {
        elevation_.reset(new Elevation(elevation));
        ASSERT_TRUE(UseStateRows(folder_, LimitedComputer()));
        g_shell = ShellRequests();
        SetShellExecuteExForTesting(&FakeShellExecuteEx);
        harness_.reset(new WindowHarness(commandLine));
        ASSERT_NE(harness_->Handle(), nullptr);
        // Processes the messages queued at creation, so the menus and toolbar are built before any
        // check.
        harness_->Pump();
    }

    WindowHarness& W() { return *harness_; }

    // The shield on every changing command of both menus and the toolbar.
    void ExpectShields(bool shown)
    {
        for (int command : kChangingCommands) {
            EXPECT_EQ(MenuHasShield(W().Window().MainMenu(), command), shown) << command;
            EXPECT_EQ(MenuHasShield(W().Window().ContextMenu(), command), shown) << command;
        }
        for (int command : kToolbarCommands)
            EXPECT_EQ(W().Window().Toolbar().ShowsShield(command), shown) << command;
        // Commands that only read never carry it.
        EXPECT_FALSE(MenuHasShield(W().Window().MainMenu(), IDM_SAVE_SELECTED));
        EXPECT_FALSE(W().Window().Toolbar().ShowsShield(IDM_REFRESH));
    }

    void ChooseRemote()
    {
        // In the data source dialog (recognised by IDC_DS_MODE), the first visit picks combo entry
        // 1, types the remote name and clicks OK; later visits do nothing. Any other box gets OK
        // on its first visit.
        DialogDriver driver([&](HWND d, int visit) {
            if (HasControl(d, IDC_DS_MODE)) {
                if (visit != 0)
                    return;
                PickComboEntry(d, IDC_DS_MODE, 1);
                SetControlText(d, IDC_DS_COMPUTER, kRemote);
                ClickButton(d, IDOK);
            } else if (visit == 0) {
                ClickButton(d, IDOK);
            }
        });
        W().Command(IDM_CHOOSE_DATA_SOURCE);
        // Waits for the reload from the remote computer, so Column shows its channels.
        W().Settle();
    }

    TestFolder folder_;
    std::unique_ptr<Elevation> elevation_;
    std::unique_ptr<WindowHarness> harness_;
};

TEST_F(ElevationWindowTest, LimitedAndLocalTheChangingCommandsCarryTheShield)
{
    Start(ElevationForTesting::Limited);
    ExpectShields(true);
    // The restart item is present and carries a shield of its own, unlike the read-only commands.
    EXPECT_TRUE(MenuHolds(W().Window().MainMenu(), IDM_RESTART_ELEVATED));
    EXPECT_TRUE(MenuHasShield(W().Window().MainMenu(), IDM_RESTART_ELEVATED));
}

TEST_F(ElevationWindowTest, ElevatedNoShieldAndNoRestart)
{
    Start(ElevationForTesting::Elevated);
    ExpectShields(false);
    // Elevated, the restart command is not even in the menu, not merely shown without a shield.
    EXPECT_FALSE(MenuHolds(W().Window().MainMenu(), IDM_RESTART_ELEVATED));
}

TEST_F(ElevationWindowTest, ARemoteComputerNeedsNoShieldAndThisOneAgainDoes)
{
    Start(ElevationForTesting::Limited);
    ChooseRemote();
    // Only Far belongs to TMELEVHOST, so a single row proves the list came from the remote
    // computer.
    ASSERT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Far"}));
    ExpectShields(false);
    // Its own account's rights: the change is made.
    W().Select({0});
    W().Command(IDM_DISABLE_CHANNELS);
    // Row 0 is Far. The disable reaches the remote row even though the token is limited.
    EXPECT_EQ(StateField("Far", "enabled", "TMELEVHOST"), "0");
}

TEST_F(ElevationWindowTest, TheFirstRefusalStopsAndOffersTheRestartOnce)
{
    Start(ElevationForTesting::Limited);
    // Three rows are selected, but the refusal on the first ends the command. The zero change
    // count and the three untouched channels show that nothing went on to the next.
    W().Select({0, 1, 2});
    DialogDriver driver(IDNO);
    W().Command(IDM_DISABLE_CHANNELS);
    const std::vector<std::wstring> boxes = driver.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // Exactly one box, the restart offer, appears for three refused channels.
    EXPECT_EQ(boxes[0], Text(IDS_ASK_RESTART_ELEVATED));
    EXPECT_EQ(W().Window().Work().ChangeCounts().Read(), 0) << "stopped at the first channel";
    for (const char* name : {"Alpha", "Bravo", "Charlie"})
        EXPECT_EQ(StateField(name, "enabled"), "1") << name;
    EXPECT_EQ(g_shell.count, 0) << "No: nothing is started";
    EXPECT_TRUE(IsWindow(W().Handle()));
}

TEST_F(ElevationWindowTest, YesAtTheOfferRestartsAsAdministrator)
{
    Start(ElevationForTesting::Limited);
    W().Select({0, 1});
    g_shell.answer = ERROR_CANCELLED;  // and the prompt is refused
    // Yes at the offer leads straight to one runas request. The prompt's ERROR_CANCELLED then
    // produces no further box (one box text) and leaves the window open.
    DialogDriver driver(IDYES);
    W().Command(IDM_ENABLE_CHANNELS);
    EXPECT_EQ(driver.BoxTexts().size(), 1u);
    EXPECT_EQ(g_shell.count, 1);
    EXPECT_EQ(g_shell.verb, L"runas");
    EXPECT_TRUE(IsWindow(W().Handle())) << "a refused prompt leaves the window as it was";
}

TEST_F(ElevationWindowTest, RestartSavesTheSettingsStartsTheSameCommandLineAndCloses)
{
    // Started with an empty command line, so saving is not switched off and the restart can write
    // the settings file.
    Start(ElevationForTesting::Limited, L"");
    ASSERT_FALSE(SettingsFileExists());
    HWND window = W().Handle();
    W().Command(IDM_RESTART_ELEVATED);
    // Runs the work the restart queued, including the close after FakeShellExecuteEx reports
    // success.
    W().PumpQueued();
    EXPECT_EQ(g_shell.count, 1);
    EXPECT_EQ(g_shell.verb, L"runas");
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    EXPECT_EQ(g_shell.file, program);
    // The parameters are those of this test process's own command line, not of the string given to
    // the harness.
    EXPECT_EQ(g_shell.parameters, ArgumentsOfCommandLine(GetCommandLineW()));
    EXPECT_TRUE(SettingsFileExists()) << "saved for the new instance";
    EXPECT_FALSE(IsWindow(window)) << "closed once the new one started";
}

TEST_F(ElevationWindowTest, ARefusedPromptKeepsTheWindow)
{
    Start(ElevationForTesting::Limited);
    g_shell.answer = ERROR_CANCELLED;
    // IDOK would dismiss any box that came. BoxTexts being empty proves none did.
    DialogDriver driver(IDOK);
    W().Command(IDM_RESTART_ELEVATED);
    W().PumpQueued();
    EXPECT_EQ(g_shell.count, 1);
    EXPECT_TRUE(driver.BoxTexts().empty()) << "no error box for a refusal";
    EXPECT_TRUE(IsWindow(W().Handle()));
}

}  // namespace
