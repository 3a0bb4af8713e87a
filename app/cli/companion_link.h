// What ties this program to its console companion, tallowmere.com: a
// console program that starts it for scripts, waits for it and passes on its
// exit code. This program has no console of its own, so the companion hands
// down an event it sets on Ctrl+C or Ctrl+Break; and a run it started joins
// its console, so that standard handles that are that console work.
#pragma once

#include "console/console_link.h"

// Removes the variable from the environment at once, so that no process
// started later sees it, and when it names an inherited event, keeps that
// event (no longer inheritable) to ask the run to stop once it is set.
// Returns whether it did: the program was started by the companion. Once,
// first thing at start.
bool TakeCompanionStop();

// For a run started by the companion: attaches to the companion's console,
// so that a standard handle of that console can be written and asked about
// (GetConsoleMode), and has Ctrl+C and Ctrl+Break in it ask the run to stop
// instead of ending the process. The standard handles stay those handed down.
void JoinCompanionConsole();
