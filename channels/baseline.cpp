/*
 * Reads a baseline INI text into sections whose strings are kept in one StringList, then indexes
 * them and compares channels against them. Parse fills sections_ line by line and refuses the
 * whole text at the first error, so nothing partial is kept. BuildIndex then splits the sections
 * into exact names, sorted without case, and patterns, kept in file order. Expect merges both
 * lists in file order, so a later section's key wins. BaselineDifferences, BaselineSizeKb and
 * BaselineChanges turn that expectation into differing bits and change records, while BaselineText
 * and SaveBaseline write channels out in the same key format.
 */
#include "channels/baseline.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>

#include "channels/channel_history.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/errors.h"
#include "util/handles.h"
#include "util/strings.h"
#include "util/text_file.h"

namespace {

// A baseline is a page of text; anything near this is not one.
constexpr DWORD kLargestBaselineBytes = 16u << 20;

// kKeys and kKeyBits are parallel arrays: the key at position k sets bit kKeyBits[k]. Parse uses
// that bit both to choose the value's check and to catch a key given twice in one section.
constexpr int kKeyCount = 5;
const wchar_t* const kKeys[kKeyCount] = {L"Enabled", L"MaxSize", L"Retention", L"Access", L"KeepDays"};
const unsigned kKeyBits[kKeyCount] = {kBaselineEnabled, kBaselineMaxSize, kBaselineRetention, kBaselineAccess,
                                      kBaselineKeepDays};

bool IsBlank(wchar_t ch)
{
    // Only space and tab count. Parse strips a line's trailing '\r' itself before trimming.
    return ch == L' ' || ch == L'\t';
}

// The text between begin and end without blanks around it, into out.
void Trimmed(const wchar_t* begin, const wchar_t* end, StringBuffer* out)
{
    // Both loops stop when begin meets end, so an all-blank range yields an empty string.
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    out->Assign(begin, static_cast<int>(end - begin));
}

void NoteError(BaselineError* error, int line, int message, const wchar_t* first = L"", const wchar_t* second = L"")
{
    // code is reset so the error is reported by line and message. OutOfMemory sets code again
    // afterwards.
    error->line = line;
    error->message = message;
    error->code = 0;
    CopyBounded(error->texts[0], first, 256);
    CopyBounded(error->texts[1], second, 256);
}

// MaxSize: "N", ">=N" or "<=N", blanks allowed after the rule.
bool ParseSize(const wchar_t* value, BaselineSection* section, const wchar_t** number)
{
    // Only the two-character rules ">=" and "<=" change the rule. For ">= 512" the rule is AtLeast
    // and number points at "512". A lone ">" stays Exactly and is left for the number parse to
    // reject.
    section->sizeRule = SizeRule::Exactly;
    if ((value[0] == L'>' || value[0] == L'<') && value[1] == L'=') {
        section->sizeRule = value[0] == L'>' ? SizeRule::AtLeast : SizeRule::AtMost;
        value += 2;
        while (IsBlank(*value))
            ++value;
    }
    *number = value;
    return ParseKilobytes(value, &section->maxSizeKb);
}

// The size as Windows would keep it: "at most" rounds down, so that it
// still holds; "exactly" and "at least" round up, as the service does.
int32_t KeptSizeOf(const BaselineSection& section)
{
    const uint64_t written = static_cast<uint64_t>(section.maxSizeKb);
    // The value written is kept in maxSizeWritten by the caller before this replaces maxSizeKb.
    return static_cast<int32_t>(section.sizeRule == SizeRule::AtMost ? RoundMaxSizeKbDown(written)
                                                                     : RoundMaxSizeKbUp(written));
}

bool IsPattern(const wchar_t* name)
{
    // A '*' or '?' anywhere makes the section a pattern, matched by wildcard instead of through
    // the sorted index.
    return wcschr(name, L'*') || wcschr(name, L'?');
}

// Each line holds at most one section and adds at most one string (a name,
// a size or an access), whose text is at most its line and a size's digits:
// room for them all at once keeps a large file from being copied at every
// step of growth.
void CountLines(const wchar_t* text, int* lines, int* sections, int* chars)
{
    *lines = 1;
    *sections = 0;
    // For the text "[a]\nx=1", length is 7, lines is 2 and sections is 1, so chars is 7 + 2 * 16 =
    // 39. A '[' anywhere is counted, which can only make the step larger.
    int length = 0;
    for (const wchar_t* at = text; *at; ++at, ++length) {
        *lines += *at == L'\n' ? 1 : 0;
        *sections += *at == L'[' ? 1 : 0;
    }
    *chars = length + *lines * 16;
}

}  // namespace

