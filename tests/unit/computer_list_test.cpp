// The one reading of a list of computers, for /computers, the window's box of
// names and the list the settings keep.
#include "channels/computer_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

// Joins the names with "|" so a whole list compares as one string, in the same form the case table
// uses.
std::wstring Joined(const StringList& names)
{
    std::wstring out;
    for (int i = 0; i < names.Count(); ++i)
        out += (i ? L"|" : L"") + std::wstring(names.Get(i));
    return out;
}

// Each case seeds the list with the names in before, parses text into it and checks the full list
// afterwards; found counts every name read, duplicates included, so the duplicates case reads four
// names but keeps two.
TEST(ParseComputerNames, TakesAListAsAdministratorsTypeIt)
{
    const struct {
        const char* what;
        const wchar_t* before;  // names listed already, "|" between them
        const wchar_t* text;
        const wchar_t* names;   // all of them afterwards
        int found;
    } cases[] = {
        {"nothing", L"", L"", L"", 0},
        {"one a line, any line end", L"", L"SRV1\r\nSRV2\nSRV3\rSRV4", L"SRV1|SRV2|SRV3|SRV4", 4},
        {"blanks around a name", L"", L"  SRV1 \t\r\n\tSRV2  ", L"SRV1|SRV2", 2},
        {"blank lines", L"", L"\r\n\r\n   \n\t\nSRV1\r\n\r\n", L"SRV1", 1},
        {"comments", L"", L"# servers\n; retired: OLD1\n  # indented\nSRV1\n;OLD2", L"SRV1", 1},
        {"a mark inside a name is the name's", L"", L"SRV#2\nSRV;3", L"SRV#2|SRV;3", 2},
        {"backslashes of a UNC name", L"", L"\\\\SRV1\nSRV2\\\n \\\\SRV3 ", L"SRV1|SRV2|SRV3", 3},
        {"nothing but backslashes", L"", L"\\\\\n\\\n", L"", 0},
        {"duplicates, A-Z folded, at the first place", L"", L"srv1\nSRV2\nSRV1\n\\\\srv2", L"srv1|SRV2", 4},
        {"names listed before count as listed", L"SRV1", L"srv1\nSRV9", L"SRV1|SRV9", 2},
        {"this computer", L"", L".\nSRV1", L".|SRV1", 2},
        {"fully qualified and addresses", L"", L"srv1.corp.example\n10.0.0.7", L"srv1.corp.example|10.0.0.7", 2},
        {"non-ASCII names", L"", L"S\u00c9RV\nsrv\u00e9", L"S\u00c9RV|srv\u00e9", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StringList names;
        std::wstring before = c.before;
        // Splits before at each "|" and adds each part; an empty before adds nothing. For "SRV1",
        // find gives npos, the whole text is added and at becomes npos, which ends the loop.
        for (size_t at = 0; !before.empty() && at != std::wstring::npos;) {
            const size_t bar = before.find(L'|', at);
            names.Add(before.substr(at, bar == std::wstring::npos ? std::wstring::npos : bar - at).c_str());
            at = bar == std::wstring::npos ? bar : bar + 1;
        }
        // Preset to -1 so the check below proves ParseComputerNames writes the count even when it
        // finds nothing.
        int found = -1;
        // Zero means success; ReadComputerList below answers a Windows error code such as
        // ERROR_FILE_NOT_FOUND when it fails.
        EXPECT_EQ(ParseComputerNames(c.text, &names, &found), 0u);
        EXPECT_EQ(Joined(names), c.names);
        EXPECT_EQ(found, c.found);
    }
}

TEST(ParseComputerNames, TheFileAndTheTextReadAlike)
{
    // The file holds the same lines as the wide text parsed below, stored as UTF-8 bytes, so
    // reading the file must decode them to exactly the names the text gives.
    const std::string bytes = "\xEF\xBB\xBF# fleet\r\n\\\\SRV1\r\n  srv2 \r\n;old\r\nSRV1\r\n\r\nS\xC3\xA9RV\r\n";
    TempFile file(L".txt");
    ASSERT_TRUE(file.WriteBytes(bytes));
    StringList fromFile;
    int foundInFile = 0;
    ASSERT_EQ(ReadComputerList(file.Path(), &fromFile, &foundInFile), 0u);
    StringList fromText;
    int foundInText = 0;
    ASSERT_EQ(ParseComputerNames(L"# fleet\r\n\\\\SRV1\r\n  srv2 \r\n;old\r\nSRV1\r\n\r\nS\u00e9RV\r\n", &fromText,
                                 &foundInText),
              0u);
    // Backslashes are stripped, blanks trimmed, both comment lines skipped and the second SRV1
    // dropped as a duplicate of the first; found is 4 because SRV1, srv2, SRV1 again and the last
    // name were all read.
    EXPECT_EQ(Joined(fromFile), L"SRV1|srv2|S\u00e9RV");
    EXPECT_EQ(Joined(fromFile), Joined(fromText));
    EXPECT_EQ(foundInFile, 4);
    EXPECT_EQ(foundInText, 4);

    // A file that cannot be read leaves the names as they were.
    StringList kept;
    kept.Add(L"KEEP");
    // A missing file answers its error code and adds nothing; the found count is left out here, so
    // that argument is optional.
    EXPECT_EQ(ReadComputerList((TempFolder() + L"\\no-such-list.txt").c_str(), &kept), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Joined(kept), L"KEEP");
}

TEST(JoinComputerNames, CommasBetweenTheNamesAndBack)
{
    StringList names;
    for (const wchar_t* name : {L"SRV1", L"srv2.corp.example", L"S\u00c9RV"})
        names.Add(name);
    wchar_t joined[64];
    // JoinComputerNames puts commas between the names; SplitComputerNames must read the same list
    // back.
    ASSERT_TRUE(JoinComputerNames(names, joined, 64));
    EXPECT_STREQ(joined, L"SRV1,srv2.corp.example,S\u00c9RV");
    StringList back;
    ASSERT_EQ(SplitComputerNames(joined, &back), 0u);
    EXPECT_EQ(Joined(back), Joined(names));

    // Exactly what fits, and one character more.
    const size_t length = wcslen(joined);
    // The size counts the terminator: length plus one fits, length alone fails and leaves the
    // buffer as empty text.
    EXPECT_TRUE(JoinComputerNames(names, joined, static_cast<int>(length) + 1));
    EXPECT_FALSE(JoinComputerNames(names, joined, static_cast<int>(length)));
    EXPECT_STREQ(joined, L"");

    // A hand-edited list: blanks, empty places, backslashes and duplicates.
    StringList edited;
    // Splitting trims blanks, skips empty places and leading backslashes, and drops " srv1" as an
    // A-Z folded duplicate of SRV1.
    ASSERT_EQ(SplitComputerNames(L" SRV1 ,,\\\\SRV2, srv1,", &edited), 0u);
    EXPECT_EQ(Joined(edited), L"SRV1|SRV2");

    StringBuffer lines;
    // Every name ends with CRLF, the last one included.
    ASSERT_TRUE(ComputerNamesAsLines(names, &lines));
    EXPECT_STREQ(lines.Value(), L"SRV1\r\nsrv2.corp.example\r\nS\u00c9RV\r\n");
}

}  // namespace
