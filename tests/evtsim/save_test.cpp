// Saving channel configurations: the state file written back atomically and
// seen by other processes, per-channel and per-computer failures, and the
// rules for enabled analytic and debug channels.
#include <functional>

#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

// Fixture that adds nothing to StandInTest; it only names this group of save tests.
class StandInSave : public StandInTest {};

// The future column is one that no setter touches. The first test uses it to show that such cells
// are written back as they were.
const char kHeader[] = "name\tenabled\tfuture\tmaxSize";

// Only the Change row's enabled and maxSize cells may change. Comments, the blank line, the
// header, the Keep row (with its hex size and escaped text) and the untouched cell must come back
// byte for byte. The row is opened as "change", so a name matches whatever its case.
TEST_F(StandInSave, WritesTheChangeAndKeepsEverythingElse) {
  std::string before = Lines({
      "# kept comment",
      "",
      kHeader,
      Row({"Keep", "1", "x\\ty", "0x100000"}),
      Row({"Change", "1", "unknown value", ""}),
      "# trailing comment",
  });
  std::wstring path = UseState(before);
  EvtHandle config = OpenConfig(L"change");
  ASSERT_TRUE(config);
  ASSERT_TRUE(SetBoolean(config.get(), EvtChannelConfigEnabled, FALSE).ok);
  // The empty maxSize cell is filled in decimal, while Keep's "0x100000" is left in the hex form
  // it was written in.
  ASSERT_TRUE(SetUInt64(config.get(), EvtChannelLoggingConfigMaxSize, 4194304).ok);
  ASSERT_TRUE(Check(Api().SaveChannelConfig(config.get(), 0)).ok) << GetLastError();
  std::string expected = Lines({
      "# kept comment",
      "",
      kHeader,
      Row({"Keep", "1", "x\\ty", "0x100000"}),
      Row({"Change", "0", "unknown value", "4194304"}),
      "# trailing comment",
  });
  EXPECT_EQ(ReadFileBytes(path), expected);
}

// A state whose header has only a name column gains a logFilePath column when one row's path is
// set. Rows without the value get no cell, and each backslash is written doubled.
TEST_F(StandInSave, MissingColumnsAreAddedToTheHeader) {
  std::wstring path = UseState(Lines({Row({"name"}), Row({"A"}), Row({"B"})}));
  EvtHandle config = OpenConfig(L"B");
  ASSERT_TRUE(config);
  ASSERT_TRUE(SetString(config.get(), EvtChannelLoggingConfigLogFilePath, L"C:\\Logs\\B.evtx").ok);
  ASSERT_TRUE(Check(Api().SaveChannelConfig(config.get(), 0)).ok) << GetLastError();
  EXPECT_EQ(ReadFileBytes(path), Lines({Row({"name", "logFilePath"}), Row({"A"}), Row({"B", "C:\\\\Logs\\\\B.evtx"})}));
  // The other row keeps its default.
  EvtHandle a = OpenConfig(L"A");
  // Row A has no cell in the new column, yet it still reports a default path built from its own
  // name.
  EXPECT_STREQ(ConfigProperty(a.get(), EvtChannelLoggingConfigLogFilePath).value().StringVal,
               L"%SystemRoot%\\System32\\Winevt\\Logs\\A.evtx");
}

TEST_F(StandInSave, EveryTextSurvivesTheRoundTrip) {
  // The input starts with a UTF-8 byte-order mark and uses CRLF line ends. The save must keep both
  // rather than rewrite them in its own style.
  std::string content = "\xEF\xBB\xBF" + Row({"name", "access"}) + "\r\n" + Row({"A", "x"}) + "\r\n";
  std::wstring path = UseState(content);
  // The value mixes a real tab and newline with a literal backslash-t, so escaping must keep the
  // two apart, and é must survive as UTF-8.
  const wchar_t kAccess[] = L"tab\there, line\nfeed, back\\slash \\t \u00E9";
  EvtHandle config = OpenConfig(L"A");
  ASSERT_TRUE(SetString(config.get(), EvtChannelConfigAccess, kAccess).ok);
  ASSERT_TRUE(Check(Api().SaveChannelConfig(config.get(), 0)).ok) << GetLastError();
  std::string text = ReadFileBytes(path);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "byte-order mark kept";
  EXPECT_NE(text.find("\r\n"), std::string::npos) << "line ends kept";
  // Loaded afresh from a copy of what was written.
  UseState(text);
  EvtHandle reread = OpenConfig(L"A");
  // The value is read only from the rewritten file, so a save that was right only in memory would
  // fail here.
  EXPECT_STREQ(ConfigProperty(reread.get(), EvtChannelConfigAccess).value().StringVal, kAccess);
}

