/*
 * Turns each channel change into property writes on the channel's configuration, or into a clear,
 * sent through the Event Log service wrappers. The Set functions build one or two ConfigWrite
 * records and pass them to WriteChannelConfig, which opens the configuration, writes in order,
 * saves and closes. Clearing goes to EvtClearLog instead. RunChannelAction maps each ChannelAction
 * onto one of these, so every path returns 0 or a Win32 error code.
 */
#include "channels/channel_actions.h"

#include "channels/event_log_api.h"

namespace {

ConfigWrite BooleanWrite(EVT_CHANNEL_CONFIG_PROPERTY_ID property, bool on)
{
    // Zero-filling leaves every variant field not set below, such as Count, at zero.
    ConfigWrite write = {};
    write.property = property;
    write.value.Type = EvtVarTypeBoolean;
    write.value.BooleanVal = on ? TRUE : FALSE;
    return write;
}

ConfigWrite UInt64Write(EVT_CHANNEL_CONFIG_PROPERTY_ID property, uint64_t value)
{
    ConfigWrite write = {};
    write.property = property;
    write.value.Type = EvtVarTypeUInt64;
    write.value.UInt64Val = value;
    return write;
}

}  // namespace

DWORD WriteChannelConfig(EVT_HANDLE session, const wchar_t* channelPath, const ConfigWrite* writes, int count)
{
    // The last error is reset before each service call, so any error found afterwards came from
    // that call.
    SetLastError(0);
    EVT_HANDLE config = eventlog::EvtOpenChannelConfig(session, channelPath, 0);
    if (!config)
        return eventlog::FailureCode();

    DWORD result = 0;
    // The result test ends the loop at the first failed write; later writes are not attempted. A
    // count of 0 goes straight to the save.
    for (int i = 0; i < count && result == 0; ++i) {
        // The service takes the record as non-const; each write gets its own copy.
        EVT_VARIANT value = writes[i].value;
        SetLastError(0);
        if (!eventlog::EvtSetChannelConfigProperty(config, writes[i].property, 0, &value))
            result = eventlog::FailureCode();
    }
    // Saving only after every write succeeded means a failed write closes the configuration with
    // the earlier writes unsaved.
    if (result == 0) {
        SetLastError(0);
        if (!eventlog::EvtSaveChannelConfig(config, 0))
            result = eventlog::FailureCode();
    }
    // Reached on every path once the open succeeded, so the handle is closed after failures too.
    eventlog::EvtClose(config);
    return result;
}

int RetentionModeWrites(int mode, ConfigWrite* writes)
{
    // Mode: auto-backup, retention.
    static const bool kModes[3][2] = {{false, false}, {true, true}, {false, true}};
    // Out-of-range modes fill nothing and leave writes untouched. In range, mode 2 gives
    // auto-backup false and retention true.
    if (mode < 0 || mode > 2)
        return 0;
    writes[0] = BooleanWrite(EvtChannelLoggingConfigAutoBackup, kModes[mode][0]);
    writes[1] = BooleanWrite(EvtChannelLoggingConfigRetention, kModes[mode][1]);
    return 2;
}

DWORD SetChannelEnabled(EVT_HANDLE session, const wchar_t* channelPath, bool enabled)
{
    const ConfigWrite write = BooleanWrite(EvtChannelConfigEnabled, enabled);
    return WriteChannelConfig(session, channelPath, &write, 1);
}

DWORD SetChannelMaxSize(EVT_HANDLE session, const wchar_t* channelPath, uint64_t bytes)
{
    const ConfigWrite write = UInt64Write(EvtChannelLoggingConfigMaxSize, bytes);
    return WriteChannelConfig(session, channelPath, &write, 1);
}

DWORD SetChannelRetentionMode(EVT_HANDLE session, const wchar_t* channelPath, int mode)
{
    // Sized for the two writes RetentionModeWrites fills.
    ConfigWrite writes[kMaxConfigWrites];
    const int count = RetentionModeWrites(mode, writes);
    // The channel is never opened for a mode outside 0 to 2.
    if (count == 0)
        return ERROR_INVALID_PARAMETER;
    return WriteChannelConfig(session, channelPath, writes, count);
}

DWORD SetChannelAccess(EVT_HANDLE session, const wchar_t* channelPath, const wchar_t* sddl)
{
    ConfigWrite write = {};
    write.property = EvtChannelConfigAccess;
    write.value.Type = EvtVarTypeString;
    // The variant holds the caller's pointer, so sddl must stay valid until the call below
    // returns.
    write.value.StringVal = sddl;
    return WriteChannelConfig(session, channelPath, &write, 1);
}

DWORD ClearChannel(EVT_HANDLE session, const wchar_t* channelPath)
{
    // A null target clears without a backup copy.
    return BackUpAndClearChannel(session, channelPath, nullptr);
}

DWORD BackUpAndClearChannel(EVT_HANDLE session, const wchar_t* channelPath, const wchar_t* targetPath)
{
    SetLastError(0);
    if (!eventlog::EvtClearLog(session, channelPath, targetPath, 0))
        return eventlog::FailureCode();
    return 0;
}

DWORD RunChannelAction(ChannelAction action, EVT_HANDLE session, const wchar_t* channelPath, uint64_t newMaxSize)
{
    switch (action) {
    case ChannelAction::Enable:
        return SetChannelEnabled(session, channelPath, true);
    case ChannelAction::Disable:
        return SetChannelEnabled(session, channelPath, false);
    case ChannelAction::Clear:
        return ClearChannel(session, channelPath);
    case ChannelAction::SetMaxSize:
        return SetChannelMaxSize(session, channelPath, newMaxSize);
    case ChannelAction::OverwriteAsNeeded:
        return SetChannelRetentionMode(session, channelPath, 0);
    case ChannelAction::ArchiveWhenFull:
        return SetChannelRetentionMode(session, channelPath, 1);
    case ChannelAction::DoNotOverwrite:
        return SetChannelRetentionMode(session, channelPath, 2);
    }
    // Reached only for a value outside the enumeration, because every enumerator returns above.
    return ERROR_INVALID_PARAMETER;
}
