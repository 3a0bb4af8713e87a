// The program's run, chosen once from the command line: the translation
// template, an end at once, the usage text, a run for scripts or the window.
#pragma once

#include "app/cli/command_runner.h"

struct CommandRequest;
struct MainWindowOptions;

// Runs the program for the command-line text after its name and returns the
// exit code.
int RunProgram(const wchar_t* commandLineText);

// What a window's command line tells it: /nosaveload, and the computers to
// open on (joined by commas, as the settings keep them) with their account.
void WindowOptionsOf(const CommandRequest& request, MainWindowOptions* options);
