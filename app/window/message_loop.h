// The message loop of the window mode.
#pragma once

#include <windows.h>

class MainWindow;

// Offers msg, in this order, to the Find dialog, the accelerator table, the
// main window's dialog navigation and the quick-filter pane's; true when
// one of them took it (then it must not be dispatched).
bool RouteLoopMessage(MainWindow& window, HACCEL accelerators, MSG* msg);

// Runs until the quit message; returns its exit code.
int RunMessageLoop(MainWindow& window, HACCEL accelerators);
