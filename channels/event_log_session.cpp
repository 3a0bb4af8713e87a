/*
 * Holds at most one Event Log session: OpenRemote and Unopened each call Close first, which
 * releases any earlier handle, and then store the computer name, cut to fit the array.
 */
#include "channels/event_log_session.h"

#include "channels/event_log_api.h"
#include "channels/remote_login.h"
#include "util/strings.h"

DWORD EventLogSession::OpenRemote(const wchar_t* computer, const Credentials* login)
{
    Close();
    CopyBounded(computer_, computer, static_cast<int>(sizeof(computer_) / sizeof(computer_[0])));
    DWORD error = 0;
    handle_ = OpenRemoteSession(computer_, login, &error);
    // On failure the name is kept and the handle is null, so IsUsable is false instead of falling
    // back to this computer.
    return handle_ ? 0 : error;
}

void EventLogSession::Unopened(const wchar_t* computer)
{
    Close();
    CopyBounded(computer_, computer, static_cast<int>(sizeof(computer_) / sizeof(computer_[0])));
}

void EventLogSession::Close()
{
    if (handle_)
        eventlog::EvtClose(handle_);
    handle_ = nullptr;
    computer_[0] = L'\0';
}
