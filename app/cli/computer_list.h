// The file of computer names that /computers reads: as Notepad, PowerShell
// and inventory exports write it.
#pragma once

#include <windows.h>

#include "util/containers.h"

// A list larger than this is no list of computers; refused rather than read.
constexpr DWORD kComputerListMaxBytes = 16u * 1024 * 1024;

// Appends the names in the file at path to names, in file order. The file is
// UTF-8, with or without its byte-order mark, or UTF-16LE with its mark; one
// name a line, spaces and tabs around it dropped; empty lines and lines
// starting with # or ; are skipped. Returns 0, or the code of the failure:
// the file's own (not found, access denied, ...), ERROR_NO_UNICODE_TRANSLATION
// for text in none of those encodings (a NUL character included, as UTF-16
// without its mark reads), ERROR_FILE_TOO_LARGE. names is left as it was
// when the file cannot be read.
DWORD ReadComputerList(const wchar_t* path, StringList* names);

// The same for the file's bytes.
DWORD ParseComputerList(const unsigned char* bytes, DWORD size, StringList* names);
