// The maximum-size and data-source dialogs on their own, from the program's
// resources.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/dialogs/data_source_dialog.h"
#include "app/dialogs/max_size_dialog.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/translation.h"

namespace {

// Returns the control's rectangle in the dialog's client coordinates. MapWindowPoints converts
// both corners because a RECT is laid out as two POINTs.
RECT ChildRect(HWND dialog, int control)
{
    RECT r;
    GetWindowRect(GetDlgItem(dialog, control), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Reads an entry of the mode combo into a zeroed buffer. An index with no entry leaves the buffer
// untouched, so the text comes back empty.
std::wstring ComboText(HWND dialog, int index)
{
    wchar_t text[512] = {};
    SendDlgItemMessageW(dialog, IDC_DS_MODE, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// GetFocus answers only for the calling thread's input. Handlers run on the driver's thread, so
// the focus is asked of the thread that owns the dialog.
HWND FocusOf(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

// A modeless copy of the dialog, so the test can work it directly.
class OpenDataSourceDialog {
public:
    // The dialog gets no owner. PumpMessages lets its initialization messages run before the test
    // reads any control, and created records whether Create succeeded.
    OpenDataSourceDialog(int mode, const wchar_t* name)
    {
        dialog.mode = mode;
        wcscpy(dialog.computerName, name);
        created = dialog.Create(nullptr);
        PumpMessages();
    }
    // The window is destroyed only if one exists. The pump then handles the destruction messages
    // before the next case opens a new dialog.
    ~OpenDataSourceDialog()
    {
        if (dialog.Handle())
            DestroyWindow(dialog.Handle());
        PumpMessages();
    }
    HWND Handle() const { return dialog.Handle(); }

    // Public so tests can set the starting mode and name and read back what the dialog wrote.
    DataSourceDialog dialog;
    bool created = false;
};

// ---- Choose Data Source ------------------------------------------------------------

TEST(DataSourceDialog, OffersTheThreeChoicesAndShowsTheCopy)
{
    // In local mode a name passed in is shown but its edit stays disabled. Remote mode selects
    // entry 1 and enables the edit.
    struct {
        int mode;
        const wchar_t* name;
        int selected;
        bool nameEnabled;
    } const cases[] = {
        {DataSource::kLocal, L"", 0, false},
        {DataSource::kLocal, L"KEPT", 0, false},
        {DataSource::kRemote, L"FARHOST", 1, true},
    };
    for (const auto& c : cases) {
        OpenDataSourceDialog open(c.mode, c.name);
        ASSERT_TRUE(open.created);
        HWND d = open.Handle();
        ASSERT_EQ(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETCOUNT, 0, 0), 3);
        // The English texts are expected because no translation is loaded here.
        EXPECT_EQ(ComboText(d, 0), Text(IDS_SOURCE_LOCAL));
        EXPECT_EQ(ComboText(d, 0), L"Load event channels from this computer");
        EXPECT_EQ(ComboText(d, 1), L"Load event channels from the specified remote computer");
        // Each entry's item data holds its DataSource value, checked for all three positions.
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETITEMDATA, 0, 0), DataSource::kLocal);
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETITEMDATA, 1, 0), DataSource::kRemote);
        EXPECT_EQ(ComboText(d, 2), L"Load event channels from several computers");
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETITEMDATA, 2, 0), DataSource::kSeveral);
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETCURSEL, 0, 0), c.selected);
        EXPECT_EQ(ControlText(d, IDC_DS_COMPUTER), c.name);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, IDC_DS_COMPUTER)) != FALSE, c.nameEnabled);
        // This dialog runs on the test's own thread, so GetFocus works directly here, unlike in
        // FocusOf.
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_DS_MODE));
    }
}

TEST(DataSourceDialog, TheChoiceEnablesTheNameAtOnceAndKeepsWhatWasTyped)
{
    OpenDataSourceDialog open(DataSource::kLocal, L"");
    HWND d = open.Handle();
    HWND name = GetDlgItem(d, IDC_DS_COMPUTER);
    // A pick takes effect without OK: dialog.mode follows at once, and computerName already holds
    // the typed text.
    PickComboEntry(d, IDC_DS_MODE, 1);
    EXPECT_TRUE(IsWindowEnabled(name));
    EXPECT_EQ(open.dialog.mode, DataSource::kRemote);
    SetControlText(d, IDC_DS_COMPUTER, L"FARHOST");
    PickComboEntry(d, IDC_DS_MODE, 0);
    EXPECT_FALSE(IsWindowEnabled(name));
    EXPECT_EQ(open.dialog.mode, DataSource::kLocal);
    // Disabling the name edit keeps the typed text in it.
    EXPECT_EQ(ControlText(d, IDC_DS_COMPUTER), L"FARHOST");
    EXPECT_STREQ(open.dialog.computerName, L"FARHOST");
}

