// The Event Log session the channels are read and changed through: this
// computer (no session handle) or one remote computer.
#pragma once

#include <windows.h>
#include <winevt.h>

struct Credentials;

class EventLogSession {
public:
    EventLogSession() = default;
    ~EventLogSession() { Close(); }
    EventLogSession(const EventLogSession&) = delete;
    EventLogSession& operator=(const EventLogSession&) = delete;

    // Opens a session to computer as login's account, or as the caller's
    // own without one (OpenRemoteSession). Returns 0 or the error code; on
    // failure the session stays remote but unusable, so nothing is read from
    // this computer under the remote one's name.
    DWORD OpenRemote(const wchar_t* computer, const Credentials* login = nullptr);
    // A remote computer with no session open to it (its account's password
    // is not at hand): nothing is read or changed until OpenRemote.
    void Unopened(const wchar_t* computer);
    // Back to this computer.
    void Close();

    bool IsRemote() const { return computer_[0] != L'\0'; }
    // This computer, or a remote computer whose session is open.
    bool IsUsable() const { return !IsRemote() || handle_ != nullptr; }
    // Null for this computer.
    EVT_HANDLE Handle() const { return handle_; }
    // The remote computer's name as given; "" for this computer.
    const wchar_t* Computer() const { return computer_; }

private:
    EVT_HANDLE handle_ = nullptr;
    wchar_t computer_[256] = {};
};
