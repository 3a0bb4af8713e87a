// Enable on analytic and debug logs through the real main window on the
// stand-in Event Log service, which deletes such a log's events when it is
// enabled: the box for the logs that may hold events and no box otherwise,
// Cancel, Enable, Back Up and Enable with the old bytes on disk, the texts
// in English and German; and the box's message and count without a window.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/enable_deletes_dialog.h"
#include "channels/enable_deletes.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

// Larger than an empty log (69,632 bytes): a log without a count that may hold events.
constexpr long long kFullLog = 196608;
// Written as the fileSize of every seeded row, so the row and the file Content writes give the
// same size.
const std::string kFullLogText = std::to_string(kFullLog);

// The English message for logs without a known count. Message(n) fills in n through swprintf into
// a 256-character buffer.
const wchar_t kUnknownCountMessage[] =
    L"Windows deletes the events of an analytic or debug log each time it is enabled. Enabling the selected "
    L"channels deletes the events of %d log(s).";

std::wstring Message(int logs)
{
    wchar_t text[256];
    swprintf(text, 256, kUnknownCountMessage, logs);
    return text;
}

// A log file whose bytes tell its channel apart from the others.
std::string Content(char seed)
{
    // Byte i is seed plus i modulo 11, so seed 'a' repeats 'a' through 'k'. The seeds differ, so
    // two logs of the same size never have equal bytes, and a backup can be matched to its
    // channel.
    std::string bytes(static_cast<size_t>(kFullLog), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i % 11));
    return bytes;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    // Sorted, so the backup test can rely on index 0 being the Alpha name and index 1 the Bravo
    // name.
    std::vector<std::wstring> names = FilesMatching(folder, L"*");
    std::sort(names.begin(), names.end());
    return names;
}

// One channel of a test: its type and state, and a log file of its own
// (content seed 0: none; a file of an empty log's size when empty is set).
struct Log {
    std::string name;
    std::string type;
    std::string enabled;
    // Nonzero: a file of kFullLog bytes is written and the row gets fileSize kFullLog. Zero: no
    // file is written.
    char seed;
    // With seed 0, this sets only the row's fileSize to 69632; no bytes are written here.
    bool empty = false;
};

// What the Enable box showed and which button it got.
struct EnableBox {
    bool shown = false;
    std::wstring caption;
    std::wstring message;
    std::wstring backUpButton;
    std::wstring enableButton;
    std::wstring cancelButton;
};

class EnableDeletesTest : public ::testing::Test {
protected:
    EnableDeletesTest() : folder_(L"enable") { RemoveSettingsFile(); }
    ~EnableDeletesTest() override
    {
        // The window goes before the language is unloaded, so it never outlives the texts it
        // shows. The next test then starts in English.
        harness_.reset();
        UnloadLanguageFile();
        RemoveSettingsFile();
    }

    std::wstring LogFile(const std::string& name) const
    {
        // '/' becomes '-', so "Alpha/Analytic" gets "<folder>\Alpha-Analytic.evtx" as its
        // logFilePath.
        std::string file = name;
        std::replace(file.begin(), file.end(), '/', '-');
        return folder_.Path() + L"\\" + FromUtf8(file) + L".evtx";
    }

    void Start(const std::vector<Log>& logs)
    {
        // Tests call Start again inside a loop, so the old window closes before its state rows are
        // replaced.
        harness_.reset();
        std::vector<StateRow> rows;
        for (const Log& log : logs) {
            // Every row has 25 records and fixed times, which ExpectUntouched and
            // ExpectEnabledAndEmptied check against later.
            StateRow row = {{"name", log.name},
                            {"type", log.type},
                            {"enabled", log.enabled},
                            {"records", "25"},
                            {"oldest", "3"},
                            {"oldestTime", "2026-01-02T03:04:05Z"},
                            {"newestTime", "2026-03-04T05:06:07Z"},
                            {"logFilePath", ToUtf8(LogFile(log.name))}};
            // A row with neither a seed nor empty set gets no fileSize field at all.
            if (log.seed)
                row["fileSize"] = kFullLogText;
            else if (log.empty)
                row["fileSize"] = "69632";
            rows.push_back(row);
        }
        ASSERT_TRUE(UseStateRows(folder_, rows));
        // The files are written after the rows, into the folder the rows name as logFilePath.
        for (const Log& log : logs) {
            if (log.seed) {
                ASSERT_TRUE(WriteFileBytes(LogFile(log.name), Content(log.seed))) << log.name;
            }
        }
        harness_.reset(new WindowHarness(L"/nosaveload"));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();
    }

