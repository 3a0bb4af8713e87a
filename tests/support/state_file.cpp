/*
 * Writes, points to and reads back tab-separated state files for the wevtapi.dll the tests load.
 * UseStateRows gathers the columns and writes a header plus one escaped line per row into a new
 * file in the test folder. It then sets EVTSIM_STATE and calls the library's EvtSimCreateLogFiles
 * export. UseState and ChannelRow build those rows. CurrentStateRows reads back the file
 * EVTSIM_STATE names, and StateRowOf and StateField look up one channel there, so each lookup sees
 * the file as it is at that moment.
 */
#include "tests/support/state_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "channels/event_log_api.h"
#include "tests/support/text.h"

namespace {

// Numbers this process's state files so that each write gets a new name.
int stateCounter = 0;

// The state file reads "\t", "\n" and "\\" as escapes.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        // Only backslashes are doubled: "a\b" is written as "a\\b" and Unescape turns it back into
        // "a\b".
        out += ch;
        if (ch == '\\')
            out += '\\';
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "\t" becomes a tab and "\n" a newline. Any other character after a backslash stands for
        // itself, so "\\" gives one backslash. A backslash at the very end is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> SplitAt(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        // Empty pieces are kept: "a\t\tb" gives "a", "", "b", and an empty line gives one empty
        // piece.
        parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

bool UseStateRows(const TestFolder& folder, const std::vector<StateRow>& rows)
{
    // computer and name always come first. Other columns follow in the order they first appear
    // across the rows, and the set keeps each one to a single column.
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
    for (const StateRow& row : rows) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto found = row.find(columns[i]);
            // A row without a column gets an empty field there, so every line has as many fields
            // as the header.
            text += (i ? "\t" : "") + (found == row.end() ? std::string() : Escape(found->second));
        }
        text += "\n";
    }

    // A new name each time, so the stand-in reads it afresh.
    const std::wstring path = folder.File(L"state-" + std::to_wstring(++stateCounter) + L".tsv");
    // Each failure adds a test failure and returns false, and the later steps are skipped.
    if (!WriteFileBytes(path, text)) {
        ADD_FAILURE() << "cannot write the state file";
        return false;
    }
    SetEnvironmentVariableW(L"EVTSIM_STATE", path.c_str());

    HMODULE module = eventlog::Bind().module;
    if (!module) {
        ADD_FAILURE() << "the stand-in wevtapi.dll is not installed";
        return false;
    }
    using CreateLogFiles = BOOL(WINAPI*)();
    auto create =
        reinterpret_cast<CreateLogFiles>(reinterpret_cast<void*>(GetProcAddress(module, "EvtSimCreateLogFiles")));
    if (!create) {
        ADD_FAILURE() << "the loaded wevtapi.dll is not the stand-in";
        return false;
    }
    if (!create()) {
        // GetLastError is read right after the failing call, before anything else can change it.
        ADD_FAILURE() << "EvtSimCreateLogFiles failed with " << GetLastError();
        return false;
    }
    return true;
}

bool UseState(const TestFolder& folder, const std::vector<ChannelSpec>& specs)
{
    std::vector<StateRow> rows;
    for (const ChannelSpec& r : specs) {
        // Every column is named, so ChannelSpec's empty strings become empty fields rather than
        // absent columns.
        rows.push_back({{"computer", ToUtf8(r.computer)},
                        {"name", ToUtf8(r.name)},
                        {"enabled", ToUtf8(r.enabled)},
                        {"classic", ToUtf8(r.classic)},
                        {"type", ToUtf8(r.type)},
                        {"isolation", ToUtf8(r.isolation)},
                        {"publisher", ToUtf8(r.publisher)},
                        {"maxSize", ToUtf8(r.maxSize)},
                        {"retention", ToUtf8(r.retention)},
                        {"autoBackup", ToUtf8(r.autoBackup)},
                        {"logFilePath", ToUtf8(r.logFilePath)},
                        {"records", ToUtf8(r.records)},
                        {"oldest", ToUtf8(r.oldest)},
                        {"fileSize", ToUtf8(r.fileSize)},
                        {"fileCreated", ToUtf8(r.fileCreated)},
                        {"fileModified", ToUtf8(r.fileModified)},
                        {"openConfigError", ToUtf8(r.openConfigError)},
                        {"enumError", ToUtf8(r.enumError)}});
    }
    return UseStateRows(folder, rows);
}

StateRow ChannelRow(const std::string& name, StateRow extra)
{
    // These are defaults that extra overrides: ChannelRow("App", {{"records", "0"}}) keeps
    // everything here but records, which becomes "0".
    StateRow row = {{"name", name},      {"enabled", "1"},       {"type", "1"},     {"retention", "0"},
                    {"autoBackup", "0"}, {"maxSize", "1052672"}, {"records", "10"}, {"oldest", "1"}};
    for (const auto& field : extra)
        row[field.first] = field.second;
    return row;
}

std::vector<StateRow> CurrentStateRows()
{
    wchar_t path[MAX_PATH * 2] = {};
    // If the variable is unset, the path stays empty, the read returns "" and no rows come back.
    GetEnvironmentVariableW(L"EVTSIM_STATE", path, MAX_PATH * 2);
    std::string text = ReadFileBytes(path);
    // Strips the UTF-8 mark, which would otherwise become part of the first column name.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<StateRow> rows;
    std::vector<std::string> header;
    for (std::string line : SplitAt(text, '\n')) {
        // Lines ending in "\r\n" lose the '\r' here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines and lines starting with '#' are skipped, before the header as well.
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = SplitAt(line, '\t');
        // The first remaining line is the header; its fields name the columns of every later line.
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
        // An empty computer matches a row with no computer column or with an empty computer field.
        // The first match wins.
        if (n != row.end() && n->second == name && (c == row.end() ? computer.empty() : c->second == computer))
            return row;
    }
    return StateRow();
}

std::string StateField(const std::string& name, const std::string& column, const std::string& computer)
{
    const StateRow row = StateRowOf(name, computer);
    const auto found = row.find(column);
    // "<missing>" lets a test tell an absent row or column from an empty field.
    return found == row.end() ? std::string("<missing>") : found->second;
}
