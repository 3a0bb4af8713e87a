// Bounded copies and ordinal text searches.
//
// Case-insensitive routines fold only the letters A-Z and a-z; every other
// code unit is compared exactly, with no locale rules.
#pragma once

#include <wchar.h>

// Copies at most size - 1 characters of src into dst and always terminates
// dst (size counts characters, terminator included). A null src copies "";
// a size below 1 leaves dst untouched. Returns dst.
wchar_t* CopyBounded(wchar_t* dst, const wchar_t* src, int size);

// Index of the first occurrence of part in text, or -1. An empty part is
// found at index 0; a part longer than text is never found.
int FindPart(const wchar_t* text, const wchar_t* part);
int FindPartNoCase(const wchar_t* text, const wchar_t* part);

// Maps A-Z to a-z and leaves every other code unit as it is.
inline wchar_t FoldAsciiCase(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + (L'a' - L'A')) : ch;
}

// Ordinal comparison after mapping A-Z to a-z: negative, zero or positive.
// Null counts as the empty text.
int CompareTextNoCase(const wchar_t* a, const wchar_t* b);

inline bool EqualTextNoCase(const wchar_t* a, const wchar_t* b)
{
    return CompareTextNoCase(a, b) == 0;
}

// Whether the whole of text matches pattern, where "*" stands for any run of
// characters (none included) and "?" for any one, A-Z folded. Null counts as
// the empty text.
bool MatchesWildcardNoCase(const wchar_t* pattern, const wchar_t* text);
