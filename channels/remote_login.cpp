/*
 * Holds a login account and opens Event Log sessions with it. Credentials keeps user, domain and
 * password in fixed arrays. It can seal the password in place with CryptProtectMemory, which is
 * bound lazily from crypt32, and CopyTo yields an unsealed copy. OpenRemoteSession unseals a
 * sealed login into a local copy, opens an RPC session and, for an explicit account, checks it at
 * once. ReadPasswordLine reads one line from a console with echo off, or byte by byte from a pipe
 * as UTF-8, and wipes its buffers on every exit.
 */
#include "channels/remote_login.h"

#include <string.h>
#include <wchar.h>

#include "channels/event_log_api.h"
#include "util/system_library.h"

namespace {

static_assert(sizeof(Credentials::password) % 16 == 0, "sealed in whole blocks");
// The int term is sealed_; any padding would break the size sum and stop compilation.
static_assert(sizeof(Credentials) == 2 * sizeof(Credentials::user) + sizeof(Credentials::password) + sizeof(int),
              "no padding: a wipe clears every byte");

// CryptProtectMemory and its inverse, bound at the first sealed account:
// crypt32 is loaded only by a window that keeps one.
using ProtectMemoryFn = BOOL(WINAPI*)(LPVOID data, DWORD bytes, DWORD flags);
constexpr DWORD kProtectSameProcess = 0;  // CRYPTPROTECTMEMORY_SAME_PROCESS
ProtectMemoryFn protectMemory = nullptr;
ProtectMemoryFn unprotectMemory = nullptr;
INIT_ONCE protectionBound = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK BindProtection(PINIT_ONCE, PVOID, PVOID*)
{
    // TRUE is returned whatever was found, so the binding is tried only once; ProtectionBound then
    // reports whether both functions were found.
    HMODULE crypt = LoadSystemLibrary(L"crypt32.dll");
    protectMemory = BindFunction<ProtectMemoryFn>(crypt, "CryptProtectMemory");
    unprotectMemory = BindFunction<ProtectMemoryFn>(crypt, "CryptUnprotectMemory");
    return TRUE;
}

bool ProtectionBound()
{
    InitOnceExecuteOnce(&protectionBound, BindProtection, nullptr, nullptr);
    return protectMemory && unprotectMemory;
}

bool CopyPart(wchar_t* out, const wchar_t* from, size_t length, int size)
{
    // Rejects an empty part and one that would not fit with its terminator: with size 3, length 2
    // fits and length 3 fails.
    if (length == 0 || length >= static_cast<size_t>(size))
        return false;
    wmemcpy(out, from, length);
    out[length] = L'\0';
    return true;
}

} // namespace

Credentials::Credentials()
{
    user[0] = L'\0';
    domain[0] = L'\0';
    password[0] = L'\0';
}

Credentials::~Credentials()
{
    Wipe();
}

void Credentials::Wipe()
{
    SecureZeroMemory(user, sizeof(user));
    SecureZeroMemory(domain, sizeof(domain));
    SecureZeroMemory(password, sizeof(password));
    // Also from the destructor, where a plain store would be dropped as dead.
    SecureZeroMemory(&sealed_, sizeof(sealed_));
}

bool Credentials::Seal()
{
    // A second seal would encrypt the already sealed bytes again.
    if (sealed_)
        return true;
    if (!ProtectionBound() || !protectMemory(password, sizeof(password), kProtectSameProcess))
        return false;
    sealed_ = 1;
    return true;
}

bool Credentials::CopyTo(Credentials* out) const
{
    // Wipe zeroes the copy's own sealed_, so the copy is always plain whatever the source was.
    out->Wipe();
    memcpy(out->user, user, sizeof(user));
    memcpy(out->domain, domain, sizeof(domain));
    memcpy(out->password, password, sizeof(password));
    if (!sealed_)
        return true;
    // Bound already: this one was sealed.
    if (!unprotectMemory(out->password, sizeof(out->password), kProtectSameProcess)) {
        out->Wipe();
        return false;
    }
    return true;
}

bool Credentials::Set(const wchar_t* typedUser, const wchar_t* typedPassword)
{
    Wipe();
    const size_t length = typedPassword ? wcslen(typedPassword) : 0;
    // The password must leave room for its terminator, so it may have at most kPasswordChars - 1
    // characters.
    if (!SplitUserName(typedUser, user, domain, kUserNameChars) || length >= kPasswordChars) {
        Wipe();
        return false;
    }
    if (length)
        wmemcpy(password, typedPassword, length);
    password[length] = L'\0';
    return true;
}

bool SplitUserName(const wchar_t* typed, wchar_t* user, wchar_t* domain, int size)
{
    if (size < 1)
        return false;
    user[0] = L'\0';
    domain[0] = L'\0';
    if (!typed)
        return false;
    const wchar_t* slash = wcschr(typed, L'\\');
    if (!slash)
        return CopyPart(user, typed, wcslen(typed), size);
    if (!CopyPart(domain, typed, static_cast<size_t>(slash - typed), size) ||
        !CopyPart(user, slash + 1, wcslen(slash + 1), size)) {
        user[0] = L'\0';
        domain[0] = L'\0';
        return false;
    }
    return true;
}

