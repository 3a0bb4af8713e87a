// Run by test_wine_run_state.py through tools/wine-run --state: the log files
// the runner made are where a native program looks for them, local ones at
// their expanded path and a remote computer's through its administrative share.
#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

// Reads a variable into a 1024-character buffer. An unset variable (length 0) and one too long for
// the buffer (the call then returns the size it needs, 1024 or more) both give an empty string,
// which the tests take to mean they were not started by their script.
std::wstring Variable(const wchar_t* name) {
  wchar_t value[1024];
  DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// The path the program looks the log file up at.
std::wstring LookupPath(const std::wstring& computer, EVT_HANDLE config) {
  // A failed read of the path property gives an empty path, so the lookup that follows finds
  // nothing.
  Property p = ConfigProperty(config, EvtChannelLoggingConfigLogFilePath);
  if (!p.outcome.ok) return std::wstring();
  wchar_t expanded[MAX_PATH];
  // Expansion uses this process's environment, so a variable such as %SystemRoot% resolves as it
  // does here, even when the path belongs to a remote computer.
  ExpandEnvironmentStringsW(p.value().StringVal, expanded, MAX_PATH);
  if (computer.empty()) return expanded;
  // The drive letter becomes an administrative share: expanded[0] is the letter and expanded + 2
  // skips the letter and colon, so "C:\Logs\A.evtx" on computer Far becomes
  // "\\Far\C$\Logs\A.evtx".
  return L"\\\\" + computer + L"\\" + expanded[0] + L"$" + (expanded + 2);
}

// Checks every channel of one computer, where an empty name stands for this computer with a null
// session. Each log file must sit at LookupPath with the size and last-write time the log itself
// reports, and each file found adds one to *files.
void CheckComputer(const std::wstring& computer, int* files) {
  EvtHandle session(computer.empty() ? nullptr : OpenSessionTo(computer.c_str()));
  // A remote computer must yield a session; the local one needs none, so an empty handle is
  // accepted only there.
  ASSERT_TRUE(computer.empty() || session) << GetLastError();
  for (const std::wstring& name : ChannelNames(session.get())) {
    SCOPED_TRACE(ToUtf8(computer + L" " + name));
    EvtHandle config = OpenConfig(name.c_str(), session.get());
    EvtHandle log = OpenLogOf(name.c_str(), session.get());
    ASSERT_TRUE(config && log);
    // Size and write time are read before the file lookup, so both sides of each comparison come
    // from the same moment of the run.
    ULONGLONG size = LogProperty(log.get(), EvtLogFileSize).value().UInt64Val;
    ULONGLONG written = LogProperty(log.get(), EvtLogLastWriteTime).value().FileTimeVal;
    std::wstring path = LookupPath(computer, config.get());
    WIN32_FIND_DATAW entry;
    // Where the service keeps them: a 32-bit process looks past the WoW64
    // redirection of System32.
    PVOID redirection = nullptr;
    BOOL native = Wow64DisableWow64FsRedirection(&redirection);
    HANDLE find = FindFirstFileW(path.c_str(), &entry);
    // Redirection is turned back on right after the lookup so the rest of the test runs as usual.
    // If disabling failed, as it does outside WoW64, there is nothing to revert.
    if (native) Wow64RevertWow64FsRedirection(redirection);
    // A log with size zero has no file yet, so none may be found. A handle found anyway is closed
    // so the loop does not leak it.
    if (size == 0) {
      EXPECT_EQ(find, INVALID_HANDLE_VALUE) << ToUtf8(path);
      if (find != INVALID_HANDLE_VALUE) FindClose(find);
      continue;
    }
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << ToUtf8(path) << " " << GetLastError();
    FindClose(find);
    ++*files;
    // The high and low halves are joined into one 64-bit value to compare with the log's UInt64
    // size; the last-write time is joined the same way below.
    EXPECT_EQ((static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow, size);
    EXPECT_EQ((static_cast<ULONGLONG>(entry.ftLastWriteTime.dwHighDateTime) << 32) | entry.ftLastWriteTime.dwLowDateTime,
              written);
  }
}

// One variable both names the remote computer and marks the run as coming from the script. The
// count is summed over both computers, so at least four log files must exist across the two.
TEST(RunnerLogFiles, FilesAreWhereTheProgramLooks) {
  std::wstring remote = Variable(L"EVTSIM_RUNNER_REMOTE");
  if (remote.empty()) GTEST_SKIP() << "runs only under tools/wine-run --state from its script";
  int files = 0;
  CheckComputer(L"", &files);
  CheckComputer(remote, &files);
  EXPECT_GE(files, 4);
}

// The cleared channel is named by the script, and the file's size is read through the
// administrative share path. The expected size therefore shows that the clear reached the remote
// computer's own file.
TEST(RunnerLogFiles, ClearCutsTheRemoteFileThroughTheShare) {
  std::wstring remote = Variable(L"EVTSIM_RUNNER_REMOTE");
  std::wstring channel = Variable(L"EVTSIM_RUNNER_CLEAR");
  if (remote.empty() || channel.empty()) GTEST_SKIP() << "runs only under tools/wine-run --state from its script";
  EvtHandle session(OpenSessionTo(remote.c_str()));
  ASSERT_TRUE(session);
  EvtHandle config = OpenConfig(channel.c_str(), session.get());
  ASSERT_TRUE(config);
  std::wstring path = LookupPath(remote, config.get());
  ASSERT_TRUE(Check(Api().ClearLog(session.get(), channel.c_str(), nullptr, 0)).ok) << GetLastError();
  EXPECT_EQ(FileSize(path), 69632) << ToUtf8(path);
}

// A backup target given with a remote session is a path on that computer, so
// it lands on its administrative share (run by test_remote_backup.py).
ULONGLONG Records(EVT_HANDLE session, const wchar_t* channel) {
  EvtHandle log = OpenLogOf(channel, session);
  // A log that cannot be opened yields ~0ULL, a count no case expects, so a missing channel fails
  // the comparison instead of passing as zero records.
  return log ? LogProperty(log.get(), EvtLogNumberOfLogRecords).value().UInt64Val : ~0ULL;
}

TEST(RunnerBackup, RemoteTargetIsOnThatComputer) {
  std::wstring remote = Variable(L"EVTSIM_BACKUP_REMOTE");
  if (remote.empty()) GTEST_SKIP() << "runs only under tools/wine-run --state from its script";
  EvtHandle session(OpenSessionTo(remote.c_str()));
  ASSERT_TRUE(session) << GetLastError();

  // One clear with a backup target: the channel, the target path on the remote computer, the error
  // expected (0 for success) and the records left afterwards.
  struct Case {
    const wchar_t* channel;
    const wchar_t* target;
    DWORD error;
    ULONGLONG recordsAfter;
  };
  // The cases run in order and depend on one another. The first backup creates
  // D:\Backups\Kept.evtx, so the second, aimed at the same file, fails with ERROR_ALREADY_EXISTS.
  // That failed clear leaves Remote-Other's 7 records, as does the target in a missing folder.
  const Case cases[] = {
      {L"Remote-Kept", L"D:\\Backups\\Kept.evtx", 0, 0},
      {L"Remote-Other", L"D:\\Backups\\Kept.evtx", ERROR_ALREADY_EXISTS, 7},
      {L"Remote-Other", L"D:\\NoSuchFolder\\Other.evtx", ERROR_PATH_NOT_FOUND, 7},
      {L"Remote-Empty", L"C:\\Backups\\Empty.evtx", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(std::wstring(c.channel) + L" -> " + c.target));
    Outcome clear = Check(Api().ClearLog(session.get(), c.channel, c.target, 0));
    EXPECT_EQ(clear.ok, c.error == 0);
    // On success, the error is expected to be 0 as well, so a stale error left by a successful
    // call also fails.
    EXPECT_EQ(clear.error, c.error);
    EXPECT_EQ(Records(session.get(), c.channel), c.recordsAfter);
  }
}

}  // namespace
}  // namespace evtsim_test
