#pragma once
#include <windows.h>
#include <winevt.h>

#include "util/handles.h"

// The Event Log API, bound by name at run time: the program never links
// against wevtapi.dll and still starts on a system that lacks it.
struct EventLogApi {
    HMODULE module;
    decltype(&::EvtOpenLog) openLog;
    decltype(&::EvtGetLogInfo) getLogInfo;
    decltype(&::EvtOpenSession) openSession;
    decltype(&::EvtClose) close;
    decltype(&::EvtOpenChannelEnum) openChannelEnum;
    decltype(&::EvtNextChannelPath) nextChannelPath;
    decltype(&::EvtOpenChannelConfig) openChannelConfig;
    decltype(&::EvtGetChannelConfigProperty) getChannelConfigProperty;
    decltype(&::EvtSetChannelConfigProperty) setChannelConfigProperty;
    decltype(&::EvtSaveChannelConfig) saveChannelConfig;
    decltype(&::EvtClearLog) clearLog;
    decltype(&::EvtQuery) query;
    decltype(&::EvtNext) next;
    decltype(&::EvtCreateRenderContext) createRenderContext;
    decltype(&::EvtRender) render;
};

// Each operation binds first and returns 0 (null, FALSE) without calling
// anything when the library or its entry point is missing. Failures of the
// service leave their code in GetLastError().
namespace eventlog {

// The table, filled once for the process by the first call that finds the
// library; threads calling at once all get it complete. Until the library
// is found every call looks for it again and gets an empty table.
const EventLogApi& Bind();

EVT_HANDLE EvtOpenSession(EVT_LOGIN_CLASS loginClass, PVOID login, DWORD timeout, DWORD flags);
BOOL EvtClose(EVT_HANDLE object);
EVT_HANDLE EvtOpenChannelEnum(EVT_HANDLE session, DWORD flags);
BOOL EvtNextChannelPath(EVT_HANDLE channelEnum, DWORD bufferSize, LPWSTR buffer, PDWORD bufferUsed);
EVT_HANDLE EvtOpenChannelConfig(EVT_HANDLE session, LPCWSTR channelPath, DWORD flags);
BOOL EvtGetChannelConfigProperty(EVT_HANDLE channelConfig, EVT_CHANNEL_CONFIG_PROPERTY_ID propertyId,
                                 DWORD flags, DWORD bufferSize, PEVT_VARIANT buffer, PDWORD bufferUsed);
BOOL EvtSetChannelConfigProperty(EVT_HANDLE channelConfig, EVT_CHANNEL_CONFIG_PROPERTY_ID propertyId,
                                 DWORD flags, PEVT_VARIANT value);
BOOL EvtSaveChannelConfig(EVT_HANDLE channelConfig, DWORD flags);
EVT_HANDLE EvtOpenLog(EVT_HANDLE session, LPCWSTR path, DWORD flags);
BOOL EvtGetLogInfo(EVT_HANDLE log, EVT_LOG_PROPERTY_ID propertyId, DWORD bufferSize,
                   PEVT_VARIANT buffer, PDWORD bufferUsed);
BOOL EvtClearLog(EVT_HANDLE session, LPCWSTR channelPath, LPCWSTR targetFilePath, DWORD flags);
EVT_HANDLE EvtQuery(EVT_HANDLE session, LPCWSTR path, LPCWSTR query, DWORD flags);
BOOL EvtNext(EVT_HANDLE resultSet, DWORD eventsSize, EVT_HANDLE* events, DWORD timeout, DWORD flags,
             PDWORD returned);
EVT_HANDLE EvtCreateRenderContext(DWORD valuePathsCount, LPCWSTR* valuePaths, DWORD flags);
BOOL EvtRender(EVT_HANDLE context, EVT_HANDLE fragment, DWORD flags, DWORD bufferSize, PVOID buffer,
               PDWORD bufferUsed, PDWORD propertyCount);

// The code a failed call left. A call that fails without leaving one (an
// entry point missing from the library) must still count as a failure.
DWORD FailureCode();

// Binds against another system library name: lets tests see the paths for a
// missing library and missing entry points. Not used by the program, and
// not while another thread binds.
void RebindForTesting(const wchar_t* libraryName);

}  // namespace eventlog

struct EventLogHandleTraits {
    using Handle = EVT_HANDLE;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { eventlog::EvtClose(h); }
};

using EventLogHandle = UniqueHandle<EventLogHandleTraits>;  // EvtClose
