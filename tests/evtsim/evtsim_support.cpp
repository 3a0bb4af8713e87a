/*
 * Binds the event log functions of wevtapi.dll from the system folder by export name, once per
 * process, including the extra EvtSimCreateLogFiles export. Small wrappers turn a call's result
 * and the thread's last error into an Outcome. StandInTest gives each test an empty folder named
 * after it and announced in EVTSIM_TEST_DIR. UseState writes tab-separated state built with Row
 * and Lines and points EVTSIM_STATE at the newest file. A namespace-scope object reads the command
 * line during static initialization, so RunSecondProcess can start this same program as a second
 * client that runs one operation and exits with its result.
 */
#include "tests/evtsim/evtsim_support.h"

#include <string.h>

namespace evtsim_test {

namespace {

// GetProcAddress returns null for a missing name, which leaves that slot null. The cast through
// void* turns its FARPROC into the slot's function pointer type.
template <typename T>
void Bind(HMODULE module, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

EventLogFunctions LoadFunctions() {
  EventLogFunctions f;
  // LOAD_LIBRARY_SEARCH_SYSTEM32 searches only the system folder, so a copy beside the test
  // program is not picked up. On failure every slot stays null and StandInTest::SetUp stops the
  // test.
  f.module = LoadLibraryExW(L"wevtapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!f.module) return f;
  Bind(f.module, "EvtOpenSession", &f.OpenSession);
  Bind(f.module, "EvtClose", &f.Close);
  Bind(f.module, "EvtOpenChannelEnum", &f.OpenChannelEnum);
  Bind(f.module, "EvtNextChannelPath", &f.NextChannelPath);
  Bind(f.module, "EvtOpenChannelConfig", &f.OpenChannelConfig);
  Bind(f.module, "EvtGetChannelConfigProperty", &f.GetChannelConfigProperty);
  Bind(f.module, "EvtSetChannelConfigProperty", &f.SetChannelConfigProperty);
  Bind(f.module, "EvtSaveChannelConfig", &f.SaveChannelConfig);
  Bind(f.module, "EvtOpenLog", &f.OpenLog);
  Bind(f.module, "EvtGetLogInfo", &f.GetLogInfo);
  Bind(f.module, "EvtClearLog", &f.ClearLog);
  Bind(f.module, "EvtQuery", &f.Query);
  Bind(f.module, "EvtNext", &f.Next);
  Bind(f.module, "EvtCreateRenderContext", &f.CreateRenderContext);
  Bind(f.module, "EvtRender", &f.Render);
  Bind(f.module, "EvtSimCreateLogFiles", &f.CreateLogFiles);
  return f;
}

}  // namespace

const EventLogFunctions& Api() {
  // A function-local static is built once, on first use, and C++ makes that first initialization
  // thread-safe.
  static const EventLogFunctions functions = LoadFunctions();
  return functions;
}

Outcome Check(BOOL result) {
  // Read before anything else can overwrite the thread's last error. On success the reported error
  // is 0, whatever the last error holds.
  DWORD error = GetLastError();
  return Outcome{result != FALSE, result ? 0 : error};
}

Outcome CheckOpen(EVT_HANDLE result) {
  // The error is taken before Close, which may change it. An opened handle is closed so that
  // probing tests leak nothing.
  DWORD error = GetLastError();
  if (result) Api().Close(result);
  return Outcome{result != nullptr, result ? 0 : error};
}

// Empty fields still get their tab, e.g. Row({"Zeta", "", ""}) gives "Zeta\t\t", so columns keep
// their places.
std::string Row(std::initializer_list<const char*> fields) {
  std::string row;
  bool first = true;
  for (const char* field : fields) {
    if (!first) row += '\t';
    row += field;
    first = false;
  }
  return row;
}

std::string Lines(std::initializer_list<std::string> rows) {
  std::string text;
  // Every row ends with a newline, the last one too.
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// Builds %TEMP%evtsim-<process id>\<suite>-<test>; GetTempPathW already ends in a backslash. The
// process id keeps simultaneous runs apart. The shared base folder usually exists already, so its
// CreateDirectoryW result is ignored.
void StandInTest::SetUp() {
  // A fatal failure in SetUp makes gtest skip the test body.
  ASSERT_NE(Api().module, nullptr) << "wevtapi.dll did not load from the system folder: " << GetLastError();
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  std::wstring base = std::wstring(temp) + L"evtsim-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(base.c_str(), nullptr);
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Characters that would add folder levels or are not allowed in a folder name become '-'.
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') c = '-';
  }
  folder_ = base + L"\\" + FromUtf8(name);
  // Leftovers from an earlier run with the same process id and test name are removed first,
  // because CreateDirectoryW fails on an existing folder.
  RemoveTree(folder_);
  ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr)) << GetLastError();
  SetEnvironmentVariableW(L"EVTSIM_TEST_DIR", folder_.c_str());
}

void StandInTest::TearDown() {
  // Cleared so the next test sees neither this test's state nor its folder. folder_ is empty only
  // if SetUp stopped before setting it.
  SetEnvironmentVariableW(L"EVTSIM_STATE", nullptr);
  SetEnvironmentVariableW(L"EVTSIM_TEST_DIR", nullptr);
  if (!folder_.empty()) RemoveTree(folder_);
}

std::wstring StandInTest::UseState(const std::string& content) {
  // A new name each time: a rewrite within one clock tick could keep size and time.
  std::wstring path = folder_ + L"\\state-" + std::to_wstring(++stateCount_) + L".tsv";
  EXPECT_TRUE(WriteFileBytes(path, content));
  SetEnvironmentVariableW(L"EVTSIM_STATE", path.c_str());
  return path;
}

EVT_HANDLE OpenSessionTo(const wchar_t* server) {
  EVT_RPC_LOGIN login = {const_cast<LPWSTR>(server), nullptr, nullptr, nullptr, EvtRpcLoginAuthDefault};
  return Api().OpenSession(EvtRpcLogin, &login, 0, 0);
}

EvtHandle OpenConfig(const wchar_t* channel, EVT_HANDLE session) {
  return EvtHandle(Api().OpenChannelConfig(session, channel, 0));
}

EvtHandle OpenLogOf(const wchar_t* channel, EVT_HANDLE session) {
  return EvtHandle(Api().OpenLog(session, channel, EvtOpenChannelPath));
}

// Returns the paths of one computer, the local one for a null session. The list ends at the first
// failing call, whether that is ERROR_NO_MORE_ITEMS or an injected error, and it is empty if the
// enumeration does not open.
std::vector<std::wstring> ChannelNames(EVT_HANDLE session) {
  std::vector<std::wstring> names;
  EvtHandle channels(Api().OpenChannelEnum(session, 0));
  if (!channels) return names;
  wchar_t buffer[4096] = {};
  DWORD used = 0;
  while (Api().NextChannelPath(channels.get(), 4095, buffer, &used)) names.push_back(buffer);
  return names;
}

// The buffer is always 4096 bytes and starts as kFill, so a test can see whether the call wrote
// anything. A smaller size tests short buffers, but size must not exceed 4096.
Property ConfigProperty(EVT_HANDLE config, DWORD id, DWORD size) {
  Property p;
  p.buffer.assign(4096, kFill);
  p.used = 0;
  BOOL ok = Api().GetChannelConfigProperty(config, static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(id), 0, size,
                                           reinterpret_cast<PEVT_VARIANT>(p.buffer.data()), &p.used);
  p.outcome = Check(ok);
  return p;
}

Property LogProperty(EVT_HANDLE log, DWORD id, DWORD size) {
  Property p;
  p.buffer.assign(4096, kFill);
  p.used = 0;
  BOOL ok = Api().GetLogInfo(log, static_cast<EVT_LOG_PROPERTY_ID>(id), size,
                             reinterpret_cast<PEVT_VARIANT>(p.buffer.data()), &p.used);
  p.outcome = Check(ok);
  return p;
}

Outcome SetBoolean(EVT_HANDLE config, DWORD id, BOOL value) {
  // Zeroed first, so only the value and Type are set and Count stays 0.
  EVT_VARIANT v = {};
  v.BooleanVal = value;
  v.Type = EvtVarTypeBoolean;
  return Check(Api().SetChannelConfigProperty(config, static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(id), 0, &v));
}

Outcome SetUInt64(EVT_HANDLE config, DWORD id, ULONGLONG value) {
  EVT_VARIANT v = {};
  v.UInt64Val = value;
  v.Type = EvtVarTypeUInt64;
  return Check(Api().SetChannelConfigProperty(config, static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(id), 0, &v));
}

Outcome SetString(EVT_HANDLE config, DWORD id, const wchar_t* value) {
  EVT_VARIANT v = {};
  v.StringVal = value;
  v.Type = EvtVarTypeString;
  return Check(Api().SetChannelConfigProperty(config, static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(id), 0, &v));
}

// Starts this program with " --evtsim-second " and the arguments, read by SecondProcessMode as
// OPERATION CHANNEL. The null environment passes on this process's environment, EVTSIM_STATE
// included. It waits without limit and returns the exit code, or ~0u when the process cannot
// start.
DWORD RunSecondProcess(const std::wstring& arguments) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --evtsim-second " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets the string's own writable buffer.
  if (!CreateProcessW(exe, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return ~0u;
  WaitForSingleObject(process.hProcess, INFINITE);
  // Stays ~0u if GetExitCodeProcess fails.
  DWORD code = ~0u;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

namespace {

// The second process: "--evtsim-second OPERATION CHANNEL", the state from the
// inherited EVTSIM_STATE. Exit code: 1000 + the value read, 0 after a change,
// else the error code.
DWORD SecondProcess(const std::wstring& operation, const std::wstring& channel) {
  const EventLogFunctions& api = Api();
  // Distinct exit codes mark a missing function here and an unknown operation below, apart from
  // real error codes.
  if (!api.OpenChannelConfig) return 0xEEEE;
  EVT_HANDLE config = api.OpenChannelConfig(nullptr, channel.c_str(), 0);
  if (!config) return GetLastError();
  DWORD result = 0;
  if (operation == L"enabled") {
    EVT_VARIANT value[8] = {};
    DWORD used = 0;
    // The value is read into room for eight variants, and the exit code is 1000 plus BooleanVal,
    // e.g. 1001 when enabled.
    if (!api.GetChannelConfigProperty(config, EvtChannelConfigEnabled, 0, sizeof(value), value, &used))
      result = GetLastError();
    else
      result = 1000 + static_cast<DWORD>(value[0].BooleanVal);
  } else if (operation == L"disable") {
    EVT_VARIANT value = {};
    value.Type = EvtVarTypeBoolean;
    value.BooleanVal = FALSE;
    // Saving runs only after the set succeeded, and the error returned is that of whichever call
    // failed.
    if (!api.SetChannelConfigProperty(config, EvtChannelConfigEnabled, 0, &value) ||
        !api.SaveChannelConfig(config, 0))
      result = GetLastError();
  } else {
    result = 0xEEEF;
  }
  api.Close(config);
  return result;
}

// g_secondProcessMode is built during static initialization, before main. In a second process
// ExitProcess ends the program before any test starts; in a normal run the marker is absent and
// the constructor returns.
struct SecondProcessMode {
  SecondProcessMode() {
    std::wstring line = GetCommandLineW();
    const std::wstring marker = L" --evtsim-second ";
    size_t at = line.find(marker);
    if (at == std::wstring::npos) return;
    std::wstring rest = line.substr(at + marker.size());
    // The operation ends at the first space and the channel is everything after it. With no space
    // the process exits with 0xEEED.
    size_t space = rest.find(L' ');
    if (space == std::wstring::npos) ExitProcess(0xEEED);
    ExitProcess(SecondProcess(rest.substr(0, space), rest.substr(space + 1)));
  }
} g_secondProcessMode;

}  // namespace

}  // namespace evtsim_test
