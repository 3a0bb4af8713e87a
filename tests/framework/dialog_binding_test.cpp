// Dialogs bound to their objects through DWLP_USER: modal and modeless,
// many at once, objects that go before their windows, and nothing reaching
// an object once its dialog is gone.
#include <gtest/gtest.h>

#include <memory>

#include "gui_support.h"
#include "test_dialogs.h"

namespace {

DialogBase* Bound(HWND dialog)
{
    return reinterpret_cast<DialogBase*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Answers WM_APP with 1234 through DWLP_MSGRESULT, and counts commands from
// its label.
class ProbeDialog : public FormDialog {
public:
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP) {
            SetMessageResult(1234);
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDC_FORM_LABEL)
            ++commands;
        return FormDialog::DialogProc(message, wParam, lParam);
    }

    int commands = 0;
};

TEST(DialogBinding, ModalDialogsOneAfterAnotherEachBoundWhileOpen)
{
    for (int i = 0; i < 20; ++i) {
        FormDialog dialog;
        HWND seen = nullptr;
        RunModal(dialog, nullptr, [&](HWND handle) {
            seen = handle;
            EXPECT_EQ(Bound(handle), &dialog);
            Click(handle, IDCANCEL);
        });
        ASSERT_NE(seen, nullptr);
        EXPECT_FALSE(IsWindow(seen));
        EXPECT_EQ(dialog.Handle(), nullptr);
    }
}

TEST(DialogBinding, LiveDialogsEachReachTheirOwnObject)
{
    std::unique_ptr<ProbeDialog> dialogs[9];
    for (auto& dialog : dialogs) {
        dialog.reset(new ProbeDialog);
        ASSERT_TRUE(dialog->Create(nullptr));
    }
    for (auto& dialog : dialogs) {
        EXPECT_EQ(Bound(dialog->Handle()), dialog.get());
        SendMessageW(dialog->Handle(), WM_COMMAND, MAKEWPARAM(IDC_FORM_LABEL, 0), 0);
        EXPECT_EQ(dialog->commands, 1);
    }

    // Destroying an object unbinds it even while its window still exists.
    HWND orphan = dialogs[4]->Handle();
    dialogs[4].reset();
    EXPECT_EQ(Bound(orphan), nullptr);
    EXPECT_EQ(SendMessageW(orphan, WM_APP, 0, 0), 0);
    SendMessageW(orphan, WM_COMMAND, IDOK, 0);  // must not reach the destroyed object
    EXPECT_TRUE(IsWindow(orphan));
    DestroyWindow(orphan);

    for (auto& dialog : dialogs) {
        if (!dialog)
            continue;
        EXPECT_EQ(SendMessageW(dialog->Handle(), WM_APP, 0, 0), 1234);
        DestroyWindow(dialog->Handle());
        EXPECT_EQ(dialog->Handle(), nullptr);
    }
}

TEST(DialogBinding, NothingReachesTheObjectAfterItsDialogIsGone)
{
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND handle = dialog.Handle();
    TeardownWatch watch = {DWLP_USER, WM_APP};
    ASSERT_TRUE(WatchTeardown(handle, &watch));
    DestroyWindow(handle);
    EXPECT_EQ(watch.slotAfterNcDestroy, 0);
    EXPECT_EQ(watch.probeAfterNcDestroy, 0);
    EXPECT_EQ(dialog.Handle(), nullptr);
    // A dialog behind a reused handle starts unbound; the object may open a
    // new one.
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(Bound(dialog.Handle()), &dialog);
    EXPECT_EQ(SendMessageW(dialog.Handle(), WM_APP, 0, 0), 1234);
    DestroyWindow(dialog.Handle());
}

TEST(DialogBinding, AnObjectCreatedAgainLeavesItsFirstDialog)
{
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND first = dialog.Handle();
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND second = dialog.Handle();
    ASSERT_NE(first, second);
    EXPECT_EQ(Bound(first), nullptr);
    EXPECT_EQ(Bound(second), &dialog);
    EXPECT_EQ(SendMessageW(first, WM_APP, 0, 0), 0);
    DestroyWindow(first);
    EXPECT_EQ(dialog.Handle(), second);
    EXPECT_EQ(SendMessageW(second, WM_APP, 0, 0), 1234);
    DestroyWindow(second);
    EXPECT_EQ(dialog.Handle(), nullptr);
}

// User data that others keep, in the dialog's GWLP_USERDATA or in one of its
// controls, is a different slot and leaves the binding alone.
TEST(DialogBinding, OtherUserDataIsLeftAlone)
{
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND handle = dialog.Handle();
    HWND edit = GetDlgItem(handle, IDC_FORM_NAME);
    SetWindowLongPtrW(handle, GWLP_USERDATA, 0x5150);
    SetWindowLongPtrW(edit, GWLP_USERDATA, 0x6160);
    EXPECT_EQ(Bound(handle), &dialog);
    EXPECT_EQ(SendMessageW(handle, WM_APP, 0, 0), 1234);
    EXPECT_EQ(SendMessageW(edit, WM_APP, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(handle, GWLP_USERDATA), 0x5150);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_USERDATA), 0x6160);
    DestroyWindow(handle);
    EXPECT_EQ(dialog.Handle(), nullptr);
}

}  // namespace
