// Where the stand-in answers as Windows does, though a looser answer would
// let a program's fault pass: counts of analytic and debug logs, enabling
// one, sizes, the logs that stay on, archiving, closing a session and a
// program without an elevated token.
#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

// Fixture for the rules that match Windows; SaveOne loads a state, applies one change and saves
// it.
class StandInAsWindows : public StandInTest {
 protected:
  // Saves one change to channel D of a fresh state; the outcome, and the
  // state file before and after.
  struct Saved {
    Outcome outcome;
    std::string before;
    std::string after;
  };
  template <class Change>
  Saved SaveOne(const std::string& content, const wchar_t* channel, Change change) {
    std::wstring path = UseState(content);
    Saved saved;
    saved.before = ReadFileBytes(path);
    EvtHandle config = OpenConfig(channel);
    EXPECT_TRUE(config);
    EXPECT_TRUE(change(config.get()).ok);
    saved.outcome = Check(Api().SaveChannelConfig(config.get(), 0));
    saved.after = ReadFileBytes(path);
    return saved;
  }
};

// Rows of type 2 or 3 answer the record count, oldest record and full flag with success but a
// null-typed value, whether enabled or not. Rows of type 0 and 1 answer UInt64 values, and a
// Boolean for EvtLogFull.
TEST_F(StandInAsWindows, AnalyticAndDebugLogsHaveNoCountsEnabledOrNot) {
  struct Case {
    const char* type;
    const char* enabled;
    bool counts;
  };
  const Case cases[] = {
      {"2", "1", false}, {"2", "0", false}, {"3", "1", false}, {"3", "0", false}, {"0", "1", true}, {"1", "0", true},
  };
  for (const Case& c : cases) {
    std::string label = std::string("type ") + c.type + " enabled " + c.enabled;
    UseState(Lines({Row({"name", "type", "enabled", "records", "oldest", "retention", "fileSize", "maxSize"}),
                    Row({"D", c.type, c.enabled, "10", "3", "1", "2000", "1000"})}));
    EvtHandle log = OpenLogOf(L"D");
    ASSERT_TRUE(log) << label;
    for (DWORD id : {EvtLogNumberOfLogRecords, EvtLogOldestRecordNumber, EvtLogFull}) {
      Property p = LogProperty(log.get(), id);
      EXPECT_TRUE(p.outcome.ok) << label << " property " << id;
      // Example: for a type 0 row, EvtLogFull expects EvtVarTypeBoolean and the other two expect
      // EvtVarTypeUInt64.
      DWORD expected = !c.counts ? EvtVarTypeNull : (id == EvtLogFull ? EvtVarTypeBoolean : EvtVarTypeUInt64);
      EXPECT_EQ(p.value().Type, expected) << label << " property " << id;
    }
    // The file's own figures stay readable.
    EXPECT_EQ(LogProperty(log.get(), EvtLogFileSize).value().UInt64Val, 2000u) << label;
  }
}