    WindowHarness& W() { return *harness_; }

    // Runs Enable; its box, if one comes, gets button (with folder typed
    // first, unless null); every other box gets OK and is kept in boxes_.
    EnableBox Enable(int button, const wchar_t* folder = nullptr)
    {
        // Only the Enable box is recognised, by its IDC_ENABLE_ONLY control, and only on its first
        // visit. Any other box gets OK and ends up in boxes_.
        EnableBox box;
        boxes_.clear();
        DialogDriver driver([&](HWND d, int visit) {
            if (visit != 0)
                return;
            if (!HasControl(d, IDC_ENABLE_ONLY)) {
                ClickButton(d, IDOK);
                return;
            }
            box.shown = true;
            box.caption = WindowText(d);
            box.message = ControlText(d, IDC_ENABLE_MESSAGE);
            box.backUpButton = ControlText(d, IDC_ENABLE_BACK_UP);
            box.enableButton = ControlText(d, IDC_ENABLE_ONLY);
            box.cancelButton = ControlText(d, IDCANCEL);
            if (folder)
                SetControlText(d, IDC_BACKUP_FOLDER, folder);
            ClickButton(d, button);
        });
        W().Command(IDM_ENABLE_CHANNELS);
        W().Settle();
        // The tests expect boxes_ to stay empty when only the Enable box came, so it holds just
        // the other boxes.
        boxes_ = driver.BoxTexts();
        return box;
    }

    // The channel as the stand-in holds it: enabled, its events and its file.
    void ExpectUntouched(const Log& log)
    {
        SCOPED_TRACE(log.name);
        // Enabled as the test's Log gave it, with the records and newest time Start wrote, and for
        // a seeded log the same bytes on disk.
        EXPECT_EQ(StateField(log.name, "enabled"), log.enabled);
        EXPECT_EQ(StateField(log.name, "records"), "25");
        EXPECT_EQ(StateField(log.name, "newestTime"), "2026-03-04T05:06:07Z");
        if (log.seed) {
            EXPECT_TRUE(ReadFileBytes(LogFile(log.name)) == Content(log.seed)) << "the log file changed";
        }
    }

    void ExpectEnabledAndEmptied(const std::string& name)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(StateField(name, "enabled"), "1");
        // Records fall to 0 and both times are cleared. The file shrinks to 69632 bytes, the size
        // the tests treat as an empty log.
        EXPECT_EQ(StateField(name, "records"), "0");
        EXPECT_EQ(StateField(name, "oldestTime"), "");
        EXPECT_EQ(StateField(name, "newestTime"), "");
        EXPECT_EQ(FileSize(LogFile(name)), 69632);
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
    std::vector<std::wstring> boxes_;
};

// The type strings pair with the names as the Record cases do: "2" analytic, "3" debug, "1"
// operational, "0" admin. All four start disabled.
const Log kAnalytic = {"Alpha/Analytic", "2", "0", 'a'};
const Log kDebug = {"Bravo/Debug", "3", "0", 'b'};
const Log kOperational = {"Charlie/Operational", "1", "0", 'c'};
// No file and a fileSize of an empty log, so it is never counted among the logs that may lose
// events.
const Log kEmptyAnalytic = {"Delta/Analytic", "2", "0", 0, true};

