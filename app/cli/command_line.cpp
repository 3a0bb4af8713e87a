/*
 * Splits the command-line text into arguments at unquoted spaces, toggling quoting at each double
 * quote and dropping the quote. The arguments are kept in a StringList, which Argument reads by
 * index.
 */
#include "app/cli/command_line.h"

#include "util/strings.h"

int CommandLine::Parse(const wchar_t* text)
{
    arguments_.Clear();
    count_ = 0;
    if (!text)
        return 0;

    bool inQuotes = false;
    bool inArgument = false;
    StringBuffer current;
    current.Assign(L"");
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t ch = *p;
        // An unquoted space ends an argument only if a character or quote started one, so runs of
        // spaces give no empty arguments.
        if (ch == L' ' && !inQuotes) {
            if (inArgument) {
                arguments_.Add(current.Value());
                current.Assign(L"");
                inArgument = false;
            }
        } else if (ch == L'"') {
            // A quote starts an argument even when nothing follows it, so "" yields an empty
            // argument.
            inQuotes = !inQuotes;
            inArgument = true;
        } else {
            inArgument = true;
            // Leading quoted spaces are dropped: " a" gives "a", while "a b" keeps its space.
            if (ch == L' ' && current.Length() == 0)
                continue;
            current.AppendChar(ch);
        }
    }
    // A quoted empty argument counts at the end too: "/sjson """ exports to standard output.
    if (inArgument)
        arguments_.Add(current.Value());

    count_ = arguments_.Count();
    return count_;
}

const wchar_t* CommandLine::Argument(int index) const
{
    const wchar_t* argument = arguments_.Get(index);
    return argument ? argument : L"";
}
