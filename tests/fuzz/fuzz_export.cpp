// Fuzz driver of the export escaping: the input as text goes through every
// escape function from a guarded page, each result is checked for what its
// format cannot carry, and the text as channel rows is exported in every
// format.
#include <string>

#include "fuzz_harness.h"
#include "fuzz_report.h"
#include "report/export_escape.h"
#include "settings/app_settings.h"

namespace {

bool IsSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

// Index of the first lone surrogate, or -1.
int LoneSurrogateAt(const wchar_t* text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (!IsSurrogate(text[i]))
            continue;
        if (text[i] <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

void CheckEscapes(const wchar_t* text, FuzzInput& input)
{
    // Grows in large steps: a megabyte of text would take minutes in small ones.
    StringBuffer out(1 << 16);
    if (AppendJsonEscaped(&out, text)) {
        for (int i = 0; i < out.Length(); ++i)
            if (out.Value()[i] < 0x20) {
                input.problem = "json: a raw control character";
                return;
            }
        if (LoneSurrogateAt(out.Value(), out.Length()) >= 0) {
            input.problem = "json: a raw lone surrogate";
            return;
        }
    }
    for (bool asciiOnly : {false, true}) {
        out.Free();
        if (!AppendXmlEscaped(&out, text, asciiOnly))
            continue;
        for (int i = 0; i < out.Length(); ++i) {
            const wchar_t ch = out.Value()[i];
            if ((ch < 0x20 && ch != L'\t' && ch != L'\n') || ch == L'\r' || ch == 0xFFFE || ch == 0xFFFF ||
                ch == L'<' || ch == L'>' || (asciiOnly && ch > 0x7F)) {
                input.problem = "xml: a character XML cannot carry here";
                return;
            }
        }
        if (LoneSurrogateAt(out.Value(), out.Length()) >= 0) {
            input.problem = "xml: a lone surrogate";
            return;
        }
    }
    out.Free();
    AppendHtmlEscaped(&out, text);
    out.Free();
    AppendCsvField(&out, text);
    for (int width : {0, 1, 20, 300}) {
        out.Free();
        if (AppendTabularField(&out, text, width) && out.Length() != width + 1) {
            input.problem = "tabular: the field is not its width";
            return;
        }
    }
    out.Free();
    AppendPadded(&out, text, 30);
    wchar_t tag[kXmlTagChars];
    XmlTagName(text, tag);
}

void FuzzExport(FuzzInput& input)
{
    const std::wstring text = InputAsText(input.bytes);
    // No cell text is longer than a cell buffer.
    CheckEscapes(input.guarded.PlaceText(text.substr(0, kReportTextChars - 1)), input);
    if (!input.problem.empty())
        return;

    AppSettings settings;
    ChannelReport report(&settings);
    if (!report.Init())
        return;
    FillReportFromText(report, text, input.bytes);
    // One encoding and one form of the values per input, chosen by it.
    report.SetSaveFileEncoding(input.bytes.empty() ? 0 : input.bytes[0] % 5);
    report.plainValues = input.bytes.size() > 1 && (input.bytes[1] & 1) != 0;
    ExportEveryFormat(report, input);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    return RunFuzzer(argc, argv, L"export", &FuzzExport);
}
