// The item writers of the eight export formats, shared by the export loops
// (report/writers.cpp) and the markup writers (report/markup_writers.cpp).
// Each builds the item's whole text and writes it with one WriteText, so an
// item is complete or reported as failed.
#pragma once

#include <windows.h>

#include "report/report_model.h"
#include "util/containers.h"

// Growth step of the line buffers: one item of a wide report fits a few steps.
constexpr int kLineBufferStep = 4096;

// Text of the cell in work buffer 0 (or held by the item); never null. Its
// plain form when the report writes plain values.
const wchar_t* ExportCellText(ReportModel& report, const ReportItem* item, int column);

// Appends a line of 50 "=".
int AppendRule(StringBuffer* out);

// Writes text when it was built completely; otherwise fails with
// ERROR_NOT_ENOUGH_MEMORY and writes nothing.
int WriteBuiltText(ReportModel& report, ExportOutput& file, const StringBuffer& text, bool built);

// Plain-text formats (1 to 4).
int WriteTextBlock(ReportModel& report, ExportOutput& file, const ReportItem* item);
int WriteTabLine(ReportModel& report, ExportOutput& file, const ReportItem* item);
int WriteTabularLine(ReportModel& report, ExportOutput& file, const ReportItem* item);
int WriteCommaLine(ReportModel& report, ExportOutput& file, const ReportItem* item);
// The title line of the tab- and comma-delimited formats.
int WriteTitleLine(ReportModel& report, ExportOutput& file, int format);

// Markup formats (5 to 8).
int WriteHtmlRow(ReportModel& report, ExportOutput& file, const ReportItem* item);
int WriteHtmlTable(ReportModel& report, ExportOutput& file, const ReportItem* item);
int WriteXmlItem(ReportModel& report, ExportOutput& file, const ReportItem* item);
// firstObject: no object was written before it in this export.
int WriteJsonItem(ReportModel& report, ExportOutput& file, const ReportItem* item, bool firstObject);
