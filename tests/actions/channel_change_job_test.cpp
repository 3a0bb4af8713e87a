// A command's changes to a list of channels, straight against the stand-in
// Event Log service: on the caller's thread and on the job's own, what they
// leave behind when some channels fail, and where a stop lands.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "channels/channel_change_job.h"
#include "channels/event_log_session.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

void Fill(StringList* list, const std::vector<const wchar_t*>& names)
{
    for (const wchar_t* name : names)
        list->Add(name);
}

// Cancels itself once `after` channels are done, as Esc would meanwhile.
class StopAfter : public ScanControl {
public:
    explicit StopAfter(int after) : after_(after) {}
    int notices = 0;

protected:
    void CountsChanged() override
    {
        ++notices;
        if (after_ >= 0 && Read() >= after_)
            Cancel();
    }

private:
    int after_;
};

class ChannelChangeJobTest : public ::testing::Test {
protected:
    ChannelChangeJobTest() : folder_(L"change-job") {}

    void SetUp() override
    {
        ASSERT_TRUE(UseStateRows(folder_, {ChannelRow("Alpha", {{"enabled", "1"}}),
                                           ChannelRow("Bravo", {{"setError", "1359"}}),
                                           ChannelRow("Charlie", {{"enabled", "1"}}), ChannelRow("Delta")}));
        Fill(&names_, {L"Alpha", L"Bravo", L"Charlie"});
    }

    TestFolder folder_;
    EventLogSession thisComputer_;
    StringList names_;
};

// A change per channel (a baseline's) carries its values: each pair of
// names is a channel and the access it writes, and its edit says the rest.
// The job keeps copies, so the caller's lists may go once it started.
TEST_F(ChannelChangeJobTest, EachChannelGetsItsOwnEditWithTheValuesItCarries)
{
    StringList pairs;
    Fill(&pairs, {L"Alpha", L"", L"Charlie", L"O:BAG:SYD:(A;;0x7;;;BA)", L"Delta", L"", L"Bravo", L""});
    GrowArrayOf<ChannelEdit> edits(4);
    edits.Append({ChannelAction::SetMaxSize, false, 4u << 20});
    edits.Append({ChannelAction::Enable, true, 0});  // the access, whatever the action says
    edits.Append({ChannelAction::DoNotOverwrite, false, 0});
    edits.Append({ChannelAction::Disable, false, 0});
    CommandChange perChannel;
    perChannel.perChannel = true;
    const auto quiet = [](void*, bool) {};
    ChannelChangeJob job(quiet, nullptr);
    ASSERT_TRUE(job.Start(thisComputer_, perChannel, pairs, &edits));
    pairs.Clear();
    edits.Free();
    job.Wait();
    EXPECT_EQ(StateField("Alpha", "maxSize"), "4194304");
    EXPECT_EQ(StateField("Charlie", "access"), "O:BAG:SYD:(A;;0x7;;;BA)");
    EXPECT_EQ(StateField("Charlie", "enabled"), "1");
    EXPECT_EQ(StateField("Delta", "retention"), "1");
    EXPECT_EQ(StateField("Delta", "autoBackup"), "0");
    EXPECT_EQ(job.Failures().lastError, 1359u) << "Bravo's set fails";
    EXPECT_EQ(job.Control().Read(), 4);
}

