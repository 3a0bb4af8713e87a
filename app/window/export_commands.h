// The pieces of the Save, Copy and HTML Report commands that work without
// the main window: the Save As filter list, the Save As dialog, the export
// with its error box and the clipboard transfer.
#pragma once

#include <windows.h>

#include "app/shell/file_dialog.h"
#include "report/ui/report_list.h"

// The Save As filter list; an entry's 1-based position is the ExportFormat
// it writes.
constexpr int kSaveFilterCount = 8;
extern const FileFilter kSaveFilters[kSaveFilterCount];

// The Save As dialog for the eight export formats. *filterIndex selects the
// preset entry (0: the first) and receives the chosen one; path (MAX_PATH
// units) receives the chosen file. False, nothing changed, on cancel.
bool ChooseSaveFile(HWND owner, int* filterIndex, wchar_t* path);

// Writes the listed (or the selected) rows of report to path in format with
// the given output encoding; on failure shows the error box owned by owner.
// Returns the writer's result.
int ExportToFile(ReportList& report, HWND owner, const wchar_t* path, int format, bool noBom, bool selectedOnly,
                 int encoding);

// Opens the clipboard for owner, waiting a moment when another program
// holds it (clipboard viewers and synchronisers keep it open briefly).
// False with the last error set when it stays held.
bool OpenClipboardPatiently(HWND owner);

// With the clipboard open: empties it and puts the UTF-16 text of the file
// at path on it as CF_UNICODETEXT. Returns 0 or the error code; always
// closes the clipboard.
DWORD PutFileOnClipboard(const wchar_t* path);

// The selected rows of report as tab-delimited Unicode text on the
// clipboard, owned by owner, through a temporary file that is removed in
// every case. Errors are shown in the error box. True on success.
bool CopyRowsToClipboard(ReportList& report, HWND owner);

// An HTML report of all rows or the selected rows written to reportPath and
// opened with the shell. An empty reportPath (the folder's path was too
// long for the file name) is reported with the error box for
// ERROR_FILENAME_EXCED_RANGE rather than ignored. True when the report was
// written.
bool WriteAndOpenHtmlReport(ReportList& report, HWND owner, const wchar_t* reportPath, bool selectedOnly,
                            int encoding);
