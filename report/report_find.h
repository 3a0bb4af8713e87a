// The row search behind Find Next; the dialog and the list it searches are
// the list binding's (report/report_list.h).
#pragma once


// Answers whether a row matches; the row search asks it once per probed row.
typedef bool (*RowMatcher)(int row, void* context);

// The row the next Find Next lands on, or -1. firstSelected is the first
// selected row (-1 when none). The search starts one row past it in the
// direction given (row 0 in both directions when nothing is selected), runs
// to the end of the list, wraps once and covers the whole list again, so
// the selected row itself is reached only after the wrap.
int FindNextMatchingRow(int rowCount, int firstSelected, bool down, RowMatcher matches, void* context);
