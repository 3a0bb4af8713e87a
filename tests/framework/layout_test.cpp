// Anchored children of a resizable dialog, the size grip, and remembered
// dialog placements.
#include <gtest/gtest.h>

#include "gui_support.h"
#include "test_dialogs.h"
#include "ui/anchor_layout.h"
#include "ui/placement.h"

namespace {

// Traced from the cases: moveX adds dx to left and right, moveY adds dy to top and bottom, and
// stretchX adds dx to right alone. Negative deltas follow the same rule without clamping, so
// {1,1,0} with -30,-10 moves left to -20.
TEST(AnchoredRect, FactorsPickWhatFollowsTheEdges)
{
    const RECT start = {10, 20, 60, 40};
    struct Case {
        int moveX, moveY, stretchX;
        int dx, dy;
        RECT expected;
    };
    const Case cases[] = {
        {0, 0, 1, 100, 30, {10, 20, 160, 40}},    // stretches with the right edge
        {1, 1, 0, 100, 30, {110, 50, 160, 70}},   // follows the bottom-right corner
        {1, 0, 0, 100, 30, {110, 20, 160, 40}},   // follows the right edge
        {0, 0, 0, 100, 30, {10, 20, 60, 40}},     // stays
        {0, 0, 1, -30, -10, {10, 20, 30, 40}},    // smaller than at start: shrinks
        {1, 1, 0, -30, -10, {-20, 10, 30, 30}},
    };
    for (const Case& c : cases) {
        const RECT r = AnchoredRect(start, c.dx, c.dy, c.moveX, c.moveY, c.stretchX);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// Creates a ResizableDialog and records its window rectangle and each child's starting rectangle.
// All later checks are measured against that starting state.
class ResizableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog_.Create(nullptr));
        handle_ = dialog_.Handle();
        GetWindowRect(handle_, &window_);
        for (int i = 0; i < kControls; ++i)
            start_[i] = ChildRect(GetDlgItem(handle_, kIds[i]));
    }
    void TearDown() override { DestroyWindow(handle_); }

    // dx and dy are taken from the size at creation, not from the current size. Resize(100, 40)
    // followed by Resize(-30, -20) leaves the dialog 30 narrower than at the start. PumpMessages
    // lets the size messages reach the layout before anything is checked.
    void Resize(int dx, int dy)
    {
        SetWindowPos(handle_, nullptr, 0, 0, window_.right - window_.left + dx, window_.bottom - window_.top + dy,
                     SWP_NOMOVE | SWP_NOZORDER);
        PumpMessages();
    }

    // Checks the change in left, top and width from the starting rectangle. The height must always
    // stay the same, since no rule stretches vertically.
    void ExpectShifted(int index, int left, int top, int width)
    {
        const RECT now = ChildRect(GetDlgItem(handle_, kIds[index]));
        const RECT& was = start_[index];
        EXPECT_EQ(now.left - was.left, left) << "control " << kIds[index];
        EXPECT_EQ(now.top - was.top, top) << "control " << kIds[index];
        EXPECT_EQ((now.right - now.left) - (was.right - was.left), width) << "control " << kIds[index];
        EXPECT_EQ(now.bottom - now.top, was.bottom - was.top) << "control " << kIds[index];
    }

    static constexpr int kControls = 4;
    // Index order used by ExpectShifted: 0 stretches with the right edge, 1 follows the
    // bottom-right corner, 2 follows the right edge, and 3 stays put.
    const int kIds[kControls] = {IDC_RESIZE_EDIT, IDC_RESIZE_BUTTON, IDC_RESIZE_SIDE, IDC_RESIZE_FIXED};
    ResizableDialog dialog_;
    HWND handle_ = nullptr;
    RECT window_ = {};
    RECT start_[kControls] = {};
};

