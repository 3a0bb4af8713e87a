// Choose Data Source's third choice on its own: several computers by a list
// of names, typed or loaded from a /computers file, with one account.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/dialogs/data_source_dialog.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/translation.h"

namespace {

// The file an administrator keeps: UTF-8 with its mark, comments, blank
// lines, a duplicate in other case and UNC-style names.
const char kFleetFile[] =
    "\xEF\xBB\xBF# web servers\r\n"
    "\\\\WEB01\r\n"
    "  web02.corp.example  \r\n"
    "\r\n"
    "; retired: WEB00\r\n"
    "web01\r\n"
    "\tS\xC3\x89RV\\\r\n";
const wchar_t kFleetLines[] = L"WEB01\r\nweb02.corp.example\r\nS\u00c9RV\r\n";

std::wstring Joined(const StringList& names)
{
    std::wstring out;
    for (int i = 0; i < names.Count(); ++i)
        out += (i ? L"|" : L"") + std::wstring(names.Get(i));
    return out;
}

HWND FocusOf(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

class OpenDialog {
public:
    explicit OpenDialog(int mode, const std::vector<const wchar_t*>& names = {})
    {
        dialog.mode = mode;
        for (const wchar_t* name : names)
            dialog.computers.Add(name);
        created = dialog.Create(nullptr);
        PumpMessages();
    }
    ~OpenDialog()
    {
        if (dialog.Handle())
            DestroyWindow(dialog.Handle());
        PumpMessages();
    }
    HWND Handle() const { return dialog.Handle(); }

    DataSourceDialog dialog;
    bool created = false;
};

bool Enabled(HWND dialog, int control)
{
    return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE;
}

TEST(SeveralComputersDialog, TheThirdChoiceEnablesTheListAndTheAccount)
{
    struct {
        int pick;
        int mode;
        bool one;      // the computer's name
        bool several;  // the list and Load from File
        bool account;
    } const cases[] = {
        {0, DataSource::kLocal, false, false, false},
        {1, DataSource::kRemote, true, false, true},
        {2, DataSource::kSeveral, false, true, true},
    };
    OpenDialog open(DataSource::kLocal);
    ASSERT_TRUE(open.created);
    HWND d = open.Handle();
    ASSERT_EQ(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETCOUNT, 0, 0), 3);
    wchar_t entry[512] = {};
    SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(entry));
    EXPECT_STREQ(entry, L"Load event channels from several computers");
    EXPECT_EQ(ControlText(d, IDC_DS_LOAD_FILE), L"Load from &File...");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        PickComboEntry(d, IDC_DS_MODE, c.pick);
        EXPECT_EQ(open.dialog.mode, c.mode);
        EXPECT_EQ(Enabled(d, IDC_DS_COMPUTER), c.one);
        EXPECT_EQ(Enabled(d, IDC_DS_LIST), c.several);
        EXPECT_EQ(Enabled(d, IDC_DS_LOAD_FILE), c.several);
        EXPECT_EQ(Enabled(d, IDC_DS_USER), c.account);
        EXPECT_EQ(Enabled(d, IDC_DS_PASSWORD), c.account);
    }
    // Below the computer's name and above the account, in the order they are filled in.
    RECT list, name, user;
    GetWindowRect(GetDlgItem(d, IDC_DS_LIST), &list);
    GetWindowRect(GetDlgItem(d, IDC_DS_COMPUTER), &name);
    GetWindowRect(GetDlgItem(d, IDC_DS_USER), &user);
    EXPECT_LT(name.bottom, list.top);
    EXPECT_LT(list.bottom, user.top);
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(d, IDC_DS_LIST), GWL_STYLE) & ES_MULTILINE);
}

TEST(SeveralComputersDialog, ShowsTheListItIsGivenOneALine)
{
    OpenDialog open(DataSource::kSeveral, {L"SRV1", L"srv2.corp.example"});
    HWND d = open.Handle();
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(ControlText(d, IDC_DS_LIST), L"SRV1\r\nsrv2.corp.example\r\n");
    EXPECT_TRUE(Enabled(d, IDC_DS_LIST));
}