void Baseline::Clear()
{
    // All four are freed together, so the two index lists never hold positions of sections that
    // are gone.
    sections_.Free();
    strings_.Clear();
    exactOrder_.Free();
    patterns_.Free();
}

bool Baseline::BuildIndex()
{
    // Sections are visited in ascending order, so patterns_ ends up in file order and the ties in
    // exactOrder_ can fall back on index.
    for (int i = 0; i < sections_.Count(); ++i) {
        GrowArrayOf<int>& list = sections_.At(i)->exact ? exactOrder_ : patterns_;
        if (!list.Append(i))
            return false;
    }
    int* begin = exactOrder_.Data();
    std::sort(begin, begin + exactOrder_.Count(), [this](int a, int b) {
        const int r = CompareTextNoCase(SectionName(a), SectionName(b));
        // Equal names stay in file order: "[Foo]" at 0 and "[foo]" at 2 sort as 0, 2. Expect and
        // MissingChannels rely on that.
        return r != 0 ? r < 0 : a < b;
    });
    return true;
}

int Baseline::LowerExact(const wchar_t* name) const
{
    const int* begin = exactOrder_.Data();
    const int* end = begin + exactOrder_.Count();
    // The comparison matches the one BuildIndex sorted with, which lower_bound needs. The result
    // equals the count when every name sorts below name.
    const int* found = std::lower_bound(begin, end, name, [this](int section, const wchar_t* wanted) {
        return CompareTextNoCase(SectionName(section), wanted) < 0;
    });
    return static_cast<int>(found - begin);
}

bool Baseline::OutOfMemory(BaselineError* error)
{
    // Refuse resets code to 0, so the memory error code has to be set after it.
    Refuse(error, 0, 0);
    error->code = ERROR_NOT_ENOUGH_MEMORY;
    return false;
}

// A baseline with an error in it is none: nothing of it is kept.
bool Baseline::Refuse(BaselineError* error, int line, int message, const wchar_t* first, const wchar_t* second)
{
    // The texts are copied into error before Clear, so they survive even when they pointed into
    // the baseline.
    NoteError(error, line, message, first, second);
    Clear();
    return false;
}

