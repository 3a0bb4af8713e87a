// Event queries: the oldest and newest event of a channel in either
// direction, their time created through a system render context, and the
// refusals and waits of the real service.
#include "tests/evtsim/evtsim_support.h"

#include <functional>

#include "tests/support/timing.h"

namespace evtsim_test {
namespace {

// Column order of the rows in SetUp; queryError holds an error that a query of that channel
// returns, and latencyMs a wait for remote calls.
const char kQueryHeader[] = "computer\tname\ttype\tenabled\trecords\toldestTime\tnewestTime\tqueryError\tlatencyMs";
const ULONGLONG kOldest = 132223104000000000ULL;  // 2020-01-01T00:00:00Z
// 36000000000 is one hour and 600000000 one minute in 100 ns units, so this is
// 2020-01-02T03:05:00Z, Two's newestTime.
const ULONGLONG kNewest = 132223104000000000ULL + 36000000000ULL * 27 + 600000000ULL * 5;  // +27 h 5 min

class StandInQuery : public StandInTest {
 protected:
  // The type "2" rows Analytic and AnalyticOff differ only in enabled; NoStats has records "-";
  // SlowHost's "*" row carries the 200 ms latency for Remote.
  void SetUp() override {
    StandInTest::SetUp();
    UseState(Lines({kQueryHeader,
                    Row({"", "Two", "1", "1", "9", "2020-01-01T00:00:00Z", "2020-01-02T03:05:00Z", "", ""}),
                    Row({"", "One", "1", "1", "1", "2020-01-01T00:00:00Z", "2020-01-01T00:00:00Z", "", ""}),
                    // records says 7, but a query finds no event: the times rule.
                    Row({"", "Empty", "1", "1", "7", "", "", "", ""}),
                    Row({"", "Analytic", "2", "1", "3", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z", "", ""}),
                    Row({"", "AnalyticOff", "2", "0", "3", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z", "", ""}),
                    Row({"", "Refusing", "1", "1", "3", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z", "1223", ""}),
                    Row({"", "NoStats", "1", "1", "-", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z", "", ""}),
                    Row({"SlowHost", "*", "", "", "", "", "", "", "200"}),
                    Row({"SlowHost", "Remote", "1", "1", "2", "2020-01-01T00:00:00Z", "2020-01-02T03:05:00Z", "",
                         ""})}));
  }

  EvtHandle Query(const wchar_t* path, DWORD direction, EVT_HANDLE session = nullptr) {
    // The channel path flag is always added, and a direction of 0 leaves the default.
    return EvtHandle(Api().Query(session, path, nullptr, EvtQueryChannelPath | direction));
  }

  // The time created of every event the query hands out, one EvtNext each.
  std::vector<ULONGLONG> Times(EVT_HANDLE query) {
    std::vector<ULONGLONG> times;
    // A system context, so each event renders as the full table of system values.
    EvtHandle context(Api().CreateRenderContext(0, nullptr, EvtRenderContextSystem));
    EXPECT_TRUE(context) << GetLastError();
    for (;;) {
      EVT_HANDLE event = nullptr;
      // Starts at 99 so the test sees that a failing EvtNext sets returned to 0.
      DWORD returned = 99;
      if (!Api().Next(query, 1, &event, INFINITE, 0, &returned)) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
        EXPECT_EQ(returned, 0u);
        break;
      }
      // Owns each event so it is closed before the next EvtNext.
      EvtHandle own(event);
      EXPECT_EQ(returned, 1u);
      EVT_VARIANT values[EvtSystemPropertyIdEND];
      DWORD used = 0, count = 0;
      EXPECT_TRUE(Api().Render(context.get(), event, EvtRenderEventValues, sizeof(values), values, &used, &count))
          << GetLastError();
      EXPECT_EQ(used, sizeof(values));
      EXPECT_EQ(count, static_cast<DWORD>(EvtSystemPropertyIdEND));
      // Only TimeCreated carries a value; every other system property must render as Null.
      for (DWORD i = 0; i < EvtSystemPropertyIdEND; ++i) {
        if (i != EvtSystemTimeCreated) {
          EXPECT_EQ(values[i].Type, static_cast<DWORD>(EvtVarTypeNull)) << i;
        }
      }
      EXPECT_EQ(values[EvtSystemTimeCreated].Type, static_cast<DWORD>(EvtVarTypeFileTime));
      times.push_back(values[EvtSystemTimeCreated].FileTimeVal);
    }
    return times;
  }
};

TEST_F(StandInQuery, EventsInBothDirections) {
  struct Case {
    const wchar_t* channel;
    DWORD direction;
    std::vector<ULONGLONG> times;
  };
  // Two yields only its oldest and newest time although records says 9; "two" shows the name match
  // ignores case; AnalyticOff's newest is kOldest plus 864000000000, one day.
  const Case cases[] = {
      {L"Two", EvtQueryForwardDirection, {kOldest, kNewest}},
      {L"two", EvtQueryReverseDirection, {kNewest, kOldest}},
      {L"Two", 0, {kOldest, kNewest}},  // forward is the default
      {L"One", EvtQueryForwardDirection, {kOldest}},
      {L"One", EvtQueryReverseDirection, {kOldest}},
      {L"Empty", EvtQueryReverseDirection, {}},
      {L"AnalyticOff", EvtQueryForwardDirection, {kOldest, kOldest + 864000000000ULL}},
  };
  for (const Case& c : cases) {
    EvtHandle query = Query(c.channel, c.direction);
    ASSERT_TRUE(query) << GetLastError();
    EXPECT_EQ(Times(query.get()), c.times);
    // Past the end it stays at the end.
    EVT_HANDLE event = nullptr;
    DWORD returned = 7;
    // A second EvtNext past the end must fail again with ERROR_NO_MORE_ITEMS.
    EXPECT_FALSE(Api().Next(query.get(), 1, &event, INFINITE, 0, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  }
}

TEST_F(StandInQuery, SeveralEventsInOneCall) {
  EvtHandle query = Query(L"Two", EvtQueryReverseDirection);
  EVT_HANDLE events[4] = {};
  DWORD returned = 0;
  // Asks for 4 while Two holds only 2 events; the call still succeeds and the unused slots stay
  // null.
  ASSERT_TRUE(Api().Next(query.get(), 4, events, INFINITE, 0, &returned));
  EXPECT_EQ(returned, 2u);
  EvtHandle first(events[0]), second(events[1]);
  EXPECT_TRUE(first && second);
  EXPECT_EQ(events[2], nullptr);
}

TEST_F(StandInQuery, RefusalsOfTheQuery) {
  struct Case {
    const wchar_t* channel;
    const wchar_t* text;
    DWORD flags;
    DWORD error;
  };
  const DWORD path = EvtQueryChannelPath;
  // Refusing returns its queryError 1223 as given; NoStats with records "-" is denied; enabled
  // Analytic refuses a reverse query; query text other than "" or "*" is invalid; flags need the
  // channel path flag and at most one direction.
  const Case cases[] = {
      {L"Missing", nullptr, path, ERROR_EVT_CHANNEL_NOT_FOUND},
      {L"Refusing", nullptr, path, 1223},
      {L"NoStats", nullptr, path, ERROR_ACCESS_DENIED},
      {L"Analytic", nullptr, path | EvtQueryReverseDirection, ERROR_EVT_INVALID_OPERATION_OVER_ENABLED_DIRECT_CHANNEL},
      {L"Two", L"*[System[Level=2]]", path, ERROR_EVT_INVALID_QUERY},
      {L"Two", nullptr, EvtQueryForwardDirection, ERROR_INVALID_PARAMETER},  // no channel path flag
      {L"Two", nullptr, path | EvtQueryForwardDirection | EvtQueryReverseDirection, ERROR_INVALID_PARAMETER},
      {L"Two", nullptr, path | 0x10, ERROR_INVALID_PARAMETER},
      {nullptr, nullptr, path, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    Outcome outcome = CheckOpen(Api().Query(nullptr, c.channel, c.text, c.flags));
    EXPECT_FALSE(outcome.ok) << (c.channel ? ToUtf8(c.channel) : "(null)");
    EXPECT_EQ(outcome.error, c.error) << (c.channel ? ToUtf8(c.channel) : "(null)");
  }
  // These are accepted.
  for (const wchar_t* text : {L"", L"*"}) {
    EXPECT_TRUE(CheckOpen(Api().Query(nullptr, L"Two", text, path | EvtQueryTolerateQueryErrors)).ok);
  }
}

TEST_F(StandInQuery, HandleRules) {
  EvtHandle query = Query(L"Two", EvtQueryForwardDirection);
  EvtHandle context(Api().CreateRenderContext(0, nullptr, EvtRenderContextSystem));
  EvtHandle log = OpenLogOf(L"Two");
  ASSERT_TRUE(query && context && log);
  EVT_HANDLE event = nullptr;
  DWORD returned = 0;
  // One event from the query for the rendering checks below.
  ASSERT_TRUE(Api().Next(query.get(), 1, &event, INFINITE, 0, &returned));
  EvtHandle ownEvent(event);
  EVT_VARIANT values[EvtSystemPropertyIdEND];
  DWORD used = 0, count = 0;
  struct Case {
    const char* call;
    std::function<BOOL()> run;
    DWORD error;
  };
  LPCWSTR paths[] = {L"Event/System/Level"};
  // Each case must fail and set its own error: a wrong kind of handle gives ERROR_INVALID_HANDLE,
  // while a zero count, XML rendering, value paths and user contexts give ERROR_INVALID_PARAMETER.
  const Case cases[] = {
      {"EvtNext on a log handle", [&] { return Api().Next(log.get(), 1, &event, 0, 0, &returned); },
       ERROR_INVALID_HANDLE},
      {"EvtNext for no event", [&] { return Api().Next(query.get(), 0, &event, 0, 0, &returned); },
       ERROR_INVALID_PARAMETER},
      {"EvtRender with a query as context",
       [&] { return Api().Render(query.get(), ownEvent.get(), EvtRenderEventValues, sizeof(values), values, &used,
                                 &count); },
       ERROR_INVALID_HANDLE},
      {"EvtRender of a query",
       [&] { return Api().Render(context.get(), query.get(), EvtRenderEventValues, sizeof(values), values, &used,
                                 &count); },
       ERROR_INVALID_HANDLE},
      {"EvtRender as XML",
       [&] { return Api().Render(context.get(), ownEvent.get(), EvtRenderEventXml, sizeof(values), values, &used,
                                 &count); },
       ERROR_INVALID_PARAMETER},
      {"EvtCreateRenderContext with paths",
       [&] { return static_cast<BOOL>(CheckOpen(Api().CreateRenderContext(1, paths, EvtRenderContextValues)).ok); },
       ERROR_INVALID_PARAMETER},
      {"EvtCreateRenderContext for user data",
       [&] { return static_cast<BOOL>(CheckOpen(Api().CreateRenderContext(0, nullptr, EvtRenderContextUser)).ok); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Resets the error so one left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(c.run()) << c.call;
    EXPECT_EQ(GetLastError(), c.error) << c.call;
  }

  // A buffer one variant short tells the size it needs.
  used = 0;
  // The buffer is one variant short of EvtSystemPropertyIdEND values, and used still reports the
  // full size.
  EXPECT_FALSE(Api().Render(context.get(), ownEvent.get(), EvtRenderEventValues, sizeof(values) - sizeof(EVT_VARIANT),
                            values, &used, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(used, sizeof(values));

  // A closed event, query or context is unknown from then on.
  EVT_HANDLE closedEvent = ownEvent.release();
  ASSERT_TRUE(Api().Close(closedEvent));
  EXPECT_FALSE(Api().Render(context.get(), closedEvent, EvtRenderEventValues, sizeof(values), values, &used, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EVT_HANDLE closedQuery = query.release();
  ASSERT_TRUE(Api().Close(closedQuery));
  EXPECT_FALSE(Api().Next(closedQuery, 1, &event, 0, 0, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Closing the same query twice fails.
  EXPECT_FALSE(Api().Close(closedQuery));
}

TEST_F(StandInQuery, ClearingEmptiesTheLog) {
  // Clears Two first; the reverse query afterwards yields no event, although Two's state row has
  // times.
  ASSERT_TRUE(Api().ClearLog(nullptr, L"Two", nullptr, 0)) << GetLastError();
  EvtHandle query = Query(L"Two", EvtQueryReverseDirection);
  ASSERT_TRUE(query);
  EXPECT_TRUE(Times(query.get()).empty());
}

// A remote query waits once for the query and once for each EvtNext that
// brings events. Only lower bounds are checked: a loaded machine may take
// longer, never shorter.
TEST_F(StandInQuery, RemoteWaits) {
  EvtHandle session(OpenSessionTo(L"SlowHost"));
  ASSERT_TRUE(session);
  // ChannelNames spends the first-use connect wait before any timing starts.
  ASSERT_TRUE(ChannelNames(session.get()).size() == 1);  // connected: no first-use wait below
  double start = Now();
  EvtHandle query = Query(L"Remote", EvtQueryReverseDirection, session.get());
  ASSERT_TRUE(query) << GetLastError();
  // 180 is SlowHost's 200 ms latency less 20 ms of slack.
  EXPECT_GE(Now() - start, 180);
  std::vector<double> waits;
  EvtHandle context(Api().CreateRenderContext(0, nullptr, EvtRenderContextSystem));
  for (int i = 0; i < 3; ++i) {
    EVT_HANDLE event = nullptr;
    DWORD returned = 0;
    start = Now();
    BOOL ok = Api().Next(query.get(), 1, &event, INFINITE, 0, &returned);
    waits.push_back(Now() - start);
    // Owns the event only when one came back.
    EvtHandle own(ok ? event : nullptr);
    if (ok) {
      EVT_VARIANT values[EvtSystemPropertyIdEND];
      DWORD used = 0, count = 0;
      EXPECT_TRUE(Api().Render(context.get(), event, EvtRenderEventValues, sizeof(values), values, &used, &count));
      if (i == 0) {
        // In reverse direction the first event is the newest.
        EXPECT_EQ(values[EvtSystemTimeCreated].FileTimeVal, kNewest);
      }
    }
    // Remote has two events, so the first two calls succeed and the third ends the query.
    EXPECT_EQ(ok != FALSE, i < 2) << i;
  }
  // Only the two calls that brought events are checked for a wait; the third is not.
  EXPECT_GE(waits[0], 180);
  EXPECT_GE(waits[1], 180);
}

}  // namespace
}  // namespace evtsim_test
