/*
 * Splits and builds the paths of the program's own files in fixed buffers; every routine but
 * FileNamePart returns 1 or 0 and, on failure, leaves its output empty or unchanged rather than
 * cut.
 */
#include "util/paths.h"

#include <windows.h>

const wchar_t* FileNamePart(const wchar_t* path)
{
    if (!path)
        return L"";
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p) {
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    }
    return name;
}

int ReplaceExtension(const wchar_t* path, const wchar_t* suffix, wchar_t* out, int size)
{
    if (!out || size < 1)
        return 0;
    out[0] = L'\0';
    if (!path || !path[0])
        return 0;
    // The dot is looked for only in the file name, so for "C:\a.b\log" no dot is found and suffix
    // is appended after "log"; the stem is still measured from the start of path.
    const wchar_t* dot = wcsrchr(FileNamePart(path), L'.');
    const size_t stem = dot ? static_cast<size_t>(dot - path) : wcslen(path);
    // A cut name would point at some other file.
    if (stem + wcslen(suffix) + 1 > static_cast<size_t>(size))
        return 0;
    wmemcpy(out, path, stem);
    wcscpy(out + stem, suffix);
    return 1;
}

int ProgramPath(wchar_t* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    if (size > kPathChars)
        size = kPathChars;
    // GetModuleFileNameW returns size when it had to cut the path, so a length of size or more
    // counts as failure.
    const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(size));
    // A path that filled the buffer was cut; using it would name the wrong files.
    if (length == 0 || length >= static_cast<DWORD>(size)) {
        buffer[0] = L'\0';
        return 0;
    }
    buffer[length] = L'\0';
    return 1;
}

int ProgramFolder(wchar_t* buffer, int size)
{
    if (!ProgramPath(buffer, size))
        return 0;
    wchar_t* slash = wcsrchr(buffer, L'\\');
    // Without a backslash the whole path is kept.
    if (slash)
        *slash = L'\0';
    return 1;
}

int AppendBackslash(wchar_t* path, int size)
{
    if (!path)
        return 0;
    const size_t length = wcslen(path);
    // An empty path or one already ending in '\\' succeeds unchanged.
    if (length == 0 || path[length - 1] == L'\\')
        return 1;
    // The backslash and the terminator need two characters beyond length.
    if (size < 0 || length + 2 > static_cast<size_t>(size))
        return 0;
    path[length] = L'\\';
    path[length + 1] = L'\0';
    return 1;
}
