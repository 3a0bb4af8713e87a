/*
 * Opens at most one modeless Find dialog and handles the registered message it sends. dialog_
 * stays set until the dialog reports that it has closed, and until then Open does nothing.
 * Register must run first, since message_ is 0 until then and OnMessage declines every message.
 */
#include "app/window/list_find.h"

#include "report/ui/report_list.h"

void ListFind::Open(ReportList& list, HWND owner)
{
    if (dialog_)
        return;
    dialog_ = OpenReportFindDialog(list, owner);
}

bool ListFind::OnMessage(UINT message, LPARAM lParam, ReportList& list)
{
    if (message_ == 0 || message != message_)
        return false;
    FINDREPLACEW* find = reinterpret_cast<FINDREPLACEW*>(lParam);
    if (!find)
        return true;
    if (find->Flags & FR_FINDNEXT) {
        FindNextInReport(list, find);
    } else if (find->Flags & FR_DIALOGTERM) {
        // Clearing dialog_ here lets the next Open create a dialog again.
        dialog_ = nullptr;
        list.SetFocus();
    }
    return true;
}