TEST_F(ResizableTest, CaptureSeesEveryChild)
{
    // Every child and the client size at creation are captured; moves are worked out from these.
    EXPECT_EQ(dialog_.layout.ChildCount(), kControls);
    RECT client;
    GetClientRect(handle_, &client);
    EXPECT_TRUE(EqualRect(&client, &dialog_.layout.InitialClientRect()));
}

TEST_F(ResizableTest, WiderAndTallerMovesAndStretches)
{
    Resize(100, 40);
    ExpectShifted(0, 0, 0, 100);
    ExpectShifted(1, 100, 40, 0);
    ExpectShifted(2, 100, 0, 0);
    ExpectShifted(3, 0, 0, 0);
}

TEST_F(ResizableTest, SmallerThanAtStartMovesBackByTheSameRule)
{
    Resize(100, 40);
    // The second Resize is relative to the start, so the shifts are exactly -30 and -20 rather
    // than 70 and 20.
    Resize(-30, -20);
    ExpectShifted(0, 0, 0, -30);
    ExpectShifted(1, -30, -20, 0);
    ExpectShifted(2, -30, 0, 0);
    ExpectShifted(3, 0, 0, 0);
}

TEST_F(ResizableTest, GripIsPaintedInTheBottomRightCorner)
{
    Resize(50, 10);
    // Forces a synchronous repaint so that the paint counter and the grip rectangle are current.
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(dialog_.paints, 0);
    RECT client;
    GetClientRect(handle_, &client);
    const RECT& grip = dialog_.layout.GripRect();
    EXPECT_EQ(grip.right, client.right);
    EXPECT_EQ(grip.bottom, client.bottom);
    // The grip takes the size of a scroll bar's arrow box from the system metrics.
    EXPECT_EQ(grip.right - grip.left, GetSystemMetrics(SM_CXHSCROLL));
    EXPECT_EQ(grip.bottom - grip.top, GetSystemMetrics(SM_CYVSCROLL));
}

TEST_F(ResizableTest, UnknownChildIsLeftAlone)
{
    HDWP defer = BeginDeferWindowPos(1);
    // An id the layout does not know returns the deferral handle unchanged, so the chain of
    // deferred moves can go on. Move given a null handle returns null.
    EXPECT_EQ(dialog_.layout.MoveControl(defer, 12345, 1, 1, 1), defer);
    EXPECT_EQ(dialog_.layout.Move(nullptr, GetDlgItem(handle_, IDC_RESIZE_EDIT), 1, 1, 1), nullptr);
    EndDeferWindowPos(defer);
}

// Sets length to the structure's size, the value a stored placement carries, along with the show
// command and normal rectangle.
WINDOWPLACEMENT Placement(int left, int top, int right, int bottom, UINT showCmd = SW_SHOWNORMAL)
{
    WINDOWPLACEMENT p = {};
    p.length = sizeof(p);
    p.showCmd = showCmd;
    p.rcNormalPosition = {left, top, right, bottom};
    return p;
}

// Screen size 1024x768. Width and height must exceed 20, the right edge must pass 5, and the top
// may be no higher than -10. left+20 and top+20 must stay under the screen size: 1003+20=1023
// passes and 1004+20=1024 fails. A zero show command fails.
TEST(PlacementRules, OnlyPlausiblePlacementsAreApplied)
{
    struct Case {
        WINDOWPLACEMENT placement;
        bool plausible;
        const char* why;
    };
    const Case cases[] = {
        {Placement(100, 100, 400, 300), true, "ordinary"},
        {Placement(100, 100, 115, 300), false, "width 15"},
        {Placement(100, 100, 120, 300), false, "width 20"},
        {Placement(100, 100, 121, 300), true, "width 21"},
        {Placement(100, 100, 400, 120), false, "height 20"},
        {Placement(-300, 100, 5, 300), false, "right edge at 5"},
        {Placement(-300, 100, 6, 300), true, "right edge at 6"},
        {Placement(100, -10, 400, 300), true, "top at -10"},
        {Placement(100, -11, 400, 300), false, "top above -10"},
        {Placement(1004, 100, 1400, 300), false, "left + 20 reaches the screen width"},
        {Placement(1003, 100, 1400, 300), true, "left + 20 just inside"},
        {Placement(100, 748, 400, 900), false, "top + 20 reaches the screen height"},
        {Placement(100, 100, 400, 300, 0), false, "no show command"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlausiblePlacement(c.placement, 1024, 768), c.plausible) << c.why;
}

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog_.Create(nullptr));
        GetWindowRect(dialog_.Handle(), &before_);
    }
    void TearDown() override
    {
        // A test destroys the dialog itself, so TearDown checks that the handle is still there.
        if (dialog_.Handle())
            DestroyWindow(dialog_.Handle());
    }

    RECT Now()
    {
        RECT r;
        GetWindowRect(dialog_.Handle(), &r);
        return r;
    }

    ResizableDialog dialog_;
    RECT before_ = {};
};

