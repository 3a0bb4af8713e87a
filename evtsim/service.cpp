// The service's handles, sessions and their network, and the channel
// enumeration.
#include "evtsim/service.h"

#include <stddef.h>
#include <string.h>

#include "evtsim/password_hash.h"
#include "evtsim/text.h"

namespace evtsim {

namespace {

// NetworkWait charges an enumeration one latency for each batch of this many paths.
const size_t kPathsPerBatch = 100;  // channel paths one network round trip brings

}  // namespace

bool IsDirectChannel(const Channel& ch) { return ch.type == EvtChannelTypeAnalytic || ch.type == EvtChannelTypeDebug; }

bool IsAlwaysOnChannel(const std::wstring& name) {
  const std::wstring key = FoldKey(name);
  // Names are compared after FoldKey, as every name lookup in the state is.
  return key == FoldKey(L"Application") || key == FoldKey(L"System") || key == FoldKey(L"Security");
}

// Copies the bytes before Count, then Type at its own offset, which passes over the Count bytes
// between them.
void StoreValue(void* buffer, const EVT_VARIANT& value) {
  memcpy(buffer, &value, offsetof(EVT_VARIANT, Count));
  memcpy(static_cast<BYTE*>(buffer) + offsetof(EVT_VARIANT, Type), &value.Type, sizeof(value.Type));
}

// An unknown handle and a handle of another kind both give null, so callers report either one as
// an invalid handle.
Object* Service::Find(EVT_HANDLE handle, Kind kind) {
  auto it = handles_.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == handles_.end() || it->second->kind != kind) return nullptr;
  return it->second.get();
}

// Handle values step by 4, so the first handle is 0x1004. The check keeps values at or above
// 0x1000 should the counter wrap.
EVT_HANDLE Service::Add(std::unique_ptr<Object> object) {
  // Values are never reused, so a closed handle stays unknown.
  lastHandle_ += 4;
  if (lastHandle_ < 0x1000) lastHandle_ = 0x1000;
  handles_[lastHandle_] = std::move(object);
  return reinterpret_cast<EVT_HANDLE>(lastHandle_);
}

EVT_HANDLE Service::AddOn(const Target& target, std::unique_ptr<Object> object) {
  object->latencyMs = LatencyOf(target.key);
  object->session = target.session;
  return Add(std::move(object));
}

// The state is re-read on every call. A null session, or a session with an empty server, reaches
// the local computer and skips the account check. A computer row without a user accepts any
// account; otherwise user and domain must match after FoldKey, and the password hashes must be
// equal.
DWORD Service::Reach(EVT_HANDLE sessionHandle, bool argumentsValid, Target* target) {
  SessionObject* session = nullptr;
  if (sessionHandle) {
    session = Find<SessionObject>(sessionHandle);
    if (!session) return ERROR_INVALID_HANDLE;
  }
  if (!argumentsValid) return ERROR_INVALID_PARAMETER;
  // OpenSession marks a session unreachable when its server has no named row. The failure shows up
  // here, at the first use.
  if (session && session->unreachable) return RPC_S_SERVER_UNAVAILABLE;
  target->server = session ? session->server : std::wstring();
  target->session = session ? reinterpret_cast<ULONG_PTR>(sessionHandle) : 0;
  target->key = FoldKey(target->server);
  state_.Refresh();
  if (!session || target->server.empty()) return 0;
  // The account is checked at every use, as the state may change meanwhile.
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

// A session's first use costs twice the latency and later uses once, so latency 50 gives waits of
// 100, then 50, 50. An enumeration waits only when `next` reaches `fetched`: the first call covers
// paths 0 to 99, and the call for path 100 waits again. A query waits only while it still has
// events. Any other handle waits its own latencyMs.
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
  if (kind == Kind::Query) {
    // Only a call that brings events goes over the network.
    QueryObject* query = static_cast<QueryObject*>(object);
    if (query->next >= query->times.size()) return 0;
  }
  return object->latencyMs;
}

DWORD Service::OpenSession(EVT_LOGIN_CLASS loginClass, PVOID login, DWORD flags, EVT_HANDLE* result) {
  // Only the EvtRpcLogin class is supported.
  if (flags != 0 || loginClass != EvtRpcLogin || !login) return ERROR_INVALID_PARAMETER;
  const EVT_RPC_LOGIN* rpc = static_cast<const EVT_RPC_LOGIN*>(login);
  std::unique_ptr<SessionObject> session(new SessionObject);
  session->server = rpc->Server ? rpc->Server : L"";
  session->user = rpc->User ? rpc->User : L"";
  session->domain = rpc->Domain ? rpc->Domain : L"";
  // Hashed straight from the caller's buffer: no copy of it stays here.
  session->passwordHash = PasswordHash(rpc->Password);
  // An empty server means the local computer, so no row is looked up.
  if (!session->server.empty()) {
    state_.Refresh();
    const Computer* computer = state_.FindComputer(FoldKey(session->server));
    // `named` is set only by a row whose computer column names this computer. A named computer
    // with a sessionError fails at once, and no handle is made.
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
  // Handle 0 is never in the map, but it is checked explicitly so a null handle reports
  // ERROR_INVALID_HANDLE.
  if (!handle || it == handles_.end()) return ERROR_INVALID_HANDLE;
  const bool session = it->second->kind == Kind::Session;
  handles_.erase(it);
  // Handles opened on the local null session carry session 0, so no session close reaches them.
  if (!session) return 0;
  // Closing a session closes every handle opened through it.
  const ULONG_PTR key = reinterpret_cast<ULONG_PTR>(handle);
  for (auto next = handles_.begin(); next != handles_.end();) {
    if (next->second->session == key)
      next = handles_.erase(next);
    else
      ++next;
  }
  return 0;
}

// The names and their nextError values are copied when the enumeration opens, so later state
// changes are not seen through this handle. A computer without any row gives an empty enumeration,
// and an enumError returns no handle.
DWORD Service::OpenChannelEnum(EVT_HANDLE session, DWORD flags, EVT_HANDLE* result) {
  Target target;
  if (DWORD error = Reach(session, flags == 0, &target)) return error;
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
  *result = AddOn(target, std::move(channels));
  return 0;
}

DWORD Service::NextChannelPath(EVT_HANDLE handle, DWORD size, LPWSTR buffer, PDWORD used) {
  EnumObject* channels = Find<EnumObject>(handle);
  if (!channels) return ERROR_INVALID_HANDLE;
  if (!used) return ERROR_INVALID_PARAMETER;
  // Once past the end, every call sets *used to 0 and returns ERROR_NO_MORE_ITEMS.
  if (channels->next >= channels->names.size()) {
    *used = 0;
    return ERROR_NO_MORE_ITEMS;
  }
  // A failing path fails every time it is asked for: the enumeration stays on it.
  if (channels->errors[channels->next]) return channels->errors[channels->next];
  const std::wstring& name = channels->names[channels->next];
  // The size needed counts the terminating null; a path "Sys" needs 4 characters.
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  *used = needed;
  if (size < needed) return ERROR_INSUFFICIENT_BUFFER;
  if (!buffer) return ERROR_INVALID_PARAMETER;
  memcpy(buffer, name.c_str(), needed * sizeof(wchar_t));
  // `next` advances only on success. A buffer that is too small lets the caller retry the same
  // path with the size given in *used.
  ++channels->next;
  return 0;
}

}  // namespace evtsim
