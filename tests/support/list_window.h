// Channel records made by hand and a real list view in a hidden window, for
// the tests of the list and its report.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "channels/channel_record.h"

class ReportList;

// A zeroed record with the channel operations and the given name.
ChannelRecord MakeChannel(const wchar_t* name);

// UTC file time from a date and time.
FILETIME UtcTime(int year, int month, int day, int hour, int minute, int second);

// The text of a cell of a report-style list view.
std::wstring ListCellText(HWND list, int row, int column);

// A hidden top-level window with an owner-data report-style list view, whose
// notifications go to the report bound to it; counts the messages the report
// sends to the list.
class ListWindow {
public:
    ListWindow();
    ~ListWindow();
    HWND List() const { return list_; }
    // Attaches list to the list view and hands it the list's notifications.
    void Bind(ReportList& list);
    void ResetCounts();
    int setTextCount = 0;
    int insertCount = 0;
    int deleteCount = 0;
    int setItemCount = 0;
    std::wstring RowText(int row, int column) const { return ListCellText(list_, row, column); }
    // The item index of a row, as the bound report shows it; -1 for none.
    int RowParam(int row) const;
    int Rows() const;

private:
    static LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    ReportList* report_ = nullptr;
    WNDPROC frameOriginal_ = nullptr;
    HWND frame_ = nullptr;
    HWND list_ = nullptr;
    WNDPROC original_ = nullptr;
};
