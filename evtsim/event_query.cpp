// Event queries: a channel's events as far as the history columns need
// them, which is the time created of its oldest and newest event.
#include "evtsim/service.h"

#include <string.h>

namespace evtsim {

namespace {

// Flags that Query accepts. Any other bit makes `valid` false, which Reach turns into
// ERROR_INVALID_PARAMETER.
const DWORD kKnownQueryFlags =
    EvtQueryChannelPath | EvtQueryForwardDirection | EvtQueryReverseDirection | EvtQueryTolerateQueryErrors;

// Accepts only an absent, empty or "*" query. A result set here holds nothing but the channel's
// oldest and newest times, so any other query text is refused.
bool MatchesEverything(LPCWSTR query) { return !query || !*query || wcscmp(query, L"*") == 0; }

}  // namespace

// Checks run in a fixed order: the session handle, then the path and flags, then the query text,
// then the channel lookup and the channel's configured errors. A path must be given with
// EvtQueryChannelPath set, and asking for both directions at once is invalid.
DWORD Service::Query(EVT_HANDLE session, LPCWSTR path, LPCWSTR query, DWORD flags, EVT_HANDLE* result) {
  const bool reverse = (flags & EvtQueryReverseDirection) != 0;
  const bool valid = path && (flags & EvtQueryChannelPath) && !(flags & ~kKnownQueryFlags) &&
                     !(reverse && (flags & EvtQueryForwardDirection));
  Target target;
  // Reach checks the session handle before `valid`, so an unknown handle reports
  // ERROR_INVALID_HANDLE even when the flags are also wrong.
  if (DWORD error = Reach(session, valid, &target)) return error;
  if (!MatchesEverything(query)) return ERROR_EVT_INVALID_QUERY;
  const Channel* channel = state_.FindChannel(target.key, path);
  if (!channel) return ERROR_EVT_CHANNEL_NOT_FOUND;
  if (channel->queryError) return channel->queryError;
  // hasStats is false when the records column held "-". Such a channel's events are refused with
  // access denied.
  if (!channel->hasStats) return ERROR_ACCESS_DENIED;
  if (IsDirectChannel(*channel) && channel->config.enabled)
    return ERROR_EVT_INVALID_OPERATION_OVER_ENABLED_DIRECT_CHANNEL;
  std::unique_ptr<QueryObject> events(new QueryObject);
  // The result set holds at most two times: the oldest, then the newest only if it differs. With
  // oldest 5, newest 9 and the reverse flag, the set is [9, 5]. With equal times the set has one
  // entry and the swap does nothing.
  if (channel->hasEventTimes) {
    events->times.push_back(channel->oldestTime);
    if (channel->newestTime != channel->oldestTime) events->times.push_back(channel->newestTime);
    if (reverse) std::swap(events->times.front(), events->times.back());
  }
  *result = AddOn(target, std::move(events));
  return 0;
}

// Hands out up to `count` new event handles from query->next onward, and advancing `next` lets a
// later call resume. Each event carries the query's session, so closing that session closes the
// event. ERROR_NO_MORE_ITEMS comes only when nothing was handed out.
DWORD Service::Next(EVT_HANDLE resultSet, DWORD count, EVT_HANDLE* events, DWORD flags, PDWORD returned) {
  QueryObject* query = Find<QueryObject>(resultSet);
  if (!query) return ERROR_INVALID_HANDLE;
  if (count == 0 || !events || !returned || flags != 0) return ERROR_INVALID_PARAMETER;
  DWORD handed = 0;
  while (handed < count && query->next < query->times.size()) {
    std::unique_ptr<EventObject> event(new EventObject);
    event->timeCreated = query->times[query->next++];
    event->session = query->session;
    events[handed++] = Add(std::move(event));
  }
  *returned = handed;
  return handed ? 0 : ERROR_NO_MORE_ITEMS;
}

DWORD Service::CreateRenderContext(DWORD pathCount, LPCWSTR* paths, DWORD flags, EVT_HANDLE* result) {
  // The only supported context is the system-properties one, which takes no value paths.
  if (pathCount != 0 || paths || flags != EvtRenderContextSystem) return ERROR_INVALID_PARAMETER;
  *result = Add(std::unique_ptr<Object>(new RenderContextObject));
  return 0;
}

DWORD Service::Render(EVT_HANDLE context, EVT_HANDLE fragment, DWORD flags, DWORD size, PVOID buffer,
                      PDWORD used, PDWORD propertyCount) {
  if (!Find<RenderContextObject>(context)) return ERROR_INVALID_HANDLE;
  EventObject* event = Find<EventObject>(fragment);
  if (!event) return ERROR_INVALID_HANDLE;
  if (flags != EvtRenderEventValues || !used || !propertyCount) return ERROR_INVALID_PARAMETER;
  // Every system property gets one EVT_VARIANT, and all but TimeCreated are left as
  // EvtVarTypeNull.
  const DWORD needed = static_cast<DWORD>(EvtSystemPropertyIdEND * sizeof(EVT_VARIANT));
  *used = needed;
  *propertyCount = EvtSystemPropertyIdEND;
  // `used` and `propertyCount` are set before the size check. A caller passing size 0 and a null
  // buffer therefore gets ERROR_INSUFFICIENT_BUFFER along with the size to allocate.
  if (size < needed) return ERROR_INSUFFICIENT_BUFFER;
  if (!buffer) return ERROR_INVALID_PARAMETER;
  EVT_VARIANT* values = static_cast<EVT_VARIANT*>(buffer);
  memset(values, 0, needed);
  for (DWORD i = 0; i < EvtSystemPropertyIdEND; ++i) values[i].Type = EvtVarTypeNull;
  values[EvtSystemTimeCreated].Type = EvtVarTypeFileTime;
  values[EvtSystemTimeCreated].FileTimeVal = event->timeCreated;
  return 0;
}

}  // namespace evtsim
