// The state file of the stand-in Event Log service: a tab-separated table of
// channels and computers, loaded again whenever it changes on disk and saved
// back atomically with every line it had.
#pragma once

#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace evtsim {

enum Column {
  ColComputer,
  ColName,
  ColEnabled,
  ColClassic,
  ColRetention,
  ColAutoBackup,
  ColType,
  ColIsolation,
  ColPublisher,
  ColMaxSize,
  ColLogFilePath,
  ColAccess,
  ColLevel,
  ColKeywords,
  ColRecords,
  ColOldest,
  ColFileSize,
  ColFileCreated,
  ColFileModified,
  ColOpenConfigError,
  ColSetError,
  ColSaveError,
  ColOpenLogError,
  ColClearError,
  ColNextError,
  ColPropertyError,
  ColLogInfoError,
  ColLatencyMs,
  ColUser,
  ColDomain,
  ColPassword,
  ColPasswordHash,
  ColSessionError,
  ColEnumError,
  ColDenyChanges,
  ColShare,
  ColOldestTime,
  ColNewestTime,
  ColQueryError,
  ColCount
};

const ULONGLONG kDefaultMaxSize = 1052672;

// The settable part of a channel's configuration, as a configuration handle
// holds its own copy of it.
struct ChannelConfig {
  bool enabled = true;
  bool retention = false;
  bool autoBackup = false;
  ULONGLONG maxSize = kDefaultMaxSize;
  std::wstring logFilePath;
  std::wstring access;
};

struct Channel {
  size_t line = 0;  // index into State::lines_
  std::wstring computer;
  std::wstring name;
  ChannelConfig config;
  bool classic = false;
  DWORD type = 1;
  DWORD isolation = 0;
  std::wstring publisher;
  bool hasLevel = false;  // false: the level reads as EvtVarTypeNull
  DWORD level = 0;
  bool hasKeywords = false;
  ULONGLONG keywords = 0;
  bool hasStats = true;  // false: "-" in records
  ULONGLONG records = 0;
  ULONGLONG oldest = 0;
  bool hasFile = false;
  ULONGLONG fileSize = 0;
  bool hasCreated = false;
  ULONGLONG created = 0;
  bool hasModified = false;
  ULONGLONG modified = 0;
  DWORD openConfigError = 0;
  DWORD setError = 0;
  DWORD saveError = 0;
  DWORD openLogError = 0;
  DWORD clearError = 0;
  DWORD nextError = 0;      // EvtNextChannelPath when this path is the next
  DWORD propertyError = 0;  // every EvtGetChannelConfigProperty
  DWORD logInfoError = 0;   // every EvtGetLogInfo
  // The time created of the oldest and newest event; without them the log
  // has no events for a query, whatever records says.
  bool hasEventTimes = false;
  ULONGLONG oldestTime = 0;
  ULONGLONG newestTime = 0;
  DWORD queryError = 0;  // every EvtQuery
};

struct Computer {
  bool named = false;  // appears in some row of the file
  DWORD latencyMs = 0;  // the wait of every call a remote session sends over the network
  DWORD sessionError = 0;
  DWORD enumError = 0;
  bool denyChanges = false;
  bool share = true;  // false: no administrative share, so no log files are made
  // The account a session must carry; no check while user is empty.
  std::wstring user;
  std::wstring domain;
  ULONGLONG passwordHash = 0;  // PasswordHash of the password
  std::vector<size_t> channels;                        // file order
  std::unordered_map<std::wstring, size_t> byName;    // folded name -> first channel
};

class State {
 public:
  // Reads EVTSIM_STATE and loads the file again when the path, its size or
  // its last-write time changed. One look at the file per call.
  void Refresh();

  const std::wstring& Path() const { return path_; }
  // Null when the file does not name this computer ("" is the local one).
  const Computer* FindComputer(const std::wstring& key) const;
  Channel* FindChannel(const std::wstring& computerKey, const std::wstring& name);
  const std::vector<Channel>& Channels() const { return channels_; }

  // Writes one channel (found by FindChannel since the last Refresh) back and
  // saves the whole file atomically.
  // Returns 0 or a Win32 error code.
  DWORD SaveChannel(Channel* target, const Channel& updated);

 private:
  struct Line {
    bool isRow = false;  // a header or data row, kept as fields
    std::string raw;     // comments and blank lines, byte for byte
    std::vector<std::string> fields;  // escaped, as in the file
  };

  void Clear();
  void Parse(const std::string& content);
  void ParseRow(size_t lineIndex);
  const std::string* Field(const Line& line, Column column) const;
  void SetField(size_t lineIndex, Column column, const std::string& text);
  DWORD WriteOut();

  std::wstring path_;
  bool exists_ = false;
  ULONGLONG lastWrite_ = 0;
  ULONGLONG size_ = 0;

  std::vector<Line> lines_;
  size_t headerLine_ = static_cast<size_t>(-1);
  int columns_[ColCount];
  bool bom_ = false;
  bool crlf_ = false;
  std::vector<Channel> channels_;
  std::unordered_map<std::wstring, Computer> computers_;
};

std::wstring DefaultLogFilePath(const std::wstring& name);

}  // namespace evtsim
