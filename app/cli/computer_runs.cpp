#include "app/cli/computer_runs.h"

#include <stdio.h>

#include <new>

#include "app/cli/command_request.h"
#include "app/cli/run_stop.h"
#include "channels/baseline.h"
#include "channels/channel_changes.h"
#include "channels/channel_reader.h"
#include "channels/event_log_session.h"
#include "channels/remote_login.h"
#include "util/errors.h"
#include "util/handles.h"
#include "util/strings.h"
#include "util/worker_threads.h"

namespace {

// Each computer's reading stops at its own cancel and at the run's stop.
class TurnControl : public ScanControl {
public:
    bool Cancelled() const override { return ScanControl::Cancelled() || RunStopRequested(); }
};

// The pool's threads wait on the network, not on their stacks.
constexpr unsigned kWorkerStackBytes = 512 * 1024;
// How often the waiting thread looks up from the results for the progress.
constexpr DWORD kProgressWaitMs = 200;

// The turn has failed, with an error line. False when the line was lost.
bool Fail(const ScriptTarget& target, const wchar_t* channel, DWORD code, ComputerResult& result)
{
    result.failed = true;
    StringBuffer line;
    FormatComputerError(target, channel, code, &line);
    return result.AddLine(ComputerResult::LineKind::Error, line.Value());
}

// A change in flight has finished; no further one starts after a stop.
bool StoppedBeforeChange(const ScanControl& control, const ScriptTarget& target, ComputerResult& result)
{
    if (!control.Cancelled())
        return false;
    Fail(target, nullptr, ERROR_CANCELLED, result);
    return true;
}

}  // namespace

void FormatComputerLine(const ScriptTarget& target, const wchar_t* channel, const wchar_t* text, StringBuffer* out)
{
    out->Assign(L"");
    if (target.named || channel) {
        out->Append(target.computer);
        out->Append(L": ");
    }
    if (channel) {
        out->Append(channel);
        out->Append(L": ");
    }
    out->Append(text);
}

void FormatComputerError(const ScriptTarget& target, const wchar_t* channel, DWORD code, StringBuffer* out)
{
    wchar_t error[kErrorTextChars];
    FormatErrorOnOneLine(code, error, kErrorTextChars);
    FormatComputerLine(target, channel, error, out);
}

bool ComputerResult::AddLine(LineKind kind, const wchar_t* text)
{
    // After a gap the lines would tell less than happened: none is kept.
    if (linesLost_)
        return false;
    // Room grows by doubling: a baseline's thousands of missing channels
    // must not copy the lines before them at every step.
    const int chars = static_cast<int>(wcslen(text ? text : L"")) + 1;
    if (texts_.CharsUsed() + chars > texts_.CharCapacity() || texts_.Count() >= texts_.OffsetCapacity())
        texts_.Reserve(2 * (texts_.CharsUsed() + chars), 2 * (texts_.Count() + 1));
    if (kinds_.Count() == kinds_.Capacity() && kinds_.Count() > kinds_.Step())
        kinds_.SetStep(kinds_.Count());
    // The kind first: the lines are counted by their texts, so a kind
    // without its text is never read.
    if (texts_.Count() < lineRoom_ && kinds_.Append(static_cast<int>(kind)) && texts_.Add(text) >= 0)
        return true;
    linesLost_ = true;
    failed = true;
    return false;
}

void ComputerResult::Free()
{
    texts_.Clear();
    kinds_.Free();
    differing.Clear();
    shortOfPlan.Clear();
    scan.Records().Free();
    scan.Texts().Clear();
}

ComputerRuns::ComputerRuns(const CommandRequest& request, bool reads, const HistoryReading& history,
                           Credentials* login, const SYSTEMTIME& now)
    : request_(request), reads_(reads), history_(history), login_(login), now_(now)
{
}

