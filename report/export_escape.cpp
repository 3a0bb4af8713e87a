#include "report/export_escape.h"

#include <windows.h>
#include <wchar.h>

#include "util/strings.h"

namespace {

int AppendRun(StringBuffer* out, const wchar_t* from, const wchar_t* to)
{
    if (to <= from)
        return 1;
    return out->Append(from, static_cast<int>(to - from));
}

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
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kHex[value & 0xF];
        value >>= 4;
    }
}

int AppendCharReference(StringBuffer* out, unsigned codePoint)
{
    wchar_t text[16];
    swprintf(text, 16, L"&#%u;", codePoint);
    return out->Append(text);
}

bool IsSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDFFF;
}

bool IsPair(const wchar_t* at)
{
    return IS_HIGH_SURROGATE(at[0]) && IS_LOW_SURROGATE(at[1]);
}

unsigned PairCodePoint(const wchar_t* at)
{
    return 0x10000u + ((static_cast<unsigned>(at[0]) - 0xD800u) << 10) + (static_cast<unsigned>(at[1]) - 0xDC00u);
}

} // namespace

int AppendCsvField(StringBuffer* out, const wchar_t* text)
{
    if (!text)
        text = L"";
    if (!wcspbrk(text, L",\"\r\n"))
        return out->Append(text);
    if (!out->AppendChar(L'"'))
        return 0;
    const wchar_t* run = text;
    const wchar_t* at = text;
    for (; *at; ++at) {
        if (*at != L'"')
            continue;
        // The quote stays in the run; a second one doubles it.
        if (!AppendRun(out, run, at + 1) || !out->AppendChar(L'"'))
            return 0;
        run = at + 1;
    }
    return AppendRun(out, run, at) && out->AppendChar(L'"');
}

int AppendHtmlEscaped(StringBuffer* out, const wchar_t* text)
{
    if (!text)
        text = L"";
    const wchar_t* run = text;
    const wchar_t* at = text;
    for (; *at; ++at) {
        const wchar_t* entity;
        switch (*at) {
        case L'<': entity = L"&lt;"; break;
        case L'>': entity = L"&gt;"; break;
        case L'"': entity = L"&quot;"; break;
        case L'&': entity = L"&amp;"; break;
        case L'\n': entity = L"<br>"; break;
        default: continue;
        }
        if (!AppendRun(out, run, at) || !out->Append(entity))
            return 0;
        run = at + 1;
    }
    return AppendRun(out, run, at);
}

int AppendXmlEscaped(StringBuffer* out, const wchar_t* text, bool asciiOnly)
{
    if (!text)
        text = L"";
    const wchar_t* run = text;
    const wchar_t* at = text;
    while (*at) {
        const wchar_t ch = *at;
        const wchar_t* entity = nullptr;
        unsigned reference = 0;
        int units = 1;
        bool drop = false;
        switch (ch) {
        case L'<': entity = L"&lt;"; break;
        case L'>': entity = L"&gt;"; break;
        case L'&': entity = L"&amp;"; break;
        case L'"': entity = L"&quot;"; break;
        case L'\r': entity = L"&#13;"; break;
        case L'\t':
        case L'\n': break;
        default:
            if (ch < 0x20 || ch == 0xFFFE || ch == 0xFFFF) {
                drop = true;
            } else if (IsPair(at)) {
                units = 2;
                if (asciiOnly)
                    reference = PairCodePoint(at);
            } else if (IsSurrogate(ch)) {
                drop = true;
            } else if (asciiOnly && ch > 0x7F) {
                reference = ch;
            }
            break;
        }
        if (entity || reference || drop) {
            if (!AppendRun(out, run, at))
                return 0;
            if (entity && !out->Append(entity))
                return 0;
            if (reference && !AppendCharReference(out, reference))
                return 0;
            run = at + units;
        }
        at += units;
    }
    return AppendRun(out, run, at);
}

int AppendJsonEscaped(StringBuffer* out, const wchar_t* text)
{
    if (!text)
        text = L"";
    const wchar_t* run = text;
    const wchar_t* at = text;
    while (*at) {
        const wchar_t ch = *at;
        wchar_t escape[7] = {0};
        switch (ch) {
        case L'"': escape[0] = L'\\'; escape[1] = L'"'; break;
        case L'\\': escape[0] = L'\\'; escape[1] = L'\\'; break;
        case L'\n': escape[0] = L'\\'; escape[1] = L'n'; break;
        case L'\r': escape[0] = L'\\'; escape[1] = L'r'; break;
        case L'\t': escape[0] = L'\\'; escape[1] = L't'; break;
        default:
            if (IsPair(at)) {
                at += 2;
                continue;
            }
            if (ch >= 0x20 && !IsSurrogate(ch)) {
                ++at;
                continue;
            }
            escape[0] = L'\\';
            escape[1] = L'u';
            PutHex(escape + 2, ch, 4);
            break;
        }
        if (!AppendRun(out, run, at) || !out->Append(escape))
            return 0;
        run = ++at;
    }
    return AppendRun(out, run, at);
}

int AppendTabularField(StringBuffer* out, const wchar_t* text, int width)
{
    if (!text)
        text = L"";
    if (width < 0)
        width = 0;
    int length = static_cast<int>(wcsnlen(text, static_cast<size_t>(width) + 1));
    if (length > width) {
        length = width;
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
    return out->Append(text, length) && AppendSpaces(out, width - length);
}

void XmlTagName(const wchar_t* title, wchar_t* out, int size)
{
    if (!out || size < 1)
        return;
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
    PutHex(out, value & 0xFF, 2);
    PutHex(out + 2, (value >> 8) & 0xFF, 2);
    PutHex(out + 4, (value >> 16) & 0xFF, 2);
    out[6] = L'\0';
}
