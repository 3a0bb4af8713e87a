// Windows bound to their objects through the shared procedure, the object
// kept in the window's GWLP_USERDATA.
#include "ui/window_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_support.h"

namespace {

// Every test window uses this one class, with or without an object, so all of them go through
// WindowBase::ClassProc.
const wchar_t kClassName[] = L"TallowmereFrameworkTestWindow";
// Makes the object delete itself inside its own handler.
constexpr UINT kDeleteYourself = WM_APP + 1;

// Reads the GWLP_USERDATA slot directly, without asking the object, so tests see exactly what the
// shared procedure would find; null means nothing is bound.
WindowBase* Bound(HWND window)
{
    return reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

class RecordingWindow : public WindowBase {
public:
    RecordingWindow() { lstrcpyW(className_, kClassName); }

    // WM_APP answers 4711 so a test can tell whether a message reached the object; an unbound
    // window answers 0 from the default procedure.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP)
            return 4711;
        if (message == kDeleteYourself) {
            // Deletes the object while its own handler is still running; the test below then
            // expects the window to be unbound.
            delete this;
            return 1;
        }
        return DefaultDispatch(message, wParam, lParam);
    }
    void OnCreate() override
    {
        events.push_back(L"create");
        // The field starts true, so a false value proves IsCreated() was false while OnCreate ran.
        createdDuringOnCreate = IsCreated();
    }
    void OnSize() override { events.push_back(L"size"); }
    void OnDestroy() override
    {
        events.push_back(L"destroy");
        // Kept so the test can check that the handle is still valid inside OnDestroy, even though
        // Handle() is null afterwards.
        handleDuringDestroy = Handle();
    }
    void OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override
    {
        lastNotifyCode = notifyCode;
        lastCommand = LOWORD(wParam);
        // Only command 77 sets a result (99); any other command leaves it unset, so DefWindowProcW
        // answers with 0.
        if (LOWORD(wParam) == 77)
            SetResult(99);
    }
    void OnNotify(WPARAM wParam, LPARAM lParam) override
    {
        events.push_back(L"notify");
        // The result 5 becomes the return value of SendMessageW for WM_NOTIFY.
        SetResult(5);
    }

    std::vector<std::wstring> events;
    bool createdDuringOnCreate = true;
    HWND handleDuringDestroy = nullptr;
    // -1 means no WM_COMMAND has been seen, so a test can tell "never called" from any real code.
    int lastNotifyCode = -1;
    int lastCommand = -1;
};

class WindowBaseTest : public ::testing::Test {
protected:
    // Registered once for the whole suite; the return value is not checked, so a failed
    // registration shows up as a null window at each test's ASSERT_NE.
    static void SetUpTestSuite()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = WindowBase::ClassProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&wc);
    }

    HWND Create(WindowBase* object, HWND parent = nullptr)
    {
        const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
        // The object goes in as the creation parameter, which is how ClassProc finds it; passing
        // null creates a window with nothing bound.
        return CreateWindowExW(0, kClassName, kClassName, style, 10, 10, 300, 200, parent, nullptr,
                               GetModuleHandleW(nullptr), object);
    }
};

TEST_F(WindowBaseTest, BindsAtCreateAndUnbindsAtDestroy)
{
    RecordingWindow object;
    HWND window = Create(&object);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(object.Handle(), window);
    EXPECT_EQ(Bound(window), &object);
    ASSERT_FALSE(object.events.empty());
    EXPECT_EQ(object.events.front(), L"create");
    // OnCreate runs before the object counts as created; IsCreated() only turns true once creation
    // has returned.
    EXPECT_FALSE(object.createdDuringOnCreate);
    EXPECT_TRUE(object.IsCreated());

    DestroyWindow(window);
    EXPECT_EQ(object.events.back(), L"destroy");
    EXPECT_EQ(object.handleDuringDestroy, window);
    EXPECT_EQ(object.Handle(), nullptr);
}

TEST_F(WindowBaseTest, DispatchesToTheHandlers)
{
    RecordingWindow object;
    HWND window = Create(&object);
    ASSERT_NE(window, nullptr);

    // Resizing sends WM_SIZE, which the base routes to OnSize.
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

    // The test expects OnDestroy to be reached from WM_QUERYENDSESSION while the window still
    // exists; it is destroyed only on the next line.
    SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
    EXPECT_EQ(object.events.back(), L"destroy");
    DestroyWindow(window);
}

TEST_F(WindowBaseTest, WindowWithoutObjectGetsThePlatformDefault)
{
    HWND window = Create(nullptr);
    ASSERT_NE(window, nullptr);
    // With no object the slot stays null and messages fall through to the platform default, so
    // text set on the window reads back unchanged.
    EXPECT_EQ(Bound(window), nullptr);
    SetWindowTextW(window, L"plain");
    EXPECT_EQ(WindowText(window), L"plain");
    DestroyWindow(window);
}

