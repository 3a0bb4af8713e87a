// Modal and modeless dialogs through the framework: data exchange on OK and
// Cancel, the command defaults, and the dialog-control routines.
#include <gtest/gtest.h>

#include "gui_support.h"
#include "test_dialogs.h"
#include "ui/dialog_controls.h"

namespace {

// Returns the CB_GETCURSEL index, which is -1 (CB_ERR) when nothing is selected.
int Selected(HWND dialog, int control)
{
    return static_cast<int>(SendDlgItemMessageW(dialog, control, CB_GETCURSEL, 0, 0));
}

// The combo's item data, not its index, goes into mode. The object starts with name "initial" and
// mode 20, so index 1 is selected. Choosing index 2 stores its data, 30.
TEST(StandardDialog, OkStoresTheControlsThenCloses)
{
    FormDialog dialog;
    bool stayedOpen = false;
    const bool ok = RunModal(dialog, nullptr, [&](HWND handle) {
        // The object's values were put into the controls first.
        EXPECT_EQ(ControlText(handle, IDC_FORM_NAME), L"initial");
        EXPECT_EQ(Selected(handle, IDC_FORM_MODE), 1);
        SetDlgItemTextW(handle, IDC_FORM_NAME, L"typed");
        SendDlgItemMessageW(handle, IDC_FORM_MODE, CB_SETCURSEL, 2, 0);
        Click(handle, IDOK);
    }, &stayedOpen);
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(dialog.name, L"typed");
    EXPECT_EQ(dialog.mode, 30);
}

// Cancel drops both the typed text and index 0, whose data is 10. DoModal returns false and the
// object keeps "initial" and 20.
TEST(StandardDialog, CancelLeavesTheObjectsValues)
{
    FormDialog dialog;
    bool stayedOpen = false;
    const bool ok = RunModal(dialog, nullptr, [&](HWND handle) {
        SetDlgItemTextW(handle, IDC_FORM_NAME, L"typed");
        SendDlgItemMessageW(handle, IDC_FORM_MODE, CB_SETCURSEL, 0, 0);
        Click(handle, IDCANCEL);
    }, &stayedOpen);
    EXPECT_FALSE(stayedOpen);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(dialog.name, L"initial");
    EXPECT_EQ(dialog.mode, 20);
}

// Emptying the name makes the dialog run its update routine, counted in updates, and that routine
// disables OK.
TEST(StandardDialog, EditChangesUpdateTheControlStates)
{
    FormDialog dialog;
    bool stayedOpen = false;
    RunModal(dialog, nullptr, [&](HWND handle) {
        const int before = dialog.updates;
        SetDlgItemTextW(handle, IDC_FORM_NAME, L"");
        EXPECT_GT(dialog.updates, before);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(handle, IDOK)));
        // A disabled OK cannot be pressed; the dialog stays.
        Click(handle, IDOK);
        EXPECT_TRUE(IsWindow(handle));
        SetDlgItemTextW(handle, IDC_FORM_NAME, L"x");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(handle, IDOK)));
        Click(handle, IDOK);
    }, &stayedOpen);
    EXPECT_FALSE(stayedOpen);
    EXPECT_STREQ(dialog.name, L"x");
}

// The parent spans x 100 to 800, so its centre is 450. Only the horizontal centre is checked,
// within one pixel to allow for integer halving.
TEST(StandardDialog, OpensCentredOnItsParent)
{
    HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_VISIBLE, 100, 80, 700, 500,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    FormDialog dialog;
    RECT parentRect;
    RECT dialogRect = {};
    GetWindowRect(parent, &parentRect);
    RunModal(dialog, parent, [&](HWND handle) {
        GetWindowRect(handle, &dialogRect);
        Click(handle, IDCANCEL);
    });
    const int parentCentre = (parentRect.left + parentRect.right) / 2;
    const int dialogCentre = (dialogRect.left + dialogRect.right) / 2;
    EXPECT_NEAR(dialogCentre, parentCentre, 1);
    DestroyWindow(parent);
}

// Create returns with the window already visible and its controls filled from the object.
// DestroyWindow alone clears Handle().
TEST(DialogBase, ModelessCreateShowsAndBinds)
{
    FormDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND handle = dialog.Handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_EQ(ControlText(handle, IDC_FORM_NAME), L"initial");
    DestroyWindow(handle);
    EXPECT_EQ(dialog.Handle(), nullptr);
}

// Number 4321 has no template, so both the modeless and the modal path fail and no handle is kept.
TEST(DialogBase, MissingTemplateFails)
{
    StandardDialog missing(4321);
    EXPECT_FALSE(missing.Create(nullptr));
    EXPECT_FALSE(missing.DoModal(nullptr));
    EXPECT_EQ(missing.Handle(), nullptr);
}