EVT_HANDLE OpenRemoteSession(const wchar_t* computer, const Credentials* login, DWORD* error)
{
    *error = 0;
    // A sealed account opens through a plain copy of this call's own.
    if (login && login->Sealed()) {
        Credentials plain;
        if (!login->CopyTo(&plain)) {
            *error = GetLastError() ? GetLastError() : ERROR_DECRYPTION_FAILED;
            return nullptr;
        }
        // Recursing once is enough: plain is unsealed, so the call takes the open path, and plain
        // wipes itself on return.
        return OpenRemoteSession(computer, &plain, error);
    }
    const bool asAccount = login && login->user[0];
    EVT_RPC_LOGIN rpc = {};
    rpc.Server = const_cast<LPWSTR>(computer);
    if (asAccount) {
        rpc.User = const_cast<LPWSTR>(login->user);
        rpc.Domain = login->domain[0] ? const_cast<LPWSTR>(login->domain) : nullptr;
        rpc.Password = const_cast<LPWSTR>(login->password);
    }
    rpc.Flags = EvtRpcLoginAuthDefault;
    SetLastError(0);
    EVT_HANDLE session = eventlog::EvtOpenSession(EvtRpcLogin, &rpc, 0, 0);
    if (!session) {
        *error = eventlog::FailureCode();
        return nullptr;
    }
    // With the caller's own account, the session is returned without a check.
    if (!asAccount)
        return session;
    *error = ProbeChannelEnumeration(session);
    if (*error) {
        eventlog::EvtClose(session);
        return nullptr;
    }
    return session;
}

DWORD ProbeChannelEnumeration(EVT_HANDLE session)
{
    SetLastError(0);
    EVT_HANDLE probe = eventlog::EvtOpenChannelEnum(session, 0);
    if (!probe)
        return eventlog::FailureCode();
    eventlog::EvtClose(probe);
    return 0;
}

namespace {

// A console shows what is typed and gives bytes in its own code page: the
// line is read as characters with the echo off, and the console's mode
// restored after it.
PasswordLine ReadConsolePasswordLine(HANDLE input, DWORD mode, wchar_t* password, int size)
{
    // Line and processed input make ReadConsoleW return at Enter, and turning echo off hides the
    // typed characters.
    SetConsoleMode(input, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
    wchar_t chunk[64];
    int length = 0;
    bool gotLine = false;
    bool tooLong = false;
    // Reads go on in 64-character chunks until a newline, so the whole line is consumed;
    // characters past size - 1 are dropped and mark the line as too long.
    for (bool lineEnded = false; !lineEnded;) {
        DWORD read = 0;
        if (!ReadConsoleW(input, chunk, ARRAYSIZE(chunk), &read, nullptr) || read == 0)
            break;
        gotLine = true;
        for (DWORD i = 0; i < read && !lineEnded; ++i) {
            if (chunk[i] == L'\n')
                lineEnded = true;
            else if (chunk[i] == L'\r')
                continue;
            else if (length < size - 1)
                password[length++] = chunk[i];
            else
                tooLong = true;
        }
        SecureZeroMemory(chunk, sizeof(chunk));
    }
    SetConsoleMode(input, mode);
    // If nothing was read or the line was too long, the whole password buffer is zeroed and no
    // text is returned.
    if (!gotLine || tooLong) {
        SecureZeroMemory(password, static_cast<size_t>(size) * sizeof(wchar_t));
        return tooLong ? PasswordLine::TooLong : PasswordLine::None;
    }
    password[length] = L'\0';
    return PasswordLine::Read;
}

}  // namespace

PasswordLine ReadPasswordLine(HANDLE input, wchar_t* password, int size)
{
    password[0] = L'\0';
    if (input == nullptr || input == INVALID_HANDLE_VALUE || size < 1)
        return PasswordLine::None;
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode))
        return ReadConsolePasswordLine(input, mode, password, size);
    // One byte at a time, so nothing after the line is taken from the pipe;
    // every byte read is wiped before returning.
    char line[kPasswordChars * 4];
    int used = 0;
    bool gotLine = false;
    bool tooLong = false;
    for (;;) {
        char byte = 0;
        DWORD read = 0;
        if (!ReadFile(input, &byte, 1, &read, nullptr) || read == 0)
            break;
        gotLine = true;
        if (byte == '\n')
            break;
        // line allows four bytes per character, the longest UTF-8 sequence; extra bytes set
        // tooLong, but reading goes on to the newline so the pipe is left at the next line.
        if (used < static_cast<int>(sizeof(line)))
            line[used++] = byte;
        else
            tooLong = true;
        SecureZeroMemory(&byte, sizeof(byte));
    }
    if (used > 0 && line[used - 1] == '\r')
        --used;
    // A mark is no part of the password: with it a right one is refused.
    int start = 0;
    // The UTF-8 byte order mark is skipped only at the start of the line.
    if (used >= 3 && line[0] == '\xEF' && line[1] == '\xBB' && line[2] == '\xBF')
        start = 3;
    int length = 0;
    if (used > start && !tooLong) {
        // Invalid UTF-8 makes the conversion return 0, which gives None; writing at most size - 1
        // characters leaves room for the terminator.
        length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line + start, used - start, password, size - 1);
        if (length == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER)
            tooLong = true;
    }
    SecureZeroMemory(line, sizeof(line));
    PasswordLine result = PasswordLine::Read;
    if (tooLong)
        result = PasswordLine::TooLong;
    else if (!gotLine || (used > start && length == 0))
        result = PasswordLine::None;
    if (result != PasswordLine::Read) {
        SecureZeroMemory(password, static_cast<size_t>(size) * sizeof(wchar_t));
        return result;
    }
    password[length] = L'\0';
    return PasswordLine::Read;
}