TEST(SeveralComputersDialog, LoadFromFileFillsTheBoxFromARealFile)
{
    TempFile file(L".txt");
    ASSERT_TRUE(file.WriteBytes(kFleetFile));
    OpenDialog open(DataSource::kSeveral, {L"OLD1"});
    EXPECT_TRUE(open.dialog.LoadComputerFile(file.Path()));
    EXPECT_EQ(ControlText(open.Handle(), IDC_DS_LIST), kFleetLines);
}

// A file that gives no names: a box that names the file and says why; the
// box of names stays as it was.
TEST(SeveralComputersDialog, AFileWithoutNamesIsNamedInABox)
{
    TempFile empty(L".txt");
    ASSERT_TRUE(empty.WriteBytes("# nothing yet\r\n\r\n\\\\\r\n"));
    TempFile utf16(L".txt");
    ASSERT_TRUE(utf16.WriteBytes(std::string("S\0R\0V\0", 6)));
    const std::wstring missing = TempFolder() + L"\\no-such-fleet.txt";
    struct {
        const wchar_t* path;
        std::wstring box;
    } const cases[] = {
        {empty.Path(), L"The list of computers \"" + std::wstring(empty.Path()) + L"\" names no computer"},
        {missing.c_str(), L"Cannot read the list of computers \"" + missing + L"\": Error 2:"},
        {utf16.Path(), L"Cannot read the list of computers \"" + std::wstring(utf16.Path()) + L"\": Error 1113:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        OpenDialog open(DataSource::kSeveral, {L"KEPT"});
        // Only the box the dialog owns: a window another test left behind is
        // not this test's to answer.
        const HWND owner = open.Handle();
        DialogDriver boxes([owner](HWND d, int) {
            if (GetWindow(d, GW_OWNER) == owner && !HasControl(d, IDC_DS_MODE))
                ClickButton(d, IDOK);
        });
        EXPECT_FALSE(open.dialog.LoadComputerFile(c.path));
        const std::vector<std::wstring> texts = boxes.BoxTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].substr(0, c.box.size()), c.box);
        EXPECT_EQ(ControlText(open.Handle(), IDC_DS_LIST), L"KEPT\r\n");
        EXPECT_EQ(FocusOf(open.Handle()), GetDlgItem(open.Handle(), IDC_DS_LIST));
    }
}

// OK hands back the names, read as a /computers file's, and the account; a
// list without a name, or one longer than the settings keep, is refused in
// the dialog with the focus in the list.
TEST(SeveralComputersDialog, OkHandsBackTheNamesAndTheAccountAndRefusesAnEmptyList)
{
    const std::wstring tooLong = std::wstring(20000, L'A') + L"\r\n" + std::wstring(12767, L'B');
    const std::wstring longest = std::wstring(20000, L'A') + L"\r\n" + std::wstring(12766, L'B');
    const std::wstring longestNames = std::wstring(20000, L'A') + L"|" + std::wstring(12766, L'B');
    struct {
        const char* what;
        const wchar_t* typed;
        const wchar_t* refusal;  // the box's text, or null
        const wchar_t* names;
    } const cases[] = {
        {"a list", L"  \\\\SRV1\r\n# web\r\nsrv2\r\nsrv1\r\n\r\n", nullptr, L"SRV1|srv2"},
        {"nothing typed", L"", L"Type the names of the computers, one per line, or load them from a file.", L""},
        {"only comments", L"# none\r\n  ; nor here\r\n\\\\\r\n",
         L"Type the names of the computers, one per line, or load them from a file.", L""},
        {"as long as the settings keep", longest.c_str(), nullptr, longestNames.c_str()},
        {"too long", tooLong.c_str(),
         L"The list of computers is too long for the window: its names may take at most 32,767 characters, the "
         L"commas between them included.",
         L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataSourceDialog dialog;
        dialog.mode = DataSource::kLocal;
        bool listFocused = false;
        int refusedVisit = -1;
        DialogDriver driver([&](HWND d, int visit) {
            if (!HasControl(d, IDC_DS_MODE)) {
                // At every visit: a click posted before the box runs its own
                // loop may be lost.
                ClickButton(d, IDOK);
                return;
            }
            if (visit == 0) {
                PickComboEntry(d, IDC_DS_MODE, 2);
                SetControlText(d, IDC_DS_LIST, c.typed);
                SetControlText(d, IDC_DS_USER, L"CORP\\auditor");
                SetControlText(d, IDC_DS_PASSWORD, L"pw");
                ClickButton(d, IDOK);
            } else if (visit == 20 && c.refusal) {
                refusedVisit = visit;
                listFocused = FocusOf(d) == GetDlgItem(d, IDC_DS_LIST);
                ClickButton(d, IDCANCEL);
            }
        });
        const bool confirmed = dialog.DoModal(nullptr) != FALSE;
        const std::vector<std::wstring> boxes = driver.BoxTexts();
        if (c.refusal) {
            EXPECT_FALSE(confirmed);
            EXPECT_EQ(refusedVisit, 20) << "the dialog stayed open";
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.refusal);
            EXPECT_TRUE(listFocused);
            continue;
        }
        ASSERT_TRUE(confirmed);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(dialog.mode, DataSource::kSeveral);
        EXPECT_EQ(Joined(dialog.computers), c.names);
        EXPECT_STREQ(dialog.userName, L"CORP\\auditor");
        EXPECT_STREQ(dialog.password, L"pw");
    }
}