TEST(DataSourceDialog, GrowsWithItsFrameButNotBelowTheMinimum)
{
    OpenDataSourceDialog open(DataSource::kRemote, L"FARHOST");
    HWND d = open.Handle();
    const int controls[] = {IDC_DS_MODE, IDC_DS_COMPUTER_LABEL, IDC_DS_COMPUTER, IDOK, IDCANCEL};
    RECT before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = ChildRect(d, controls[i]);
    RECT frame;
    GetWindowRect(d, &frame);
    // Grows the frame 120 pixels wider and 70 taller without moving it.
    SetWindowPos(d, nullptr, 0, 0, frame.right - frame.left + 120, frame.bottom - frame.top + 70,
                 SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();

    const RECT combo = ChildRect(d, IDC_DS_MODE);
    // The combo keeps its left and top and stretches. The label and name edit stay put, and OK and
    // Cancel move by the full growth at their old width.
    EXPECT_EQ(combo.left, before[0].left);
    EXPECT_EQ(combo.top, before[0].top);
    EXPECT_EQ(combo.right, before[0].right + 120) << "the combo box widens";
    for (int i : {1, 2}) {
        const RECT r = ChildRect(d, controls[i]);
        EXPECT_TRUE(EqualRect(&r, &before[i])) << "control " << controls[i] << " stays";
    }
    for (int i : {3, 4}) {
        const RECT r = ChildRect(d, controls[i]);
        EXPECT_EQ(r.left, before[i].left + 120) << controls[i];
        EXPECT_EQ(r.top, before[i].top + 70) << controls[i];
        EXPECT_EQ(r.right - r.left, before[i].right - before[i].left) << controls[i];
    }

    // The dialog's handler fills ptMinTrackSize in the zeroed structure, expected as 200 by 100
    // pixels.
    MINMAXINFO limits = {};
    SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 200);
    EXPECT_EQ(limits.ptMinTrackSize.y, 100);
}

TEST(DataSourceDialog, DrawsASizeGrip)
{
    OpenDataSourceDialog open(DataSource::kLocal, L"");
    HWND d = open.Handle();
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    RECT client;
    GetClientRect(d, &client);
    // The buttons end a few pixels before the corner; the grip's lines reach into it.
    const int size = 9;
    HDC dc = GetDC(d);
    // The face colour is sampled at the middle of the bottom edge, 2 pixels up, where no control
    // sits.
    const COLORREF face = GetPixel(dc, client.right / 2, client.bottom - 2);
    int differing = 0;
    // Counts the pixels in the 9-by-9 corner that differ from the face. More than 4 must differ
    // for grip lines to count as drawn.
    for (int x = client.right - size; x < client.right; ++x)
        for (int y = client.bottom - size; y < client.bottom; ++y)
            differing += GetPixel(dc, x, y) != face ? 1 : 0;
    ReleaseDC(d, dc);
    // Checked after ReleaseDC, so the device context is freed even when the test skips. GetPixel
    // returns CLR_INVALID when it cannot read the screen.
    if (face == CLR_INVALID)
        GTEST_SKIP() << "the display gives no pixels back";
    EXPECT_GT(differing, 4) << "no grip lines in the bottom-right corner";
}

// One modal run: what is picked, typed and pressed, and what DoModal and the members should show
// afterwards.
struct ModalCase {
    const wchar_t* what;
    int pick;             // combo entry, or -1 to leave it
    const wchar_t* typed; // or null
    int button;
    bool confirmed;
    int mode;
    // A std::wstring, so the 254-character expectation can be built at run time.
    std::wstring name;
};

