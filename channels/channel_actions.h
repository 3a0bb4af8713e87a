// The changes the user makes to one channel: enable, disable, maximum size,
// retention/backup mode and clear, written through the Event Log service.
// Each returns 0 or the Win32 error code of the call that failed.
#pragma once

#include <windows.h>
#include <winevt.h>
#include <stdint.h>

// One property write of a configuration change.
struct ConfigWrite {
    EVT_CHANNEL_CONFIG_PROPERTY_ID property;
    EVT_VARIANT value;
};

// No change writes more properties than this.
constexpr int kMaxConfigWrites = 2;

// Opens the channel's configuration, writes the properties in the given
// order, stops at the first write that fails, saves only when every write
// succeeded, and closes the configuration again.
DWORD WriteChannelConfig(EVT_HANDLE session, const wchar_t* channelPath, const ConfigWrite* writes, int count);

// The writes of retention/backup mode 0 (overwrite), 1 (archive) or
// 2 (do not overwrite): auto-backup first, then retention. Returns how many
// were filled into writes (kMaxConfigWrites of room); 0 for another mode.
int RetentionModeWrites(int mode, ConfigWrite* writes);

DWORD SetChannelEnabled(EVT_HANDLE session, const wchar_t* channelPath, bool enabled);
DWORD SetChannelMaxSize(EVT_HANDLE session, const wchar_t* channelPath, uint64_t bytes);
DWORD SetChannelRetentionMode(EVT_HANDLE session, const wchar_t* channelPath, int mode);
// Writes the channel access, a security descriptor in SDDL.
DWORD SetChannelAccess(EVT_HANDLE session, const wchar_t* channelPath, const wchar_t* sddl);
// Deletes the channel's events without keeping a copy.
DWORD ClearChannel(EVT_HANDLE session, const wchar_t* channelPath);
// Copies the channel's log to targetPath (a path on the session's computer),
// then deletes its events; the service leaves the channel as it was when the
// copy fails (183: the file exists, 3: no such folder).
DWORD BackUpAndClearChannel(EVT_HANDLE session, const wchar_t* channelPath, const wchar_t* targetPath);

// The changes one command makes to every selected channel; the last three
// are the retention/backup modes 0, 1 and 2.
enum class ChannelAction {
    Enable,
    Disable,
    Clear,
    SetMaxSize,
    OverwriteAsNeeded,
    ArchiveWhenFull,
    DoNotOverwrite,
};

// Runs action on one channel; SetMaxSize sets newMaxSize. A value outside
// the enumeration changes nothing and returns ERROR_INVALID_PARAMETER.
DWORD RunChannelAction(ChannelAction action, EVT_HANDLE session, const wchar_t* channelPath, uint64_t newMaxSize);

// Windows keeps a log's maximum size from 1,024 KB in whole steps of 64 KB
// and rounds any other size up, so a size the program sends is one of those.
constexpr uint64_t kLeastMaxSizeKb = 1024;
constexpr uint64_t kMaxSizeStepKb = 64;
// The largest kept size that the size dialog's 32-bit kilobytes hold.
constexpr uint64_t kLargestMaxSizeKb = 2147483647u / kMaxSizeStepKb * kMaxSizeStepKb;

// The kept size at or above kilobytes (at most kLargestMaxSizeKb), and the
// one at or below it.
inline uint64_t RoundMaxSizeKbUp(uint64_t kilobytes)
{
    if (kilobytes >= kLargestMaxSizeKb)
        return kLargestMaxSizeKb;
    return (kilobytes + kMaxSizeStepKb - 1) / kMaxSizeStepKb * kMaxSizeStepKb;
}

inline uint64_t RoundMaxSizeKbDown(uint64_t kilobytes)
{
    return kilobytes / kMaxSizeStepKb * kMaxSizeStepKb;
}

// The size Set Maximum File Size proposes before any channel is looked at.
constexpr uint64_t kLeastProposedMaxSize = 1052672;  // 1028 KB

// The proposal after one more selected channel: the larger of the two.
inline uint64_t RaiseProposedMaxSize(uint64_t proposed, uint64_t channelMaxSize)
{
    return channelMaxSize > proposed ? channelMaxSize : proposed;
}

// Whole kilobytes of a size in bytes, as the size dialog shows them.
inline int32_t KilobytesForDialog(uint64_t bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes >> 10));
}

// Bytes of a kilobyte count from the size dialog.
inline uint64_t BytesFromKilobytes(int32_t kilobytes)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(kilobytes)) * 1024u;
}
