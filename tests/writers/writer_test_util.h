// File helpers for the writer tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/writers/fake_report.h"

namespace writers_test {

// A fresh path in the temporary folder, unique to this process and call.
inline std::wstring TempPath(const wchar_t* stem)
{
    static int counter = 0;
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + stem + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(++counter) + L".out";
}

inline std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

inline std::string Utf16Bytes(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// The command-line export of the report into a temporary file, as bytes.
inline std::string ExportBytes(FakeReport& report, int format, int encoding)
{
    const std::wstring path = TempPath(L"tm_writers");
    report.SetSaveFileEncoding(encoding);
    EXPECT_TRUE(report.SaveAllItems(path.c_str(), format));
    std::string bytes = ReadBytes(path);
    DeleteFileW(path.c_str());
    return bytes;
}

// The export in UTF-16 with its byte-order mark checked and removed.
inline std::wstring ExportText(FakeReport& report, int format)
{
    const std::string bytes = ExportBytes(report, format, 2);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    if (bytes.size() < 2)
        return std::wstring();
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    memcpy(&text[0], bytes.data() + 2, text.size() * sizeof(wchar_t));
    return text;
}

} // namespace writers_test
