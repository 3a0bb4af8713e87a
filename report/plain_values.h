// The plain form of a cell, for programs rather than people: numbers without
// grouping or unit, sizes in bytes, times in ISO 8601 UTC, spans in seconds,
// yes and no as true and false (ReportModel::plainValues). Which form a cell
// takes is its column's ColumnKind.
#pragma once

#include <stdint.h>

#include "report/report_model.h"

struct PlainCell {
    const wchar_t* text;  // never null; "" for an empty cell
    bool empty;           // no value at all: JSON writes null
    bool quoted;          // JSON writes it as a string, not a number or literal
};

// The cell's plain form; buffer holds kReportTextChars characters.
PlainCell PlainCellOf(const ReportModel& report, const ReportItem* item, int column, wchar_t* buffer);

// Characters of an ISO 8601 time with its terminator.
constexpr int kIsoTimeChars = 24;

// "YYYY-MM-DDTHH:MM:SSZ" of a FILETIME in UTC into out (kIsoTimeChars); ""
// for the times a cell leaves empty: zero, no calendar date, a year up to 1000.
void FormatIsoTime(uint64_t fileTime, wchar_t* out);