TEST_F(EnableDeletesTest, AsksOnlyWhenADisabledAnalyticOrDebugLogMayHoldEvents)
{
    struct {
        const char* what;
        Log log;
        bool asks;
    } const cases[] = {
        {"disabled analytic, no count, file larger than an empty log", kAnalytic, true},
        {"disabled debug, no count, file larger than an empty log", kDebug, true},
        {"disabled analytic, file of an empty log", kEmptyAnalytic, false},
        {"disabled analytic without a file", {"Echo/Analytic", "2", "0", 0}, false},
        {"enabled analytic", {"Foxtrot/Analytic", "2", "1", 'f'}, false},
        {"disabled operational with events", kOperational, false},
        {"disabled admin with events", {"Golf/Admin", "0", "0", 'g'}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window with only its one log, so the box, if shown, counts exactly
        // one log.
        Start({c.log});
        W().SelectAll();
        const EnableBox box = Enable(IDCANCEL);
        EXPECT_TRUE(boxes_.empty());
        EXPECT_EQ(box.shown, c.asks);
        if (c.asks) {
            EXPECT_EQ(box.message, Message(1));
            ExpectUntouched(c.log);
        } else {
            // When no box comes, Enable goes ahead, so the log is enabled even though the driver
            // would have cancelled.
            EXPECT_EQ(StateField(c.log.name, "enabled"), "1") << "enabled without a word";
        }
    }
}

TEST_F(EnableDeletesTest, TheBoxInEachLanguageAndCancelChangesNothing)
{
    struct {
        const wchar_t* language;  // null: the built-in English
        const wchar_t* caption;
        std::wstring message;
        const wchar_t* backUp;
        const wchar_t* enable;
        const wchar_t* cancel;
    } const cases[] = {
        {nullptr, L"Enable Selected Channels", Message(2), L"Back &Up and Enable", L"&Enable", L"Cancel"},
        {L"de", L"Ausgewählte Kanäle aktivieren",
         L"Windows löscht die Ereignisse eines Analyse- oder Debugprotokolls bei jedem Aktivieren. Das Aktivieren "
         L"der ausgewählten Kanäle löscht die Ereignisse von 2 Protokoll(en).",
         L"&Sichern und aktivieren", L"&Aktivieren", L"Abbrechen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language ? ToUtf8(c.language) : "English");
        // The window is closed before the language changes, so Start builds the new one with the
        // chosen texts.
        harness_.reset();
        UnloadLanguageFile();
        if (c.language) {
            const std::wstring path = SourceTranslationPath(c.language);
            ASSERT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << ToUtf8(path);
            LoadLanguageFileFrom(path.c_str());
        }
        // Four logs are selected, but the message says 2. The operational log is not counted, and
        // the empty analytic log's file is only 69632 bytes. That leaves kAnalytic and kDebug.
        Start({kAnalytic, kDebug, kOperational, kEmptyAnalytic});
        W().SelectAll();
        const EnableBox box = Enable(IDCANCEL);
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.message, c.message);
        EXPECT_EQ(box.backUpButton, c.backUp);
        EXPECT_EQ(box.enableButton, c.enable);
        EXPECT_EQ(box.cancelButton, c.cancel);
        EXPECT_TRUE(boxes_.empty());
        for (const Log& log : {kAnalytic, kDebug, kOperational, kEmptyAnalytic})
            ExpectUntouched(log);
    }
}

TEST_F(EnableDeletesTest, EnableEnablesEveryChannelAndTheServiceDeletesTheEvents)
{
    Start({kAnalytic, kDebug, kOperational, kEmptyAnalytic});
    const std::wstring backups = folder_.Path() + L"\\backups";
    ASSERT_TRUE(CreateDirectoryW(backups.c_str(), nullptr));
    W().SelectAll();
    // A folder is typed, but Enable alone does no backup. So the folder stays empty and is not
    // saved to settings.
    const EnableBox box = Enable(IDC_ENABLE_ONLY, backups.c_str());
    ASSERT_TRUE(box.shown);
    EXPECT_TRUE(boxes_.empty());
    ExpectEnabledAndEmptied(kAnalytic.name);
    ExpectEnabledAndEmptied(kDebug.name);
    EXPECT_EQ(StateField(kEmptyAnalytic.name, "enabled"), "1");
    EXPECT_EQ(StateField(kOperational.name, "enabled"), "1");
    // Only the analytic and debug logs are emptied. The operational one is enabled with its 25
    // records.
    EXPECT_EQ(StateField(kOperational.name, "records"), "25") << "an operational log keeps its events";
    EXPECT_TRUE(FilesIn(backups).empty()) << "no backup";
    EXPECT_STREQ(W().Window().Settings().backupFolder, L"") << "the folder of a backup not made is not kept";
}

TEST_F(EnableDeletesTest, BackUpAndEnableKeepsTheOldBytesAndLeavesAFailedBackupDisabled)
{
    // "Alpha/Analytic" and "Alpha%4Analytic" get the same backup name and,
    // with the one time stamp of the command, the second finds it taken (183).
    const Log twin = {"Alpha%4Analytic", "2", "0", 'x'};
    // Three logs are counted (both twins and the debug log), hence Message(3). The operational log
    // is enabled without a backup.
    Start({kAnalytic, twin, kDebug, kOperational});
    const std::wstring backups = folder_.Path() + L"\\backups";
    ASSERT_TRUE(CreateDirectoryW(backups.c_str(), nullptr));
    W().SelectAll();
    // The twin in the earlier row gets backed up and the other finds the name taken, so the
    // expectations follow the window's row order.
    const bool slashFirst = W().RowOf(L"Alpha/Analytic") < W().RowOf(L"Alpha%4Analytic");
    const Log& backedUp = slashFirst ? kAnalytic : twin;
    const Log& failed = slashFirst ? twin : kAnalytic;

    // The folder is typed with a trailing blank. The folder kept in settings afterwards has no
    // blank.
    const EnableBox box = Enable(IDC_ENABLE_BACK_UP, (backups + L" ").c_str());
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.message, Message(3));

    const std::vector<std::wstring> files = FilesIn(backups);
    ASSERT_EQ(files.size(), 2u) << "the debug log and one of the twins; no operational log";
    // A name ends in "_" + 15-character stamp + ".evtx". Since ".evtx" is 5 characters, the stamp
    // starts 20 from the end. The one stamp is shared by both files.
    const std::wstring stamp = files[0].substr(files[0].size() - 20, 15);
    // Sorting puts "Alpha%4Analytic_" before "Bravo%4Debug_". Both show that a '/' in the channel
    // name becomes "%4" in the backup name.
    EXPECT_EQ(files[0], L"Alpha%4Analytic_" + stamp + L".evtx");
    EXPECT_EQ(files[1], L"Bravo%4Debug_" + stamp + L".evtx");
    EXPECT_TRUE(ReadFileBytes(backups + L"\\" + files[0]) == Content(backedUp.seed)) << "the old bytes";
    EXPECT_TRUE(ReadFileBytes(backups + L"\\" + files[1]) == Content(kDebug.seed)) << "the old bytes";

    ExpectEnabledAndEmptied(backedUp.name);
    ExpectEnabledAndEmptied(kDebug.name);
    ExpectUntouched(failed);
    EXPECT_EQ(StateField(kOperational.name, "enabled"), "1");
    EXPECT_EQ(StateField(kOperational.name, "records"), "25");

    ASSERT_EQ(boxes_.size(), 1u);
    // A single box names only the failed twin with its error, and leaves out the debug log that
    // was backed up.
    EXPECT_EQ(boxes_[0].find(L"These channels were not backed up and enabled:"), 0u) << ToUtf8(boxes_[0]);
    EXPECT_NE(boxes_[0].find(FromUtf8(failed.name) + L": Error 183: "), std::wstring::npos) << ToUtf8(boxes_[0]);
    EXPECT_EQ(boxes_[0].find(L"Bravo"), std::wstring::npos) << ToUtf8(boxes_[0]);
    EXPECT_STREQ(W().Window().Settings().backupFolder, backups.c_str()) << "kept for the next backup";
}

