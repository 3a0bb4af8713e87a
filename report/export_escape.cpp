/*
 * Turns cell texts into the text forms of the export formats and appends them to a StringBuffer.
 * The CSV, HTML, XML and JSON forms share one scanner, AppendEscaped. It walks the text once,
 * looks each character up in a per-format entity table and otherwise asks a per-format callback,
 * copying unchanged runs whole between replacements. The tabular and padded forms pad with spaces,
 * and two helpers build XML tag names and hex colours. Every appending function passes a zero from
 * StringBuffer through as its own result.
 */
#include "report/export_escape.h"

#include <windows.h>
#include <wchar.h>

#include "util/strings.h"

namespace {

// An empty or reversed run appends nothing and counts as success, so a caller can flush the run
// before every replacement without checking its length first.
int AppendRun(StringBuffer* out, const wchar_t* from, const wchar_t* to)
{
    if (to <= from)
        return 1;
    return out->Append(from, static_cast<int>(to - from));
}

// Writes count spaces in pieces no longer than kSpaces; a zero or negative count writes nothing
// and returns 1.
int AppendSpaces(StringBuffer* out, int count)
{
    static const wchar_t kSpaces[] = L"                                ";
    const int chunk = static_cast<int>(wcslen(kSpaces));
    while (count > 0) {
        const int piece = count < chunk ? count : chunk;
        if (!out->Append(kSpaces, piece))
            return 0;
        count -= piece;
    }
    return 1;
}

// Writes value as `digits` upper-case hex digits into out (no terminator).
void PutHex(wchar_t* out, unsigned value, int digits)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    // Fills from the last digit back, taking the low nibble each time: value 0x1F with 4 digits
    // gives "001F", and higher bits that do not fit are dropped.
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kHex[value & 0xF];
        value >>= 4;
    }
}

bool IsSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDFFF;
}

bool IsPair(const wchar_t* at)
{
    return IS_HIGH_SURROGATE(at[0]) && IS_LOW_SURROGATE(at[1]);
}

// Meant only where IsPair holds: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
unsigned PairCodePoint(const wchar_t* at)
{
    return 0x10000u + ((static_cast<unsigned>(at[0]) - 0xD800u) << 10) + (static_cast<unsigned>(at[1]) - 0xDC00u);
}

// What an escaping makes of the characters at one place of the text.
struct Escaping {
    int units;           // characters it covers: 2 for a surrogate pair
    bool keep;           // they stay as they are
    const wchar_t* with; // otherwise written instead; null drops them
};

Escaping Keep(int units = 1)
{
    return {units, true, nullptr};
}

Escaping Replace(const wchar_t* with, int units = 1)
{
    return {units, false, with};
}

// A character an escaping always writes as the same text.
struct Entity {
    wchar_t ch;
    const wchar_t* with;
};

const Entity kCsvEntities[] = {{L'"', L"\"\""}};
const Entity kHtmlEntities[] = {
    {L'<', L"&lt;"}, {L'>', L"&gt;"}, {L'"', L"&quot;"}, {L'&', L"&amp;"}, {L'\n', L"<br>"}};
const Entity kXmlEntities[] = {
    {L'<', L"&lt;"}, {L'>', L"&gt;"}, {L'&', L"&amp;"}, {L'"', L"&quot;"}, {L'\r', L"&#13;"}};
const Entity kJsonEntities[] = {
    {L'"', L"\\\""}, {L'\\', L"\\\\"}, {L'\n', L"\\n"}, {L'\r', L"\\r"}, {L'\t', L"\\t"}};

Escaping KeepOthers(const wchar_t*, wchar_t*)
{
    return Keep();
}

// Appends text with the characters of entities replaced, and every other
// place as others(place, scratch) says; unchanged runs are copied whole.
// scratch holds 16 characters for a replacement built on the spot.
template <size_t N, class Others>
int AppendEscaped(StringBuffer* out, const wchar_t* text, const Entity (&entities)[N], Others others)
{
    if (!text)
        text = L"";
    // run marks the start of the text not yet copied; at is the place being examined.
    const wchar_t* run = text;
    const wchar_t* at = text;
    while (*at) {
        wchar_t scratch[16];
        const Entity* entity = entities;
        while (entity < entities + N && entity->ch != *at)
            ++entity;
        // The entity table is searched first, so a character in it never reaches others; for XML
        // this is how CR becomes "&#13;" although the callback would drop it.
        const Escaping escape = entity < entities + N ? Replace(entity->with) : others(at, scratch);
        if (!escape.keep) {
            // The kept run before this place goes out first, then the replacement. A null with
            // drops the characters, because run still moves past them. For "a<b" with the HTML
            // table: "a" is copied at '<', then "&lt;", and "b" by the final AppendRun.
            if (!AppendRun(out, run, at) || (escape.with && !out->Append(escape.with)))
                return 0;
            run = at + escape.units;
        }
        // A kept place only advances at, so run keeps growing and a kept pair is copied whole as
        // part of its run.
        at += escape.units;
    }
    // A null or empty text copies nothing here and returns 1.
    return AppendRun(out, run, at);
}

} // namespace

