// The real main window in this process, driven through the program's own
// message routing and read back through its controls and menus; the
// settings file beside the test program.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/window/main_window.h"

class WindowHarness {
public:
    // Creates and (unless show is false) shows the main window for the
    // command-line text; the posted first load runs at the first Pump.
    explicit WindowHarness(const wchar_t* commandLineText = L"", bool show = true);
    ~WindowHarness();
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    MainWindow& Window() { return *window_; }
    HWND Handle() const { return window_->Handle(); }
    HWND List() const { return window_->ListView(); }

    // Handles every waiting message the way the program's loop does, and
    // goes on until the work in the background (a change, then the scan
    // after it) has ended and its result is in the list.
    void Pump();
    // Handles only the messages waiting now, scan or not.
    void PumpQueued();
    // Pumps until the display has been quiet for a moment.
    void Settle();
    // A menu or toolbar command (code 0), or another notification code.
    void Command(int command, int notifyCode = 0);
    // A key press at the focused window with Ctrl and Shift as given.
    void Key(UINT virtualKey, bool control = false, bool shift = false);
    // Destroys the window (settings are saved) and drains the quit message.
    void Close();

    int Rows() const;
    std::vector<std::wstring> Column(int column) const;
    // The first row of the channel of that name, -1 when none.
    int RowOf(const std::wstring& channelName) const;
    std::wstring Cell(int row, int column) const;
    std::wstring StatusText(int part = 0) const;
    void Select(const std::vector<int>& rows);
    void SelectAll();

    bool MenuEnabled(int command) const;
    bool MenuChecked(int command) const;
    bool ButtonEnabled(int command) const;

private:
    std::unique_ptr<MainWindow> window_;
    HACCEL accelerators_ = nullptr;
};

// Item states of a menu for a command.
bool IsItemGrey(HMENU menu, int command);
bool IsItemChecked(HMENU menu, int command);

// The settings file beside the test program.
std::wstring SettingsPath();
void RemoveSettingsFile();
bool SettingsFileExists();
void WriteSetting(const wchar_t* key, const wchar_t* value);
std::wstring ReadSetting(const wchar_t* key);
// A "Columns" value: the width and display position of each column from
// column 0 on, as little-endian 16-bit numbers in hex.
std::wstring ColumnsValue(const std::vector<std::pair<int, int>>& entries);
// The file's raw text (UTF-16 with a mark, or 8-bit).
std::wstring SettingsFileText();
