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

HWND OpenReportFindDialog(ReportView& report, HWND owner)
{
    FINDREPLACEW& record = report.findRecord;
    record = FINDREPLACEW{};
    record.lStructSize = sizeof(FINDREPLACEW);
    record.hwndOwner = owner;
    record.hInstance = GetModuleHandleW(nullptr);
    // Down preset; Match case and whole-cell cleared on every opening.
    record.Flags = FR_DOWN;
    record.lpstrFindWhat = report.findText;
    record.wFindWhatLen = 255;
    return FindTextW(&record);
}

namespace {

struct RowProbe {
    ReportView* report;
    const FINDREPLACEW* findInfo;
};

bool RowMatchesFind(int row, void* context)
{
    RowProbe* probe = static_cast<RowProbe*>(context);
    ReportItem* item = nullptr;
    if (!probe->report->RowItem(row, &item))
        return false;
    return probe->report->ItemMatchesFind(item, probe->findInfo) != 0;
}

}  // namespace

bool FindNextInReport(ReportView& report, const FINDREPLACEW* findInfo)
{
    HWND list = report.ListView();
    if (!list || !findInfo)
        return false;
    const int first = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    RowProbe probe = {&report, findInfo};
    const int row = FindNextMatchingRow(report.RowCount(), first, (findInfo->Flags & FR_DOWN) != 0,
                                        RowMatchesFind, &probe);
    if (row < 0)
        return false;
    report.SetRowState(-1, 0, LVIS_SELECTED);
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    report.SetRowState(row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    return true;
}
