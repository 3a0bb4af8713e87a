/*
 * Checks eventlog::Bind and the eventlog wrappers: the bound library comes from the system folder
 * with every entry point set, threads binding at the same moment all get the same complete table,
 * a wevtapi.dll beside the executable is not the one bound, and a missing library or missing
 * exports make each wrapper return zero. RebindForTesting drops the current binding and names the
 * library the next Bind loads. The fixture's TearDown rebinds the real name, so each test starts
 * from the system library whatever the one before it rebound to. BindingRace drives the concurrent
 * case with four threads kept in step by interlocked counters.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "channels/event_log_api.h"

namespace {

// A null module gives the running executable's own path.
std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

std::wstring ExeFolder()
{
    std::wstring path = ModulePath(nullptr);
    // The folder without its trailing backslash; callers append "\\wevtapi.dll" themselves.
    return path.substr(0, path.find_last_of(L'\\'));
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every operation with harmless arguments; each must return 0 / null when unbound.
struct Operation {
    const char* name;
    bool (*callReturnsZero)();
};

// Each call gets a null session, a handle of 1 or an empty value, and a result of zero or null
// counts as a pass. These are run only while the binding is a missing library or one without the
// entry points.
const Operation kOperations[] = {
    {"EvtOpenSession", [] {
         EVT_RPC_LOGIN login{};
         return eventlog::EvtOpenSession(EvtRpcLogin, &login, 0, 0) == nullptr;
     }},
    {"EvtClose", [] { return !eventlog::EvtClose(reinterpret_cast<EVT_HANDLE>(1)); }},
    {"EvtOpenChannelEnum", [] { return eventlog::EvtOpenChannelEnum(nullptr, 0) == nullptr; }},
    {"EvtNextChannelPath", [] {
         wchar_t buffer[16] = {};
         DWORD used = 0;
         return !eventlog::EvtNextChannelPath(reinterpret_cast<EVT_HANDLE>(1), 16, buffer, &used);
     }},
    {"EvtOpenChannelConfig", [] { return eventlog::EvtOpenChannelConfig(nullptr, L"System", 0) == nullptr; }},
    {"EvtGetChannelConfigProperty", [] {
         EVT_VARIANT value{};
         DWORD used = 0;
         return !eventlog::EvtGetChannelConfigProperty(reinterpret_cast<EVT_HANDLE>(1), EvtChannelConfigEnabled,
                                                       0, sizeof(value), &value, &used);
     }},
    {"EvtSetChannelConfigProperty", [] {
         EVT_VARIANT value{};
         return !eventlog::EvtSetChannelConfigProperty(reinterpret_cast<EVT_HANDLE>(1), EvtChannelConfigEnabled,
                                                       0, &value);
     }},
    {"EvtSaveChannelConfig", [] { return !eventlog::EvtSaveChannelConfig(reinterpret_cast<EVT_HANDLE>(1), 0); }},
    {"EvtOpenLog", [] { return eventlog::EvtOpenLog(nullptr, L"System", EvtOpenChannelPath) == nullptr; }},
    {"EvtGetLogInfo", [] {
         EVT_VARIANT value{};
         DWORD used = 0;
         return !eventlog::EvtGetLogInfo(reinterpret_cast<EVT_HANDLE>(1), EvtLogNumberOfLogRecords,
                                         sizeof(value), &value, &used);
     }},
    {"EvtClearLog", [] { return !eventlog::EvtClearLog(nullptr, L"System", nullptr, 0); }},
};

// Every entry point of a table, for checking that none is missing.
std::vector<const void*> Entries(const EventLogApi& api)
{
    // Every function pointer of the table except module, so a test can check that none is null.
    return {reinterpret_cast<const void*>(api.openLog), reinterpret_cast<const void*>(api.getLogInfo),
            reinterpret_cast<const void*>(api.openSession), reinterpret_cast<const void*>(api.close),
            reinterpret_cast<const void*>(api.openChannelEnum), reinterpret_cast<const void*>(api.nextChannelPath),
            reinterpret_cast<const void*>(api.openChannelConfig),
            reinterpret_cast<const void*>(api.getChannelConfigProperty),
            reinterpret_cast<const void*>(api.setChannelConfigProperty),
            reinterpret_cast<const void*>(api.saveChannelConfig), reinterpret_cast<const void*>(api.clearLog)};
}

// Comparing with 0 and exchanging in 0 never changes the value, so this is an interlocked read of
// the counter.
LONG Load(const volatile LONG* value)
{
    return InterlockedCompareExchange(const_cast<volatile LONG*>(value), 0, 0);
}

// Threads that bind together in rounds: each round they meet at a barrier
// and then bind at once, each keeping the table it got.
class BindingRace {
public:
    static constexpr int kThreads = 4;

    // The threads start at once and wait until round_ moves away from 0, so none binds before the
    // first Round.
    BindingRace()
    {
        for (Worker& worker : workers_) {
            worker.race = this;
            worker.thread = CreateThread(nullptr, 0, &BindingRace::Work, &worker, 0, nullptr);
        }
    }

    // quit_ is set before round_ is bumped, so each worker that wakes from the increment sees it
    // and returns instead of running another round.
    ~BindingRace()
    {
        InterlockedExchange(&quit_, 1);
        InterlockedIncrement(&round_);
        for (Worker& worker : workers_) {
            if (!worker.thread)
                continue;
            WaitForSingleObject(worker.thread, INFINITE);
            CloseHandle(worker.thread);
        }
    }

    // A thread that failed to start leaves a null handle. Round would then wait forever for four
    // finishes, so the test asserts this first.
    bool Started() const
    {
        for (const Worker& worker : workers_)
            if (!worker.thread)
                return false;
        return true;
    }

    // seen and both counters are reset before round_ moves, so a worker that wakes already finds
    // them zeroed. The call returns only after all four have stored their tables.
    void Round()
    {
        for (Worker& worker : workers_)
            worker.seen = {};
        InterlockedExchange(&arrived_, 0);
        InterlockedExchange(&finished_, 0);
        InterlockedIncrement(&round_);
        while (Load(&finished_) < kThreads)
            SwitchToThread();
    }

    const EventLogApi& Seen(int thread) const { return workers_[thread].seen; }

private:
    struct Worker {
        BindingRace* race = nullptr;
        HANDLE thread = nullptr;
        EventLogApi seen = {};
    };

    // done holds the last round this worker ran. It blocks until round_ changes, then waits at the
    // arrived_ barrier until all four are there, so the four Bind calls overlap as closely as the
    // scheduler allows.
    static DWORD WINAPI Work(void* context)
    {
        Worker* worker = static_cast<Worker*>(context);
        BindingRace* race = worker->race;
        for (LONG done = 0;;) {
            while (Load(&race->round_) == done)
                SwitchToThread();
            done = Load(&race->round_);
            if (Load(&race->quit_))
                return 0;
            InterlockedIncrement(&race->arrived_);
            while (Load(&race->arrived_) < kThreads)
                YieldProcessor();
            worker->seen = eventlog::Bind();
            InterlockedIncrement(&race->finished_);
        }
    }

    Worker workers_[kThreads];
    volatile LONG round_ = 0;
    volatile LONG arrived_ = 0;
    volatile LONG finished_ = 0;
    volatile LONG quit_ = 0;
};

class BindingTest : public ::testing::Test {
protected:
    // Restores the real library name after tests that bound a missing library or kernel32.dll.
    void TearDown() override { eventlog::RebindForTesting(L"wevtapi.dll"); }
};

TEST_F(BindingTest, BindsEveryEntryPointFromTheSystemFolder)
{
    const EventLogApi& api = eventlog::Bind();
    ASSERT_NE(api.module, nullptr);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring path = ModulePath(api.module);
    // A case-insensitive prefix match: the module's path must start with the system folder.
    EXPECT_EQ(0, _wcsnicmp(path.c_str(), system, wcslen(system))) << "loaded from " << std::string(path.begin(), path.end());

    for (const void* entry : Entries(api))
        EXPECT_NE(entry, nullptr);
}

TEST_F(BindingTest, ThreadsBindingAtOnceAllSeeTheSameCompleteTable)
{
    BindingRace race;
    ASSERT_TRUE(race.Started());
    // Each of the 500 rounds rebinds first, so the four threads race on a fresh bind rather than
    // reading a table already built. memcmp compares the whole table, module included.
    for (int round = 0; round < 500; ++round) {
        eventlog::RebindForTesting(L"wevtapi.dll");
        race.Round();
        const EventLogApi& first = race.Seen(0);
        for (const void* entry : Entries(first))
            ASSERT_NE(entry, nullptr) << "round " << round;
        for (int i = 1; i < BindingRace::kThreads; ++i)
            ASSERT_EQ(memcmp(&race.Seen(i), &first, sizeof(EventLogApi)), 0) << "round " << round << ", thread " << i;
    }
}

TEST_F(BindingTest, PlantedLibraryBesideTheProgramIsNotLoaded)
{
    // The fixture: a wevtapi.dll that a plain-name load from this folder would pick.
    std::wstring planted = ExeFolder() + L"\\wevtapi.dll";
    // The test needs the wevtapi.dll copy placed beside the test executable; without it, the test
    // stops here.
    ASSERT_TRUE(FileExists(planted));

    const EventLogApi& api = eventlog::Bind();
    ASSERT_NE(api.module, nullptr);
    // The copy beside the executable exports PlantedMarker, so finding that export would mean it
    // was the one bound.
    EXPECT_EQ(GetProcAddress(api.module, "PlantedMarker"), nullptr);
    EXPECT_NE(_wcsicmp(ModulePath(api.module).c_str(), planted.c_str()), 0);
    // And the enumeration is the system library's, not the planted constant.
    EVT_HANDLE channels = eventlog::EvtOpenChannelEnum(nullptr, 0);
    // The copy beside the executable returns the handle 1 from its enumeration, so any other
    // result shows the call went elsewhere.
    EXPECT_NE(channels, reinterpret_cast<EVT_HANDLE>(1));
    if (channels)
        eventlog::EvtClose(channels);
}

TEST_F(BindingTest, PlainNameLoadWouldHavePickedThePlantedLibrary)
{
    // Shows the fixture is real: the default search order finds the planted copy
    // first (checked by file, since this process already has the system copy loaded).
    wchar_t found[MAX_PATH] = {};
    // SearchPathW finds files by the default search order without loading them, so it works even
    // though the system copy is already loaded.
    ASSERT_GT(SearchPathW(nullptr, L"wevtapi.dll", nullptr, MAX_PATH, found, nullptr), 0u);
    EXPECT_EQ(_wcsicmp(found, (ExeFolder() + L"\\wevtapi.dll").c_str()), 0);
}

TEST_F(BindingTest, MissingLibraryFailsEveryOperationWithModuleNotFound)
{
    // When the library cannot be loaded, every wrapper must return zero and set
    // ERROR_MOD_NOT_FOUND, and the table's module stays null.
    eventlog::RebindForTesting(L"tallowmere-no-such-library.dll");
    for (const Operation& op : kOperations) {
        SetLastError(0);
        EXPECT_TRUE(op.callReturnsZero()) << op.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << op.name;
    }
    EXPECT_EQ(eventlog::Bind().module, nullptr);
}

TEST_F(BindingTest, MissingEntryPointsReturnZeroWithoutTouchingTheErrorCode)
{
    // A system library that exports none of the Event Log entry points.
    eventlog::RebindForTesting(L"kernel32.dll");
    for (const Operation& op : kOperations) {
        SetLastError(12345);
        EXPECT_TRUE(op.callReturnsZero()) << op.name;
        EXPECT_EQ(GetLastError(), 12345u) << op.name;
    }
    EXPECT_NE(eventlog::Bind().module, nullptr);
    EXPECT_EQ(eventlog::Bind().openChannelEnum, nullptr);
}

}  // namespace
