/*
 * Loads wevtapi.dll through LoadSystemLibrary on first use, fills a table of its entry points, and
 * routes each Evt call through that table. InitOnceExecuteOnce runs BindOnce, so one thread fills
 * the table while the others wait. A failed load returns FALSE, which leaves the once-object open
 * for the next call to try again. Each wrapper calls Bind, then returns null or FALSE when its
 * entry is absent. FailureCode turns whatever error code is left behind into a nonzero one.
 */
#include "channels/event_log_api.h"

#include "util/system_library.h"

namespace {

INIT_ONCE bound = INIT_ONCE_STATIC_INIT;
// Callers only see it once a binding has succeeded, as long as RebindForTesting is not running.
EventLogApi api;  // written only by the binding that succeeds
// All entries null: on failure Bind returns this, so every wrapper takes its null or FALSE path.
const EventLogApi kUnbound = {};
const wchar_t* libraryName = L"wevtapi.dll";

// Stores what BindFunction finds for name in the loaded module. The wrappers test each entry
// before calling it.
template <typename T>
void Lookup(T& entry, const char* name)
{
    entry = BindFunction<T>(api.module, name);
}

// Runs until it succeeds once: a missing library is looked for again by the
// next operation. loadError (a DWORD) receives the code of a failed load.
BOOL CALLBACK BindOnce(PINIT_ONCE, PVOID loadError, PVOID*)
{
    // System folder only: a wevtapi.dll planted beside the program must not run.
    HMODULE module = LoadSystemLibrary(libraryName);
    // Returning FALSE makes InitOnceExecuteOnce fail without marking the work done, so a later
    // Bind runs BindOnce again.
    if (!module) {
        *static_cast<DWORD*>(loadError) = GetLastError();
        return FALSE;
    }
    // Lookups that fail do not fail the binding. Their entries are left as BindFunction returned
    // them, and only the wrappers that use them are affected.
    api.module = module;
    Lookup(api.openLog, "EvtOpenLog");
    Lookup(api.getLogInfo, "EvtGetLogInfo");
    Lookup(api.openSession, "EvtOpenSession");
    Lookup(api.close, "EvtClose");
    Lookup(api.openChannelEnum, "EvtOpenChannelEnum");
    Lookup(api.nextChannelPath, "EvtNextChannelPath");
    Lookup(api.openChannelConfig, "EvtOpenChannelConfig");
    Lookup(api.getChannelConfigProperty, "EvtGetChannelConfigProperty");
    Lookup(api.setChannelConfigProperty, "EvtSetChannelConfigProperty");
    Lookup(api.saveChannelConfig, "EvtSaveChannelConfig");
    Lookup(api.clearLog, "EvtClearLog");
    Lookup(api.query, "EvtQuery");
    Lookup(api.next, "EvtNext");
    Lookup(api.createRenderContext, "EvtCreateRenderContext");
    Lookup(api.render, "EvtRender");
    return TRUE;
}

}  // namespace