TEST_F(PlacementTest, StoredWidthOf15IsIgnored)
{
    // 65-50 gives a width of 15, which is not plausible, so the window keeps its starting
    // rectangle.
    dialog_.Placement() = Placement(50, 60, 65, 400);
    dialog_.RestorePlacement();
    const RECT now = Now();
    EXPECT_TRUE(EqualRect(&now, &before_));
}

TEST_F(PlacementTest, NeverStoredPlacementIsIgnored)
{
    dialog_.Placement() = Placement(50, 60, 400, 400);
    // Length 0 marks a placement that was never stored, so the plausible rectangle is still
    // ignored.
    dialog_.Placement().length = 0;
    dialog_.RestorePlacement();
    const RECT now = Now();
    EXPECT_TRUE(EqualRect(&now, &before_));
}

TEST_F(PlacementTest, PlausiblePlacementIsAppliedAndKeepsItsShowCommand)
{
    dialog_.Placement() = Placement(50, 60, 450, 360, SW_SHOWMAXIMIZED);
    // A non-zero length other than the structure's size is still applied. Afterwards the stored
    // placement's length is the structure's size and it keeps SW_SHOWMAXIMIZED.
    dialog_.Placement().length = 0x1234;
    dialog_.RestorePlacement();
    WINDOWPLACEMENT applied = {};
    applied.length = sizeof(applied);
    GetWindowPlacement(dialog_.Handle(), &applied);
    EXPECT_EQ(applied.rcNormalPosition.left, 50);
    EXPECT_EQ(applied.rcNormalPosition.top, 60);
    EXPECT_EQ(applied.rcNormalPosition.right, 450);
    EXPECT_EQ(applied.rcNormalPosition.bottom, 360);
    EXPECT_EQ(dialog_.Placement().showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(dialog_.Placement().length, sizeof(WINDOWPLACEMENT));
}

TEST_F(PlacementTest, SaveReadsTheWindowAndNothingOnceItIsGone)
{
    // Moves to x=70 with width 300, so the saved right edge is 370.
    SetWindowPos(dialog_.Handle(), nullptr, 70, 80, 300, 200, SWP_NOZORDER);
    dialog_.SavePlacement();
    const WINDOWPLACEMENT saved = dialog_.Placement();
    EXPECT_EQ(saved.length, sizeof(WINDOWPLACEMENT));
    EXPECT_NE(saved.showCmd, 0u);
    EXPECT_EQ(saved.rcNormalPosition.left, 70);
    EXPECT_EQ(saved.rcNormalPosition.top, 80);
    EXPECT_EQ(saved.rcNormalPosition.right, 370);

    DestroyWindow(dialog_.Handle());
    // Destroying the window clears the handle. SavePlacement then leaves the stored placement
    // untouched, as the marker value 1 shows.
    EXPECT_EQ(dialog_.Handle(), nullptr);
    dialog_.Placement().rcNormalPosition.left = 1;
    dialog_.SavePlacement();
    EXPECT_EQ(dialog_.Placement().rcNormalPosition.left, 1);
}

}  // namespace
