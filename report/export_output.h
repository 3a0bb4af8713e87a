// The output of one export, a created file or standard output, and the
// writing of text in UTF-16 little-endian, UTF-8 or the system's ANSI code
// page.
#pragma once

#include <windows.h>

#include "report/report_model.h"

// Values of the SaveFileEncoeding option.
enum SaveFileEncodingChoice {
    kSaveEncodingDefault = 0,
    kSaveEncodingAnsi = 1,
    kSaveEncodingUtf16 = 2,
    kSaveEncodingUtf8 = 3,
    // The command line's utf8nobom: what JSON readers and RFC 8259 ask for.
    kSaveEncodingUtf8NoBom = 4,
};

// wide: UTF-16 or UTF-8, each with its byte-order mark unless mark is
// false; utf8: UTF-8 rather than UTF-16. Neither: the system's ANSI code
// page, without a mark.
struct ExportEncoding {
    bool wide;
    bool utf8;
    bool mark = true;
};

// Default (and any unknown value) is UTF-8 for comma-delimited files, which
// spreadsheets open directly, and UTF-16 for every other format.
inline ExportEncoding ChooseExportEncoding(int saveFileEncoding, int format)
{
    switch (saveFileEncoding) {
    case kSaveEncodingAnsi:
        return {false, false};
    case kSaveEncodingUtf16:
        return {true, false};
    case kSaveEncodingUtf8:
        return {true, true};
    case kSaveEncodingUtf8NoBom:
        return {true, true, false};
    default:
        return {true, format == kFormatCommaDelimited};
    }
}

// Bytes of the output buffer: every export writes through it, so a file
// gets one WriteFile per 64 KiB rather than one per row.
constexpr DWORD kExportBufferBytes = 65536;

// Writes length characters of text (-1: up to its terminator) to file at
// once, unbuffered. Texts of any length are written whole; a surrogate pair
// is never split. Returns 0 with the last error set when a write fails.
int WriteEncodedText(HANDLE file, ExportEncoding encoding, const wchar_t* text, int length = -1);

// EF BB BF for UTF-8, FF FE for UTF-16, nothing for ANSI or without a mark;
// unbuffered.
int WriteByteOrderMark(HANDLE file, ExportEncoding encoding);

// Every byte, however many calls WriteFile needs for them.
int WriteAllBytes(HANDLE file, const void* bytes, DWORD count);

// A file created for the export, or standard output, which is never closed,
// written through a buffer. Every write returns 0 with the last error set
// when it fails; after a failed write every later one fails with the same
// code without writing, so a file never gets a gap in its middle.
class ExportOutput {
public:
    ExportOutput() = default;
    ~ExportOutput() { Close(); }
    ExportOutput(const ExportOutput&) = delete;
    ExportOutput& operator=(const ExportOutput&) = delete;

    // A non-empty path is created (an existing file replaced) for writing,
    // readers allowed; an empty or null path selects standard output.
    // Returns 0 with the last error set when there is no usable handle.
    int Open(const wchar_t* path);
    // Writes to a handle the caller keeps open.
    void Attach(HANDLE handle);
    // Closes the file without writing what is still buffered: call Flush
    // first to learn whether everything arrived.
    void Close();

    int Write(const void* bytes, DWORD count);
    int WriteText(ExportEncoding encoding, const wchar_t* text, int length = -1);
    int WriteByteOrderMark(ExportEncoding encoding);
    // Writes out what is buffered.
    int Flush();

    HANDLE Handle() const { return handle_; }

private:
    int Fail(DWORD code);
    int WriteConverted(UINT codePage, const wchar_t* text, int length);

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool owned_ = false;
    DWORD failure_ = 0;
    DWORD used_ = 0;
    unsigned char buffer_[kExportBufferBytes];
};
