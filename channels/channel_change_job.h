// The changes of one command to a list of channels, made channel by channel
// on a thread of their own, so that the window stays responsive while a
// slow computer answers.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "channels/channel_actions.h"
#include "channels/channel_backup.h"
#include "channels/channel_job_thread.h"
#include "util/containers.h"

class EventLogSession;

// One change of a channel that has changes of its own (a baseline's), as
// the values it sets; the access it writes is a text beside the channel's
// name.
struct ChannelEdit {
    ChannelAction action;
    bool setsAccess;
    uint64_t maxSize;  // of SetMaxSize, in bytes
};

// What one command does to each of its channels.
struct CommandChange {
    // Each channel has changes of its own (a baseline's): the names come in
    // pairs, the channel and then the access a change writes ("" for none),
    // and the edits, one a pair, say the rest.
    bool perChannel = false;
    bool backUpAndClear = false;  // otherwise action
    // A program that is not elevated changing this computer: the service
    // refuses every channel alike, so its first ERROR_ACCESS_DENIED ends the run.
    bool stopAtRefusal = false;
    ChannelAction action = ChannelAction::Enable;
    uint64_t newMaxSize = 0;             // of SetMaxSize
    // Of Enable: the first this many names are backed up into backupFolder
    // (as Back Up and Clear backs up) before they are enabled, since
    // enabling them deletes their events; one whose backup fails stays
    // disabled.
    int backUpBeforeEnable = 0;
    wchar_t backupFolder[MAX_PATH] = {};  // of Back Up and Clear, with
    SYSTEMTIME time = {};                 // one time stamp for every backup
};

// What a run of changes could not do: the last failure's code, and for
// Back Up and Clear or Enable with backups every failed channel with its code.
struct ChannelChangeFailures {
    DWORD lastError = 0;
    int failedCount = 0;  // channels (of a change per channel: changes) that failed
    BackupFailures backups;
    bool refused = false;  // stopAtRefusal ended the run at ERROR_ACCESS_DENIED
};

// Makes change to each of names in turn, counting on control (all, done)
// and stopping before the next channel once control is cancelled or, with
// change.stopAtRefusal, once the service refused one with
// ERROR_ACCESS_DENIED (failures->refused; that channel is not listed). A remote
// session that is not open changes nothing: every channel fails with
// ERROR_INVALID_HANDLE rather than landing on this computer.
void RunChannelChanges(const EventLogSession& session, const CommandChange& change, const StringList& names,
                       ChannelChangeFailures* failures, ScanControl* control = nullptr,
                       const GrowArrayOf<ChannelEdit>* edits = nullptr);

class ChannelChangeJob : public ChannelJob {
public:
    ChannelChangeJob(Notify notify, void* context) : ChannelJob(notify, context) {}
    ~ChannelChangeJob();

    // Copies change and names and starts changing on a new thread. The
    // session must stay open and unchanged until Wait returns. False when a
    // run is going on already or no thread could be started.
    // edits: of a change per channel, one for each pair of names.
    bool Start(const EventLogSession& session, const CommandChange& change, const StringList& names,
               const GrowArrayOf<ChannelEdit>* edits = nullptr);
    // The same on the calling thread, for when no thread can be had.
    void RunHere(const EventLogSession& session, const CommandChange& change, const StringList& names,
                 const GrowArrayOf<ChannelEdit>* edits = nullptr);
    // Of the last run, once waited for.
    const CommandChange& Change() const { return change_; }
    const ChannelChangeFailures& Failures() const { return failures_; }

private:
    bool Prepare(const EventLogSession& session, const CommandChange& change, const StringList& names,
                 const GrowArrayOf<ChannelEdit>* edits);
    static void Run(void* job, ScanControl& control);

    const EventLogSession* session_ = nullptr;
    CommandChange change_;
    StringList names_;
    GrowArrayOf<ChannelEdit> edits_{16};
    ChannelChangeFailures failures_;
};
