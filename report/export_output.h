// The output of one export, a created file or standard output, and the
// writing of text in UTF-16 little-endian, UTF-8 or the system's ANSI code
// page.
#pragma once

#include <windows.h>

#include "report/report_view.h"

// Values of the SaveFileEncoeding option.
enum SaveFileEncodingChoice {
    kSaveEncodingDefault = 0,
    kSaveEncodingAnsi = 1,
    kSaveEncodingUtf16 = 2,
    kSaveEncodingUtf8 = 3,
};

// wide: UTF-16 or UTF-8, each with its byte-order mark; utf8: UTF-8 rather
// than UTF-16. Neither: the system's ANSI code page, without a mark.
struct ExportEncoding {
    bool wide;
    bool utf8;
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
    default:
        return {true, format == kFormatCommaDelimited};
    }
}

// Bytes of the conversion buffer: UTF-8 and ANSI texts are converted and
// written in pieces of at most kConversionBytes / 4 characters.
constexpr int kConversionBytes = 32768;

// Writes length characters of text (-1: up to its terminator) to file.
// Texts of any length are written whole; a piece never ends inside a
// surrogate pair. Returns 0 with the last error set when a write fails.
int WriteEncodedText(HANDLE file, ExportEncoding encoding, const wchar_t* text, int length = -1);

// EF BB BF for UTF-8, FF FE for UTF-16, nothing for ANSI.
int WriteByteOrderMark(HANDLE file, ExportEncoding encoding);

// Every byte, however many calls WriteFile needs for them.
int WriteAllBytes(HANDLE file, const void* bytes, DWORD count);

// A file created for the export, or standard output, which is never closed.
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
    void Close();

    HANDLE Handle() const { return handle_; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool owned_ = false;
};
