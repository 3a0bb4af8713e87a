// Path routines for the program's own files.
#pragma once

#include <wchar.h>

// Characters in a path buffer, terminator included.
constexpr int kPathChars = 260;

// The text after the last '\\' or '/', or the whole path when it has neither.
// Points into path.
const wchar_t* FileNamePart(const wchar_t* path);

// path with the extension of its file name replaced by suffix, or suffix
// appended when the name has none (a dot in a folder name does not count).
// Returns 0, out empty, for an empty path or when the result would not fit
// in size characters including the terminator.
int ReplaceExtension(const wchar_t* path, const wchar_t* suffix, wchar_t* out, int size);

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
