// Connecting to a remote computer as another account: the typed user name
// split as the Event Log service takes it, the account's buffers, and the
// session opened with them.
#pragma once

#include <windows.h>
#include <winevt.h>

#include "settings/app_settings.h"

// Password field: Windows' longest (256 characters) and the terminator.
constexpr int kPasswordChars = 257;
// The password's buffer: whole blocks of the system's memory encryption
// (CRYPTPROTECTMEMORY_BLOCK_SIZE, 16 bytes), so that it can be sealed in place.
constexpr int kPasswordBufferChars = (kPasswordChars * 2 + 15) / 16 * 8;

// The account a session carries. Every buffer is wiped when it goes, so no
// copy of the password outlives the session's opening. An account kept for
// longer (several computers, whose sessions open again at every reading) is
// sealed: its password encrypted in place for this process only, and opened
// in a plain copy of each session's own.
struct Credentials {
    Credentials();
    ~Credentials();
    Credentials(const Credentials&) = delete;
    Credentials& operator=(const Credentials&) = delete;

    // Splits typedUser (SplitUserName) and copies password; false, with
    // nothing kept, when the user name is not a well-formed account name.
    bool Set(const wchar_t* typedUser, const wchar_t* password);
    void Wipe();

    // Encrypts the password in place (CryptProtectMemory, this process only).
    // False, the password left plain, when the system offers no such
    // encryption; true when sealed already.
    bool Seal();
    bool Sealed() const { return sealed_ != 0; }
    // A plain copy of the account into out (which wipes it when it goes),
    // for opening one session. Only reads this one: any number of threads
    // may copy at once. False, out wiped, when the password cannot be opened.
    bool CopyTo(Credentials* out) const;

    wchar_t user[kUserNameChars];
    wchar_t domain[kUserNameChars];
    wchar_t password[kPasswordBufferChars];

private:
    // An int, not a bool: the record then has no padding, which a wipe
    // would leave as it was.
    int sealed_ = 0;
};

// "DOMAIN\user" gives the domain and the user; "user@domain" (a user
// principal name) and a bare "user" are the user, whole, with no domain:
// Windows' logon takes a UPN only that way, and a bare name is looked up by
// the remote computer. False when a part is empty ("\user", "DOMAIN\", "")
// or does not fit in size characters.
bool SplitUserName(const wchar_t* typed, wchar_t* user, wchar_t* domain, int size);

// Opens an Event Log session to computer, as login's account when it has a
// user (default authentication), else as the account running the program.
// A sealed login is opened in a copy wiped before the call returns.
// The service connects only at the first call, so a session with an account
// is tried at once: a refused logon then gives its error here instead of an
// empty list later. Returns the session, or null with *error set.
EVT_HANDLE OpenRemoteSession(const wchar_t* computer, const Credentials* login, DWORD* error);

// Whether the session's computer lists its channels: opens the channel
// enumeration and closes it again. Returns 0 or the error code. Needed
// before a scan that must tell "no channels" from "not reachable", as a
// session to an unknown computer opens and fails only at its first use.
DWORD ProbeChannelEnumeration(EVT_HANDLE session);

enum class PasswordLine {
    Read,
    None,     // no line at all, or one that is not UTF-8
    TooLong,  // more than size - 1 characters
};

// Reads the first line of input (UTF-8, the line break and a CR before it
// dropped, and a byte-order mark in front, which editors and PowerShell's
// Out-File write) into password (size characters). Anything but Read leaves
// password empty. No copy of the line is left behind. From a console the
// line is read as its characters, and what is typed is not shown.
PasswordLine ReadPasswordLine(HANDLE input, wchar_t* password, int size);
