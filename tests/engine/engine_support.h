// Shared helpers of the engine tests: state files for the stand-in service,
// channel records made by hand and a real list view in a hidden window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "channels/channel_record.h"

// One channel row of a state file; empty fields take the service's defaults.
struct ChannelSpec {
    std::wstring name;
    std::wstring computer;
    std::wstring enabled;
    std::wstring classic;
    std::wstring type;
    std::wstring isolation;
    std::wstring publisher;
    std::wstring maxSize;
    std::wstring retention;
    std::wstring autoBackup;
    std::wstring logFilePath;
    std::wstring records;
    std::wstring oldest;
    std::wstring fileSize;
    std::wstring fileCreated;
    std::wstring fileModified;
    std::wstring openConfigError;
    std::wstring enumError;  // computer rows (name "*") only
};

// A folder of its own under the temporary folder, removed at the end.
class TestFolder {
public:
    explicit TestFolder(const wchar_t* name);
    ~TestFolder();
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Writes a state file with the given rows, points the stand-in at it and
// creates the log files it describes. Returns false when the stand-in
// refuses (the failure is reported through gtest).
bool UseState(const TestFolder& folder, const std::vector<ChannelSpec>& rows);

// A zeroed record with the channel operations and the given name.
ChannelRecord MakeChannel(const wchar_t* name);

// UTC file time from a date and time.
FILETIME UtcTime(int year, int month, int day, int hour, int minute, int second);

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
    std::wstring RowText(int row, int column) const;
    int RowParam(int row) const;
    int Rows() const;

private:
    static LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND frame_ = nullptr;
    HWND list_ = nullptr;
    WNDPROC original_ = nullptr;
};

std::string Narrow(const std::wstring& text);
