#include "views_support.h"

#include <stdio.h>

namespace {

struct Search {
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM context)
{
    Search* search = reinterpret_cast<Search*>(context);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    if (!search->caption->empty() && *search->caption != caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

DialogActor::DialogActor(const std::wstring& caption, std::function<void(HWND)> action)
    : caption_(caption), action_(std::move(action)), thread_(GetCurrentThreadId())
{
    watcher_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

DialogActor::~DialogActor()
{
    Finish();
}

bool DialogActor::Finish()
{
    if (watcher_) {
        InterlockedExchange(&stop_, 1);
        WaitForSingleObject(watcher_, INFINITE);
        CloseHandle(watcher_);
        watcher_ = nullptr;
    }
    return acted_ != 0;
}

DWORD WINAPI DialogActor::Run(void* self)
{
    DialogActor* actor = static_cast<DialogActor*>(self);
    // Polls until the dialog shows; the test stops the watch once its
    // command has returned.
    while (!actor->stop_) {
        Search search = {&actor->caption_, nullptr};
        EnumThreadWindows(actor->thread_, FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            actor->action_(search.found);
            InterlockedExchange(&actor->acted_, 1);
            for (int i = 0; i < 100 && IsWindow(search.found) && IsWindowVisible(search.found); ++i)
                Sleep(20);
            if (IsWindow(search.found) && IsWindowVisible(search.found))
                PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        }
        Sleep(20);
    }
    return 0;
}

void PressButton(HWND dialog, int control)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

std::wstring ControlText(HWND dialog, int control)
{
    wchar_t text[1024] = {};
    GetDlgItemTextW(dialog, control, text, 1024);
    return text;
}

namespace {

BOOL CALLBACK DescribeChild(HWND child, LPARAM context)
{
    std::wstring* out = reinterpret_cast<std::wstring*>(context);
    wchar_t className[64] = {}, text[128] = {};
    GetClassNameW(child, className, 64);
    GetWindowTextW(child, text, 128);
    wchar_t line[256];
    _snwprintf(line, 255, L"%ls %d \"%ls\"\n", className, GetDlgCtrlID(child), text);
    line[255] = 0;
    *out += line;
    return TRUE;
}

}  // namespace

std::wstring DescribeChildren(HWND dialog)
{
    std::wstring out;
    EnumChildWindows(dialog, DescribeChild, reinterpret_cast<LPARAM>(&out));
    return out;
}

bool ClipboardText(std::wstring* text)
{
    text->clear();
    if (!OpenClipboard(nullptr))
        return false;
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            *text = chars;
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}

std::vector<std::wstring> FilesMatching(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::wstring TempFolder()
{
    wchar_t folder[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length && folder[length - 1] == L'\\')
        folder[length - 1] = 0;
    return folder;
}

std::string FileBytes(const std::wstring& path)
{
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

std::wstring Utf16FileText(const std::wstring& path)
{
    std::string bytes = FileBytes(path);
    size_t start = (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') ? 2 : 0;
    std::wstring text((bytes.size() - start) / 2, L'\0');
    memcpy(&text[0], bytes.data() + start, text.size() * 2);
    return text;
}

std::wstring Utf8FileText(const std::wstring& path)
{
    std::string bytes = FileBytes(path);
    size_t start = (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
    const int length = static_cast<int>(bytes.size() - start);
    std::wstring text(MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, nullptr, 0), L'\0');
    if (!text.empty())
        MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, &text[0], static_cast<int>(text.size()));
    return text;
}

std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::wstring::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}