TEST(DataSourceDialog, OkHandsBackTheChoiceAndCancelNothing)
{
    // 300 characters are typed, but computerName keeps only the first 254.
    const std::wstring longName(300, L'N');
    const ModalCase cases[] = {
        {L"remote", 1, L"FARHOST", IDOK, true, DataSource::kRemote, L"FARHOST"},
        {L"backslashes as typed", 1, L"\\\\FARHOST", IDOK, true, DataSource::kRemote, L"\\\\FARHOST"},
        {L"at most 254 characters", 1, longName.c_str(), IDOK, true, DataSource::kRemote, std::wstring(254, L'N')},
        {L"back to local", 0, nullptr, IDOK, true, DataSource::kLocal, L"OLD"},
        {L"cancelled", 1, L"OTHER", IDCANCEL, false, DataSource::kLocal, L"OLD"},
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.what);
        DataSourceDialog dialog;
        dialog.mode = DataSource::kLocal;
        wcscpy(dialog.computerName, L"OLD");
        // Acting only on visit 0 presses the button once. The handler's later calls while the
        // dialog closes do nothing.
        DialogDriver driver([&c](HWND d, int visit) {
            if (visit != 0)
                return;
            if (c.pick >= 0)
                PickComboEntry(d, IDC_DS_MODE, c.pick);
            if (c.typed)
                SetControlText(d, IDC_DS_COMPUTER, c.typed);
            ClickButton(d, c.button);
        });
        // DoModal is true only for OK. After Cancel the members are not checked.
        EXPECT_EQ(dialog.DoModal(nullptr), c.confirmed);
        if (!c.confirmed)
            continue;
        EXPECT_EQ(dialog.mode, c.mode);
        EXPECT_EQ(std::wstring(dialog.computerName), c.name);
    }
}

// ---- Another account -------------------------------------------------------------

TEST(DataSourceDialog, TheAccountEditsFollowTheRemoteChoice)
{
    const int edits[] = {IDC_DS_COMPUTER, IDC_DS_USER, IDC_DS_PASSWORD};
    // For each starting mode, the computer, user and password edits are enabled only for remote.
    // Picking the other entry flips all three.
    for (int mode : {DataSource::kLocal, DataSource::kRemote}) {
        OpenDataSourceDialog open(mode, L"FARHOST");
        HWND d = open.Handle();
        for (int edit : edits)
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, edit)) != FALSE, mode == DataSource::kRemote) << edit;
        PickComboEntry(d, IDC_DS_MODE, mode == DataSource::kRemote ? 0 : 1);
        for (int edit : edits)
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, edit)) != FALSE, mode != DataSource::kRemote) << edit;
        EXPECT_EQ(ControlText(d, IDC_DS_USER_LABEL), L"User Name (DOMAIN\\user or user@domain):");
        EXPECT_EQ(ControlText(d, IDC_DS_PASSWORD_LABEL), L"Password:");
        // Only the password edit masks what is typed.
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(d, IDC_DS_PASSWORD), GWL_STYLE) & ES_PASSWORD);
        EXPECT_FALSE(GetWindowLongW(GetDlgItem(d, IDC_DS_USER), GWL_STYLE) & ES_PASSWORD);
        // Below the computer name, in the order they are filled in.
        EXPECT_LT(ChildRect(d, IDC_DS_COMPUTER).bottom, ChildRect(d, IDC_DS_USER).top);
        EXPECT_LT(ChildRect(d, IDC_DS_USER).bottom, ChildRect(d, IDC_DS_PASSWORD).top);
    }
}

TEST(DataSourceDialog, AskingForThePasswordFocusesItWithTheAccountShown)
{
    DataSourceDialog dialog;
    dialog.mode = DataSource::kRemote;
    // With askPassword in remote mode, the dialog opens with the user name filled in, entry 1
    // selected and the focus on the password.
    dialog.askPassword = true;
    wcscpy(dialog.computerName, L"FARHOST");
    wcscpy(dialog.userName, L"CORP\\admin");
    std::wstring user;
    bool passwordFocused = false;
    int selected = -1;
    DialogDriver driver([&](HWND d, int visit) {
        if (visit != 0)
            return;
        user = ControlText(d, IDC_DS_USER);
        passwordFocused = FocusOf(d) == GetDlgItem(d, IDC_DS_PASSWORD);
        selected = static_cast<int>(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETCURSEL, 0, 0));
        SetControlText(d, IDC_DS_PASSWORD, L"typed");
        ClickButton(d, IDOK);
    });
    ASSERT_TRUE(dialog.DoModal(nullptr));
    EXPECT_EQ(user, L"CORP\\admin");
    EXPECT_TRUE(passwordFocused);
    EXPECT_EQ(selected, 1);
    EXPECT_STREQ(dialog.password, L"typed");
    dialog.WipePassword();
    // The whole buffer is compared, so WipePassword must clear every character, not just up to the
    // first null.
    EXPECT_EQ(std::wstring(dialog.password, kPasswordChars), std::wstring(kPasswordChars, L'\0'));
}

