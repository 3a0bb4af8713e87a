// The exception report: what is kept of a processor exception that escaped
// a window or dialog handler, its text, and the dialog that shows it
// (IDD_EXCEPTION in resources/crash_report_ids.h).
#pragma once

#include <windows.h>

constexpr int kExceptionBytes = 128;  // read at the stack and the instruction pointer
constexpr int kReportChars = 2048;
constexpr int kByteTextChars = kExceptionBytes * 4 + 1;  // "  XX" per byte at most

// The choice in the report; 0 until a report was answered.
constexpr int kReportContinue = 1;
constexpr int kReportTerminate = 2;

struct SavedException {
    EXCEPTION_RECORD record;
    CONTEXT context;
    // Read when the exception is caught: by the time the report opens, the
    // dialog's own calls have reused that stack.
    BYTE stackBytes[kExceptionBytes];
    BYTE codeBytes[kExceptionBytes];
    bool stackRead;
    bool codeRead;
};

// Keeps record, context and the bytes at their stack and instruction
// pointers as the saved exception, unless a report is showing (it keeps the
// exception it shows). Runs while the exception is dispatched: no windows,
// no allocation.
void SaveException(const EXCEPTION_RECORD* record, const CONTEXT* context);
const SavedException& CurrentSavedException();

// The bytes as "%2.2X" pairs separated by one blank; with a group size, two
// more blanks go before every byte whose index is a multiple of it (the first
// included). Empty when count is 0. Cut to size - 1 characters.
void FormatByteText(const BYTE* bytes, int count, int groupSize, wchar_t* out, int size);

// The report text of saved, with the file name of the faulting module.
// 32-bit programs show EAX..EIP, 64-bit ones RAX..RIP with 16 digits.
void FormatExceptionReport(const SavedException& saved, const wchar_t* moduleName, wchar_t* out, int size);

// FormatExceptionReport of the saved exception with its module's file name
// ("{Unknown}" when no module holds the address), as the report shows it.
void FormatSavedExceptionReport(wchar_t* out, int size);

// Shows the saved exception in dialog IDD_EXCEPTION over parent and returns
// the choice (kReportContinue or kReportTerminate). While a report is open it
// shows no second one and returns the previous choice (0 before any).
int ReportException(HWND parent);
bool IsReportShowing();
