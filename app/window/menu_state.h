// Which commands are enabled and which options are checked, decided from
// the selection, the row count and the settings, and applied to the menus
// and the toolbar; and which commands change the selected channels.
#pragma once

#include <windows.h>

class AppSettings;
enum class ChannelAction;

struct CommandSwitch {
    int command;
    bool on;
};

struct MenuState {
    static constexpr int kEnableCount = 26;
    static constexpr int kCheckCount = 10;

    CommandSwitch enable[kEnableCount];  // menu items and toolbar buttons that grey
    CommandSwitch check[kCheckCount];    // option check marks of the menu bar
    int encodingCommand;                 // the marked item of the Save File Encoding group
};

// What the selected channels are, where Windows refuses changes to them.
struct SelectionKinds {
    bool onlyAlwaysOn = false;  // Application, System or Security, nothing else: no enable or disable
    bool onlyDirect = false;    // analytic or debug logs only: no archive
};

// busy: a scan or a change runs in the background, so nothing may start
// another or change channels. baseline: one is loaded.
MenuState ComputeMenuState(int selectedCount, int rowCount, const AppSettings& settings, bool busy = false,
                           bool baseline = false, const SelectionKinds& kinds = SelectionKinds());

// The commands that start a scan or change channels: greyed, and ignored
// when they come anyway, while a scan or a change runs.
bool WaitsForBackgroundWork(int command);

// Enables and greys the items of popup (the menu bar's popups when popup is
// null) and the toolbar's buttons; sets the check marks and the encoding
// radio mark on the menu bar. Items a menu does not hold are left alone.
void ApplyMenuState(const MenuState& state, HMENU menuBar, HMENU popup, HWND toolbar);

// The action of a menu command that changes each selected channel; false
// for any other command. Set Maximum File Size is one, asked for its size
// first; Back Up and Clear is not, as it needs a target per channel.
bool ChannelActionOfCommand(int command, ChannelAction* action);

// The commands that change channels: the service refuses them a program
// that is not elevated on this computer, so they carry the UAC shield then.
bool ShieldedCommand(int command);

// Puts bitmap (null: none) beside every shielded command menu holds, in
// its submenus too. Items it does not hold are left alone.
void SetShieldBitmap(HMENU menu, HBITMAP bitmap);
