/*
 * Bounded copying and ordinal text searches, with null read as the empty text. FindPart and
 * FindPartNoCase share the scan in FindWith and differ only in how two characters compare; every
 * case-insensitive routine compares through FoldAsciiCase.
 */
#include "util/strings.h"

namespace {

template <typename Equal>
int FindWith(const wchar_t* text, const wchar_t* part, Equal equal)
{
    if (!text)
        text = L"";
    if (!part)
        part = L"";
    const size_t textLength = wcslen(text);
    const size_t partLength = wcslen(part);
    if (partLength > textLength)
        return -1;
    // Tries each start where part still fits; an empty part matches at start 0 because the inner
    // loop ends at once with i equal to 0.
    for (size_t start = 0; start + partLength <= textLength; ++start) {
        size_t i = 0;
        while (i < partLength && equal(text[start + i], part[i]))
            ++i;
        if (i == partLength)
            return static_cast<int>(start);
    }
    return -1;
}

} // namespace

wchar_t* CopyBounded(wchar_t* dst, const wchar_t* src, int size)
{
    if (!dst || size < 1)
        return dst;
    int i = 0;
    if (src) {
        for (; i < size - 1 && src[i]; ++i)
            dst[i] = src[i];
    }
    // Reached with i at size - 1 at most, so the terminator is always inside dst.
    dst[i] = L'\0';
    return dst;
}

int FindPart(const wchar_t* text, const wchar_t* part)
{
    return FindWith(text, part, [](wchar_t a, wchar_t b) { return a == b; });
}

int FindPartNoCase(const wchar_t* text, const wchar_t* part)
{
    return FindWith(text, part,
                    [](wchar_t a, wchar_t b) { return FoldAsciiCase(a) == FoldAsciiCase(b); });
}

int CompareTextNoCase(const wchar_t* a, const wchar_t* b)
{
    if (!a)
        a = L"";
    if (!b)
        b = L"";
    for (;; ++a, ++b) {
        const wchar_t x = FoldAsciiCase(*a);
        const wchar_t y = FoldAsciiCase(*b);
        // Folded values are compared, so "_" (0x5F) sorts before "A", which compares as "a"
        // (0x61).
        if (x != y)
            return x < y ? -1 : 1;
        // Checked only after the mismatch test, so a text that is a prefix of the other sorts
        // first.
        if (!x)
            return 0;
    }
}

bool MatchesWildcardNoCase(const wchar_t* pattern, const wchar_t* text)
{
    if (!pattern)
        pattern = L"";
    if (!text)
        text = L"";
    // Greedy with one step back: on a mismatch the last "*" takes one more
    // character, so the walk stays linear in practice and never recurses.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*text) {
        if (*pattern == L'*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == L'?' || (*pattern && FoldAsciiCase(*pattern) == FoldAsciiCase(*text))) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest of the text.
    while (*pattern == L'*')
        ++pattern;
    return *pattern == L'\0';
}
