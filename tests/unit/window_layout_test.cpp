/*
 * Checks the window-layout helpers. CenteredPosition places a window's size (not its position) in
 * an area at left + (width - windowWidth - 1) / 2, pinning results below 0 to 0. ParentCenterArea
 * turns a parent rectangle into such an area with inclusive sizes. CenterWindow is tried on real
 * popup windows with and without an owner. The file also covers the bold-font helper and
 * UniqueHandle's ownership rules, checked through a counting traits type.
 */
#include "util/window_layout.h"
#include "util/gdi.h"
#include "util/handles.h"

#include <gtest/gtest.h>

namespace {

TEST(CenteredPosition, Table)
{
    struct Case {
        CenterArea area;
        RECT window;
        LONG x;
        LONG y;
    };
    const Case cases[] = {
        // Screen area: (1024 - 201 - 1) / 2 = 411, (768 - 101 - 1) / 2 = 333.
        {{0, 0, 1024, 768}, {0, 0, 201, 101}, 411, 333},
        {{0, 0, 1024, 768}, {500, 500, 700, 600}, 411, 333},
        // A window larger than the area is pinned to 0.
        {{0, 0, 100, 100}, {0, 0, 300, 300}, 0, 0},
        // Division truncates toward zero: 100 + (10 - 20 - 1) / 2 = 95.
        {{100, 200, 10, 10}, {0, 0, 20, 20}, 95, 195},
        {{-50, -50, 10, 10}, {0, 0, 5, 5}, 0, 0},
        {{300, 40, 1, 1}, {0, 0, 0, 0}, 300, 40},
    };
    for (const Case& c : cases) {
        const POINT p = CenteredPosition(c.area, c.window);
        EXPECT_EQ(p.x, c.x) << c.area.left << "," << c.area.width;
        EXPECT_EQ(p.y, c.y) << c.area.top << "," << c.area.height;
    }
}

TEST(ParentCenterArea, SizesCountInclusively)
{
    const RECT parent = {100, 50, 500, 350};
    const CenterArea area = ParentCenterArea(parent);
    EXPECT_EQ(area.left, 100);
    EXPECT_EQ(area.top, 50);
    // Width is 500 - 100 + 1 = 401 and height is 350 - 50 + 1 = 301.
    EXPECT_EQ(area.width, 401);
    EXPECT_EQ(area.height, 301);
    // With the inclusive size a window lands exactly in the middle.
    const RECT window = {0, 0, 200, 100};
    const POINT p = CenteredPosition(area, window);
    // 100 + (401 - 200 - 1) / 2 = 200 and 50 + (301 - 100 - 1) / 2 = 150.
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 150);
}

HWND CreatePopup(HWND owner, int x, int y, int width, int height)
{
    // Plain STATIC popups serve as test windows. Passing an owner makes the second window owned by
    // the first.
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, x, y, width, height, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

TEST(CenterWindow, OnOwnerKeepsSize)
{
    HWND owner = CreatePopup(nullptr, 100, 50, 400, 300);
    ASSERT_NE(owner, nullptr);
    HWND window = CreatePopup(owner, 0, 0, 200, 100);
    ASSERT_NE(window, nullptr);
    RECT ownerRect;
    GetWindowRect(owner, &ownerRect);
    CenterWindow(window, true);
    RECT rect;
    GetWindowRect(window, &rect);
    // The expected place is computed from the window's rectangle after the move, since
    // CenteredPosition uses only its size.
    const POINT expected = CenteredPosition(ParentCenterArea(ownerRect), rect);
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 100);
    DestroyWindow(window);
    DestroyWindow(owner);
}

TEST(CenterWindow, WithoutParentUsesFullScreenArea)
{
    HWND window = CreatePopup(nullptr, 3, 4, 120, 80);
    ASSERT_NE(window, nullptr);
    CenterWindow(window, true);
    RECT rect;
    GetWindowRect(window, &rect);
    // With no owner, the area starts at 0,0 and has the full-screen client size from
    // SM_CXFULLSCREEN and SM_CYFULLSCREEN.
    const CenterArea screen = {0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
    const POINT expected = CenteredPosition(screen, rect);
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);
    EXPECT_EQ(rect.right - rect.left, 120);
    DestroyWindow(window);
}

TEST(CreateBoldFont, BoldWithRequestedFaceHeightAndUnderline)
{
    struct Case {
        const wchar_t* face;
        int height;
        bool underline;
    };
    const Case cases[] = {{L"Arial", 14, false}, {L"MS Sans Serif", 10, true}};
    for (const Case& c : cases) {
        FontHandle font(CreateBoldFont(c.face, c.height, c.underline));
        ASSERT_TRUE(font.IsValid());
        LOGFONTW info = {};
        ASSERT_EQ(GetObjectW(font.Get(), sizeof(info), &info), static_cast<int>(sizeof(info)));
        EXPECT_STREQ(info.lfFaceName, c.face);
        EXPECT_EQ(info.lfHeight, c.height);
        // 700 is FW_BOLD. The height is read back exactly as it was passed.
        EXPECT_EQ(info.lfWeight, 700);
        EXPECT_EQ(info.lfItalic, 0);
        EXPECT_EQ(info.lfUnderline != 0, c.underline);
        EXPECT_EQ(info.lfCharSet, DEFAULT_CHARSET);
    }
}

// The traits contract UniqueHandle uses: a handle type, an empty value, a validity test and a
// close call. Here 0 is empty, and closed counts every close.
struct CountingTraits {
    using Handle = int;
    static int closed;
    static Handle Empty() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static void Close(Handle) { ++closed; }
};
int CountingTraits::closed = 0;

TEST(UniqueHandle, ClosesOnceAndMovesOwnership)
{
    CountingTraits::closed = 0;
    {
        UniqueHandle<CountingTraits> a(7);
        UniqueHandle<CountingTraits> b(std::move(a));
        // Moving leaves the source empty, so only b will close 7.
        EXPECT_FALSE(a.IsValid());
        EXPECT_EQ(b.Get(), 7);
        b.Attach(8); // closes 7
        EXPECT_EQ(CountingTraits::closed, 1);
        b.Attach(8); // same handle: nothing to close
        EXPECT_EQ(CountingTraits::closed, 1);
        EXPECT_EQ(b.Detach(), 8);
        // Detach empties the holder, and the bool conversion reports that.
        EXPECT_FALSE(b);
        UniqueHandle<CountingTraits> c(9);
        c = UniqueHandle<CountingTraits>(10); // closes 9
        EXPECT_EQ(CountingTraits::closed, 2);
    }
    EXPECT_EQ(CountingTraits::closed, 3); // 10 at scope end; 8 was detached
}

TEST(FileHandle, NullAndInvalidBothCountAsEmpty)
{
    FileHandle none;
    EXPECT_FALSE(none.IsValid());
    FileHandle null(nullptr);
    EXPECT_FALSE(null.IsValid());
    // A failed CreateFileW returns INVALID_HANDLE_VALUE, which counts as empty just like a null
    // handle.
    FileHandle failed(CreateFileW(L"C:\\no such folder\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(failed.IsValid());
}

} // namespace