// Returns the file's identity information, or a zeroed struct when the file cannot be opened. All
// share modes are given so this open does not block the save's replace.
BY_HANDLE_FILE_INFORMATION Identity(const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info = {};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
  }
  return info;
}

// Lists a folder's entries without "." and "..". A folder that cannot be listed gives an empty
// list.
std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (wcscmp(entry.cFileName, L".") && wcscmp(entry.cFileName, L"..")) names.push_back(entry.cFileName);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

TEST_F(StandInSave, ReplacesTheFileByRenameAndLeavesNothingBehind) {
  std::wstring path = UseState(Lines({Row({"name", "enabled"}), Row({"A", "1"})}));
  BY_HANDLE_FILE_INFORMATION before = Identity(path);
  EvtHandle config = OpenConfig(L"A");
  ASSERT_TRUE(SetBoolean(config.get(), EvtChannelConfigEnabled, FALSE).ok);
  ASSERT_TRUE(Check(Api().SaveChannelConfig(config.get(), 0)).ok) << GetLastError();
  BY_HANDLE_FILE_INFORMATION after = Identity(path);
  // A new file took the old one's place; it was not rewritten in place.
  EXPECT_FALSE(before.nFileIndexLow == after.nFileIndexLow && before.nFileIndexHigh == after.nFileIndexHigh);
  // The folder must hold only the state file, so no temporary file used for the replace is left
  // behind.
  EXPECT_EQ(FolderEntries(Folder()), std::vector<std::wstring>{L"state-1.tsv"});
}

TEST_F(StandInSave, ASecondProcessSeesTheSave) {
  UseState(Lines({Row({"name", "enabled"}), Row({"A", "1"}), Row({"B", "1"})}));
  // The second process reports channel A's enabled state as its exit code. Only A's code must
  // change after the save, while B's stays as before.
  EXPECT_EQ(RunSecondProcess(L"enabled A"), 1001u);
  EvtHandle config = OpenConfig(L"A");
  ASSERT_TRUE(SetBoolean(config.get(), EvtChannelConfigEnabled, FALSE).ok);
  ASSERT_TRUE(Check(Api().SaveChannelConfig(config.get(), 0)).ok) << GetLastError();
  EXPECT_EQ(RunSecondProcess(L"enabled A"), 1000u);
  EXPECT_EQ(RunSecondProcess(L"enabled B"), 1001u);
}

TEST_F(StandInSave, ThisProcessSeesASaveByAnotherProcess) {
  UseState(Lines({Row({"name", "enabled"}), Row({"A", "1"}), Row({"B", "1"})}));
  EvtHandle before = OpenConfig(L"B");
  // This handle is opened before the other process writes, so it must keep its copy afterwards.
  ASSERT_EQ(ConfigProperty(before.get(), EvtChannelConfigEnabled).value().BooleanVal, TRUE);
  // Same size, written right away: only the last-write time tells them apart.
  ASSERT_EQ(RunSecondProcess(L"disable B"), 0u);
  EvtHandle after = OpenConfig(L"B");
  EXPECT_EQ(ConfigProperty(after.get(), EvtChannelConfigEnabled).value().BooleanVal, FALSE);
  EXPECT_EQ(ConfigProperty(before.get(), EvtChannelConfigEnabled).value().BooleanVal, TRUE)
      << "an open handle keeps its copy";
  // Two saves in a row from two processes: neither is lost.
  ASSERT_EQ(RunSecondProcess(L"disable A"), 0u);
  // B is still disabled after the second process's save that only touched A. That save therefore
  // started from the first one's file, not from an older copy.
  EXPECT_EQ(RunSecondProcess(L"enabled B"), 1000u);
  EvtHandle a = OpenConfig(L"A");
  EXPECT_EQ(ConfigProperty(a.get(), EvtChannelConfigEnabled).value().BooleanVal, FALSE);
}

