// The stand-in Event Log service: the entry points of wevtapi.dll that the
// program uses, answering from the state file named by EVTSIM_STATE.
#include <windows.h>
#include <winevt.h>

#include <stddef.h>
#include <string.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "evtsim/logfiles.h"
#include "evtsim/password_hash.h"
#include "evtsim/state.h"
#include "evtsim/text.h"

extern "C" BOOL WINAPI EvtSimCreateLogFiles(void);

namespace evtsim {

namespace {

const DWORD kLastConfigProperty = 20;
const DWORD kLastLogProperty = 7;
const ULONGLONG kClearedLogSize = 69632;  // an empty .evtx file
const DWORD kNormalFileAttributes = 0x20;
const size_t kValueSize = sizeof(EVT_VARIANT);
const size_t kPathsPerBatch = 100;  // channel paths one network round trip brings

enum class Kind { Session, ChannelEnum, Config, Log };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  DWORD latencyMs = 0;  // the wait of a call on this handle: its computer's network
};

struct SessionObject : Object {
  SessionObject() : Object(Kind::Session) {}
  bool used = false;  // the first use connects, which costs one more round trip
  std::wstring server;  // as the caller gave it; "" for the local computer
  bool unreachable = false;  // opened lazily; every use fails
  // The account of the login, the password only as its hash.
  std::wstring user;
  std::wstring domain;
  ULONGLONG passwordHash = 0;
};

struct EnumObject : Object {
  EnumObject() : Object(Kind::ChannelEnum) {}
  std::vector<std::wstring> names;
  std::vector<DWORD> errors;  // nextError of each path
  size_t next = 0;
  size_t fetched = 0;  // paths already brought over the network
};

struct ConfigObject : Object {
  ConfigObject() : Object(Kind::Config) {}
  std::wstring computerKey;
  Channel channel;  // channel.config is this handle's own copy
};

struct LogObject : Object {
  LogObject() : Object(Kind::Log) {}
  std::wstring server;
  Channel channel;
};

// Where a call goes: the computer's key in the state and its name as given.
struct Target {
  std::wstring key;
  std::wstring server;
};

bool IsDirectChannel(const Channel& ch) { return ch.type == EvtChannelTypeAnalytic || ch.type == EvtChannelTypeDebug; }

ULONGLONG WholeSeconds(ULONGLONG fileTime) { return fileTime - fileTime % 10000000ULL; }

// Writes the value and the type tag; the Count field stays as the caller had it.
void StoreValue(void* buffer, const EVT_VARIANT& value) {
  memcpy(buffer, &value, offsetof(EVT_VARIANT, Count));
  memcpy(static_cast<BYTE*>(buffer) + offsetof(EVT_VARIANT, Type), &value.Type, sizeof(value.Type));
}

class Service {
 public:
  DWORD OpenSession(EVT_LOGIN_CLASS loginClass, PVOID login, DWORD flags, EVT_HANDLE* result);
  DWORD Close(EVT_HANDLE handle);
  DWORD OpenChannelEnum(EVT_HANDLE session, DWORD flags, EVT_HANDLE* result);
  DWORD NextChannelPath(EVT_HANDLE handle, DWORD size, LPWSTR buffer, PDWORD used);
  DWORD OpenChannelConfig(EVT_HANDLE session, LPCWSTR path, DWORD flags, EVT_HANDLE* result);
  DWORD GetChannelConfigProperty(EVT_HANDLE handle, DWORD id, DWORD flags, DWORD size, PEVT_VARIANT buffer,
                                 PDWORD used);
  DWORD SetChannelConfigProperty(EVT_HANDLE handle, DWORD id, DWORD flags, PEVT_VARIANT value);
  DWORD SaveChannelConfig(EVT_HANDLE handle, DWORD flags);
  DWORD OpenLog(EVT_HANDLE session, LPCWSTR path, DWORD flags, EVT_HANDLE* result);
  DWORD GetLogInfo(EVT_HANDLE handle, DWORD id, DWORD size, PEVT_VARIANT buffer, PDWORD used);
  DWORD ClearLog(EVT_HANDLE session, LPCWSTR path, LPCWSTR targetPath, DWORD flags);
  DWORD CreateLogFiles();
  // How long a call on this handle waits for the network before it runs;
  // counts the session's first use and the enumeration's batches as sent.
  DWORD NetworkWait(EVT_HANDLE handle, Kind kind);