TEST_F(WindowBaseTest, DestroyedObjectLeavesItsWindowToTheDefault)
{
    struct Case {
        const char* what;
        bool fromItsOwnHandler;
    } const cases[] = {{"deleted from outside", false}, {"deleted in its own handler", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* object = new RecordingWindow;
        HWND window = Create(object);
        ASSERT_NE(window, nullptr);
        if (c.fromItsOwnHandler)
            EXPECT_EQ(SendMessageW(window, kDeleteYourself, 0, 0), 1);
        else
            delete object;
        // Both ways of deleting must clear the slot; otherwise the next two messages would reach a
        // freed object instead of returning the default 0.
        EXPECT_EQ(Bound(window), nullptr);
        EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(77, 0), 0), 0);
        EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 0);
        DestroyWindow(window);
    }
}

// The watch subclasses the window as another module might (through
// comctl32, which keeps its data elsewhere): the binding stays until the
// object's WM_DESTROY.
TEST_F(WindowBaseTest, SubclassedWindowReachesItsObjectUntilItsDestroy)
{
    RecordingWindow object;
    HWND window = Create(&object);
    ASSERT_NE(window, nullptr);
    // The watch gets the slot to read and a probe message to send; all four results are expected
    // to be 0, so the binding is gone by WM_DESTROY and stays gone at WM_NCDESTROY.
    TeardownWatch watch = {GWLP_USERDATA, WM_APP};
    ASSERT_TRUE(WatchTeardown(window, &watch));
    EXPECT_EQ(Bound(window), &object);
    EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 4711);
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(77, 0), 0), 99);

    DestroyWindow(window);
    EXPECT_EQ(watch.slotAfterDestroy, 0);
    EXPECT_EQ(watch.probeAfterDestroy, 0);
    EXPECT_EQ(watch.slotAfterNcDestroy, 0);
    EXPECT_EQ(watch.probeAfterNcDestroy, 0);
    EXPECT_EQ(object.events.back(), L"destroy");
    EXPECT_EQ(object.Handle(), nullptr);
    // The handle is dead; whatever window gets it next starts unbound.
    EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 0);
    HWND next = Create(nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Bound(next), nullptr);
    DestroyWindow(next);
}

TEST_F(WindowBaseTest, AnObjectCreatedAgainLeavesItsFirstWindow)
{
    RecordingWindow object;
    HWND first = Create(&object);
    // Creating with the same object again moves the binding: the object takes the second handle
    // and the first window's slot is cleared.
    HWND second = Create(&object);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(object.Handle(), second);
    EXPECT_EQ(Bound(first), nullptr);
    EXPECT_EQ(Bound(second), &object);
    EXPECT_EQ(SendMessageW(first, WM_APP, 0, 0), 0);
    EXPECT_EQ(SendMessageW(second, WM_APP, 0, 0), 4711);
    // Destroying the first window leaves the object bound to the second.
    DestroyWindow(first);
    EXPECT_EQ(object.Handle(), second);
    EXPECT_EQ(Bound(second), &object);
    DestroyWindow(second);
    EXPECT_EQ(object.Handle(), nullptr);
}

TEST_F(WindowBaseTest, ChildWindowsKeepTheirOwnObjectsAndData)
{
    RecordingWindow parentObject;
    RecordingWindow childObject;
    HWND parent = Create(&parentObject);
    ASSERT_NE(parent, nullptr);
    HWND child = Create(&childObject, parent);
    ASSERT_NE(child, nullptr);
    // A control of the window whose user data someone else keeps.
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    // Arbitrary user data on a foreign control; the checks below confirm the framework neither
    // overwrites it nor dispatches through it.
    SetWindowLongPtrW(edit, GWLP_USERDATA, 0x5150);

    EXPECT_EQ(Bound(parent), &parentObject);
    EXPECT_EQ(Bound(child), &childObject);
    SendMessageW(child, WM_COMMAND, MAKEWPARAM(12, 0), 0);
    EXPECT_EQ(childObject.lastCommand, 12);
    EXPECT_NE(parentObject.lastCommand, 12);
    // The edit answers WM_APP through its own class, with 0.
    EXPECT_EQ(SendMessageW(edit, WM_APP, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_USERDATA), 0x5150);

    // The parent takes its children along; each object is let go.
    DestroyWindow(parent);
    EXPECT_EQ(childObject.events.back(), L"destroy");
    EXPECT_EQ(parentObject.events.back(), L"destroy");
    EXPECT_EQ(childObject.Handle(), nullptr);
    EXPECT_EQ(parentObject.Handle(), nullptr);
}

}  // namespace
