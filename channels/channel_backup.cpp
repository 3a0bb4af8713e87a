/*
 * Builds the file each channel is backed up to before being cleared, and gathers the channels that
 * failed into one message. BuildBackupPath joins the folder, a file-name-safe form of the channel
 * name from BackupNamePart, and a time stamp. BackUpAndClearIntoFolder leaves that path in target
 * and hands it to BackUpAndClearChannel. TrimBackupFolder and IsUsableBackupFolder check the
 * folder the user typed. BackupFailures keeps its lines and count across Add calls until Clear.
 */
#include "channels/channel_backup.h"

#include <stdio.h>
#include <wchar.h>

#include "channels/channel_actions.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

bool IsForbiddenInFileName(wchar_t ch)
{
    // A code below 32 is a control character. Testing it first also keeps 0 from matching the
    // list's own terminator in wcschr.
    return ch < 32 || wcschr(L"\\:*?\"<>|", ch) != nullptr;
}

}  // namespace

bool BackupNamePart(const wchar_t* channelName, wchar_t* out, int size)
{
    if (size < 1)
        return false;
    int used = 0;
    for (const wchar_t* at = channelName; *at; ++at) {
        // "/" grows to two characters, so "A/Operational" becomes "A%4Operational". Any other
        // allowed character is copied as it is.
        const wchar_t* piece = *at == L'/' ? L"%4" : (IsForbiddenInFileName(*at) ? L"_" : nullptr);
        const int length = piece ? static_cast<int>(wcslen(piece)) : 1;
        // One slot is kept for the terminator, so size 5 holds 4 characters. A "%4" that does not
        // fit is dropped whole and never split.
        if (used + length > size - 1) {
            out[used] = L'\0';
            return false;
        }
        if (piece)
            wmemcpy(out + used, piece, static_cast<size_t>(length));
        else
            out[used] = *at;
        used += length;
    }
    out[used] = L'\0';
    return true;
}

bool BuildBackupPath(const wchar_t* folder, const wchar_t* channelName, const SYSTEMTIME& time, wchar_t* out,
                     int size)
{
    if (size < 1)
        return false;
    out[0] = L'\0';
    wchar_t name[kBackupPathChars];
    if (!BackupNamePart(channelName, name, kBackupPathChars))
        return false;
    const size_t folderLength = wcslen(folder);
    // "C:\Backups" gets a backslash added, and "C:\Backups\" gets none.
    const wchar_t* separator = folderLength > 0 && folder[folderLength - 1] == L'\\' ? L"" : L"\\";
    // Every time field is zero-padded to a fixed width (month 3 prints as "03"), so names from one
    // channel sort by time.
    const int written = _snwprintf(out, static_cast<size_t>(size), L"%s%s%s_%04u%02u%02u-%02u%02u%02u.evtx", folder,
                                   separator, name, static_cast<unsigned>(time.wYear), static_cast<unsigned>(time.wMonth),
                                   static_cast<unsigned>(time.wDay), static_cast<unsigned>(time.wHour),
                                   static_cast<unsigned>(time.wMinute), static_cast<unsigned>(time.wSecond));
    // A path cut short would back up to, and clear after, some other file.
    if (written < 0 || written >= size) {
        // Leaves no partial path behind for a caller that ignores the result.
        out[0] = L'\0';
        return false;
    }
    return true;
}

DWORD BackUpAndClearIntoFolder(EVT_HANDLE session, const wchar_t* folder, const wchar_t* channelName,
                               const SYSTEMTIME& time, wchar_t* target)
{
    // The service is not called when the path does not fit.
    if (!BuildBackupPath(folder, channelName, time, target, kBackupPathChars))
        return ERROR_FILENAME_EXCED_RANGE;
    return BackUpAndClearChannel(session, channelName, target);
}

void TrimBackupFolder(wchar_t* folder)
{
    // Only spaces are trimmed: "  D:\x " becomes "D:\x". Text that is all spaces ends empty.
    int start = 0;
    while (folder[start] == L' ')
        ++start;
    int end = static_cast<int>(wcslen(folder));
    while (end > start && folder[end - 1] == L' ')
        --end;
    // wmemmove, because the source and destination overlap.
    wmemmove(folder, folder + start, static_cast<size_t>(end - start));
    folder[end - start] = L'\0';
}

bool IsUsableBackupFolder(const wchar_t* folder)
{
    // The backslash is required, so "C:" and "C:logs" are refused.
    const bool driveLetter = ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) &&
                             folder[1] == L':' && folder[2] == L'\\';
    if (driveLetter)
        return true;
    // \\server\share: a server name and a share name.
    if (folder[0] != L'\\' || folder[1] != L'\\' || folder[2] == L'\\' || folder[2] == L'\0')
        return false;
    // The share starts after the first backslash past the server name. "\\srv\" and "\\srv\\x" are
    // refused, and "\\srv\share" is accepted.
    const wchar_t* share = wcschr(folder + 2, L'\\');
    return share && share[1] != L'\0' && share[1] != L'\\';
}

void BackupFailures::Add(const wchar_t* channelName, DWORD code)
{
    wchar_t error[kErrorTextChars];
    FormatErrorText(code, error, kErrorTextChars);
    lines_.Append(channelName);
    lines_.Append(L": ");
    lines_.Append(error);
    // The system's texts end with a line break; a code without text has none.
    const int length = lines_.Length();
    // The length test guards the index when nothing was appended.
    if (length == 0 || lines_.Value()[length - 1] != L'\n')
        lines_.Append(L"\r\n");
    // Counts channels, not text lines.
    ++count_;
}

void BackupFailures::Clear()
{
    lines_.Assign(L"");
    count_ = 0;
}

void BackupFailures::Format(const wchar_t* intro, StringBuffer* message) const
{
    message->Assign(intro);
    // A blank line separates the intro from the channel lines.
    message->Append(L"\r\n\r\n");
    message->Append(lines_.Value());
}
