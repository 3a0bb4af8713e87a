// latencyMs of a computer row: the calls a remote session sends over the
// network wait that long first. Only lower bounds are checked: a loaded
// machine may take longer, never shorter.
#include "tests/evtsim/evtsim_support.h"

#include <functional>

#include "tests/support/timing.h"

namespace evtsim_test {
namespace {

// Must match the "200" that UseSlowComputer writes in SlowHost's latencyMs column; change both
// together.
const DWORD kLatency = 200;
// Sleep may wake up to one timer tick early.
const double kLeastWait = kLatency - 20;

// Reads Now() before and after the call, so the result is in the same milliseconds as kLatency.
double MillisecondsOf(const std::function<void()>& call) {
  const double start = Now();
  call();
  return Now() - start;
}

class StandInLatency : public StandInTest {
 protected:
  void UseSlowComputer(int channels) {
    // Only the "*" row carries a latency; each channel row has 5 records, fileSize "-" and an
    // empty latencyMs.
    std::string text = Lines({Row({"computer", "name", "records", "fileSize", "latencyMs"}),
                              Row({"SlowHost", "*", "", "", "200"})});
    for (int i = 0; i < channels; ++i) {
      // The names run Channel-1000, Channel-1001, and so on, so the cases below can pick the first
      // three by name.
      std::string name = "Channel-" + std::to_string(1000 + i);
      text += Row({"SlowHost", name.c_str(), "5", "-", ""}) + "\n";
    }
    UseState(text);
  }
};

TEST_F(StandInLatency, EveryCallSentOverTheNetworkWaits) {
  UseSlowComputer(3);
  EvtHandle session(OpenSessionTo(L"slowhost"));
  ASSERT_TRUE(session);
  // The lambdas fill these, and they are checked only after the timed loop, which shows each timed
  // call also did its work.
  EVT_HANDLE channels = nullptr, config = nullptr, log = nullptr;
  EVT_VARIANT value[8] = {};
  DWORD used = 0;
  wchar_t path[64];
  struct Case {
    const char* call;
    int latencies;  // the first use of the session connects first
    std::function<void()> run;
  };
  const Case cases[] = {
      {"EvtOpenChannelEnum", 2, [&] { channels = Api().OpenChannelEnum(session.get(), 0); }},
      {"EvtNextChannelPath", 1, [&] { Api().NextChannelPath(channels, 64, path, &used); }},
      {"EvtOpenChannelConfig", 1, [&] { config = Api().OpenChannelConfig(session.get(), L"Channel-1000", 0); }},
      {"EvtSaveChannelConfig", 1, [&] { Api().SaveChannelConfig(config, 0); }},
      {"EvtOpenLog", 1, [&] { log = Api().OpenLog(session.get(), L"Channel-1001", EvtOpenChannelPath); }},
      {"EvtGetLogInfo", 1, [&] { Api().GetLogInfo(log, EvtLogFileSize, sizeof(value), value, &used); }},
      {"EvtClearLog", 1, [&] { Api().ClearLog(session.get(), L"Channel-1002", nullptr, 0); }},
  };
  for (const Case& c : cases) {
    const double ms = MillisecondsOf(c.run);
    // The bound is latencies*200 less the 20 ms slack: 2*200-20 = 380 for EvtOpenChannelEnum and
    // 1*200-20 = 180 for each other call.
    EXPECT_GE(ms, c.latencies * kLatency - (kLatency - kLeastWait)) << c.call;
  }
  // Ownership is taken only after the loop because the lambdas write these raw handles while the
  // cases run.
  EvtHandle ownChannels(channels), ownConfig(config), ownLog(log);
  // The waits did not change what the calls do.
  EXPECT_STREQ(path, L"Channel-1000");
  ASSERT_TRUE(ownConfig);
  ASSERT_TRUE(ownLog);
  // Channel-1001 has fileSize "-", yet its file size still comes back typed as UInt64.
  EXPECT_EQ(value[0].Type, static_cast<DWORD>(EvtVarTypeUInt64));
  EvtHandle cleared = OpenLogOf(L"Channel-1002", session.get());
  // Channel-1002 had 5 records, and the timed EvtClearLog must have left none.
  EXPECT_EQ(LogProperty(cleared.get(), EvtLogNumberOfLogRecords).value().UInt64Val, 0u);
}

TEST_F(StandInLatency, ChannelPathsComeInBatchesOfAHundred) {
  UseSlowComputer(250);
  EvtHandle session(OpenSessionTo(L"SlowHost"));
  EvtHandle channels(Api().OpenChannelEnum(session.get(), 0));
  ASSERT_TRUE(channels);
  wchar_t path[64];
  DWORD used = 0;
  int count = 0;
  for (;;) {
    // With 250 channels, batches start at counts 0, 100 and 200; the 251st call, at count 250,
    // only reports the end and has no wait to check.
    const bool batchStart = count % 100 == 0 && count < 250;
    BOOL ok = FALSE;
    DWORD error = 0;
    const double ms = MillisecondsOf([&] {
      ok = Api().NextChannelPath(channels.get(), 64, path, &used);
      // Read inside the timed lambda, straight after the call and before Now() runs again.
      error = GetLastError();
    });
    if (batchStart) {
      EXPECT_GE(ms, kLeastWait) << "path " << count << " starts a batch";
    }
    if (!ok) {
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
      break;
    }
    ++count;
  }
  EXPECT_EQ(count, 250);
}

}  // namespace
}  // namespace evtsim_test