 private:
  Object* Find(EVT_HANDLE handle, Kind kind);
  EVT_HANDLE Add(std::unique_ptr<Object> object);
  // 6 for a handle that is not a session; a null session is the local computer.
  DWORD CheckSession(EVT_HANDLE session, SessionObject** out);
  DWORD Reach(SessionObject* session, Target* target);
  // The computer's latencyMs; 0 for this computer, which needs no network.
  DWORD LatencyOf(const std::wstring& key) const;

  State state_;
  std::unordered_map<ULONG_PTR, std::unique_ptr<Object>> handles_;
  ULONG_PTR lastHandle_ = 0x1000;
};

Object* Service::Find(EVT_HANDLE handle, Kind kind) {
  auto it = handles_.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == handles_.end() || it->second->kind != kind) return nullptr;
  return it->second.get();
}

EVT_HANDLE Service::Add(std::unique_ptr<Object> object) {
  // Values are never reused, so a closed handle stays unknown.
  lastHandle_ += 4;
  if (lastHandle_ < 0x1000) lastHandle_ = 0x1000;
  handles_[lastHandle_] = std::move(object);
  return reinterpret_cast<EVT_HANDLE>(lastHandle_);
}

DWORD Service::CheckSession(EVT_HANDLE session, SessionObject** out) {
  *out = nullptr;
  if (!session) return 0;
  Object* object = Find(session, Kind::Session);
  if (!object) return ERROR_INVALID_HANDLE;
  *out = static_cast<SessionObject*>(object);
  return 0;
}

DWORD Service::Reach(SessionObject* session, Target* target) {
  if (session && session->unreachable) return RPC_S_SERVER_UNAVAILABLE;
  target->server = session ? session->server : std::wstring();
  target->key = FoldKey(target->server);
  if (!session || target->server.empty()) return 0;
  // The account is checked at every use, as the state may change meanwhile.
  state_.Refresh();
  const Computer* computer = state_.FindComputer(target->key);
  if (!computer || computer->user.empty()) return 0;
  const bool same = FoldKey(session->user) == FoldKey(computer->user) &&
                    FoldKey(session->domain) == FoldKey(computer->domain) &&
                    session->passwordHash == computer->passwordHash;
  return same ? 0 : ERROR_ACCESS_DENIED;
}

DWORD Service::LatencyOf(const std::wstring& key) const {
  if (key.empty()) return 0;
  const Computer* computer = state_.FindComputer(key);
  return computer ? computer->latencyMs : 0;
}

DWORD Service::NetworkWait(EVT_HANDLE handle, Kind kind) {
  Object* object = Find(handle, kind);
  if (!object) return 0;
  if (kind == Kind::Session) {
    SessionObject* session = static_cast<SessionObject*>(object);
    if (session->unreachable) return 0;
    state_.Refresh();
    DWORD latency = LatencyOf(FoldKey(session->server));
    DWORD wait = session->used ? latency : 2 * latency;
    session->used = true;
    return wait;
  }
  if (kind == Kind::ChannelEnum) {
    EnumObject* channels = static_cast<EnumObject*>(object);
    if (channels->next < channels->fetched) return 0;
    channels->fetched = channels->next + kPathsPerBatch;
  }
  return object->latencyMs;
}

