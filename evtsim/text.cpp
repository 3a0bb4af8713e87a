/*
 * Converts text between UTF-8 and UTF-16, and escapes the tab, line feed and backslash that a
 * tab-separated field cannot hold as is. It builds upper-cased keys so that names compare without
 * regard to case. It also parses and prints unsigned decimal or hex numbers, and UTC times in the
 * fixed twenty-character form as FILETIME counts. The only shared state is the upper-case table
 * for non-ASCII characters, which the first fold that needs it builds and which then lasts for the
 * life of the process.
 */
#include "evtsim/text.h"

#include <stdio.h>

namespace evtsim {

std::wstring Utf8ToWide(const std::string& text) {
  // The empty case returns early because a zero length makes the conversion call fail; the first
  // call measures the output and the second fills it.
  if (text.empty()) return std::wstring();
  int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], count);
  return out;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                  nullptr, nullptr);
  std::string out(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], count, nullptr,
                      nullptr);
  return out;
}

// Input without a backslash comes back unchanged. An unknown escape or a trailing lone backslash
// is copied literally, so a backslash followed by q stays two characters.
std::string UnescapeField(const std::string& raw) {
  if (raw.find('\\') == std::string::npos) return raw;
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\\' && i + 1 < raw.size()) {
      char next = raw[i + 1];
      if (next == 't') { out += '\t'; ++i; continue; }
      if (next == 'n') { out += '\n'; ++i; continue; }
      if (next == '\\') { out += '\\'; ++i; continue; }
    }
    out += c;
  }
  return out;
}

// Carriage returns are dropped, so UnescapeField(EscapeField(s)) gives back s minus any CR.
std::string EscapeField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') continue;  // a field cannot hold a line break
    else out += c;
  }
  return out;
}

namespace {

// Upper-case mapping of the whole basic plane, made once; ASCII needs no table.
const wchar_t* UpperTable() {
  static wchar_t* table = nullptr;
  if (table) return table;
  // Source holds every code unit to map and built receives the upper-case result. If either
  // allocation fails, null comes back and FoldKey leaves non-ASCII text unfolded; since table
  // stays null, the next call tries again.
  wchar_t* built = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, 0x10000 * sizeof(wchar_t)));
  wchar_t* source = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, 0x10000 * sizeof(wchar_t)));
  if (!built || !source) {
    if (built) HeapFree(GetProcessHeap(), 0, built);
    if (source) HeapFree(GetProcessHeap(), 0, source);
    return nullptr;
  }
  for (unsigned i = 0; i < 0x10000; ++i) {
    // Lone surrogates would upset the mapping; they fold to themselves.
    source[i] = (i >= 0xD800 && i <= 0xDFFF) ? L'a' : static_cast<wchar_t>(i);
  }
  source[0] = L'a';
  // Starting at index 1 with a count of 0xFFFF covers every unit but NUL. If the call does not map
  // all of them, the table falls back to identity, so folding changes nothing.
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, source + 1, 0xFFFF, built + 1, 0xFFFF) != 0xFFFF) {
    for (unsigned i = 0; i < 0x10000; ++i) built[i] = static_cast<wchar_t>(i);
  }
  built[0] = 0;
  // Surrogate units were fed in as 'a', so their results are replaced with identity here, and NUL
  // maps to itself.
  for (unsigned i = 0xD800; i <= 0xDFFF; ++i) built[i] = static_cast<wchar_t>(i);
  HeapFree(GetProcessHeap(), 0, source);
  table = built;
  return table;
}

}  // namespace

// Each UTF-16 unit folds on its own, so a character outside the basic plane, held as a surrogate
// pair, keeps its case.
std::wstring FoldKey(const std::wstring& text) {
  std::wstring out(text);
  const wchar_t* table = nullptr;
  for (wchar_t& c : out) {
    if (c < 0x80) {
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
      continue;
    }
    if (!table) table = UpperTable();
    if (table) c = table[c];
  }
  return out;
}

bool ParseUInt64(const std::string& text, ULONGLONG* value) {
  if (text.empty()) return false;
  ULONGLONG result = 0;
  size_t i = 0;
  // A 0x or 0X prefix selects hex only when something follows it, so "0x" alone fails on the x.
  // For example, "0x1F" gives 31, while "1F" fails.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) i = 2;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (hex && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    ULONGLONG base = hex ? 16 : 10;
    // Rejects anything past 2^64-1. With result 1844674407370955161 in base 10, digit 5 is
    // accepted and gives the maximum, but digit 6 makes the check fail.
    if (result > (~0ULL - digit) / base) return false;
    result = result * base + digit;
  }
  *value = result;
  return true;
}

bool ParseUInt32(const std::string& text, DWORD* value) {
  ULONGLONG wide = 0;
  // Values above 0xFFFFFFFF are refused rather than truncated.
  if (!ParseUInt64(text, &wide) || wide > 0xFFFFFFFFULL) return false;
  *value = static_cast<DWORD>(wide);
  return true;
}

std::string FormatUInt64(ULONGLONG value) {
  // 24 bytes hold the 20 digits of the largest value plus the terminator.
  char buffer[24];
  snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(value));
  return buffer;
}

bool ParseUtcTime(const std::string& text, ULONGLONG* fileTime) {
  // YYYY-MM-DDTHH:MM:SSZ
  if (text.size() != 20) return false;
  static const char kPattern[] = "dddd-dd-ddTdd:dd:ddZ";
  // Every position must match the pattern exactly, so signs, spaces or fractional seconds are
  // refused before any field is read.
  for (size_t i = 0; i < 20; ++i) {
    if (kPattern[i] == 'd') {
      if (text[i] < '0' || text[i] > '9') return false;
    } else if (text[i] != kPattern[i]) {
      return false;
    }
  }
  auto number = [&](size_t at, size_t len) {
    WORD v = 0;
    for (size_t i = 0; i < len; ++i) v = static_cast<WORD>(v * 10 + (text[at + i] - '0'));
    return v;
  };
  SYSTEMTIME st = {};
  st.wYear = number(0, 4);
  st.wMonth = number(5, 2);
  st.wDay = number(8, 2);
  st.wHour = number(11, 2);
  st.wMinute = number(14, 2);
  st.wSecond = number(17, 2);
  FILETIME ft;
  // SystemTimeToFileTime rejects out-of-range fields such as month 13 or hour 24, and ignores the
  // day of week.
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  *fileTime = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return true;
}

std::string FormatUtcTime(ULONGLONG fileTime) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(fileTime);
  ft.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  SYSTEMTIME st;
  // A value FileTimeToSystemTime cannot convert, such as one with the top bit set, yields an empty
  // string.
  if (!FileTimeToSystemTime(&ft, &st)) return std::string();
  char buffer[32];
  snprintf(buffer, sizeof(buffer), "%04u-%02u-%02uT%02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay, st.wHour,
           st.wMinute, st.wSecond);
  return buffer;
}

ULONGLONG CurrentFileTime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace evtsim
