/*
 * Gives the tests scratch folders, temporary files and whole-file reads and writes. TestFolder and
 * TempFile build paths under the temporary folder from a name or a running counter plus the
 * process id, clear any leftover when constructed and delete their path in the destructor.
 * TempFile writes go through WriteFileBytes and then flush the profile cache, so later profile
 * reads see the new bytes; its key helpers scan the decoded text line by line. The free functions
 * wrap Win32 find, attribute and file calls and report failure as an empty result, false or -1.
 */
#include "tests/support/files.h"

#include <windows.h>

#include <string.h>

#include "tests/support/text.h"

// Works depth first: files are deleted and subfolders emptied before RemoveDirectoryW, which
// removes only an empty folder. On a missing path every call fails and nothing happens.
void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // A folder's listing includes itself and its parent; recursing into them would leave
            // the tree.
            if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L".."))
                continue;
            const std::wstring child = path + L"\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

TestFolder::TestFolder(const wchar_t* name)
{
    // The shared tm-tests folder usually exists already; CreateDirectoryW then fails, and that is
    // ignored.
    const std::wstring base = TempFolder() + L"\\tm-tests";
    CreateDirectoryW(base.c_str(), nullptr);
    // For example "engine" in process 4120 gives ...\tm-tests\engine-4120, so test processes
    // running side by side get separate folders.
    path_ = base + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    // Clears a folder left by an earlier run that had the same process id.
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

TestFolder::~TestFolder()
{
    RemoveTree(path_);
}

namespace {

void ForgetCachedProfile(const std::wstring& path)
{
    // With section, key and value all null, WritePrivateProfileStringW writes nothing and flushes
    // its cached copy of the file, so the next profile read opens the file again.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
}

template <typename Visit>
void ForEachKeyLine(const std::wstring& text, Visit visit)
{
    size_t start = 0;
    while (start < text.size()) {
        // Either \r or \n ends a line; with "\r\n" the empty piece between them is skipped because
        // empty lines are never visited.
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const size_t equals = line.find(L'=');
        // Key lines are non-empty, are not [section] headers and contain '='. "a=b=c" gives key
        // "a" and value "b=c". Spaces around the key or value are kept.
        if (!line.empty() && line[0] != L'[' && equals != std::wstring::npos)
            visit(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
}

}  // namespace

TempFile::TempFile(const wchar_t* suffix)
{
    // Named by process and count: two files of one test never meet, and a
    // name is not handed out again once its file is gone.
    static int counter = 0;
    // The counter is shared by all TempFiles. The third file of process 4120 with suffix ".ini" is
    // %TEMP%\tmf_4120_3.ini.
    path_ = TempFolder() + L"\\tmf_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter) +
            suffix;
    Remove();
}

TempFile::~TempFile()
{
    Remove();
}

bool TempFile::Exists() const
{
    return FileExists(path_);
}

bool TempFile::WriteBytes(const std::string& bytes) const
{
    const bool written = WriteFileBytes(path_, bytes);
    // The flush runs even when the write failed, so a cached older copy is not read afterwards.
    ForgetCachedProfile(path_);
    return written;
}

bool TempFile::WriteUnicode(const std::wstring& text) const
{
    // U+FEFF is stored as the bytes FF FE in little-endian UTF-16, which is the mark TextOfBytes
    // looks for. wchar_t is two bytes here, so "ab" plus the mark is 6 bytes.
    const std::wstring withMark = L"\xFEFF" + text;
    return WriteBytes(std::string(reinterpret_cast<const char*>(withMark.data()), withMark.size() * sizeof(wchar_t)));
}

std::string TempFile::Bytes() const
{
    return ReadFileBytes(path_);
}

std::wstring TempFile::Text() const
{
    return TextOfBytes(Bytes());
}

std::wstring TempFile::RawValue(const std::wstring& key, bool* found) const
{
    std::wstring value;
    bool seen = false;
    // Only the first line with the key counts; later duplicates are ignored.
    ForEachKeyLine(Text(), [&](const std::wstring& name, const std::wstring& text) {
        if (!seen && name == key) {
            value = text;
            seen = true;
        }
    });
    // found is optional. It separates an absent key from one with an empty value, since both
    // return "".
    if (found)
        *found = seen;
    return value;
}

std::wstring TempFile::KeyOrder() const
{
    std::wstring order;
    // Duplicates appear each time: lines "a=1", "b=2", "a=3" give "a,b,a".
    ForEachKeyLine(Text(), [&](const std::wstring& name, const std::wstring&) {
        if (!order.empty())
            order += L',';
        order += name;
    });
    return order;
}

void TempFile::Remove() const
{
    DeleteFileW(path_.c_str());
    // The flush runs whether or not the delete succeeded.
    ForgetCachedProfile(path_);
}

std::wstring TempFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns the length without the terminator and ends the path with a backslash.
    // Dropping it lets callers append "\\name". On failure the length is 0 and "" is returned.
    if (length && folder[length - 1] == L'\\')
        folder[length - 1] = 0;
    return folder;
}

std::wstring TempPath(const wchar_t* stem)
{
    // Has its own counter, separate from TempFile's.
    static int counter = 0;
    return TempFolder() + L"\\" + stem + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(++counter) + L".out";
}

std::vector<std::wstring> FilesMatching(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Matching folders are left out, "." and ".." among them.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool FileExists(const std::wstring& path)
{
    // Folders count as existing too.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    // The size comes in two 32-bit halves; the high half is shifted above the low one.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string ReadFileBytes(const std::wstring& path)
{
    // Sharing read, write and delete lets the file be read while another process still has it open
    // for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes;
    char chunk[65536];
    DWORD read = 0;
    // ReadFile reports end of file as success with zero bytes, which ends the loop. A failing read
    // also ends it and keeps what was read so far.
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS creates the file or truncates an existing one. Share mode 0 keeps others out
    // while it is open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Makes a single WriteFile call and succeeds only when it reports every byte written.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::wstring Utf16FileText(const std::wstring& path)
{
    const std::string bytes = ReadFileBytes(path);
    // Only the little-endian mark FF FE is skipped. The remaining bytes are copied as they are, so
    // a file without the mark is read as little-endian, and an odd last byte is dropped by the
    // halving.
    const size_t start = (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') ? 2 : 0;
    std::wstring text((bytes.size() - start) / 2, L'\0');
    if (!text.empty())
        memcpy(&text[0], bytes.data() + start, text.size() * 2);
    return text;
}

std::wstring Utf8FileText(const std::wstring& path)
{
    const std::string bytes = ReadFileBytes(path);
    // The UTF-8 mark is stripped first; otherwise it would decode to a leading U+FEFF.
    const size_t start = (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
    return FromUtf8(bytes.substr(start));
}

std::wstring SourceTranslationPath(const wchar_t* language)
{
    wchar_t source[MAX_PATH] = L"";
    // Only a Unix-style absolute path starting with '/' is used. If the variable is unset, does
    // not fit in MAX_PATH or has another form, "" is returned.
    if (!GetEnvironmentVariableW(L"TM_SOURCE_DIR", source, MAX_PATH) || source[0] != L'/')
        return L"";
    // "/src" with "de" gives Z:\src\translations\de\tallowmere_lng.ini once the loop below turns
    // slashes into backslashes.
    std::wstring path = std::wstring(L"Z:") + source + L"/translations/" + language + L"/tallowmere_lng.ini";
    for (wchar_t& ch : path) {
        if (ch == L'/')
            ch = L'\\';
    }
    return path;
}
