/*
 * Keeps a copy of the latest processor exception and shows it as a text report in a modal dialog.
 * SaveException fills the file-level saved record during dispatch, together with the bytes read at
 * the stack and instruction pointers. ReportException then opens the dialog, whose WM_INITDIALOG
 * formats the report through FormatSavedExceptionReport, FormatExceptionReport and FormatByteText
 * into the edit control. reportShowing is shared by both paths: while it is set, saved is frozen
 * and further reports return lastChoice at once.
 */
#include "ui/crash_report.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "resources/crash_report_ids.h"
#include "ui/module_lookup.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/window_layout.h"

namespace {

SavedException saved;
int reportShowing = 0;
int lastChoice = 0;

constexpr int kCopyAll = 0xFFFF;

#if defined(_WIN64)
ULONG_PTR StackPointer(const CONTEXT& c) { return c.Rsp; }
ULONG_PTR InstructionPointer(const CONTEXT& c) { return c.Rip; }
#else
ULONG_PTR StackPointer(const CONTEXT& c) { return c.Esp; }
ULONG_PTR InstructionPointer(const CONTEXT& c) { return c.Eip; }
#endif

// ReadProcessMemory on the own process returns failure for an unreadable address instead of
// raising a new exception inside the handler.
bool ReadOwnMemory(ULONG_PTR address, BYTE* out)
{
    SIZE_T read = 0;
    // A partial read fails as a whole, which leaves the text empty.
    return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address), out, kExceptionBytes,
                             &read) &&
           read == kExceptionBytes;
}

void InitReportDialog(HWND dialog)
{
    CenterWindow(dialog, true);
    // The 2048-character buffer is kept in static storage rather than on the stack.
    static wchar_t text[kReportChars];
    FormatSavedExceptionReport(text, kReportChars);
    SetDlgItemTextW(dialog, IDC_EXC_REPORT, text);
    SetFocus(GetDlgItem(dialog, IDC_EXC_REPORT));
}

INT_PTR CALLBACK ReportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitReportDialog(dialog);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        // Only notification code 0, that is button clicks and menu commands, is handled.
        if (HIWORD(wParam) != 0)
            return 0;
        switch (LOWORD(wParam)) {
        case IDC_EXC_CONTINUE:
        case IDC_EXC_TERMINATE:  // also Escape and the close box (IDCANCEL)
            // The dialog result is the button's id, which ReportException compares with
            // kReportTerminate.
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case IDC_EXC_COPY: {
            HWND edit = GetDlgItem(dialog, IDC_EXC_REPORT);
            // The whole text is selected, copied to the clipboard, and the selection is then
            // collapsed back to the start.
            SendMessageW(edit, EM_SETSEL, 0, kCopyAll);
            SendMessageW(edit, WM_COPY, 0, 0);
            SendMessageW(edit, EM_SETSEL, 0, 0);
            return TRUE;
        }
        default:
            return 0;
        }
    default:
        return 0;
    }
}

}  // namespace

void SaveException(const EXCEPTION_RECORD* record, const CONTEXT* context)
{
    // This keeps the exception that the open report shows from being replaced by a later one.
    if (reportShowing)
        return;
    memcpy(&saved.record, record, sizeof(saved.record));
    memcpy(&saved.context, context, sizeof(saved.context));
    // A failed read clears the flag, and the report then prints that byte text empty.
    saved.stackRead = ReadOwnMemory(StackPointer(*context), saved.stackBytes);
    saved.codeRead = ReadOwnMemory(InstructionPointer(*context), saved.codeBytes);
}

const SavedException& CurrentSavedException()
{
    return saved;
}

void FormatByteText(const BYTE* bytes, int count, int groupSize, wchar_t* out, int size)
{
    if (!out || size < 1)
        return;
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    int used = 0;
    const auto put = [&](wchar_t ch) {
        if (used < size - 1)
            out[used++] = ch;
    };
    // A null bytes pointer yields an empty string. With bytes {0x12,0xAB,0x05} and group size 2
    // the text is "  12 AB   05": index 2 gets one separator blank plus two group blanks.
    for (int i = 0; bytes && i < count; ++i) {
        if (i > 0)
            put(L' ');
        if (groupSize > 0 && i % groupSize == 0) {
            put(L' ');
            put(L' ');
        }
        put(kDigits[bytes[i] >> 4]);
        put(kDigits[bytes[i] & 0x0F]);
    }
    // used never exceeds size - 1, so there is always room for the terminator.
    out[used] = L'\0';
}

