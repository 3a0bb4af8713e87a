/*
 * Judges the findings of a /check run and writes them either as Nagios-style plugin output or as
 * PRTG sensor JSON. CheckStateOf ranks the findings, and BuildSummary turns the four name lists
 * into one translated summary line. FormatNagiosCheck lowers how many names each count shows, then
 * cuts the summary, so the first line stays within kCheckFirstLineBytes while the performance data
 * stays whole. FormatPrtgCheck cuts by UTF-16 units instead. WriteCheck picks the format, writes
 * UTF-8 to standard output and returns the exit code.
 */
#include "app/cli/check_report.h"

#include <windows.h>
#include <stdio.h>

#include "channels/channel_history.h"
#include "channels/channel_report.h"
#include "report/export_escape.h"
#include "report/export_output.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/strings.h"

namespace {

// Logs named in the summary for each count, at most.
constexpr int kNamesShown = 3;

// One part of the summary: the names it counts, the string for exactly one, and a format string
// that takes the count as text.
struct CountText {
    const StringList& names;
    int one;   // string id for one
    int many;  // string id with the count
};

// Returns the UTF-8 byte count of the first length characters. It answers 0 without calling
// WideCharToMultiByte for an empty text, which that call would reject.
int Utf8Bytes(const wchar_t* text, int length)
{
    return length > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr) : 0;
}

void AppendNumber(StringBuffer* out, int64_t value)
{
    wchar_t number[24];
    _snwprintf(number, 24, L"%lld", static_cast<long long>(value));
    number[23] = L'\0';
    out->Append(number);
}

// Appends nothing for an empty list. Otherwise it appends a separator when text precedes, then the
// one- or many-form, then up to namesShown names in parentheses. For example, 5 names with
// namesShown 3 give three names followed by ", …".
void AppendCount(StringBuffer* out, const CountText& count, int namesShown)
{
    const int n = count.names.Count();
    if (n == 0)
        return;
    if (out->Length() > 0)
        out->Append(L", ");
    if (n == 1) {
        out->Append(Text(count.one));
    } else {
        wchar_t number[16];
        _snwprintf(number, 16, L"%d", n);
        number[15] = L'\0';
        wchar_t text[256];
        // Passing a count of 255 leaves text[255] for the terminator set next, because _snwprintf
        // does not terminate a truncated result.
        _snwprintf(text, 255, Text(count.many), number);
        text[255] = L'\0';
        out->Append(text);
    }
    if (namesShown <= 0)
        return;
    out->Append(L" (");
    for (int i = 0; i < n && i < namesShown; ++i) {
        if (i > 0)
            out->Append(L", ");
        out->Append(count.names.Get(i));
    }
    if (n > namesShown)
        out->Append(L", \x2026");
    out->AppendChar(L')');
}

// The summary with up to namesShown logs named per count. A "|" would
// start the performance data: it becomes "/".
void BuildSummary(const CheckFindings& findings, int namesShown, StringBuffer* out)
{
    out->Assign(L"");
    if (findings.problem) {
        out->Append(findings.problem);
    } else {
        const CountText counts[] = {
            {findings.atRisk, IDS_CHECK_AT_RISK_ONE, IDS_CHECK_AT_RISK_MANY},
            {findings.differs, IDS_CHECK_DIFFERS_ONE, IDS_CHECK_DIFFERS_MANY},
            {findings.shortOfPlan, IDS_CHECK_SHORT_ONE, IDS_CHECK_SHORT_MANY},
            {findings.failedComputers, IDS_CHECK_FAILED_ONE, IDS_CHECK_FAILED_MANY},
        };
        for (const CountText& count : counts)
            AppendCount(out, count, namesShown);
        // When no list has names, the summary is the OK text with the numbers of channels and
        // computers read.
        if (out->Length() == 0) {
            wchar_t channels[16];
            wchar_t computers[16];
            _snwprintf(channels, 16, L"%d", findings.channels);
            _snwprintf(computers, 16, L"%d", findings.computers);
            channels[15] = computers[15] = L'\0';
            wchar_t text[256];
            _snwprintf(text, 255, Text(IDS_CHECK_OK), channels, computers);
            text[255] = L'\0';
            out->Append(text);
        }
    }
    // CR and LF also become "/", so the summary can never break the plugin's first line.
    StringBuffer clean;
    for (const wchar_t* at = out->Value(); *at; ++at)
        clean.AppendChar(*at == L'|' || *at == L'\r' || *at == L'\n' ? L'/' : *at);
    out->Assign(clean.Value());
}

