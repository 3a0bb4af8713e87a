// The report's text: byte dumps, the layout, module paths and the module
// lookup.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "ui/crash_report.h"
#include "ui/module_lookup.h"
#include "util/paths.h"

namespace {

// Formats count bytes into a local buffer of kByteTextChars characters and returns the text up to
// its terminator, so each test compares whole strings; group is handed straight to FormatByteText,
// and the tests below expect 0 to give single blanks with no groups.
std::wstring Bytes(const BYTE* bytes, int count, int group)
{
    wchar_t text[kByteTextChars];
    FormatByteText(bytes, count, group, text, kByteTextChars);
    return text;
}

TEST(ByteText, StackTextIsThirtyTwoGroupsOfFour)
{
    BYTE bytes[kExceptionBytes];
    // Each byte is i*7+0xA0 kept to one byte, so the dump starts A0 A7 AE B5 BC and no two
    // neighbours match, which would show a shifted or repeated position.
    for (int i = 0; i < kExceptionBytes; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + 0xA0);
    const std::wstring text = Bytes(bytes, kExceptionBytes, 4);
    ASSERT_EQ(447u, text.size());  // 128 pairs, 127 blanks, 2 more before each of 32 groups
    EXPECT_EQ(L"  A0 A7 AE B5   BC C3 CA D1   D8", text.substr(0, 32));
    EXPECT_EQ(0u, text.find(L"  "));
    EXPECT_NE(L' ', text.back());
    size_t groups = 0;
    // Each group after the first is preceded by one separator blank plus its two group blanks, so
    // 32 groups give 31 runs of three; the first group's two leading blanks never form such a run,
    // and the search moves on by 3 so one run is not counted twice.
    for (size_t at = text.find(L"   "); at != std::wstring::npos; at = text.find(L"   ", at + 3))
        ++groups;
    EXPECT_EQ(31u, groups);
}

TEST(ByteText, CodeTextIsPairsWithSingleBlanks)
{
    BYTE bytes[kExceptionBytes];
    memset(bytes, 0x0F, sizeof(bytes));
    const std::wstring text = Bytes(bytes, kExceptionBytes, 0);
    // With no groups, 128 two-digit pairs and 127 single blanks give 256 + 127 = 383 characters,
    // and no leading blanks.
    ASSERT_EQ(383u, text.size());
    EXPECT_EQ(L"0F 0F 0F", text.substr(0, 8));
    EXPECT_EQ(std::wstring::npos, text.find(L"  "));
}

TEST(ByteText, UnreadBytesGiveNoText)
{
    // A null byte pointer and a zero count both give an empty string.
    EXPECT_EQ(L"", Bytes(nullptr, kExceptionBytes, 4));
    const BYTE one = 1;
    EXPECT_EQ(L"", Bytes(&one, 0, 4));
}

TEST(ByteText, CutToTheBuffer)
{
    const BYTE bytes[4] = {0x12, 0x34, 0x56, 0x78};
    wchar_t text[6];
    // Six characters leave room for five plus the terminator, so the eleven-character dump of four
    // bytes is expected to stop after "12 34".
    FormatByteText(bytes, 4, 0, text, 6);
    EXPECT_STREQ(L"12 34", text);
}

TEST(ReportText, Layout)
{
    static SavedException saved;
    // Static storage, zeroed here, so every field not set below prints as zero.
    memset(&saved, 0, sizeof(saved));
    saved.record.ExceptionCode = 0xC0000005;
    for (int i = 0; i < kExceptionBytes; ++i)
        saved.codeBytes[i] = static_cast<BYTE>(i);
    saved.codeRead = true;
    // With stack bytes marked unread, "Stack Data: " is expected to have nothing after it, while
    // the code bytes 00 to 7F are printed with single blanks.
    saved.stackRead = false;
#if defined(_WIN64)
    saved.record.ExceptionAddress = reinterpret_cast<void*>(0x00007FF612345678ull);
    saved.context.Rax = 1;
    // Values at both ends of the range check that each register prints as 16 upper-case hex digits
    // with leading zeros.
    saved.context.Rbx = 0xFFFFFFFFFFFFFFFFull;
    saved.context.Rcx = 3;
    saved.context.Rdx = 4;
    saved.context.Rsi = 5;
    saved.context.Rdi = 6;
    saved.context.Rbp = 7;
    saved.context.Rsp = 0x8000000000000008ull;
    saved.context.Rip = 0x00007FF612345678ull;
    const std::wstring expected =
        L"Exception C0000005 at address 00007FF612345678 in module prog.exe\r\nRegisters: \r\n"
        L"RAX=0000000000000001 RBX=FFFFFFFFFFFFFFFF RCX=0000000000000003 RDX=0000000000000004\r\n"
        L"RSI=0000000000000005 RDI=0000000000000006 RBP=0000000000000007 RSP=8000000000000008\r\n"
        L"RIP=00007FF612345678\r\nStack Data: \r\nCode Data: 00 01 02 03 04 05";
#else
    saved.record.ExceptionAddress = reinterpret_cast<void*>(0x00401A2Bu);
    saved.context.Eax = 1;
    // As on 64-bit, each register must print as eight upper-case hex digits with leading zeros.
    saved.context.Ebx = 0xFFFFFFFFu;
    saved.context.Ecx = 3;
    saved.context.Edx = 4;
    saved.context.Esi = 5;
    saved.context.Edi = 6;
    saved.context.Ebp = 7;
    saved.context.Esp = 0x0012FF00u;
    saved.context.Eip = 0x00401A2Bu;
    const std::wstring expected =
        L"Exception C0000005 at address 00401A2B in module prog.exe\r\nRegisters: \r\n"
        L"EAX=00000001 EBX=FFFFFFFF ECX=00000003 EDX=00000004\r\n"
        L"ESI=00000005 EDI=00000006 EBP=00000007 ESP=0012FF00\r\n"
        L"EIP=00401A2B\r\nStack Data: \r\nCode Data: 00 01 02 03 04 05";
#endif
    wchar_t text[kReportChars];
    FormatExceptionReport(saved, L"prog.exe", text, kReportChars);
    const std::wstring report = text;
    // Only the text up to the first code bytes and the last seven characters are compared; the
    // byte dump between them is covered by the ByteText tests, and the report must end with CRLF.
    EXPECT_EQ(expected, report.substr(0, expected.size()));
    EXPECT_EQ(L"7E 7F\r\n", report.substr(report.size() - 7));
}

TEST(ReportText, CutTextIsTerminated)
{
    static SavedException saved;
    memset(&saved, 0, sizeof(saved));
    wchar_t text[40];
    wmemset(text, L'#', 40);
    // The size passed is 20 though the array holds 40, so the report must stop at 19 characters
    // plus the terminator and leave text[20] untouched, which the '#' fill shows.
    FormatExceptionReport(saved, L"prog.exe", text, 20);
    EXPECT_EQ(19u, wcslen(text));
    EXPECT_EQ(L'#', text[20]);
}

struct PathCase {
    const wchar_t* reported;
    const wchar_t* expected;
};

TEST(ModulePath, NormalForm)
{
    const PathCase cases[] = {
        {L"C:\\Tools\\prog.exe", L"C:\\Tools\\prog.exe"},
        {L"\\??\\D:\\Apps\\x.dll", L"D:\\Apps\\x.dll"},
        {L"\\\\?\\E:\\y.dll", L"E:\\y.dll"},
        {L"\\SystemRoot\\System32\\ntdll.dll", L"C:\\Windows\\System32\\ntdll.dll"},
        {L"\\SYSTEMROOT\\System32\\a.dll", L"C:\\Windows\\System32\\a.dll"},
        {L"\\Windows\\System32\\b.dll", L"C:\\Windows\\System32\\b.dll"},
        {L"plain.dll", L"plain.dll"},
        {L"", L""},
    };
    for (const PathCase& c : cases) {
        wchar_t out[MAX_PATH];
        NormalizeModulePath(c.reported, L"C:\\Windows", out, MAX_PATH);
        EXPECT_STREQ(c.expected, out) << c.reported;
    }
}

TEST(ModulePath, CutToTheBuffer)
{
    wchar_t out[8];
    // The expanded path is cut to seven characters plus the terminator in an eight-character
    // buffer.
    NormalizeModulePath(L"\\SystemRoot\\System32\\ntdll.dll", L"C:\\Windows", out, 8);
    EXPECT_STREQ(L"C:\\Wind", out);
}

TEST(ModuleLookup, FindsTheProgramAndSystemModules)
{
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    ModuleRecord found = {};
    const ULONG_PTR here = reinterpret_cast<ULONG_PTR>(&FormatByteText);
    ASSERT_TRUE(FindModuleOfAddress(GetCurrentProcessId(), here, &found));
    // Only the name parts are compared, so the directory spelling the lookup reports may differ
    // from GetModuleFileNameW's.
    EXPECT_EQ(0, lstrcmpiW(FileNamePart(own), FileNamePart(found.path))) << found.path;
    EXPECT_EQ(GetModuleHandleW(nullptr), found.module);
    EXPECT_LE(found.base, here);
    // The address must lie in the half-open range from base to base plus imageSize.
    EXPECT_LT(here - found.base, found.imageSize);

    // An address inside kernel32.dll; path[1] being ':' checks that the reported path has a drive
    // letter, not an NT-style prefix.
    const ULONG_PTR system = reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "Sleep"));
    ASSERT_TRUE(FindModuleOfAddress(GetCurrentProcessId(), system, &found));
    EXPECT_EQ(0, lstrcmpiW(L"kernel32.dll", FileNamePart(found.path))) << found.path;
    EXPECT_EQ(L':', found.path[1]) << found.path;
}

TEST(ModuleLookup, AddressOutsideEveryModule)
{
    ModuleRecord found = {};
    // The lookup is expected to report false for an address in the lowest page.
    EXPECT_FALSE(FindModuleOfAddress(GetCurrentProcessId(), 0x10, &found));
}

}  // namespace
