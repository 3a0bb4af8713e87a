/*
 * Builds the filter text for the system's file dialogs and shows the Open or Save As dialog
 * described by a FileDialogRequest. The chosen filter index is handed back in the request for the
 * next call.
 */
#include "app/shell/file_dialog.h"

#include <stdio.h>
#include <string.h>

#include "settings/language_file.h"
#include "util/strings.h"

namespace {

constexpr int kDescriptionChars = 1024;

// Appends text and its terminating zero at *used; false when it does not fit.
bool AppendWithZero(wchar_t* out, int size, int* used, const wchar_t* text)
{
    const int length = lstrlenW(text);
    // The +1 counts the terminating zero. For example, with used 10, length 5 and size 16 the text
    // fits exactly.
    if (*used + length + 1 > size)
        return false;
    memcpy(out + *used, text, length * sizeof(wchar_t));
    *used += length;
    out[(*used)++] = L'\0';
    return true;
}

}  // namespace

int BuildFilterString(const FileFilter* entries, int count, wchar_t* out, int size)
{
    if (!out || size <= 0)
        return 0;
    out[0] = L'\0';
    int used = 0;
    wchar_t description[kDescriptionChars];
    for (int i = 0; i < count; ++i) {
        _snwprintf(description, kDescriptionChars - 1, L"%s (%s)", Text(entries[i].descriptionNumber),
                   entries[i].pattern);
        description[kDescriptionChars - 1] = L'\0';
        // On any overflow the output is emptied and 0 returned, so a partial list is never handed
        // on.
        if (!AppendWithZero(out, size, &used, description) || !AppendWithZero(out, size, &used, entries[i].pattern)) {
            out[0] = L'\0';
            return 0;
        }
    }
    // The final extra zero ends the list. For example, one entry "Text (*.txt)" needs 12 + 1 + 5 +
    // 1 + 1 = 20 units.
    if (used + 1 > size) {
        out[0] = L'\0';
        return 0;
    }
    out[used++] = L'\0';
    return used;
}

bool ChooseFile(HWND owner, FileDialogRequest* request, wchar_t* path)
{
    wchar_t filter[kFilterTextChars];
    BuildFilterString(request->filters, request->filterCount, filter, kFilterTextChars);
    wchar_t file[MAX_PATH] = {};

    OPENFILENAMEW dialog = {};
    // The full record of the build's own width: a fixed size of the 32-bit
    // record would be rejected by the 64-bit dialog.
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = static_cast<DWORD>(request->filterIndex);
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = request->title;
    dialog.lpstrDefExt = request->defaultExtension;
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   (request->save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(request->save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)))
        return false;
    // Written back so the caller can start the next dialog on the same filter.
    request->filterIndex = static_cast<int>(dialog.nFilterIndex);
    CopyBounded(path, file, MAX_PATH);
    return true;
}
