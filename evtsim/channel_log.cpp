// A channel's log: its statistics and file through a log handle, clearing
// it with or without a backup, and making the files the state describes.
#include "evtsim/service.h"

#include "evtsim/logfiles.h"
#include "evtsim/text.h"

namespace evtsim {

namespace {

// Ids above this are refused with ERROR_INVALID_PARAMETER.
const DWORD kLastLogProperty = 7;
const ULONGLONG kClearedLogSize = 69632;  // an empty .evtx file
// Every log reports this one attributes value, whatever its file has.
const DWORD kNormalFileAttributes = 0x20;

// FILETIME counts 100 ns units, 10,000,000 to a second. For example, 123,456,789 becomes
// 120,000,000.
ULONGLONG WholeSeconds(ULONGLONG fileTime) { return fileTime - fileTime % 10000000ULL; }

}  // namespace

// Only EvtOpenChannelPath is accepted as flags. A channel without statistics gives access denied.
// The handle keeps a snapshot copy of the channel.
DWORD Service::OpenLog(EVT_HANDLE session, LPCWSTR path, DWORD flags, EVT_HANDLE* result) {
  Target target;
  if (DWORD error = Reach(session, flags == EvtOpenChannelPath && path, &target)) return error;
  const Channel* channel = state_.FindChannel(target.key, path);
  if (!channel) return ERROR_EVT_CHANNEL_NOT_FOUND;
  if (channel->openLogError) return channel->openLogError;
  if (!channel->hasStats) return ERROR_ACCESS_DENIED;
  std::unique_ptr<LogObject> log(new LogObject);
  log->server = target.server;
  log->channel = *channel;
  *result = AddOn(target, std::move(log));
  return 0;
}

// Every result fits in one variant with no trailing data. *used is set before the size check, so a
// sizing call with size 0 learns kValueSize.
DWORD Service::GetLogInfo(EVT_HANDLE handle, DWORD id, DWORD size, PEVT_VARIANT buffer, PDWORD used) {
  LogObject* log = Find<LogObject>(handle);
  if (!log) return ERROR_INVALID_HANDLE;
  if (id > kLastLogProperty || !used) return ERROR_INVALID_PARAMETER;
  if (log->channel.logInfoError) return log->channel.logInfoError;
  *used = static_cast<DWORD>(kValueSize);
  if (size < kValueSize) return ERROR_INSUFFICIENT_BUFFER;
  if (!buffer) return ERROR_INVALID_PARAMETER;
  const Channel& ch = log->channel;
  EVT_VARIANT value = {};
  if (id <= EvtLogLastWriteTime) {
    // Last access and last write both use the stored modified time when the state has one.
    bool given = id == EvtLogCreationTime ? ch.hasCreated : ch.hasModified;
    ULONGLONG time = id == EvtLogCreationTime ? ch.created : ch.modified;
    // When the state has no time and the file cannot be read, the stored field is returned as it
    // is.
    if (!given && ch.hasFile) {
      // Without a time in the state the file has the time it was made with.
      WIN32_FILE_ATTRIBUTE_DATA data;
      std::wstring location = LogFileLocation(log->server, ch.config.logFilePath);
      if (ReadLogFileData(location, &data)) {
        const FILETIME& ft = id == EvtLogCreationTime   ? data.ftCreationTime
                             : id == EvtLogLastAccessTime ? data.ftLastAccessTime
                                                          : data.ftLastWriteTime;
        time = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
      }
    }
    value.Type = EvtVarTypeFileTime;
    value.FileTimeVal = time;
  } else if (id == EvtLogFileSize) {
    value.Type = EvtVarTypeUInt64;
    value.UInt64Val = ch.hasFile ? ch.fileSize : 0;
  } else if (id == EvtLogAttributes) {
    value.Type = EvtVarTypeUInt32;
    value.UInt32Val = kNormalFileAttributes;
  } else if (IsDirectChannel(ch)) {
    value.Type = EvtVarTypeNull;  // no counts for analytic and debug logs, enabled or not
  } else if (id == EvtLogNumberOfLogRecords) {
    value.Type = EvtVarTypeUInt64;
    value.UInt64Val = ch.records;
  } else if (id == EvtLogOldestRecordNumber) {
    value.Type = EvtVarTypeUInt64;
    value.UInt64Val = ch.oldest;
  } else {
    value.Type = EvtVarTypeBoolean;
    ULONGLONG fileSize = ch.hasFile ? ch.fileSize : 0;
    value.BooleanVal = ch.config.retention && fileSize >= ch.config.maxSize;
  }
  StoreValue(buffer, value);
  return 0;
}

// The checks run in this order: reach, not found, a denying computer, clearError, then an enabled
// direct channel. The backup is made before emptying, so a failed backup leaves the log untouched.
// An empty targetPath means no backup.
DWORD Service::ClearLog(EVT_HANDLE session, LPCWSTR path, LPCWSTR targetPath, DWORD flags) {
  Target target;
  DWORD error = Reach(session, flags == 0 && path, &target);
  if (error) return error;
  Channel* current = state_.FindChannel(target.key, path);
  if (!current) return ERROR_EVT_CHANNEL_NOT_FOUND;
  const Computer* computer = state_.FindComputer(target.key);
  if (computer && computer->denyChanges) return ERROR_ACCESS_DENIED;
  if (current->clearError) return current->clearError;
  if (IsDirectChannel(*current) && current->config.enabled)
    return ERROR_EVT_INVALID_OPERATION_OVER_ENABLED_DIRECT_CHANNEL;

  std::wstring location = LogFileLocation(target.server, current->config.logFilePath);
  if (targetPath && *targetPath) {
    error = BackUpLogFile(location, current->hasFile, OnComputer(target.server, targetPath));
    if (error) return error;
  }
  Channel updated = *current;
  error = EmptyLog(location, &updated);
  if (error) return error;
  return state_.SaveChannel(current, updated);
}

// Shared with SaveChannelConfig, which empties a direct channel when it is enabled. The counts are
// zeroed whether or not the channel has a file.
DWORD EmptyLog(const std::wstring& location, Channel* updated) {
  if (updated->hasFile) {
    DWORD error = CutLogFile(location, kClearedLogSize);
    // A file the state describes but nobody created yet has nothing to cut.
    if (error && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return error;
    // The cleared size and time are recorded even when the file did not exist.
    updated->fileSize = kClearedLogSize;
    updated->hasModified = true;
    updated->modified = WholeSeconds(CurrentFileTime());
  }
  updated->records = 0;
  updated->oldest = 0;
  updated->hasEventTimes = false;
  return 0;
}

// An error does not stop the loop. The last error is returned, and 0 only when every file was
// made. Computers missing from the state still get files.
DWORD Service::CreateLogFiles() {
  state_.Refresh();
  DWORD result = 0;
  for (const Channel& ch : state_.Channels()) {
    if (!ch.hasFile) continue;
    // As tools/wine-run: a computer without a share gets no files.
    const Computer* computer = state_.FindComputer(FoldKey(ch.computer));
    if (computer && !computer->share) continue;
    std::wstring location = LogFileLocation(ch.computer, ch.config.logFilePath);
    DWORD error = CreateLogFile(location, ch.fileSize, ch.hasCreated ? &ch.created : nullptr,
                                ch.hasModified ? &ch.modified : nullptr);
    if (error) result = error;
  }
  return result;
}

}  // namespace evtsim
