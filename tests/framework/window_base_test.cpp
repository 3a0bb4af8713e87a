// Top-level windows bound to their objects through the shared procedure.
#include "ui/window_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_support.h"
#include "ui/handle_map.h"

namespace {

const wchar_t kClassName[] = L"TallowmereFrameworkTestWindow";

class RecordingWindow : public WindowBase {
public:
    RecordingWindow() { lstrcpyW(className_, kClassName); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP)
            return 4711;
        return DefaultDispatch(message, wParam, lParam);
    }
    void OnCreate() override
    {
        events.push_back(L"create");
        createdDuringOnCreate = IsCreated();
    }
    void OnSize() override { events.push_back(L"size"); }
    void OnDestroy() override
    {
        events.push_back(L"destroy");
        handleDuringDestroy = Handle();
    }
    void OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override
    {
        lastNotifyCode = notifyCode;
        lastCommand = LOWORD(wParam);
        if (LOWORD(wParam) == 77)
            SetResult(99);
    }
    void OnNotify(WPARAM wParam, LPARAM lParam) override
    {
        events.push_back(L"notify");
        SetResult(5);
    }

    std::vector<std::wstring> events;
    bool createdDuringOnCreate = true;
    HWND handleDuringDestroy = nullptr;
    int lastNotifyCode = -1;
    int lastCommand = -1;
};

class WindowBaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = WindowBase::ClassProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&wc);
    }

    HWND Create(RecordingWindow* object)
    {
        return CreateWindowExW(0, kClassName, kClassName, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), object);
    }
};

TEST_F(WindowBaseTest, BindsAtCreateAndUnbindsAtDestroy)
{
    RecordingWindow object;
    HWND window = Create(&object);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(object.Handle(), window);
    EXPECT_EQ(WindowMap().Find(window), &object);
    ASSERT_FALSE(object.events.empty());
    EXPECT_EQ(object.events.front(), L"create");
    EXPECT_FALSE(object.createdDuringOnCreate);
    EXPECT_TRUE(object.IsCreated());

    DestroyWindow(window);
    EXPECT_EQ(object.events.back(), L"destroy");
    EXPECT_EQ(object.handleDuringDestroy, window);
    EXPECT_EQ(WindowMap().Find(window), nullptr);
    EXPECT_EQ(object.Handle(), nullptr);
}

TEST_F(WindowBaseTest, DispatchesToTheHandlers)
{
    RecordingWindow object;
    HWND window = Create(&object);
    ASSERT_NE(window, nullptr);

    SetWindowPos(window, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(object.events.back(), L"size");

    // A handler that sets the result answers the message itself.
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(77, 3), 0), 99);
    EXPECT_EQ(object.lastNotifyCode, 3);
    EXPECT_EQ(object.lastCommand, 77);
    // Otherwise DefWindowProcW does (0 for WM_COMMAND).
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(78, 0), 0), 0);
    EXPECT_EQ(object.lastCommand, 78);

    NMHDR header = {window, 1, 0};
    EXPECT_EQ(SendMessageW(window, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 5);
    // The object's own WindowProc result comes through unchanged.
    EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 4711);

    SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
    EXPECT_EQ(object.events.back(), L"destroy");
    DestroyWindow(window);
}

TEST_F(WindowBaseTest, WindowWithoutObjectGetsThePlatformDefault)
{
    HWND window = Create(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowMap().Find(window), nullptr);
    SetWindowTextW(window, L"plain");
    EXPECT_EQ(WindowText(window), L"plain");
    DestroyWindow(window);
}

TEST_F(WindowBaseTest, DestroyedObjectLeavesItsWindowToTheDefault)
{
    auto* object = new RecordingWindow;
    HWND window = Create(object);
    ASSERT_NE(window, nullptr);
    delete object;
    EXPECT_EQ(WindowMap().Find(window), nullptr);
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(77, 0), 0), 0);
    DestroyWindow(window);
}

}  // namespace
