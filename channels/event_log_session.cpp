#include "channels/event_log_session.h"

#include "channels/event_log_api.h"
#include "util/strings.h"

DWORD EventLogSession::OpenRemote(const wchar_t* computer)
{
    Close();
    CopyBounded(computer_, computer, static_cast<int>(sizeof(computer_) / sizeof(computer_[0])));
    EVT_RPC_LOGIN login = {};
    login.Server = computer_;
    login.Flags = EvtRpcLoginAuthDefault;
    handle_ = eventlog::EvtOpenSession(EvtRpcLogin, &login, 0, 0);
    if (handle_)
        return 0;
    // A missing entry point fails without a code; 0 would read as success.
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_PROC_NOT_FOUND;
}

void EventLogSession::Close()
{
    if (handle_)
        eventlog::EvtClose(handle_);
    handle_ = nullptr;
    computer_[0] = L'\0';
}