int AppendCsvField(StringBuffer* out, const wchar_t* text)
{
    if (!text)
        text = L"";
    // A text with none of these characters goes out unchanged; otherwise the whole field is
    // quoted, inner quotes doubled and CR or LF kept inside, so say "hi" becomes "say ""hi""".
    if (!wcspbrk(text, L",\"\r\n"))
        return out->Append(text);
    return out->AppendChar(L'"') && AppendEscaped(out, text, kCsvEntities, KeepOthers) && out->AppendChar(L'"');
}

int AppendHtmlEscaped(StringBuffer* out, const wchar_t* text)
{
    return AppendEscaped(out, text, kHtmlEntities, KeepOthers);
}

int AppendXmlEscaped(StringBuffer* out, const wchar_t* text, bool asciiOnly)
{
    return AppendEscaped(out, text, kXmlEntities, [asciiOnly](const wchar_t* at, wchar_t* scratch) {
        const wchar_t ch = *at;
        // Tab and LF stay; CR never gets here because the entity table takes it first.
        if (ch == L'\t' || ch == L'\n')
            return Keep();
        // XML 1.0 cannot carry these at all, not even as references.
        if (ch < 0x20 || ch == 0xFFFE || ch == 0xFFFF || (IsSurrogate(ch) && !IsPair(at)))
            return Replace(nullptr);
        // Only a valid pair counts as two units, and skipping both means its low half is never
        // visited on its own.
        const int units = IsPair(at) ? 2 : 1;
        if (!asciiOnly || ch <= 0x7F)
            return Keep(units);
        // A pair is written as its code point, U+1F600 as "&#128512;"; the longest, "&#1114111;",
        // fits the 16 characters of scratch.
        swprintf(scratch, 16, L"&#%u;", units == 2 ? PairCodePoint(at) : static_cast<unsigned>(ch));
        return Replace(scratch, units);
    });
}

int AppendJsonEscaped(StringBuffer* out, const wchar_t* text)
{
    return AppendEscaped(out, text, kJsonEntities, [](const wchar_t* at, wchar_t* scratch) {
        // Pairs pass whole; DEL and every other character from U+0020 up that is not a surrogate
        // stay as they are.
        if (IsPair(at))
            return Keep(2);
        const wchar_t ch = *at;
        if (ch >= 0x20 && !IsSurrogate(ch))
            return Keep();
        scratch[0] = L'\\';
        scratch[1] = L'u';
        PutHex(scratch + 2, ch, 4);
        scratch[6] = L'\0';
        return Replace(scratch);
    });
}

int AppendTabularField(StringBuffer* out, const wchar_t* text, int width)
{
    if (!text)
        text = L"";
    if (width < 0)
        width = 0;
    // wcsnlen stops at width + 1, enough to tell that a text is too long without measuring all of
    // it.
    int length = static_cast<int>(wcsnlen(text, static_cast<size_t>(width) + 1));
    if (length > width) {
        length = width;
        // With width 5 and a pair in the fifth and sixth units, 4 units are kept, one padding
        // space follows and then the separating space.
        if (length > 0 && IsPair(text + length - 1))
            --length;
    }
    return out->Append(text, length) && AppendSpaces(out, width - length) && out->AppendChar(L' ');
}

int AppendPadded(StringBuffer* out, const wchar_t* text, int width)
{
    if (!text)
        text = L"";
    const int length = static_cast<int>(wcslen(text));
    // A text longer than width gives AppendSpaces a negative count and so gets no padding and is
    // not cut.
    return out->Append(text, length) && AppendSpaces(out, width - length);
}

void XmlTagName(const wchar_t* title, wchar_t* out, int size)
{
    if (!out || size < 1)
        return;
    // CopyBounded fills out from title within size; the loop then rewrites out in place, every
    // character not listed going through FoldAsciiCase.
    CopyBounded(out, title, size);
    for (wchar_t* at = out; *at; ++at) {
        switch (*at) {
        case L' ':
        case L'\\':
        case L'/':
        case L'(':
        case L')':
            *at = L'_';
            break;
        default:
            *at = FoldAsciiCase(*at);
            break;
        }
    }
}

void FormatColorHex(int color, wchar_t* out)
{
    const unsigned value = static_cast<unsigned>(color);
    // Low byte first, so 0x00BBGGRR yields red, green, blue: 0x0000FF gives "FF0000", and bits
    // above the 24th are ignored.
    PutHex(out, value & 0xFF, 2);
    PutHex(out + 2, (value >> 8) & 0xFF, 2);
    PutHex(out + 4, (value >> 16) & 0xFF, 2);
    out[6] = L'\0';
}
