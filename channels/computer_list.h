// Lists of computer names as administrators write them: the file /computers
// reads (as Notepad, PowerShell and inventory exports write it), the window's
// box of names and the list kept in the settings file.
#pragma once

#include <windows.h>

#include "util/containers.h"

// A list larger than this is no list of computers; refused rather than read.
constexpr DWORD kComputerListMaxBytes = 16u * 1024 * 1024;

// A computer as administrators type it, "\\NAME", "NAME\" or with blanks
// around it, as the bare name; empty when nothing is left.
void BareComputerName(const wchar_t* typed, StringBuffer* name);

// Adds the computer typed (BareComputerName) unless names holds it already
// (A-Z folded): each computer is read once, at its first place. Returns 1
// when typed names a computer (added or listed before), 0 when nothing is
// left of it, -1 when memory runs out.
int AddComputerName(const wchar_t* typed, StringList* names);

// Adds the computers of text with AddComputerName, in text order: one name
// a line (lines end at LF, CR or both), spaces and tabs around it dropped,
// empty lines and lines starting with # or ; skipped. *found, when given,
// counts the lines that name a computer, those listed before included.
// Returns 0, or ERROR_NOT_ENOUGH_MEMORY (names then hold what they held, or
// nothing when memory ran out while they were filled again).
DWORD ParseComputerNames(const wchar_t* text, StringList* names, int* found = nullptr);

// The same for a file's bytes: UTF-8, with or without its byte-order mark,
// or UTF-16LE with its mark. Returns 0, or ERROR_NO_UNICODE_TRANSLATION for
// text in none of those encodings (a NUL character included, as UTF-16
// without its mark reads), ERROR_FILE_TOO_LARGE, ERROR_NOT_ENOUGH_MEMORY.
DWORD ParseComputerList(const unsigned char* bytes, DWORD size, StringList* names, int* found = nullptr);

// The same for the file at path; also the file's own failure (not found,
// access denied, ...). names is left as it was when the file cannot be read.
DWORD ReadComputerList(const wchar_t* path, StringList* names, int* found = nullptr);

// The names joined by commas, as the settings file keeps them (a computer's
// name holds no comma). False, with out empty, when they do not fit in size
// characters.
bool JoinComputerNames(const StringList& names, wchar_t* out, int size);

// The names of a comma-separated list, blanks around each dropped, each once.
// Returns 0 or ERROR_NOT_ENOUGH_MEMORY.
DWORD SplitComputerNames(const wchar_t* joined, StringList* names);

// The names one a line (CR LF), as the window's box shows them.
bool ComputerNamesAsLines(const StringList& names, StringBuffer* text);