// Enabling a disabled row of type 2 or 3 discards its events. The file becomes 69632 bytes, and
// the row's records, oldest, fileSize and both times become 0, 0, 69632 and empty. Every other
// case keeps the 500000-byte file and the row's figures.
TEST_F(StandInAsWindows, EnablingAnAnalyticOrDebugLogDeletesItsEvents) {
  struct Case {
    const char* type;
    const char* enabledBefore;
    BOOL enable;
    bool deletes;
  };
  const Case cases[] = {
      {"2", "0", TRUE, true},   {"3", "0", TRUE, true},   {"2", "1", TRUE, false},
      {"3", "1", FALSE, false}, {"1", "0", TRUE, false},  {"0", "0", TRUE, false},
  };
  for (const Case& c : cases) {
    std::string label = std::string("type ") + c.type + " enabled " + c.enabledBefore;
    // The doubled backslash in the path cell is the state file's escape for one backslash. The
    // test expects the expanded path to land in Folder().
    std::wstring state = UseState(
        Lines({Row({"name", "type", "enabled", "records", "oldest", "fileSize", "oldestTime", "newestTime", "logFilePath"}),
               Row({"D", c.type, c.enabledBefore, "10", "3", "500000", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z",
                    "%EVTSIM_TEST_DIR%\\\\D.evtx"})}));
    // The log file must exist before the save, so that the reset shows up as a change in its size.
    ASSERT_TRUE(Api().CreateLogFiles()) << GetLastError();
    EvtHandle config = OpenConfig(L"D");
    ASSERT_TRUE(SetBoolean(config.get(), EvtChannelConfigEnabled, c.enable).ok) << label;
    ASSERT_TRUE(Check(Api().SaveChannelConfig(config.get(), 0)).ok) << label << " " << GetLastError();
    const std::string text = ReadFileBytes(state);
    const long long file = FileSize(Folder() + L"\\D.evtx");
    if (c.deletes) {
      EXPECT_EQ(file, 69632) << label;
      // The pattern matches the adjacent cells records, oldest, fileSize, oldestTime and
      // newestTime in column order.
      EXPECT_NE(text.find("\t0\t0\t69632\t\t\t"), std::string::npos) << label << "\n" << text;
    } else {
      EXPECT_EQ(file, 500000) << label;
      EXPECT_NE(text.find("\t10\t3\t500000\t2020-01-01T00:00:00Z\t2020-01-02T00:00:00Z\t"), std::string::npos)
          << label << "\n" << text;
    }
    // A disabled analytic log answers queries: the events are gone from them too.
    if (c.deletes) {
      EvtHandle off = OpenConfig(L"D");
      ASSERT_TRUE(SetBoolean(off.get(), EvtChannelConfigEnabled, FALSE).ok);
      ASSERT_TRUE(Check(Api().SaveChannelConfig(off.get(), 0)).ok) << label;
      EvtHandle query(Api().Query(nullptr, L"D", nullptr, EvtQueryChannelPath));
      ASSERT_TRUE(query) << label << " " << GetLastError();
      EVT_HANDLE event = nullptr;
      // returned starts at 5, so the check below shows that Next writes zero when no event is
      // left.
      DWORD returned = 5;
      EXPECT_FALSE(Api().Next(query.get(), 1, &event, INFINITE, 0, &returned)) << label;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS)) << label;
      EXPECT_EQ(returned, 0u) << label;
    }
  }
}

// Sizes under 1048576 bytes, 0 and the largest value are refused with ERROR_INVALID_PARAMETER. Any
// other size is rounded up to a multiple of 65536: 1048577 becomes 1048576 + 65536 = 1114112, and
// 20480000 (312.5 steps) becomes 313 × 65536 = 20512768.
TEST_F(StandInAsWindows, SizesFromOneMegabyteInStepsOf64Kilobytes) {
  struct Case {
    ULONGLONG asked;
    DWORD error;
    const char* stored;  // the maxSize field after the save
  };
  const Case cases[] = {
      {1048576, 0, "1048576"},
      {1048577, 0, "1114112"},
      {4194304, 0, "4194304"},
      {20000 * 1024ULL, 0, "20512768"},  // 20,000 KB goes up to 20,032 KB
      {1048575, ERROR_INVALID_PARAMETER, nullptr},
      {65536, ERROR_INVALID_PARAMETER, nullptr},
      {0, ERROR_INVALID_PARAMETER, nullptr},
      {~0ULL, ERROR_INVALID_PARAMETER, nullptr},
  };
  // The starting 1052672 is 1048576 + 4096, not a multiple of 65536; every case overwrites it
  // except the check at the end.
  const std::string content = Lines({Row({"name", "maxSize"}), Row({"D", "1052672"})});
  for (const Case& c : cases) {
    Saved saved = SaveOne(content, L"D", [&](EVT_HANDLE config) {
      return SetUInt64(config, EvtChannelLoggingConfigMaxSize, c.asked);
    });
    EXPECT_EQ(saved.outcome.error, c.error) << c.asked;
    if (c.stored) {
      // A stored size is written in decimal and reads back as the same value.
      EXPECT_EQ(saved.after, Lines({Row({"name", "maxSize"}), Row({"D", c.stored})})) << c.asked;
      EvtHandle config = OpenConfig(L"D");
      EXPECT_EQ(ConfigProperty(config.get(), EvtChannelLoggingConfigMaxSize).value().UInt64Val,
                std::stoull(c.stored))
          << c.asked;
    } else {
      EXPECT_EQ(saved.after, saved.before) << c.asked << ": a refused save changes nothing";
    }
  }
  // A size the state already holds is kept as it is when something else changes.
  Saved other = SaveOne(Lines({Row({"name", "maxSize", "retention"}), Row({"D", "1052672", "0"})}), L"D",
                        [](EVT_HANDLE config) { return SetBoolean(config, EvtChannelLoggingConfigRetention, TRUE); });
  // The 1052672 kept here is off the 65536 grid, yet only retention was set, so the save leaves
  // the size as it was.
  EXPECT_TRUE(other.outcome.ok) << other.outcome.error;
  EXPECT_EQ(other.after, Lines({Row({"name", "maxSize", "retention"}), Row({"D", "1052672", "1"})}));
}

