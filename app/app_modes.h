#pragma once

class CommandLine;

// Exit codes of the process.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;       // common controls missing, or Terminate Application
constexpr int kExitExportFailed = 2;  // a command-line export could not be written, or a bad command line
constexpr int kExitScanIncomplete = 3; // a computer could not be read, a channel path or a change failed
constexpr int kExitNoChannelMatched = 4; // all went well, but a change's pattern took no channel

// The command-line export: returns true when an export switch with its file
// argument was found and the export ran; exitCode tells how it ended.
bool RunCommandLineExport(const CommandLine& commandLine, int* exitCode);

// Runs the program for the parsed command line and returns the exit code.
int RunProgram(CommandLine& commandLine, const wchar_t* commandLineText, int showCommand);