// OK hands back the account as typed; a user name that is no account name
// keeps the dialog open with the name selected for typing over.
TEST(DataSourceDialog, OkHandsBackTheAccountAndRefusesABadUserName)
{
    // An empty user name is accepted. A backslash with an empty side, domain or user, is refused.
    struct {
        const wchar_t* what;
        const wchar_t* user;
        bool refused;
    } const cases[] = {
        {L"domain form", L"CORP\\admin", false},
        {L"UPN", L"admin@corp.example", false},
        {L"bare name", L"admin", false},
        {L"no user", L"", false},
        {L"empty domain", L"\\admin", true},
        {L"empty user", L"CORP\\", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataSourceDialog dialog;
        bool stayedOpen = false;
        bool userSelected = false;
        DialogDriver driver([&](HWND d, int visit) {
            if (visit == 0) {
                PickComboEntry(d, IDC_DS_MODE, 1);
                SetControlText(d, IDC_DS_COMPUTER, L"FARHOST");
                SetControlText(d, IDC_DS_USER, c.user);
                SetControlText(d, IDC_DS_PASSWORD, L"pw");
                ClickButton(d, IDOK);
            } else if (visit == 5) {
                stayedOpen = true;
                // start 1 and end 0 mean an unanswered EM_GETSEL cannot pass for a full selection.
                // The whole typed name must be selected.
                DWORD start = 1, end = 0;
                SendDlgItemMessageW(d, IDC_DS_USER, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                    reinterpret_cast<LPARAM>(&end));
                userSelected = start == 0 && end == wcslen(c.user);
                ClickButton(d, IDCANCEL);
            }
        });
        const bool confirmed = dialog.DoModal(nullptr) != FALSE;
        EXPECT_EQ(confirmed, !c.refused);
        EXPECT_EQ(stayedOpen, c.refused);
        EXPECT_EQ(userSelected, c.refused) << "the name is selected for typing over";
        if (!confirmed)
            continue;
        EXPECT_EQ(dialog.mode, DataSource::kRemote);
        EXPECT_STREQ(dialog.userName, c.user);
        EXPECT_STREQ(dialog.password, L"pw");
    }
}

// ---- Set Maximum File Size -------------------------------------------------------

TEST(MaxSizeDialog, ShowsTheProposalAndReturnsTheTypedKilobytes)
{
    MaxSizeDialog dialog;
    // 2048 is the proposal the edit must show, with the focus already on it.
    dialog.kilobytes = 2048;
    std::wstring shown;
    bool editFocused = false;
    std::wstring caption;
    DialogDriver driver([&](HWND d, int visit) {
        if (visit != 0)
            return;
        shown = ControlText(d, IDC_MAXSIZE_EDIT);
        editFocused = FocusOf(d) == GetDlgItem(d, IDC_MAXSIZE_EDIT);
        caption = WindowText(d);
        SetControlText(d, IDC_MAXSIZE_EDIT, L"4096");
        ClickButton(d, IDOK);
    });
    ASSERT_TRUE(dialog.DoModal(nullptr));
    EXPECT_EQ(shown, L"2048");
    EXPECT_TRUE(editFocused);
    // The caption is expected with a trailing space.
    EXPECT_EQ(caption, L"Set Channel Maximum File Size ");
    EXPECT_EQ(dialog.kilobytes, 4096);
}

TEST(MaxSizeDialog, CancelEndsWithoutOk)
{
    MaxSizeDialog dialog;
    dialog.kilobytes = 1088;
    // Built with a button, the driver presses Cancel on every dialog it sees.
    DialogDriver driver(IDCANCEL);
    EXPECT_FALSE(dialog.DoModal(nullptr));
}

// Windows keeps a log of at least 1,024 KB. Digits-only edits still take
// pasted text: a negative or unreadable size is refused the same way, and
// the dialog stays open instead of setting 0 bytes or terabytes.
TEST(MaxSizeDialog, RefusesSizesUnder1024KilobytesWithAMessage)
{
    for (const wchar_t* typed : {L"1023", L"64", L"-5", L"", L"abc", L"0", L"99999999999"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(typed)));
        MaxSizeDialog dialog;
        dialog.kilobytes = 1088;
        bool stayedOpen = false;
        std::wstring boxText;
        DialogDriver driver([&](HWND d, int visit) {
            // A dialog without the size edit is the message box. Visits are counted per window, so
            // the box's calls do not advance the main dialog's count.
            if (!HasControl(d, IDC_MAXSIZE_EDIT)) {
                boxText = StaticTexts(d);
                ClickButton(d, IDOK);
            } else if (visit == 0) {
                SetControlText(d, IDC_MAXSIZE_EDIT, typed);
                ClickButton(d, IDOK);
            } else if (visit == 10) {
                stayedOpen = true;
                SetControlText(d, IDC_MAXSIZE_EDIT, L"3072");
                ClickButton(d, IDOK);
            }
        });
        // DoModal is true only once 3072 is accepted. 3072 is 48 steps of 64 KB, so no rounding
        // box follows.
        ASSERT_TRUE(dialog.DoModal(nullptr));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(boxText, L"Windows keeps a log of at least 1,024 KB. Enter 1024 or more.");
        EXPECT_EQ(dialog.kilobytes, 3072);
    }
}

