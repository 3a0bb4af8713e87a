/*
 * Formats numbers and file times the way the user's locale shows them. FormatGroupedNumber prints
 * the value as digits and lets GetNumberFormatW group them, using a NUMBERFMTW that is built from
 * locale settings on first use and then kept. FormatFileTime shifts a UTC time to local time
 * unless gmt is set, then joins the locale's short date and time.
 */
#include "channels/channel_text.h"

#include <stdio.h>
#include <wchar.h>

#include "util/strings.h"

namespace {

struct LocaleNumberFormat {
    bool loaded;
    wchar_t decimalSeparator[8];
    wchar_t thousandSeparator[8];
    NUMBERFMTW format;
};

// As a static it starts zeroed, so loaded is false until the first NumberFormat call fills it.
LocaleNumberFormat numberFormat;

int LocaleInt(LCTYPE type, int fallback)
{
    // A failed read of the locale setting gives fallback.
    wchar_t text[16];
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 16))
        return fallback;
    return _wtoi(text);
}

const NUMBERFMTW& NumberFormat()
{
    LocaleNumberFormat& n = numberFormat;
    if (n.loaded)
        return n.format;
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, n.decimalSeparator, 8))
        CopyBounded(n.decimalSeparator, L".", 8);
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, n.thousandSeparator, 8))
        CopyBounded(n.thousandSeparator, L",", 8);
    // No decimals, because only whole numbers are formatted here.
    n.format.NumDigits = 0;
    n.format.LeadingZero = static_cast<UINT>(LocaleInt(LOCALE_ILZERO, 1));
    // Only the first group size counts ("3;0" and "3;2;0" both give 3).
    n.format.Grouping = static_cast<UINT>(LocaleInt(LOCALE_SGROUPING, 3));
    n.format.lpDecimalSep = n.decimalSeparator;
    n.format.lpThousandSep = n.thousandSeparator;
    n.format.NegativeOrder = static_cast<UINT>(LocaleInt(LOCALE_INEGNUMBER, 1));
    n.loaded = true;
    return n.format;
}

}  // namespace

void FormatGroupedNumber(int64_t value, wchar_t* out, int size)
{
    wchar_t digits[kGroupedNumberChars];
    // GetNumberFormatW takes the number as text. The longest int64 text, 20 characters with its
    // sign, fits in the buffer.
    _snwprintf(digits, kGroupedNumberChars - 1, L"%I64d", static_cast<long long>(value));
    digits[kGroupedNumberChars - 1] = L'\0';
    if (size > kGroupedNumberChars)
        size = kGroupedNumberChars;
    // For example, 1234567 with grouping 3 and a comma gives "1,234,567". If formatting fails, the
    // ungrouped digits are copied instead.
    if (!GetNumberFormatW(LOCALE_USER_DEFAULT, 0, digits, &NumberFormat(), out, size))
        CopyBounded(out, digits, size);
}

void FormatFileTime(const FILETIME& utc, bool gmt, wchar_t* out, int size)
{
    // Cleared first, so that each early return leaves "".
    out[0] = L'\0';
    FILETIME time = utc;
    SYSTEMTIME calendar;
    if (!gmt) {
        if (utc.dwHighDateTime == 0) {
            time.dwLowDateTime = 0;
        } else {
            SYSTEMTIME universal;
            SYSTEMTIME local;
            FILETIME shifted;
            // Going through SYSTEMTIME applies the daylight-saving rule of the time's own date.
            // FileTimeToLocalFileTime is the fallback.
            if (FileTimeToSystemTime(&utc, &universal) && SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) &&
                SystemTimeToFileTime(&local, &shifted))
                time = shifted;
            else if (FileTimeToLocalFileTime(&utc, &shifted))
                time = shifted;
        }
    }
    if (time.dwHighDateTime == 0 && time.dwLowDateTime == 0)
        return;
    if (!FileTimeToSystemTime(&time, &calendar) || calendar.wYear <= 1000)
        return;
    wchar_t date[kDateTimePartChars];
    wchar_t clock[kDateTimePartChars];
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &calendar, nullptr, date, kDateTimePartChars))
        date[0] = L'\0';
    if (!GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &calendar, nullptr, clock, kDateTimePartChars))
        clock[0] = L'\0';
    _snwprintf(out, static_cast<size_t>(size - 1), L"%s %s", date, clock);
    out[size - 1] = L'\0';
}
