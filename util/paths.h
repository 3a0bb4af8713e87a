// Path routines for the program's own files.
#pragma once

#include <wchar.h>

// Characters in a path buffer, terminator included.
constexpr int kPathChars = 260;

// The text after the last '\\' or '/', or the whole path when it has neither.
// Points into path.
const wchar_t* FileNamePart(const wchar_t* path);

// The full path of the program file, at most min(size, kPathChars) characters
// including the terminator. Returns 0 (buffer empty) when the path cannot be
// read or does not fit.
int ProgramPath(wchar_t* buffer, int size = kPathChars);

// ProgramPath cut at its last '\\' (no trailing backslash).
int ProgramFolder(wchar_t* buffer, int size = kPathChars);

// Appends '\\' to a non-empty path that does not end with one; an empty path
// stays empty. Returns 0, path unchanged, when the buffer of `size`
// characters has no room.
int AppendBackslash(wchar_t* path, int size = kPathChars);