DWORD Service::OpenSession(EVT_LOGIN_CLASS loginClass, PVOID login, DWORD flags, EVT_HANDLE* result) {
  if (flags != 0 || loginClass != EvtRpcLogin || !login) return ERROR_INVALID_PARAMETER;
  const EVT_RPC_LOGIN* rpc = static_cast<const EVT_RPC_LOGIN*>(login);
  std::unique_ptr<SessionObject> session(new SessionObject);
  session->server = rpc->Server ? rpc->Server : L"";
  session->user = rpc->User ? rpc->User : L"";
  session->domain = rpc->Domain ? rpc->Domain : L"";
  // Hashed straight from the caller's buffer: no copy of it stays here.
  session->passwordHash = PasswordHash(rpc->Password);
  if (!session->server.empty()) {
    state_.Refresh();
    const Computer* computer = state_.FindComputer(FoldKey(session->server));
    if (computer && computer->named) {
      if (computer->sessionError) return computer->sessionError;
    } else {
      // The real service connects only on first use.
      session->unreachable = true;
    }
  }
  *result = Add(std::move(session));
  return 0;
}

DWORD Service::Close(EVT_HANDLE handle) {
  auto it = handles_.find(reinterpret_cast<ULONG_PTR>(handle));
  if (!handle || it == handles_.end()) return ERROR_INVALID_HANDLE;
  handles_.erase(it);
  return 0;
}

DWORD Service::OpenChannelEnum(EVT_HANDLE sessionHandle, DWORD flags, EVT_HANDLE* result) {
  SessionObject* session;
  DWORD error = CheckSession(sessionHandle, &session);
  if (error) return error;
  if (flags != 0) return ERROR_INVALID_PARAMETER;
  Target target;
  if ((error = Reach(session, &target)) != 0) return error;
  state_.Refresh();
  std::unique_ptr<EnumObject> channels(new EnumObject);
  const Computer* computer = state_.FindComputer(target.key);
  if (computer) {
    if (computer->enumError) return computer->enumError;
    channels->names.reserve(computer->channels.size());
    channels->errors.reserve(computer->channels.size());
    for (size_t index : computer->channels) {
      channels->names.push_back(state_.Channels()[index].name);
      channels->errors.push_back(state_.Channels()[index].nextError);
    }
  }
  channels->latencyMs = LatencyOf(target.key);
  *result = Add(std::move(channels));
  return 0;
}

DWORD Service::NextChannelPath(EVT_HANDLE handle, DWORD size, LPWSTR buffer, PDWORD used) {
  EnumObject* channels = static_cast<EnumObject*>(Find(handle, Kind::ChannelEnum));
  if (!channels) return ERROR_INVALID_HANDLE;
  if (!used) return ERROR_INVALID_PARAMETER;
  if (channels->next >= channels->names.size()) {
    *used = 0;
    return ERROR_NO_MORE_ITEMS;
  }
  // A failing path fails every time it is asked for: the enumeration stays on it.
  if (channels->errors[channels->next]) return channels->errors[channels->next];
  const std::wstring& name = channels->names[channels->next];
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  *used = needed;
  if (size < needed) return ERROR_INSUFFICIENT_BUFFER;
  if (!buffer) return ERROR_INVALID_PARAMETER;
  memcpy(buffer, name.c_str(), needed * sizeof(wchar_t));
  ++channels->next;
  return 0;
}

DWORD Service::OpenChannelConfig(EVT_HANDLE sessionHandle, LPCWSTR path, DWORD flags, EVT_HANDLE* result) {
  SessionObject* session;
  DWORD error = CheckSession(sessionHandle, &session);
  if (error) return error;
  if (flags != 0 || !path) return ERROR_INVALID_PARAMETER;
  Target target;
  if ((error = Reach(session, &target)) != 0) return error;
  state_.Refresh();
  const Channel* channel = state_.FindChannel(target.key, path);
  if (!channel) return ERROR_EVT_CHANNEL_NOT_FOUND;
  if (channel->openConfigError) return channel->openConfigError;
  std::unique_ptr<ConfigObject> config(new ConfigObject);
  config->computerKey = target.key;
  config->channel = *channel;
  config->latencyMs = LatencyOf(target.key);
  *result = Add(std::move(config));
  return 0;
}

