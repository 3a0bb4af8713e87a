// Text conversions of the tests: UTF-8 and UTF-16, file bytes to text.
#pragma once

#include <string>
#include <vector>

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// Bytes of a file as text: UTF-16 after its byte-order mark, else one
// character per byte.
std::wstring TextOfBytes(const std::string& bytes);

// Splits text at separator.
std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separator);
