// What a command-line run writes besides the export: translated messages on
// standard error, the change lines on standard output, the usage text.
#pragma once

#include <windows.h>

#include "report/export_output.h"
#include "util/containers.h"

// The translated text format with up to two texts filled in, cut at 1023
// characters; and the same as a line on standard error.
void FormatTextOf(int format, const wchar_t* first, const wchar_t* second, StringBuffer* out);
void WriteErrorTextOf(int format, const wchar_t* first, const wchar_t* second = L"");

// Whether the process has a standard handle which (STD_OUTPUT_HANDLE, ...).
bool HasStandardHandle(DWORD which);

// "Error N: text" for a failure that ends the run, or with a path
// 'Cannot write "PATH": Error N: text': a line on standard error when there
// is one, else the error box, so that a script never waits for a click that
// does not come.
void ReportRunFailure(DWORD code, const wchar_t* path = nullptr);

// The lines of standard output that come before an export. An export to
// standard output follows them in its own encoding, so they are written in
// it too, after one byte-order mark at the very start; otherwise they are
// UTF-8, as every other line of the program.
class OutputLines {
public:
    // exportEncoding: the encoding of an export to standard output, or null.
    explicit OutputLines(const ExportEncoding* exportEncoding);
    void Write(const wchar_t* line);
    // Whether the byte-order mark is out already: the export then writes none.
    bool MarkWritten() const { return markWritten_; }

private:
    bool shared_ = false;
    ExportEncoding encoding_ = {false, false};
    bool markWritten_ = false;
};

// The usage text: its heading and a line per switch of the switch table.
void BuildUsageText(StringBuffer* out);
