// The command line read into one request: one table of command lines, each
// with the request it gives or the line that refuses it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <wchar.h>

#include <string>

#include "app/cli/command_line.h"
#include "app/cli/command_request.h"
#include "app/cli/output_lines.h"
#include "app/cli/switch_table.h"
#include "report/export_output.h"
#include "report/report_model.h"
#include "tests/support/files.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

// Turns the request's mode into the first word of each described line, so every expected string in
// the tables starts with "window", "template", "end", "help" or "script".
const wchar_t* ModeWord(RunMode mode)
{
    switch (mode) {
    case RunMode::Window:
        return L"window";
    case RunMode::LanguageTemplate:
        return L"template";
    case RunMode::EndAtOnce:
        return L"end";
    case RunMode::Help:
        return L"help";
    // Any mode without its own case prints as "script", so such a mode reads the same as a run for
    // scripts in the tables.
    default:
        return L"script";
    }
}

// The request as one line: the mode, then each field that differs from an
// empty command line's; a refused run gives its error line instead.
std::wstring Describe(const wchar_t* text)
{
    // The raw text is split by CommandLine::Parse before ParseCommandRequest reads it, so each
    // case tests the quoting as well as the switches, e.g. "\"my file.txt\"" arrives as one value
    // without its quotes.
    CommandLine commandLine;
    commandLine.Parse(text);
    CommandRequest request;
    const bool wellFormed = ParseCommandRequest(commandLine, &request);
    // The mode word is written even when the line is refused, so the tables show which mode a
    // refusal kept, e.g. "/bogus" gives "script error: ..." while an overlong window list gives
    // "window error: ...".
    std::wstring out = ModeWord(request.mode);
    // A refused request prints only its problem line; nothing read before the problem is shown, so
    // a refusal case cannot tell what was half parsed.
    if (!wellFormed) {
        StringBuffer problem;
        DescribeProblem(request, &problem);
        return out + L" error: " + problem.Value();
    }
    // The format number and the file come out as "N:file", e.g. "/stext out.txt" gives
    // "export=1:out.txt"; a file given as "" still exports and prints as "export=1:" with nothing
    // after the colon.
    if (request.Exports())
        out += L" export=" + std::to_wstring(request.exportFormat) + L":" + request.exportFile;
    // Sort keys print in the order they were given; a descending key gets "~" before its column,
    // as "/sort ~\"Channel Name\"" gives "sort=~Channel Name".
    for (int i = 0; i < request.sortKeys.Count(); ++i)
        out += std::wstring(L" sort=") + (request.sortKeys.At(i)->descending ? L"~" : L"") +
               request.sortKeys.At(i)->column;
    if (request.noSort)
        out += L" nosort";
    if (request.columns)
        out += std::wstring(L" columns=") + request.columns;
    // A negative encoding means none was given; otherwise the stored number prints, which the
    // table pins as 3 for utf8, 2 for utf16 and 1 for ansi.
    if (request.encoding >= 0)
        out += L" encoding=" + std::to_wstring(request.encoding);
    for (int i = 0; i < request.computers.Count(); ++i)
        out += std::wstring(L" computer=") + request.computers.Get(i);
    // Without this line, a list switch that was given but left no computers would print the same
    // as no list at all.
    if (request.computersNamed && request.computers.Count() == 0)
        out += L" computers=none";
    // Only a count other than kDefaultParallel prints, so "/parallel 64 /parallel 016" printing
    // nothing depends on the kept value equalling kDefaultParallel.
    if (request.parallel != kDefaultParallel)
        out += L" parallel=" + std::to_wstring(request.parallel);
    if (request.user)
        out += std::wstring(L" user=") + request.user;
    // Each change prints its word, value and pattern joined by colons; a change without a value
    // leaves the middle empty, as "/enable App*" gives "enable::App*", and "/retention KEEP" shows
    // its value lower-cased.
    for (int i = 0; i < request.changes.Count(); ++i) {
        const ChannelChange& change = *request.changes.At(i);
        out += std::wstring(L" change=") + change.word + L":" + change.value + L":" + change.pattern;
    }
    // The baseline prints after the changes whatever the switch order, as "/BASELINE ... /enable
    // App" gives "change=enable::App baseline=my baseline.ini".
    if (request.AppliesBaseline())
        out += std::wstring(L" baseline=") + request.baselineFile;
    // The saved baseline prints its file and its pattern joined by a colon, e.g.
    // "savebaseline=gold.ini:Microsoft-*".
    if (request.SavesBaseline())
        out += std::wstring(L" savebaseline=") + request.saveBaselineFile + L":" + request.saveBaselinePattern;
    if (request.whatIf)
        out += L" whatif";
    if (request.noSaveLoad)
        out += L" nosaveload";
    // Fields always come out in this fixed order, not the command line's, so "/nosaveload /scomma
    // a.csv" gives "export=4:a.csv nosaveload", and a new field must be added here in a place the
    // expected strings follow.
    return out;
}

