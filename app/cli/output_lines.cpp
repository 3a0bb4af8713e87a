/*
 * Formats translated messages and puts them on standard error, or in a message box when the
 * process has no standard error, so a failed run never waits unseen for a click. OutputLines
 * writes the lines that come before an export on standard output. When the export also goes there,
 * it switches to the export's encoding and writes that encoding's byte-order mark once.
 * BuildUsageText lays the switch table out as help text in two aligned columns.
 */
#include "app/cli/output_lines.h"

#include <stdio.h>

#include "app/cli/switch_table.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/errors.h"
#include "util/strings.h"

void FormatTextOf(int format, const wchar_t* first, const wchar_t* second, StringBuffer* out)
{
    wchar_t line[1024];
    // The count 1023 keeps the last slot for the terminator set below, because _snwprintf writes
    // none when it cuts a longer message.
    _snwprintf(line, 1023, Text(format), first, second);
    line[1023] = L'\0';
    out->Assign(line);
}

void WriteErrorTextOf(int format, const wchar_t* first, const wchar_t* second)
{
    StringBuffer line;
    FormatTextOf(format, first, second, &line);
    WriteErrorText(line.Value());
}

bool HasStandardHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void ReportRunFailure(DWORD code, const wchar_t* path)
{
    // Without a path, only the error's own line is shown, on standard error or in the box.
    if (!path || !path[0]) {
        if (HasStandardHandle(STD_ERROR_HANDLE))
            WriteErrorLine(code);
        else
            ShowErrorBox(nullptr, code);
        return;
    }
    // With a path, the error is put on one line so that it fits inside IDS_FILE_UNWRITABLE, which
    // takes the path first and the error second.
    wchar_t error[kErrorTextChars];
    FormatErrorOnOneLine(code, error, kErrorTextChars);
    StringBuffer line;
    FormatTextOf(IDS_FILE_UNWRITABLE, path, error, &line);
    if (HasStandardHandle(STD_ERROR_HANDLE))
        WriteErrorText(line.Value());
    else
        MessageBoxW(nullptr, line.Value(), Text(IDS_ERROR_CAPTION), MB_OK | MB_ICONWARNING);
}

OutputLines::OutputLines(const ExportEncoding* exportEncoding)
{
    // Null leaves shared_ false, so every Write goes through WriteOutputText unchanged.
    if (!exportEncoding)
        return;
    shared_ = true;
    encoding_ = *exportEncoding;
}

void OutputLines::Write(const wchar_t* line)
{
    if (!shared_) {
        WriteOutputText(line);
        return;
    }
    // With no standard output, the line is dropped instead of being shown elsewhere.
    if (!HasStandardHandle(STD_OUTPUT_HANDLE))
        return;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // The mark goes out only before the first line; MarkWritten then tells the export that follows
    // to write none.
    if (!markWritten_) {
        WriteByteOrderMark(out, encoding_);
        markWritten_ = true;
    }
    WriteEncodedText(out, encoding_, line);
    WriteEncodedText(out, encoding_, L"\r\n");
}

void BuildUsageText(StringBuffer* out)
{
    // Values line up in one column after the longest switch and its values.
    int width = 0;
    for (int i = 0; i < SwitchCount(); ++i) {
        const SwitchInfo& entry = SwitchAt(i);
        const int length = static_cast<int>(wcslen(entry.text) + 1 + wcslen(entry.syntax));
        if (length > width)
            width = length;
    }
    out->Assign(Text(IDS_USAGE));
    out->Append(L"\r\n\r\n");
    for (int i = 0; i < SwitchCount(); ++i) {
        const SwitchInfo& entry = SwitchAt(i);
        out->Append(L"  ");
        out->Append(entry.text);
        int length = static_cast<int>(wcslen(entry.text));
        if (entry.syntax[0]) {
            out->AppendChar(L' ');
            out->Append(entry.syntax);
            length += 1 + static_cast<int>(wcslen(entry.syntax));
        }
        // Pads to width + 2, so even the widest entry gets two blanks before its meaning. For
        // example, with a widest entry of 41, "/sort COLUMN" (12) gets 31 blanks.
        for (; length < width + 2; ++length)
            out->AppendChar(L' ');
        out->Append(Text(entry.meaning));
        out->Append(L"\r\n");
    }
}
