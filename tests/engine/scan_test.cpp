// The channel scan against the stand-in service: what one scan reads and how
// later scans merge into the items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "report/ui/report_list.h"
#include "channels/channel_scan.h"
#include "channels/log_file_lookup.h"
#include "channels/event_log_api.h"
#include "settings/app_settings.h"
#include "tests/support/list_window.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

// The members are built in declaration order, and this order relies on it: report_ takes
// settings_'s address, and list_ is built over report_.
class ScanTest : public ::testing::Test {
protected:
    ScanTest() : folder_(L"scan") { report_.Init(); }

    // Writes the service state for rows and scans it into report_. A failed ASSERT returns from
    // this helper only.
    void Scan(const std::vector<ChannelSpec>& rows)
    {
        ASSERT_TRUE(UseState(folder_, rows));
        report_.ScanChannels(session_);
    }

    // A linear search by exact, case-sensitive comparison; it returns -1 when no item has the
    // name.
    int IndexOf(const wchar_t* name)
    {
        for (int i = 0; i < report_.ItemCount(); ++i)
            if (wcscmp(report_.ChannelAt(i)->name, name) == 0)
                return i;
        return -1;
    }

    // text may point into buffer, so it is copied into the returned wstring before buffer goes out
    // of scope.
    std::wstring Cell(int index, int column)
    {
        wchar_t buffer[kReportTextChars];
        const wchar_t* text = report_.CellText(report_.ItemAt(index), column, buffer);
        return text;
    }

    std::wstring LogPath(const wchar_t* file) { return folder_.File(file); }

    AppSettings settings_;
    TestFolder folder_;
    ChannelReport report_{&settings_};
    ReportList list_{report_};
    EventLogSession session_;
};

// The other fields keep ChannelSpec's defaults. Application below, which sets no enabled field,
// comes out enabled.
ChannelSpec Named(const wchar_t* name)
{
    ChannelSpec spec;
    spec.name = name;
    return spec;
}

TEST_F(ScanTest, FirstScanAddsEveryChannelInServiceOrderWithItsValues)
{
    ChannelSpec application = Named(L"Application");
    application.classic = L"1";
    application.type = L"0";
    // The maximum of 20971520 bytes (20 × 1048576) equals the file size below, which is the
    // boundary case for reachedMaxSize.
    application.maxSize = L"20971520";
    application.logFilePath = LogPath(L"Application.evtx");
    application.records = L"15234";
    application.oldest = L"1";
    application.fileSize = L"20971520";
    application.fileCreated = L"2024-02-03T09:14:00Z";
    application.fileModified = L"2024-11-27T16:42:10Z";

    ChannelSpec operational = Named(L"Microsoft-Windows-Foo/Operational");
    operational.enabled = L"0";
    operational.isolation = L"2";
    operational.publisher = L"Microsoft-Windows-Foo";
    operational.retention = L"1";
    operational.autoBackup = L"1";
    operational.logFilePath = LogPath(L"Foo.evtx");
    operational.records = L"7";
    operational.oldest = L"3";
    operational.fileSize = L"69632";

    ChannelSpec analytic = Named(L"Zeta/Analytic");
    analytic.type = L"2";  // enabled: its log cannot be read

    Scan({application, operational, analytic});

    ASSERT_EQ(report_.ItemCount(), 3);
    EXPECT_STREQ(report_.ChannelAt(0)->name, L"Application");
    EXPECT_STREQ(report_.ChannelAt(1)->name, L"Microsoft-Windows-Foo/Operational");
    EXPECT_STREQ(report_.ChannelAt(2)->name, L"Zeta/Analytic");
    // Every newly added item starts with no flags, image -1 and its configuration read.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(report_.ItemAt(i)->flags, 0);
        EXPECT_EQ(report_.ItemAt(i)->image, -1);
        EXPECT_EQ(report_.ChannelAt(i)->configRead, 1);
    }

    const ChannelRecord& a = *report_.ChannelAt(0);
    EXPECT_EQ(a.enabled, 1);
    EXPECT_EQ(a.classic, 1);
    EXPECT_EQ(a.channelType, 0u);
    EXPECT_EQ(a.maxSize, 20971520u);
    // The publisher is an empty string, not a null pointer, when the spec gives none; STREQ tells
    // the two apart.
    EXPECT_STREQ(a.publisher, L"");
    EXPECT_EQ(a.eventsCountPresent, 1);
    EXPECT_EQ(a.eventsCount, 15234u);
    EXPECT_EQ(a.oldestRecord, 1u);
    EXPECT_EQ(a.fileFound, 1);
    EXPECT_EQ(a.fileEntry.nFileSizeLow, 20971520u);
    const FILETIME modified = UtcTime(2024, 11, 27, 16, 42, 10);
    // (Creation times cannot be set on the Linux file systems Wine runs on.)
    EXPECT_EQ(CompareFileTime(&a.fileEntry.ftLastWriteTime, &modified), 0);
    EXPECT_EQ(a.reachedMaxSize, 1) << "a file of exactly the maximum size has reached it";
    EXPECT_STREQ(a.remoteFilePath, L"");

    const ChannelRecord& f = *report_.ChannelAt(1);
    EXPECT_EQ(f.enabled, 0);
    EXPECT_EQ(f.isolation, 2u);
    EXPECT_EQ(f.retention, 1);
    EXPECT_EQ(f.autoBackup, 1);
    EXPECT_STREQ(f.publisher, L"Microsoft-Windows-Foo");
    EXPECT_EQ(f.eventsCount, 7u);
    EXPECT_EQ(f.oldestRecord, 3u);
    EXPECT_EQ(f.reachedMaxSize, 0);
    // Image 1 is the one a disabled channel gets, and enabled is 0 here.
    EXPECT_EQ(report_.ItemImage(&f), 1);

    const ChannelRecord& z = *report_.ChannelAt(2);
    EXPECT_EQ(z.channelType, 2u);
    EXPECT_EQ(z.eventsCountPresent, 0) << "an enabled analytic log reports no counts";
    EXPECT_EQ(z.oldestRecordPresent, 0);
    EXPECT_EQ(z.fileFound, 0);
    EXPECT_EQ(z.reachedMaxSize, 0);
}

