// The system's Open and Save As dialogs, set up one way for every command
// that asks for a file.
#pragma once

#include <windows.h>

// One entry of a dialog's filter list.
struct FileFilter {
    int descriptionNumber;  // string-table number of the description
    const wchar_t* pattern;
};

// Characters of the filter text given to a file dialog.
constexpr int kFilterTextChars = 1024;

// "Description (pattern)", zero, pattern, zero for each entry, and one more
// zero at the end. Returns the units written including every zero, or 0
// (out empty) when the text does not fit in size units.
int BuildFilterString(const FileFilter* entries, int count, wchar_t* out, int size);

struct FileDialogRequest {
    bool save;  // Save As, which asks before replacing a file; else Open, for a file that exists
    const FileFilter* filters;
    int filterCount;
    int filterIndex;  // 1-based; 0 the first. Receives the chosen one
    const wchar_t* title;  // null: the system's
    const wchar_t* defaultExtension;
};

// Shows the dialog owned by owner; path (MAX_PATH units) receives the
// chosen file. False, path unchanged, on cancel.
bool ChooseFile(HWND owner, FileDialogRequest* request, wchar_t* path);
