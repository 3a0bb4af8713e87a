/*
 * Checks the error-text helpers. SystemErrorText fills a caller's buffer with a system message,
 * and MessageTableText looks a code up in a given module and then in the system. FormatErrorText
 * and FormatErrorOnOneLine put an "Error N: " prefix before that text. ShowErrorBox is checked
 * through a thread-local CBT hook that reads the box's caption and text and then closes it. Most
 * expectations are built from ErrorText, so each helper is compared against the system text it
 * wraps rather than against fixed strings that differ between Windows languages.
 */
#include "util/errors.h"
#include "util/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/dialogs.h"

namespace {

// Reference text for a code. The buffer is filled with '#' first, so the result comes only from
// what SystemErrorText wrote and not from stack contents.
std::wstring ErrorText(DWORD code)
{
    wchar_t text[kErrorTextChars];
    wmemset(text, L'#', kErrorTextChars);
    SystemErrorText(code, text, kErrorTextChars);
    return text;
}

bool EndsWithLineBreak(const std::wstring& text)
{
    // Needs at least two characters and compares exactly the last two with CR LF, so a text ending
    // in a lone LF counts as not ending with a line break.
    return text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0;
}

TEST(SystemErrorText, KnownCodesEndWithTheSystemLineBreak)
{
    for (DWORD code : {DWORD(2), DWORD(5), DWORD(87)}) {
        wchar_t text[kErrorTextChars];
        // Each code must give a nonzero result and more than two characters. A text made only of
        // CR LF would pass the line-break check but fail the size check.
        EXPECT_NE(SystemErrorText(code, text, kErrorTextChars), 0) << code;
        const std::wstring value = text;
        EXPECT_GT(value.size(), 2u) << code;
        EXPECT_TRUE(EndsWithLineBreak(value)) << code << ": " << testing::PrintToString(value);
    }
}

TEST(SystemErrorText, UnknownCodeLeavesOutputEmpty)
{
    // Starting with "junk" shows that a failure clears the output instead of leaving the old
    // contents in place.
    wchar_t text[16] = L"junk";
    EXPECT_EQ(SystemErrorText(0x2FFFFFFF, text, 16), 0);
    EXPECT_STREQ(text, L"");
}

TEST(SystemErrorText, LongTextIsCutToTheBuffer)
{
    const std::wstring full = ErrorText(5);
    // The full text must be longer than the 6-character buffer, or the cut below would prove
    // nothing.
    ASSERT_GT(full.size(), 6u);
    wchar_t text[6];
    SystemErrorText(5, text, 6);
    // A size of 6 leaves room for 5 characters plus the terminator, so the result must be exactly
    // the first 5 characters of the full text.
    EXPECT_EQ(std::wstring(text), full.substr(0, 5));
}

TEST(SystemErrorText, NetworkRangeCodeHasText)
{
    const std::wstring text = ErrorText(2250);
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(EndsWithLineBreak(text)) << testing::PrintToString(text);
}

// The build puts a planted netmsg.dll beside this program; a load by plain
// name would pick it up and show its texts.
TEST(SystemErrorText, PlantedNetworkTableBesideProgramIsNeverUsed)
{
    // A plain-name load goes through the normal DLL search. The test only means something if that
    // search reaches the planted copy, so it first checks for the "PLANTED" marker in that copy's
    // text for 2310 and skips otherwise.
    HMODULE planted = LoadLibraryExW(L"netmsg.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (planted) {
        wchar_t* probe = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text itself and stores
        // the pointer through the buffer argument. That is why the address of probe is passed and
        // the text is released with LocalFree.
        FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                       planted, 2310, 0, reinterpret_cast<wchar_t*>(&probe), 0, nullptr);
        const bool isPlanted = probe && wcsstr(probe, L"PLANTED");
        if (probe)
            LocalFree(probe);
        FreeLibrary(planted);
        if (!isPlanted)
            GTEST_SKIP() << "the system's netmsg.dll is found before the planted copy";
    } else {
        // A missing planted copy is a build problem, so the test fails instead of skipping.
        FAIL() << "planted netmsg.dll is missing beside the test program";
    }
    // Neither the network-range code nor the network-only code may come back with the planted
    // table's marker.
    for (DWORD code : {DWORD(2250), DWORD(2310)})
        EXPECT_EQ(ErrorText(code).find(L"PLANTED"), std::wstring::npos) << code;
}

