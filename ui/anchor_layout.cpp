/*
 * Moves dialog children so that they keep fixed distances from the right or bottom edge while the
 * dialog is resized. Capture records the starting client rectangle and the rectangle of every
 * direct child in client coordinates. Move and MoveControl look a child up in that record and
 * queue its new place into a deferred-position batch; Apply runs one such batch for a rule table.
 * PaintGrip draws the size grip and keeps its rectangle in grip_, which Apply invalidates after
 * each resize.
 */
#include "ui/anchor_layout.h"

RECT AnchoredRect(const RECT& initial, int dx, int dy, int moveX, int moveY, int stretchX)
{
    RECT moved;
    // Each factor decides whether the growth is added. With initial {10,20,110,40}, dx 30 and dy
    // 15, factors (1,0,0) give {40,20,140,40} and factors (0,0,1) give {10,20,140,40}.
    moved.left = initial.left + moveX * dx;
    moved.top = initial.top + moveY * dy;
    moved.right = moved.left + (initial.right - initial.left) + stretchX * dx;
    moved.bottom = moved.top + (initial.bottom - initial.top);
    return moved;
}

AnchorLayout::AnchorLayout() : children_(32)
{
    SetRectEmpty(&grip_);
    SetRectEmpty(&initialClient_);
}

void AnchorLayout::Capture(HWND dialog)
{
    dialog_ = dialog;
    GetClientRect(dialog, &initialClient_);
    // A second Capture replaces the earlier records instead of adding to them.
    children_.Truncate(0);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Child record = {child, {}};
        GetWindowRect(child, &record.rect);
        // The RECT is passed as its two corner POINTs and mapped from screen coordinates to dialog
        // client coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&record.rect), 2);
        children_.Append(record);
    }
}

HDWP AnchorLayout::Move(HDWP defer, HWND child, int moveX, int moveY, int stretchX)
{
    if (!defer || !child)
        return defer;
    const Child* record = nullptr;
    for (int i = 0; i < children_.Count(); ++i) {
        if (children_.At(i)->window == child) {
            record = children_.At(i);
            break;
        }
    }
    if (!record)
        return defer;
    RECT client;
    GetClientRect(dialog_, &client);
    // Client rectangles start at 0,0, so the right and bottom values measure the growth in width
    // and height.
    const int dx = client.right - initialClient_.right;
    const int dy = client.bottom - initialClient_.bottom;
    const RECT r = AnchoredRect(record->rect, dx, dy, moveX, moveY, stretchX);
    return DeferWindowPos(defer, child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
}

HDWP AnchorLayout::MoveControl(HDWP defer, int control, int moveX, int moveY, int stretchX)
{
    return Move(defer, GetDlgItem(dialog_, control), moveX, moveY, stretchX);
}

void AnchorLayout::Apply(const AnchorRule* rules, int count)
{
    if (!dialog_)
        return;
    HDWP defer = BeginDeferWindowPos(count);
    // Once DeferWindowPos returns null, the loop stops and the batch is not ended.
    for (int i = 0; i < count && defer; ++i)
        defer = MoveControl(defer, rules[i].control, rules[i].moveX, rules[i].moveY, rules[i].stretchX);
    if (defer)
        EndDeferWindowPos(defer);
    InvalidateRect(dialog_, &grip_, TRUE);
}

void AnchorLayout::PaintGrip()
{
    if (!dialog_)
        return;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog_, &paint);
    if (!dc)
        return;
    GetClientRect(dialog_, &grip_);
    // The grip is recomputed on every paint from the current client size, for example
    // {383,283,400,300} for a 400x300 client area with 17-pixel metrics.
    grip_.left = grip_.right - GetSystemMetrics(SM_CXHSCROLL);
    grip_.top = grip_.bottom - GetSystemMetrics(SM_CYVSCROLL);
    DrawFrameControl(dc, &grip_, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    EndPaint(dialog_, &paint);
}
