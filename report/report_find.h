// Find in a report: the system's modeless Find dialog and the row search
// behind its Find Next.
#pragma once

#include "report/report_view.h"

// Answers whether a row matches; the row search asks it once per probed row.
typedef bool (*RowMatcher)(int row, void* context);

// The row the next Find Next lands on, or -1. firstSelected is the first
// selected row (-1 when none). The search starts one row past it in the
// direction given (row 0 in both directions when nothing is selected), runs
// to the end of the list, wraps once and covers the whole list again, so
// the selected row itself is reached only after the wrap.
int FindNextMatchingRow(int rowCount, int firstSelected, bool down, RowMatcher matches, void* context);

// Opens the Find dialog for report owned by owner, Flags reset to FR_DOWN
// and the last search text kept. Returns the dialog, or null when it could
// not be created.
HWND OpenReportFindDialog(ReportView& report, HWND owner);

// One Find Next over the rows of report in display order: the found row
// becomes the only selected row, focused and scrolled into view. Nothing
// changes when no row matches.
bool FindNextInReport(ReportView& report, const FINDREPLACEW* findInfo);
