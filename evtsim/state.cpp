/*
 * Reads a tab-separated state file, named by the EVTSIM_STATE environment variable, into channels
 * and per-computer settings, and writes channel changes back into it. Refresh re-reads only when
 * the path, the file's existence, its last-write time or its size changed. Parse keeps every line:
 * comments and blank lines as raw text, rows as fields, so WriteOut reproduces the file with its
 * byte order mark and line ending. The first row is the header that maps column names to
 * positions, "*" rows set a computer's settings, and every other named row becomes a Channel
 * indexed under its computer. SaveChannel rewrites only the changed fields of the channel's line,
 * then WriteOut replaces the file through a temporary file and records the new stamp, so this
 * process does not re-read its own write.
 */
#include "evtsim/state.h"

#include "evtsim/password_hash.h"
#include "evtsim/text.h"

#include <algorithm>
#include <utility>

namespace evtsim {

namespace {

// Entry c is the header name of column c. Parse matches header names by this index, and SetField
// appends the entry to the header for a column the file lacks.
const char* const kColumnNames[ColCount] = {
    "computer",     "name",          "enabled",         "classic",    "retention",  "autoBackup",
    "type",         "isolation",     "publisher",       "maxSize",    "logFilePath", "access",
    "level",        "keywords",
    "records",      "oldest",        "fileSize",        "fileCreated", "fileModified",
    "openConfigError", "setError",   "saveError",       "openLogError", "clearError",
    "nextError",    "propertyError", "logInfoError",
    "latencyMs",
    "user",         "domain",        "password",        "passwordHash",
    "sessionError", "enumError",     "denyChanges",
    "share",
    "oldestTime",   "newestTime",    "queryError",
};

// Compares ASCII letters case-insensitively and is true only when both strings end together.
// "MAXSIZE" matches "maxSize", but "maxSizes" does not.
bool SameAsciiNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// n tabs give n+1 fields, empty ones included: "a\t\tb" gives "a", "", "b", and an empty line
// gives one empty field.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

ULONGLONG ToUInt64(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME ToFileTime(ULONGLONG value) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value);
  ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return ft;
}

// Reports the last-write time and size of the opened file, and reads in chunks of at most
// 0x1000000 bytes because ReadFile takes a DWORD count. A zero-byte read before the expected end
// shrinks `content` to what was read, which ends the loop.
bool ReadWholeFile(const std::wstring& path, std::string* content, ULONGLONG* lastWrite, ULONGLONG* size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(file, &info) != 0;
  if (ok) {
    ULONGLONG length = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    *lastWrite = ToUInt64(info.ftLastWriteTime);
    *size = length;
    content->resize(static_cast<size_t>(length));
    size_t done = 0;
    while (ok && done < content->size()) {
      DWORD chunk = 0;
      DWORD want = static_cast<DWORD>(content->size() - done > 0x1000000 ? 0x1000000 : content->size() - done);
      ok = ReadFile(file, &(*content)[done], want, &chunk, nullptr) != 0;
      if (ok && chunk == 0) content->resize(done);  // shorter than it said
      done += chunk;
    }
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

// Each '/' in the name becomes "%4". "A/Operational" gives
// "%SystemRoot%\System32\Winevt\Logs\A%4Operational.evtx".
std::wstring DefaultLogFilePath(const std::wstring& name) {
  std::wstring path = L"%SystemRoot%\\System32\\Winevt\\Logs\\";
  for (wchar_t c : name) {
    if (c == L'/') path += L"%4";
    else path += c;
  }
  path += L".evtx";
  return path;
}

void State::Clear() {
  lines_.clear();
  channels_.clear();
  computers_.clear();
  headerLine_ = static_cast<size_t>(-1);
  // -1 marks a column the header does not have; Field then gives null for it.
  for (int& c : columns_) c = -1;
  bom_ = false;
  crlf_ = false;
}

void State::Refresh() {
  wchar_t small[512];
  std::wstring path;
  // When the value does not fit, the first call returns the size needed, terminator included, and
  // the second returns the length without it. A result that does not fit the resized buffer leaves
  // the path empty.
  DWORD length = GetEnvironmentVariableW(L"EVTSIM_STATE", small, 512);
  if (length >= 512) {
    path.resize(length);
    length = GetEnvironmentVariableW(L"EVTSIM_STATE", &path[0], length);
    path.resize(length < path.size() ? length : 0);
  } else {
    path.assign(small, length);
  }

  WIN32_FILE_ATTRIBUTE_DATA data;
  // An empty path or a directory counts as a missing file.
  bool exists = !path.empty() && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
                !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  ULONGLONG lastWrite = exists ? ToUInt64(data.ftLastWriteTime) : 0;
  ULONGLONG size = exists ? ((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) : 0;
  // Nothing changed since the last read, so the parsed state is kept and every service call can
  // afford to call Refresh.
  if (path == path_ && exists == exists_ && lastWrite == lastWrite_ && size == size_) return;

  Clear();
  path_ = path;
  // If the read below fails, exists_ stays false. The next Refresh then sees a difference and
  // reads again.
  exists_ = false;
  lastWrite_ = 0;
  size_ = 0;
  if (!exists) return;
  std::string content;
  // The stamp is the one of what was read, so a change in between is seen next time.
  if (!ReadWholeFile(path, &content, &lastWrite_, &size_)) return;
  exists_ = true;
  Parse(content);
}

// Whether lines end with "\r\n" is decided by the first line alone. An empty line or a line
// starting with '#' is kept raw. The first other line is the header, and every later one is a row.
void State::Parse(const std::string& input) {
  size_t start = 0;
  if (input.size() >= 3 && static_cast<unsigned char>(input[0]) == 0xEF &&
      static_cast<unsigned char>(input[1]) == 0xBB && static_cast<unsigned char>(input[2]) == 0xBF) {
    bom_ = true;
    start = 3;
  }
  bool first = true;
  // Sized from the newline count, so neither vector grows while lines and channels are added.
  lines_.reserve(static_cast<size_t>(std::count(input.begin(), input.end(), '\n')) + 1);
  channels_.reserve(lines_.capacity());
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    size_t next = end == std::string::npos ? input.size() : end + 1;
    if (end == std::string::npos) end = input.size();
    size_t stop = end;
    if (stop > start && input[stop - 1] == '\r') {
      --stop;
      if (first) crlf_ = true;
    }
    first = false;
    Line line;
    std::string text = input.substr(start, stop - start);
    start = next;
    // The '\r' is already removed, so a line holding only "\r" counts as empty here.
    if (text.empty() || text[0] == '#') {
      line.raw = std::move(text);
      lines_.push_back(std::move(line));
      continue;
    }
    line.isRow = true;
    line.fields = SplitTabs(text);
    lines_.push_back(std::move(line));
    if (headerLine_ == static_cast<size_t>(-1)) {
      headerLine_ = lines_.size() - 1;
      const std::vector<std::string>& names = lines_.back().fields;
      // When the header repeats a name, the first position wins, because a column is set only
      // while still -1. Unknown names stay in the header but map to nothing.
      for (size_t i = 0; i < names.size(); ++i) {
        for (int c = 0; c < ColCount; ++c) {
          if (columns_[c] < 0 && SameAsciiNoCase(names[i], kColumnNames[c])) columns_[c] = static_cast<int>(i);
        }
      }
      continue;
    }
    ParseRow(lines_.size() - 1);
  }
}

const std::string* State::Field(const Line& line, Column column) const {
  int index = columns_[column];
  if (index < 0 || static_cast<size_t>(index) >= line.fields.size()) return nullptr;
  return &line.fields[static_cast<size_t>(index)];
}

void State::ParseRow(size_t lineIndex) {
  const Line& line = lines_[lineIndex];
  // A missing field reads as empty text, which fails to parse, so each helper then returns its
  // fallback.
  auto text = [&](Column c) {
    const std::string* raw = Field(line, c);
    return raw ? UnescapeField(*raw) : std::string();
  };
  auto flag = [&](Column c, bool fallback) {
    ULONGLONG v;
    return ParseUInt64(text(c), &v) ? v != 0 : fallback;
  };
  auto number32 = [&](Column c, DWORD fallback) {
    DWORD v;
    return ParseUInt32(text(c), &v) ? v : fallback;
  };
  auto number64 = [&](Column c, ULONGLONG fallback) {
    ULONGLONG v;
    return ParseUInt64(text(c), &v) ? v : fallback;
  };

  std::wstring name = Utf8ToWide(text(ColName));
  // A row without a name stays in lines_ but adds no channel or setting.
  if (name.empty()) return;
  std::wstring computerName = Utf8ToWide(text(ColComputer));
  // A row with an empty computer column belongs to the local computer, under the key of the empty
  // name, and does not set `named`.
  Computer& computer = computers_[FoldKey(computerName)];
  if (!computerName.empty()) computer.named = true;

  // A "*" row holds the computer's settings. A parsable passwordHash wins; otherwise the password
  // column is hashed, and an absent one is hashed as empty text.
  if (name == L"*") {
    computer.sessionError = number32(ColSessionError, 0);
    computer.latencyMs = number32(ColLatencyMs, 0);
    computer.enumError = number32(ColEnumError, 0);
    computer.denyChanges = flag(ColDenyChanges, false);
    computer.share = flag(ColShare, true);
    computer.user = Utf8ToWide(text(ColUser));
    computer.domain = Utf8ToWide(text(ColDomain));
    if (!ParseUInt64(text(ColPasswordHash), &computer.passwordHash))
      computer.passwordHash = PasswordHash(Utf8ToWide(text(ColPassword)).c_str());
    return;
  }

  Channel ch;
  ch.line = lineIndex;
  ch.computer = computerName;
  ch.name = name;
  ch.config.enabled = flag(ColEnabled, true);
  ch.classic = flag(ColClassic, false);
  ch.config.retention = flag(ColRetention, false);
  ch.config.autoBackup = flag(ColAutoBackup, false);
  ch.type = number32(ColType, 1);
  ch.isolation = number32(ColIsolation, 0);
  ch.publisher = Utf8ToWide(text(ColPublisher));
  ch.config.maxSize = number64(ColMaxSize, kDefaultMaxSize);
  ch.config.logFilePath = Utf8ToWide(text(ColLogFilePath));
  if (ch.config.logFilePath.empty()) ch.config.logFilePath = DefaultLogFilePath(name);
  ch.config.access = Utf8ToWide(text(ColAccess));
  ch.hasLevel = ParseUInt32(text(ColLevel), &ch.level);
  ch.hasKeywords = ParseUInt64(text(ColKeywords), &ch.keywords);
  std::string records = text(ColRecords);
  // Only a literal "-" means no statistics. An absent or empty records column counts as having
  // them, with 0 records.
  ch.hasStats = records != "-";
  ch.records = ch.hasStats ? number64(ColRecords, 0) : 0;
  ch.oldest = number64(ColOldest, 0);
  std::string fileSize = text(ColFileSize);
  // A file size that does not parse, such as "-" or empty, means no log file on disk.
  ch.hasFile = ParseUInt64(fileSize, &ch.fileSize);
  if (!ch.hasFile) ch.fileSize = 0;
  ch.hasCreated = ParseUtcTime(text(ColFileCreated), &ch.created);
  ch.hasModified = ParseUtcTime(text(ColFileModified), &ch.modified);
  ch.openConfigError = number32(ColOpenConfigError, 0);
  ch.setError = number32(ColSetError, 0);
  ch.saveError = number32(ColSaveError, 0);
  ch.openLogError = number32(ColOpenLogError, 0);
  ch.clearError = number32(ColClearError, 0);
  ch.nextError = number32(ColNextError, 0);
  ch.propertyError = number32(ColPropertyError, 0);
  ch.logInfoError = number32(ColLogInfoError, 0);
  // Event times exist only when both the oldest and the newest time parse.
  ch.hasEventTimes = ParseUtcTime(text(ColOldestTime), &ch.oldestTime) &&
                     ParseUtcTime(text(ColNewestTime), &ch.newestTime);
  ch.queryError = number32(ColQueryError, 0);

  // emplace keeps the first row for a name. A later duplicate is still listed by the enumeration,
  // but FindChannel finds only the first.
  size_t index = channels_.size();
  channels_.push_back(std::move(ch));
  computer.channels.push_back(index);
  computer.byName.emplace(FoldKey(name), index);
}

// The key must already be folded with FoldKey.
const Computer* State::FindComputer(const std::wstring& key) const {
  auto it = computers_.find(key);
  return it == computers_.end() ? nullptr : &it->second;
}

// The pointer is into channels_ and lasts until a Refresh re-reads the file, since Clear empties
// the vector.
Channel* State::FindChannel(const std::wstring& computerKey, const std::wstring& name) {
  auto computer = computers_.find(computerKey);
  if (computer == computers_.end()) return nullptr;
  auto it = computer->second.byName.find(FoldKey(name));
  return it == computer->second.byName.end() ? nullptr : &channels_[it->second];
}

// A missing column is appended to the header, and this line is padded with empty fields up to it.
// Only rows of parsed channels come here, and their presence means headerLine_ is set.
void State::SetField(size_t lineIndex, Column column, const std::string& text) {
  if (columns_[column] < 0) {
    std::vector<std::string>& header = lines_[headerLine_].fields;
    header.push_back(kColumnNames[column]);
    columns_[column] = static_cast<int>(header.size() - 1);
  }
  std::vector<std::string>& fields = lines_[lineIndex].fields;
  size_t index = static_cast<size_t>(columns_[column]);
  if (fields.size() <= index) fields.resize(index + 1);
  fields[index] = text;
}

// The stored channel is replaced by `updated` before WriteOut runs. The state in memory therefore
// holds the change even when writing fails.
DWORD State::SaveChannel(Channel* target, const Channel& updated) {
  size_t line = target->line;
  const Channel& old = *target;
  auto flag = [](bool v) { return std::string(v ? "1" : "0"); };
  // Only what changed is written, so untouched fields keep their spelling.
  if (updated.config.enabled != old.config.enabled) SetField(line, ColEnabled, flag(updated.config.enabled));
  if (updated.config.retention != old.config.retention)
    SetField(line, ColRetention, flag(updated.config.retention));
  if (updated.config.autoBackup != old.config.autoBackup)
    SetField(line, ColAutoBackup, flag(updated.config.autoBackup));
  if (updated.config.maxSize != old.config.maxSize)
    SetField(line, ColMaxSize, FormatUInt64(updated.config.maxSize));
  if (updated.config.logFilePath != old.config.logFilePath)
    SetField(line, ColLogFilePath, EscapeField(WideToUtf8(updated.config.logFilePath)));
  if (updated.config.access != old.config.access)
    SetField(line, ColAccess, EscapeField(WideToUtf8(updated.config.access)));
  if (updated.hasStats != old.hasStats || updated.records != old.records)
    SetField(line, ColRecords, updated.hasStats ? FormatUInt64(updated.records) : std::string("-"));
  if (updated.oldest != old.oldest) SetField(line, ColOldest, FormatUInt64(updated.oldest));
  if (updated.hasFile != old.hasFile || updated.fileSize != old.fileSize)
    SetField(line, ColFileSize, updated.hasFile ? FormatUInt64(updated.fileSize) : std::string("-"));
  if (updated.hasModified != old.hasModified || updated.modified != old.modified)
    SetField(line, ColFileModified, updated.hasModified ? FormatUtcTime(updated.modified) : std::string());
  // Both event time columns are written together, because Parse needs both to parse.
  if (updated.hasEventTimes != old.hasEventTimes || updated.oldestTime != old.oldestTime ||
      updated.newestTime != old.newestTime) {
    SetField(line, ColOldestTime, updated.hasEventTimes ? FormatUtcTime(updated.oldestTime) : std::string());
    SetField(line, ColNewestTime, updated.hasEventTimes ? FormatUtcTime(updated.newestTime) : std::string());
  }

  Channel copy = updated;
  copy.line = line;
  *target = copy;
  return WriteOut();
}

// Every line gets the line ending, including the last, so a file without a final newline gains one
// on its first save.
DWORD State::WriteOut() {
  std::string content;
  if (bom_) content = "\xEF\xBB\xBF";
  const char* eol = crlf_ ? "\r\n" : "\n";
  for (const Line& line : lines_) {
    if (!line.isRow) {
      content += line.raw;
    } else {
      for (size_t i = 0; i < line.fields.size(); ++i) {
        if (i) content += '\t';
        content += line.fields[i];
      }
    }
    content += eol;
  }

  // The process id in the temporary name keeps two processes saving at once from writing into the
  // same file.
  std::wstring temp = path_ + L"." + Utf8ToWide(FormatUInt64(GetCurrentProcessId())) + L".tmp";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = 0;
  size_t done = 0;
  while (done < content.size()) {
    DWORD written = 0;
    DWORD want = static_cast<DWORD>(content.size() - done > 0x1000000 ? 0x1000000 : content.size() - done);
    if (!::WriteFile(file, content.data() + done, want, &written, nullptr)) {
      error = GetLastError();
      break;
    }
    done += written;
  }

  // Readers notice a change by last-write time and size; a save must never
  // leave both as they were, even within one tick of the clock.
  ULONGLONG previous = lastWrite_;
  WIN32_FILE_ATTRIBUTE_DATA current;
  // The new stamp must exceed both this process's last stamp and whatever another writer left on
  // disk.
  if (GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &current)) {
    ULONGLONG onDisk = ToUInt64(current.ftLastWriteTime);
    if (onDisk > previous) previous = onDisk;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!error) {
    // The first attempt uses the clock when it is ahead of `previous`; later attempts clear `now`
    // and use `previous` plus a growing step, until the time the file system stores exceeds
    // `previous`. With previous 500 and now 500, the attempts are 501, then 100500, and so on.
    static const ULONGLONG kSteps[] = {1, 100000, 10000000, 20000000};
    ULONGLONG now = CurrentFileTime();
    for (ULONGLONG step : kSteps) {
      ULONGLONG stamp = now > previous ? now : previous + step;
      FILETIME ft = ToFileTime(stamp);
      SetFileTime(file, nullptr, nullptr, &ft);
      if (!GetFileInformationByHandle(file, &info)) {
        error = GetLastError();
        break;
      }
      if (ToUInt64(info.ftLastWriteTime) > previous) break;
      now = 0;
    }
  }
  CloseHandle(file);
  // On a failed write the temporary file is deleted and the state file is left as it was.
  if (error) {
    DeleteFileW(temp.c_str());
    return error;
  }

  BOOL moved = FALSE;
  // A reader holding the file makes the replace fail with access denied or a sharing violation;
  // only those errors are retried, up to 50 times.
  for (int attempt = 0; attempt < 50 && !moved; ++attempt) {
    moved = MoveFileExW(temp.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (moved) break;
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    Sleep(10);  // a reader holds the old file for a moment
  }
  if (!moved) {
    DeleteFileW(temp.c_str());
    return error;
  }
  exists_ = true;
  // The stamp and size recorded are those of the file just written, and a rename keeps the write
  // time. The next Refresh therefore finds them equal and does not re-read.
  lastWrite_ = ToUInt64(info.ftLastWriteTime);
  size_ = content.size();
  return 0;
}

}  // namespace evtsim
