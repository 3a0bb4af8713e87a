// Run by test_remote_backup.py through tools/wine-run --state: a backup target
// given with a remote session is a path on that computer, so it lands on its
// administrative share, never on this computer.
#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t value[1024];
  DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length && length < 1024 ? std::wstring(value, length) : std::wstring();
}

ULONGLONG Records(EVT_HANDLE session, const wchar_t* channel) {
  EvtHandle log = OpenLogOf(channel, session);
  return log ? LogProperty(log.get(), EvtLogNumberOfLogRecords).value().UInt64Val : ~0ULL;
}

TEST(RunnerBackup, RemoteTargetIsOnThatComputer) {
  std::wstring remote = Variable(L"EVTSIM_BACKUP_REMOTE");
  if (remote.empty()) GTEST_SKIP() << "runs only under tools/wine-run --state from its script";
  EvtHandle session(OpenSessionTo(remote.c_str()));
  ASSERT_TRUE(session) << GetLastError();

  struct Case {
    const wchar_t* channel;
    const wchar_t* target;
    DWORD error;
    ULONGLONG recordsAfter;
  };
  const Case cases[] = {
      {L"Remote-Kept", L"D:\\Backups\\Kept.evtx", 0, 0},
      {L"Remote-Other", L"D:\\Backups\\Kept.evtx", ERROR_ALREADY_EXISTS, 7},
      {L"Remote-Other", L"D:\\NoSuchFolder\\Other.evtx", ERROR_PATH_NOT_FOUND, 7},
      {L"Remote-Empty", L"C:\\Backups\\Empty.evtx", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.channel) + L" -> " + c.target));
    Outcome clear = Check(Api().ClearLog(session.get(), c.channel, c.target, 0));
    EXPECT_EQ(clear.ok, c.error == 0);
    EXPECT_EQ(clear.error, c.error);
    EXPECT_EQ(Records(session.get(), c.channel), c.recordsAfter);
  }
}

}  // namespace
}  // namespace evtsim_test