// A size off the 64 KB steps is shown rounded up before it is set: OK sets
// it, Cancel leaves the rounded size in the dialog to be changed.
TEST(MaxSizeDialog, ShowsTheRoundedSizeBeforeSettingIt)
{
    // 3000 KB is 46.875 steps of 64 KB, rounded up to 47 steps, which is 3008 KB.
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        MaxSizeDialog dialog;
        dialog.kilobytes = 1088;
        std::wstring boxText;
        std::wstring shownAfterBox;
        DialogDriver driver([&](HWND d, int visit) {
            if (!HasControl(d, IDC_MAXSIZE_EDIT)) {
                boxText = StaticTexts(d);
                ClickButton(d, answer);
            } else if (visit == 0) {
                SetControlText(d, IDC_MAXSIZE_EDIT, L"3000");
                ClickButton(d, IDOK);
            } else if (visit == 10) {
                shownAfterBox = ControlText(d, IDC_MAXSIZE_EDIT);
                ClickButton(d, IDOK);
            }
        });
        ASSERT_TRUE(dialog.DoModal(nullptr));
        EXPECT_EQ(boxText,
                  L"Windows keeps log sizes in whole steps of 64 KB, so 3,000 KB becomes 3,008 KB. Set this size?");
        EXPECT_EQ(dialog.kilobytes, 3008);
        // After Cancel the dialog shows the rounded size; its OK sets it without another box.
        EXPECT_EQ(shownAfterBox, answer == IDCANCEL ? L"3008" : L"");
    }
}

// The two messages in German, with the numbers in the user's own format.
TEST(MaxSizeDialog, TheMessagesInGerman)
{
    // The German strings stay loaded for this test's lifetime.
    const ScopedTranslation german(L"de");
    ASSERT_TRUE(german.Loaded());
    std::vector<std::wstring> boxes;
    MaxSizeDialog dialog;
    dialog.kilobytes = 1088;
    // 100 brings the refusal box. At visit 10, 3000 brings the rounding box, and OK on it sets
    // 3008. So exactly two texts are collected, in that order.
    DialogDriver driver([&](HWND d, int visit) {
        if (!HasControl(d, IDC_MAXSIZE_EDIT)) {
            boxes.push_back(StaticTexts(d));
            ClickButton(d, IDOK);
        } else if (visit == 0) {
            SetControlText(d, IDC_MAXSIZE_EDIT, L"100");
            ClickButton(d, IDOK);
        } else if (visit == 10) {
            SetControlText(d, IDC_MAXSIZE_EDIT, L"3000");
            ClickButton(d, IDOK);
        }
    });
    ASSERT_TRUE(dialog.DoModal(nullptr));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{
                         L"Windows h\u00e4lt ein Protokoll mit mindestens 1.024 KB. Geben Sie 1024 oder mehr ein.",
                         L"Windows h\u00e4lt Protokollgr\u00f6\u00dfen in ganzen Schritten von 64 KB, daher werden aus "
                         L"3,000 KB 3,008 KB. Diese Gr\u00f6\u00dfe festlegen?"}));
    EXPECT_EQ(dialog.kilobytes, 3008);
}

}  // namespace