DWORD Service::GetChannelConfigProperty(EVT_HANDLE handle, DWORD id, DWORD flags, DWORD size, PEVT_VARIANT buffer,
                                        PDWORD used) {
  ConfigObject* config = static_cast<ConfigObject*>(Find(handle, Kind::Config));
  if (!config) return ERROR_INVALID_HANDLE;
  if (flags != 0 || id > kLastConfigProperty || !used) return ERROR_INVALID_PARAMETER;
  const Channel& ch = config->channel;
  if (ch.propertyError) return ch.propertyError;
  EVT_VARIANT value = {};
  value.Type = EvtVarTypeNull;
  const std::wstring* text = nullptr;
  switch (id) {
    case EvtChannelConfigEnabled:
      value.Type = EvtVarTypeBoolean;
      value.BooleanVal = ch.config.enabled;
      break;
    case EvtChannelConfigIsolation:
      value.Type = EvtVarTypeUInt32;
      value.UInt32Val = ch.isolation;
      break;
    case EvtChannelConfigType:
      value.Type = EvtVarTypeUInt32;
      value.UInt32Val = ch.type;
      break;
    case EvtChannelConfigOwningPublisher:
      if (!ch.publisher.empty()) text = &ch.publisher;
      break;
    case EvtChannelConfigClassicEventlog:
      value.Type = EvtVarTypeBoolean;
      value.BooleanVal = ch.classic;
      break;
    case EvtChannelConfigAccess:
      text = &ch.config.access;
      break;
    case EvtChannelLoggingConfigRetention:
      value.Type = EvtVarTypeBoolean;
      value.BooleanVal = ch.config.retention;
      break;
    case EvtChannelLoggingConfigAutoBackup:
      value.Type = EvtVarTypeBoolean;
      value.BooleanVal = ch.config.autoBackup;
      break;
    case EvtChannelLoggingConfigMaxSize:
      value.Type = EvtVarTypeUInt64;
      value.UInt64Val = ch.config.maxSize;
      break;
    case EvtChannelLoggingConfigLogFilePath:
      text = &ch.config.logFilePath;
      break;
    case EvtChannelPublishingConfigLevel:
      if (ch.hasLevel) {
        value.Type = EvtVarTypeUInt32;
        value.UInt32Val = ch.level;
      }
      break;
    case EvtChannelPublishingConfigKeywords:
      if (ch.hasKeywords) {
        value.Type = EvtVarTypeUInt64;
        value.UInt64Val = ch.keywords;
      }
      break;
    default:
      break;  // publishing properties this service does not keep
  }
  DWORD needed = static_cast<DWORD>(kValueSize);
  if (text) {
    value.Type = EvtVarTypeString;
    needed += static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t));
  }
  *used = needed;
  if (size < needed) return ERROR_INSUFFICIENT_BUFFER;
  if (!buffer) return ERROR_INVALID_PARAMETER;
  if (text) {
    wchar_t* chars = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(buffer) + kValueSize);
    memcpy(chars, text->c_str(), (text->size() + 1) * sizeof(wchar_t));
    value.StringVal = chars;
  }
  StoreValue(buffer, value);
  return 0;
}

