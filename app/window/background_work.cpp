/*
 * Runs one job at a time (a scan, a channel change or a fleet run) and reports to window_ by
 * posted messages that carry the job's serial. The window calls the matching Finish method, which
 * ignores messages whose serial is no longer current. The results of a change are kept as owed
 * boxes (restart prompt, error code, failed-channel list), which ShowOwedBoxes shows later on the
 * window's thread. Progress posts are limited by time and by progressPosted_, which is set on each
 * post and cleared by ResetProgress.
 */
#include "app/window/background_work.h"

#include "app/window/main_window_rules.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/errors.h"

void BackgroundWork::ResetProgress()
{
    InterlockedExchange(&progressPosted_, 0);
    // Sets the last post one interval back, so the first progress notice passes at once: now minus
    // progressPostedAt_ equals the interval, which is not less than it.
    progressPostedAt_ = GetTickCount() - kProgressInterval;
}

bool BackgroundWork::StartScan(const EventLogSession& session, const HistoryReading& history)
{
    if (Busy())
        return false;
    ResetProgress();
    return scan_.Start(session, history);
}

bool BackgroundWork::StartChange(const EventLogSession& session, const CommandChange& change,
                                 const StringList& names, const GrowArrayOf<ChannelEdit>* edits)
{
    if (Busy())
        return false;
    ResetProgress();
    // When no thread can be started, the change runs synchronously. The false return tells the
    // caller no done message will follow, but boxes are already owed.
    if (change_.Start(session, change, names, edits))
        return true;
    // No thread to be had: change here, as the command line does.
    change_.RunHere(session, change, names, edits);
    OweBoxesOfChange();
    return false;
}

bool BackgroundWork::StartFleet(const CommandChange& change, const Credentials* login, const HistoryReading& history,
                                int parallel)
{
    if (Busy())
        return false;
    return fleet_.Start(change, login, history, parallel);
}

bool BackgroundWork::FinishFleet(unsigned serial)
{
    if (!fleet_.Running() || serial != fleet_.Serial())
        return false;
    fleet_.Wait();
    return true;
}

FleetTurn* BackgroundWork::FleetTurnOf(unsigned serial, LPARAM turn)
{
    // The turn comes from a posted LPARAM and is bounds-checked before it indexes the fleet.
    if (!fleet_.Running() || serial != fleet_.Serial() || turn < 0 || turn >= fleet_.TurnCount())
        return nullptr;
    return &fleet_.Turn(static_cast<int>(turn));
}

void BackgroundWork::Cancel()
{
    // These only ask the jobs to stop; Stop waits for them.
    scan_.Cancel();
    change_.Cancel();
    fleet_.Cancel();
}

void BackgroundWork::Stop()
{
    // All jobs are asked to stop before any wait begins, so each wait finds its job already
    // ending.
    Cancel();
    fleet_.Abort();
    scan_.Wait();
    change_.Wait();
    fleet_.Wait();
}

ChannelScanResult* BackgroundWork::FinishScan(unsigned serial, bool* cancelled)
{
    // A scan waited for elsewhere, whose notice came late.
    if (!scan_.Running() || serial != scan_.Serial())
        return nullptr;
    scan_.Wait();
    *cancelled = scan_.Cancelled();
    return &scan_.Result();
}

bool BackgroundWork::FinishChange(unsigned serial)
{
    if (!change_.Running() || serial != change_.Serial())
        return false;
    change_.Wait();
    OweBoxesOfChange();
    return true;
}

void BackgroundWork::OweBoxesOfChange()
{
    const ChannelChangeFailures& failures = change_.Failures();
    // Every other channel would be refused alike: the restart is the answer, not a list.
    if (failures.refused) {
        restartOwed_ = true;
        return;
    }
    const CommandChange& change = change_.Change();
    // Without any backup step there is only one error code to show.
    if (!change.backUpAndClear && change.backUpBeforeEnable == 0) {
        errorOwed_ = failures.lastError;
        return;
    }
    // One box naming the failed channels.
    failuresOwed_.Assign(L"");
    const int heading = change.backUpAndClear ? IDS_BACKUP_FAILED : IDS_ENABLE_BACKUP_FAILED;
    // With no failed backups failuresOwed_ stays empty, and no list box is shown.
    if (failures.backups.Count() != 0)
        failures.backups.Format(Text(heading), &failuresOwed_);
}

