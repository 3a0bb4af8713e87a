/*
 * Support for the engine tests: a per-process temporary folder that is emptied on creation and
 * removed on destruction, a writer for the tab-separated channel state file, helpers that build
 * channel records and UTC file times, and a list view whose messages are counted by subclassing.
 * UseState writes the file, points EVTSIM_STATE at it and only then calls EvtSimCreateLogFiles
 * from the bound wevtapi.dll, failing the test if that export is missing. ListWindow's counting
 * procedure reaches its instance through one file-scope pointer, so only the most recently built
 * ListWindow is counted.
 */
#include "engine_support.h"

#include <gtest/gtest.h>

#include <string.h>

#include "channels/event_log_api.h"

namespace {

// Shared by every UseState call in the process and only ever increased.
int stateCounter = 0;

// Deletes depth first, files and subfolders before the folder itself, because RemoveDirectoryW
// removes only empty folders; every failure is ignored, and a missing path just makes the final
// RemoveDirectoryW fail.
void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Skipping "." and ".." keeps the recursion from walking back into the folder itself
            // or its parent.
            if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L".."))
                continue;
            const std::wstring child = path + L"\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// Backslashes are doubled: the state file reads "\t" as a tab.
std::wstring Field(const std::wstring& text)
{
    // E.g. "C:\a" becomes "C:\\a", so the reader turns it back into a single backslash.
    std::wstring out;
    for (wchar_t ch : text) {
        out += ch;
        if (ch == L'\\')
            out += L'\\';
    }
    return out;
}

}  // namespace