bool ComputerRuns::Run(const ScriptTarget* targets, int count, int parallel, ComputerResultSink& sink)
{
    results_.reset(new (std::nothrow) ComputerResult[count > 0 ? count : 1]);
    if (!results_)
        return false;
    targets_ = targets;
    count_ = count;
    LONG remote = 0;
    for (int t = 0; t < count; ++t)
        remote += targets[t].remote ? 1 : 0;
    sessionsToOpen_ = remote;
    if (remote == 0 && login_)
        login_->Wipe();

    turnEnded_.Attach(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    WorkerThreads threads;
    const int started = turnEnded_ ? threads.Start(count, parallel, &ComputerRuns::TakeTurn, nullptr, this,
                                                   kWorkerStackBytes)
                                   : 0;
    // Without a thread of its own the work runs here, one computer after the other.
    if (started == 0)
        threads.RunHere(count, &ComputerRuns::TakeTurn, this);

    int taken = 0;
    while (taken < count) {
        while (taken < count && InterlockedCompareExchange(&results_[taken].done_, 0, 0) != 0) {
            sink.Take(targets[taken], results_[taken]);
            results_[taken].Free();
            ++taken;
        }
        if (taken == count)
            break;
        sink.Progress(static_cast<int>(InterlockedCompareExchange(&done_, 0, 0)), count,
                      static_cast<int>(InterlockedCompareExchange(&failed_, 0, 0)));
        WaitForSingleObject(turnEnded_.Get(), kProgressWaitMs);
    }
    threads.Wait();
    // Sessions that a stop left unopened never needed it.
    if (login_)
        login_->Wipe();
    return true;
}

void ComputerRuns::TakeTurn(void* self, int index)
{
    ComputerRuns& runs = *static_cast<ComputerRuns*>(self);
    ComputerResult& result = runs.results_[index];
    runs.RunTurn(runs.targets_[index], result);
    if (result.failed)
        InterlockedIncrement(&runs.failed_);
    InterlockedIncrement(&runs.done_);
    InterlockedExchange(&result.done_, 1);
    if (runs.turnEnded_)
        SetEvent(runs.turnEnded_.Get());
}

void ComputerRuns::SessionOpened()
{
    // The last remote session is open: no copy of the password is needed any more.
    if (InterlockedDecrement(&sessionsToOpen_) == 0 && login_)
        login_->Wipe();
}

// The session, one listing of the channel paths, the changes in order, then
// the reading of the channels as the changes left them.
void ComputerRuns::RunTurn(const ScriptTarget& target, ComputerResult& result)
{
    TurnControl control;
    EventLogSession session;
    if (const DWORD code = OpenSession(target, control, session)) {
        Fail(target, nullptr, code, result);
        return;
    }
    // A session to a computer that cannot be reached opens all the same;
    // only its first use tells, and an empty list must not pass for it.
    const bool changes = request_.Changes() || baseline_ || request_.SavesBaseline();
    const bool mustOpen = target.named || changes;
    if (!mustOpen && !reads_)
        return;
    ChannelReader reader(&control);
    // A part of the list is no ground for changes (a pattern might take
    // fewer channels than it should); the rows before the failing path are
    // still read, the list not being whole.
    if (const DWORD code = reader.EnumerateChannelPaths(session.Handle(), mustOpen)) {
        if (!Fail(target, nullptr, code, result) || code == ERROR_CANCELLED)
            return;
    } else if (changes && !RunChangeSteps(target, session, reader, control, result)) {
        return;
    }
    if (reads_)
        ReadListed(target, session, reader, control, result);
}

DWORD ComputerRuns::OpenSession(const ScriptTarget& target, const ScanControl& control, EventLogSession& session)
{
    DWORD code = control.Cancelled() ? ERROR_CANCELLED : 0;
    if (target.remote) {
        if (code == 0)
            code = session.OpenRemote(target.computer, login_);
        SessionOpened();
    }
    return code;
}

bool ComputerRuns::RunChangeSteps(const ScriptTarget& target, const EventLogSession& session, ChannelReader& reader,
                                  const ScanControl& control, ComputerResult& result)
{
    if (request_.Changes() && !RunChanges(target, session.Handle(), reader, control, result))
        return false;
    if (baseline_ && !RunBaseline(target, session, reader, control, result))
        return false;
    // From the first computer only: one file holds one computer's settings.
    if (request_.SavesBaseline() && &target == &targets_[0])
        return SaveBaselineOf(target, session.Handle(), reader, result);
    return true;
}

// The channels as the changes left them: a change makes no channel appear
// or vanish, so the paths listed before the changes still hold.
void ComputerRuns::ReadListed(const ScriptTarget& target, const EventLogSession& session, const ChannelReader& reader,
                              ScanControl& control, ComputerResult& result)
{
    result.scan.error = ReadChannels(session, reader.paths, result.scan, &control, history_);
    result.scanned = true;
    if (result.scan.error != 0)
        Fail(target, nullptr, result.scan.error, result);
}

// The changes in order on one computer whose enumeration opens; a line per
// channel and change, and an error line for each that failed.
bool ComputerRuns::RunChanges(const ScriptTarget& target, EVT_HANDLE session, ChannelReader& reader,
                              const ScanControl& control, ComputerResult& result)
{
    ChannelReading reading;
    for (int c = 0; c < request_.changes.Count(); ++c) {
        const ChannelChange& each = *request_.changes.At(c);
        bool matched = false;
        for (int p = 0; p < reader.paths.Count(); ++p) {
            const wchar_t* channel = reader.paths.Get(p);
            if (!ChangeMatches(each, channel))
                continue;
            if (StoppedBeforeChange(control, target, result))
                return false;
            matched = true;
            // Whether a log may archive depends on its type, and enabling a
            // disabled analytic or debug log deletes its events, which the
            // line says: both read the channel as it is before the change.
            const ChannelRecord* before = nullptr;
            if (ChangeArchives(each) || (ChangeEnables(each) && !request_.whatIf)) {
                reading.Reset();
                if (reader.ReadConfiguration(session, channel, &reading) == 0)
                    before = &reading.record;
            }
            if (!RunOneChange(target, session, each, channel, before, false, result))
                return false;
        }
        if (!matched) {
            result.unmatched = true;
            if (!result.AddLine(ComputerResult::LineKind::NoChannelMatches, each.pattern))
                return false;
        }
    }
    return true;
}

// One change on one channel, made unless /whatif, and its line.
bool ComputerRuns::RunOneChange(const ScriptTarget& target, EVT_HANDLE session, const ChannelChange& change,
                                const wchar_t* channel, const ChannelRecord* before, bool fromBaseline,
                                ComputerResult& result)
{
    wchar_t backupPath[kBackupPathChars];
    wchar_t outcome[kErrorTextChars];
    StringBuffer described;
    StringBuffer line;
    ChangeBackupPath(change, channel, now_, backupPath);
    DescribeChange(change, backupPath, &described);
    if (const wchar_t* refusal = ChangeRefusal(change, channel, before && IsDirectChannel(*before)))
        return RefuseChange(target, change, channel, described.Value(), refusal, fromBaseline, result);
    CopyBounded(outcome, request_.whatIf ? L"whatif" : L"ok", kErrorTextChars);
    DWORD failure = 0;
    if (!request_.whatIf) {
        failure = RunChannelChange(change, session, channel, now_);
        if (failure)
            FormatErrorOnOneLine(failure, outcome, kErrorTextChars);
        else
            CopyBounded(outcome, ChangeDoneResult(change, before), kErrorTextChars);
    }
    FormatChangeLine(target.computer, channel, described.Value(), outcome, &line);
    if (!result.AddLine(ComputerResult::LineKind::Output, line.Value()))
        return false;
    return failure == 0 || Fail(target, channel, failure, result);
}

// A change Windows does not make on this channel is not tried. A pattern
// that takes the channel among others skips it, and so does an enable of a
// log that is on anyway; a change that names the channel fails. A
// baseline's change names its channel, and with /whatif only differs.
bool ComputerRuns::RefuseChange(const ScriptTarget& target, const ChannelChange& change, const wchar_t* channel,
                                const wchar_t* described, const wchar_t* refusal, bool fromBaseline,
                                ComputerResult& result)
{
    const bool fails = PatternIsExactName(change.pattern) && !RefusalLeavesItAsAsked(change.action);
    StringBuffer outcome;
    if (!fails)
        outcome.Assign(L"skipped: ");
    outcome.Append(refusal);
    StringBuffer line;
    FormatChangeLine(target.computer, channel, described, outcome.Value(), &line);
    if (!result.AddLine(ComputerResult::LineKind::Output, line.Value()))
        return false;
    if (!fails || (fromBaseline && request_.whatIf))
        return true;
    result.failed = true;
    FormatComputerLine(target, channel, refusal, &line);
    return result.AddLine(ComputerResult::LineKind::Error, line.Value());
}

// The baseline on one computer: each channel a section matches gets the
// changes it lacks, and each channel the baseline requires and the computer
// lacks is a line of its own. A channel whose configuration cannot be read
// is a failure, as a change that fails.
bool ComputerRuns::RunBaseline(const ScriptTarget& target, const EventLogSession& session, ChannelReader& reader,
                               const ScanControl& control, ComputerResult& result)
{
    ChannelReading reading;
    ChannelChange changes[kMaxBaselineChanges];
    StringBuffer line;
    for (int p = 0; p < reader.paths.Count(); ++p) {
        const wchar_t* path = reader.paths.Get(p);
        BaselineExpectation expected;
        if (!baseline_->Expect(path, &expected))
            continue;
        if (StoppedBeforeChange(control, target, result))
            return false;
        reading.Reset();
        if (const DWORD code = ReadForBaseline(session, reader, path, expected, &reading)) {
            if (!Fail(target, path, code, result))
                return false;
            continue;
        }
        const unsigned differs = BaselineDifferences(expected, reading.record);
        if (differs && request_.whatIf)
            result.differs = true;
        if ((differs & ~kBaselineKeepDays) && result.differing.Add(path) < 0)
            return Fail(target, nullptr, ERROR_NOT_ENOUGH_MEMORY, result);
        if ((differs & kBaselineKeepDays) && result.shortOfPlan.Add(path) < 0)
            return Fail(target, nullptr, ERROR_NOT_ENOUGH_MEMORY, result);
        const int count = BaselineChanges(expected, reading.record, path, changes);
        for (int c = 0; c < count; ++c)
            if (!RunOneChange(target, session.Handle(), changes[c], path, &reading.record, true, result))
                return false;
        // Even at the ceiling the log loses events before the days are up.
        const SizePlan plan = KeepDaysPlan(expected, reading.record);
        if (plan.cannotHold) {
            wchar_t what[48];
            wchar_t needed[24];
            _snwprintf(what, 48, L"cannot keep %d days", expected.keepDays);
            _snwprintf(needed, 24, L"%llu", static_cast<unsigned long long>(plan.neededKb));
            what[47] = needed[23] = L'\0';
            FormatChangeLine(target.computer, path, what, needed, &line);
            if (!result.AddLine(ComputerResult::LineKind::Output, line.Value()))
                return false;
        }
    }
    StringList missing;
    baseline_->MissingChannels(reader.paths, &missing);
    for (int m = 0; m < missing.Count(); ++m) {
        FormatChangeLine(target.computer, missing.Get(m), L"missing", L"missing", &line);
        result.missing = true;
        if (result.differing.Add(missing.Get(m)) < 0)
            return Fail(target, nullptr, ERROR_NOT_ENOUGH_MEMORY, result);
        if (!result.AddLine(ComputerResult::LineKind::Output, line.Value()))
            return false;
    }
    return true;
}

DWORD ComputerRuns::ReadForBaseline(const EventLogSession& session, ChannelReader& reader, const wchar_t* path,
                                    const BaselineExpectation& expected, ChannelReading* reading)
{
    if (!(expected.set & kBaselineKeepDays))
        return reader.ReadConfiguration(session.Handle(), path, reading);
    HistoryReading always;
    always.always = true;
    ReadWholeChannel(reader, session, path, reading, always);
    if (reader.Stopped())
        return ERROR_CANCELLED;
    if (reading->record.configRead)
        return 0;
    // The whole reading keeps no code: the configuration's own read names it.
    reading->Reset();
    return reader.ReadConfiguration(session.Handle(), path, reading);
}

// /savebaseline from one computer: the channels its pattern matches, as they
// are. Nothing is written when the pattern matches none: a file from before
// stays, and the line says so. A stop ends only this step: the reading after
// it notes the stop as well.
bool ComputerRuns::SaveBaselineOf(const ScriptTarget& target, EVT_HANDLE session, ChannelReader& reader,
                                  ComputerResult& result)
{
    // The reading's texts change with the next channel; the kept records'
    // texts live in the pool.
    GrowArrayOf<ChannelRecord> channels(16);
    TextPool texts;
    ChannelReading reading;
    for (int p = 0; p < reader.paths.Count(); ++p) {
        const wchar_t* path = reader.paths.Get(p);
        if (!MatchesWildcardNoCase(request_.saveBaselinePattern, path))
            continue;
        reading.Reset();
        if (const DWORD code = reader.ReadConfiguration(session, path, &reading)) {
            if (!Fail(target, path, code, result))
                return false;
            if (code == ERROR_CANCELLED)
                return true;
            continue;
        }
        if (!StoreChannelTexts(&reading.record, texts) || !channels.Append(reading.record))
            return Fail(target, nullptr, ERROR_NOT_ENOUGH_MEMORY, result);
    }
    if (channels.Count() == 0) {
        if (result.failed)
            return true;
        result.unmatched = true;
        return result.AddLine(ComputerResult::LineKind::BaselineNotSaved, request_.saveBaselinePattern);
    }
    GrowArrayOf<const ChannelRecord*> pointers(channels.Count());
    for (int i = 0; i < channels.Count(); ++i)
        pointers.Append(channels.At(i));
    if (const DWORD code = SaveBaseline(request_.saveBaselineFile, pointers.Data(), pointers.Count())) {
        wchar_t error[kErrorTextChars];
        FormatErrorOnOneLine(code, error, kErrorTextChars);
        result.unwritable = true;
        return result.AddLine(ComputerResult::LineKind::BaselineUnwritable, error);
    }
    return true;
}
