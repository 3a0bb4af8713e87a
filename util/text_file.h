// Small text files read whole: baselines and lists of computers, as Notepad,
// PowerShell and inventory exports write them.
#pragma once

#include <windows.h>

#include "util/containers.h"

// Reads the file at path whole into bytes, its length into count. A file
// that shrinks while it is read yields what it still holds; one that grows,
// the length it had. Returns 0, or the code of the failure: the file's own
// (not found, access denied, ...), ERROR_FILE_TOO_LARGE above maxBytes,
// ERROR_NOT_ENOUGH_MEMORY. count is 0 on a failure.
DWORD ReadWholeFile(const wchar_t* path, DWORD maxBytes, ByteBuffer* bytes, DWORD* count);

// The text of count bytes of UTF-8, with or without its byte-order mark, or
// of UTF-16LE with its mark. Returns 0, ERROR_NO_UNICODE_TRANSLATION for
// bytes in none of those (a NUL character included, as UTF-16 without its
// mark reads; an odd number of UTF-16 bytes; UTF-16BE), or
// ERROR_NOT_ENOUGH_MEMORY.
DWORD DecodeText(const unsigned char* bytes, DWORD count, StringBuffer* text);

// Both: the text of the file at path.
DWORD ReadTextFile(const wchar_t* path, DWORD maxBytes, StringBuffer* text);