TEST_F(ScanTest, VanishedChannelKeepsItsSlotAndIsRevivedThere)
{
    Scan({Named(L"A"), Named(L"B"), Named(L"C")});
    // B is missing from the second scan, so its item is flagged vanished but keeps index 1.
    Scan({Named(L"A"), Named(L"C")});
    ASSERT_EQ(report_.ItemCount(), 3);
    EXPECT_TRUE(report_.ItemAt(1)->IsVanished());
    EXPECT_FALSE(report_.ItemAt(0)->IsVanished());
    EXPECT_FALSE(report_.ItemAt(2)->IsVanished());

    // Item indices follow first appearance, not the order of this scan: A, B and C keep indices 0
    // to 2 even though the service now lists them reversed.
    Scan({Named(L"D"), Named(L"C"), Named(L"B"), Named(L"A")});
    ASSERT_EQ(report_.ItemCount(), 4);
    EXPECT_EQ(IndexOf(L"B"), 1);
    EXPECT_EQ(report_.ItemAt(1)->flags, 0);
    EXPECT_EQ(IndexOf(L"D"), 3) << "new channels are appended, never put in a vanished slot";
}

TEST_F(ScanTest, NamesDifferingOnlyInCaseShareOneItemAndTheLaterWins)
{
    // The service itself answers both names from one channel, so the name
    // shows which reading was merged last.
    Scan({Named(L"Setup"), Named(L"SETUP"), Named(L"Other")});
    // Setup and SETUP form one item, so only two items exist after three names.
    ASSERT_EQ(report_.ItemCount(), 2);
    EXPECT_STREQ(report_.ChannelAt(0)->name, L"SETUP");
    EXPECT_STREQ(report_.ChannelAt(1)->name, L"Other");

    // Only A-Z fold: an accented capital is another channel.
    Scan({Named(L"setup"), Named(L"\u00C9v"), Named(L"\u00E9v")});
    // setup merges into item 0 and takes its name. Other is missing and vanishes at index 1. The
    // two accented names add items 2 and 3.
    ASSERT_EQ(report_.ItemCount(), 4);
    EXPECT_STREQ(report_.ChannelAt(0)->name, L"setup");
    EXPECT_TRUE(report_.ItemAt(1)->IsVanished());
}

