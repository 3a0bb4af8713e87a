/*
 * Reads a whole file into memory and decodes it as UTF-16 little-endian or UTF-8 into a
 * StringBuffer. ReadTextFile runs ReadWholeFile and then DecodeText, which chooses the form by
 * byte-order mark and hands the rest to DecodeUtf16 or DecodeUtf8. Each returns 0 or a Win32 error
 * code, and a text holding a zero character or invalid UTF-8 is refused rather than cut short.
 */
#include "util/text_file.h"

#include <string.h>
#include <wchar.h>

#include "util/handles.h"

namespace {

DWORD DecodeUtf16(const unsigned char* bytes, DWORD count, StringBuffer* text)
{
    // An odd byte count cannot be whole UTF-16 units.
    if (count % 2 != 0)
        return ERROR_NO_UNICODE_TRANSLATION;
    const int length = static_cast<int>(count / 2);
    GrowArrayOf<wchar_t> wide(length + 1);
    if (!wide.SetAt(length, L'\0'))
        return ERROR_NOT_ENOUGH_MEMORY;
    memcpy(wide.Data(), bytes, count);
    // Searches only the length units copied from the file, not the terminator set at index length.
    if (wmemchr(wide.Data(), L'\0', static_cast<size_t>(length)))
        return ERROR_NO_UNICODE_TRANSLATION;
    return text->Assign(wide.Data(), length) ? 0 : ERROR_NOT_ENOUGH_MEMORY;
}

DWORD DecodeUtf8(const unsigned char* bytes, DWORD count, StringBuffer* text)
{
    // A zero inside the text would end it early, silently dropping the rest.
    if (memchr(bytes, 0, count))
        return ERROR_NO_UNICODE_TRANSLATION;
    const char* utf8 = reinterpret_cast<const char*>(bytes);
    // The first call measures and the second fills; MB_ERR_INVALID_CHARS makes a bad sequence fail
    // with 0 instead of becoming a replacement character.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(count), nullptr, 0);
    if (length <= 0)
        return ERROR_NO_UNICODE_TRANSLATION;
    GrowArrayOf<wchar_t> wide(length + 1);
    if (!wide.SetAt(length, L'\0'))
        return ERROR_NOT_ENOUGH_MEMORY;
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(count), wide.Data(), length);
    return text->Assign(wide.Data(), length) ? 0 : ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace

DWORD ReadWholeFile(const wchar_t* path, DWORD maxBytes, ByteBuffer* bytes, DWORD* count)
{
    *count = 0;
    // FILE_SHARE_WRITE lets the file be read while another process holds it open for writing.
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return GetLastError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size))
        return GetLastError();
    // The limit below 0x7FFFFFFF keeps total + 1 inside an int for EnsureSize; with maxBytes 0
    // every non-empty file is too large.
    if (size.QuadPart > static_cast<LONGLONG>(maxBytes) || size.QuadPart >= 0x7FFFFFFF)
        return ERROR_FILE_TOO_LARGE;
    const DWORD total = static_cast<DWORD>(size.QuadPart);
    if (!bytes->EnsureSize(static_cast<int>(total) + 1))
        return ERROR_NOT_ENOUGH_MEMORY;
    unsigned char* data = static_cast<unsigned char*>(bytes->Data());
    DWORD used = 0;
    // ReadFile may return fewer bytes than asked, so reading repeats until total is reached or the
    // file ends.
    while (used < total) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), data + used, total - used, &read, nullptr))
            return GetLastError();
        if (read == 0)
            break;  // the file shrank meanwhile: what is there is the file
        used += read;
    }
    *count = used;
    return 0;
}

DWORD DecodeText(const unsigned char* bytes, DWORD count, StringBuffer* text)
{
    // FF FE marks UTF-16 little-endian; only the bytes after the mark are decoded.
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return DecodeUtf16(bytes + 2, count - 2, text);
    // UTF-16 big-endian has a mark of its own and is no UTF-8.
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return ERROR_NO_UNICODE_TRANSLATION;
    // The UTF-8 mark is dropped, and the bytes after it are decoded as UTF-8 just like a file
    // without one.
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        count -= 3;
    }
    // MultiByteToWideChar returns 0 for no input, which DecodeUtf8 would report as invalid, so an
    // empty text is assigned here.
    if (count == 0)
        return text->Assign(L"") ? 0 : ERROR_NOT_ENOUGH_MEMORY;
    return DecodeUtf8(bytes, count, text);
}

DWORD ReadTextFile(const wchar_t* path, DWORD maxBytes, StringBuffer* text)
{
    ByteBuffer bytes;
    DWORD count = 0;
    const DWORD error = ReadWholeFile(path, maxBytes, &bytes, &count);
    if (error != 0)
        return error;
    // count, not the buffer's size, is the number of bytes read.
    return DecodeText(static_cast<const unsigned char*>(bytes.Data()), count, text);
}
