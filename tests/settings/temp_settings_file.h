// A settings file of its own for each test, and raw access to its bytes.
#pragma once

#include <string>

class TempSettingsFile {
public:
    TempSettingsFile();
    ~TempSettingsFile();
    TempSettingsFile(const TempSettingsFile&) = delete;
    TempSettingsFile& operator=(const TempSettingsFile&) = delete;

    const wchar_t* Path() const { return path_.c_str(); }
    bool Exists() const;

    // Writes the file as hand-edited text: ANSI bytes, or UTF-16 with its mark.
    void WriteAnsi(const std::string& text) const;
    void WriteUnicode(const std::wstring& text) const;

    std::string Bytes() const;
    // The file's text, decoded from UTF-16 when it starts with the mark.
    std::wstring Text() const;
    // The value text of key in the file's lines, "" when absent; found tells.
    std::wstring RawValue(const std::wstring& key, bool* found = nullptr) const;
    // Key names of the lines below the section header, in file order.
    std::wstring KeyOrder() const;

private:
    std::wstring path_;
};
