// Child-control anchoring for resizable dialogs, and the size grip they draw.
#pragma once

#include <windows.h>

#include "util/containers.h"

// One anchored control: each factor is 0 or 1. (0, 0, 1) stretches with the
// right edge, (1, 1, 0) stays in the bottom-right corner, (1, 0, 0) stays at
// the right edge. Heights never change.
struct AnchorRule {
    int control;
    int moveX;
    int moveY;
    int stretchX;
};

// Where a child that started at initial goes when the dialog's client area
// is dx wider and dy taller than at the start (negative when smaller).
RECT AnchoredRect(const RECT& initial, int dx, int dy, int moveX, int moveY, int stretchX);

class AnchorLayout {
public:
    AnchorLayout();
    AnchorLayout(const AnchorLayout&) = delete;
    AnchorLayout& operator=(const AnchorLayout&) = delete;

    // Remembers the dialog's client rectangle and where every child window
    // is now, in the dialog's client coordinates. Call from OnInitDialog.
    void Capture(HWND dialog);

    // Adds the move of child (or of the control with that number) to defer
    // and returns the handle DeferWindowPos gave back. Nothing happens for a
    // child that Capture did not see or when defer is null.
    HDWP Move(HDWP defer, HWND child, int moveX, int moveY, int stretchX);
    HDWP MoveControl(HDWP defer, int control, int moveX, int moveY, int stretchX);

    // The WM_SIZE handling of a resizable dialog: moves the controls of
    // rules in one deferred batch and repaints the old grip area.
    void Apply(const AnchorRule* rules, int count);

    // The WM_PAINT handling: draws the size grip in the bottom-right corner
    // of the client area between BeginPaint and EndPaint.
    void PaintGrip();

    const RECT& GripRect() const { return grip_; }
    const RECT& InitialClientRect() const { return initialClient_; }
    int ChildCount() const { return children_.Count(); }

private:
    struct Child {
        HWND window;
        RECT rect;
    };

    RECT grip_;
    HWND dialog_ = nullptr;
    GrowArrayOf<Child> children_;
    RECT initialClient_;
};
