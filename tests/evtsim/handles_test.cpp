// Binding by name, flags arguments and handle checks of the stand-in service.
#include <functional>

#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

// A plain TEST without StandInTest, so no state file is involved. It checks only that the library
// loaded and that each listed export name resolved.
TEST(StandInBinding, EveryEntryPointIsFoundByName) {
  const EventLogFunctions& api = Api();
  // With no module every slot is null, so the checks below would add nothing.
  ASSERT_NE(api.module, nullptr) << GetLastError();
  const std::pair<const char*, const void*> entries[] = {
      {"EvtOpenSession", reinterpret_cast<const void*>(api.OpenSession)},
      {"EvtClose", reinterpret_cast<const void*>(api.Close)},
      {"EvtOpenChannelEnum", reinterpret_cast<const void*>(api.OpenChannelEnum)},
      {"EvtNextChannelPath", reinterpret_cast<const void*>(api.NextChannelPath)},
      {"EvtOpenChannelConfig", reinterpret_cast<const void*>(api.OpenChannelConfig)},
      {"EvtGetChannelConfigProperty", reinterpret_cast<const void*>(api.GetChannelConfigProperty)},
      {"EvtSetChannelConfigProperty", reinterpret_cast<const void*>(api.SetChannelConfigProperty)},
      {"EvtSaveChannelConfig", reinterpret_cast<const void*>(api.SaveChannelConfig)},
      {"EvtOpenLog", reinterpret_cast<const void*>(api.OpenLog)},
      {"EvtGetLogInfo", reinterpret_cast<const void*>(api.GetLogInfo)},
      {"EvtClearLog", reinterpret_cast<const void*>(api.ClearLog)},
      {"EvtSimCreateLogFiles", reinterpret_cast<const void*>(api.CreateLogFiles)},
  };
  for (const auto& entry : entries) EXPECT_NE(entry.second, nullptr) << entry.first;
}

// Its state holds one channel, App, with three records.
class StandInFlags : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    UseState(Lines({Row({"name", "records"}), Row({"App", "3"})}));
  }
};

// Each call gets a nonzero flags argument and must fail with ERROR_INVALID_PARAMETER. EvtOpenLog
// is also tried with no flag and with the values 2 and 3; together with the check after the loop,
// this shows EvtOpenChannelPath alone is accepted.
TEST_F(StandInFlags, NonZeroFlagsFailWithInvalidParameter) {
  struct Case {
    const char* call;
    std::function<Outcome()> run;
  };
  const Case cases[] = {
      {"EvtOpenSession", [] {
         // A login record with a null server, so only the flags argument differs from a valid
         // call.
         EVT_RPC_LOGIN login = {nullptr, nullptr, nullptr, nullptr, 0};
         return CheckOpen(Api().OpenSession(EvtRpcLogin, &login, 0, 1));
       }},
      {"EvtOpenChannelEnum", [] { return CheckOpen(Api().OpenChannelEnum(nullptr, 1)); }},
      {"EvtOpenChannelConfig", [] { return CheckOpen(Api().OpenChannelConfig(nullptr, L"App", 1)); }},
      {"EvtGetChannelConfigProperty", [] {
         // Opened inside the lambda and closed when it returns, so each case starts from a fresh
         // configuration.
         EvtHandle config = OpenConfig(L"App");
         EVT_VARIANT value[4];
         DWORD used = 0;
         return Check(Api().GetChannelConfigProperty(config.get(), EvtChannelConfigEnabled, 1, sizeof(value),
                                                     value, &used));
       }},
      {"EvtSetChannelConfigProperty", [] {
         EvtHandle config = OpenConfig(L"App");
         EVT_VARIANT value = {};
         value.Type = EvtVarTypeBoolean;
         return Check(Api().SetChannelConfigProperty(config.get(), EvtChannelConfigEnabled, 1, &value));
       }},
      {"EvtSaveChannelConfig", [] {
         EvtHandle config = OpenConfig(L"App");
         return Check(Api().SaveChannelConfig(config.get(), 1));
       }},
      {"EvtOpenLog with no flags", [] { return CheckOpen(Api().OpenLog(nullptr, L"App", 0)); }},
      {"EvtOpenLog with the file path flag", [] { return CheckOpen(Api().OpenLog(nullptr, L"App", 2)); }},
      {"EvtOpenLog with both flags", [] { return CheckOpen(Api().OpenLog(nullptr, L"App", 3)); }},
      {"EvtClearLog", [] { return Check(Api().ClearLog(nullptr, L"App", nullptr, 1)); }},
  };
  for (const Case& c : cases) {
    // Cleared before each case, so a failing call that sets no error shows 0 instead of the
    // previous case's ERROR_INVALID_PARAMETER.
    SetLastError(0);
    Outcome outcome = c.run();
    EXPECT_FALSE(outcome.ok) << c.call;
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.call;
  }
  // The same calls with proper flags succeed, so the flags made the difference.
  EXPECT_TRUE(CheckOpen(Api().OpenChannelConfig(nullptr, L"App", 0)).ok);
  EXPECT_TRUE(CheckOpen(Api().OpenLog(nullptr, L"App", EvtOpenChannelPath)).ok);
}

// The same single-channel state as StandInFlags.
class StandInHandles : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    UseState(Lines({Row({"name", "records"}), Row({"App", "3"})}));
  }
};

// Each call that takes a handle, given one handle.
struct HandleCall {
  const char* call;
  // Takes the handle under test and returns the Outcome of one call.
  std::function<Outcome(EVT_HANDLE)> run;
};

