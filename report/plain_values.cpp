/*
 * Turns one report cell into its plain form for exports. PlainCellOf picks the form from the
 * column's kind: text columns are read through CellText, and every other kind through CellValue.
 * FormatIsoTime renders time values into the caller's buffer.
 */
#include "report/plain_values.h"

#include <windows.h>
#include <wchar.h>

namespace {

PlainCell Empty(bool quoted)
{
    return {L"", true, quoted};
}

}  // namespace

void FormatIsoTime(uint64_t fileTime, wchar_t* out)
{
    out[0] = L'\0';
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(fileTime);
    time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    SYSTEMTIME utc;
    if (fileTime == 0 || !FileTimeToSystemTime(&time, &utc) || utc.wYear <= 1000)
        return;
    // Writing at most kIsoTimeChars - 1 characters and then terminating the last slot keeps out
    // terminated even if _snwprintf truncates. The 20 characters of a time fit with room to spare.
    _snwprintf(out, kIsoTimeChars - 1, L"%04u-%02u-%02uT%02u:%02u:%02uZ", utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
               utc.wMinute, utc.wSecond);
    out[kIsoTimeChars - 1] = L'\0';
}

PlainCell PlainCellOf(const ReportModel& report, const ReportItem* item, int column, wchar_t* buffer)
{
    const int kind = report.Column(column).kind;
    if (kind == kColumnText) {
        const wchar_t* text = report.CellText(item, column, buffer);
        return text[0] ? PlainCell{text, false, true} : Empty(true);
    }
    int64_t value = 0;
    // A missing value is quoted only in time columns, whose filled cells are strings.
    if (!report.CellValue(item, column, &value))
        return Empty(kind == kColumnTime);
    switch (kind) {
    case kColumnTime:
        FormatIsoTime(static_cast<uint64_t>(value), buffer);
        return buffer[0] ? PlainCell{buffer, false, true} : Empty(true);
    case kColumnYesNo:
        return {value ? L"true" : L"false", false, false};
    default:
        break;
    }
    // Sizes, counts, spans and percents are written as the bare decimal value, unquoted. For
    // example, a 1.5 KB size column gives 1536.
    _snwprintf(buffer, kReportTextChars - 1, L"%I64d", static_cast<long long>(value));
    buffer[kReportTextChars - 1] = L'\0';
    return {buffer, false, false};
}