TEST_F(StandInSave, SaveAlwaysMovesTheLastWriteTimeForward) {
  // Readers know a change by size and last-write time; a same-size save must
  // not end up with a time a reader already has, even from a clock behind it.
  std::wstring path = UseState(Lines({Row({"name", "enabled"}), Row({"A", "1"})}));
  // The stamp set below is far ahead of the clock, which stands in for a writer whose clock is
  // behind the file's time.
  SYSTEMTIME future = {};
  future.wYear = 2100;
  future.wMonth = 1;
  future.wDay = 1;
  FILETIME stamp;
  ASSERT_TRUE(SystemTimeToFileTime(&future, &stamp));
  // FILE_WRITE_ATTRIBUTES is enough for SetFileTime. Only the last-write time is set, since the
  // creation and access arguments are null.
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &stamp));
  CloseHandle(file);
  EvtHandle config = OpenConfig(L"A");
  ASSERT_TRUE(SetBoolean(config.get(), EvtChannelConfigEnabled, FALSE).ok);
  ASSERT_TRUE(Check(Api().SaveChannelConfig(config.get(), 0)).ok) << GetLastError();
  WIN32_FILE_ATTRIBUTE_DATA after;
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &after));
  // The save's time must be later than the stamp, not merely later than now.
  EXPECT_GT(CompareFileTime(&after.ftLastWriteTime, &stamp), 0);
  EXPECT_EQ(RunSecondProcess(L"enabled A"), 1000u);
}

// The file is rewritten outside the API between two listings. The list, and which names can be
// opened, follow the new contents, so the old channel is gone.
TEST_F(StandInSave, StateFileChangedOnDiskIsLoadedAgain) {
  std::wstring path = UseState(Lines({Row({"name"}), Row({"Old"})}));
  EXPECT_EQ(ChannelNames(), std::vector<std::wstring>{L"Old"});
  ASSERT_TRUE(WriteFileBytes(path, Lines({Row({"name"}), Row({"Newer"}), Row({"Second"})})));
  EXPECT_EQ(ChannelNames(), (std::vector<std::wstring>{L"Newer", L"Second"}));
  EXPECT_TRUE(CheckOpen(Api().OpenChannelConfig(nullptr, L"Second", 0)).ok);
  EXPECT_FALSE(CheckOpen(Api().OpenChannelConfig(nullptr, L"Old", 0)).ok);
}

TEST_F(StandInSave, ChannelGoneFromTheStateCannotBeSaved) {
  std::wstring path = UseState(Lines({Row({"name"}), Row({"Going"})}));
  EvtHandle config = OpenConfig(L"Going");
  ASSERT_TRUE(config);
  ASSERT_TRUE(WriteFileBytes(path, Lines({Row({"name"}), Row({"Other"}), Row({"Stays"})})));
  // The handle was opened before its row vanished, so the save has no row to write into and fails
  // with ERROR_EVT_CHANNEL_NOT_FOUND.
  Outcome outcome = Check(Api().SaveChannelConfig(config.get(), 0));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_EVT_CHANNEL_NOT_FOUND));
}

// Fixture that adds nothing to StandInTest; it only names the error-column tests.
class StandInChannelErrors : public StandInTest {};

