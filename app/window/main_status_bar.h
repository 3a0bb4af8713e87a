// The main window's status bar: the counts, or the progress of background
// work, in part 0 and the owner-drawn link to the web site in part 1.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "util/handles.h"

// Right edges of the two status-bar parts at 96 DPI; part 1 is the link.
constexpr int kStatusPartEdges[2] = {300, 1024};

class MainStatusBar {
public:
    MainStatusBar();

    // Creates the bar in parent, one part until ApplyDpi.
    void Create(HWND parent);
    // The font, the parts and the link's font for dpi; the link is drawn
    // by the owner from then on.
    void ApplyDpi(int dpi);

    HWND Handle() const { return bar_; }
    const wchar_t* LinkCaption() const { return linkCaption_; }
    // The text of part 0.
    void SetText(const wchar_t* text);

    // WM_DRAWITEM of the link; false when it is not the bar's.
    bool DrawLink(const DRAWITEMSTRUCT* item);
    // NM_CLICK on the link.
    bool IsLinkClick(const NMHDR* header) const;
    // NM_CLICK on the counts of part 0.
    bool IsCountsClick(const NMHDR* header) const;
    // A notice from the bar at all.
    bool IsFrom(const NMHDR* header) const { return bar_ && header->hwndFrom == bar_; }
    // The link opened in the browser.
    void OpenLink(HWND owner) const;

private:
    HWND bar_ = nullptr;
    int dpi_ = 96;
    wchar_t linkCaption_[256];
    FontHandle linkFont_;
    FontHandle font_;  // only while the DPI differs from the system's
};
