// Shared pieces of the stand-in Event Log service tests: the library bound
// from the system folder by name (as the program binds it), state files in a
// temporary folder, and small handle and value helpers.
#pragma once

#include <windows.h>
#include <winevt.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/text.h"

namespace evtsim_test {

struct EventLogFunctions {
  HMODULE module = nullptr;
  decltype(&EvtOpenSession) OpenSession = nullptr;
  decltype(&EvtClose) Close = nullptr;
  decltype(&EvtOpenChannelEnum) OpenChannelEnum = nullptr;
  decltype(&EvtNextChannelPath) NextChannelPath = nullptr;
  decltype(&EvtOpenChannelConfig) OpenChannelConfig = nullptr;
  decltype(&EvtGetChannelConfigProperty) GetChannelConfigProperty = nullptr;
  decltype(&EvtSetChannelConfigProperty) SetChannelConfigProperty = nullptr;
  decltype(&EvtSaveChannelConfig) SaveChannelConfig = nullptr;
  decltype(&EvtOpenLog) OpenLog = nullptr;
  decltype(&EvtGetLogInfo) GetLogInfo = nullptr;
  decltype(&EvtClearLog) ClearLog = nullptr;
  decltype(&EvtQuery) Query = nullptr;
  decltype(&EvtNext) Next = nullptr;
  decltype(&EvtCreateRenderContext) CreateRenderContext = nullptr;
  decltype(&EvtRender) Render = nullptr;
  BOOL(WINAPI* CreateLogFiles)() = nullptr;
};

// Loaded once; fails the calling test when the library or a name is missing.
const EventLogFunctions& Api();

// Closes an Event Log handle when it goes out of scope.
class EvtHandle {
 public:
  EvtHandle() = default;
  explicit EvtHandle(EVT_HANDLE h) : h_(h) {}
  ~EvtHandle() { Reset(); }
  EvtHandle(const EvtHandle&) = delete;
  EvtHandle& operator=(const EvtHandle&) = delete;
  EvtHandle(EvtHandle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
  EVT_HANDLE get() const { return h_; }
  EVT_HANDLE release() {
    EVT_HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void Reset() {
    if (h_) Api().Close(h_);
    h_ = nullptr;
  }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  EVT_HANDLE h_ = nullptr;
};

// The outcome of one call: 0 on success, else the thread's last error.
struct Outcome {
  bool ok;
  DWORD error;
};
Outcome Check(BOOL result);
// For calls that return a handle; a handle that did open is closed.
Outcome CheckOpen(EVT_HANDLE result);

// One state file row: fields joined by tabs.
std::string Row(std::initializer_list<const char*> fields);
std::string Lines(std::initializer_list<std::string> rows);

// Each test gets a fresh folder, named in %EVTSIM_TEST_DIR% so state files can
// put log files into it, and its own state files in it.
class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes a new state file and points EVTSIM_STATE at it; returns its path.
  std::wstring UseState(const std::string& content);
  const std::wstring& Folder() const { return folder_; }

 private:
  std::wstring folder_;
  int stateCount_ = 0;
};

EVT_HANDLE OpenSessionTo(const wchar_t* server);
EvtHandle OpenConfig(const wchar_t* channel, EVT_HANDLE session = nullptr);
EvtHandle OpenLogOf(const wchar_t* channel, EVT_HANDLE session = nullptr);
std::vector<std::wstring> ChannelNames(EVT_HANDLE session = nullptr);

// One property read into a 4096-byte buffer whose bytes start as 0xCD.
struct Property {
  Outcome outcome;
  DWORD used;
  std::vector<BYTE> buffer;
  const EVT_VARIANT& value() const { return *reinterpret_cast<const EVT_VARIANT*>(buffer.data()); }
};
Property ConfigProperty(EVT_HANDLE config, DWORD id, DWORD size = 4096);
Property LogProperty(EVT_HANDLE log, DWORD id, DWORD size = sizeof(EVT_VARIANT));

Outcome SetBoolean(EVT_HANDLE config, DWORD id, BOOL value);
Outcome SetUInt64(EVT_HANDLE config, DWORD id, ULONGLONG value);
Outcome SetString(EVT_HANDLE config, DWORD id, const wchar_t* value);

// Runs this test program again with the arguments as a second client.
DWORD RunSecondProcess(const std::wstring& arguments);

const BYTE kFill = 0xCD;
const DWORD kUntouchedCount = 0xCDCDCDCD;

}  // namespace evtsim_test
