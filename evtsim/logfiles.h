// The log files that the state file describes, as files on disk. The real
// service is a native process, so a 32-bit client's view of System32 through
// the WoW64 redirection does not apply to these files.
#pragma once

#include <windows.h>

#include <string>

namespace evtsim {

// A path of the given computer ("" for this one) as this process opens it:
// "X:\rest" of a remote computer becomes "\\COMPUTER\X$\rest".
std::wstring OnComputer(const std::wstring& computer, const std::wstring& path);

// The log file of a channel: environment references expanded here, then
// placed on the computer.
std::wstring LogFileLocation(const std::wstring& computer, const std::wstring& logFilePath);

// Creates the file's folders and the file itself (sparse where the file
// system allows) with the given size and, where given, times.
// Returns 0 or a Win32 error code.
DWORD CreateLogFile(const std::wstring& location, ULONGLONG size, const ULONGLONG* created,
                    const ULONGLONG* modified);

// Sets the size of an existing file. Returns 0 or a Win32 error code.
DWORD CutLogFile(const std::wstring& location, ULONGLONG size);

// Copies the log file to a new file; without a log file on disk the copy is
// empty. 183 when the target exists. Returns 0 or a Win32 error code.
DWORD BackUpLogFile(const std::wstring& location, bool hasFile, const std::wstring& target);

// The file's attributes and times as the file system has them.
bool ReadLogFileData(const std::wstring& location, WIN32_FILE_ATTRIBUTE_DATA* data);

}  // namespace evtsim
