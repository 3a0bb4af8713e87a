#include "app/cli/computer_runs.h"

#include <process.h>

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

bool AddError(const ScriptTarget& target, const wchar_t* channel, DWORD code, ComputerResult& result)
{
    StringBuffer line;
    FormatComputerError(target, channel, code, &line);
    return result.AddLine(ComputerResult::LineKind::Error, line.Value());
}

// The computer's whole list of channel paths into reader. A part of it is no
// ground for changes (a pattern might take fewer channels than it should):
// a failure is noted in result and its code returned.
DWORD ListChannels(ChannelReader& reader, EVT_HANDLE session, const ScriptTarget& target, ComputerResult& result)
{
    const DWORD code = reader.EnumerateChannelPaths(session);
    if (code) {
        AddError(target, nullptr, code, result);
        result.failed = true;
    }
    return code;
}

// A change in flight has finished; no further one starts after a stop.
bool StoppedBeforeChange(const ScanControl& control, const ScriptTarget& target, ComputerResult& result)
{
    if (!control.Cancelled())
        return false;
    AddError(target, nullptr, ERROR_CANCELLED, result);
    result.failed = true;
    return true;
}

}  // namespace

void FormatComputerError(const ScriptTarget& target, const wchar_t* channel, DWORD code, StringBuffer* out)
{
    wchar_t error[kErrorTextChars];
    FormatErrorOnOneLine(code, error, kErrorTextChars);
    out->Assign(L"");
    if (target.named) {
        out->Append(target.computer);
        out->Append(L": ");
    }
    if (channel) {
        out->Append(channel);
        out->Append(L": ");
    }
    out->Append(error);
}

bool ComputerResult::AddLine(LineKind kind, const wchar_t* text)
{
    if (texts_.Add(text) < 0)
        return false;
    if (kinds_.Append(static_cast<int>(kind)))
        return true;
    // A line without its kind would be written as another kind.
    texts_.Clear();
    kinds_.Free();
    return false;
}

void ComputerResult::Free()
{
    texts_.Clear();
    kinds_.Free();
    scan.Records().Free();
    scan.Texts().Clear();
}

ComputerRuns::ComputerRuns(const CommandRequest& request, bool reads, const HistoryReading& history,
                           Credentials* login, const SYSTEMTIME& now)
    : request_(request), reads_(reads), history_(history), login_(login), now_(now)
{
}

ComputerRuns::~ComputerRuns()
{
    delete[] results_;
    if (turnEnded_)
        CloseHandle(turnEnded_);
}

bool ComputerRuns::Run(const ScriptTarget* targets, int count, int parallel, ComputerResultSink& sink)
{
    results_ = new (std::nothrow) ComputerResult[count > 0 ? count : 1];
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

    turnEnded_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    FileHandle threads[kMostParallel];
    int started = 0;
    const int wanted = parallel < count ? parallel : count;
    for (int i = 0; turnEnded_ && i < wanted && i < kMostParallel; ++i) {
        const uintptr_t thread =
            _beginthreadex(nullptr, kWorkerStackBytes, &ComputerRuns::Worker, this, STACK_SIZE_PARAM_IS_A_RESERVATION,
                           nullptr);
        if (thread == 0)
            break;
        threads[started++].Attach(reinterpret_cast<HANDLE>(thread));
    }
    // Without a thread of its own the work runs here, one computer after the other.
    if (started == 0)
        WorkOnTargets();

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
        WaitForSingleObject(turnEnded_, kProgressWaitMs);
    }
    for (int i = 0; i < started; ++i)
        WaitForSingleObject(threads[i].Get(), INFINITE);
    // Sessions that a stop left unopened never needed it.
    if (login_)
        login_->Wipe();
    return true;
}

unsigned __stdcall ComputerRuns::Worker(void* self)
{
    static_cast<ComputerRuns*>(self)->WorkOnTargets();
    return 0;
}

void ComputerRuns::WorkOnTargets()
{
    for (;;) {
        const LONG index = InterlockedIncrement(&next_) - 1;
        if (index >= count_)
            return;
        ComputerResult& result = results_[index];
        RunTurn(targets_[index], result);
        if (result.failed)
            InterlockedIncrement(&failed_);
        InterlockedIncrement(&done_);
        InterlockedExchange(&result.done_, 1);
        if (turnEnded_)
            SetEvent(turnEnded_);
    }
}

