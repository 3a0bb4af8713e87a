#include "channels/remote_login.h"

#include <wchar.h>

#include "channels/event_log_api.h"

namespace {

bool CopyPart(wchar_t* out, const wchar_t* from, size_t length, int size)
{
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
}

bool Credentials::Set(const wchar_t* typedUser, const wchar_t* typedPassword)
{
    Wipe();
    const size_t length = typedPassword ? wcslen(typedPassword) : 0;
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
    if (!asAccount)
        return session;
    SetLastError(0);
    EVT_HANDLE probe = eventlog::EvtOpenChannelEnum(session, 0);
    if (!probe) {
        *error = eventlog::FailureCode();
        eventlog::EvtClose(session);
        return nullptr;
    }
    eventlog::EvtClose(probe);
    return session;
}