TEST_F(EnableDeletesTest, BackUpAndEnableRefusesAFolderThatIsNotAbsolute)
{
    Start({kAnalytic});
    W().SelectAll();
    std::wstring stillOpen;
    // Boxes other than the Enable box get OK. Visit 0 types a relative folder and asks for the
    // backup. Visit 3 reads the field back and cancels, showing the box was still open with the
    // text unchanged.
    DialogDriver driver([&](HWND d, int visit) {
        if (!HasControl(d, IDC_ENABLE_ONLY))
            return ClickButton(d, IDOK);
        if (visit == 0) {
            SetControlText(d, IDC_BACKUP_FOLDER, L"backups");
            ClickButton(d, IDC_ENABLE_BACK_UP);
        } else if (visit == 3) {
            stillOpen = ControlText(d, IDC_BACKUP_FOLDER);
            ClickButton(d, IDCANCEL);
        }
    });
    W().Command(IDM_ENABLE_CHANNELS);
    EXPECT_EQ(stillOpen, L"backups") << "the box stays open";
    // The refused folder gives no separate box that the driver records, and nothing is enabled.
    EXPECT_TRUE(driver.BoxTexts().empty());
    ExpectUntouched(kAnalytic);
}

// ---- Without a window -----------------------------------------------------------------