TEST_F(ScanTest, LongNamesAreCutAt254CharactersAndMergeOnTheCutName)
{
    // 254 n's plus -first make 260 characters. The stored name keeps only the first 254, which is
    // the bare stem.
    const std::wstring stem(254, L'n');
    Scan({Named((stem + L"-first").c_str())});
    ASSERT_EQ(report_.ItemCount(), 1);
    EXPECT_EQ(wcslen(report_.ChannelAt(0)->name), 254u);
    EXPECT_EQ(report_.ChannelAt(0)->configRead, 1) << "the service is asked with the full path";

    // -second cuts to the same 254-character stem, so it merges into the existing item instead of
    // adding one. flags 0 shows that the item did not vanish.
    Scan({Named((stem + L"-second").c_str())});
    ASSERT_EQ(report_.ItemCount(), 1);
    EXPECT_EQ(report_.ItemAt(0)->flags, 0);
}

TEST_F(ScanTest, ChannelWhoseConfigurationCannotBeOpenedKeepsNameAndStatistics)
{
    ChannelSpec broken = Named(L"Broken/Operational");
    // The configuration cannot be opened, while the statistics in records and oldest can still be
    // read.
    broken.openConfigError = L"5";
    broken.type = L"1";
    broken.isolation = L"1";
    broken.publisher = L"Someone";
    broken.records = L"42";
    broken.oldest = L"9";
    Scan({broken});
    ASSERT_EQ(report_.ItemCount(), 1);
    const ChannelRecord& c = *report_.ChannelAt(0);
    EXPECT_STREQ(c.name, L"Broken/Operational");
    EXPECT_EQ(c.configRead, 0);
    EXPECT_EQ(c.eventsCountPresent, 1);
    EXPECT_EQ(c.eventsCount, 42u);
    EXPECT_EQ(report_.ItemImage(&c), 1) << "an unread channel shows the disabled image";

    // The configuration columns stay empty, and the publisher stays empty even though the spec
    // sets one. Channel type 1 still shows as Admin, isolation 1 as Application, and both counts
    // show.
    struct Case {
        int column;
        const wchar_t* text;
    } cases[] = {{kColPublisher, L""}, {kColEnabled, L""},        {kColClassic, L""},
                 {kColMaximumSize, L""}, {kColReachedMaximumSize, L""}, {kColChannelType, L"Admin"},
                 {kColChannelIsolation, L"Application"}, {kColEventsCount, L"42"}, {kColOldestRecord, L"9"},
                 {kColFullPath, L""}};
    for (const Case& k : cases)
        EXPECT_EQ(Cell(0, k.column), k.text) << "column " << k.column;
}

TEST_F(ScanTest, UnavailableStatisticsLeaveBothCountsAbsent)
{
    ChannelSpec sealed = Named(L"Sealed");
    // A records value of - makes the statistics unavailable, so both counts stay absent. The
    // configuration is still read, and so Enabled still shows.
    sealed.records = L"-";
    Scan({sealed});
    const ChannelRecord& c = *report_.ChannelAt(0);
    EXPECT_EQ(c.configRead, 1);
    EXPECT_EQ(c.eventsCountPresent, 0);
    EXPECT_EQ(c.oldestRecordPresent, 0);
    EXPECT_EQ(Cell(0, kColEventsCount), L"");
    EXPECT_EQ(Cell(0, kColOldestRecord), L"");
    EXPECT_EQ(Cell(0, kColEnabled), L"Yes");
}

TEST_F(ScanTest, LogFilePathIsExpandedWithTheLocalEnvironment)
{
    // The variable points at the test folder, so expanding %TM_ENGINE_LOGS%\env.evtx gives the
    // same path as LogPath. It is removed at the end. A failed check in between does not stop the
    // body, so the removal still runs.
    SetEnvironmentVariableW(L"TM_ENGINE_LOGS", folder_.Path().c_str());
    ChannelSpec spec = Named(L"Env");
    spec.logFilePath = L"%TM_ENGINE_LOGS%\\env.evtx";
    spec.fileSize = L"4096";
    Scan({spec});
    const ChannelRecord& c = *report_.ChannelAt(0);
    EXPECT_EQ(std::wstring(c.logFilePath), LogPath(L"env.evtx"));
    EXPECT_EQ(c.fileFound, 1);
    EXPECT_EQ(c.fileFromService, 0);  // found on disk at the expanded path
    EXPECT_EQ(c.fileEntry.nFileSizeLow, 4096u);
    // The Filename column shows only the last part of the expanded path.
    EXPECT_EQ(Cell(0, kColFilename), L"env.evtx");
    SetEnvironmentVariableW(L"TM_ENGINE_LOGS", nullptr);
}

