// State files of the stand-in Event Log service: written with any of its
// columns, pointed at through EVTSIM_STATE, and read back after a change.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"

// One row of a state file: column name to field (UTF-8). Missing columns and
// empty fields take the service's defaults.
using StateRow = std::map<std::string, std::string>;

// Writes a fresh state file in folder, points the stand-in at it and creates
// the log files it describes. Fails the calling test when that goes wrong.
bool UseStateRows(const TestFolder& folder, const std::vector<StateRow>& rows);

// The same with every column of a channel row named, as the engine tests
// spell their rows.
struct ChannelSpec {
    std::wstring name;
    std::wstring computer;
    std::wstring enabled;
    std::wstring classic;
    std::wstring type;
    std::wstring isolation;
    std::wstring publisher;
    std::wstring maxSize;
    std::wstring retention;
    std::wstring autoBackup;
    std::wstring logFilePath;
    std::wstring records;
    std::wstring oldest;
    std::wstring fileSize;
    std::wstring fileCreated;
    std::wstring fileModified;
    std::wstring openConfigError;
    std::wstring enumError;  // computer rows (name "*") only
};
bool UseState(const TestFolder& folder, const std::vector<ChannelSpec>& rows);

// An enabled operational channel of ten events, with extra fields over it.
StateRow ChannelRow(const std::string& name, StateRow extra = {});

// The rows of the state file the stand-in uses now, as it wrote them.
std::vector<StateRow> CurrentStateRows();
// The row of a channel ("" computer: this one); empty when missing.
StateRow StateRowOf(const std::string& name, const std::string& computer = "");
// One field of that row, "<missing>" when the row or column is missing.
std::string StateField(const std::string& name, const std::string& column, const std::string& computer = "");
