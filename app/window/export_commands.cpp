/*
 * Carries out the Save, Copy and HTML report commands for a ReportList. Each of them writes
 * through ExportToFile, which sets the model's output encoding, shows the wait cursor and calls
 * SaveRows. SaveRows writes through the list's own SaveToFile unless the model assigns export
 * groups; in that case it sorts the rows by group and then by position, and the model writes them.
 * Copy first exports the selected rows as tab-delimited text to a temporary file. It then reads
 * that file into a movable global block, which becomes the clipboard's CF_UNICODETEXT.
 * OpenClipboardPatiently must succeed before PutFileOnClipboard, which closes the clipboard
 * itself.
 */
#include "app/window/export_commands.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/window/main_window.h"
#include "app/shell/shell_open.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/errors.h"
#include "util/strings.h"

// Two entries share *.txt and two share *.htm;*.html, so the extension of the chosen file cannot
// tell the format apart; only the filter index can.
const FileFilter kSaveFilters[kSaveFilterCount] = {
    {IDS_FILTER_TEXT, L"*.txt"},
    {IDS_FILTER_TAB, L"*.txt"},
    {IDS_FILTER_TABULAR, L"*.txt"},
    {IDS_FILTER_COMMA, L"*.csv"},
    {IDS_FILTER_HTML_HORIZONTAL, L"*.htm;*.html"},
    {IDS_FILTER_HTML_VERTICAL, L"*.htm;*.html"},
    {IDS_FILTER_XML, L"*.xml"},
    {IDS_FILTER_JSON, L"*.json"},
};

namespace {

constexpr int kTempPathChars = MAX_PATH;

}  // namespace

bool ChooseSaveFile(HWND owner, int* filterIndex, wchar_t* path)
{
    FileDialogRequest request = {true, kSaveFilters, kSaveFilterCount, *filterIndex, Text(IDS_SAVE_TITLE), L"txt"};
    if (!ChooseFile(owner, &request, path))
        return false;
    *filterIndex = request.filterIndex;
    return true;
}

namespace {

// One row to export, with its sort key: the model's export group first, then its position in the
// walk that collected it.
struct GroupedRow {
    int group;
    int row;
    const ReportItem* item;
};

// Sorts by group, then by position. Positions are unique within one walk, so no two keys tie and
// qsort's lack of stability does not matter. Example: groups {1,0,1} at positions {0,1,2} come out
// as positions 1, 0, 2.
int CompareGroupedRows(const void* a, const void* b)
{
    const GroupedRow& x = *static_cast<const GroupedRow*>(a);
    const GroupedRow& y = *static_cast<const GroupedRow*>(b);
    if (x.group != y.group)
        return x.group < y.group ? -1 : 1;
    return x.row < y.row ? -1 : (x.row > y.row ? 1 : 0);
}

// Hands the sorted rows to the writer one at a time and returns nullptr after the last. It holds a
// reference to the array, which must outlive it. next_ only grows, so a second pass yields
// nothing.
class GroupedItems : public ExportItems {
public:
    explicit GroupedItems(GrowArrayOf<GroupedRow>& rows) : rows_(rows) {}
    const ReportItem* Next() override { return next_ < rows_.Count() ? rows_.At(next_++)->item : nullptr; }

private:
    GrowArrayOf<GroupedRow>& rows_;
    int next_ = 0;
};

// The rows as the model groups them for an export (the computers of a list
// of several, each computer's rows together); the list's order otherwise.
int SaveRows(ReportList& report, const wchar_t* path, int format, bool noBom, bool selectedOnly)
{
    ReportModel& model = report.Model();
    GrowArrayOf<GroupedRow> rows(1024);
    bool grouped = false;
    // Cursor passed to NextSelectedItem, starting at -1.
    int row = -1;
    for (int index = 0;; ++index) {
        ReportItem* item = nullptr;
        if (selectedOnly) {
            item = report.NextSelectedItem(&row);
            if (!item)
                break;
        } else {
            if (index >= report.RowCount())
                break;
            report.RowItem(index, &item);
            // Rows with no item are skipped, but index still counts them.
            if (!item)
                continue;
        }
        const int group = model.ExportGroup(item);
        // A negative group means ungrouped; a single row with a group of zero or more switches the
        // export to the grouped writer.
        grouped = grouped || group >= 0;
        // If the array cannot grow, the rows collected so far are dropped and the list writes
        // everything in its own order.
        if (!rows.Append({group, index, item}))
            return report.SaveToFile(path, format, noBom, selectedOnly);
    }
    if (!grouped)
        return report.SaveToFile(path, format, noBom, selectedOnly);
    // The sort keeps each group's rows together and keeps their walk order within the group.
    qsort(rows.Data(), static_cast<size_t>(rows.Count()), sizeof(GroupedRow), &CompareGroupedRows);
    GroupedItems items(rows);
    return model.WriteItems(path, format, noBom, items);
}

}  // namespace

int ExportToFile(ReportList& report, HWND owner, const wchar_t* path, int format, bool noBom, bool selectedOnly,
                 int encoding)
{
    // Set before the write so that the writer uses this encoding.
    report.Model().SetSaveFileEncoding(encoding);
    HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const int result = SaveRows(report, path, format, noBom, selectedOnly);
    // The cursor is restored before any error box appears, so the box does not show the wait
    // cursor.
    SetCursor(previousCursor);
    if (!result)
        ShowErrorBox(owner, 0);
    return result;
}