bool Baseline::Parse(const wchar_t* text, BaselineError* error)
{
    // Clearing first keeps a second Parse from mixing with the sections of an earlier one.
    Clear();
    int lines = 0;
    int sections = 0;
    int chars = 0;
    CountLines(text, &lines, &sections, &chars);
    // Each step is the counted sections, at least 16, so the arrays grow once for the whole file.
    sections_.SetStep(sections > 16 ? sections : 16);
    exactOrder_.SetStep(sections > 16 ? sections : 16);
    // When the reservation fails, nothing has been read yet and the result is only the memory
    // error.
    if (!strings_.Reserve(chars, lines))
        return OutOfMemory(error);
    StringBuffer line;
    StringBuffer key;
    StringBuffer value;
    BaselineSection* section = nullptr;
    int lineNumber = 0;
    const wchar_t* at = text;
    while (*at) {
        ++lineNumber;
        const wchar_t* end = at;
        while (*end && *end != L'\n')
            ++end;
        // next points past the newline, or stays at the terminator when the last line has none.
        const wchar_t* next = *end ? end + 1 : end;
        // A CRLF line ending loses its '\r' here, so values never end in it.
        if (end > at && end[-1] == L'\r')
            --end;
        Trimmed(at, end, &line);
        at = next;
        const wchar_t* content = line.Value();
        // Blank lines and lines starting with ';' or '#' are skipped, after trimming, so indented
        // comment lines count too.
        if (!content[0] || content[0] == L';' || content[0] == L'#')
            continue;
        if (content[0] == L'[') {
            const int length = line.Length();
            // A header needs at least "[x]". "[]" is refused here, and "[ ]" passes the length
            // test but is refused below for its empty name.
            if (length < 3 || content[length - 1] != L']')
                return Refuse(error, lineNumber, IDS_BASELINE_MALFORMED);
            Trimmed(content + 1, content + length - 1, &key);
            BaselineSection added = {};
            added.line = lineNumber;
            added.name = strings_.Add(key.Value());
            added.exact = !IsPattern(key.Value());
            // -1 means no string yet for the size text and the access.
            added.maxSizeText = -1;
            added.access = -1;
            const int index = sections_.Count();
            if (key.Length() == 0 || added.name < 0 || !sections_.Append(added))
                return Refuse(error, lineNumber, IDS_BASELINE_MALFORMED);
            // The pointer is taken after Append, which may move the array. It stays valid through
            // the key lines, since only the next header appends a section and resets it.
            section = sections_.At(index);
            continue;
        }
        const wchar_t* equals = wcschr(content, L'=');
        // The first '=' splits the line, so a value may itself contain '='. A line starting with
        // '=' has no key.
        if (!equals || equals == content)
            return Refuse(error, lineNumber, IDS_BASELINE_MALFORMED);
        Trimmed(content, equals, &key);
        Trimmed(equals + 1, content + line.Length(), &value);
        // A key before any header is refused, and the message names the key.
        if (!section)
            return Refuse(error, lineNumber, IDS_BASELINE_NO_SECTION, key.Value());
        int which = -1;
        // Keys are compared without case. They are all different, so at most one matches.
        for (int k = 0; k < kKeyCount; ++k) {
            if (EqualTextNoCase(key.Value(), kKeys[k]))
                which = k;
        }
        if (which < 0)
            return Refuse(error, lineNumber, IDS_BASELINE_UNKNOWN_KEY, key.Value());
        // Only repeats within one section are refused. The same key in another section is allowed,
        // and the later one wins in Expect.
        if (section->set & kKeyBits[which])
            return Refuse(error, lineNumber, IDS_BASELINE_DUPLICATE_KEY, kKeys[which]);
        bool valid = false;
        switch (kKeyBits[which]) {
        case kBaselineEnabled:
            valid = EqualTextNoCase(value.Value(), L"yes") || EqualTextNoCase(value.Value(), L"no");
            section->enabled = EqualTextNoCase(value.Value(), L"yes");
            break;
        case kBaselineMaxSize: {
            const wchar_t* number = L"";
            valid = ParseSize(value.Value(), section, &number);
            if (!valid)
                break;
            // The size as written is kept before rounding, so an exact rule can also be met at
            // that size.
            section->maxSizeWritten = section->maxSizeKb;
            section->maxSizeKb = KeptSizeOf(*section);
            // The lower limit is checked on the rounded size, and the message quotes the key and
            // the value as written.
            if (static_cast<uint64_t>(section->maxSizeKb) < kLeastMaxSizeKb)
                return Refuse(error, lineNumber, IDS_BASELINE_SIZE_TOO_SMALL, kKeys[which], value.Value());
            // The size that is set when it differs. A string added moves no
            // section: the index stays.
            wchar_t kept[16];
            // Any int32 fits in 16 characters, including the sign and the terminator.
            _snwprintf(kept, 16, L"%d", section->maxSizeKb);
            section->maxSizeText = strings_.Add(kept);
            valid = section->maxSizeText >= 0;
            break;
        }
        case kBaselineRetention:
            // A negative mode means the word was not one RetentionModeOfWord knows.
            section->retentionMode = RetentionModeOfWord(value.Value());
            valid = section->retentionMode >= 0;
            break;
        case kBaselineAccess:
            // Any non-empty text is kept as given. BaselineDifferences later compares it with
            // wcscmp, so case matters.
            valid = value.Length() > 0;
            if (valid) {
                section->access = strings_.Add(value.Value());
                valid = section->access >= 0;
            }
            break;
        case kBaselineKeepDays:
            valid = ParseKeepDays(value.Value(), 1, &section->keepDays);
            break;
        }
        if (!valid)
            return Refuse(error, lineNumber, IDS_BAD_VALUE, kKeys[which], value.Value());
        // The bit is recorded only once the value passed, so it is set only for a key whose value
        // was stored.
        section->set |= kKeyBits[which];
    }
    // A file with no section would pass every check while checking nothing.
    if (sections_.Count() == 0)
        return Refuse(error, 0, IDS_BASELINE_EMPTY);
    // The index is built only once every section is in place, since the sort reads all their
    // names.
    if (!BuildIndex())
        return OutOfMemory(error);
    return true;
}

