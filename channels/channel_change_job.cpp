/*
 * Applies one command's change to a list of channels: either one action for every name, or
 * per-channel changes where names come as channel/access pairs, each with its own edit.
 * RunChannelChanges picks the path, checks for cancellation before each channel, reports progress
 * through an optional ScanControl and gathers failures; ChangeOne and StopsAt serve the per-name
 * loop. ChannelChangeJob copies the change, names and edits in Prepare, so that its worker thread
 * (Run) or RunHere works on its own copies, while the session is only pointed at. Its destructor
 * cancels and then waits, so the thread never outlives those copies.
 */
#include "channels/channel_change_job.h"

#include "channels/channel_changes.h"
#include "channels/event_log_session.h"

namespace {

DWORD ChangeOne(const EventLogSession& session, const CommandChange& change, const wchar_t* name, bool backUpFirst)
{
    // A null session means this computer: a change meant for a remote
    // computer whose session failed must not land here.
    if (!session.IsUsable())
        return ERROR_INVALID_HANDLE;
    // Before an enable the channel is disabled: the service lets the
    // backing-up clear through, and the enable that follows would clear it
    // anyway.
    if (change.backUpAndClear || backUpFirst) {
        // Receives the backup file's path; nothing here reads it.
        wchar_t target[kBackupPathChars];
        const DWORD code = BackUpAndClearIntoFolder(session.Handle(), change.backupFolder, name, change.time, target);
        // Back Up and Clear ends with the backup's own code and never runs the action. A backup
        // before an enable ends the channel only when it fails, so that channel stays disabled; a
        // successful backup falls through to the enable.
        if (change.backUpAndClear || code != 0)
            return code;
    }
    return RunChannelAction(change.action, session.Handle(), name, change.newMaxSize);
}

// True only with stopAtRefusal and ERROR_ACCESS_DENIED. It records lastError and refused but not
// failedCount, because the caller returns before its own failure bookkeeping.
bool StopsAt(const CommandChange& change, DWORD code, ChannelChangeFailures* failures)
{
    if (!change.stopAtRefusal || code != ERROR_ACCESS_DENIED)
        return false;
    failures->lastError = code;
    failures->refused = true;
    return true;
}

// The pairs of a change per channel with their edits, each counted once.
void RunPerChannelChanges(const EventLogSession& session, const CommandChange& perChannel, const StringList& pairs,
                          const GrowArrayOf<ChannelEdit>* edits, ChannelChangeFailures* failures,
                          ScanControl* control)
{
    // Names are read as pairs, so an odd trailing name is ignored: 5 names make 2 channels.
    const int count = pairs.Count() / 2;
    if (control)
        control->SetCounts(count, 0);
    for (int i = 0; i < count; ++i) {
        if (control && control->Cancelled())
            return;
        const wchar_t* name = pairs.Get(2 * i);
        // Edits are indexed by pair. Without edits the code stays ERROR_INVALID_PARAMETER, so
        // every channel counts as failed.
        const ChannelEdit* edit = edits ? edits->At(i) : nullptr;
        DWORD code = ERROR_INVALID_PARAMETER;
        // Checked for each channel, so every channel of a session that is not usable fails with
        // ERROR_INVALID_HANDLE.
        if (!session.IsUsable())
            code = ERROR_INVALID_HANDLE;
        else if (edit)
            code = RunChannelSetting(session.Handle(), name, edit->action, edit->setsAccess, edit->maxSize,
                                     pairs.Get(2 * i + 1));
        if (StopsAt(perChannel, code, failures))
            return;
        if (code != 0) {
            failures->lastError = code;
            ++failures->failedCount;
        }
        // Progress is counted after each channel, whether it failed or not.
        if (control)
            control->SetCounts(count, i + 1);
    }
}

}  // namespace

void RunChannelChanges(const EventLogSession& session, const CommandChange& change, const StringList& names,
                       ChannelChangeFailures* failures, ScanControl* control, const GrowArrayOf<ChannelEdit>* edits)
{
    if (change.perChannel) {
        RunPerChannelChanges(session, change, names, edits, failures, control);
        return;
    }
    const int count = names.Count();
    if (control)
        control->SetCounts(count, 0);
    for (int i = 0; i < count; ++i) {
        if (control && control->Cancelled())
            return;
        const wchar_t* name = names.Get(i);
        // Only the first backUpBeforeEnable names are backed up first: with 2, names 0 and 1 are
        // backed up and name 2 is not.
        const DWORD code = ChangeOne(session, change, name, i < change.backUpBeforeEnable);
        if (StopsAt(change, code, failures))
            return;
        if (code != 0) {
            failures->lastError = code;
            ++failures->failedCount;
            // With backUpBeforeEnable above 0, every failed channel is listed, including those
            // after the backed-up ones.
            if (change.backUpAndClear || change.backUpBeforeEnable > 0)
                failures->backups.Add(name, code);
        }
        if (control)
            control->SetCounts(count, i + 1);
    }
}

ChannelChangeJob::~ChannelChangeJob()
{
    // Cancel comes before Wait, so a running thread stops before its next channel instead of
    // finishing the list. The thread reads members that are destroyed with the job.
    thread_.Cancel();
    thread_.Wait();
}

bool ChannelChangeJob::Prepare(const EventLogSession& session, const CommandChange& change, const StringList& names,
                               const GrowArrayOf<ChannelEdit>* edits)
{
    // A running thread reads the members that Prepare overwrites.
    if (Running())
        return false;
    // Only the pointer is kept, so the caller's session must outlive the run.
    session_ = &session;
    change_ = change;
    failures_.lastError = 0;
    failures_.failedCount = 0;
    failures_.refused = false;
    failures_.backups.Clear();
    names_.Clear();
    // A failed copy returns false, leaving a partial list. Start then starts no thread, and
    // RunHere reports ERROR_NOT_ENOUGH_MEMORY.
    for (int i = 0; i < names.Count(); ++i)
        if (names_.Add(names.Get(i)) < 0)
            return false;
    edits_.Free();
    for (int i = 0; edits && i < edits->Count(); ++i)
        if (!edits_.Append(*edits->At(i)))
            return false;
    return true;
}

bool ChannelChangeJob::Start(const EventLogSession& session, const CommandChange& change, const StringList& names,
                             const GrowArrayOf<ChannelEdit>* edits)
{
    // Counted from the start: the window shows "0 of M" before the thread runs.
    return Prepare(session, change, names, edits) &&
           thread_.Start(&ChannelChangeJob::Run, this, change_.perChannel ? names_.Count() / 2 : names_.Count());
}

void ChannelChangeJob::RunHere(const EventLogSession& session, const CommandChange& change, const StringList& names,
                              const GrowArrayOf<ChannelEdit>* edits)
{
    if (Running())
        return;
    if (!Prepare(session, change, names, edits)) {
        failures_.lastError = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    // Without a ScanControl there is no progress and no cancellation.
    RunChannelChanges(*session_, change_, names_, &failures_, nullptr, &edits_);
}

void ChannelChangeJob::Run(void* job, ScanControl& control)
{
    // job is the this that Start passed to thread_.Start.
    ChannelChangeJob* self = static_cast<ChannelChangeJob*>(job);
    RunChannelChanges(*self->session_, self->change_, self->names_, &self->failures_, &control, &self->edits_);
}
