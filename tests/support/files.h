// Files and folders of the tests: a folder of their own under the temporary
// folder, temporary files, and whole files read and written at once.
#pragma once

#include <string>
#include <vector>

// Removes a folder with everything in it.
void RemoveTree(const std::wstring& path);

// translations/LANGUAGE/tallowmere_lng.ini of the source tree (TM_SOURCE_DIR),
// as a Wine path; "" when the variable is not set.
std::wstring SourceTranslationPath(const wchar_t* language);

// A folder of its own under the temporary folder (name and process id),
// emptied at the start and removed at the end.
class TestFolder {
public:
    explicit TestFolder(const wchar_t* name);
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// A file of its own in the temporary folder, deleted at the end. Settings
// and language files are read through the profile functions, which may keep
// a copy: every write and the removal make them read the file anew.
class TempFile {
public:
    explicit TempFile(const wchar_t* suffix);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const wchar_t* Path() const { return path_.c_str(); }
    bool Exists() const;
    // Writes the file as hand-edited text: the bytes as they are (ANSI), or
    // UTF-16 with its byte-order mark. False when not all were written.
    bool WriteBytes(const std::string& bytes) const;
    bool WriteUnicode(const std::wstring& text) const;
    std::string Bytes() const;
    // The file's text, decoded from UTF-16 when it has the mark.
    std::wstring Text() const;
    // The value text of key in the file's "key=value" lines, "" when absent;
    // found tells which.
    std::wstring RawValue(const std::wstring& key, bool* found = nullptr) const;
    // The key names of those lines in file order, joined by commas.
    std::wstring KeyOrder() const;
    void Remove() const;

private:
    std::wstring path_;
};

// The temporary folder, without its trailing backslash.
std::wstring TempFolder();
// A fresh path in the temporary folder, unique to this process and call.
std::wstring TempPath(const wchar_t* stem);

// Names of the files (not folders) in folder matching pattern.
std::vector<std::wstring> FilesMatching(const std::wstring& folder, const wchar_t* pattern);

bool FileExists(const std::wstring& path);
// Size of a file, or -1 when it cannot be examined.
long long FileSize(const std::wstring& path);

// A whole file's bytes ("" when it cannot be read); others may write it meanwhile.
std::string ReadFileBytes(const std::wstring& path);
// Replaces the file with the bytes; false when not all were written.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

// A file's text decoded from UTF-16 (with or without its byte-order mark),
// or from UTF-8 (with or without its mark).
std::wstring Utf16FileText(const std::wstring& path);
std::wstring Utf8FileText(const std::wstring& path);