bool Baseline::Load(const wchar_t* path, BaselineError* error)
{
    Clear();
    *error = BaselineError();
    StringBuffer text(4096);
    error->code = ReadTextFile(path, kLargestBaselineBytes, &text);
    // After a failed read the baseline stays empty, as Clear left it.
    if (error->code != 0)
        return false;
    return Parse(text.Value(), error);
}

bool Baseline::Expect(const wchar_t* channelName, BaselineExpectation* expected) const
{
    *expected = BaselineExpectation();
    bool matched = false;
    // The sections that name the channel and the patterns that take it, in
    // file order: a later one's setting wins.
    int exact = LowerExact(channelName);
    int pattern = 0;
    for (;;) {
        const bool exactLeft = exact < exactOrder_.Count() && EqualTextNoCase(SectionName(*exactOrder_.At(exact)),
                                                                             channelName);
        // Patterns that do not take the channel are skipped; pattern stops at the next one that
        // does.
        while (pattern < patterns_.Count() &&
               !MatchesWildcardNoCase(SectionName(*patterns_.At(pattern)), channelName))
            ++pattern;
        const bool patternLeft = pattern < patterns_.Count();
        if (!exactLeft && !patternLeft)
            break;
        int index;
        // The smaller section index, meaning the earlier one in the file, is applied first. With
        // an exact name at 3 and "[*]" patterns at 0 and 5, the order is 0, 3, 5.
        if (exactLeft && (!patternLeft || *exactOrder_.At(exact) < *patterns_.At(pattern)))
            index = *exactOrder_.At(exact++);
        else
            index = *patterns_.At(pattern++);
        const BaselineSection& section = *sections_.At(index);
        matched = true;
        // set gathers the bits of every matching section. Each field takes its value from the last
        // section that set it.
        expected->set |= section.set;
        if (section.set & kBaselineEnabled)
            expected->enabled = section.enabled;
        if (section.set & kBaselineMaxSize) {
            expected->sizeRule = section.sizeRule;
            expected->maxSizeKb = section.maxSizeKb;
            expected->maxSizeWritten = section.maxSizeWritten;
            // These pointers lead into strings_ and are valid only while the baseline is
            // unchanged.
            expected->maxSizeText = strings_.Get(section.maxSizeText);
        }
        if (section.set & kBaselineRetention)
            expected->retentionMode = section.retentionMode;
        if (section.set & kBaselineAccess)
            expected->access = strings_.Get(section.access);
        if (section.set & kBaselineKeepDays)
            expected->keepDays = section.keepDays;
    }
    return matched;
}

