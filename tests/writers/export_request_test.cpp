// Which export a command line asks for.
#include "app/cli/export_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "app/cli/command_line.h"
#include "report/report_model.h"

namespace {

// Checks FindExportRequest over one command line per case. An export switch takes the next
// argument as its file, even when that argument looks like a switch or is an empty quoted string.
// The last such pair wins, and a switch with nothing after it counts for nothing.
TEST(ExportRequest, LastSwitchWithAFollowingArgumentWins)
{
    struct Case {
        const wchar_t* commandLine;
        int format;
        const wchar_t* file;
    };
    // A format of 0 marks a line that asks for no export.
    const Case cases[] = {
        {L"/stext", 0, L""},
        {L"/stext out.txt", kFormatText, L"out.txt"},
        {L"/STABULAR \"my file.txt\"", kFormatTabular, L"my file.txt"},
        {L"/shtml a.html /sxml b.xml", kFormatXml, L"b.xml"},
        {L"/stext \"\" /nosort", kFormatText, L""},
        {L"/sort 1 /nosort", 0, L""},
        {L"x.txt /sjson", 0, L""},
        {L"/sjson /stab", kFormatJson, L"/stab"},
        {L"/scomma c.csv /sverhtml", kFormatCommaDelimited, L"c.csv"},
        {L"/stab t /sort ~2 /sverhtml v", kFormatHtmlVertical, L"v"},
        {L"/stabx t", 0, L""},
    };
    for (const Case& c : cases) {
        CommandLine commandLine;
        commandLine.Parse(c.commandLine);
        ExportRequest request;
        // With no request, the call returns false and leaves the format 0 and the file empty.
        EXPECT_EQ(FindExportRequest(commandLine, &request), c.format != 0) << c.commandLine;
        EXPECT_EQ(request.format, c.format) << c.commandLine;
        EXPECT_EQ(std::wstring(request.file), c.file) << c.commandLine;
    }
}

} // namespace
