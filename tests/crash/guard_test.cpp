// Processor exceptions in window and dialog handlers: the report, and the
// program going on after "Continue".
#include <gtest/gtest.h>

#include <stdlib.h>
#include <wchar.h>

#include <string>

#include "report_driver.h"
#include "resources/resource.h"
#include "tests/support/clipboard.h"
#include "ui/crash_report.h"
#include "ui/dialog_base.h"
#include "ui/window_base.h"
#include "util/paths.h"

namespace {

// Volatile, so the null write and the division by zero stay real memory accesses and instructions
// that fault at run time.
int* volatile nullTarget = nullptr;
volatile int zero = 0;

// Private messages that steer CrashWindow's handler: write through null, divide by zero, fault and
// catch it inside, answer 42, or fault inside a system callback.
constexpr UINT kWriteNull = WM_APP + 1;
constexpr UINT kDivide = WM_APP + 2;
constexpr UINT kHandledInside = WM_APP + 3;
constexpr UINT kAnswer = WM_APP + 4;
constexpr UINT kFailInCallback = WM_APP + 5;

// Called back from the system, between the guard and the fault.
BOOL CALLBACK FailingEnumProc(HWND, LPARAM)
{
    *nullTarget = 3;
    return TRUE;
}

const wchar_t kClassName[] = L"TallowmereCrashTestWindow";

#if defined(_WIN64)
// On 64-bit builds the tests demand the exact access-violation and divide-by-zero codes.
constexpr bool kExactCodes = true;
#else
// 32-bit programs run here through an emulator that reports some faults
// with other codes.
constexpr bool kExactCodes = false;
#endif

class CrashWindow : public WindowBase {
public:
    // The copied name matches the class that SetUpTestSuite registers, so windows created by
    // Create reach this object's handler.
    CrashWindow() { lstrcpyW(className_, kClassName); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case kWriteNull:
            *nullTarget = 1;
            return 5;
        case kDivide:
            return 100 / zero;
        // IsBadReadPtr on address 16 returns nonzero here, so the expected result of this message
        // is 7.
        case kHandledInside:
            // Faults inside and handles it there: no report.
            return IsBadReadPtr(reinterpret_cast<void*>(16), 4) ? 7 : 8;
        case kAnswer:
            return 42;
        case kFailInCallback:
            // EnumThreadWindows calls FailingEnumProc for this thread's top-level windows, and the
            // test window is one of them, so the fault happens with system frames between the
            // handler and the fault.
            EnumThreadWindows(GetCurrentThreadId(), FailingEnumProc, 0);
            return 6;
        default:
            return DefWindowProcW(Handle(), message, wParam, lParam);
        }
    }
};

class GuardTest : public ::testing::Test {
protected:
    // Registered once for the whole suite; Create hands each CrashWindow to CreateWindowExW as its
    // creation parameter.
    static void SetUpTestSuite()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WindowBase::ClassProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);
    }

    // Only first_ gets a window before each test; second_ gets one only where a test creates it,
    // and TearDown skips any object without a handle.
    void SetUp() override { ASSERT_TRUE(Create(first_)); }
    void TearDown() override
    {
        for (CrashWindow* window : {&first_, &second_})
            if (window->Handle())
                DestroyWindow(window->Handle());
    }

    static bool Create(CrashWindow& window)
    {
        return CreateWindowExW(0, kClassName, L"Crash test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                               nullptr, nullptr, GetModuleHandleW(nullptr), static_cast<WindowBase*>(&window)) !=
               nullptr;
    }

    CrashWindow first_;
    CrashWindow second_;
};

std::wstring OwnFileName()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return FileNamePart(path);
}

// The parts of the report's first line.
struct Headline {
    unsigned long code = 0;
    unsigned long long address = 0;
    std::wstring module;
};

// Expects a first line shaped as "Exception CODE at address ADDR in module NAME": the code is the
// eight hex digits after the 10-character prefix, the address is the hex text between " at address
// " (12 characters) and " in module ", and the module is everything after the 11-character " in
// module ". Any other shape leaves code and address 0 and the module empty.
Headline ParseHeadline(const std::wstring& text)
{
    Headline line;
    const std::wstring first = text.substr(0, text.find(L"\r\n"));
    const size_t at = first.find(L" at address ");
    const size_t in = first.find(L" in module ");
    if (first.compare(0, 10, L"Exception ") != 0 || at == std::wstring::npos || in == std::wstring::npos)
        return line;
    line.code = wcstoul(first.substr(10, 8).c_str(), nullptr, 16);
    line.address = wcstoull(first.substr(at + 12, in - at - 12).c_str(), nullptr, 16);
    line.module = first.substr(in + 11);
    return line;
}

// The text after label up to the next CRLF, or to the end when none follows; "?" when the label is
// absent.
std::wstring Section(const std::wstring& text, const wchar_t* label)
{
    const size_t start = text.find(label);
    if (start == std::wstring::npos)
        return L"?";
    const size_t from = start + wcslen(label);
    return text.substr(from, text.find(L"\r\n", from) - from);
}