void ComputerRuns::SessionOpened()
{
    // The last remote session is open: no copy of the password is needed any more.
    if (InterlockedDecrement(&sessionsToOpen_) == 0 && login_)
        login_->Wipe();
}

void ComputerRuns::RunTurn(const ScriptTarget& target, ComputerResult& result)
{
    TurnControl control;
    EventLogSession session;
    DWORD code = 0;
    if (control.Cancelled())
        code = ERROR_CANCELLED;
    if (target.remote) {
        if (code == 0)
            code = session.OpenRemote(target.computer, login_);
        SessionOpened();
    }
    // A session to a computer that cannot be reached opens all the same;
    // only its first use tells, and an empty list must not pass for it.
    const bool changes = request_.Changes() || baseline_ || request_.SavesBaseline();
    if (code == 0 && (target.named || changes))
        code = control.Cancelled() ? ERROR_CANCELLED : ProbeChannelEnumeration(session.Handle());
    if (code != 0) {
        AddError(target, nullptr, code, result);
        result.failed = true;
        return;
    }
    if (request_.Changes() && !RunChanges(target, session.Handle(), control, result))
        return;
    if (baseline_ && !RunBaseline(target, session.Handle(), control, result))
        return;
    // From the first computer only: one file holds one computer's settings.
    if (request_.SavesBaseline() && &target == &targets_[0])
        SaveBaselineOf(target, session.Handle(), control, result);
    if (!reads_)
        return;
    result.scan.error = ReadChannels(session, result.scan, &control, history_);
    result.scanned = true;
    // The rows read before the failing path are written; the list is not whole.
    if (result.scan.error != 0) {
        AddError(target, nullptr, result.scan.error, result);
        result.failed = true;
    }
}

// The changes in order on one computer whose enumeration opens; a line per
// channel and change, and an error line for each that failed. False when the
// run was stopped before all were made.
bool ComputerRuns::RunChanges(const ScriptTarget& target, EVT_HANDLE session, ScanControl& control,
                              ComputerResult& result)
{
    ChannelReader reader(&control);
    if (const DWORD code = ListChannels(reader, session, target, result))
        return code != ERROR_CANCELLED;
    ChannelReading reading;
    for (int c = 0; c < request_.changes.Count(); ++c) {
        const ChannelChange& each = *request_.changes.At(c);
        const bool needsConfig = !each.setsAccess && !each.backUpFirst && each.action == ChannelAction::ArchiveWhenFull;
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
            if (needsConfig || (ChangeEnables(each) && !request_.whatIf)) {
                reading.Reset();
                if (reader.ReadConfiguration(session, channel, &reading) == 0)
                    before = &reading.record;
            }
            RunOneChange(target, session, each, channel, before, false, result);
        }
        if (!matched) {
            result.AddLine(ComputerResult::LineKind::NoChannelMatches, each.pattern);
            result.unmatched = true;
        }
    }
    return true;
}

// One change on one channel, made unless /whatif, and its line.
void ComputerRuns::RunOneChange(const ScriptTarget& target, EVT_HANDLE session, const ChannelChange& change,
                                const wchar_t* channel, const ChannelRecord* before, bool fromBaseline,
                                ComputerResult& result)
{
    wchar_t backupPath[kBackupPathChars];
    wchar_t outcome[kErrorTextChars];
    StringBuffer described;
    StringBuffer line;
    ChangeBackupPath(change, channel, now_, backupPath);
    DescribeChange(change, backupPath, &described);
    if (const wchar_t* refusal = ChangeRefusal(change, channel, before && IsDirectChannel(*before))) {
        RefuseChange(target, change, channel, described.Value(), refusal, fromBaseline, result);
        return;
    }
    CopyBounded(outcome, request_.whatIf ? L"whatif" : L"ok", kErrorTextChars);
    DWORD failure = 0;
    if (!request_.whatIf) {
        failure = RunChannelChange(change, session, channel, now_);
        if (failure) {
            FormatErrorOnOneLine(failure, outcome, kErrorTextChars);
            result.failed = true;
        } else {
            CopyBounded(outcome, ChangeDoneResult(change, before), kErrorTextChars);
        }
    }
    FormatChangeLine(target.computer, channel, described.Value(), outcome, &line);
    result.AddLine(ComputerResult::LineKind::Output, line.Value());
    if (failure)
        AddError(target, channel, failure, result);
}