DWORD Service::SetChannelConfigProperty(EVT_HANDLE handle, DWORD id, DWORD flags, PEVT_VARIANT value) {
  ConfigObject* config = static_cast<ConfigObject*>(Find(handle, Kind::Config));
  if (!config) return ERROR_INVALID_HANDLE;
  if (flags != 0 || !value || id > kLastConfigProperty) return ERROR_INVALID_PARAMETER;
  DWORD expected;
  switch (id) {
    case EvtChannelConfigEnabled:
    case EvtChannelLoggingConfigRetention:
    case EvtChannelLoggingConfigAutoBackup:
      expected = EvtVarTypeBoolean;
      break;
    case EvtChannelLoggingConfigMaxSize:
      expected = EvtVarTypeUInt64;
      break;
    case EvtChannelLoggingConfigLogFilePath:
    case EvtChannelConfigAccess:
      expected = EvtVarTypeString;
      break;
    default:
      return ERROR_INVALID_PARAMETER;  // not settable here
  }
  if (value->Type != expected) return ERROR_INVALID_PARAMETER;
  if (expected == EvtVarTypeString && !value->StringVal) return ERROR_INVALID_PARAMETER;
  if (config->channel.setError) return config->channel.setError;
  ChannelConfig& copy = config->channel.config;
  switch (id) {
    case EvtChannelConfigEnabled: copy.enabled = value->BooleanVal != 0; break;
    case EvtChannelLoggingConfigRetention: copy.retention = value->BooleanVal != 0; break;
    case EvtChannelLoggingConfigAutoBackup: copy.autoBackup = value->BooleanVal != 0; break;
    case EvtChannelLoggingConfigMaxSize: copy.maxSize = value->UInt64Val; break;
    case EvtChannelLoggingConfigLogFilePath: copy.logFilePath = value->StringVal; break;
    case EvtChannelConfigAccess: copy.access = value->StringVal; break;
  }
  return 0;
}

DWORD Service::SaveChannelConfig(EVT_HANDLE handle, DWORD flags) {
  ConfigObject* config = static_cast<ConfigObject*>(Find(handle, Kind::Config));
  if (!config) return ERROR_INVALID_HANDLE;
  if (flags != 0) return ERROR_INVALID_PARAMETER;
  state_.Refresh();
  Channel* current = state_.FindChannel(config->computerKey, config->channel.name);
  if (!current) return ERROR_EVT_CHANNEL_NOT_FOUND;
  const Computer* computer = state_.FindComputer(config->computerKey);
  if (computer && computer->denyChanges) return ERROR_ACCESS_DENIED;
  if (current->saveError) return current->saveError;
  const ChannelConfig& now = current->config;
  const ChannelConfig& copy = config->channel.config;
  bool otherChanges = copy.retention != now.retention || copy.autoBackup != now.autoBackup ||
                      copy.maxSize != now.maxSize || copy.logFilePath != now.logFilePath ||
                      copy.access != now.access;
  if (IsDirectChannel(*current) && now.enabled && copy.enabled && otherChanges)
    return ERROR_EVT_INVALID_OPERATION_OVER_ENABLED_DIRECT_CHANNEL;
  Channel updated = *current;
  updated.config = copy;
  return state_.SaveChannel(current, updated);
}

DWORD Service::OpenLog(EVT_HANDLE sessionHandle, LPCWSTR path, DWORD flags, EVT_HANDLE* result) {
  SessionObject* session;
  DWORD error = CheckSession(sessionHandle, &session);
  if (error) return error;
  if (flags != EvtOpenChannelPath || !path) return ERROR_INVALID_PARAMETER;
  Target target;
  if ((error = Reach(session, &target)) != 0) return error;
  state_.Refresh();
  const Channel* channel = state_.FindChannel(target.key, path);
  if (!channel) return ERROR_EVT_CHANNEL_NOT_FOUND;
  if (channel->openLogError) return channel->openLogError;
  if (!channel->hasStats) return ERROR_ACCESS_DENIED;
  std::unique_ptr<LogObject> log(new LogObject);
  log->server = target.server;
  log->channel = *channel;
  log->latencyMs = LatencyOf(target.key);
  *result = Add(std::move(log));
  return 0;
}