// Each column makes one call fail, with the cell's number returned as the error. The records
// column holds "-", which makes EvtOpenLog fail with ERROR_ACCESS_DENIED instead.
TEST_F(StandInChannelErrors, EachErrorColumnFailsItsCall) {
  struct Case {
    const char* column;
    const char* value;
    const char* call;
    std::function<Outcome()> run;
    DWORD error;
  };
  // Each lambda opens its own handles, so every run acts on the state UseState has just loaded,
  // not on handles from an earlier state.
  auto openConfig = [] { return CheckOpen(Api().OpenChannelConfig(nullptr, L"C", 0)); };
  auto set = [] {
    EvtHandle config = OpenConfig(L"C");
    return SetBoolean(config.get(), EvtChannelConfigEnabled, FALSE);
  };
  auto save = [] {
    EvtHandle config = OpenConfig(L"C");
    return Check(Api().SaveChannelConfig(config.get(), 0));
  };
  auto openLog = [] { return CheckOpen(Api().OpenLog(nullptr, L"C", EvtOpenChannelPath)); };
  auto clear = [] { return Check(Api().ClearLog(nullptr, L"C", nullptr, 0)); };
  const Case cases[] = {
      {"openConfigError", "1813", "EvtOpenChannelConfig", openConfig, 1813},
      {"setError", "1117", "EvtSetChannelConfigProperty", set, 1117},
      {"saveError", "112", "EvtSaveChannelConfig", save, 112},
      {"openLogError", "32", "EvtOpenLog", openLog, 32},
      {"records", "-", "EvtOpenLog", openLog, ERROR_ACCESS_DENIED},
      {"clearError", "1", "EvtClearLog", clear, 1},
  };
  for (const Case& c : cases) {
    // The state is reloaded for each case, so a column from one case cannot affect the next.
    UseState(Lines({Row({"name", c.column}), Row({"C", c.value})}));
    Outcome outcome = c.run();
    EXPECT_FALSE(outcome.ok) << c.call << " with " << c.column;
    EXPECT_EQ(outcome.error, c.error) << c.call << " with " << c.column;
    // With the column empty the same call succeeds.
    UseState(Lines({Row({"name", c.column}), Row({"C", ""})}));
    EXPECT_TRUE(c.run().ok) << c.call << " without " << c.column;
  }
}