// 2310 (NERR_NetNameNotFound) is known only to the network message table.
TEST(SystemErrorText, NetworkOnlyCodeUsesSystemNetworkTable)
{
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring path = std::wstring(system) + L"\\netmsg.dll";
    // Without the system's own table there is nothing for 2310 to be found in.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no netmsg.dll in the system folder (Wine has none)";
    const std::wstring text = ErrorText(2310);
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(EndsWithLineBreak(text)) << testing::PrintToString(text);
}

// The planted netmsg.dll, loaded here on purpose by its full path, stands in
// for a network message table: its texts and the system's are both found.
TEST(MessageTableText, SearchesModuleThenSystem)
{
    wchar_t path[kPathChars];
    ASSERT_NE(ProgramFolder(path), 0);
    ASSERT_NE(AppendBackslash(path), 0);
    wcscat(path, L"netmsg.dll");
    // Loaded by full path as a data file, so its entry point is not run and only its resources are
    // read.
    HMODULE table = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(table, nullptr);

    wchar_t text[kErrorTextChars];
    EXPECT_NE(MessageTableText(table, 2310, text), 0);
    EXPECT_STREQ(text, L"PLANTED netmsg text 2310\r\n");
    EXPECT_NE(MessageTableText(table, 5, text), 0);
    // Code 5 must come back with exactly the system's text, so the module lookup falls back to the
    // system table.
    EXPECT_EQ(std::wstring(text), ErrorText(5));
    wcscpy(text, L"junk");
    // An unknown code gives zero and overwrites the "junk" with an empty string.
    EXPECT_EQ(MessageTableText(table, 0x2FFFFFFF, text), 0);
    EXPECT_STREQ(text, L"");
    // Without a module only the system table is searched.
    EXPECT_EQ(MessageTableText(nullptr, 2310, text), 0);
    FreeLibrary(table);
}

TEST(FormatErrorText, CodeAndSystemText)
{
    struct Case {
        DWORD code;
        const wchar_t* prefix;
    };
    // The code is printed as a signed 32-bit number: 0x80070005 shows as -2147024891 and
    // 0x2FFFFFFF as 805306367. For a code with no system text, ErrorText is empty, so the expected
    // output is the prefix alone.
    const Case cases[] = {
        {5, L"Error 5: "},
        {2, L"Error 2: "},
        {0x80070005, L"Error -2147024891: "},
        {0x2FFFFFFF, L"Error 805306367: "},
        {0, L"Error 0: "},
    };
    for (const Case& c : cases) {
        wchar_t out[kErrorTextChars];
        FormatErrorText(c.code, out, kErrorTextChars);
        EXPECT_EQ(std::wstring(out), std::wstring(c.prefix) + ErrorText(c.code)) << c.code;
    }
}

TEST(FormatErrorText, CutToTheBuffer)
{
    wchar_t out[10];
    wmemset(out, L'#', 10);
    // The buffer holds 9 characters plus the terminator, so "Error 12345: ..." is cut to "Error
    // 123". The '#' fill makes any missing terminator show in the comparison.
    FormatErrorText(12345, out, 10);
    EXPECT_STREQ(out, L"Error 123");
    wchar_t one[1] = {L'#'};
    // A one-character buffer has room only for the terminator.
    FormatErrorText(5, one, 1);
    EXPECT_EQ(one[0], L'\0');
}

