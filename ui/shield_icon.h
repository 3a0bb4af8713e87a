// The UAC shield that marks commands needing an elevated program, as an
// icon and as the premultiplied 32-bit bitmap a menu item takes.
#pragma once

#include <windows.h>
#include <stdint.h>

// The shield at about size pixels: the shell's stock icon (bound at run
// time), else user32's. Null when the system has neither. The caller
// destroys it.
HICON LoadShieldIcon(int size);

// icon as a top-down 32-bit DIB section with premultiplied alpha, for
// MENUITEMINFOW::hbmpItem. Null on failure; the caller deletes it.
HBITMAP CreateMenuBitmapOfIcon(HICON icon);

// Turns an icon's colour pixels (BGRA) into premultiplied ones in place.
// Colour with no alpha at all (an old-style icon) takes it from mask: a
// mask pixel with any bit set is transparent.
void PremultiplyIconPixels(uint32_t* pixels, const uint32_t* mask, int count);
