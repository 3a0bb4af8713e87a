// A channel's configuration through its configuration handle: read, changed
// on the handle's copy, saved back to the state.
#include "evtsim/service.h"

#include "evtsim/logfiles.h"

#include <stddef.h>
#include <string.h>

namespace evtsim {

namespace {

// Property ids above this are refused with ERROR_INVALID_PARAMETER by both the getter and the
// setter. Ids up to it that the getter's switch does not name still succeed, as a null value.
const DWORD kLastConfigProperty = 20;

}  // namespace

// The handle keeps a copy of the channel as it stood when opened. Later changes to the state do
// not show through it, and SetChannelConfigProperty changes only that copy. Reach is told whether
// flags is 0 and path is given. A missing channel reports not found before the channel's own
// openConfigError.
DWORD Service::OpenChannelConfig(EVT_HANDLE session, LPCWSTR path, DWORD flags, EVT_HANDLE* result) {
  Target target;
  if (DWORD error = Reach(session, flags == 0 && path, &target)) return error;
  const Channel* channel = state_.FindChannel(target.key, path);
  if (!channel) return ERROR_EVT_CHANNEL_NOT_FOUND;
  if (channel->openConfigError) return channel->openConfigError;
  std::unique_ptr<ConfigObject> config(new ConfigObject);
  config->computerKey = target.key;
  config->server = target.server;
  config->channel = *channel;
  *result = AddOn(target, std::move(config));
  return 0;
}

// The checks run in this order: handle, then parameters, then the channel's propertyError. A
// string result is laid out as the variant (kValueSize bytes) followed at once by its characters.
// For example, a five-character publisher needs kValueSize + 12 bytes.
DWORD Service::GetChannelConfigProperty(EVT_HANDLE handle, DWORD id, DWORD flags, DWORD size, PEVT_VARIANT buffer,
                                        PDWORD used) {
  ConfigObject* config = Find<ConfigObject>(handle);
  if (!config) return ERROR_INVALID_HANDLE;
  if (flags != 0 || id > kLastConfigProperty || !used) return ERROR_INVALID_PARAMETER;
  const Channel& ch = config->channel;
  if (ch.propertyError) return ch.propertyError;
  EVT_VARIANT value = {};
  value.Type = EvtVarTypeNull;
  // A non-null text marks a string result, whose type is set after the switch. An empty owning
  // publisher stays null. An empty access or log path is still a string, needing kValueSize + 2
  // bytes.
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
    // StringVal points into the caller's own buffer, just past the variant, so the result needs no
    // other memory.
    wchar_t* chars = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(buffer) + kValueSize);
    memcpy(chars, text->c_str(), (text->size() + 1) * sizeof(wchar_t));
    value.StringVal = chars;
  }
  StoreValue(buffer, value);
  return 0;
}

// Only six properties are settable, and each needs its exact variant type. The new value goes into
// the handle's copy alone. Ranges and the rules Windows enforces are checked only by
// SaveChannelConfig.
DWORD Service::SetChannelConfigProperty(EVT_HANDLE handle, DWORD id, DWORD flags, PEVT_VARIANT value) {
  ConfigObject* config = Find<ConfigObject>(handle);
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
  // setError is reported only for a call whose parameters pass.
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

// The state is refreshed and the channel found again by name. The copy is therefore compared with
// the channel as it is now, not as it was when the handle opened. The checks run in this order:
// not found, a computer that denies changes, saveError, then the rules below.
DWORD Service::SaveChannelConfig(EVT_HANDLE handle, DWORD flags) {
  ConfigObject* config = Find<ConfigObject>(handle);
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
  // Any difference besides enabled counts here.
  bool otherChanges = copy.retention != now.retention || copy.autoBackup != now.autoBackup ||
                      copy.maxSize != now.maxSize || copy.logFilePath != now.logFilePath ||
                      copy.access != now.access;
  // An enabled direct channel that stays enabled cannot take other changes. Disabling it in the
  // same save is allowed.
  if (IsDirectChannel(*current) && now.enabled && copy.enabled && otherChanges)
    return ERROR_EVT_INVALID_OPERATION_OVER_ENABLED_DIRECT_CHANNEL;
  // As Windows answers: the three classic logs stay on, analytic and debug
  // logs are never archived, and sizes come from 1 MB in 64 KB steps.
  if (copy.enabled != now.enabled && IsAlwaysOnChannel(current->name)) return ERROR_INVALID_PARAMETER;
  // Turning autoBackup on for a direct channel is refused. A direct channel that already has it
  // keeps it.
  if (IsDirectChannel(*current) && copy.autoBackup && !now.autoBackup) return ERROR_INVALID_PARAMETER;
  // Fields outside config, such as file size and counts, come from the current state, not from the
  // handle's copy.
  Channel updated = *current;
  updated.config = copy;
  if (copy.maxSize != now.maxSize) {
    // Only a changed size is checked. The upper bound keeps the rounding sum from overflowing. The
    // size then rounds up to a step: 1,048,577 becomes 1,114,112 with 64 KB steps.
    if (copy.maxSize < kLeastMaxSize || copy.maxSize > ~0ULL - kMaxSizeStep) return ERROR_INVALID_PARAMETER;
    updated.config.maxSize = (copy.maxSize + kMaxSizeStep - 1) / kMaxSizeStep * kMaxSizeStep;
  }
  // Enabling an analytic or debug log deletes its events.
  if (IsDirectChannel(*current) && !now.enabled && copy.enabled) {
    // The file emptied is the one at the channel's current path, on the handle's computer, not at
    // a path changed in the copy.
    DWORD error = EmptyLog(LogFileLocation(config->server, current->config.logFilePath), &updated);
    if (error) return error;
  }
  return state_.SaveChannel(current, updated);
}

}  // namespace evtsim