bool Baseline::KeepsDays() const
{
    // Patterns count as well as exact sections.
    for (int i = 0; i < sections_.Count(); ++i) {
        if (sections_.At(i)->set & kBaselineKeepDays)
            return true;
    }
    return false;
}

bool Baseline::AddKeepDaysForAll(int days)
{
    BaselineSection added = {};
    added.name = strings_.Add(L"*");
    added.maxSizeText = -1;
    added.access = -1;
    added.set = kBaselineKeepDays;
    added.keepDays = days;
    // A pattern, last in file order: the index of patterns takes it too.
    const int index = sections_.Count();
    // Its index is the highest, so Expect applies it after every other match.
    return added.name >= 0 && sections_.Append(added) && patterns_.Append(index);
}

void Baseline::MissingChannels(const StringList& names, StringList* missing) const
{
    const int count = names.Count();
    // Positions in names are sorted by name so each section's name can be found by binary search.
    GrowArrayOf<int> sorted(count > 16 ? count : 16);
    for (int n = 0; n < count; ++n)
        sorted.Append(n);
    int* begin = sorted.Data();
    int* end = begin + sorted.Count();
    std::sort(begin, end, [&names](int a, int b) { return CompareTextNoCase(names.Get(a), names.Get(b)) < 0; });
    // The first section of each name stands for it; the names come in file order.
    GrowArrayOf<int> lacking(exactOrder_.Count() > 16 ? exactOrder_.Count() : 16);
    for (int i = 0; i < exactOrder_.Count(); ++i) {
        const int section = *exactOrder_.At(i);
        // Repeats of a name are adjacent in exactOrder_, with the first in file order first, so
        // only that one is looked up.
        if (i > 0 && EqualTextNoCase(SectionName(*exactOrder_.At(i - 1)), SectionName(section)))
            continue;
        const int* found = std::lower_bound(begin, end, SectionName(section), [&names](int n, const wchar_t* wanted) {
            return CompareTextNoCase(names.Get(n), wanted) < 0;
        });
        if (found == end || !EqualTextNoCase(names.Get(*found), SectionName(section)))
            lacking.Append(section);
    }
    int* first = lacking.Data();
    // Section indices sort back into file order, which is the order the names are added in.
    std::sort(first, first + lacking.Count());
    int chars = 0;
    // The count includes each name's terminator, so missing reserves once before the adds.
    for (int m = 0; m < lacking.Count(); ++m)
        chars += static_cast<int>(wcslen(SectionName(*lacking.At(m)))) + 1;
    // The names are appended after whatever missing already holds.
    missing->Reserve(missing->CharsUsed() + chars, missing->Count() + lacking.Count());
    for (int m = 0; m < lacking.Count(); ++m)
        missing->Add(SectionName(*lacking.At(m)));
}

int ChannelRetentionMode(const ChannelRecord& channel)
{
    return RetentionModeOf(channel.retention != 0, channel.autoBackup != 0);
}

unsigned BaselineDifferences(const BaselineExpectation& expected, const ChannelRecord& channel)
{
    // With an unread configuration every expected bit differs, KeepDays included.
    if (!channel.configRead)
        return expected.set;
    unsigned differs = 0;
    if ((expected.set & kBaselineEnabled) && (channel.enabled != 0) != expected.enabled)
        differs |= kBaselineEnabled;
    if (expected.set & kBaselineMaxSize) {
        // In whole KB, as the Maximum Size column and the size dialog show it.
        // The rule's size as Windows keeps it; an exact size is also met as
        // written, so that a log Windows made with a size off the 64 KB steps
        // (1,028 KB is common) meets a baseline saved from it.
        const uint64_t kilobytes = channel.maxSize >> 10;
        const uint64_t wanted = static_cast<uint64_t>(expected.maxSizeKb);
        const bool meets = expected.sizeRule == SizeRule::AtLeast  ? kilobytes >= wanted
                           : expected.sizeRule == SizeRule::AtMost ? kilobytes <= wanted
                                                                   : kilobytes == wanted ||
                                                                         kilobytes == static_cast<uint64_t>(
                                                                                          expected.maxSizeWritten);
        if (!meets)
            differs |= kBaselineMaxSize;
    }
    if ((expected.set & kBaselineRetention) && ChannelRetentionMode(channel) != expected.retentionMode)
        differs |= kBaselineRetention;
    if ((expected.set & kBaselineAccess) && wcscmp(channel.access, expected.access) != 0)
        differs |= kBaselineAccess;
    // No KeepDays bit test is needed here, because KeepDaysPlan returns an empty plan when
    // KeepDays is not expected.
    if (ShortOfPlan(channel, KeepDaysPlan(expected, channel)))
        differs |= kBaselineKeepDays;
    return differs;
}

