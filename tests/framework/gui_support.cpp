#include "gui_support.h"

#include <vector>

#include "ui/common_controls.h"
#include "ui/dialog_base.h"

namespace {

// The program registers the common controls first thing; so do the tests
// (list views and date-time pickers in the templates need them).
const bool commonControlsReady = InitCommonControlClasses();

struct ModalRun {
    DialogBase* dialog;
    const std::function<void(HWND)>* action;
    HWND acted;
    bool stayedOpen;
    UINT_PTR timer;
};

ModalRun* currentRun;

void CALLBACK ModalTick(HWND, UINT, UINT_PTR, DWORD)
{
    ModalRun* run = currentRun;
    if (!run)
        return;
    HWND dialog = run->dialog->Handle();
    if (!run->acted) {
        if (!dialog || !IsWindowVisible(dialog))
            return;
        run->acted = dialog;
        (*run->action)(dialog);
        return;
    }
    // The action has had its messages handled; a dialog still open would
    // block the test for ever.
    KillTimer(nullptr, run->timer);
    if (IsWindow(run->acted)) {
        run->stayedOpen = true;
        EndDialog(run->acted, -1);
    }
}

}  // namespace

bool RunModal(DialogBase& dialog, HWND parent, const std::function<void(HWND)>& action, bool* stayedOpen)
{
    ModalRun run = {&dialog, &action, nullptr, false, 0};
    ModalRun* outer = currentRun;
    currentRun = &run;
    run.timer = SetTimer(nullptr, 0, 10, ModalTick);
    const bool result = dialog.DoModal(parent);
    KillTimer(nullptr, run.timer);
    currentRun = outer;
    if (stayedOpen)
        *stayedOpen = run.stayedOpen;
    return result;
}

void Click(HWND dialog, int control)
{
    SendMessageW(GetDlgItem(dialog, control), BM_CLICK, 0, 0);
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ItemText(HWND dialog, int control)
{
    return WindowText(GetDlgItem(dialog, control));
}

RECT ChildRect(HWND child)
{
    RECT r = {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TempFile::TempFile(const wchar_t* suffix)
{
    wchar_t folder[MAX_PATH];
    wchar_t name[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"tmf", 0, name);
    DeleteFileW(name);
    path_ = std::wstring(name) + suffix;
}

TempFile::~TempFile()
{
    Remove();
}

void TempFile::WriteUnicode(const std::wstring& text) const
{
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    const wchar_t bom = 0xFEFF;
    WriteFile(file, &bom, sizeof(bom), &written, nullptr);
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

std::string TempFile::Bytes() const
{
    std::string bytes;
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

std::wstring TempFile::Text() const
{
    const std::string bytes = Bytes();
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    return std::wstring(bytes.begin(), bytes.end());
}

void TempFile::Remove() const
{
    DeleteFileW(path_.c_str());
}
