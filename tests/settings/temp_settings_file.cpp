/*
 * Gives each test its own settings file in the temp folder, named by process id and a per-process
 * counter, and deletes it on destruction. Tests write it as ANSI bytes or as UTF-16 with its mark,
 * and the profile cache is flushed after each write so later profile reads see the new bytes. The
 * file can be read back as raw bytes or decoded text, and a line scanner reports which keys
 * appear, in order, and the raw value of a key's first line.
 */
#include "temp_settings_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/text.h"

namespace {

// ASSERT_TRUE returns from this void helper only; the calling test goes on after a failed write.
void WriteBytes(const wchar_t* path, const void* data, size_t size)
{
    ASSERT_TRUE(WriteFileBytes(path, std::string(static_cast<const char*>(data), size)));
}

// The profile functions may cache a file; a hand-written one must be read anew.
void ForgetCachedProfile(const wchar_t* path)
{
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
}

} // namespace

TempSettingsFile::TempSettingsFile()
{
    static int serial = 0;
    wchar_t folder[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    EXPECT_GT(length, 0u);
    wchar_t name[64];
    // _snwprintf leaves no terminator when the name fills all 64 characters, hence the next line.
    _snwprintf(name, 64, L"tm_settings_%lu_%d.cfg", GetCurrentProcessId(), ++serial);
    name[63] = L'\0';
    path_ = std::wstring(folder) + name;
    // Removes a leftover file from an earlier process that had the same id.
    DeleteFileW(path_.c_str());
}

TempSettingsFile::~TempSettingsFile()
{
    ForgetCachedProfile(path_.c_str());
    DeleteFileW(path_.c_str());
}

bool TempSettingsFile::Exists() const
{
    return FileExists(path_);
}

void TempSettingsFile::WriteAnsi(const std::string& text) const
{
    WriteBytes(path_.c_str(), text.data(), text.size());
    ForgetCachedProfile(path_.c_str());
}

void TempSettingsFile::WriteUnicode(const std::wstring& text) const
{
    std::wstring withMark = L"\xFEFF" + text;
    WriteBytes(path_.c_str(), withMark.data(), withMark.size() * sizeof(wchar_t));
    ForgetCachedProfile(path_.c_str());
}

std::string TempSettingsFile::Bytes() const
{
    return ReadFileBytes(path_);
}

std::wstring TempSettingsFile::Text() const
{
    return TextOfBytes(Bytes());
}

namespace {

template <typename Visit>
void ForEachKeyLine(const std::wstring& text, Visit visit)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const size_t equals = line.find(L'=');
        // A CRLF ending leaves an empty piece between its two characters, skipped here, as are
        // section headers and lines without '='. Key and value are split at the first '=' and kept
        // untrimmed.
        if (!line.empty() && line[0] != L'[' && equals != std::wstring::npos)
            visit(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
}

} // namespace

std::wstring TempSettingsFile::RawValue(const std::wstring& key, bool* found) const
{
    std::wstring value;
    bool seen = false;
    ForEachKeyLine(Text(), [&](const std::wstring& name, const std::wstring& text) {
        // Names compare exactly, including case and spaces, and only the first matching line
        // counts; e.g. "a=1\r\na=2" gives "1".
        if (!seen && name == key) {
            value = text;
            seen = true;
        }
    });
    if (found)
        *found = seen;
    return value;
}

std::wstring TempSettingsFile::KeyOrder() const
{
    std::wstring order;
    ForEachKeyLine(Text(), [&](const std::wstring& name, const std::wstring&) {
        if (!order.empty())
            order += L',';
        order += name;
    });
    return order;
}
