// Answers the exception report of this thread from inside its own modal
// loop, and remembers what it showed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tests/support/dialogs.h"

class ReportDriver {
public:
    // action runs once per report, with the report's handle, and is
    // expected to end it.
    explicit ReportDriver(std::function<void(HWND)> action);
    ~ReportDriver();
    ReportDriver(const ReportDriver&) = delete;
    ReportDriver& operator=(const ReportDriver&) = delete;

    int Reports() const { return reports_; }
    const std::wstring& Text() const { return text_; }
    HWND Owner() const { return owner_; }

private:
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD);

    std::function<void(HWND)> action_;
    HHOOK hook_ = nullptr;
    HWND report_ = nullptr;
    HWND owner_ = nullptr;
    int reports_ = 0;
    std::wstring text_;
};

// The Escape key in the report's text, through the dialog manager.
void PressEscape(HWND report);
// The title bar's close box.
void PressCloseBox(HWND report);