TEST_F(ChannelChangeJobTest, EveryNamedChannelIsChangedInTurnAndTheLastFailureKept)
{
    CommandChange disable;
    disable.action = ChannelAction::Disable;
    // -1: never stops.
    const struct {
        const char* what;
        int stopAfter;
        std::vector<std::string> disabled;
        std::vector<std::string> enabled;
        DWORD lastError;
    } cases[] = {
        {"to the end", -1, {"Alpha", "Charlie"}, {"Bravo", "Delta"}, 1359},
        {"stopped after the first", 1, {"Alpha"}, {"Bravo", "Charlie", "Delta"}, 0},
        {"stopped after the second", 2, {"Alpha"}, {"Bravo", "Charlie", "Delta"}, 1359},
        {"stopped before the first", 0, {}, {"Alpha", "Bravo", "Charlie", "Delta"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        names_.Clear();
        SetUp();
        StopAfter control(c.stopAfter);
        ChannelChangeFailures failures;
        RunChannelChanges(thisComputer_, disable, names_, &failures, &control);
        for (const std::string& name : c.disabled)
            EXPECT_EQ(StateField(name, "enabled"), "0") << name;
        for (const std::string& name : c.enabled)
            EXPECT_EQ(StateField(name, "enabled"), "1") << name;
        EXPECT_EQ(failures.lastError, c.lastError);
        EXPECT_EQ(failures.backups.Count(), 0);
        EXPECT_EQ(control.Found(), 3);
        EXPECT_EQ(control.Read(), c.stopAfter < 0 ? 3 : c.stopAfter);
    }
}

TEST_F(ChannelChangeJobTest, BackUpAndClearNamesEachChannelThatFailed)
{
    CommandChange backup;
    backup.backUpAndClear = true;
    // No such folder: the service copies nothing and clears nothing.
    const std::wstring missing = folder_.File(L"missing");
    wcscpy(backup.backupFolder, missing.c_str());
    GetLocalTime(&backup.time);
    ChannelChangeFailures failures;
    RunChannelChanges(thisComputer_, backup, names_, &failures);
    EXPECT_EQ(failures.lastError, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(failures.backups.Count(), 3);
    StringBuffer text;
    failures.backups.Format(L"Failed:", &text);
    for (const wchar_t* name : {L"Alpha: Error 3: ", L"Bravo: Error 3: ", L"Charlie: Error 3: "})
        EXPECT_NE(std::wstring(text.Value()).find(name), std::wstring::npos) << ToUtf8(text.Value());
    EXPECT_EQ(StateField("Alpha", "records"), "10");
}

TEST_F(ChannelChangeJobTest, ARemoteComputerWithoutASessionChangesNothingHere)
{
    EventLogSession unopened;
    unopened.Unopened(L"FAR");
    CommandChange disable;
    disable.action = ChannelAction::Disable;
    ChannelChangeFailures failures;
    RunChannelChanges(unopened, disable, names_, &failures);
    EXPECT_EQ(failures.lastError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(StateField("Alpha", "enabled"), "1");
    EXPECT_EQ(StateField("Charlie", "enabled"), "1");
}

// The job on its own thread: it counts, says when it is done, and leaves
// what a run on the caller's thread leaves; the names are its own copy.
TEST_F(ChannelChangeJobTest, TheJobRunsOnItsOwnThreadWithItsOwnCopyOfTheNames)
{
    struct Notices {
        volatile LONG counts = 0;
        volatile LONG done = 0;
        DWORD thread = 0;
    } notices;
    const auto notify = [](void* context, bool done) {
        Notices* n = static_cast<Notices*>(context);
        InterlockedIncrement(done ? &n->done : &n->counts);
        n->thread = GetCurrentThreadId();
    };
    ChannelChangeJob job(notify, &notices);
    CommandChange disable;
    disable.action = ChannelAction::Disable;
    ASSERT_TRUE(job.Start(thisComputer_, disable, names_));
    EXPECT_EQ(job.Control().Found(), 3) << "counted before the thread runs";
    EXPECT_FALSE(job.Start(thisComputer_, disable, names_)) << "one run at a time";
    names_.Clear();
    job.Wait();
    EXPECT_FALSE(job.Running());
    EXPECT_EQ(notices.done, 1);
    EXPECT_EQ(notices.counts, 4) << "the start and each of three channels";
    EXPECT_NE(notices.thread, GetCurrentThreadId());
    EXPECT_EQ(job.Control().Read(), 3);
    EXPECT_EQ(job.Failures().lastError, 1359u);
    EXPECT_EQ(StateField("Alpha", "enabled"), "0");
    EXPECT_EQ(StateField("Charlie", "enabled"), "0");
    EXPECT_EQ(StateField("Delta", "enabled"), "1");
    const unsigned serial = job.Serial();

    // The next run starts afresh.
    CommandChange enable;
    enable.action = ChannelAction::Enable;
    StringList one;
    Fill(&one, {L"Alpha"});
    ASSERT_TRUE(job.Start(thisComputer_, enable, one));
    job.Wait();
    EXPECT_EQ(job.Serial(), serial + 1);
    EXPECT_EQ(job.Failures().lastError, 0u);
    EXPECT_EQ(job.Control().Found(), 1);
    EXPECT_EQ(StateField("Alpha", "enabled"), "1");
}

}  // namespace