namespace eventlog {

// Returns the filled table, or kUnbound with GetLastError set to the load's code, or to
// ERROR_MOD_NOT_FOUND when no code was recorded.
const EventLogApi& Bind()
{
    // A missing entry point must not leave an error code of its own.
    const DWORD lastError = GetLastError();
    DWORD loadError = 0;
    // Threads that bind at once wait for the one filling the table, so none
    // sees it half filled.
    if (!InitOnceExecuteOnce(&bound, BindOnce, &loadError, nullptr)) {
        SetLastError(loadError ? loadError : ERROR_MOD_NOT_FOUND);
        return kUnbound;
    }
    // Restored on every successful call, so the wrappers start from the caller's error code rather
    // than one left by binding.
    SetLastError(lastError);
    return api;
}

// Clears the table and resets the once-object, so that the next Bind loads name in place of
// wevtapi.dll.
void RebindForTesting(const wchar_t* name)
{
    api = EventLogApi{};
    libraryName = name;
    InitOnceInitialize(&bound);
}

// Each wrapper follows the same pattern. When the library is missing, Bind's code stays in
// GetLastError. When only the entry is missing, the wrapper fails with the caller's earlier code
// in place, which FailureCode handles.
EVT_HANDLE EvtOpenSession(EVT_LOGIN_CLASS loginClass, PVOID login, DWORD timeout, DWORD flags)
{
    const EventLogApi& a = Bind();
    return a.openSession ? a.openSession(loginClass, login, timeout, flags) : nullptr;
}

BOOL EvtClose(EVT_HANDLE object)
{
    const EventLogApi& a = Bind();
    return a.close ? a.close(object) : FALSE;
}

EVT_HANDLE EvtOpenChannelEnum(EVT_HANDLE session, DWORD flags)
{
    const EventLogApi& a = Bind();
    return a.openChannelEnum ? a.openChannelEnum(session, flags) : nullptr;
}

BOOL EvtNextChannelPath(EVT_HANDLE channelEnum, DWORD bufferSize, LPWSTR buffer, PDWORD bufferUsed)
{
    const EventLogApi& a = Bind();
    return a.nextChannelPath ? a.nextChannelPath(channelEnum, bufferSize, buffer, bufferUsed) : FALSE;
}

EVT_HANDLE EvtOpenChannelConfig(EVT_HANDLE session, LPCWSTR channelPath, DWORD flags)
{
    const EventLogApi& a = Bind();
    return a.openChannelConfig ? a.openChannelConfig(session, channelPath, flags) : nullptr;
}

BOOL EvtGetChannelConfigProperty(EVT_HANDLE channelConfig, EVT_CHANNEL_CONFIG_PROPERTY_ID propertyId,
                                 DWORD flags, DWORD bufferSize, PEVT_VARIANT buffer, PDWORD bufferUsed)
{
    const EventLogApi& a = Bind();
    return a.getChannelConfigProperty
               ? a.getChannelConfigProperty(channelConfig, propertyId, flags, bufferSize, buffer, bufferUsed)
               : FALSE;
}

BOOL EvtSetChannelConfigProperty(EVT_HANDLE channelConfig, EVT_CHANNEL_CONFIG_PROPERTY_ID propertyId,
                                 DWORD flags, PEVT_VARIANT value)
{
    const EventLogApi& a = Bind();
    return a.setChannelConfigProperty ? a.setChannelConfigProperty(channelConfig, propertyId, flags, value)
                                      : FALSE;
}

BOOL EvtSaveChannelConfig(EVT_HANDLE channelConfig, DWORD flags)
{
    const EventLogApi& a = Bind();
    return a.saveChannelConfig ? a.saveChannelConfig(channelConfig, flags) : FALSE;
}

EVT_HANDLE EvtOpenLog(EVT_HANDLE session, LPCWSTR path, DWORD flags)
{
    const EventLogApi& a = Bind();
    return a.openLog ? a.openLog(session, path, flags) : nullptr;
}

BOOL EvtGetLogInfo(EVT_HANDLE log, EVT_LOG_PROPERTY_ID propertyId, DWORD bufferSize, PEVT_VARIANT buffer,
                   PDWORD bufferUsed)
{
    const EventLogApi& a = Bind();
    return a.getLogInfo ? a.getLogInfo(log, propertyId, bufferSize, buffer, bufferUsed) : FALSE;
}

BOOL EvtClearLog(EVT_HANDLE session, LPCWSTR channelPath, LPCWSTR targetFilePath, DWORD flags)
{
    const EventLogApi& a = Bind();
    return a.clearLog ? a.clearLog(session, channelPath, targetFilePath, flags) : FALSE;
}

EVT_HANDLE EvtQuery(EVT_HANDLE session, LPCWSTR path, LPCWSTR query, DWORD flags)
{
    const EventLogApi& a = Bind();
    return a.query ? a.query(session, path, query, flags) : nullptr;
}

BOOL EvtNext(EVT_HANDLE resultSet, DWORD eventsSize, EVT_HANDLE* events, DWORD timeout, DWORD flags,
             PDWORD returned)
{
    const EventLogApi& a = Bind();
    return a.next ? a.next(resultSet, eventsSize, events, timeout, flags, returned) : FALSE;
}

EVT_HANDLE EvtCreateRenderContext(DWORD valuePathsCount, LPCWSTR* valuePaths, DWORD flags)
{
    const EventLogApi& a = Bind();
    return a.createRenderContext ? a.createRenderContext(valuePathsCount, valuePaths, flags) : nullptr;
}

BOOL EvtRender(EVT_HANDLE context, EVT_HANDLE fragment, DWORD flags, DWORD bufferSize, PVOID buffer,
               PDWORD bufferUsed, PDWORD propertyCount)
{
    const EventLogApi& a = Bind();
    return a.render ? a.render(context, fragment, flags, bufferSize, buffer, bufferUsed, propertyCount) : FALSE;
}

// For example, a wrapper whose entry point is missing returns FALSE with GetLastError still 0, and
// this gives ERROR_PROC_NOT_FOUND, so the call still counts as failed.
DWORD FailureCode()
{
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_PROC_NOT_FOUND;
}

}  // namespace eventlog
