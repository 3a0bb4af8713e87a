// The main window's toolbar: its buttons from the strip nearest to the
// DPI, the greyed images of disabled buttons, and the tooltips taken from
// the menu's texts.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "util/handles.h"

constexpr int kToolbarButtonCount = 10;

class MainToolbar {
public:
    MainToolbar() = default;
    ~MainToolbar();
    MainToolbar(const MainToolbar&) = delete;
    MainToolbar& operator=(const MainToolbar&) = delete;

    // Creates the toolbar in parent with images for dpi.
    void Create(HWND parent, int dpi);
    // Made anew for dpi; the caller enables the buttons again.
    void Recreate(int dpi);

    // The UAC shield on the buttons of commands that need an elevated
    // program (ShieldedCommand), or their plain images again.
    void ShowShield(bool shown);
    // The image a button shows now (TB_GETBITMAP), and whether it is one
    // with the shield.
    bool ShowsShield(int command) const;

    HWND Handle() const { return toolbar_; }
    HIMAGELIST DisabledImages() const { return disabledImages_; }
    // TTN_GETDISPINFOW of the toolbar's tooltips: the menu's text of the
    // button's command. False for any other notice.
    bool FillTooltip(NMHDR* header, HMENU menu) const;

private:
    void Destroy();
    void AddShieldedImages(HBITMAP plain, HBITMAP disabled, int size, int dpi);

    HWND parent_ = nullptr;
    HWND toolbar_ = nullptr;
    BitmapHandle bitmap_;
    BitmapHandle shieldedBitmap_;
    int shieldedFirst_ = -1;  // the image index of the first shielded button; -1: none
    bool shieldShown_ = false;
    HIMAGELIST disabledImages_ = nullptr;
};