// Reads count bytes of this process's memory at address and writes each as two uppercase hex
// digits with single blanks between them, so 16 bytes give 16*2+15 = 47 characters.
std::wstring HexAt(unsigned long long address, int count)
{
    const BYTE* bytes = reinterpret_cast<const BYTE*>(static_cast<ULONG_PTR>(address));
    std::wstring text;
    wchar_t pair[4];
    for (int i = 0; i < count; ++i) {
        swprintf(pair, 4, L"%02X", bytes[i]);
        text += (i ? L" " : L"");
        text += pair;
    }
    return text;
}

TEST_F(GuardTest, NullWriteIsReportedAndTheWindowGoesOn)
{
    ReportDriver driver([](HWND report) { PressButton(report, IDC_EXC_CONTINUE); });
    // A fault that the guard reports and continues from leaves SendMessageW returning 0, not the 5
    // after the write.
    EXPECT_EQ(0, SendMessageW(first_.Handle(), kWriteNull, 0, 0));
    ASSERT_EQ(1, driver.Reports());
    // The report is owned by the window whose handler faulted.
    EXPECT_EQ(first_.Handle(), driver.Owner());

    const Headline line = ParseHeadline(driver.Text());
    // Under the emulator an illegal-instruction code is accepted besides the access violation.
    if (kExactCodes)
        EXPECT_EQ(0xC0000005ul, line.code) << driver.Text();
    else
        EXPECT_TRUE(line.code == 0xC0000005ul || line.code == 0xC000001Dul) << driver.Text();
    // The fault lies in this program's own code, so the module named is this executable's file
    // name, compared without regard to case.
    EXPECT_EQ(0, lstrcmpiW(OwnFileName().c_str(), line.module.c_str())) << driver.Text();
    // The instruction pointer is the faulting address and the code bytes are
    // the instructions there.
#if defined(_WIN64)
    EXPECT_EQ(line.address, wcstoull(Section(driver.Text(), L"RIP=").c_str(), nullptr, 16));
#else
    EXPECT_EQ(line.address, wcstoull(Section(driver.Text(), L"EIP=").c_str(), nullptr, 16));
#endif
    const std::wstring code = Section(driver.Text(), L"Code Data: ");
    // 383 characters is 128 bytes at three characters each less the last blank (128*3-1); the
    // first 16 bytes, 47 characters, must match the live bytes at the faulting address.
    ASSERT_EQ(383u, code.size());
    EXPECT_EQ(HexAt(line.address, 16), code.substr(0, 47));
    EXPECT_EQ(447u, Section(driver.Text(), L"Stack Data: ").size());

    // The window still answers, and stays bound to its object.
    ASSERT_TRUE(IsWindow(first_.Handle()));
    EXPECT_EQ(42, SendMessageW(first_.Handle(), kAnswer, 0, 0));
    // After the fault, GWLP_USERDATA still holds this object's WindowBase pointer.
    EXPECT_EQ(static_cast<WindowBase*>(&first_),
              reinterpret_cast<WindowBase*>(GetWindowLongPtrW(first_.Handle(), GWLP_USERDATA)));
}

TEST_F(GuardTest, DivisionByZeroIsReported)
{
    ReportDriver driver([](HWND report) { PressButton(report, IDC_EXC_CONTINUE); });
    EXPECT_EQ(0, SendMessageW(first_.Handle(), kDivide, 0, 0));
    ASSERT_EQ(1, driver.Reports());
    const Headline line = ParseHeadline(driver.Text());
    if (kExactCodes)
        EXPECT_EQ(0xC0000094ul, line.code) << driver.Text();
    else
        EXPECT_TRUE(line.code == 0xC0000094ul || line.code == 0xC0000090ul) << driver.Text();
    EXPECT_EQ(0, lstrcmpiW(OwnFileName().c_str(), line.module.c_str())) << driver.Text();
    EXPECT_EQ(42, SendMessageW(first_.Handle(), kAnswer, 0, 0));
}

TEST_F(GuardTest, FaultBehindSystemFramesIsReported)
{
    ReportDriver driver([](HWND report) { PressButton(report, IDC_EXC_CONTINUE); });
    EXPECT_EQ(0, SendMessageW(first_.Handle(), kFailInCallback, 0, 0));
    ASSERT_EQ(1, driver.Reports());
    EXPECT_EQ(0, lstrcmpiW(OwnFileName().c_str(), ParseHeadline(driver.Text()).module.c_str())) << driver.Text();
    // The system code that was left half-way still works.
    EXPECT_EQ(0, SendMessageW(first_.Handle(), kFailInCallback, 0, 0));
    // Each of the two faults got its own report.
    EXPECT_EQ(2, driver.Reports());
    EXPECT_EQ(42, SendMessageW(first_.Handle(), kAnswer, 0, 0));
}

