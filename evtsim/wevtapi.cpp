// The stand-in Event Log service: the entry points of wevtapi.dll that the
// program uses, answering from the state file named by EVTSIM_STATE.
#include <windows.h>
#include <winevt.h>

#include "evtsim/service.h"

extern "C" BOOL WINAPI EvtSimCreateLogFiles(void);
extern "C" LONG WINAPI EvtSimInvalidHandleUses(void);

namespace {

using evtsim::Kind;
using evtsim::Service;

SRWLOCK g_lock = SRWLOCK_INIT;
Service* g_service = nullptr;
volatile LONG g_invalidHandleUses = 0;  // calls answered with 6, for the tests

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
  Service& operator*() const { return *g_service; }
};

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

// One call of the service under the lock. The last error is set after the
// lock is released, so nothing can touch it.
template <class... Params, class... Args>
BOOL Call(DWORD (Service::*call)(Params...), Args... args) {
  DWORD error;
  {
    Locked service;
    error = ((*service).*call)(args...);
  }
  if (!error) return TRUE;
  if (error == ERROR_INVALID_HANDLE) InterlockedIncrement(&g_invalidHandleUses);
  SetLastError(error);
  return FALSE;
}

// The same for a call that opens a handle, its last parameter.
template <class... Params, class... Args>
EVT_HANDLE Open(DWORD (Service::*call)(Params...), Args... args) {
  EVT_HANDLE handle = nullptr;
  return Call(call, args..., &handle) ? handle : nullptr;
}

}  // namespace

EVT_HANDLE WINAPI EvtOpenSession(EVT_LOGIN_CLASS LoginClass, PVOID Login, DWORD Timeout, DWORD Flags) {
  return Open(&Service::OpenSession, LoginClass, Login, Flags);
}

WINBOOL WINAPI EvtClose(EVT_HANDLE Object) { return Call(&Service::Close, Object); }

EVT_HANDLE WINAPI EvtOpenChannelEnum(EVT_HANDLE Session, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  return Open(&Service::OpenChannelEnum, Session, Flags);
}

WINBOOL WINAPI EvtNextChannelPath(EVT_HANDLE ChannelEnum, DWORD ChannelPathBufferSize, LPWSTR ChannelPathBuffer,
                                  PDWORD ChannelPathBufferUsed) {
  AwaitNetwork(ChannelEnum, Kind::ChannelEnum);
  return Call(&Service::NextChannelPath, ChannelEnum, ChannelPathBufferSize, ChannelPathBuffer,
              ChannelPathBufferUsed);
}

EVT_HANDLE WINAPI EvtOpenChannelConfig(EVT_HANDLE Session, LPCWSTR ChannelPath, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  return Open(&Service::OpenChannelConfig, Session, ChannelPath, Flags);
}

WINBOOL WINAPI EvtGetChannelConfigProperty(EVT_HANDLE ChannelConfig, EVT_CHANNEL_CONFIG_PROPERTY_ID PropertyId,
                                           DWORD Flags, DWORD PropertyValueBufferSize,
                                           PEVT_VARIANT PropertyValueBuffer, PDWORD PropertyValueBufferUsed) {
  return Call(&Service::GetChannelConfigProperty, ChannelConfig, static_cast<DWORD>(PropertyId), Flags,
              PropertyValueBufferSize, PropertyValueBuffer, PropertyValueBufferUsed);
}

WINBOOL WINAPI EvtSetChannelConfigProperty(EVT_HANDLE ChannelConfig, EVT_CHANNEL_CONFIG_PROPERTY_ID PropertyId,
                                           DWORD Flags, PEVT_VARIANT PropertyValue) {
  return Call(&Service::SetChannelConfigProperty, ChannelConfig, static_cast<DWORD>(PropertyId), Flags,
              PropertyValue);
}

WINBOOL WINAPI EvtSaveChannelConfig(EVT_HANDLE ChannelConfig, DWORD Flags) {
  AwaitNetwork(ChannelConfig, Kind::Config);
  return Call(&Service::SaveChannelConfig, ChannelConfig, Flags);
}

EVT_HANDLE WINAPI EvtOpenLog(EVT_HANDLE Session, LPCWSTR Path, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  return Open(&Service::OpenLog, Session, Path, Flags);
}

WINBOOL WINAPI EvtGetLogInfo(EVT_HANDLE Log, EVT_LOG_PROPERTY_ID PropertyId, DWORD PropertyValueBufferSize,
                             PEVT_VARIANT PropertyValueBuffer, PDWORD PropertyValueBufferUsed) {
  AwaitNetwork(Log, Kind::Log);
  return Call(&Service::GetLogInfo, Log, static_cast<DWORD>(PropertyId), PropertyValueBufferSize,
              PropertyValueBuffer, PropertyValueBufferUsed);
}

WINBOOL WINAPI EvtClearLog(EVT_HANDLE Session, LPCWSTR ChannelPath, LPCWSTR TargetFilePath, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  return Call(&Service::ClearLog, Session, ChannelPath, TargetFilePath, Flags);
}

EVT_HANDLE WINAPI EvtQuery(EVT_HANDLE Session, LPCWSTR Path, LPCWSTR Query, DWORD Flags) {
  AwaitNetwork(Session, Kind::Session);
  return Open(&Service::Query, Session, Path, Query, Flags);
}

WINBOOL WINAPI EvtNext(EVT_HANDLE ResultSet, DWORD EventsSize, EVT_HANDLE* Events, DWORD Timeout, DWORD Flags,
                       PDWORD Returned) {
  AwaitNetwork(ResultSet, Kind::Query);
  return Call(&Service::Next, ResultSet, EventsSize, Events, Flags, Returned);
}

EVT_HANDLE WINAPI EvtCreateRenderContext(DWORD ValuePathsCount, LPCWSTR* ValuePaths, DWORD Flags) {
  return Open(&Service::CreateRenderContext, ValuePathsCount, ValuePaths, Flags);
}

WINBOOL WINAPI EvtRender(EVT_HANDLE Context, EVT_HANDLE Fragment, DWORD Flags, DWORD BufferSize, PVOID Buffer,
                         PDWORD BufferUsed, PDWORD PropertyCount) {
  return Call(&Service::Render, Context, Fragment, Flags, BufferSize, Buffer, BufferUsed, PropertyCount);
}

// Test helper, not part of the real interface: makes every log file the
// current state describes, so in-process tests need no runner.
BOOL WINAPI EvtSimCreateLogFiles(void) { return Call(&Service::CreateLogFiles); }

// Test helper, not part of the real interface: how many calls so far were
// answered with 6 (an unknown or closed handle), so that a test can show a
// program never uses a handle after its session was closed.
LONG WINAPI EvtSimInvalidHandleUses(void) { return InterlockedCompareExchange(&g_invalidHandleUses, 0, 0); }
