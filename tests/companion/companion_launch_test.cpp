/*
 * Checks two helpers of the companion launcher against cases built in the test: CommandTail, which
 * returns the arguments after the program name in a command line, and PathBesideThisProgram, which
 * names a file in the running executable's own folder.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "companion/companion_launch.h"

namespace {

TEST(CompanionCommandTail, SkipsTheProgramNameAsTheRuntimeDoes)
{
    // The cases cover blanks and tabs after the name, a quoted name holding spaces, a closing
    // quote with no blank before the arguments, an unclosed quote that leaves nothing, and an
    // empty line; the tail keeps its inner quotes and trailing blanks exactly as written.
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* tail;
    } cases[] = {
        {L"tallowmere", L""},
        {L"tallowmere   ", L""},
        {L"tallowmere /sjson \"\"", L"/sjson \"\""},
        {L"tallowmere\t /stext  \"a  b\" ", L"/stext  \"a  b\" "},
        {L"\"C:\\Program Files\\T\\tallowmere.com\" /computer \"A B\"", L"/computer \"A B\""},
        {L"\"C:\\T\\tallowmere.com\"/sjson x", L"/sjson x"},
        {L"\"unclosed quote /x", L""},
        {L"C:\\T\\tallowmere.com \"\" \"\"", L"\"\" \"\""},
        {L"", L""},
    };
    for (const Case& each : cases)
        EXPECT_STREQ(CommandTail(each.commandLine), each.tail) << each.commandLine;
}

TEST(CompanionPath, NamesTheFileInThisProgramsFolder)
{
    wchar_t own[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
    wchar_t* slash = wcsrchr(own, L'\\');
    ASSERT_NE(slash, nullptr);
    // Cutting just after the last backslash keeps the separator, so the expected path is this
    // folder followed directly by the file name.
    slash[1] = L'\0';
    StringBuffer path;
    ASSERT_TRUE(PathBesideThisProgram(L"tallowmere.exe", &path));
    EXPECT_EQ(std::wstring(path.Value()), std::wstring(own) + L"tallowmere.exe");
}

}  // namespace