SizePlan KeepDaysPlan(const BaselineExpectation& expected, const ChannelRecord& channel)
{
    if (!(expected.set & kBaselineKeepDays) || !channel.configRead)
        return SizePlan();
    return PlanSize(channel, expected.keepDays);
}

// The size the baseline sets, in KB, or 0 to leave it: MaxSize's when it
// differs, raised to what KeepDays needs (the ceiling for a log that cannot
// hold the days); KeepDays alone never lowers a size.
uint64_t BaselineSizeKb(const BaselineExpectation& expected, const ChannelRecord& channel, unsigned differs)
{
    uint64_t kilobytes = (differs & kBaselineMaxSize) ? static_cast<uint64_t>(expected.maxSizeKb) : 0;
    const SizePlan plan = KeepDaysPlan(expected, channel);
    if (!plan.known)
        return kilobytes;
    // With 2,048 KB needed, a current size of 4,096 KB and no MaxSize difference, the result is 0.
    // With MaxSize 1,024 differing, the result is 2,048.
    const uint64_t kept = plan.cannotHold ? kPlanCeilingKb : plan.neededKb;
    if (kilobytes == 0 && kept <= (channel.maxSize >> 10))
        return 0;
    return kilobytes > kept ? kilobytes : kept;
}

int BaselineChanges(const BaselineExpectation& expected, const ChannelRecord& channel, const wchar_t* channelName,
                    ChannelChange* changes)
{
    const unsigned differs = BaselineDifferences(expected, channel);
    int count = 0;
    auto add = [&](ChangeKind kind, const wchar_t* value) {
        const wchar_t* values[2] = {value, channelName};
        // Without a value only the channel name is passed. count grows only when
        // ParseChannelChange succeeds, so a change it rejects is left out.
        if (ParseChannelChange(kind, value ? values : values + 1, &changes[count]))
            ++count;
    };
    // Whether to enable is settled here, and the enable is added last.
    const bool enable = (differs & kBaselineEnabled) && expected.enabled;
    if ((differs & kBaselineEnabled) && !expected.enabled)
        add(ChangeKind::Disable, nullptr);
    // A non-zero size adds a MaxSize change; 0 leaves the size alone.
    if (const uint64_t kilobytes = BaselineSizeKb(expected, channel, differs)) {
        add(ChangeKind::MaxSize, L"1024");
        // The size as a number: KeepDays' size is in no text of the file.
        if (count > 0 && changes[count - 1].action == ChannelAction::SetMaxSize)
            changes[count - 1].maxSize = kilobytes << 10;
    }
    if (differs & kBaselineRetention)
        add(ChangeKind::Retention, RetentionModeWord(expected.retentionMode));
    if (differs & kBaselineAccess)
        add(ChangeKind::Access, expected.access);
    if (enable)
        add(ChangeKind::Enable, nullptr);
    return count;
}

