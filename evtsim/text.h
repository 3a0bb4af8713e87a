// Text helpers of the stand-in Event Log service: encodings, field escapes,
// case folding, numbers and times as the state file writes them.
#pragma once

#include <windows.h>

#include <string>

namespace evtsim {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// "\t", "\n" and "\\" stand for tab, line feed and backslash; any other
// backslash is taken literally.
std::string UnescapeField(const std::string& raw);
// Writes every backslash as "\\" so that any reader gets the same text back.
std::string EscapeField(const std::string& text);

// Case-insensitive keys for channel and computer names.
std::wstring FoldKey(const std::wstring& text);

bool ParseUInt64(const std::string& text, ULONGLONG* value);
bool ParseUInt32(const std::string& text, DWORD* value);
std::string FormatUInt64(ULONGLONG value);

// "YYYY-MM-DDTHH:MM:SSZ" <-> FILETIME as a 64-bit count of 100 ns units.
bool ParseUtcTime(const std::string& text, ULONGLONG* fileTime);
std::string FormatUtcTime(ULONGLONG fileTime);
ULONGLONG CurrentFileTime();

}  // namespace evtsim