void FormatExceptionReport(const SavedException& s, const wchar_t* moduleName, wchar_t* out, int size)
{
    if (!out || size < 1)
        return;
    wchar_t stackText[kByteTextChars];
    wchar_t codeText[kByteTextChars];
    // Stack bytes are grouped by four and code bytes are not grouped. A failed read passes count 0
    // and gives an empty text.
    FormatByteText(s.stackBytes, s.stackRead ? kExceptionBytes : 0, 4, stackText, kByteTextChars);
    FormatByteText(s.codeBytes, s.codeRead ? kExceptionBytes : 0, 0, codeText, kByteTextChars);
    const CONTEXT& c = s.context;
#if defined(_WIN64)
    using Reg = unsigned long long;
    // The limit is size - 1 so that one character is left for the terminator written below.
    const int written = _snwprintf(
        out, static_cast<size_t>(size - 1),
        L"Exception %8.8X at address %16.16I64X in module %s\r\nRegisters: \r\n"
        L"RAX=%16.16I64X RBX=%16.16I64X RCX=%16.16I64X RDX=%16.16I64X\r\n"
        L"RSI=%16.16I64X RDI=%16.16I64X RBP=%16.16I64X RSP=%16.16I64X\r\n"
        L"RIP=%16.16I64X\r\nStack Data: %s\r\nCode Data: %s\r\n",
        static_cast<unsigned int>(s.record.ExceptionCode), reinterpret_cast<Reg>(s.record.ExceptionAddress),
        moduleName ? moduleName : L"", Reg(c.Rax), Reg(c.Rbx), Reg(c.Rcx), Reg(c.Rdx), Reg(c.Rsi), Reg(c.Rdi),
        Reg(c.Rbp), Reg(c.Rsp), Reg(c.Rip), stackText, codeText);
#else
    using Reg = unsigned int;
    const int written = _snwprintf(
        out, static_cast<size_t>(size - 1),
        L"Exception %8.8X at address %8.8X in module %s\r\nRegisters: \r\n"
        L"EAX=%8.8X EBX=%8.8X ECX=%8.8X EDX=%8.8X\r\n"
        L"ESI=%8.8X EDI=%8.8X EBP=%8.8X ESP=%8.8X\r\n"
        L"EIP=%8.8X\r\nStack Data: %s\r\nCode Data: %s\r\n",
        static_cast<unsigned int>(s.record.ExceptionCode), reinterpret_cast<Reg>(s.record.ExceptionAddress),
        moduleName ? moduleName : L"", Reg(c.Eax), Reg(c.Ebx), Reg(c.Ecx), Reg(c.Edx), Reg(c.Esi), Reg(c.Edi),
        Reg(c.Ebp), Reg(c.Esp), Reg(c.Eip), stackText, codeText);
#endif
    // _snwprintf leaves a cut text unterminated.
    out[(written < 0 || written > size - 1) ? size - 1 : written] = L'\0';
}

void FormatSavedExceptionReport(wchar_t* out, int size)
{
    const wchar_t* moduleName = L"{Unknown}";
    ModuleRecord module = {};
    const ULONG_PTR address = reinterpret_cast<ULONG_PTR>(saved.record.ExceptionAddress);
    // If no module holds the exception address, the name stays "{Unknown}".
    if (FindModuleOfAddress(GetCurrentProcessId(), address, &module))
        moduleName = FileNamePart(module.path);
    FormatExceptionReport(saved, moduleName, out, size);
}

int ReportException(HWND parent)
{
    if (reportShowing)
        return lastChoice;
    // The flag is set before the modal loop starts. A guarded handler of another window that
    // faults while the dialog is open gets lastChoice back at once, and its exception does not
    // replace the one being shown.
    reportShowing = 1;
    const INT_PTR choice = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_EXCEPTION), parent,
                                           ReportDialogProc, 0);
    reportShowing = 0;
    // A report that could not be shown lets the program go on.
    lastChoice = choice == kReportTerminate ? kReportTerminate : kReportContinue;
    return lastChoice;
}

bool IsReportShowing()
{
    return reportShowing != 0;
}