TEST_F(StandInChannelErrors, DenyChangesRefusesSavesAndClearsOnThatComputer) {
  // On computer Locked, the "*" row's denyChanges applies to R although R's own cell is empty. The
  // local row L has no such row and stays writable.
  UseState(Lines({
      Row({"computer", "name", "denyChanges"}),
      Row({"Locked", "*", "1"}),
      Row({"Locked", "R", ""}),
      Row({"", "L", ""}),
  }));
  EvtHandle locked(OpenSessionTo(L"Locked"));
  ASSERT_TRUE(locked);
  EvtHandle remote = OpenConfig(L"R", locked.get());
  ASSERT_TRUE(remote) << "reading is still allowed";
  ASSERT_TRUE(SetBoolean(remote.get(), EvtChannelConfigEnabled, FALSE).ok);
  Outcome save = Check(Api().SaveChannelConfig(remote.get(), 0));
  // The setter succeeded and the open was allowed, so only the save itself is refused.
  EXPECT_EQ(save.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Outcome clear = Check(Api().ClearLog(locked.get(), L"R", nullptr, 0));
  EXPECT_EQ(clear.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EvtHandle local = OpenConfig(L"L");
  ASSERT_TRUE(SetBoolean(local.get(), EvtChannelConfigEnabled, FALSE).ok);
  EXPECT_TRUE(Check(Api().SaveChannelConfig(local.get(), 0)).ok);
  EXPECT_TRUE(Check(Api().ClearLog(nullptr, L"L", nullptr, 0)).ok);
}

// Fixture that adds nothing to StandInTest; it only names the tests for rows of type 2 and 3.
class StandInDirectChannels : public StandInTest {};

// An enabled row of type 2 or 3 refuses a save that keeps it enabled while changing size,
// retention or path. Disabling (even with a new size), enabling, a save with no change, a disabled
// row and rows of type 0 or 1 all save.
TEST_F(StandInDirectChannels, SaveOfAnEnabledAnalyticOrDebugChannel) {
  enum Change { EnableOnly, DisableOnly, MaxSizeOnly, DisableAndMaxSize, EnableAndMaxSize, Retention, Path, Nothing };
  struct Case {
    const char* type;
    const char* enabled;
    Change change;
    DWORD error;
  };
  // kRefused is the only error any case expects, so every other case must succeed with error 0.
  const DWORD kRefused = ERROR_EVT_INVALID_OPERATION_OVER_ENABLED_DIRECT_CHANNEL;
  const Case cases[] = {
      {"2", "1", MaxSizeOnly, kRefused},
      {"3", "1", MaxSizeOnly, kRefused},
      {"2", "1", Retention, kRefused},
      {"3", "1", Path, kRefused},
      {"2", "1", DisableOnly, 0},
      {"3", "1", DisableAndMaxSize, 0},
      {"2", "1", EnableOnly, 0},
      {"2", "1", Nothing, 0},
      {"2", "0", MaxSizeOnly, 0},
      {"3", "0", EnableAndMaxSize, 0},
      {"2", "0", EnableOnly, 0},
      {"0", "1", MaxSizeOnly, 0},
      {"1", "1", Path, 0},
  };
  for (const Case& c : cases) {
    std::wstring path = UseState(Lines({Row({"name", "type", "enabled"}), Row({"D", c.type, c.enabled})}));
    std::string before = ReadFileBytes(path);
    EvtHandle config = OpenConfig(L"D");
    ASSERT_TRUE(config);
    // Setter results are not checked; each case only applies its change, and the save's outcome is
    // what is tested.
    if (c.change == EnableOnly || c.change == EnableAndMaxSize) SetBoolean(config.get(), EvtChannelConfigEnabled, TRUE);
    if (c.change == DisableOnly || c.change == DisableAndMaxSize)
      SetBoolean(config.get(), EvtChannelConfigEnabled, FALSE);
    if (c.change == MaxSizeOnly || c.change == DisableAndMaxSize || c.change == EnableAndMaxSize)
      SetUInt64(config.get(), EvtChannelLoggingConfigMaxSize, 99 << 20);
    if (c.change == Retention) SetBoolean(config.get(), EvtChannelLoggingConfigRetention, TRUE);
    if (c.change == Path) SetString(config.get(), EvtChannelLoggingConfigLogFilePath, L"C:\\other.evtx");
    Outcome outcome = Check(Api().SaveChannelConfig(config.get(), 0));
    // The change is shown as its enum's number in the label.
    std::string label = std::string("type ") + c.type + " enabled " + c.enabled + " change " + std::to_string(c.change);
    EXPECT_EQ(outcome.ok, c.error == 0) << label;
    EXPECT_EQ(outcome.error, c.error) << label;
    if (c.error) {
      // A refused save must leave the state file byte for byte as loaded.
      EXPECT_EQ(ReadFileBytes(path), before) << label << ": a refused save changes nothing";
    }
  }
}

// Clearing refuses an enabled row of type 2 or 3 and clears the others. The row holds records, an
// oldest record and sizes, so there is something to clear.
TEST_F(StandInDirectChannels, ClearOfAnEnabledAnalyticOrDebugChannel) {
  struct Case {
    const char* type;
    const char* enabled;
    bool refused;  // clear fails
  };
  const Case cases[] = {
      {"2", "1", true}, {"3", "1", true}, {"2", "0", false}, {"3", "0", false}, {"0", "1", false}, {"1", "1", false},
  };
  for (const Case& c : cases) {
    std::string label = std::string("type ") + c.type + " enabled " + c.enabled;
    UseState(Lines({Row({"name", "type", "enabled", "records", "oldest", "retention", "fileSize", "maxSize"}),
                    Row({"D", c.type, c.enabled, "10", "3", "1", "2000", "1000"})}));
    Outcome clear = Check(Api().ClearLog(nullptr, L"D", nullptr, 0));
    EXPECT_EQ(clear.ok, !c.refused) << label;
    EXPECT_EQ(clear.error, c.refused ? static_cast<DWORD>(ERROR_EVT_INVALID_OPERATION_OVER_ENABLED_DIRECT_CHANNEL) : 0u)
        << label;
  }
}

}  // namespace
}  // namespace evtsim_test
