#include "report/report_find.h"

int FindNextMatchingRow(int rowCount, int firstSelected, bool down, RowMatcher matches, void* context)
{
    if (rowCount <= 0)
        return -1;
    int row = 0;
    if (firstSelected >= 0)
        row = down ? firstSelected + 1 : firstSelected - 1;
    int wraps = 0;
    while (wraps <= 1) {
        // A start one past either end is not a row; the wrap skips it.
        if (row >= 0 && row < rowCount && matches(row, context))
            return row;
        if (down) {
            if (++row >= rowCount) {
                row = 0;
                ++wraps;
            }
        } else {
            if (--row < 0) {
                row = rowCount - 1;
                ++wraps;
            }
        }
    }
    return -1;
}
