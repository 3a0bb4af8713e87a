// The computers of a command-line run, read and changed several at a time:
// each on a thread of the pool through a session of its own, its lines and
// channels kept until every computer before it is done, so that what is
// written is the same whatever the number of threads.
#pragma once

#include <windows.h>
#include <limits.h>

#include <memory>

#include "app/cli/command_request.h"
#include "channels/channel_history.h"
#include "channels/channel_scan.h"
#include "util/containers.h"
#include "util/handles.h"

class Baseline;
struct BaselineExpectation;
struct ChannelReading;
class ChannelReader;
struct ChannelRecord;
struct Credentials;
class EventLogSession;

// One computer the command line reads or changes.
struct ScriptTarget {
    const wchar_t* computer;  // as named; "." for this computer
    bool named;               // named by /computer or the saved data source: error lines carry the name
    bool remote;
};

// "NAME: CHANNEL: text", the channel only when there is one; without it the
// name only for a named computer. A channel's line names its computer, "."
// for this one.
void FormatComputerLine(const ScriptTarget& target, const wchar_t* channel, const wchar_t* text, StringBuffer* out);
// The same with "Error N: text" for code.
void FormatComputerError(const ScriptTarget& target, const wchar_t* channel, DWORD code, StringBuffer* out);

// What one computer's turn left behind, in the order it happened.
class ComputerResult {
public:
    enum class LineKind { Output, Error, NoChannelMatches, BaselineNotSaved, BaselineUnwritable };

    // A change line on standard output, a line on standard error, or a
    // translated line (formatted by the thread that writes it: the
    // translated texts are not for the pool): "no channel matches" for a
    // pattern, the same for /savebaseline's with the file left as it was,
    // or /savebaseline's file that cannot be written with its error text.
    // False when memory ran out: the lines before stay, no later one is
    // kept, and the turn has failed (LinesLost).
    bool AddLine(LineKind kind, const wchar_t* text);
    int LineCount() const { return texts_.Count(); }
    // A line was lost: whoever writes the lines adds ERROR_NOT_ENOUGH_MEMORY.
    bool LinesLost() const { return linesLost_; }
    // Tests: the lines from the count-th on find no memory.
    void LimitLinesForTest(int count) { lineRoom_ = count; }
    LineKind KindAt(int index) const { return static_cast<LineKind>(*kinds_.At(index)); }
    const wchar_t* TextAt(int index) const { return texts_.Get(index); }

    // Once written: the lines and records go.
    void Free();

    ChannelScanResult scan;  // the channels read, when the run reads them
    bool scanned = false;    // scan holds the computer's reading
    bool failed = false;     // the session, the enumeration, a change or a path failed
    bool unmatched = false;  // a pattern took no channel of this computer
    bool differs = false;    // /whatif: a channel does not meet the baseline
    bool missing = false;    // a channel the baseline requires is not there
    // The channels that do not meet the baseline (or are missing), and
    // those that cannot keep KeepDays' days at their size.
    StringList differing;
    StringList shortOfPlan;
    bool unwritable = false; // /savebaseline's file could not be written

private:
    friend class ComputerRuns;
    StringList texts_;
    GrowArrayOf<int> kinds_{16};  // may hold one more than texts_ after a lost line
    bool linesLost_ = false;
    int lineRoom_ = INT_MAX;
    volatile LONG done_ = 0;
};

// Takes each computer's result on the thread that runs them, in the order of
// the targets, as soon as it and every one before it are done.
class ComputerResultSink {
public:
    virtual ~ComputerResultSink() = default;
    virtual void Take(const ScriptTarget& target, ComputerResult& result) = 0;
    // A few times a second while computers are read: how many are done, and
    // how many of those failed.
    virtual void Progress(int done, int total, int failed) = 0;
};

class ComputerRuns {
public:
    // reads: whether the channels are read after the changes, with the
    // event times history asks for. login: the account for every remote
    // target, or null; it is wiped as soon as the last remote session is
    // open. now: the time stamp of every backup of the command.
    ComputerRuns(const CommandRequest& request, bool reads, const HistoryReading& history, Credentials* login,
                 const SYSTEMTIME& now);
    ComputerRuns(const ComputerRuns&) = delete;
    ComputerRuns& operator=(const ComputerRuns&) = delete;

    // Runs each target's turn (its session, its changes in order, its
    // channels) on up to parallel threads, and hands the results to sink on
    // this thread. Returns when every thread has ended. A run stop
    // (RunStopRequested) ends every reading before its next service call; a
    // computer not read in full then fails with ERROR_CANCELLED. False when
    // memory ran out before anything was read.
    bool Run(const ScriptTarget* targets, int count, int parallel, ComputerResultSink& sink);
    // /baseline: applied (or with /whatif checked) on every computer after
    // the change switches; it must outlive Run.
    void SetBaseline(const Baseline* baseline) { baseline_ = baseline; }

private:
    static void TakeTurn(void* self, int index);
    void RunTurn(const ScriptTarget& target, ComputerResult& result);
    DWORD OpenSession(const ScriptTarget& target, const ScanControl& control, EventLogSession& session);
    // The steps of a turn read the channel paths its reader listed once.
    // Each returns false when the turn ends there (a stop, a lost line).
    bool RunChangeSteps(const ScriptTarget& target, const EventLogSession& session, ChannelReader& reader,
                        const ScanControl& control, ComputerResult& result);
    bool RunChanges(const ScriptTarget& target, EVT_HANDLE session, ChannelReader& reader, const ScanControl& control,
                    ComputerResult& result);
    // before: the channel as read before the change, or null. fromBaseline:
    // the change mends a difference from the baseline.
    bool RunOneChange(const ScriptTarget& target, EVT_HANDLE session, const ChannelChange& change,
                      const wchar_t* channel, const ChannelRecord* before, bool fromBaseline, ComputerResult& result);
    bool RefuseChange(const ScriptTarget& target, const ChannelChange& change, const wchar_t* channel,
                      const wchar_t* described, const wchar_t* refusal, bool fromBaseline, ComputerResult& result);
    bool RunBaseline(const ScriptTarget& target, const EventLogSession& session, ChannelReader& reader,
                     const ScanControl& control, ComputerResult& result);
    // The channel as the baseline judges it: its configuration, and for
    // KeepDays its statistics, file and event times. 0 or the error code.
    DWORD ReadForBaseline(const EventLogSession& session, ChannelReader& reader, const wchar_t* path,
                          const BaselineExpectation& expected, ChannelReading* reading);
    bool SaveBaselineOf(const ScriptTarget& target, EVT_HANDLE session, ChannelReader& reader, ComputerResult& result);
    void ReadListed(const ScriptTarget& target, const EventLogSession& session, const ChannelReader& reader,
                    ScanControl& control, ComputerResult& result);
    void SessionOpened();

    const CommandRequest& request_;
    bool reads_;
    HistoryReading history_;
    const Baseline* baseline_ = nullptr;
    Credentials* login_;
    SYSTEMTIME now_;

    // Shared with the pool while Run runs.
    const ScriptTarget* targets_ = nullptr;
    std::unique_ptr<ComputerResult[]> results_;
    int count_ = 0;
    volatile LONG done_ = 0;            // targets whose turn ended
    volatile LONG failed_ = 0;          // of those, the ones that failed
    volatile LONG sessionsToOpen_ = 0;  // remote sessions not yet opened
    FileHandle turnEnded_;              // an event, set after every turn
};
