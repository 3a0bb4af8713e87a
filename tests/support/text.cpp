/*
 * Converts between UTF-16 and UTF-8 with the Windows code-page functions, turns file bytes into
 * text, and splits text at a separator string.
 */
#include "tests/support/text.h"

#include <windows.h>

#include <string.h>

std::string ToUtf8(const std::wstring& text)
{
    // Returns early because a zero length makes the conversion call fail.
    if (text.empty())
        return std::string();
    // The first call, with no output buffer, returns the size; the second fills a string of
    // exactly that size.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int chars = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], chars);
    return out;
}

std::wstring TextOfBytes(const std::string& bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // The bytes after the mark are copied as little-endian UTF-16; an odd last byte is
        // dropped.
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        if (!text.empty())
            memcpy(&text[0], bytes.data() + 2, text.size() * sizeof(wchar_t));
        return text;
    }
    std::wstring text;
    text.reserve(bytes.size());
    // Without the mark each byte becomes the character with the same number, for example 0xE9
    // becomes U+00E9.
    for (char ch : bytes)
        text += static_cast<wchar_t>(static_cast<unsigned char>(ch));
    return text;
}

std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        // Split(L"a,,b", L",") gives "a", "", "b". Text without the separator gives one piece.
        const size_t at = text.find(separator, start);
        if (at == std::wstring::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}