// A remote data source looks its channels' files up on the remote share. A
// name starting with a backslash is used as typed, which lets the share be a
// local folder here.
TEST_F(ScanTest, RemoteDataSourceLooksUpLogFilesOnTheAdministrativeShare)
{
    const std::wstring share = L"\\\\?\\" + folder_.Path() + L"\\share";
    const std::wstring remoteFolder = folder_.Path() + L"\\share\\C$\\Logs";
    CreateDirectoryW((folder_.Path() + L"\\share").c_str(), nullptr);
    CreateDirectoryW((folder_.Path() + L"\\share\\C$").c_str(), nullptr);
    CreateDirectoryW(remoteFolder.c_str(), nullptr);
    HANDLE file = CreateFileW((remoteFolder + L"\\Remote.evtx").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Extends the file to 1052672 bytes (1048576 + 4096) without writing data. The file exists
    // only under the share, not at the configured C:\Logs path.
    SetFilePointer(file, 1052672, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);

    ChannelSpec spec = Named(L"Remote");
    spec.computer = share;
    spec.logFilePath = L"C:\\Logs\\Remote.evtx";
    ASSERT_TRUE(UseState(folder_, {spec}));
    // OpenRemote returns 0 on success. The scan runs over the remote session, which is closed only
    // after the scan.
    ASSERT_EQ(session_.OpenRemote(share.c_str()), 0u);
    report_.ScanChannels(session_);
    session_.Close();

    const ChannelRecord& c = *report_.ChannelAt(0);
    // The drive letter C of the configured path becomes the C$ share under the computer name, and
    // the colon is dropped.
    EXPECT_EQ(std::wstring(c.remoteFilePath), share + L"\\C$\\Logs\\Remote.evtx");
    EXPECT_EQ(c.fileFound, 1);
    EXPECT_EQ(c.reachedMaxSize, 1);
    EXPECT_EQ(Cell(0, kColFullPath), L"C:\\Logs\\Remote.evtx") << "the local form is shown";
}

// A log file the scan cannot find on disk takes its times and size from the
// service, and they show as a found file's do; a log the service cannot
// open, or one without a file, keeps the cells empty.
TEST_F(ScanTest, LogFileNotOnDiskTakesItsTimesAndSizeFromTheService)
{
    auto logged = [&](const wchar_t* name, const wchar_t* records, const wchar_t* fileSize) {
        ChannelSpec spec = Named(name);
        // Each log file is named after its channel in the test folder.
        spec.logFilePath = LogPath((std::wstring(name) + L".evtx").c_str());
        spec.maxSize = L"1052672";
        spec.records = records;
        spec.fileSize = fileSize;
        spec.fileCreated = L"2024-02-03T09:14:00Z";
        spec.fileModified = L"2024-11-27T16:42:10Z";
        return spec;
    };
    ASSERT_TRUE(UseState(folder_, {logged(L"OnDisk", L"7", L"5000000000"), logged(L"Gone", L"7", L"5000000000"),
                                   logged(L"Small", L"7", L"69632"), logged(L"Sealed", L"-", L"4096"),
                                   logged(L"NoFile", L"7", L"-")}));
    // Gone, Small and Sealed have their files deleted, so the scan cannot find them on disk.
    for (const wchar_t* name : {L"Gone.evtx", L"Small.evtx", L"Sealed.evtx"})
        ASSERT_TRUE(DeleteFileW(LogPath(name).c_str())) << GetLastError();
    report_.ScanChannels(session_);
    ASSERT_EQ(report_.ItemCount(), 5);

    const ChannelRecord& disk = *report_.ChannelAt(0);
    EXPECT_EQ(disk.fileFound, 1);
    EXPECT_EQ(disk.fileFromService, 0) << "the file system answers first";

    const ChannelRecord& gone = *report_.ChannelAt(1);
    EXPECT_EQ(gone.fileFound, 1);
    EXPECT_EQ(gone.fileFromService, 1);
    // 5000000000 is 1 × 4294967296 + 705032704, so the 64-bit size splits into high word 1 and low
    // word 705032704.
    EXPECT_EQ(gone.fileEntry.nFileSizeHigh, 1u);
    EXPECT_EQ(gone.fileEntry.nFileSizeLow, static_cast<DWORD>(5000000000ULL));
    const FILETIME created = UtcTime(2024, 2, 3, 9, 14, 0);
    const FILETIME modified = UtcTime(2024, 11, 27, 16, 42, 10);
    EXPECT_EQ(CompareFileTime(&gone.fileEntry.ftCreationTime, &created), 0);
    EXPECT_EQ(CompareFileTime(&gone.fileEntry.ftLastWriteTime, &modified), 0);
    // Gone's 5000000000 bytes exceed the 1052672-byte maximum while Small's 69632 do not, so only
    // Gone has reached it.
    EXPECT_EQ(gone.reachedMaxSize, 1);
    EXPECT_EQ(report_.ChannelAt(2)->reachedMaxSize, 0);
    EXPECT_EQ(report_.ChannelAt(2)->fileFromService, 1);
    // The same texts as the file found on disk (whose creation time Wine
    // reports as its last-write time), in the list, the properties and exports.
    for (int column : {kColFileModified, kColFileSize, kColReachedMaximumSize}) {
        EXPECT_EQ(Cell(1, column), Cell(0, column)) << column;
        EXPECT_NE(Cell(1, column), L"") << column;
    }
    EXPECT_EQ(Cell(1, kColFilename), L"Gone.evtx");
    EXPECT_EQ(Cell(1, kColFullPath), LogPath(L"Gone.evtx")) << "the path stays the configured one";
    EXPECT_NE(Cell(1, kColFileCreated), L"");

    // Sealed's statistics are unavailable and NoFile's service size is -, so neither gets file
    // details, even though Sealed's spec gives a size of 4096.
    for (int i : {3, 4}) {
        const ChannelRecord& none = *report_.ChannelAt(i);
        EXPECT_EQ(none.fileFound, 0) << i;
        EXPECT_EQ(none.fileFromService, 0) << i;
        EXPECT_EQ(none.reachedMaxSize, 0) << i;
        for (int column : {kColFileModified, kColFileCreated, kColFileSize})
            EXPECT_EQ(Cell(i, column), L"") << i << " " << column;
    }
}

// Without its session the null handle would mean this computer.
TEST_F(ScanTest, RemoteDataSourceWithoutSessionListsNothing)
{
    Scan({Named(L"A"), Named(L"B")});
    ASSERT_EQ(report_.ItemCount(), 2);
    // The * row makes opening a session to FILESRV01 fail with error 53, which OpenRemote returns.
    ASSERT_TRUE(UseStateRows(folder_, {ChannelRow("A"), ChannelRow("B"),
                                       {{"name", "*"}, {"computer", "FILESRV01"}, {"sessionError", "53"}}}));
    ASSERT_EQ(session_.OpenRemote(L"FILESRV01"), 53u);
    // Scanning with the failed session lists no channels, so the two items from the local scan are
    // flagged vanished.
    report_.ScanChannels(session_);
    for (int i = 0; i < report_.ItemCount(); ++i)
        EXPECT_TRUE(report_.ItemAt(i)->flags & kItemVanished) << i;
}

TEST(RemoteFilePath, IsBuiltOnTheDriveShareOfTheComputer)
{
    const std::wstring longName(300, L'x');
    struct Case {
        std::wstring computer;
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {L"FILESRV01", L"C:\\Windows\\System32\\winevt\\Logs\\System.evtx",
         L"\\\\FILESRV01\\C$\\Windows\\System32\\winevt\\Logs\\System.evtx"},
        {L"\\\\FILESRV01", L"D:\\Logs\\a.evtx", L"\\\\FILESRV01\\D$\\Logs\\a.evtx"},
        {L"\\odd", L"E:", L"\\odd\\E$"},
        {L"PC", L"", L""},
        {L"PC", L"C", L""},
        {longName, L"C:\\" + std::wstring(250, L'p'),
         (L"\\\\" + longName + L"\\C$\\" + std::wstring(250, L'p')).substr(0, 511)},
    };
    for (const Case& k : cases) {
        wchar_t out[kRemoteFilePathChars];
        BuildRemoteFilePath(k.computer.c_str(), k.path.c_str(), out);
        EXPECT_EQ(std::wstring(out), k.expected) << ToUtf8(k.computer) << " / " << ToUtf8(k.path);
    }
}

TEST_F(ScanTest, FailedEnumerationMarksEveryItemVanished)
{
    Scan({Named(L"A"), Named(L"B")});
    ChannelSpec local;
    local.name = L"*";
    // The * row makes the enumeration fail, so the listed A is not read either. Both items vanish
    // and none is added.
    local.enumError = L"1722";
    Scan({local, Named(L"A")});
    ASSERT_EQ(report_.ItemCount(), 2);
    EXPECT_TRUE(report_.ItemAt(0)->IsVanished());
    EXPECT_TRUE(report_.ItemAt(1)->IsVanished());
}

}  // namespace