TEST_F(GuardTest, RepeatedExceptionsEachGetAReport)
{
    ReportDriver driver([](HWND report) { PressButton(report, IDC_EXC_CONTINUE); });
    // Even i writes through null and odd i divides, so i = 0, 2, 4 give three null writes and i =
    // 1, 3 two divisions, five reports in all.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(0, SendMessageW(first_.Handle(), i % 2 ? kDivide : kWriteNull, 0, 0));
    EXPECT_EQ(5, driver.Reports());
    EXPECT_EQ(42, SendMessageW(first_.Handle(), kAnswer, 0, 0));
}

TEST_F(GuardTest, ExceptionHandledInsideTheHandlerIsNotReported)
{
    ReportDriver driver([](HWND report) { PressButton(report, IDC_EXC_CONTINUE); });
    const LRESULT result = SendMessageW(first_.Handle(), kHandledInside, 0, 0);
    // Without a report the inner handling held and 7 came back; on the emulator the fault may come
    // with another code and reach the guard instead.
    if (kExactCodes || driver.Reports() == 0) {
        EXPECT_EQ(7, result);
        EXPECT_EQ(0, driver.Reports());
    } else {
        // The emulator's code for the fault is not the access violation that
        // the inner handler takes, so the fault rightly reached the guard.
        EXPECT_NE(0xC0000005ul, ParseHeadline(driver.Text()).code) << driver.Text();
    }
}

TEST_F(GuardTest, NoSecondReportWhileOneIsOpen)
{
    ASSERT_TRUE(Create(second_));
    LRESULT nested = -1;
    HWND second = second_.Handle();
    // The action runs inside the first report's modal loop, so the fault in second_ happens while
    // that report is open; it gets no report of its own and its SendMessageW returns 0.
    ReportDriver driver([&](HWND report) {
        // A handler failing while the report is open continues at once.
        nested = SendMessageW(second, kWriteNull, 0, 0);
        PressButton(report, IDC_EXC_CONTINUE);
    });
    EXPECT_EQ(0, SendMessageW(first_.Handle(), kWriteNull, 0, 0));
    EXPECT_EQ(1, driver.Reports());
    EXPECT_EQ(0, nested);
    // After Continue the report is closed again.
    EXPECT_FALSE(IsReportShowing());
    EXPECT_EQ(42, SendMessageW(second, kAnswer, 0, 0));
}

TEST_F(GuardTest, CopyExceptionPutsTheWholeReportOnTheClipboard)
{
    std::wstring copied;
    // Started unequal, so only an empty selection left after copying makes them equal.
    DWORD selectionStart = 1, selectionEnd = 2;
    ReportDriver driver([&](HWND report) {
        // Emptied first, so the text read back can only come from the Copy button.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        PressButton(report, IDC_EXC_COPY);
        EXPECT_TRUE(ClipboardText(&copied));
        SendDlgItemMessageW(report, IDC_EXC_REPORT, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                            reinterpret_cast<LPARAM>(&selectionEnd));
        PressButton(report, IDC_EXC_CONTINUE);
    });
    SendMessageW(first_.Handle(), kWriteNull, 0, 0);
    ASSERT_EQ(1, driver.Reports());
    // The clipboard holds the whole report text, starting with its headline.
    EXPECT_EQ(driver.Text(), copied);
    EXPECT_EQ(0u, copied.find(L"Exception "));
    EXPECT_EQ(selectionStart, selectionEnd);
}

// A dialog whose handler fails on a message it posts to itself.
class CrashDialog : public DialogBase {
public:
    CrashDialog() : DialogBase(IDD_MAX_SIZE) {}

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_INITDIALOG:
            // Posting lets WM_INITDIALOG finish, so the fault happens in the dialog's modal loop
            // once the dialog exists.
            PostMessageW(Handle(), kWriteNull, 0, 0);
            return TRUE;
        case kWriteNull:
            *nullTarget = 2;
            PostMessageW(Handle(), kAnswer, 0, 0);  // not reached
            return TRUE;
        case kAnswer:
            answered = true;
            EndDialog(Handle(), IDOK);
            return TRUE;
        default:
            return 0;
        }
    }

    bool answered = false;
};

TEST_F(GuardTest, DialogHandlerExceptionIsReportedOverTheDialog)
{
    CrashDialog dialog;
    HWND reportOwner = nullptr;
    ReportDriver driver([&](HWND report) {
        // The owner is recorded so the test can check that the report sits over the dialog, not
        // the main window.
        reportOwner = GetWindow(report, GW_OWNER);
        PressButton(report, IDC_EXC_CONTINUE);
        // The dialog is still there and handles messages.
        PostMessageW(reportOwner, kAnswer, 0, 0);
    });
    // DoModal is expected to return true once kAnswer, posted by the driver's action, ends the
    // dialog with IDOK.
    EXPECT_TRUE(dialog.DoModal(first_.Handle()));
    EXPECT_EQ(1, driver.Reports());
    EXPECT_TRUE(dialog.answered);
    EXPECT_NE(nullptr, reportOwner);
    EXPECT_NE(first_.Handle(), reportOwner);
    EXPECT_EQ(0, lstrcmpiW(OwnFileName().c_str(), ParseHeadline(driver.Text()).module.c_str())) << driver.Text();
}

}  // namespace
