#include "channels/log_file_lookup.h"

#include <wchar.h>

#include "util/handles.h"

namespace {

// Appends src to out (length *used) so that the text stays below 511
// characters; a piece that would reach 511 is cut to fit.
void BoundedAppend(wchar_t* out, int* used, const wchar_t* src, int srcLength)
{
    constexpr int kLimit = kRemoteFilePathChars - 1;
    int take = srcLength;
    if (*used + take >= kLimit)
        take = kLimit - *used;
    if (take <= 0)
        return;
    wmemcpy(out + *used, src, static_cast<size_t>(take));
    *used += take;
    out[*used] = L'\0';
}

// A 32-bit program on 64-bit Windows asking for System32 is sent to
// SysWOW64, where the event logs are not. Only the lookup itself runs
// unredirected: a library loaded meanwhile would come from the wrong folder.
class FileRedirectionOff {
public:
    FileRedirectionOff()
    {
        if (RunsUnderWow64())
            active_ = Wow64DisableWow64FsRedirection(&previous_) != FALSE;
    }
    ~FileRedirectionOff()
    {
        if (active_)
            Wow64RevertWow64FsRedirection(previous_);
    }
    FileRedirectionOff(const FileRedirectionOff&) = delete;
    FileRedirectionOff& operator=(const FileRedirectionOff&) = delete;

private:
    static bool RunsUnderWow64()
    {
        static const int wow64 = [] {
            BOOL result = FALSE;
            return IsWow64Process(GetCurrentProcess(), &result) && result ? 1 : 0;
        }();
        return wow64 != 0;
    }

    PVOID previous_ = nullptr;
    bool active_ = false;
};

}  // namespace

int FindLogFile(const wchar_t* path, WIN32_FIND_DATAW* entry)
{
    WIN32_FIND_DATAW data;
    FileRedirectionOff redirectionOff;
    FindHandle find(FindFirstFileW(path, &data));
    if (!find)
        return 0;
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0) {
            *entry = data;
            return 1;
        }
    } while (FindNextFileW(find.Get(), &data));
    return 0;
}

int FindLogFile(const wchar_t* path, LogFileEntry* entry)
{
    WIN32_FIND_DATAW data;
    if (!FindLogFile(path, &data))
        return 0;
    entry->ftCreationTime = data.ftCreationTime;
    entry->ftLastWriteTime = data.ftLastWriteTime;
    entry->nFileSizeHigh = data.nFileSizeHigh;
    entry->nFileSizeLow = data.nFileSizeLow;
    return 1;
}

void BuildRemoteFilePath(const wchar_t* computer, const wchar_t* logFilePath, wchar_t* out)
{
    out[0] = L'\0';
    const int pathLength = static_cast<int>(wcslen(logFilePath));
    // Without a drive letter and colon there is nothing to map onto a share.
    if (pathLength < 2)
        return;
    int used = 0;
    if (computer[0] != L'\\')
        BoundedAppend(out, &used, L"\\\\", 2);
    BoundedAppend(out, &used, computer, static_cast<int>(wcslen(computer)));
    const wchar_t share[3] = {L'\\', logFilePath[0], L'$'};
    BoundedAppend(out, &used, share, 3);
    BoundedAppend(out, &used, logFilePath + 2, pathLength - 2);
}

int HasReachedMaxSize(const ChannelRecord& record)
{
    if (!record.fileFound || !record.configRead)
        return 0;
    return LogFileSize(record) >= record.maxSize ? 1 : 0;
}
