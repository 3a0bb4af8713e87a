// Log statistics, clearing a log and the log files the state describes.
#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

// Reads the fields as UTC and packs the FILETIME into one 64-bit count of 100 ns units, the form
// FileTimeVal holds, so expected values compare directly with EVT_VARIANT results.
ULONGLONG Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME st = {};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Same packing as Utc, applied to FILETIMEs that the file system reports.
ULONGLONG AsNumber(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// Every row built with Row in this file follows this column order position by position; a new
// column needs a value in each row.
const char kLogHeader[] = "name\trecords\toldest\tfileSize\tfileCreated\tfileModified\tretention\tmaxSize\tlogFilePath";

class StandInLogInfo : public StandInTest {};

TEST_F(StandInLogInfo, PropertiesTypesAndValues) {
  // fileModified serves as both last access and last write below; retention "0" and an empty
  // maxSize leave the log not full.
  UseState(Lines({kLogHeader, Row({"Stats", "1500", "42", "3000000", "2019-05-06T07:08:09Z", "2024-01-02T03:04:05Z",
                                   "0", "", "%EVTSIM_TEST_DIR%\\\\Stats.evtx"})}));
  // The row is named "Stats"; opening "stats" shows that names match without regard to case.
  EvtHandle log = OpenLogOf(L"stats");
  ASSERT_TRUE(log) << GetLastError();
  struct Case {
    DWORD id;
    DWORD type;
    ULONGLONG value;
  };
  const Case cases[] = {
      {EvtLogCreationTime, EvtVarTypeFileTime, Utc(2019, 5, 6, 7, 8, 9)},
      {EvtLogLastAccessTime, EvtVarTypeFileTime, Utc(2024, 1, 2, 3, 4, 5)},
      {EvtLogLastWriteTime, EvtVarTypeFileTime, Utc(2024, 1, 2, 3, 4, 5)},
      {EvtLogFileSize, EvtVarTypeUInt64, 3000000},
      {EvtLogAttributes, EvtVarTypeUInt32, 0x20},
      {EvtLogNumberOfLogRecords, EvtVarTypeUInt64, 1500},
      {EvtLogOldestRecordNumber, EvtVarTypeUInt64, 42},
      {EvtLogFull, EvtVarTypeBoolean, 0},
  };
  // There is one case per id from EvtLogCreationTime through EvtLogFull, and each must fill
  // exactly one EVT_VARIANT.
  for (const Case& c : cases) {
    Property p = LogProperty(log.get(), c.id);
    ASSERT_TRUE(p.outcome.ok) << "property " << c.id << " error " << p.outcome.error;
    EXPECT_EQ(p.used, sizeof(EVT_VARIANT)) << "property " << c.id;
    EXPECT_EQ(p.value().Type, c.type) << "property " << c.id;
    EXPECT_EQ(p.value().Count, kUntouchedCount) << "property " << c.id;
    // Picks the union member that matches the expected type and widens UInt32 and Boolean so they
    // compare with the 64-bit expected value.
    ULONGLONG value = c.type == EvtVarTypeUInt32 ? p.value().UInt32Val
                      : c.type == EvtVarTypeBoolean ? static_cast<ULONGLONG>(p.value().BooleanVal)
                                                    : p.value().UInt64Val;
    EXPECT_EQ(value, c.value) << "property " << c.id;
  }
  // 8 is one past EvtLogFull, the last id in the table above, so the call rejects it instead of
  // reading it.
  Property beyond = LogProperty(log.get(), 8);
  EXPECT_EQ(beyond.outcome.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The buffer is one byte short of a variant, so the call must refuse, report the full size in
  // used and leave the first byte at kFill, writing nothing.
  Property small = LogProperty(log.get(), EvtLogFileSize, sizeof(EVT_VARIANT) - 1);
  EXPECT_EQ(small.outcome.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small.used, sizeof(EVT_VARIANT));
  EXPECT_EQ(small.buffer[0], kFill);
}

TEST_F(StandInLogInfo, FullWhenRetainedAndAtLeastTheMaximumSize) {
  struct Case {
    const char* retention;
    const char* fileSize;
    const char* maxSize;
    BOOL full;
  };
  // A log is full only with retention "1" and fileSize at least maxSize: 1052672 and 9000000
  // against 1052672 are full, and 1052671 is one short. "-" or empty sizes and an empty maxSize
  // never are, while "0" against "0" counts since 0 >= 0.
  const Case cases[] = {
      {"1", "1052672", "1052672", TRUE},  {"1", "9000000", "1052672", TRUE}, {"1", "1052671", "1052672", FALSE},
      {"0", "9000000", "1052672", FALSE}, {"1", "-", "1052672", FALSE},      {"1", "", "", FALSE},
      {"1", "70000", "", FALSE},          {"1", "0", "0", TRUE},
  };
  for (const Case& c : cases) {
    std::string label = std::string("retention ") + c.retention + " size " + c.fileSize + " max " + c.maxSize;
    // Each case replaces the whole state with one row, so no case sees the values of another.
    UseState(Lines({kLogHeader, Row({"F", "1", "1", c.fileSize, "", "", c.retention, c.maxSize, ""})}));
    EvtHandle log = OpenLogOf(L"F");
    ASSERT_TRUE(log) << label;
    Property p = LogProperty(log.get(), EvtLogFull);
    EXPECT_EQ(p.value().Type, static_cast<DWORD>(EvtVarTypeBoolean)) << label;
    EXPECT_EQ(p.value().BooleanVal, c.full) << label;
  }
}

TEST_F(StandInLogInfo, WithoutFileSizeIsZeroAndTimesAreZero) {
  // fileSize "-" and empty time columns give every size and time as 0, still in their usual types.
  UseState(Lines({kLogHeader, Row({"NoFile", "5", "1", "-", "", "", "", "", ""})}));
  EvtHandle log = OpenLogOf(L"NoFile");
  ASSERT_TRUE(log);
  EXPECT_EQ(LogProperty(log.get(), EvtLogFileSize).value().UInt64Val, 0u);
  EXPECT_EQ(LogProperty(log.get(), EvtLogCreationTime).value().FileTimeVal, 0u);
  EXPECT_EQ(LogProperty(log.get(), EvtLogLastWriteTime).value().FileTimeVal, 0u);
}

// A remote computer without a reachable share has no files anywhere: its
// service still reports the times and sizes of the state.
TEST_F(StandInLogInfo, RemoteLogWithoutFilesReportsTheStateValues) {
  UseState(Lines({"computer\tshare\tname\trecords\toldest\tfileSize\tfileCreated\tfileModified\tlogFilePath",
                  Row({"NoShare", "0", "*"}),
                  Row({"NoShare", "", "Dated", "9", "2", "5000000", "2019-05-06T07:08:09Z", "2024-01-02T03:04:05Z",
                       "D:\\\\Logs\\\\Dated.evtx"}),
                  Row({"NoShare", "", "Undated", "9", "2", "70000", "", "", "D:\\\\Logs\\\\Undated.evtx"}),
                  Row({"NoShare", "", "NoFile", "9", "2", "-", "", "", ""})}));
  EvtHandle session(OpenSessionTo(L"noshare"));
  struct Case {
    const wchar_t* channel;
    ULONGLONG created, modified, size;
  };
  // Times come from the state row where it has them; Undated has a size but no times, and NoFile
  // has neither.
  const Case cases[] = {
      {L"Dated", Utc(2019, 5, 6, 7, 8, 9), Utc(2024, 1, 2, 3, 4, 5), 5000000},
      {L"Undated", 0, 0, 70000},  // no file whose times could stand in
      {L"NoFile", 0, 0, 0},
  };
  // For each channel all three properties keep their FileTime and UInt64 types even when their
  // values are zero.
  for (const Case& c : cases) {
    EvtHandle log = OpenLogOf(c.channel, session.get());
    ASSERT_TRUE(log) << ToUtf8(c.channel) << " " << GetLastError();
    const Property created = LogProperty(log.get(), EvtLogCreationTime);
    const Property modified = LogProperty(log.get(), EvtLogLastWriteTime);
    const Property size = LogProperty(log.get(), EvtLogFileSize);
    EXPECT_EQ(created.value().Type, static_cast<DWORD>(EvtVarTypeFileTime)) << ToUtf8(c.channel);
    EXPECT_EQ(modified.value().Type, static_cast<DWORD>(EvtVarTypeFileTime)) << ToUtf8(c.channel);
    EXPECT_EQ(size.value().Type, static_cast<DWORD>(EvtVarTypeUInt64)) << ToUtf8(c.channel);
    EXPECT_EQ(created.value().FileTimeVal, c.created) << ToUtf8(c.channel);
    EXPECT_EQ(modified.value().FileTimeVal, c.modified) << ToUtf8(c.channel);
    EXPECT_EQ(size.value().UInt64Val, c.size) << ToUtf8(c.channel);
  }
}

TEST_F(StandInLogInfo, TimesNotInTheStateAreTheFilesOwn) {
  // The time columns are empty, so the only source of times is the file that CreateLogFiles makes.
  UseState(Lines({kLogHeader, Row({"Made", "5", "1", "4096", "", "", "", "", "%EVTSIM_TEST_DIR%\\\\Made.evtx"})}));
  ASSERT_TRUE(Api().CreateLogFiles()) << GetLastError();
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Reads the real times of the file just made; the log must report exactly these values.
  ASSERT_TRUE(GetFileAttributesExW((Folder() + L"\\Made.evtx").c_str(), GetFileExInfoStandard, &data));
  EvtHandle log = OpenLogOf(L"Made");
  ASSERT_TRUE(log);
  EXPECT_EQ(LogProperty(log.get(), EvtLogCreationTime).value().FileTimeVal, AsNumber(data.ftCreationTime));
  EXPECT_EQ(LogProperty(log.get(), EvtLogLastWriteTime).value().FileTimeVal, AsNumber(data.ftLastWriteTime));
  // Keeps the comparisons above from passing on 0 == 0.
  EXPECT_NE(AsNumber(data.ftLastWriteTime), 0u);
}

TEST_F(StandInLogInfo, OpenLogFailures) {
  UseState(Lines({Row({"name", "records"}), Row({"Known", "1"})}));
  // "Known/Operational" fails even though "Known" exists, so the whole path must match; an empty
  // name counts as a missing channel, not a bad parameter.
  for (const wchar_t* name : {L"Unknown", L"Known/Operational", L""}) {
    Outcome outcome = CheckOpen(Api().OpenLog(nullptr, name, EvtOpenChannelPath));
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_EVT_CHANNEL_NOT_FOUND)) << ToUtf8(name);
  }
  EXPECT_EQ(CheckOpen(Api().OpenLog(nullptr, nullptr, EvtOpenChannelPath)).error,
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // "KNOWN" opens the "Known" channel because the match ignores case.
  EXPECT_TRUE(CheckOpen(Api().OpenLog(nullptr, L"KNOWN", EvtOpenChannelPath)).ok);
}

class StandInClear : public StandInTest {
 protected:
  // Writes the two-channel state and returns its path, which tests read back to see what a clear
  // rewrote; only the Busy record count varies.
  std::wstring UseBusyState(const char* records) {
    return UseState(Lines({kLogHeader,
                           Row({"Busy", records, "42", "1000000", "2019-05-06T07:08:09Z", "2020-01-01T00:00:00Z", "0",
                                "", "%EVTSIM_TEST_DIR%\\\\logs\\\\Busy.evtx"}),
                           Row({"Empty", "3", "1", "-", "", "", "", "", ""})}));
  }
  // Where the Busy row's logFilePath points, in the logs subfolder of the test folder.
  std::wstring LogFile() const { return Folder() + L"\\logs\\Busy.evtx"; }
};

TEST_F(StandInClear, EmptiesTheLogAndCutsTheFile) {
  std::wstring state = UseBusyState("1500");
  // Makes the 1000000-byte file that the Busy row describes, so the clear has a file to cut.
  ASSERT_TRUE(Api().CreateLogFiles()) << GetLastError();
  ASSERT_EQ(FileSize(LogFile()), 1000000);
  ASSERT_TRUE(Check(Api().ClearLog(nullptr, L"busy", nullptr, 0)).ok) << GetLastError();
  EXPECT_EQ(FileSize(LogFile()), 69632);
  EvtHandle log = OpenLogOf(L"Busy");
  ASSERT_TRUE(log);
  EXPECT_EQ(LogProperty(log.get(), EvtLogNumberOfLogRecords).value().UInt64Val, 0u);
  EXPECT_EQ(LogProperty(log.get(), EvtLogOldestRecordNumber).value().UInt64Val, 0u);
  EXPECT_EQ(LogProperty(log.get(), EvtLogFileSize).value().UInt64Val, 69632u);
  // The clear keeps the creation time from the state but moves the last write past the state's
  // 2020-01-01 value.
  EXPECT_EQ(LogProperty(log.get(), EvtLogCreationTime).value().FileTimeVal, Utc(2019, 5, 6, 7, 8, 9));
  EXPECT_GT(LogProperty(log.get(), EvtLogLastWriteTime).value().FileTimeVal, Utc(2020, 1, 1, 0, 0, 0));
  std::string text = ReadFileBytes(state);
  // Records and oldest drop to 0 and fileSize becomes 69632 while fileCreated stays; the search
  // stops before fileModified because that column now holds the time of the clear.
  EXPECT_NE(text.find("Busy\t0\t0\t69632\t2019-05-06T07:08:09Z\t"), std::string::npos) << text;
  // The other channel is untouched.
  EXPECT_NE(text.find(Row({"Empty", "3", "1", "-", "", "", "", "", ""})), std::string::npos) << text;
}

TEST_F(StandInClear, LogWithoutFileKeepsHavingNone) {
  std::wstring state = UseBusyState("1500");
  // No CreateLogFiles here, and Empty has fileSize "-".
  ASSERT_TRUE(Check(Api().ClearLog(nullptr, L"Empty", nullptr, 0)).ok) << GetLastError();
  EvtHandle log = OpenLogOf(L"Empty");
  EXPECT_EQ(LogProperty(log.get(), EvtLogNumberOfLogRecords).value().UInt64Val, 0u);
  EXPECT_EQ(LogProperty(log.get(), EvtLogFileSize).value().UInt64Val, 0u);
  // Records and oldest become 0 and the "-" stays, so the clear invents no file size.
  EXPECT_NE(ReadFileBytes(state).find(Row({"Empty", "0", "0", "-", "", "", "", "", ""})), std::string::npos);
}

TEST_F(StandInClear, BackupCopyIsMadeFirstAndNeverOverwritten) {
  UseBusyState("1500");
  ASSERT_TRUE(Api().CreateLogFiles());
  std::wstring backup = Folder() + L"\\backup.evtx";
  ASSERT_TRUE(Check(Api().ClearLog(nullptr, L"Busy", backup.c_str(), 0)).ok) << GetLastError();
  // The backup holds the full 1000000 bytes, so it was taken before the log file was cut.
  EXPECT_EQ(FileSize(backup), 1000000);
  EXPECT_EQ(FileSize(LogFile()), 69632);

  // A fresh state with 7 records and a file restored to full size, while the backup from the first
  // clear still exists.
  UseBusyState("7");
  ASSERT_TRUE(Api().CreateLogFiles());
  Outcome again = Check(Api().ClearLog(nullptr, L"Busy", backup.c_str(), 0));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EvtHandle log = OpenLogOf(L"Busy");
  // A refused backup stops the whole clear: the record count and the file size stay as they were.
  EXPECT_EQ(LogProperty(log.get(), EvtLogNumberOfLogRecords).value().UInt64Val, 7u) << "nothing was cleared";
  EXPECT_EQ(FileSize(LogFile()), 1000000);
}

TEST_F(StandInClear, UnknownChannelOrNoPath) {
  UseBusyState("1");
  // An unknown name and a null name fail with different errors.
  EXPECT_EQ(Check(Api().ClearLog(nullptr, L"Nope", nullptr, 0)).error, static_cast<DWORD>(ERROR_EVT_CHANNEL_NOT_FOUND));
  EXPECT_EQ(Check(Api().ClearLog(nullptr, nullptr, nullptr, 0)).error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

class StandInLogFiles : public StandInTest {};

TEST_F(StandInLogFiles, CreatesEveryDescribedFileWithSizeAndTime) {
  // A file in the same folder that no row describes; it must come through CreateLogFiles
  // unchanged.
  std::wstring other = Folder() + L"\\deep\\other.txt";
  CreateDirectoryW((Folder() + L"\\deep").c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(other, "not described"));
  // An existing Shrinks.evtx of 5000 bytes, larger than the 100 its row asks for.
  ASSERT_TRUE(WriteFileBytes(Folder() + L"\\deep\\Shrinks.evtx", std::string(5000, 'x')));
  // Big goes into deep\er, which does not exist yet, and is 5000000000 bytes, more than 32 bits
  // hold; None has fileSize "-".
  UseState(Lines({kLogHeader,
                  Row({"Big", "1", "1", "5000000000", "", "2023-03-04T05:06:07Z", "", "",
                       "%EVTSIM_TEST_DIR%\\\\deep\\\\er\\\\Big.evtx"}),
                  Row({"Shrinks", "1", "1", "100", "", "", "", "", "%EVTSIM_TEST_DIR%\\\\deep\\\\Shrinks.evtx"}),
                  Row({"None", "1", "1", "-", "", "", "", "", "%EVTSIM_TEST_DIR%\\\\deep\\\\None.evtx"})}));
  ASSERT_TRUE(Api().CreateLogFiles()) << GetLastError();

  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((Folder() + L"\\deep\\er\\Big.evtx").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  // Joins the high and low halves of the size; the high half is nonzero for 5000000000.
  EXPECT_EQ((static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow, 5000000000ULL);
  // The last write time comes from the fileModified column.
  EXPECT_EQ(AsNumber(entry.ftLastWriteTime), Utc(2023, 3, 4, 5, 6, 7));
  EXPECT_EQ(FileSize(Folder() + L"\\deep\\Shrinks.evtx"), 100);
  // None gets no file, so FileSize is expected to give -1.
  EXPECT_EQ(FileSize(Folder() + L"\\deep\\None.evtx"), -1);
  EXPECT_EQ(ReadFileBytes(other), "not described");
}

}  // namespace
}  // namespace evtsim_test
