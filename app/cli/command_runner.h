// The command-line run for scripts: the channel changes, then the export, on
// this computer, the saved data source's computer or every /computer, with
// no window.
#pragma once

struct CommandRequest;

// Exit codes of the process.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;        // common controls missing, or Terminate Application
constexpr int kExitExportFailed = 2;   // a bad command line, a change of this computer without elevation, or the export could not be written
constexpr int kExitScanIncomplete = 3; // a computer could not be read, a channel path or a change failed
constexpr int kExitNoChannelMatched = 4; // all went well, but a change's pattern took no channel
constexpr int kExitAtRisk = 5;         // all was read, and /atrisk found a channel about to lose events
constexpr int kExitDiffers = 5;       // the same code for a baseline: with /whatif anything differs, else a required channel is missing

// Runs a request of RunMode::Script and returns the exit code: kExitOk;
// kExitExportFailed for a bad command line or a change of this computer
// from a program that is not elevated (nothing read or changed either way)
// or an output that could not be created or written; kExitScanIncomplete when a
// computer could not be read, a channel path or a change failed or no
// password was given; else kExitAtRisk when /atrisk found a channel at
// risk, and kExitDiffers when a computer does not meet the baseline (with
// /whatif) or lacks a channel it requires; else kExitNoChannelMatched when
// a pattern took no channel. Every failure is a line on standard error.
int RunCommandRequest(const CommandRequest& request);
