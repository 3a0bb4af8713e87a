// Channel records made by hand and a real list view in a hidden window, for
// the tests of the list and its report.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "channels/channel_record.h"

// A zeroed record with the channel operations and the given name.
ChannelRecord MakeChannel(const wchar_t* name);

// UTC file time from a date and time.
FILETIME UtcTime(int year, int month, int day, int hour, int minute, int second);

// The text of a cell of a report-style list view.
std::wstring ListCellText(HWND list, int row, int column);

// A hidden top-level window with a report-style list view; counts the
// messages the report sends to the list.
class ListWindow {
public:
    ListWindow();
    ~ListWindow();
    HWND List() const { return list_; }
    void ResetCounts();
    int setTextCount = 0;
    int insertCount = 0;
    int deleteCount = 0;
    int setItemCount = 0;
    std::wstring RowText(int row, int column) const { return ListCellText(list_, row, column); }
    int RowParam(int row) const;
    int Rows() const;

private:
    static LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND frame_ = nullptr;
    HWND list_ = nullptr;
    WNDPROC original_ = nullptr;
};