TEST(SeveralComputersDialog, AskingForThePasswordKeepsTheListChoice)
{
    DataSourceDialog dialog;
    dialog.mode = DataSource::kSeveral;
    dialog.askPassword = true;
    dialog.computers.Add(L"SRV1");
    wcscpy(dialog.userName, L"CORP\\auditor");
    int selected = -1;
    bool passwordFocused = false;
    DialogDriver driver([&](HWND d, int visit) {
        if (visit != 0)
            return;
        selected = static_cast<int>(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETCURSEL, 0, 0));
        passwordFocused = FocusOf(d) == GetDlgItem(d, IDC_DS_PASSWORD);
        SetControlText(d, IDC_DS_PASSWORD, L"typed");
        ClickButton(d, IDOK);
    });
    ASSERT_TRUE(dialog.DoModal(nullptr));
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(passwordFocused);
    EXPECT_EQ(Joined(dialog.computers), L"SRV1");
    EXPECT_STREQ(dialog.password, L"typed");
}

TEST(SeveralComputersDialog, TheGermanTexts)
{
    ScopedTranslation german(L"de");
    ASSERT_TRUE(german.Loaded());
    OpenDialog open(DataSource::kSeveral);
    HWND d = open.Handle();
    wchar_t entry[512] = {};
    SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(entry));
    EXPECT_STREQ(entry, L"Ereigniskan\u00e4le von mehreren Computern laden");
    EXPECT_EQ(ControlText(d, IDC_DS_LIST_LABEL), L"&Computer, einer je Zeile (# oder ; beginnt einen Kommentar):");
    EXPECT_EQ(ControlText(d, IDC_DS_LOAD_FILE), L"Aus &Datei laden...");
}

// Last of the program: under Wine, a message box this process shows after
// the system's Open dialog has been used goes unanswered by the driver.
// The button opens the system's Open dialog with its own title; the file
// chosen there fills the box.
TEST(SeveralComputersDialog, TheButtonOpensTheFileChosen)
{
    TempFile file(L".txt");
    ASSERT_TRUE(file.WriteBytes(kFleetFile));
    DataSourceDialog dialog;
    dialog.mode = DataSource::kSeveral;
    std::wstring loaded;
    bool sawOpen = false;
    DialogDriver driver([&](HWND d, int visit) {
        wchar_t caption[256] = {};
        GetWindowTextW(d, caption, 256);
        if (caption == std::wstring(L"Load Computers from File")) {
            if (visit == 0) {
                sawOpen = true;
                // The file name box of the Open dialog (cmb13, or edt1 in the old style).
                SetDlgItemTextW(d, 0x47C, file.Path());
                SetDlgItemTextW(d, 0x480, file.Path());
                ClickButton(d, IDOK);
            }
            return;
        }
        if (!HasControl(d, IDC_DS_MODE))
            return;
        if (visit == 0) {
            ClickButton(d, IDC_DS_LOAD_FILE);
        } else if (visit == 25) {
            loaded = ControlText(d, IDC_DS_LIST);
            ClickButton(d, IDOK);
        }
    });
    ASSERT_TRUE(dialog.DoModal(nullptr));
    EXPECT_TRUE(sawOpen);
    EXPECT_EQ(loaded, kFleetLines);
    EXPECT_EQ(Joined(dialog.computers), L"WEB01|web02.corp.example|S\u00c9RV");
}

}  // namespace