// Application, System and Security refuse any change of Enabled with ERROR_INVALID_PARAMETER, and
// names match in any case. Setting the same value is allowed, and System/Operational is a
// different channel despite its prefix.
TEST_F(StandInAsWindows, ApplicationSystemAndSecurityCannotBeSwitchedOnOrOff) {
  struct Case {
    const wchar_t* name;
    BOOL enabled;
    DWORD error;
  };
  const Case cases[] = {
      {L"Application", FALSE, ERROR_INVALID_PARAMETER},
      {L"SYSTEM", FALSE, ERROR_INVALID_PARAMETER},
      {L"security", FALSE, ERROR_INVALID_PARAMETER},
      {L"Sec", TRUE, ERROR_INVALID_PARAMETER},  // a disabled one cannot be turned on either
      {L"Application", TRUE, 0},                 // no change of Enabled: nothing refused
      {L"Setup", FALSE, 0},
      {L"System/Operational", FALSE, 0},
  };
  const std::string content = Lines({Row({"name", "enabled"}), Row({"Application", "1"}), Row({"System", "1"}),
                                     Row({"Security", "1"}), Row({"Setup", "1"}), Row({"System/Operational", "1"}),
                                     Row({"Sec", "0"})});
  for (const Case& c : cases) {
    std::wstring channel = c.name;
    // "Sec" is only a marker for the case of Security stored disabled; that case loads its own
    // state.
    if (channel == L"Sec") {
      // Security as the state file spells it, stored disabled.
      Saved saved = SaveOne(Lines({Row({"name", "enabled"}), Row({"Security", "0"})}), L"Security",
                            [&](EVT_HANDLE config) { return SetBoolean(config, EvtChannelConfigEnabled, c.enabled); });
      EXPECT_EQ(saved.outcome.error, c.error) << "Security enabled from 0";
      EXPECT_EQ(saved.after, saved.before);
      continue;
    }
    Saved saved = SaveOne(content, c.name,
                          [&](EVT_HANDLE config) { return SetBoolean(config, EvtChannelConfigEnabled, c.enabled); });
    EXPECT_EQ(saved.outcome.error, c.error) << ToUtf8(c.name);
    if (c.error) {
      EXPECT_EQ(saved.after, saved.before) << ToUtf8(c.name);
    }
  }
  // Their other settings change as usual.
  Saved size = SaveOne(content, L"System", [](EVT_HANDLE config) {
    // 20 << 20 is 20971520, a multiple of 65536, so this size change on System must succeed.
    return SetUInt64(config, EvtChannelLoggingConfigMaxSize, 20 << 20);
  });
  EXPECT_TRUE(size.outcome.ok) << size.outcome.error;
}

// Rows of type 2 or 3 refuse turning on AutoBackup with ERROR_INVALID_PARAMETER. Turning it off,
// and rows of type 0 or 1, save normally.
TEST_F(StandInAsWindows, AnalyticAndDebugLogsAreNeverArchived) {
  struct Case {
    const char* type;
    const char* autoBackupBefore;
    BOOL autoBackup;
    DWORD error;
  };
  const Case cases[] = {
      {"2", "0", TRUE, ERROR_INVALID_PARAMETER}, {"3", "0", TRUE, ERROR_INVALID_PARAMETER},
      {"2", "0", FALSE, 0},                      {"0", "0", TRUE, 0},
      {"1", "0", TRUE, 0},
  };
  for (const Case& c : cases) {
    std::string label = std::string("type ") + c.type + " autoBackup " + std::to_string(c.autoBackup);
    // Disabled, so the enabled-direct-channel rule does not answer first.
    Saved saved = SaveOne(Lines({Row({"name", "type", "enabled", "autoBackup"}), Row({"D", c.type, "0", c.autoBackupBefore})}),
                          L"D", [&](EVT_HANDLE config) {
                            return SetBoolean(config, EvtChannelLoggingConfigAutoBackup, c.autoBackup);
                          });
    EXPECT_EQ(saved.outcome.error, c.error) << label;
    if (c.error) {
      EXPECT_EQ(saved.after, saved.before) << label;
    }
  }
}