DWORD Service::GetLogInfo(EVT_HANDLE handle, DWORD id, DWORD size, PEVT_VARIANT buffer, PDWORD used) {
  LogObject* log = static_cast<LogObject*>(Find(handle, Kind::Log));
  if (!log) return ERROR_INVALID_HANDLE;
  if (id > kLastLogProperty || !used) return ERROR_INVALID_PARAMETER;
  if (log->channel.logInfoError) return log->channel.logInfoError;
  *used = static_cast<DWORD>(kValueSize);
  if (size < kValueSize) return ERROR_INSUFFICIENT_BUFFER;
  if (!buffer) return ERROR_INVALID_PARAMETER;
  const Channel& ch = log->channel;
  EVT_VARIANT value = {};
  if (id <= EvtLogLastWriteTime) {
    bool given = id == EvtLogCreationTime ? ch.hasCreated : ch.hasModified;
    ULONGLONG time = id == EvtLogCreationTime ? ch.created : ch.modified;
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
  } else if (IsDirectChannel(ch) && ch.config.enabled) {
    value.Type = EvtVarTypeNull;  // an enabled analytic or debug log cannot be read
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

DWORD Service::ClearLog(EVT_HANDLE sessionHandle, LPCWSTR path, LPCWSTR targetPath, DWORD flags) {
  SessionObject* session;
  DWORD error = CheckSession(sessionHandle, &session);
  if (error) return error;
  if (flags != 0 || !path) return ERROR_INVALID_PARAMETER;
  Target target;
  if ((error = Reach(session, &target)) != 0) return error;
  state_.Refresh();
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
  if (current->hasFile) {
    error = CutLogFile(location, kClearedLogSize);
    // A file the state describes but nobody created yet has nothing to cut.
    if (error && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return error;
  }
  Channel updated = *current;
  updated.records = 0;
  updated.oldest = 0;
  if (updated.hasFile) {
    updated.fileSize = kClearedLogSize;
    updated.hasModified = true;
    updated.modified = WholeSeconds(CurrentFileTime());
  }
  return state_.SaveChannel(current, updated);
}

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

SRWLOCK g_lock = SRWLOCK_INIT;
Service* g_service = nullptr;

// Holds the one lock for a call; every entry point runs under it.
class Locked {
 public:
  Locked() {
    AcquireSRWLockExclusive(&g_lock);
    if (!g_service) g_service = new Service;
  }
  ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  Service* operator->() const { return g_service; }
};

BOOL Result(DWORD error) {
  if (!error) return TRUE;
  SetLastError(error);
  return FALSE;
}

EVT_HANDLE Result(DWORD error, EVT_HANDLE handle) {
  if (!error) return handle;
  SetLastError(error);
  return nullptr;
}

// Waits as a call over the network would, without the lock, so that other
// threads' calls go on meanwhile.
void AwaitNetwork(EVT_HANDLE handle, Kind kind) {
  DWORD wait;
  {
    Locked service;
    wait = service->NetworkWait(handle, kind);
  }
  if (wait) Sleep(wait);
}

}  // namespace

}  // namespace evtsim

using evtsim::AwaitNetwork;
using evtsim::Kind;
using evtsim::Locked;
using evtsim::Result;

// The last error is set after the lock is released, so nothing can touch it.

EVT_HANDLE WINAPI EvtOpenSession(EVT_LOGIN_CLASS LoginClass, PVOID Login, DWORD Timeout, DWORD Flags) {
  EVT_HANDLE handle = nullptr;
  DWORD error;
  {
    Locked service;
    error = service->OpenSession(LoginClass, Login, Flags, &handle);
  }
  return Result(error, handle);
}

WINBOOL WINAPI EvtClose(EVT_HANDLE Object) {
  DWORD error;
  {
    Locked service;
    error = service->Close(Object);
  }
  return Result(error);
}

EVT_HANDLE WINAPI EvtOpenChannelEnum(EVT_HANDLE Session, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  EVT_HANDLE handle = nullptr;
  DWORD error;
  {
    Locked service;
    error = service->OpenChannelEnum(Session, Flags, &handle);
  }
  return Result(error, handle);
}

WINBOOL WINAPI EvtNextChannelPath(EVT_HANDLE ChannelEnum, DWORD ChannelPathBufferSize, LPWSTR ChannelPathBuffer,
                                  PDWORD ChannelPathBufferUsed) {
  AwaitNetwork(ChannelEnum, Kind::ChannelEnum);
  DWORD error;
  {
    Locked service;
    error = service->NextChannelPath(ChannelEnum, ChannelPathBufferSize, ChannelPathBuffer, ChannelPathBufferUsed);
  }
  return Result(error);
}

EVT_HANDLE WINAPI EvtOpenChannelConfig(EVT_HANDLE Session, LPCWSTR ChannelPath, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  EVT_HANDLE handle = nullptr;
  DWORD error;
  {
    Locked service;
    error = service->OpenChannelConfig(Session, ChannelPath, Flags, &handle);
  }
  return Result(error, handle);
}

WINBOOL WINAPI EvtGetChannelConfigProperty(EVT_HANDLE ChannelConfig, EVT_CHANNEL_CONFIG_PROPERTY_ID PropertyId,
                                           DWORD Flags, DWORD PropertyValueBufferSize,
                                           PEVT_VARIANT PropertyValueBuffer, PDWORD PropertyValueBufferUsed) {
  DWORD error;
  {
    Locked service;
    error = service->GetChannelConfigProperty(ChannelConfig, static_cast<DWORD>(PropertyId), Flags,
                                              PropertyValueBufferSize, PropertyValueBuffer, PropertyValueBufferUsed);
  }
  return Result(error);
}

WINBOOL WINAPI EvtSetChannelConfigProperty(EVT_HANDLE ChannelConfig, EVT_CHANNEL_CONFIG_PROPERTY_ID PropertyId,
                                           DWORD Flags, PEVT_VARIANT PropertyValue) {
  DWORD error;
  {
    Locked service;
    error = service->SetChannelConfigProperty(ChannelConfig, static_cast<DWORD>(PropertyId), Flags, PropertyValue);
  }
  return Result(error);
}

WINBOOL WINAPI EvtSaveChannelConfig(EVT_HANDLE ChannelConfig, DWORD Flags) {
  AwaitNetwork(ChannelConfig, Kind::Config);
  DWORD error;
  {
    Locked service;
    error = service->SaveChannelConfig(ChannelConfig, Flags);
  }
  return Result(error);
}

EVT_HANDLE WINAPI EvtOpenLog(EVT_HANDLE Session, LPCWSTR Path, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  EVT_HANDLE handle = nullptr;
  DWORD error;
  {
    Locked service;
    error = service->OpenLog(Session, Path, Flags, &handle);
  }
  return Result(error, handle);
}

WINBOOL WINAPI EvtGetLogInfo(EVT_HANDLE Log, EVT_LOG_PROPERTY_ID PropertyId, DWORD PropertyValueBufferSize,
                             PEVT_VARIANT PropertyValueBuffer, PDWORD PropertyValueBufferUsed) {
  AwaitNetwork(Log, Kind::Log);
  DWORD error;
  {
    Locked service;
    error = service->GetLogInfo(Log, static_cast<DWORD>(PropertyId), PropertyValueBufferSize, PropertyValueBuffer,
                                PropertyValueBufferUsed);
  }
  return Result(error);
}

WINBOOL WINAPI EvtClearLog(EVT_HANDLE Session, LPCWSTR ChannelPath, LPCWSTR TargetFilePath, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  DWORD error;
  {
    Locked service;
    error = service->ClearLog(Session, ChannelPath, TargetFilePath, Flags);
  }
  return Result(error);
}

// Test helper, not part of the real interface: makes every log file the
// current state describes, so in-process tests need no runner.
BOOL WINAPI EvtSimCreateLogFiles(void) {
  DWORD error;
  {
    Locked service;
    error = service->CreateLogFiles();
  }
  return Result(error);
}