void DescribeBaselineError(const wchar_t* path, const BaselineError& error, StringBuffer* out)
{
    out->Assign(path);
    // The file as a whole: "FILE: text".
    if (error.code == 0 && error.line == 0) {
        wchar_t text[1024];
        // A call truncated at 1023 characters may leave no terminator, so one is written
        // explicitly.
        _snwprintf(text, 1023, Text(error.message), error.texts[0], error.texts[1]);
        text[1023] = L'\0';
        out->Append(L": ");
        out->Append(text);
        return;
    }
    // A read failure is described by the system's text for code.
    if (error.code != 0) {
        wchar_t text[kErrorTextChars];
        FormatErrorOnOneLine(error.code, text, kErrorTextChars);
        out->Append(L": ");
        out->Append(text);
        return;
    }
    wchar_t line[1024];
    wchar_t number[16];
    _snwprintf(number, 16, L"%d", error.line);
    // Assign below replaces the path with this formatted heading, which already includes the path.
    _snwprintf(line, 1023, Text(IDS_BASELINE_LINE), path, number);
    line[1023] = L'\0';
    out->Assign(line);
    out->Append(L": ");
    _snwprintf(line, 1023, Text(error.message), error.texts[0], error.texts[1]);
    line[1023] = L'\0';
    out->Append(line);
}

void BaselineText(const ChannelRecord* const* channels, int count, StringBuffer* out)
{
    out->Assign(L"");
    wchar_t number[32];
    for (int i = 0; i < count; ++i) {
        const ChannelRecord& channel = *channels[i];
        // Sections are separated by a blank line, and all line ends are CRLF.
        if (i > 0)
            out->Append(L"\r\n");
        out->AppendChar(L'[');
        out->Append(channel.name);
        out->Append(L"]\r\nEnabled = ");
        out->Append(channel.enabled ? L"yes" : L"no");
        _snwprintf(number, 32, L"%u", static_cast<unsigned>(KilobytesForDialog(channel.maxSize)));
        number[31] = L'\0';
        out->Append(L"\r\nMaxSize = ");
        out->Append(number);
        out->Append(L"\r\n");
        // Auto-backup without retention is no mode the window offers: left out.
        const int mode = ChannelRetentionMode(channel);
        // A mode of -1, auto-backup without retention, gets no Retention line.
        if (mode >= 0) {
            out->Append(L"Retention = ");
            out->Append(RetentionModeWord(mode));
            out->Append(L"\r\n");
        }
        // Access is written only when the channel has one.
        if (channel.access[0]) {
            out->Append(L"Access = ");
            out->Append(channel.access);
            out->Append(L"\r\n");
        }
    }
}

DWORD SaveBaseline(const wchar_t* path, const ChannelRecord* const* channels, int count)
{
    StringBuffer text(8192);
    BaselineText(channels, count, &text);
    // The first call only measures the UTF-8 length. Empty text gives 0 bytes and still writes the
    // byte-order mark.
    const int bytes = text.Length() > 0
                          ? WideCharToMultiByte(CP_UTF8, 0, text.Value(), text.Length(), nullptr, 0, nullptr, nullptr)
                          : 0;
    ByteBuffer data;
    // The three extra bytes hold the UTF-8 byte-order mark written just below.
    if (!data.EnsureSize(bytes + 3))
        return ERROR_NOT_ENOUGH_MEMORY;
    char* out = static_cast<char*>(data.Data());
    out[0] = '\xEF';
    out[1] = '\xBB';
    out[2] = '\xBF';
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.Value(), text.Length(), out + 3, bytes, nullptr, nullptr);
    // CREATE_ALWAYS replaces an existing file, and share mode 0 keeps others out while it is
    // written.
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return GetLastError();
    DWORD written = 0;
    if (!WriteFile(file.Get(), out, static_cast<DWORD>(bytes + 3), &written, nullptr))
        return GetLastError();
    // A short write that still reports success becomes ERROR_WRITE_FAULT.
    return written == static_cast<DWORD>(bytes + 3) ? 0 : ERROR_WRITE_FAULT;
}
