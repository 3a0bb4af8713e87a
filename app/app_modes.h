// The program's run, chosen once from the command line: the translation
// template, an end at once, the usage text, a run for scripts or the window.
#pragma once

#include "app/cli/command_runner.h"

// Runs the program for the command-line text after its name and returns the
// exit code.
int RunProgram(const wchar_t* commandLineText);
