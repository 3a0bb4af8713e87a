#include "ui/window_slot.h"

void* SlotObject(HWND window, int slot)
{
    if (!window)
        return nullptr;
    return reinterpret_cast<void*>(GetWindowLongPtrW(window, slot));
}

void BindSlot(HWND window, int slot, void* object, HWND* bound)
{
    if (*bound != window)
        ReleaseSlot(bound, slot, object);
    SetWindowLongPtrW(window, slot, reinterpret_cast<LONG_PTR>(object));
    *bound = window;
}

void ReleaseSlot(HWND* bound, int slot, const void* object)
{
    // The handle may belong to another window by now; its slot is not ours.
    if (SlotObject(*bound, slot) == object)
        SetWindowLongPtrW(*bound, slot, 0);
    *bound = nullptr;
}
