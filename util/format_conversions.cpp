#include "util/format_conversions.h"

namespace {

// Argument types a wide printf conversion reads.
enum class ArgKind { Int32, Int64, IntPtr, Double, WideText, NarrowText, Pointer, Invalid };

// Skips the width or precision at text[i], digits or a '*' (which counts
// one more starArgs); returns the index after it.
int SkipCount(const wchar_t* text, int i, int* starArgs)
{
    if (text[i] == L'*') {
        ++*starArgs;
        return i + 1;
    }
    while (text[i] >= L'0' && text[i] <= L'9')
        ++i;
    return i;
}

// Parses the conversion that starts after a '%' at text[*pos]; *pos moves
// past it. Width or precision given as '*' adds an Int32 to extra first.
ArgKind ParseConversion(const wchar_t* text, int* pos, int* starArgs)
{
    int i = *pos;
    *starArgs = 0;
    while (text[i] == L'-' || text[i] == L'+' || text[i] == L' ' || text[i] == L'#' || text[i] == L'0')
        ++i;
    i = SkipCount(text, i, starArgs);
    // Positional arguments are not understood by the runtime's _snwprintf.
    if (text[i] == L'$')
        return ArgKind::Invalid;
    if (text[i] == L'.')
        i = SkipCount(text, i + 1, starArgs);
    enum { None, Short, Long, LongLong, Size32, Size64, SizePtr, Wide } size = None;
    if (text[i] == L'h') {
        size = Short;
        ++i;
        if (text[i] == L'h')
            ++i;
    } else if (text[i] == L'l') {
        size = Long;
        ++i;
        if (text[i] == L'l') {
            size = LongLong;
            ++i;
        }
    } else if (text[i] == L'w') {
        size = Wide;
        ++i;
    } else if (text[i] == L'L') {
        size = Long;
        ++i;
    } else if (text[i] == L'j') {
        size = LongLong;
        ++i;
    } else if (text[i] == L'z' || text[i] == L't') {
        size = SizePtr;
        ++i;
    } else if (text[i] == L'I') {
        ++i;
        if (text[i] == L'6' && text[i + 1] == L'4') {
            size = Size64;
            i += 2;
        } else if (text[i] == L'3' && text[i + 1] == L'2') {
            size = Size32;
            i += 2;
        } else {
            size = SizePtr;
        }
    }
    const wchar_t conversion = text[i];
    if (conversion == L'\0')
        return ArgKind::Invalid;
    *pos = i + 1;
    switch (conversion) {
    case L'd': case L'i': case L'o': case L'u': case L'x': case L'X':
        if (size == LongLong || size == Size64)
            return ArgKind::Int64;
        if (size == SizePtr)
            return sizeof(void*) == 8 ? ArgKind::Int64 : ArgKind::Int32;
        return size == Wide ? ArgKind::Invalid : ArgKind::Int32;
    case L'c': case L'C':
        return ArgKind::Int32;
    case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A':
        return ArgKind::Double;
    case L's':
        return size == Short ? ArgKind::NarrowText : ArgKind::WideText;
    case L'S':
        return size == Long || size == Wide ? ArgKind::WideText : ArgKind::NarrowText;
    case L'p':
        return ArgKind::Pointer;
    default:
        // %n writes through an argument; anything else is not a conversion.
        return ArgKind::Invalid;
    }
}

// The argument kinds text reads, in order, into kinds (at most max); the
// count, or -1 when text holds an invalid conversion or too many.
int FormatArguments(const wchar_t* text, ArgKind* kinds, int max)
{
    int count = 0;
    for (int i = 0; text[i];) {
        if (text[i] != L'%') {
            ++i;
            continue;
        }
        ++i;
        if (text[i] == L'%') {
            ++i;
            continue;
        }
        int starArgs = 0;
        const ArgKind kind = ParseConversion(text, &i, &starArgs);
        if (kind == ArgKind::Invalid || count + starArgs + 1 > max)
            return -1;
        for (int s = 0; s < starArgs; ++s)
            kinds[count++] = ArgKind::Int32;
        kinds[count++] = kind;
    }
    return count;
}

}  // namespace

bool SameFormatConversions(const wchar_t* builtIn, const wchar_t* translated)
{
    if (!builtIn || !translated)
        return false;
    constexpr int kMaxArguments = 32;
    ArgKind expected[kMaxArguments];
    ArgKind actual[kMaxArguments];
    const int expectedCount = FormatArguments(builtIn, expected, kMaxArguments);
    const int actualCount = FormatArguments(translated, actual, kMaxArguments);
    if (expectedCount < 0 || actualCount != expectedCount)
        return false;
    for (int i = 0; i < expectedCount; ++i) {
        if (expected[i] != actual[i])
            return false;
    }
    return true;
}