// Closing a remote session invalidates the enumeration, configuration, log, query and fetched
// event opened through it. A local configuration and a render context made without a session stay
// usable.
TEST_F(StandInAsWindows, ClosingASessionClosesWhatWasOpenedThroughIt) {
  UseState(Lines({Row({"computer", "name", "oldestTime", "newestTime"}),
                  Row({"Far", "A", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z"}),
                  Row({"", "L", "", ""})}));
  EVT_HANDLE session = OpenSessionTo(L"Far");
  ASSERT_NE(session, nullptr);
  EVT_HANDLE channels = Api().OpenChannelEnum(session, 0);
  EVT_HANDLE config = Api().OpenChannelConfig(session, L"A", 0);
  EVT_HANDLE log = Api().OpenLog(session, L"A", EvtOpenChannelPath);
  EVT_HANDLE query = Api().Query(session, L"A", nullptr, EvtQueryChannelPath);
  ASSERT_TRUE(channels && config && log && query);
  EVT_HANDLE event = nullptr;
  DWORD returned = 0;
  // Next must return an event here, so the event handle is also one that depends on the session.
  ASSERT_TRUE(Api().Next(query, 1, &event, INFINITE, 0, &returned));
  // Opened without the session: not closed with it.
  EvtHandle local = OpenConfig(L"L");
  EVT_HANDLE context = Api().CreateRenderContext(0, nullptr, EvtRenderContextSystem);
  ASSERT_TRUE(local && context);

  ASSERT_TRUE(Api().Close(session));
  const std::pair<const char*, EVT_HANDLE> closed[] = {
      {"enumeration", channels}, {"configuration", config}, {"log", log}, {"query", query}, {"event", event}};
  for (const auto& handle : closed) {
    // Each handle is already closed, so closing it again fails with ERROR_INVALID_HANDLE.
    Outcome outcome = Check(Api().Close(handle.second));
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_INVALID_HANDLE)) << handle.first;
  }
  wchar_t path[64];
  DWORD used = 0;
  // Using the handles fails the same way as closing them again, not just the close.
  EXPECT_EQ(Check(Api().NextChannelPath(channels, 64, path, &used)).error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(ConfigProperty(config, EvtChannelConfigEnabled).outcome.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(LogProperty(log, EvtLogFileSize).outcome.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ConfigProperty(local.get(), EvtChannelConfigEnabled).outcome.ok);
  EXPECT_TRUE(Check(Api().Close(context)).ok);
}

TEST_F(StandInAsWindows, DenyChangesOnThisComputerStandsForALimitedToken) {
  // The empty-computer "*" row denies changes on this computer only. L can be read and set but not
  // saved or cleared, while R on Far is unaffected.
  std::wstring state = UseState(Lines({Row({"computer", "name", "denyChanges", "records"}), Row({"", "*", "1", ""}),
                                       Row({"", "L", "", "4"}), Row({"Far", "R", "", "4"})}));
  const std::string before = ReadFileBytes(state);
  EvtHandle config = OpenConfig(L"L");
  ASSERT_TRUE(config) << "reading needs no elevation";
  ASSERT_TRUE(SetUInt64(config.get(), EvtChannelLoggingConfigMaxSize, 2 << 20).ok);
  EXPECT_EQ(Check(Api().SaveChannelConfig(config.get(), 0)).error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Check(Api().ClearLog(nullptr, L"L", nullptr, 0)).error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The refused calls must leave the state file exactly as it was loaded.
  EXPECT_EQ(ReadFileBytes(state), before);
  // A remote session carries its own account.
  EvtHandle remote(OpenSessionTo(L"Far"));
  // Clearing through the remote session succeeds while the same call on this computer is refused.
  EXPECT_TRUE(Check(Api().ClearLog(remote.get(), L"R", nullptr, 0)).ok) << GetLastError();
}

}  // namespace
}  // namespace evtsim_test
