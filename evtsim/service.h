// The stand-in service behind the entry points: its handles and the calls
// on them, answered from the state file. Not thread-safe: wevtapi.cpp holds
// one lock around every call.
#pragma once

#include <windows.h>
#include <winevt.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "evtsim/state.h"

namespace evtsim {

enum class Kind { Session, ChannelEnum, Config, Log, Query, Event, RenderContext };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  DWORD latencyMs = 0;  // the wait of a call on this handle: its computer's network
  ULONG_PTR session = 0;  // the session it was opened through; closing that closes it
};

struct SessionObject : Object {
  static constexpr Kind kKind = Kind::Session;
  SessionObject() : Object(kKind) {}
  bool used = false;  // the first use connects, which costs one more round trip
  std::wstring server;  // as the caller gave it; "" for the local computer
  bool unreachable = false;  // opened lazily; every use fails
  // The account of the login, the password only as its hash.
  std::wstring user;
  std::wstring domain;
  ULONGLONG passwordHash = 0;
};

struct EnumObject : Object {
  static constexpr Kind kKind = Kind::ChannelEnum;
  EnumObject() : Object(kKind) {}
  std::vector<std::wstring> names;
  std::vector<DWORD> errors;  // nextError of each path
  size_t next = 0;
  size_t fetched = 0;  // paths already brought over the network
};

struct ConfigObject : Object {
  static constexpr Kind kKind = Kind::Config;
  ConfigObject() : Object(kKind) {}
  std::wstring computerKey;
  std::wstring server;  // as the session gave it, for the log file's place
  Channel channel;  // channel.config is this handle's own copy
};

struct LogObject : Object {
  static constexpr Kind kKind = Kind::Log;
  LogObject() : Object(kKind) {}
  std::wstring server;
  Channel channel;
};

// A query's result set: the times of the events it still has to hand out,
// in the order asked for.
struct QueryObject : Object {
  static constexpr Kind kKind = Kind::Query;
  QueryObject() : Object(kKind) {}
  std::vector<ULONGLONG> times;
  size_t next = 0;
};

struct EventObject : Object {
  static constexpr Kind kKind = Kind::Event;
  EventObject() : Object(kKind) {}
  ULONGLONG timeCreated = 0;
};

struct RenderContextObject : Object {
  static constexpr Kind kKind = Kind::RenderContext;
  RenderContextObject() : Object(kKind) {}
};

// Where a call goes: the computer's key in the state and its name as given.
struct Target {
  std::wstring key;
  std::wstring server;
  ULONG_PTR session = 0;  // the session handle; 0 for the local computer's null session
};

// Analytic and debug channels, which refuse most changes while enabled.
bool IsDirectChannel(const Channel& ch);

// Application, System and Security, which cannot be switched off.
bool IsAlwaysOnChannel(const std::wstring& name);

// The least maximum size the service keeps, and the step it rounds up to.
const ULONGLONG kLeastMaxSize = 1048576;
const ULONGLONG kMaxSizeStep = 65536;

// Deletes a channel's events in updated, as a clear does: the counts and
// times go, and its log file (at location) is cut to an empty log's size.
DWORD EmptyLog(const std::wstring& location, Channel* updated);

// The fixed-size head of a property value; a string follows it in the buffer.
constexpr size_t kValueSize = sizeof(EVT_VARIANT);

// Writes the value and the type tag of an EVT_VARIANT; the Count field stays
// as the caller had it.
void StoreValue(void* buffer, const EVT_VARIANT& value);

class Service {
 public:
  // Each call returns 0 or the error code the real service gives.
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
  DWORD Query(EVT_HANDLE session, LPCWSTR path, LPCWSTR query, DWORD flags, EVT_HANDLE* result);
  DWORD Next(EVT_HANDLE resultSet, DWORD count, EVT_HANDLE* events, DWORD flags, PDWORD returned);
  DWORD CreateRenderContext(DWORD pathCount, LPCWSTR* paths, DWORD flags, EVT_HANDLE* result);
  DWORD Render(EVT_HANDLE context, EVT_HANDLE fragment, DWORD flags, DWORD size, PVOID buffer, PDWORD used,
               PDWORD propertyCount);
  // How long a call on this handle waits for the network before it runs;
  // counts the session's first use and the enumeration's batches as sent.
  DWORD NetworkWait(EVT_HANDLE handle, Kind kind);

 private:
  Object* Find(EVT_HANDLE handle, Kind kind);
  // The handle's object when it is a T, else null.
  template <class T>
  T* Find(EVT_HANDLE handle) {
    return static_cast<T*>(Find(handle, T::kKind));
  }
  EVT_HANDLE Add(std::unique_ptr<Object> object);
  // A new handle for an object of target's computer, which takes on the
  // computer's latency and belongs to target's session.
  EVT_HANDLE AddOn(const Target& target, std::unique_ptr<Object> object);
  // Where a call on session goes, the state read afresh: 6 for a handle that
  // is not a session (a null session is the local computer), then 87 when
  // the call's own arguments are not valid, then whether the computer can
  // be reached with the session's account.
  DWORD Reach(EVT_HANDLE session, bool argumentsValid, Target* target);
  // The computer's latencyMs; 0 for this computer, which needs no network.
  DWORD LatencyOf(const std::wstring& key) const;

  State state_;
  std::unordered_map<ULONG_PTR, std::unique_ptr<Object>> handles_;
  ULONG_PTR lastHandle_ = 0x1000;
};

}  // namespace evtsim