// The summary cut to fit bytes of UTF-8, with "…" where it was cut, and
// never inside a surrogate pair.
void CutToBytes(StringBuffer* summary, int bytes)
{
    const wchar_t* text = summary->Value();
    if (Utf8Bytes(text, summary->Length()) <= bytes)
        return;
    const int ellipsisBytes = 3;
    int length = summary->Length();
    // Drops one character at a time until the rest plus the 3-byte "…" fits. For example, 20 ASCII
    // characters with bytes 10 keep 7 characters.
    while (length > 0 && Utf8Bytes(text, length) > bytes - ellipsisBytes)
        --length;
    // A cut right after a high surrogate would leave half a pair, so that character goes too.
    if (length > 0 && IS_HIGH_SURROGATE(text[length - 1]))
        --length;
    StringBuffer cut;
    cut.Assign(text, length);
    cut.Append(L"\x2026");
    summary->Assign(cut.Value());
}

const wchar_t* StateWord(CheckState state)
{
    switch (state) {
    case CheckState::Ok:
        return L"OK";
    case CheckState::Warning:
        return L"WARNING";
    case CheckState::Critical:
        return L"CRITICAL";
    default:
        return L"UNKNOWN";
    }
}

// Writes 'label'=value[unit] followed by the thresholds. A negative value is written as U with no
// unit, which is how a shortestHistory of -1 appears.
void AppendPerfValue(StringBuffer* out, const wchar_t* label, int64_t value, const wchar_t* unit,
                     const wchar_t* thresholds)
{
    if (out->Length() > 0)
        out->AppendChar(L' ');
    out->AppendChar(L'\'');
    out->Append(label);
    out->Append(L"'=");
    if (value < 0)
        out->AppendChar(L'U');
    else
        AppendNumber(out, value);
    if (value >= 0)
        out->Append(unit);
    out->Append(thresholds);
}

void BuildPerformanceData(const CheckFindings& findings, StringBuffer* out)
{
    out->Assign(L"");
    // Thresholds follow the plugin form ;warn;crit;min. ";;0;0" makes any log at risk critical,
    // ";0;;0" makes any difference or shortfall a warning, and ";;;0" only sets the minimum.
    AppendPerfValue(out, L"at_risk", findings.atRisk.Count(), L"", L";;0;0");
    AppendPerfValue(out, L"baseline_differs", findings.differs.Count(), L"", L";0;;0");
    AppendPerfValue(out, L"short_of_plan", findings.shortOfPlan.Count(), L"", L";0;;0");
    AppendPerfValue(out, L"computers_failed", findings.failedComputers.Count(), L"", L";;;0");
    AppendPerfValue(out, L"shortest_history", findings.shortestHistory, L"s", L";;;0");
}

// limitmode 1 with the named limit at 0 makes PRTG raise that error or warning as soon as the
// count exceeds 0.
void AppendPrtgChannel(StringBuffer* out, int name, int value, const wchar_t* limit)
{
    out->Append(L"{\"channel\":\"");
    AppendJsonEscaped(out, Text(name));
    out->Append(L"\",\"value\":");
    AppendNumber(out, value);
    out->Append(L",\"unit\":\"Count\",\"limitmode\":1,\"");
    out->Append(limit);
    out->Append(L"\":0}");
}

}  // namespace

void AddLogName(StringList* names, const wchar_t* computer, const wchar_t* channel)
{
    StringBuffer name;
    if (computer) {
        name.Assign(computer);
        name.AppendChar(L' ');
    }
    name.Append(channel);
    names->Add(name.Value());
}

// Vanished channels are skipped and every other channel is counted. Only an enabled channel at or
// above kRiskFillPercent with history present can lower the shortest span, which is HistorySpan in
// whole seconds.
void NoteChannelsRead(ChannelReport& report, CheckFindings* findings)
{
    for (int i = 0; i < report.ItemCount(); ++i) {
        const ChannelRecord& c = *report.ChannelAt(i);
        if (c.IsVanished())
            continue;
        ++findings->channels;
        if (!c.enabled || ChannelFill(c) < kRiskFillPercent || !c.historyPresent)
            continue;
        const int64_t seconds = static_cast<int64_t>(HistorySpan(c) / kFileTimeUnitsPerSecond);
        if (findings->shortestHistory < 0 || seconds < findings->shortestHistory)
            findings->shortestHistory = seconds;
    }
}