// Each case pairs a command line with its expected Describe line; the comments inside the table
// group the cases by the rule they pin.
TEST(CommandRequest, OneTableOfCommandLines)
{
    const struct {
        const wchar_t* commandLine;
        const wchar_t* request;
    } cases[] = {
        // The window opens only for nothing or window options alone; any
        // other command line is a run, and one that does nothing is refused.
        {L"", L"window"},
        {L"/nosaveload", L"window nosaveload"},
        {L"/NOSAVELOAD /nosaveload", L"window nosaveload"},
        {L"/stext", L"script error: Missing value after /stext"},
        {L"/sjson", L"script error: Missing value after /sjson"},
        {L"/nosaveload /scomma", L"script error: Missing value after /scomma"},
        {L"/bogus", L"script error: Unknown switch: \"/bogus\""},
        {L"/nosaveload /bogus", L"script error: Unknown switch: \"/bogus\""},
        {L"stray", L"script error: Unknown switch: \"stray\""},
        {L"/sort 1 /nosort",
         L"script error: Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check"},
        {L"/computer SRV1",
         L"script error: Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check"},
        {L"/whatif", L"script error: Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check"},
        {L"/encoding utf8 /nosaveload",
         L"script error: Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check"},
        {L"/savelangfile", L"template"},
        {L"/deleteregkey /scomma out.csv", L"end export=4:out.csv"},
        {L"/?", L"help"},
        {L"/stext out.txt /?", L"help export=1:out.txt"},

        // Exports: the last switch wins; a value is taken as it stands.
        {L"/stext out.txt", L"script export=1:out.txt"},
        {L"/STABULAR \"my file.txt\"", L"script export=3:my file.txt"},
        {L"/shtml a.html /sxml b.xml", L"script export=7:b.xml"},
        {L"/stext \"\" /nosort", L"script export=1: nosort"},
        // A file or folder that spells a switch is a missing value (an empty
        // script variable); a path that only starts with "/" is a path.
        {L"/sjson /stab", L"script error: Missing value after /sjson"},
        {L"/stab /nosaveload", L"script error: Missing value after /stab"},
        {L"/stab /NoSaveLoad /enable App", L"script error: Missing value after /stab"},
        {L"/stext /savelangfile", L"script error: Missing value after /stext"},
        {L"/stext /deleteregkey", L"script error: Missing value after /stext"},
        {L"/sxml x /computers /whatif", L"script error: Missing value after /computers"},
        {L"/stext /out.txt", L"script export=1:/out.txt"},
        {L"/stext /stexts", L"script export=1:/stexts"},
        // A column or pattern is taken as it stands: /sxml as a column, /nosort as a switch.
        {L"/stext out.txt /sort /sxml /nosort", L"script export=1:out.txt sort=/sxml nosort"},
        {L"/scomma c.csv /sort \"File Size\" /sort ~\"Channel Name\"",
         L"script export=4:c.csv sort=File Size sort=~Channel Name"},
        {L"/stab \"\" /columns \"Channel Name,File Size\"", L"script export=2: columns=Channel Name,File Size"},
        {L"/sjson \"\" /encoding UTF8", L"script export=8: encoding=3"},
        {L"/sjson \"\" /encoding utf16", L"script export=8: encoding=2"},
        {L"/sjson \"\" /encoding ansi", L"script export=8: encoding=1"},
        {L"/nosaveload /scomma a.csv", L"script export=4:a.csv nosaveload"},

        // Computers as administrators type them.
        {L"/sxml x /computer \\\\SRV1 /computer SRV2\\ /computer .",
         L"script export=7:x computer=SRV1 computer=SRV2 computer=."},
        {L"/sxml x /computer \\\\.\\", L"script export=7:x computer=."},
        // Blanks around a name go, as they go in a /computers file.
        {L"/sxml x /computer \" DC01 \" /computer \"\tdc01\t\"", L"script export=7:x computer=DC01"},
        {L"/sxml x /computer \" \\\\SRV1\\ \"", L"script export=7:x computer=SRV1"},
        {L"/sxml x /computer SRV1 /user CORP\\auditor", L"script export=7:x computer=SRV1 user=CORP\\auditor"},

        // Changes make a run for scripts with or without an export.
        {L"/enable App*", L"script change=enable::App*"},
        {L"/maxsize 4096 \"Microsoft-*\" /retention KEEP Security /whatif",
         L"script change=maxsize:4096:Microsoft-* change=retention:keep:Security whatif"},
        {L"/disable /sxml", L"script change=disable::/sxml"},
        {L"/enable Application /sjson tasks.json", L"script export=8:tasks.json change=enable::Application"},
        // So do baselines, checked or applied, and saving one.
        {L"/baseline cis.ini /whatif", L"script baseline=cis.ini whatif"},
        {L"/BASELINE \"my baseline.ini\" /computer SRV1 /enable App",
         L"script computer=SRV1 change=enable::App baseline=my baseline.ini"},
        {L"/savebaseline gold.ini \"Microsoft-*\" /computer SRV1",
         L"script computer=SRV1 savebaseline=gold.ini:Microsoft-*"},
        {L"/baseline /whatif", L"script error: Missing value after /baseline"},
        {L"/savebaseline /whatif App*", L"script error: Missing value after /savebaseline"},
        {L"/backupclear /WHATIF App*", L"script error: Missing value after /backupclear"},
        {L"/baseline /cis.ini /whatif", L"script baseline=/cis.ini whatif"},

        // Refused: nothing is read, changed or written.
        {L"/enable", L"script error: Missing value after /enable"},
        {L"/clear", L"script error: Missing value after /clear"},
        {L"/maxsize", L"script error: Missing value after /maxsize"},
        {L"/maxsize 4096", L"script error: Missing value after /maxsize"},
        {L"/retention", L"script error: Missing value after /retention"},
        {L"/baseline", L"script error: Missing value after /baseline"},
        {L"/savebaseline gold.ini", L"script error: Missing value after /savebaseline"},
        {L"/baseline \"\"", L"script error: Not a valid value for /baseline: \"\""},
        {L"/savebaseline gold.ini \"\"", L"script error: Not a valid value for /savebaseline: \"gold.ini\""},
        {L"/stext out.txt /sort", L"script error: Missing value after /sort"},
        {L"/bogus /stext out.txt", L"script error: Unknown switch: \"/bogus\""},
        {L"stray /stext out.txt", L"script error: Unknown switch: \"stray\""},
        {L"/stabx t /enable A", L"script error: Unknown switch: \"/stabx\""},
        {L"/maxsize 1e3 App", L"script error: Not a valid value for /maxsize: \"1e3\""},
        {L"/backupclear Backups App", L"script error: Not a valid value for /backupclear: \"Backups\""},
        {L"/sxml x /computer \"\"", L"script error: Not a valid value for /computer: \"\""},
        {L"/sxml x /computer \\\\", L"script error: Not a valid value for /computer: \"\\\\\""},
        {L"/sxml x /computer \"\t \"", L"script error: Not a valid value for /computer: \"\t \""},
        {L"/sxml x /encoding latin1", L"script error: Not a valid value for /encoding: \"latin1\""},
        {L"/sxml x /computer SRV1 /user \\nobody", L"script error: Not a valid value for /user: \"\\nobody\""},
        {L"/sxml x /user CORP\\auditor", L"script error: /user needs /computer"},
        // The first problem is the one named.
        {L"/maxsize x A /bogus /enable", L"script error: Not a valid value for /maxsize: \"x\""},
    };
    // PrintToString on the wide string makes a failing case show the command line escaped, tabs
    // and quotes included.
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.commandLine), c.request) << "command line: " << testing::PrintToString(std::wstring(c.commandLine));
}

