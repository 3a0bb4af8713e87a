// Shared pieces of the channel-action tests: state files for the stand-in
// service with any of its columns, read back after each change.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// One row of a state file: column name to field. Missing columns take the
// service's defaults.
using StateRow = std::map<std::string, std::string>;

// A folder of its own under the temporary folder, removed at the end.
class ActionFolder {
public:
    explicit ActionFolder(const wchar_t* name);
    ~ActionFolder();
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// Writes a fresh state file in folder, points the stand-in at it and creates
// the log files it describes. Fails the calling test when that goes wrong.
bool UseStateRows(const ActionFolder& folder, const std::vector<StateRow>& rows);

// The rows of the state file the stand-in uses now, as it wrote them.
std::vector<StateRow> CurrentStateRows();
// The row of a channel ("" computer: this one); empty when missing.
StateRow StateRowOf(const std::string& name, const std::string& computer = "");

// The bytes of a file; empty when it cannot be read.
std::string ReadWhole(const std::wstring& path);

// Size of a file, or -1 when it cannot be examined.
long long FileSize(const std::wstring& path);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
