#include "temp_settings_file.h"

#include "util/handles.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

void WriteBytes(const wchar_t* path, const void* data, size_t size)
{
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsValid());
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), data, static_cast<DWORD>(size), &written, nullptr));
    ASSERT_EQ(written, size);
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
    _snwprintf(name, 64, L"tm_settings_%lu_%d.cfg", GetCurrentProcessId(), ++serial);
    name[63] = L'\0';
    path_ = std::wstring(folder) + name;
    DeleteFileW(path_.c_str());
}

TempSettingsFile::~TempSettingsFile()
{
    ForgetCachedProfile(path_.c_str());
    DeleteFileW(path_.c_str());
}

bool TempSettingsFile::Exists() const
{
    return GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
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
    FileHandle file(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::string();
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file.Get(), chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    return bytes;
}

std::wstring TempSettingsFile::Text() const
{
    const std::string bytes = Bytes();
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        memcpy(&text[0], bytes.data() + 2, text.size() * sizeof(wchar_t));
        return text;
    }
    std::wstring text;
    for (char ch : bytes)
        text += static_cast<wchar_t>(static_cast<unsigned char>(ch));
    return text;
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
