/*
 * Writes export bytes to a file or standard output through ExportOutput's 64 KiB buffer,
 * converting text to UTF-16LE, UTF-8 or the ANSI code page on the way. Open or Attach sets the
 * handle, and the Write methods fill the buffer and flush it when it is full. Flush must be called
 * at the end before Close, which discards anything still buffered. failure_ is shared by every
 * write: once Fail sets it, every later call returns it without writing. The free functions wrap a
 * temporary attached ExportOutput that is flushed straight after its one write.
 */
#include "report/export_output.h"

#include <string.h>
#include <wchar.h>

namespace {

// No code page needs more than 4 bytes for one UTF-16 unit.
constexpr int kMaxBytesPerUnit = 4;
// 16384 units per piece: even at 4 bytes each, a piece fits an empty buffer.
constexpr int kUnitsPerPiece = static_cast<int>(kExportBufferBytes) / kMaxBytesPerUnit;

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
    // The temporary output is attached, not opened, so its destructor leaves the caller's handle
    // open; the Flush sends the converted bytes at once.
    ExportOutput output;
    output.Attach(file);
    return output.WriteText(encoding, text, length) && output.Flush();
}

int WriteByteOrderMark(HANDLE file, ExportEncoding encoding)
{
    ExportOutput output;
    output.Attach(file);
    return output.WriteByteOrderMark(encoding) && output.Flush();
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
        Attach(out);
        return 1;
    }
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    Attach(file);
    // Set after Attach, because the Close inside Attach clears owned_; only a file opened here is
    // closed later.
    owned_ = true;
    return 1;
}

void ExportOutput::Attach(HANDLE handle)
{
    Close();
    handle_ = handle;
}

void ExportOutput::Close()
{
    // Resetting failure_ and used_ drops any buffered bytes and any earlier failure, so a reused
    // object starts with nothing pending.
    if (owned_ && handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    owned_ = false;
    failure_ = 0;
    used_ = 0;
}

int ExportOutput::Fail(DWORD code)
{
    // A zero code becomes ERROR_WRITE_FAULT so that failure_ stays non-zero and every later call
    // keeps failing.
    failure_ = code ? code : ERROR_WRITE_FAULT;
    SetLastError(failure_);
    return 0;
}

int ExportOutput::Flush()
{
    if (failure_)
        return Fail(failure_);
    const DWORD count = used_;
    // used_ is cleared before writing, so a failed write does not leave the same bytes to be sent
    // again.
    used_ = 0;
    if (count > 0 && !WriteAllBytes(handle_, buffer_, count))
        return Fail(GetLastError());
    return 1;
}

int ExportOutput::Write(const void* bytes, DWORD count)
{
    if (failure_)
        return Fail(failure_);
    // With used_ 60000 and count 10000 the buffer is flushed and the bytes copied in; with count
    // 100000 it is flushed and the bytes written directly, so the byte order is kept.
    if (count > kExportBufferBytes - used_ && !Flush())
        return 0;
    // What the buffer cannot hold goes out at once.
    if (count > kExportBufferBytes) {
        if (!WriteAllBytes(handle_, bytes, count))
            return Fail(GetLastError());
        return 1;
    }
    memcpy(buffer_ + used_, bytes, count);
    used_ += count;
    return 1;
}

int ExportOutput::WriteText(ExportEncoding encoding, const wchar_t* text, int length)
{
    if (!text)
        text = L"";
    if (length < 0)
        length = static_cast<int>(wcslen(text));
    if (encoding.wide && !encoding.utf8) {
        // Windows is little-endian: UTF-16LE is the characters as they are.
        return Write(text, static_cast<DWORD>(length) * sizeof(wchar_t));
    }
    return WriteConverted(encoding.wide ? CP_UTF8 : CP_ACP, text, length);
}

// Converts straight into the buffer, a piece at a time.
int ExportOutput::WriteConverted(UINT codePage, const wchar_t* text, int length)
{
    if (failure_)
        return Fail(failure_);
    while (length > 0) {
        // With 20000 units the first piece is 16384 units, or 16383 when unit 16383 is a high
        // surrogate.
        int units = length < kUnitsPerPiece ? length : kUnitsPerPiece;
        // Keep a pair together; its low half starts the next piece.
        if (units < length && IS_HIGH_SURROGATE(text[units - 1]))
            --units;
        // Flushes when the piece's worst case of 4 bytes per unit might not fit, so
        // WideCharToMultiByte always has room for the whole piece.
        if (static_cast<DWORD>(units) * kMaxBytesPerUnit > kExportBufferBytes - used_ && !Flush())
            return 0;
        const int bytes = WideCharToMultiByte(codePage, 0, text, units, reinterpret_cast<char*>(buffer_ + used_),
                                              static_cast<int>(kExportBufferBytes - used_), nullptr, nullptr);
        // A conversion error, shown by a zero result, fails the output with the system's code.
        if (bytes <= 0)
            return Fail(GetLastError());
        used_ += static_cast<DWORD>(bytes);
        text += units;
        length -= units;
    }
    return 1;
}

int ExportOutput::WriteByteOrderMark(ExportEncoding encoding)
{
    static const unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
    static const unsigned char kUtf16Mark[] = {0xFF, 0xFE};
    // No mark for the ANSI code page or when mark is false, and that counts as success.
    if (!encoding.wide || !encoding.mark)
        return 1;
    if (encoding.utf8)
        return Write(kUtf8Mark, sizeof(kUtf8Mark));
    return Write(kUtf16Mark, sizeof(kUtf16Mark));
}
