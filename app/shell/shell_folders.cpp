/*
 * Finds the user's Documents folder and lets the user pick a folder. PickFolder enters a COM
 * apartment and tries the common item dialog. It falls back to the older browse dialog only when
 * the first one returns an error, not when the user cancels. ComRef and TaskMemory release
 * interfaces and shell memory on every return path.
 */
#include "app/shell/shell_folders.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "util/strings.h"

namespace {

// Releases a COM interface or frees shell memory when it goes out of scope.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (p_)
            p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* operator->() const { return p_; }
    T* Get() const { return p_; }
    // Hands out the address for functions that fill the pointer. Any pointer already held would be
    // overwritten unreleased; here Out is only called on empty ComRefs.
    T** Out() { return &p_; }

private:
    T* p_ = nullptr;
};

class TaskMemory {
public:
    explicit TaskMemory(void* memory) : memory_(memory) {}
    // CoTaskMemFree accepts null, so an empty TaskMemory is harmless.
    ~TaskMemory() { CoTaskMemFree(memory_); }
    TaskMemory(const TaskMemory&) = delete;
    TaskMemory& operator=(const TaskMemory&) = delete;

private:
    void* memory_;
};

// COM for the picker's lifetime; a thread that already has it keeps it.
class ComApartment {
public:
    // A failed call, such as on a thread already in another apartment mode, leaves initialised_
    // false so CoUninitialize is not called. S_FALSE counts as success and is balanced.
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment()
    {
        if (initialised_)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

bool FolderExists(const wchar_t* folder)
{
    // An empty string is treated as missing without asking the file system.
    const DWORD attributes = folder[0] ? GetFileAttributesW(folder) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Vista and later: the common item dialog in folder mode. Returns S_OK with
// a choice, S_FALSE when cancelled, an error when the dialog is not there.
HRESULT PickWithItemDialog(HWND owner, const wchar_t* title, wchar_t* folder, int size)
{
    ComRef<IFileOpenDialog> dialog;
    HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                      reinterpret_cast<void**>(dialog.Out()));
    if (FAILED(result))
        return result;
    DWORD options = 0;
    // The dialog's existing options are kept and the folder options are added.
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(title);
    if (FolderExists(folder)) {
        ComRef<IShellItem> start;
        if (SUCCEEDED(SHCreateItemFromParsingName(folder, nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(start.Out()))))
            dialog->SetFolder(start.Get());
    }
    result = dialog->Show(owner);
    // A cancel becomes S_FALSE, which PickFolder treats as a result rather than a reason to fall
    // back.
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return S_FALSE;
    if (FAILED(result))
        return result;
    ComRef<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.Out())))
        return S_FALSE;
    wchar_t* path = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path)
        return S_FALSE;
    TaskMemory pathMemory(path);
    // A path too long for the caller's buffer counts as no choice, and folder is left unchanged.
    if (static_cast<int>(wcslen(path)) >= size)
        return S_FALSE;
    CopyBounded(folder, path, size);
    return S_OK;
}

int CALLBACK SelectStartFolder(HWND window, UINT message, LPARAM, LPARAM start)
{
    // start is the caller's folder pointer; it is 0 when the folder does not exist, and then
    // nothing is preselected.
    if (message == BFFM_INITIALIZED && start)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

bool PickWithBrowseDialog(HWND owner, const wchar_t* title, wchar_t* folder, int size)
{
    BROWSEINFOW browse = {};
    browse.hwndOwner = owner;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = SelectStartFolder;
    browse.lParam = FolderExists(folder) ? reinterpret_cast<LPARAM>(folder) : 0;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen)
        return false;
    TaskMemory chosenMemory(chosen);
    wchar_t path[MAX_PATH];
    if (!SHGetPathFromIDListW(chosen, path) || static_cast<int>(wcslen(path)) >= size)
        return false;
    CopyBounded(folder, path, size);
    return true;
}

}  // namespace

bool DocumentsFolder(wchar_t* out, int size)
{
    out[0] = L'\0';
    wchar_t* known = nullptr;
    // Tries the known-folder API first and uses the CSIDL call only when it fails or returns null.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known)) && known) {
        TaskMemory knownMemory(known);
        if (static_cast<int>(wcslen(known)) < size) {
            CopyBounded(out, known, size);
            return true;
        }
        // A path that is too long returns false with out left empty.
        return false;
    }
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)) ||
        static_cast<int>(wcslen(path)) >= size)
        return false;
    CopyBounded(out, path, size);
    return true;
}

bool PickFolder(HWND owner, const wchar_t* title, wchar_t* folder, int size)
{
    ComApartment apartment;
    const HRESULT result = PickWithItemDialog(owner, title, folder, size);
    // S_FALSE succeeds too, so a cancel returns false without showing the second dialog.
    if (SUCCEEDED(result))
        return result == S_OK;
    return PickWithBrowseDialog(owner, title, folder, size);
}
