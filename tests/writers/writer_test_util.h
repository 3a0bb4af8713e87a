// File helpers for the writer tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/writers/fake_report.h"

namespace writers_test {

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
    std::string bytes = ReadFileBytes(path);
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
