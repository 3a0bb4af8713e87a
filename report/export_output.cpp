#include "report/export_output.h"

#include <wchar.h>

namespace {

// No code page needs more than 4 bytes for one UTF-16 unit.
constexpr int kMaxBytesPerUnit = 4;
constexpr int kUnitsPerPiece = kConversionBytes / kMaxBytesPerUnit;

} // namespace

int WriteAllBytes(HANDLE file, const void* bytes, DWORD count)
{
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(file, at, count, &written, nullptr))
            return 0;
        // A pipe may take less than offered; nothing taken at all is a failure.
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return 0;
        }
        at += written;
        count -= written;
    }
    return 1;
}

int WriteEncodedText(HANDLE file, ExportEncoding encoding, const wchar_t* text, int length)
{
    if (!text)
        text = L"";
    if (length < 0)
        length = static_cast<int>(wcslen(text));
    if (encoding.wide && !encoding.utf8) {
        // Windows is little-endian: UTF-16LE is the characters as they are.
        return WriteAllBytes(file, text, static_cast<DWORD>(length) * sizeof(wchar_t));
    }
    const UINT codePage = encoding.wide ? CP_UTF8 : CP_ACP;
    char converted[kConversionBytes];
    while (length > 0) {
        int units = length < kUnitsPerPiece ? length : kUnitsPerPiece;
        // Keep a pair together; its low half starts the next piece.
        if (units < length && IS_HIGH_SURROGATE(text[units - 1]))
            --units;
        const int bytes = WideCharToMultiByte(codePage, 0, text, units, converted, kConversionBytes, nullptr, nullptr);
        if (bytes <= 0 || !WriteAllBytes(file, converted, static_cast<DWORD>(bytes)))
            return 0;
        text += units;
        length -= units;
    }
    return 1;
}

int WriteByteOrderMark(HANDLE file, ExportEncoding encoding)
{
    static const unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
    static const unsigned char kUtf16Mark[] = {0xFF, 0xFE};
    if (!encoding.wide)
        return 1;
    if (encoding.utf8)
        return WriteAllBytes(file, kUtf8Mark, sizeof(kUtf8Mark));
    return WriteAllBytes(file, kUtf16Mark, sizeof(kUtf16Mark));
}

int ExportOutput::Open(const wchar_t* path)
{
    Close();
    if (!path || !path[0]) {
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        // A GUI process started without redirection has no standard output.
        if (out == nullptr || out == INVALID_HANDLE_VALUE) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        handle_ = out;
        owned_ = false;
        return 1;
    }
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    handle_ = file;
    owned_ = true;
    return 1;
}

void ExportOutput::Close()
{
    if (owned_ && handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    owned_ = false;
}
