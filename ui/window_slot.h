// The object of a window kept in the window itself, in one of its
// pointer-sized slots (GWLP_USERDATA of a window, DWLP_USER of a dialog):
// finding it costs one call, and a new window behind a reused handle starts
// with an empty slot.
#pragma once

#include <windows.h>

// The object in the window's slot, or null (also for a destroyed window).
void* SlotObject(HWND window, int slot);

// Puts object into the window's slot and records the window in *bound. A
// window the object was bound to before lets go of it, so that only one
// window leads to the object.
void BindSlot(HWND window, int slot, void* object, HWND* bound);

// Empties the slot of *bound if it still holds object, and *bound.
void ReleaseSlot(HWND* bound, int slot, const void* object);
