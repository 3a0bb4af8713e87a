#include "app/cli/computer_runs.h"

#include <process.h>

#include <new>

#include "app/cli/command_request.h"
#include "app/cli/run_stop.h"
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
    if (code == 0 && (target.named || request_.Changes()))
        code = control.Cancelled() ? ERROR_CANCELLED : ProbeChannelEnumeration(session.Handle());
    if (code != 0) {
        AddError(target, nullptr, code, result);
        result.failed = true;
        return;
    }
    if (request_.Changes() && !RunChanges(target, session.Handle(), control, result))
        return;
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
    if (const DWORD code = reader.EnumerateChannelPaths(session)) {
        // A part of the list is no ground for changes: a pattern might take
        // fewer channels than it should.
        AddError(target, nullptr, code, result);
        result.failed = true;
        return code != ERROR_CANCELLED;
    }
    StringBuffer change;
    StringBuffer line;
    wchar_t backupPath[kBackupPathChars];
    wchar_t outcome[kErrorTextChars];
    for (int c = 0; c < request_.changes.Count(); ++c) {
        const ChannelChange& each = *request_.changes.At(c);
        bool matched = false;
        for (int p = 0; p < reader.paths.Count(); ++p) {
            const wchar_t* channel = reader.paths.Get(p);
            if (!ChangeMatches(each, channel))
                continue;
            // A change in flight has finished; no further one starts.
            if (control.Cancelled()) {
                AddError(target, nullptr, ERROR_CANCELLED, result);
                result.failed = true;
                return false;
            }
            matched = true;
            ChangeBackupPath(each, channel, now_, backupPath);
            DescribeChange(each, backupPath, &change);
            CopyBounded(outcome, request_.whatIf ? L"whatif" : L"ok", kErrorTextChars);
            DWORD failure = 0;
            if (!request_.whatIf) {
                failure = RunChannelChange(each, session, channel, now_);
                if (failure) {
                    FormatErrorOnOneLine(failure, outcome, kErrorTextChars);
                    result.failed = true;
                }
            }
            FormatChangeLine(target.computer, channel, change.Value(), outcome, &line);
            result.AddLine(ComputerResult::LineKind::Output, line.Value());
            if (failure)
                AddError(target, channel, failure, result);
        }
        if (!matched) {
            result.AddLine(ComputerResult::LineKind::NoChannelMatches, each.pattern);
            result.unmatched = true;
        }
    }
    return true;
}