TEST(FormatErrorOnOneLine, NoLineBreakOrTabLeft)
{
    wchar_t text[kErrorTextChars];
    FormatErrorOnOneLine(ERROR_ACCESS_DENIED, text, kErrorTextChars);
    const std::wstring line(text);
    EXPECT_EQ(line.rfind(L"Error 5: ", 0), 0u) << line;
    // Line breaks and tabs must be gone. Checking the last character also keeps the trailing CR LF
    // from being turned into a trailing space.
    EXPECT_EQ(line.find_first_of(L"\r\n\t"), std::wstring::npos);
    EXPECT_NE(line.back(), L' ');
}

// Captures the first message box of this thread and closes it with OK.
struct BoxCapture {
    // Caption and text of the captured box, and whether one was seen.
    std::wstring caption;
    std::wstring text;
    bool seen = false;
};
// A hook procedure gets no user pointer, so the capture target and the hook handle are passed
// through these globals. ShowAndCapture sets them only for the time the box is shown.
BoxCapture* g_capture = nullptr;
HHOOK g_hook = nullptr;

LRESULT CALLBACK CaptureHook(int code, WPARAM wParam, LPARAM lParam)
{
    // HCBT_ACTIVATE comes with the window being activated in wParam. Only the first activation is
    // captured, so later activations of the same box change nothing.
    if (code == HCBT_ACTIVATE && g_capture && !g_capture->seen) {
        HWND box = reinterpret_cast<HWND>(wParam);
        g_capture->caption = WindowText(box);
        // 0xFFFF is the message box's text control.
        g_capture->text = ControlText(box, 0xFFFF);
        g_capture->seen = true;
        // Posted, not sent: the box's own modal loop handles the OK after it is up, which lets
        // ShowErrorBox return.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

BoxCapture ShowAndCapture(DWORD code, DWORD lastError)
{
    BoxCapture capture;
    g_capture = &capture;
    // A null module with the current thread id hooks only this thread, where the modal box runs.
    g_hook = SetWindowsHookExW(WH_CBT, CaptureHook, nullptr, GetCurrentThreadId());
    EXPECT_NE(g_hook, nullptr);
    // Set after the hook is installed and just before the call, so SetWindowsHookExW cannot
    // replace the value ShowErrorBox reads when the code is 0.
    SetLastError(lastError);
    ShowErrorBox(nullptr, code);
    // Unhooking and clearing the globals keeps later boxes from being captured and keeps g_capture
    // from pointing at a returned local.
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_capture = nullptr;
    return capture;
}

// The box's text control may drop the trailing line break; compare without it.
std::wstring TrimLineBreak(std::wstring text)
{
    // Drops every trailing CR and LF, in any mix.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

TEST(ShowErrorBox, CodeZeroShowsTheLastError)
{
    // Opening a file in a folder that does not exist fails and gives a real, nonzero last error to
    // feed back in.
    HANDLE file = CreateFileW(L"C:\\no such folder\\no such file.txt", GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_EQ(file, INVALID_HANDLE_VALUE);
    const DWORD failure = GetLastError();
    ASSERT_NE(failure, 0u);

    // Code 0 asks ShowErrorBox to use the thread's last error.
    const BoxCapture box = ShowAndCapture(0, failure);
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.caption, L"Error");
    wchar_t expected[kErrorTextChars];
    FormatErrorText(failure, expected, kErrorTextChars);
    EXPECT_EQ(TrimLineBreak(box.text), TrimLineBreak(expected));
    EXPECT_EQ(box.text.compare(0, 6, L"Error "), 0);
}

TEST(ShowErrorBox, ExplicitCodeWinsOverLastError)
{
    // Code 5 is passed while the last error is 2, so the text must be the one for 5.
    const BoxCapture box = ShowAndCapture(5, 2);
    ASSERT_TRUE(box.seen);
    wchar_t expected[kErrorTextChars];
    FormatErrorText(5, expected, kErrorTextChars);
    EXPECT_EQ(TrimLineBreak(box.text), TrimLineBreak(expected));
}

} // namespace
