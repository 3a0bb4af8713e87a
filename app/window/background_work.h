// The main window's work on other threads: the scan that reads the
// channels and the change that writes them, one at a time, their notices
// to the window, and the boxes a change owes once the reload after it is in.
#pragma once

#include <windows.h>

#include "channels/channel_change_job.h"
#include "channels/channel_scan_job.h"
#include "channels/fleet_job.h"
#include "util/containers.h"

class EventLogSession;

// Messages the work posts to its window; wParam is the run's serial number.
constexpr UINT MsgWorkProgress = WM_USER + 23;  // 1047: new counts to show
constexpr UINT MsgScanDone = WM_USER + 24;      // 1048
constexpr UINT MsgChangeDone = WM_USER + 25;    // 1049
// A computer of a list of several has been read (lParam: its turn), and the
// last thread of the run has ended.
constexpr UINT MsgFleetTurnDone = WM_USER + 26; // 1050
constexpr UINT MsgFleetDone = WM_USER + 27;     // 1051

class BackgroundWork {
public:
    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // The window the notices go to.
    void SetWindow(HWND window) { window_ = window; }

    bool Scanning() const { return scan_.Running(); }
    bool Changing() const { return change_.Running(); }
    // A list of several computers being read or changed.
    bool Fleeting() const { return fleet_.Running(); }
    // Any runs: the commands that read or change channels wait.
    bool Busy() const { return Scanning() || Changing() || Fleeting(); }
    // Found and read of the last scan; all and done of the last change.
    const ScanControl& ScanCounts() const { return scan_.Control(); }
    const ScanControl& ChangeCounts() const { return change_.Control(); }

    // Starts reading session's channels; MsgScanDone follows. False when
    // work runs already or no thread could be started.
    bool StartScan(const EventLogSession& session, const HistoryReading& history);
    // Starts change on names (copied); MsgChangeDone follows and true is
    // returned. Without a thread the change is made here, its boxes owed
    // at once, and false returned. Nothing while work runs.
    // edits: of a change per channel (see CommandChange), one a pair of names.
    bool StartChange(const EventLogSession& session, const CommandChange& change, const StringList& names,
                     const GrowArrayOf<ChannelEdit>* edits = nullptr);
    // The turns of a run over several computers: Prepare them on Fleet(),
    // then StartFleet; MsgFleetTurnDone follows for each computer and
    // MsgFleetDone at the end. False while work runs or when no thread
    // could be started.
    FleetJob& Fleet() { return fleet_; }
    bool StartFleet(const CommandChange& change, const Credentials* login, const HistoryReading& history,
                    int parallel);
    // MsgFleetDone: false for a notice of a run already waited for.
    bool FinishFleet(unsigned serial);
    // MsgFleetTurnDone: the turn, or null for a notice of an earlier run.
    FleetTurn* FleetTurnOf(unsigned serial, LPARAM turn);

    // Any thread (Esc): the scan stops before its next call, the change
    // after the channel in flight, a run over several computers after the
    // computers in flight.
    void Cancel();
    // Cancels both and waits for their threads (closing, a new session).
    void Stop();

    // MsgScanDone: the finished scan's result, or null for a notice of a
    // scan already waited for. cancelled: it was stopped early.
    ChannelScanResult* FinishScan(unsigned serial, bool* cancelled);
    // MsgChangeDone: false for a notice of a change already waited for;
    // otherwise the change's boxes are owed.
    bool FinishChange(unsigned serial);
    // The last change's last failure, 0 when every channel changed.
    DWORD LastChangeError() const { return change_.Failures().lastError; }

    // MsgWorkProgress has been handled: the next count may be posted.
    void ProgressShown() { InterlockedExchange(&progressPosted_, 0); }
    // "Reading channels... R of F" or "Changing channels... N of M" into
    // out (kStatusBarChars); false while nothing runs.
    bool ProgressText(wchar_t* out) const;

    // The boxes of the change, once the list shows what the service holds:
    // a channel action's error, Back Up and Clear's failed channels and the
    // note owed by OweNote; or, for a change the service refused a limited
    // token, the one box that offers the restart as administrator. True
    // when the user took it.
    bool ShowOwedBoxes(HWND owner);
    // A note for after the change (the channels it left out), as a box.
    void OweNote(const wchar_t* text) { noteOwed_.Assign(text); }

private:
    static void ScanNotify(void* self, bool done);
    static void ChangeNotify(void* self, bool done);
    static void FleetNotify(void* self, int turn);
    // MsgWorkProgress a few times a second at most; any work's thread.
    void PostProgress(unsigned serial);
    void OweBoxesOfChange();
    void ResetProgress();

    HWND window_ = nullptr;
    volatile LONG progressPosted_ = 0;  // a MsgWorkProgress is on its way
    DWORD progressPostedAt_ = 0;        // tick of the last; the work's thread only
    static constexpr DWORD kProgressInterval = 50;  // ms between counts shown
    DWORD errorOwed_ = 0;
    bool restartOwed_ = false;
    StringBuffer failuresOwed_;
    StringBuffer noteOwed_;
    ChannelScanJob scan_{&BackgroundWork::ScanNotify, this};
    ChannelChangeJob change_{&BackgroundWork::ChangeNotify, this};
    FleetJob fleet_{&BackgroundWork::FleetNotify, this};
};

// A failure whose text is made already, in a warning box captioned "Error"
// in the user's language and owned by owner.
void ShowErrorTextBox(HWND owner, const wchar_t* text);