bool OpenClipboardPatiently(HWND owner)
{
    // Eleven attempts with ten 25 ms waits between them, so the function gives up after about 250
    // ms.
    for (int attempt = 0;; ++attempt) {
        if (OpenClipboard(owner))
            return true;
        if (attempt == 10)
            return false;
        Sleep(25);
    }
}

DWORD PutFileOnClipboard(const wchar_t* path)
{
    // Emptied first, so a failure below leaves an empty clipboard rather than the previous
    // contents.
    EmptyClipboard();
    DWORD error = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
    } else {
        const DWORD size = GetFileSize(file, nullptr);
        // Two bytes beyond the file size hold a UTF-16 terminator. A failed size query produces no
        // block.
        HGLOBAL memory = size == INVALID_FILE_SIZE ? nullptr : GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 2);
        BYTE* bytes = memory ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
        DWORD read = 0;
        if (!bytes || !ReadFile(file, bytes, size, &read, nullptr)) {
            error = GetLastError();
            // A lock or read failure may leave no error code, so a zero becomes a memory error to
            // keep the result non-zero.
            if (error == 0)
                error = ERROR_NOT_ENOUGH_MEMORY;
            if (bytes)
                GlobalUnlock(memory);
            // Not handed to the clipboard, so still ours to free.
            if (memory)
                GlobalFree(memory);
        } else {
            // A file that shrank meanwhile ends at what was read.
            const DWORD end = read & ~1u;
            // The read count is rounded down to whole UTF-16 units. Example: a read of 7 bytes
            // gives end 6, so bytes 6 and 7 become the terminator, which always lies within the
            // size+2 block.
            bytes[end] = 0;
            bytes[end + 1] = 0;
            GlobalUnlock(memory);
            // On success the clipboard owns the block, which is why it is freed only when
            // SetClipboardData fails.
            if (!SetClipboardData(CF_UNICODETEXT, memory)) {
                error = GetLastError();
                GlobalFree(memory);
            }
        }
        CloseHandle(file);
    }
    CloseClipboard();
    return error;
}

bool CopyRowsToClipboard(ReportList& report, HWND owner)
{
    wchar_t folder[kTempPathChars];
    // If no temp folder is available, the Windows folder takes its place.
    if (GetTempPathW(kTempPathChars, folder) == 0)
        GetWindowsDirectoryW(folder, kTempPathChars);
    wchar_t tempFile[MAX_PATH];
    // With a unique value of 0, GetTempFileNameW creates an empty file, so every later path must
    // delete it.
    if (!GetTempFileNameW(folder, L"cp", 0, tempFile)) {
        ShowErrorBox(owner, 0);
        return false;
    }
    // Selected rows only, tab-delimited, with no BOM. ExportToFile has already shown its error
    // box, so only the file is removed here.
    if (!ExportToFile(report, owner, tempFile, kFormatTabDelimited, true, true, 2)) {
        DeleteFileW(tempFile);
        return false;
    }
    DWORD error = 0;
    // The error comes from the last OpenClipboard attempt.
    if (!OpenClipboardPatiently(owner))
        error = GetLastError();
    else
        error = PutFileOnClipboard(tempFile);
    if (error)
        ShowErrorBox(owner, error);
    DeleteFileW(tempFile);
    return error == 0;
}

bool WriteAndOpenHtmlReport(ReportList& report, HWND owner, const wchar_t* reportPath, bool selectedOnly,
                            int encoding)
{
    // The path is empty only when the folder's name left no room for the
    // file name; saying so beats a command that silently does nothing.
    if (!reportPath || !reportPath[0]) {
        ShowErrorBox(owner, ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    // Written with a BOM.
    if (!ExportToFile(report, owner, reportPath, kFormatHtmlHorizontal, false, selectedOnly, encoding))
        return false;
    // A missing handler for .html is not reported; the file stays.
    OpenWithShell(owner, reportPath);
    // True even when the shell could not open the file.
    return true;
}

// ---- Main window commands -------------------------------------------------------

void MainWindow::SaveSelectedItems()
{
    // The preset comes from the settings and is stored back only when the dialog is confirmed.
    int filterIndex = settings_.saveFilterIndex;
    wchar_t path[MAX_PATH];
    if (!ChooseSaveFile(Handle(), &filterIndex, path))
        return;
    settings_.saveFilterIndex = filterIndex;
    // Index 0 comes back only from a dialog that kept no choice: the first entry.
    int format = filterIndex;
    if (format < kFormatText || format > kFormatJson)
        format = kFormatText;
    // Only the selected rows, written with a BOM, in the saved encoding.
    ExportToFile(channelList_, Handle(), path, format, false, true, settings_.saveFileEncoding);
}

void MainWindow::CopySelectedItems()
{
    CopyRowsToClipboard(channelList_, Handle());
}

void MainWindow::ShowHtmlReport(bool selectedOnly)
{
    // reportFilePath_ may be empty; WriteAndOpenHtmlReport reports that case.
    WriteAndOpenHtmlReport(channelList_, Handle(), reportFilePath_, selectedOnly, settings_.saveFileEncoding);
}
