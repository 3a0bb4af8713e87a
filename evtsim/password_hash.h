// The form in which the stand-in keeps a password: the real service runs in
// another process, so the client's memory must never see it from the state.
// Header-only, so that tests can write the `passwordHash` column.
#pragma once

#include <windows.h>

namespace evtsim {

// FNV-1a, 64 bits, over the UTF-16LE bytes of a text: the start value, one
// character's step, and the whole text (a null text is empty).
const ULONGLONG kPasswordHashStart = 14695981039346656037ULL;

inline ULONGLONG PasswordHashStep(ULONGLONG hash, wchar_t c) {
  const unsigned code = static_cast<unsigned>(c) & 0xFFFF;
  hash = (hash ^ (code & 0xFF)) * 1099511628211ULL;
  return (hash ^ (code >> 8)) * 1099511628211ULL;
}

inline ULONGLONG PasswordHash(const wchar_t* text) {
  ULONGLONG hash = kPasswordHashStart;
  for (const wchar_t* p = text; p && *p; ++p) hash = PasswordHashStep(hash, *p);
  return hash;
}

}  // namespace evtsim