// {F} and {G}: the two list files' paths; {E<code>}: that code's "Error N: text".
std::wstring Expand(const std::wstring& text, const std::wstring& first, const std::wstring& second)
{
    // Replaces the placeholders of a case so expected lines can name the real temporary paths and
    // the system's own error wording.
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // When fewer than three characters remain, compare takes only the shorter tail, so a
        // trailing "{F" without its brace is copied as plain text.
        if (text.compare(i, 3, L"{F}") == 0 || text.compare(i, 3, L"{G}") == 0) {
            // The middle character decides which path goes in: 'F' gives the first, anything else
            // matched here ('G') the second.
            out += text[i + 1] == L'F' ? first : second;
            // Skipping two here plus the loop's ++i passes all three characters of "{F}" or "{G}".
            i += 2;
        } else if (text.compare(i, 2, L"{E") == 0) {
            // The code digits run from after "{E" to the next brace, e.g. "{E1113}" at i gives
            // substr(i + 2, 4), the text "1113".
            const size_t end = text.find(L'}', i);
            wchar_t error[kErrorTextChars];
            // The digits become a DWORD for FormatErrorOnOneLine, which fills a buffer of
            // kErrorTextChars with that code's one-line text.
            FormatErrorOnOneLine(static_cast<DWORD>(std::stoul(text.substr(i + 2, end - i - 2))), error,
                                 kErrorTextChars);
            out += error;
            // Setting i to the brace lets the loop's ++i step past it.
            i = end;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Builds UTF-16LE file bytes with the FF FE mark, each wchar_t taken as one unit, low byte first;
// e.g. L"S" adds the bytes 53 00.
std::string Utf16(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t ch : text) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    return bytes;
}

// Each case writes the two list files, or makes them absent or a folder, then compares Describe's
// line with the expected one after both are expanded.
TEST(CommandRequest, ComputerListFiles)
{
    // These markers mean "no file" and "a folder", so a list whose content equals either cannot be
    // written by a case.
    const std::string kNoFile = "<none>";
    const std::string kFolder = "<folder>";
    const struct {
        std::string first;   // the bytes of {F}, or no file, or a folder
        std::string second;  // the bytes of {G}
        const wchar_t* commandLine;
        const wchar_t* request;
    } cases[] = {
        // Encodings: UTF-8 with and without its mark, UTF-16LE with its mark.
        {"SRV1\r\nSRV2\n", "", L"/sxml x /computers {F}", L"script export=7:x computer=SRV1 computer=SRV2"},
        {"\xEF\xBB\xBFSRV1\r\nSRV2", "", L"/sxml x /computers {F}", L"script export=7:x computer=SRV1 computer=SRV2"},
        {Utf16(L"SRV1\r\nSRV2\r\n"), "", L"/sxml x /computers {F}", L"script export=7:x computer=SRV1 computer=SRV2"},
        {"S\xC3\xA9RV\n", Utf16(L"S\u00c9RV2\nSRV\u00e9"), L"/sxml x /computers {F} /computers {G}",
         L"script export=7:x computer=S\u00e9RV computer=S\u00c9RV2 computer=SRV\u00e9"},
        // Blanks, empty lines and comments.
        {"  SRV1 \t\r\n\tSRV2\r\n\r\n   \n\nSRV3\rSRV4", "", L"/sxml x /computers {F}",
         L"script export=7:x computer=SRV1 computer=SRV2 computer=SRV3 computer=SRV4"},
        {"# servers\n; retired: OLD1\n  # indented\nSRV1\n;OLD2\nSRV#2\n", "", L"/sxml x /computers {F}",
         L"script export=7:x computer=SRV1 computer=SRV#2"},
        {"\\\\SRV1\nSRV2\\\n\\\\\n.\n", "", L"/sxml x /computers {F}",
         L"script export=7:x computer=SRV1 computer=SRV2 computer=."},
        // A list that names no computer would check nothing: refused.
        {"", "", L"/sxml x /computers {F} /user CORP\\auditor",
         L"script error: The list of computers \"{F}\" names no computer"},
        {"# nothing yet\r\n\r\n", "", L"/sxml x /computers {F}",
         L"script error: The list of computers \"{F}\" names no computer"},
        {"\xEF\xBB\xBF\\\\\n  \\\n", "", L"/enable App /computers {F}",
         L"script error: The list of computers \"{F}\" names no computer"},
        {"SRV1\n", "; retired\n", L"/enable App /computers {F} /computers {G}",
         L"script error: The list of computers \"{G}\" names no computer"},
        // The command line's order, each computer once at its first place (A-Z folded).
        {"SRV2\nSRV3\n", "srv4\nSRV1\n", L"/sxml x /computer SRV1 /computers {F} /computer SRV5 /computers {G}",
         L"script export=7:x computer=SRV1 computer=SRV2 computer=SRV3 computer=SRV5 computer=srv4"},
        {"SRV1\nsrv1\n\\\\Srv1\nSRV2\nsrv2\\\n", "", L"/sxml x /computers {F} /computer SRV2",
         L"script export=7:x computer=SRV1 computer=SRV2"},
        {"SRV1\n", "", L"/sxml x /computers {F} /computers {F}", L"script export=7:x computer=SRV1"},
        // A file that cannot be read ends the run before anything is read.
        {kNoFile, "", L"/sxml x /computers {F}", L"script error: Cannot read the list of computers \"{F}\": {E2}"},
        {kFolder, "", L"/sxml x /computers {F}", L"script error: Cannot read the list of computers \"{F}\": {E5}"},
        {"SRV1\n", kNoFile, L"/enable App /computers {F} /computers {G}",
         L"script error: Cannot read the list of computers \"{G}\": {E2}"},
        {"S\xC3\x28RV\n", "", L"/sxml x /computers {F}",
         L"script error: Cannot read the list of computers \"{F}\": {E1113}"},
        {std::string("S\0R\0V\0\n\0", 8), "", L"/sxml x /computers {F}",
         L"script error: Cannot read the list of computers \"{F}\": {E1113}"},
        {std::string("\xFE\xFF\0S\0R\0V", 8), "", L"/sxml x /computers {F}",
         L"script error: Cannot read the list of computers \"{F}\": {E1113}"},
        {Utf16(L"SRV1") + "\n", "", L"/sxml x /computers {F}",
         L"script error: Cannot read the list of computers \"{F}\": {E1113}"},
        {kNoFile, kNoFile, L"/sxml x /computers {F} /computers {G} /bogus",
         L"script error: Cannot read the list of computers \"{F}\": {E2}"},
        {"SRV1\n", "", L"/sxml x /computers", L"script error: Missing value after /computers"},
        // Without an export or a change the list opens the window on it, with
        // its account and window options; a list that cannot be read is
        // refused as before, and one computer alone or anything else is a run.
        {kNoFile, "", L"/computers {F}", L"script error: Cannot read the list of computers \"{F}\": {E2}"},
        {"# lab\n", "", L"/computers {F}", L"script error: The list of computers \"{F}\" names no computer"},
        {"SRV1\n", "", L"/computers {F}", L"window computer=SRV1"},
        {"SRV1\n\\\\SRV2\n", "", L"/nosaveload /computers {F} /user CORP\\auditor",
         L"window computer=SRV1 computer=SRV2 user=CORP\\auditor nosaveload"},
        {"", "", L"/computer SRV1 /computer \\\\srv2", L"window computer=SRV1 computer=srv2"},
        {"", "", L"/computer SRV1 /computer srv1", L"window computer=SRV1"},
        {"SRV2\n", "", L"/computer SRV1 /computers {F}", L"window computer=SRV1 computer=SRV2"},
        {"", "", L"/computer SRV1 /user CORP\\auditor",
         L"script error: Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check"},
        {"SRV1\n", "", L"/computers {F} /parallel 4",
         L"script error: Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check"},
        {"SRV1\n", "", L"/computers {F} /whatif",
         L"script error: Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check"},
        {"", "", L"/computer SRV1 /computer SRV2 /bogus", L"script error: Unknown switch: \"/bogus\""},
        {"SRV1\n", "", L"/computers {F} /scomma c.csv", L"script export=4:c.csv computer=SRV1"},

        // How many computers are read at a time.
        {"", "", L"/sxml x /parallel 1", L"script export=7:x parallel=1"},
        {"", "", L"/sxml x /parallel 64 /parallel 016", L"script export=7:x"},
        {"SRV1\n", "", L"/sxml x /parallel 8 /computers {F}", L"script export=7:x computer=SRV1 parallel=8"},
        {"", "", L"/sxml x /parallel 0", L"script error: Not a valid value for /parallel: \"0\""},
        {"", "", L"/sxml x /parallel 65", L"script error: Not a valid value for /parallel: \"65\""},
        {"", "", L"/sxml x /parallel -4", L"script error: Not a valid value for /parallel: \"-4\""},
        {"", "", L"/sxml x /parallel 8x", L"script error: Not a valid value for /parallel: \"8x\""},
        {"", "", L"/sxml x /parallel \"\"", L"script error: Not a valid value for /parallel: \"\""},
        {"", "", L"/sxml x /parallel", L"script error: Missing value after /parallel"},
    };
    // The first file's name holds a space, which makes the command line quote it.
    TestFolder folder(L"computer-lists");
    const std::wstring first = folder.File(L"first list.txt");
    const std::wstring second = folder.File(L"second.txt");
    for (const auto& c : cases) {
        // Both a leftover file and a leftover folder are removed before each case; the call that
        // does not fit what is there fails, and its result is ignored, so a case sees only its own
        // setup.
        for (const auto& file : {std::make_pair(first, c.first), std::make_pair(second, c.second)}) {
            DeleteFileW(file.first.c_str());
            RemoveDirectoryW(file.first.c_str());
            if (file.second == kFolder) {
                // ASSERT ends the test if the folder or file cannot be made, as later cases would
                // then read the wrong thing.
                ASSERT_TRUE(CreateDirectoryW(file.first.c_str(), nullptr));
            } else if (file.second != kNoFile) {
                ASSERT_TRUE(WriteFileBytes(file.first, file.second));
            }
        }
        // Only the first path is quoted on the command line because of its space; the expected
        // line takes both paths bare, as the request and its messages name them without quotes.
        const std::wstring commandLine = Expand(c.commandLine, L"\"" + first + L"\"", second);
        EXPECT_EQ(Describe(commandLine.c_str()), Expand(c.request, first, second))
            << "command line: " << testing::PrintToString(commandLine);
    }
}

// Walks the whole switch table, so a new entry is checked without adding a case here.
TEST(SwitchTable, EverySwitchOnceWithItsValues)
{
    for (int i = 0; i < SwitchCount(); ++i) {
        const SwitchInfo& entry = SwitchAt(i);
        SCOPED_TRACE(testing::PrintToString(std::wstring(entry.text)));
        // FindSwitch must give back this entry's own address; a text spelled by two entries finds
        // one of them and fails for the other.
        EXPECT_EQ(FindSwitch(entry.text), &entry) << "spelled twice";
        if (entry.kind == SwitchKind::Change) {
            // A change switch takes the values of its change plus one pattern, e.g. "/maxsize KB
            // PATTERN" has two.
            EXPECT_EQ(entry.values, ChangeValueCount(entry.change) + 1) << "the change's values and its pattern";
        }
        // The syntax text is non-empty exactly when the switch takes values, which the usage text
        // below relies on.
        EXPECT_EQ(entry.syntax[0] != L'\0', entry.values > 0);
    }
    // Lookup ignores letter case, but the slash is part of the text, so "stext" alone is not a
    // switch.
    EXPECT_EQ(FindSwitch(L"/STEXT"), FindSwitch(L"/stext"));
    EXPECT_EQ(FindSwitch(L"stext"), nullptr);
}

// Every file or folder value of the table, given any switch of the table in
// any case, is a missing value: the refusal reads the table, not a list.
TEST(SwitchTable, AFileValueThatSpellsASwitchIsMissing)
{
    // Counting the lines tried lets the final check catch a table where few switches take a path.
    int checked = 0;
    for (int p = 0; p < SwitchCount(); ++p) {
        const SwitchInfo& path = SwitchAt(p);
        // Only switches whose first value is a file or folder are tried.
        if (!(path.flags & kFirstValueIsPath))
            continue;
        for (int s = 0; s < SwitchCount(); ++s) {
            std::wstring spelled = SwitchAt(s).text;
            // Every odd-numbered switch is upper-cased, so the refusal is tested for both
            // spellings.
            if (s % 2)
                for (wchar_t& ch : spelled)
                    ch = static_cast<wchar_t>(towupper(ch));
            std::wstring line = std::wstring(path.text) + L" " + spelled;
            // The remaining values are filled with "App*", so only the first value is wrong, e.g.
            // "/savebaseline /STEXT App*".
            for (int v = 1; v < path.values; ++v)
                line += L" App*";
            EXPECT_EQ(Describe(line.c_str()), std::wstring(L"script error: Missing value after ") + path.text)
                << testing::PrintToString(line);
            ++checked;
        }
    }
    // Every export, /computers, /backupclear, /baseline and /savebaseline.
    EXPECT_GE(checked, 12 * SwitchCount());
}

// Builds the usage text once and looks for each switch's line in it.
TEST(SwitchTable, TheUsageTextNamesEverySwitch)
{
    StringBuffer usage;
    BuildUsageText(&usage);
    const std::wstring text = usage.Value();
    // The text must begin with "Usage: " at position zero.
    EXPECT_EQ(text.find(L"Usage: "), 0u);
    for (int i = 0; i < SwitchCount(); ++i) {
        const SwitchInfo& entry = SwitchAt(i);
        // Each switch sits on its own line after CRLF and two spaces, followed by its syntax if it
        // has one; the trailing space in the search keeps "/stab" from matching "/stabular".
        std::wstring line = std::wstring(L"\r\n  ") + entry.text;
        if (entry.syntax[0])
            line += std::wstring(L" ") + entry.syntax;
        EXPECT_NE(text.find(line + L" "), std::wstring::npos) << testing::PrintToString(line);
    }
    // One line spelled out in full, so a change in the syntax words shows here too.
    EXPECT_NE(text.find(L"  /maxsize KB PATTERN"), std::wstring::npos);
}

// The window keeps its computers in the settings, joined by commas: a list
// longer than that record is refused for the window, never for a run.
TEST(CommandRequest, AWindowsListMustFitTheSettings)
{
    // Each name "SRV00000" is eight characters, nine with its comma; 3641 names take 3641 * 9 - 1
    // = 32,768 characters, one over the 32,767 the message allows.
    const struct {
        int names;
        const wchar_t* extra;
        const wchar_t* request;  // its start
    } cases[] = {
        {3640, L"", L"window computer=SRV00000"},  // 3640 * 9 - 1 = 32,759 characters
        {3641, L"", L"window error: The list of computers is too long for the window: its names may take at most "
                    L"32,767 characters, the commas between them included."},
        {4000, L" /sxml x", L"script export=7:x computer=SRV00000"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        for (int i = 0; i < c.names; ++i) {
            char name[16];
            // "SRV%05d\n" writes nine bytes per name, well inside the 16-byte buffer, for any i up
            // to 99999.
            snprintf(name, sizeof(name), "SRV%05d\n", i);
            bytes += name;
        }
        TempFile file(L".txt");
        ASSERT_TRUE(file.WriteBytes(bytes));
        // The extra "/sxml x" turns the line into a run, for which even 4000 names (35,999
        // characters) pass.
        const std::wstring commandLine = L"/computers \"" + std::wstring(file.Path()) + L"\"" + c.extra;
        const std::wstring request = Describe(commandLine.c_str());
        // Only the start of the result is compared, since a full list of thousands of names would
        // make the expected string too long to write out.
        EXPECT_EQ(request.substr(0, wcslen(c.request)), c.request) << c.names;
    }
}

}  // namespace