// A change Windows does not make on this channel is not tried. A pattern
// that takes the channel among others skips it, and so does an enable of a
// log that is on anyway; a change that names the channel fails. A
// baseline's change names its channel, and with /whatif only differs.
void ComputerRuns::RefuseChange(const ScriptTarget& target, const ChannelChange& change, const wchar_t* channel,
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
    result.AddLine(ComputerResult::LineKind::Output, line.Value());
    if (!fails || (fromBaseline && request_.whatIf))
        return;
    result.failed = true;
    line.Assign(L"");
    if (target.named) {
        line.Append(target.computer);
        line.Append(L": ");
    }
    line.Append(channel);
    line.Append(L": ");
    line.Append(refusal);
    result.AddLine(ComputerResult::LineKind::Error, line.Value());
}

// The baseline on one computer: each channel a section matches gets the
// changes it lacks, and each channel the baseline requires and the computer
// lacks is a line of its own. A channel whose configuration cannot be read
// is a failure, as a change that fails. False when the run was stopped.
bool ComputerRuns::RunBaseline(const ScriptTarget& target, EVT_HANDLE session, ScanControl& control,
                               ComputerResult& result)
{
    ChannelReader reader(&control);
    if (const DWORD code = ListChannels(reader, session, target, result))
        return code != ERROR_CANCELLED;
    ChannelReading reading;
    ChannelChange changes[kMaxBaselineChanges];
    for (int p = 0; p < reader.paths.Count(); ++p) {
        const wchar_t* path = reader.paths.Get(p);
        BaselineExpectation expected;
        if (!baseline_->Expect(path, &expected))
            continue;
        if (StoppedBeforeChange(control, target, result))
            return false;
        reading.Reset();
        if (const DWORD code = reader.ReadConfiguration(session, path, &reading)) {
            AddError(target, path, code, result);
            result.failed = true;
            continue;
        }
        const int count = BaselineChanges(expected, reading.record, path, changes);
        if (count > 0 && request_.whatIf)
            result.differs = true;
        for (int c = 0; c < count; ++c)
            RunOneChange(target, session, changes[c], path, &reading.record, true, result);
    }
    StringList missing;
    baseline_->MissingChannels(reader.paths, &missing);
    StringBuffer line;
    for (int m = 0; m < missing.Count(); ++m) {
        FormatChangeLine(target.computer, missing.Get(m), L"missing", L"missing", &line);
        result.AddLine(ComputerResult::LineKind::Output, line.Value());
        result.missing = true;
    }
    return true;
}

// /savebaseline from one computer: the channels its pattern matches, as they
// are. Nothing is written when the pattern matches none.
void ComputerRuns::SaveBaselineOf(const ScriptTarget& target, EVT_HANDLE session, ScanControl& control,
                                  ComputerResult& result)
{
    ChannelReader reader(&control);
    if (ListChannels(reader, session, target, result))
        return;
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
            AddError(target, path, code, result);
            result.failed = true;
            if (code == ERROR_CANCELLED)
                return;
            continue;
        }
        if (!StoreChannelTexts(&reading.record, texts) || !channels.Append(reading.record)) {
            AddError(target, nullptr, ERROR_NOT_ENOUGH_MEMORY, result);
            result.failed = true;
            return;
        }
    }
    if (channels.Count() == 0) {
        if (!result.failed) {
            result.AddLine(ComputerResult::LineKind::NoChannelMatches, request_.saveBaselinePattern);
            result.unmatched = true;
        }
        return;
    }
    GrowArrayOf<const ChannelRecord*> pointers(channels.Count());
    for (int i = 0; i < channels.Count(); ++i)
        pointers.Append(channels.At(i));
    if (const DWORD code = SaveBaseline(request_.saveBaselineFile, pointers.Data(), pointers.Count())) {
        AddError(target, nullptr, code, result);
        result.failed = true;
    }
}
