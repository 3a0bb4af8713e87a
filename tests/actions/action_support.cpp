/*
 * Helpers shared by the channel-action tests. ActionFolder makes a fresh folder under the
 * temporary folder per test name and process and removes it again. UseStateRows writes rows as a
 * tab-separated state file, names it in the EVTSIM_STATE environment variable and calls
 * EvtSimCreateLogFiles from the loaded wevtapi.dll; CurrentStateRows and StateRowOf read whatever
 * file that variable names, so they see rows as the library has rewritten them. The remaining
 * functions read files, get their sizes and convert between UTF-16 and UTF-8.
 */
#include "action_support.h"

#include <gtest/gtest.h>

#include <set>

#include "channels/event_log_api.h"

namespace {

// Gives every state file of this process its own number, state-1.tsv, state-2.tsv and so on.
int stateCounter = 0;

// Depth-first, so each folder is empty before RemoveDirectoryW; failures are ignored, as is a path
// that does not exist.
void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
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

// The state file reads "\t", "\n" and "\\" as escapes.
std::string Escape(const std::string& text)
{
    // Only a backslash is doubled.
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '\\')
            out += '\\';
    }
    return out;
}

// A backslash followed by 't' or 'n' gives a tab or newline, any other character stands for
// itself; a backslash at the very end is kept as it is.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Always gives at least one part: "" gives one empty part, and "a\t\tb" gives "a", "" and "b".
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

std::string ReadWhole(const std::wstring& path)
{
    // Sharing for write and delete allows reading a file another handle still holds open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

// First call measures the UTF-8 length, the second fills a string of exactly that size; the text
// needs no terminator because its length is passed.
std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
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

ActionFolder::ActionFolder(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps concurrent test processes apart; whatever an earlier run
    // left under the same name is removed first.
    const std::wstring base = std::wstring(temp) + L"tm-action-tests";
    CreateDirectoryW(base.c_str(), nullptr);
    path_ = base + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

ActionFolder::~ActionFolder()
{
    RemoveTree(path_);
}

bool UseStateRows(const ActionFolder& folder, const std::vector<StateRow>& rows)
{
    // "computer" and "name" always lead the header; every other column follows in the order it
    // first appears in any row, and the set keeps each only once.
    std::vector<std::string> columns = {"computer", "name"};
    std::set<std::string> seen(columns.begin(), columns.end());
    for (const StateRow& row : rows)
        for (const auto& field : row)
            if (seen.insert(field.first).second)
                columns.push_back(field.first);

    std::string text;
    for (size_t i = 0; i < columns.size(); ++i)
        text += (i ? "\t" : "") + columns[i];
    text += "\n";
    // A row without some column writes an empty field, so every line has as many fields as the
    // header.
    for (const StateRow& row : rows) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto found = row.find(columns[i]);
            text += (i ? "\t" : "") + (found == row.end() ? std::string() : Escape(found->second));
        }
        text += "\n";
    }

    // A new name each time, so the stand-in reads it afresh.
    const std::wstring path = folder.Path() + L"\\state-" + std::to_wstring(++stateCounter) + L".tsv";
    // CREATE_ALWAYS replaces a file of the same name.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot write the state file";
        return false;
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    // Set before EvtSimCreateLogFiles is called, so that call reads the file just written.
    SetEnvironmentVariableW(L"EVTSIM_STATE", path.c_str());

    HMODULE module = eventlog::Bind().module;
    if (!module) {
        ADD_FAILURE() << "the stand-in wevtapi.dll is not installed";
        return false;
    }
    using CreateLogFiles = BOOL(WINAPI*)();
    // The cast goes through void* to convert the FARPROC into the exact function type.
    auto create =
        reinterpret_cast<CreateLogFiles>(reinterpret_cast<void*>(GetProcAddress(module, "EvtSimCreateLogFiles")));
    if (!create) {
        ADD_FAILURE() << "the loaded wevtapi.dll is not the stand-in";
        return false;
    }
    if (!create()) {
        ADD_FAILURE() << "EvtSimCreateLogFiles failed with " << GetLastError();
        return false;
    }
    return true;
}

std::vector<StateRow> CurrentStateRows()
{
    wchar_t path[MAX_PATH * 2] = {};
    // The same variable UseStateRows sets; when it is unset the path stays empty and ReadWhole
    // returns no bytes.
    GetEnvironmentVariableW(L"EVTSIM_STATE", path, MAX_PATH * 2);
    std::string text = ReadWhole(path);
    // Drops a UTF-8 byte order mark so it does not join the first column name.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<StateRow> rows;
    std::vector<std::string> header;
    for (std::string line : Split(text, '\n')) {
        // Accepts CRLF line ends as well as LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines and lines starting with '#' are skipped; the first line left is the header.
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = Split(line, '\t');
        if (header.empty()) {
            header = fields;
            continue;
        }
        StateRow row;
        for (size_t i = 0; i < header.size(); ++i)
            row[header[i]] = i < fields.size() ? Unescape(fields[i]) : std::string();
        rows.push_back(row);
    }
    return rows;
}

StateRow StateRowOf(const std::string& name, const std::string& computer)
{
    for (const StateRow& row : CurrentStateRows()) {
        const auto n = row.find("name");
        const auto c = row.find("computer");
        // A row without a computer column matches only the empty computer, meaning this one.
        if (n != row.end() && n->second == name && (c == row.end() ? computer.empty() : c->second == computer))
            return row;
    }
    return StateRow();
}

long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    // Joins the two 32-bit halves into one 64-bit size.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