CheckState CheckStateOf(const CheckFindings& findings)
{
    if (findings.problem)
        return CheckState::Unknown;
    if (findings.atRisk.Count() > 0)
        return CheckState::Critical;
    if (findings.failedComputers.Count() > 0)
        return CheckState::Unknown;
    if (findings.differs.Count() > 0 || findings.shortOfPlan.Count() > 0)
        return CheckState::Warning;
    return CheckState::Ok;
}

void FormatNagiosCheck(const CheckFindings& findings, StringBuffer* out)
{
    StringBuffer performance;
    BuildPerformanceData(findings, &performance);
    out->Assign(L"TALLOWMERE ");
    out->Append(StateWord(CheckStateOf(findings)));
    out->Append(L" - ");
    // Fewer names before a cut: the counts say more than a cut name.
    const int fixedBytes = Utf8Bytes(out->Value(), out->Length()) + 3 +
                           Utf8Bytes(performance.Value(), performance.Length());
    const int room = kCheckFirstLineBytes - fixedBytes;
    StringBuffer summary;
    // Tries 3, 2, 1 and then 0 names per count. If even 0 names do not fit, the loop ends at 0 and
    // CutToBytes shortens that.
    for (int names = kNamesShown; names >= 0; --names) {
        BuildSummary(findings, names, &summary);
        if (Utf8Bytes(summary.Value(), summary.Length()) <= room)
            break;
    }
    CutToBytes(&summary, room);
    out->Append(summary.Value());
    out->Append(L" | ");
    out->Append(performance.Value());
    out->AppendChar(L'\n');
    for (int i = 0; i < findings.lines.Count(); ++i) {
        out->Append(findings.lines.Get(i));
        out->AppendChar(L'\n');
    }
}

void FormatPrtgCheck(const CheckFindings& findings, StringBuffer* out)
{
    StringBuffer summary;
    BuildSummary(findings, kNamesShown, &summary);
    // Lengths are in UTF-16 units. Keeping kPrtgTextChars - 1 units and adding "…" gives exactly
    // kPrtgTextChars, or one unit less when the cut would split a surrogate pair.
    if (summary.Length() > kPrtgTextChars) {
        StringBuffer cut;
        int length = kPrtgTextChars - 1;
        if (IS_HIGH_SURROGATE(summary.Value()[length - 1]))
            --length;
        cut.Assign(summary.Value(), length);
        cut.Append(L"\x2026");
        summary.Assign(cut.Value());
    }
    // Unknown covers both a problem and a computer that could not be read; PRTG then gets only the
    // error form with the summary.
    if (CheckStateOf(findings) == CheckState::Unknown) {
        out->Assign(L"{\"prtg\":{\"error\":1,\"text\":\"");
        AppendJsonEscaped(out, summary.Value());
        out->Append(L"\"}}\n");
        return;
    }
    out->Assign(L"{\"prtg\":{\"result\":[");
    AppendPrtgChannel(out, IDS_PRTG_AT_RISK, findings.atRisk.Count(), L"limitmaxerror");
    out->AppendChar(L',');
    AppendPrtgChannel(out, IDS_PRTG_DIFFERS, findings.differs.Count(), L"limitmaxwarning");
    out->AppendChar(L',');
    AppendPrtgChannel(out, IDS_PRTG_SHORT, findings.shortOfPlan.Count(), L"limitmaxwarning");
    out->AppendChar(L',');
    AppendPrtgChannel(out, IDS_PRTG_FAILED, findings.failedComputers.Count(), L"limitmaxerror");
    out->Append(L"],\"text\":\"");
    AppendJsonEscaped(out, summary.Value());
    out->Append(L"\"}}\n");
}

CheckFormat CheckFormatOfWord(const wchar_t* word)
{
    if (EqualTextNoCase(word, L"nagios"))
        return CheckFormat::Nagios;
    if (EqualTextNoCase(word, L"prtg"))
        return CheckFormat::Prtg;
    return CheckFormat::None;
}

int WriteCheck(CheckFormat format, const CheckFindings& findings)
{
    StringBuffer text(4096);
    if (format == CheckFormat::Prtg)
        FormatPrtgCheck(findings, &text);
    else
        FormatNagiosCheck(findings, &text);
    // UTF-8 (the wide choice), written without its mark.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // With no standard output nothing is written, but the exit code is still returned.
    if (out && out != INVALID_HANDLE_VALUE)
        WriteEncodedText(out, ExportEncoding{true, true}, text.Value(), text.Length());
    // The CheckState values are the plugin exit codes 0 to 3.
    return format == CheckFormat::Prtg ? 0 : static_cast<int>(CheckStateOf(findings));
}