std::string Narrow(const std::wstring& text)
{
    // Returns early because WideCharToMultiByte fails on a zero length.
    if (text.empty())
        return std::string();
    // The first call only measures the UTF-8 size; the length is passed explicitly, so no
    // terminator is counted or written.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

TestFolder::TestFolder(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Every test folder lives under one shared base in the temp path, and an error from an already
    // existing base is ignored.
    std::wstring base = std::wstring(temp) + L"tm-engine-tests";
    CreateDirectoryW(base.c_str(), nullptr);
    // The process id keeps parallel test processes apart, and RemoveTree clears anything left
    // under the same name before the folder is made.
    path_ = base + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

TestFolder::~TestFolder()
{
    RemoveTree(path_);
}

bool UseState(const TestFolder& folder, const std::vector<ChannelSpec>& rows)
{
    // The header names 18 columns; the fields of each row below must follow in the same order.
    std::wstring text =
        L"computer\tname\tenabled\tclassic\ttype\tisolation\tpublisher\tmaxSize\tretention\tautoBackup\t"
        L"logFilePath\trecords\toldest\tfileSize\tfileCreated\tfileModified\topenConfigError\tenumError\n";
    for (const ChannelSpec& r : rows) {
        const std::wstring fields[] = {r.computer, r.name, r.enabled, r.classic, r.type, r.isolation,
                                       r.publisher, r.maxSize, r.retention, r.autoBackup, r.logFilePath,
                                       r.records, r.oldest, r.fileSize, r.fileCreated, r.fileModified,
                                       r.openConfigError, r.enumError};
        // Tabs go only between fields, none after the last, and each row ends with a newline.
        bool first = true;
        for (const std::wstring& f : fields) {
            if (!first)
                text += L'\t';
            text += Field(f);
            first = false;
        }
        text += L'\n';
    }
    // A new name each time, so the stand-in reads it afresh.
    const std::wstring path = folder.File(L"state-" + std::to_wstring(++stateCounter) + L".tsv");
    // The file is written as UTF-8 with no byte-order mark, and CREATE_ALWAYS replaces any earlier
    // content.
    const std::string bytes = Narrow(text);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot write the state file";
        return false;
    }
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // The variable must be set before EvtSimCreateLogFiles is called, so the call below sees this
    // file.
    SetEnvironmentVariableW(L"EVTSIM_STATE", path.c_str());

    // A null module means eventlog::Bind could not load any wevtapi.dll.
    HMODULE module = eventlog::Bind().module;
    if (!module) {
        ADD_FAILURE() << "the stand-in wevtapi.dll is not installed";
        return false;
    }
    using CreateLogFiles = BOOL(WINAPI*)();
    // Casting through void* turns the FARPROC into the target function type without a direct cast
    // between function-pointer types.
    auto create = reinterpret_cast<CreateLogFiles>(reinterpret_cast<void*>(GetProcAddress(module, "EvtSimCreateLogFiles")));
    if (!create) {
        ADD_FAILURE() << "the loaded wevtapi.dll is not the stand-in";
        return false;
    }
    if (!create()) {
        // GetLastError is read straight after the failed call, before anything else can change it.
        ADD_FAILURE() << "EvtSimCreateLogFiles failed with " << GetLastError();
        return false;
    }
    return true;
}

ChannelRecord MakeChannel(const wchar_t* name)
{
    // Starts from InitChannelRecord's defaults, copies at most kChannelNameChars - 1 characters of
    // the name, then marks the configuration read and the channel enabled, so each test changes
    // only what it checks.
    ChannelRecord record;
    InitChannelRecord(&record);
    wcsncpy(record.name, name, kChannelNameChars - 1);
    record.configRead = 1;
    record.enabled = 1;
    return record;
}

FILETIME UtcTime(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft = {};
    // The fields are taken as UTC; no time-zone conversion takes place.
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// ---- ListWindow ---------------------------------------------------------------

namespace {

// The ListWindow whose counters CountingProc increments; set by the constructor and cleared by the
// destructor.
ListWindow* countingTarget = nullptr;

}  // namespace

LRESULT CALLBACK ListWindow::CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The instance comes from the file-scope pointer, not the window, so every subclassed list
    // reports to the current target; each message is still forwarded to the original procedure, so
    // counting never changes the list's behaviour.
    ListWindow* self = countingTarget;
    switch (message) {
    case LVM_SETITEMTEXTW:
        ++self->setTextCount;
        break;
    case LVM_INSERTITEMW:
        ++self->insertCount;
        break;
    case LVM_DELETEITEM:
        ++self->deleteCount;
        break;
    case LVM_SETITEMW:
        ++self->setItemCount;
        break;
    default:
        break;
    }
    return CallWindowProcW(self->original_, window, message, wParam, lParam);
}

ListWindow::ListWindow()
{
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_LISTVIEW_CLASSES};
    // The list view class must be registered through InitCommonControlsEx before the list below
    // can be created.
    InitCommonControlsEx(&init);
    // The frame lacks WS_VISIBLE, so the list inside it stays off screen though it is a visible
    // child.
    frame_ = CreateWindowExW(0, L"STATIC", L"engine test", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 880,
                            680, frame_, reinterpret_cast<HMENU>(259), GetModuleHandleW(nullptr), nullptr);
    // The target is set before subclassing, so the first message through CountingProc already
    // finds this instance.
    countingTarget = this;
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListWindow::CountingProc)));
}

ListWindow::~ListWindow()
{
    // The original procedure is restored before the frame, and with it the list, is destroyed, so
    // destruction messages no longer pass through CountingProc.
    if (list_)
        SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    if (frame_)
        DestroyWindow(frame_);
    countingTarget = nullptr;
}

void ListWindow::ResetCounts()
{
    setTextCount = insertCount = deleteCount = setItemCount = 0;
}

std::wstring ListWindow::RowText(int row, int column) const
{
    // The zeroed buffer gives an empty string when the row or column does not exist;
    // LVM_GETITEMTEXTW takes the row in wParam and the column in iSubItem.
    wchar_t buffer[1024] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

int ListWindow::RowParam(int row) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // -1 stands for a row that does not exist; otherwise the item's lParam is narrowed to int.
    if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return -1;
    return static_cast<int>(item.lParam);
}

int ListWindow::Rows() const
{
    return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
}