bool BackgroundWork::ShowOwedBoxes(HWND owner)
{
    if (restartOwed_) {
        // The restart question replaces the other boxes; only a Yes answer returns true.
        restartOwed_ = false;
        noteOwed_.Assign(L"");
        return MessageBoxW(owner, Text(IDS_ASK_RESTART_ELEVATED), kProductName,
                           MB_YESNO | MB_ICONWARNING) == IDYES;
    }
    const DWORD code = errorOwed_;
    errorOwed_ = 0;
    if (code != 0)
        ShowErrorBox(owner, code);
    // Each owed value is copied out and cleared before its box is shown. The modal box pumps
    // messages, and a handler run meanwhile would otherwise find it still owed.
    StringBuffer text;
    if (failuresOwed_.Length() != 0) {
        text.Assign(failuresOwed_.Value());
        failuresOwed_.Assign(L"");
        ShowErrorTextBox(owner, text.Value());
    }
    if (noteOwed_.Length() != 0) {
        text.Assign(noteOwed_.Value());
        noteOwed_.Assign(L"");
        MessageBoxW(owner, text.Value(), kProductName, MB_OK | MB_ICONINFORMATION);
    }
    return false;
}

bool BackgroundWork::ProgressText(wchar_t* out) const
{
    if (Scanning())
        FormatScanProgress(Text(IDS_SCAN_PROGRESS), scan_.Control().Read(), scan_.Control().Found(), out);
    else if (Changing())
        FormatScanProgress(Text(IDS_CHANGE_PROGRESS), change_.Control().Read(), change_.Control().Found(), out);
    else
        return false;
    return true;
}

void BackgroundWork::ScanNotify(void* self, bool done)
{
    // Called from the worker's thread, so it only posts messages to the window.
    BackgroundWork* work = static_cast<BackgroundWork*>(self);
    const unsigned serial = work->scan_.Serial();
    if (done)
        PostMessageW(work->window_, MsgScanDone, serial, 0);
    else
        work->PostProgress(serial);
}

void BackgroundWork::ChangeNotify(void* self, bool done)
{
    BackgroundWork* work = static_cast<BackgroundWork*>(self);
    const unsigned serial = work->change_.Serial();
    if (done)
        PostMessageW(work->window_, MsgChangeDone, serial, 0);
    else
        work->PostProgress(serial);
}

void BackgroundWork::FleetNotify(void* self, int turn)
{
    BackgroundWork* work = static_cast<BackgroundWork*>(self);
    const unsigned serial = work->fleet_.Serial();
    // A non-negative turn reports one finished turn; a negative turn reports the end of the whole
    // fleet run.
    if (turn >= 0)
        PostMessageW(work->window_, MsgFleetTurnDone, serial, turn);
    else
        PostMessageW(work->window_, MsgFleetDone, serial, 0);
}

void BackgroundWork::PostProgress(unsigned serial)
{
    // Every repaint of the count costs the work a share of the machine
    // (and, under Wine, of its one server): a few a second are enough.
    const DWORD now = GetTickCount();
    // Unsigned subtraction survives the tick count wrapping: postedAt 0xFFFFFF00 and now 0x100
    // give 0x200.
    if (now - progressPostedAt_ < kProgressInterval)
        return;
    // InterlockedExchange returns the old value, so only the caller that turns 0 into 1 posts the
    // message.
    if (InterlockedExchange(&progressPosted_, 1) == 0) {
        progressPostedAt_ = now;
        PostMessageW(window_, MsgWorkProgress, serial, 0);
    }
}

void ShowErrorTextBox(HWND owner, const wchar_t* text)
{
    MessageBoxW(owner, text, Text(IDS_ERROR_CAPTION), MB_OK | MB_ICONWARNING);
}