// Calls that take an object handle. HandleOfAnotherKindIsInvalid picks entries by index, so
// reordering or inserting entries changes what it tests.
const HandleCall kObjectCalls[] = {
    {"EvtClose", [](EVT_HANDLE h) { return Check(Api().Close(h)); }},
    {"EvtNextChannelPath", [](EVT_HANDLE h) {
       wchar_t buffer[64];
       DWORD used = 0;
       return Check(Api().NextChannelPath(h, 64, buffer, &used));
     }},
    {"EvtGetChannelConfigProperty", [](EVT_HANDLE h) {
       EVT_VARIANT value[4];
       DWORD used = 0;
       return Check(Api().GetChannelConfigProperty(h, EvtChannelConfigEnabled, 0, sizeof(value), value, &used));
     }},
    {"EvtSetChannelConfigProperty", [](EVT_HANDLE h) {
       EVT_VARIANT value = {};
       value.Type = EvtVarTypeBoolean;
       return Check(Api().SetChannelConfigProperty(h, EvtChannelConfigEnabled, 0, &value));
     }},
    {"EvtSaveChannelConfig", [](EVT_HANDLE h) { return Check(Api().SaveChannelConfig(h, 0)); }},
    {"EvtGetLogInfo", [](EVT_HANDLE h) {
       EVT_VARIANT value;
       DWORD used = 0;
       return Check(Api().GetLogInfo(h, EvtLogNumberOfLogRecords, sizeof(value), &value, &used));
     }},
};

// Calls that take a session as their first argument; entries here are also picked by index.
const HandleCall kSessionCalls[] = {
    {"EvtOpenChannelEnum", [](EVT_HANDLE s) { return CheckOpen(Api().OpenChannelEnum(s, 0)); }},
    {"EvtOpenChannelConfig", [](EVT_HANDLE s) { return CheckOpen(Api().OpenChannelConfig(s, L"App", 0)); }},
    {"EvtOpenLog", [](EVT_HANDLE s) { return CheckOpen(Api().OpenLog(s, L"App", EvtOpenChannelPath)); }},
    {"EvtClearLog", [](EVT_HANDLE s) { return Check(Api().ClearLog(s, L"App", nullptr, 0)); }},
};

// An unknown value, a closed configuration and a closed local session must each make every object
// call and every session call fail with ERROR_INVALID_HANDLE, EvtClose included.
TEST_F(StandInHandles, UnknownAndClosedHandlesFailWithInvalidHandle) {
  EVT_HANDLE closedConfig = Api().OpenChannelConfig(nullptr, L"App", 0);
  ASSERT_NE(closedConfig, nullptr);
  ASSERT_TRUE(Api().Close(closedConfig));
  // A null server gives a local session, which is closed at once.
  EVT_HANDLE closedSession = OpenSessionTo(nullptr);
  ASSERT_NE(closedSession, nullptr);
  ASSERT_TRUE(Api().Close(closedSession));
  const std::pair<const char*, EVT_HANDLE> handles[] = {
      {"unknown", reinterpret_cast<EVT_HANDLE>(static_cast<ULONG_PTR>(0x7654320))},
      {"closed configuration", closedConfig},
      {"closed session", closedSession},
  };
  for (const auto& handle : handles) {
    for (const HandleCall& c : kObjectCalls) {
      Outcome outcome = c.run(handle.second);
      EXPECT_FALSE(outcome.ok) << c.call << " with " << handle.first;
      EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_INVALID_HANDLE)) << c.call << " with " << handle.first;
    }
    for (const HandleCall& c : kSessionCalls) {
      Outcome outcome = c.run(handle.second);
      EXPECT_FALSE(outcome.ok) << c.call << " with " << handle.first;
      EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_INVALID_HANDLE)) << c.call << " with " << handle.first;
    }
  }
  // A null session means the local computer for the session calls, but EvtClose with null fails as
  // an invalid handle.
  Outcome nullClose = Check(Api().Close(nullptr));
  EXPECT_EQ(nullClose.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Live handles of the wrong kind are rejected like unknown ones. Each case passes an enumeration,
// configuration or log to a call that expects another kind, including as a session.
TEST_F(StandInHandles, HandleOfAnotherKindIsInvalid) {
  EvtHandle channels(Api().OpenChannelEnum(nullptr, 0));
  EvtHandle config = OpenConfig(L"App");
  EvtHandle log = OpenLogOf(L"App");
  // All three stay open through the cases, and EvtHandle closes them at the end.
  ASSERT_TRUE(channels && config && log);
  struct Case {
    const char* call;
    std::function<Outcome(EVT_HANDLE)> run;
    EVT_HANDLE wrong;
  };
  const Case cases[] = {
      {"EvtNextChannelPath with a configuration", kObjectCalls[1].run, config.get()},
      {"EvtGetChannelConfigProperty with a log", kObjectCalls[2].run, log.get()},
      {"EvtSetChannelConfigProperty with an enumeration", kObjectCalls[3].run, channels.get()},
      {"EvtSaveChannelConfig with a log", kObjectCalls[4].run, log.get()},
      {"EvtGetLogInfo with a configuration", kObjectCalls[5].run, config.get()},
      {"EvtOpenChannelConfig with a configuration as session", kSessionCalls[1].run, config.get()},
      {"EvtOpenChannelEnum with an enumeration as session", kSessionCalls[0].run, channels.get()},
  };
  for (const Case& c : cases) {
    Outcome outcome = c.run(c.wrong);
    EXPECT_FALSE(outcome.ok) << c.call;
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_INVALID_HANDLE)) << c.call;
  }
}

// After the first close the same handle value is no longer known, so the second EvtClose fails
// with ERROR_INVALID_HANDLE.
TEST_F(StandInHandles, ClosingTwiceFailsTheSecondTime) {
  EVT_HANDLE config = Api().OpenChannelConfig(nullptr, L"App", 0);
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(Check(Api().Close(config)).ok);
  Outcome again = Check(Api().Close(config));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace evtsim_test