// A dialog that answers a notification through DWLP_MSGRESULT.
class ResultDialog : public StandardDialog {
public:
    ResultDialog() : StandardDialog(IDD_TEST_FORM) {}
    // Returning TRUE makes the dialog manager hand the DWLP_MSGRESULT value back to SendMessageW
    // as its result.
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP) {
            SetMessageResult(1234);
            return TRUE;
        }
        return StandardDialog::DialogProc(message, wParam, lParam);
    }
};

TEST(DialogBase, SetResultReachesTheSender)
{
    ResultDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(SendMessageW(dialog.Handle(), WM_APP, 0, 0), 1234);
    // Other messages do not see the stored value.
    SetWindowLongPtrW(dialog.Handle(), DWLP_MSGRESULT, 0);
    SendMessageW(dialog.Handle(), WM_NULL, 0, 0);
    EXPECT_EQ(GetWindowLongPtrW(dialog.Handle(), DWLP_MSGRESULT), 0);
    DestroyWindow(dialog.Handle());
}

// Each test gets a fresh modeless FormDialog, destroyed again in TearDown.
class ComboControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog_.Create(nullptr));
        handle_ = dialog_.Handle();
    }
    void TearDown() override { DestroyWindow(handle_); }

    FormDialog dialog_;
    HWND handle_ = nullptr;
};

TEST_F(ComboControls, ExchangeComboDataSelectsByItemData)
{
    struct Case {
        int start;
        int value;
        int selected;
    };
    // An unknown value leaves the selection as it was.
    const Case cases[] = {{0, 30, 2}, {2, 10, 0}, {1, 99, 1}, {-1, 99, -1}};
    for (const Case& c : cases) {
        SendDlgItemMessageW(handle_, IDC_FORM_MODE, CB_SETCURSEL, static_cast<WPARAM>(c.start), 0);
        int value = c.value;
        // The flag true copies the value into the control, as the object-to-dialog direction does.
        ExchangeComboData(handle_, true, IDC_FORM_MODE, &value);
        EXPECT_EQ(Selected(handle_, IDC_FORM_MODE), c.selected) << "value " << c.value;
    }
}

// With no selection the read gives 0 instead of leaving the old 77. Index 0 reads its item data,
// 10.
TEST_F(ComboControls, ExchangeComboDataReadsZeroWithoutSelection)
{
    int value = 77;
    SendDlgItemMessageW(handle_, IDC_FORM_MODE, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ExchangeComboData(handle_, false, IDC_FORM_MODE, &value);
    EXPECT_EQ(value, 0);
    SendDlgItemMessageW(handle_, IDC_FORM_MODE, CB_SETCURSEL, 0, 0);
    ExchangeComboData(handle_, false, IDC_FORM_MODE, &value);
    EXPECT_EQ(value, 10);
}

TEST_F(ComboControls, AddComboItemKeepsItsData)
{
    HWND combo = GetDlgItem(handle_, IDC_FORM_MODE);
    // The template's combo already holds three items, so the new one lands at index 3 and carries
    // 40 as its item data.
    const int index = AddComboItem(combo, L"Forty", 40);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, index, 0), 40);
}

TEST_F(ComboControls, ExchangeTextIsBounded)
{
    SetDlgItemTextW(handle_, IDC_FORM_NAME, L"abcdefghij");
    wchar_t buffer[8];
    wmemset(buffer, L'#', 8);
    // A length of 5 takes four characters plus the terminator. buffer[5] still holding '#' shows
    // that nothing is written past that length.
    ExchangeText(handle_, false, IDC_FORM_NAME, buffer, 5);
    EXPECT_STREQ(buffer, L"abcd");
    EXPECT_EQ(buffer[5], L'#');
}

TEST_F(ComboControls, CreateChildAndExtendedStyle)
{
    HWND child = CreateChild(handle_, WS_EX_CLIENTEDGE, L"EDIT", WS_CHILD | WS_VISIBLE, 3, 4, 50, 20);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), handle_);
    EXPECT_EQ(WindowText(child), L"");
    // CreateChild places the child in its parent's client coordinates, so ChildRect reads back 3
    // and 4.
    const RECT r = ChildRect(child);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 4);
    // AddExStyle ORs the new bit into the existing extended style, so WS_EX_CLIENTEDGE from
    // creation survives.
    AddExStyle(child, WS_EX_TRANSPARENT);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_EX_TRANSPARENT);
    EXPECT_TRUE(style & WS_EX_CLIENTEDGE);
}

TEST_F(ComboControls, EnableAndFocus)
{
    EnableControl(handle_, IDC_FORM_NAME, false);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(handle_, IDC_FORM_NAME)));
    EnableControl(handle_, IDC_FORM_NAME, true);
    SetForegroundWindow(handle_);
    // The edit is enabled again before FocusControl moves the keyboard focus onto it.
    FocusControl(handle_, IDC_FORM_NAME);
    EXPECT_EQ(GetFocus(), GetDlgItem(handle_, IDC_FORM_NAME));
}

}  // namespace
