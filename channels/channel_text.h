// Locale texts of channel values: grouped numbers and file times.
#pragma once

#include <windows.h>
#include <stdint.h>

// Characters of a grouped number and of each date and time part.
constexpr int kGroupedNumberChars = 32;
constexpr int kDateTimePartChars = 128;

// value as "%I64d", then formatted by the user's default locale with no
// decimals and the locale's grouping (its first group size), separators,
// leading-zero and negative-number settings, read once per process.
void FormatGroupedNumber(int64_t value, wchar_t* out, int size);

// The locale's short date, a space and its time of a UTC file time: local
// time (with the daylight-saving rule of that date) unless gmt. A zero time,
// one that is not a calendar date, and years up to 1000 give "".
void FormatFileTime(const FILETIME& utc, bool gmt, wchar_t* out, int size);