ChannelRecord Record(uint32_t type, bool enabled, long long count, long long fileSize)
{
    // Starts from InitChannelRecord and marks the configuration as read. EnablingDeletesEvents
    // returns false when configRead is 0.
    ChannelRecord record;
    InitChannelRecord(&record);
    record.configRead = 1;
    record.channelType = type;
    record.enabled = enabled ? 1 : 0;
    // A negative count means the service gave none, so eventsCountPresent stays unset. A negative
    // size means no file was found.
    if (count >= 0) {
        record.eventsCount = static_cast<uint64_t>(count);
        record.eventsCountPresent = 1;
    }
    if (fileSize >= 0) {
        record.fileFound = 1;
        // The size is split into two 32-bit halves. 0x100000000 gives high 1 and low 0, so a check
        // that uses only the low half would see an empty file.
        record.fileEntry.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(fileSize) >> 32);
        record.fileEntry.nFileSizeLow = static_cast<DWORD>(fileSize);
    }
    return record;
}

TEST(EnableLoss, CountsDisabledAnalyticAndDebugLogsThatMayHoldEvents)
{
    constexpr long long kNone = -1;
    struct {
        const char* what;
        uint32_t type;
        bool enabled;
        long long count;  // kNone: the service gave no count
        long long fileSize;
        bool deletes;     // EnablingDeletesEvents
        bool counted;
    } const cases[] = {
        {"analytic, count 0", 2, false, 0, kFullLog, true, false},
        {"analytic, count 5", 2, false, 5, 69632, true, true},
        {"debug, no count, large file", 3, false, kNone, kFullLog, true, true},
        {"debug, no count, 4 GB and more", 3, false, kNone, 0x100000000ll, true, true},
        {"analytic, no count, empty log's file", 2, false, kNone, 69632, true, false},
        {"analytic, no count, no file", 2, false, kNone, kNone, true, false},
        {"analytic, enabled", 2, true, 5, kFullLog, false, false},
        {"operational", 1, false, 5, kFullLog, false, false},
        {"admin", 0, false, kNone, kFullLog, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelRecord record = Record(c.type, c.enabled, c.count, c.fileSize);
        EXPECT_EQ(EnablingDeletesEvents(record), c.deletes);
        EnableLoss loss;
        EXPECT_EQ(loss.Add(record), c.counted);
        // A single Add starts the total at one log or leaves it at zero.
        EXPECT_EQ(loss.logs, c.counted ? 1 : 0);
    }
    ChannelRecord unread = Record(2, false, 5, kFullLog);
    unread.configRead = 0;
    EXPECT_FALSE(EnablingDeletesEvents(unread)) << "a channel whose type was not read";
}

TEST(EnableLoss, TheMessageNamesTheEventsWhereTheyAreKnown)
{
    const wchar_t* const intro = L"Windows deletes the events of an analytic or debug log each time it is enabled. ";
    struct {
        const char* what;
        std::vector<ChannelRecord> logs;
        const wchar_t* rest;
    } const cases[] = {
        {"every count known", {Record(2, false, 1200, kFullLog), Record(3, false, 34, kFullLog)},
         L"Enabling the selected channels deletes 1,234 event(s) in 2 log(s)."},
        {"some counts unknown", {Record(2, false, 7, kFullLog), Record(3, false, -1, kFullLog)},
         L"Enabling the selected channels deletes at least 7 event(s) in 2 log(s)."},
        {"no count known", {Record(2, false, -1, kFullLog), Record(3, false, -1, kFullLog)},
         L"Enabling the selected channels deletes the events of 2 log(s)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnableLoss loss;
        for (const ChannelRecord& log : c.logs)
            ASSERT_TRUE(loss.Add(log));
        StringBuffer text;
        FormatEnableLoss(loss, &text);
        EXPECT_EQ(std::wstring(text.Value()), std::wstring(intro) + c.rest);
    }
}

}  // namespace
