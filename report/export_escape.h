// Text forms of cell values for the export formats. Every function appends
// to out and returns 0 only when memory runs out; no text is ever cut.
#pragma once

#include "util/containers.h"

// Comma-delimited field: quoted, with inner double quotes doubled, when the
// text holds a comma, a double quote, CR or LF; otherwise unchanged.
int AppendCsvField(StringBuffer* out, const wchar_t* text);

// HTML: < > " & become entities, LF becomes "<br>"; everything else
// (CR included) stays.
int AppendHtmlEscaped(StringBuffer* out, const wchar_t* text);

// XML character data: < > & " become entities; CR becomes "&#13;" so that
// parsers do not fold it into LF; characters XML 1.0 cannot carry (controls
// other than tab, LF and CR, lone surrogates, U+FFFE, U+FFFF) are left out.
// asciiOnly writes every character above U+007F as a character reference,
// for output in a single-byte code page.
int AppendXmlEscaped(StringBuffer* out, const wchar_t* text, bool asciiOnly);

// JSON string contents: double quote and backslash get a backslash; LF, CR
// and tab become \n, \r and \t, other controls below U+0020 and lone
// surrogates become \uXXXX.
int AppendJsonEscaped(StringBuffer* out, const wchar_t* text);

// Tabular field: exactly width characters, left-justified and padded with
// spaces or cut to the first width characters (a surrogate pair is not cut
// in half: the field then ends one space early), followed by one space.
int AppendTabularField(StringBuffer* out, const wchar_t* text, int width);

// The text, padded with spaces on the right to at least width characters.
int AppendPadded(StringBuffer* out, const wchar_t* text, int width);

// Characters of an XML tag name buffer, terminator included.
constexpr int kXmlTagChars = 256;

// Spaces, backslashes, slashes and parentheses become "_", A-Z become a-z;
// at most size - 1 characters.
void XmlTagName(const wchar_t* title, wchar_t* out, int size = kXmlTagChars);

// A 0x00BBGGRR colour as six upper-case hex digits in the order red, green,
// blue. out holds at least 7 characters.
void FormatColorHex(int color, wchar_t* out);
