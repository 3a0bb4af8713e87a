// The About box (dialog 112): product line, web address and, with a
// translation, the translator's name.
#pragma once

#include <windows.h>

#include "app/shell/shell_open.h"
#include "ui/dialog_base.h"
#include "util/handles.h"

constexpr int kAboutTextChars = 256;

// Whether text may be handed to the shell as a link: an "http://" or
// "https://" address (scheme in any case) with a host, made only of the
// characters an address may hold. The translator's address comes from a
// translation file of unknown origin; anything else (file:, javascript:, a
// share, a program name, quotes that would reach a browser's command line)
// stays plain text.
bool IsWebAddress(const wchar_t* text);

class AboutDialog : public DialogBase {
public:
    AboutDialog();

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    wchar_t productLine[kAboutTextChars];
    wchar_t linkText[kAboutTextChars];
    // Opens a clicked link; a test may record the calls instead.
    bool (*openLink)(HWND owner, const wchar_t* target) = OpenWithShell;

    // Whether the translator's line is a link (set at WM_INITDIALOG).
    bool TranslatorIsLink() const { return translatorLink_; }

private:
    void OnInitDialog();
    // The link control under the mouse position of lParam, or 0.
    int LinkAt(LPARAM lParam) const;
    bool IsLinkControl(HWND control) const;

    FontHandle linkFont_;
    bool translatorLink_ = false;
};

// The stored product line of the About box.
const unsigned char* AboutProductBytes();
