// Back Up and Clear through the real main window on the stand-in Event Log
// service: the backups on disk, the cleared and uncleared logs, the one error
// box, Cancel, and the folder the command remembers.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

// Each channel's log file is written with exactly this many bytes, and the state rows report the
// same figure as its file size.
constexpr long long kLogSize = 8192;

// A log file whose every byte tells its channel apart from the others.
std::string Content(char seed)
{
    // Byte i is seed plus i modulo 7, so seed 'a' gives "abcdefgabcdefg…" and seeds 'a', 'b' and
    // 'c' differ at every offset.
    std::string bytes(static_cast<size_t>(kLogSize), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i % 7));
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // OPEN_EXISTING: a missing file makes this return false rather than be created, and an
    // existing file is overwritten from its start without truncation.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // True only if the whole buffer went out in the one write.
    return ok && written == bytes.size();
}

std::string ReadBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A marker that no Content() result can equal, so a missing file fails the comparison with a
    // readable value.
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    // The buffer holds twice the written size, so a file that grew past kLogSize shows up as a
    // longer string, up to 16,384 bytes.
    std::string bytes(static_cast<size_t>(kLogSize) * 2, '\0');
    DWORD read = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // The result of ReadFile is not checked; on failure read stays 0 and the result is empty.
    bytes.resize(read);
    return bytes;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names = FilesMatching(folder, L"*");
    // Sorted so tests can index the files by name; "Alpha%4Admin_…" comes before "Bravo_…".
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring Stamp(const SYSTEMTIME& t)
{
    wchar_t text[32];
    // YYYYMMDD-HHMMSS, 15 characters, the same form the backup names carry; the zero padding makes
    // string order follow time order.
    swprintf(text, 32, L"%04u%02u%02u-%02u%02u%02u", static_cast<unsigned>(t.wYear), static_cast<unsigned>(t.wMonth),
             static_cast<unsigned>(t.wDay), static_cast<unsigned>(t.wHour), static_cast<unsigned>(t.wMinute),
             static_cast<unsigned>(t.wSecond));
    return text;
}

class BackupClearTest : public ::testing::Test {
protected:
    // The settings file is removed before and after each test, so no run sees a backup folder
    // another run remembered.
    BackupClearTest() : folder_(L"backup") { RemoveSettingsFile(); }
    ~BackupClearTest() override
    {
        // The window goes first, so a settings file written as it closes is removed too.
        harness_.reset();
        RemoveSettingsFile();
    }

    std::wstring LogFile(const std::string& name) const
    {
        std::string file = name;
        // '/' becomes '-', so "Alpha/Admin" lives in "Alpha-Admin.evtx" while "Alpha%4Admin" keeps
        // its name: the two log files differ even though their backups collide.
        std::replace(file.begin(), file.end(), '/', '-');
        return folder_.Path() + L"\\" + FromUtf8(file) + L".evtx";
    }

    // Channels with log files of their own content; the settings file is
    // used unless noSaveLoad.
    void Start(const std::vector<std::string>& names, bool noSaveLoad = true)
    {
        // Every channel reports 25 records, its oldest record as 3, kLogSize as its file size and
        // its own log path.
        std::vector<StateRow> rows;
        for (const std::string& name : names)
            rows.push_back({{"name", name},
                            {"records", "25"},
                            {"oldest", "3"},
                            {"fileSize", std::to_string(kLogSize)},
                            {"logFilePath", ToUtf8(LogFile(name))}});
        ASSERT_TRUE(UseStateRows(folder_, rows));
        // Seeds follow the order of names: the first channel gets 'a', the second 'b', the third
        // 'c'. The first test relies on this.
        char seed = 'a';
        for (const std::string& name : names)
            ASSERT_TRUE(WriteBytes(LogFile(name), Content(seed++))) << name;
        // With "/nosaveload" the window neither reads nor writes the settings file.
        harness_.reset(new WindowHarness(noSaveLoad ? L"/nosaveload" : L""));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();
    }

    WindowHarness& W() { return *harness_; }

    // Runs the command; the dialog gets folder (null: Cancel). Returns what
    // its edit offered.
    std::wstring BackUpAndClear(const wchar_t* folder, DialogDriver::Handler boxes = nullptr)
    {
        std::wstring offered;
        // Only the first visit of each dialog is acted on. A dialog without the folder edit is a
        // message box, handed to boxes or else dismissed with OK. The folder dialog's text is
        // captured before it is overwritten, and a null folder presses Cancel.
        DialogDriver driver([&](HWND d, int visit) {
            if (visit != 0)
                return;
            if (!HasControl(d, IDC_BACKUP_FOLDER)) {
                if (boxes)
                    boxes(d, visit);
                else
                    ClickButton(d, IDOK);
                return;
            }
            offered = ControlText(d, IDC_BACKUP_FOLDER);
            if (!folder) {
                ClickButton(d, IDCANCEL);
                return;
            }
            SetControlText(d, IDC_BACKUP_FOLDER, folder);
            ClickButton(d, IDOK);
        });
        // Settle runs after the command so that every dialog it opened has been seen before Seen()
        // is copied into seen_.
        W().Command(IDM_BACKUP_AND_CLEAR);
        W().Settle();
        seen_ = driver.Seen();
        return offered;
    }

    // Message-box texts only, in the order they appeared; the folder dialog is left out.
    std::vector<std::wstring> Boxes() const
    {
        std::vector<std::wstring> texts;
        for (const SeenDialog& d : seen_)
            if (d.isBox)
                texts.push_back(d.text);
        return texts;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
    // Every dialog of the last BackUpAndClear, boxes and the folder dialog alike.
    std::vector<SeenDialog> seen_;
};

TEST_F(BackupClearTest, BacksUpAndClearsEachChannelAndNamesTheOneThatFailed)
{
    // "Alpha/Admin" and "Alpha%4Admin" get the same backup name and, with the
    // one time stamp of the command, the second of them finds it taken (183).
    Start({"Alpha/Admin", "Alpha%4Admin", "Bravo"});
    // The backup folder must exist before the command, which writes into it.
    const std::wstring backups = folder_.Path() + L"\\backups";
    ASSERT_TRUE(CreateDirectoryW(backups.c_str(), nullptr));
    W().SelectAll();
    // Whichever of the colliding pair comes first in the list takes the shared backup name, and
    // the other fails with 183. These flags say which one that is and which seed its backup must
    // hold.
    const bool slashFirst = W().RowOf(L"Alpha/Admin") < W().RowOf(L"Alpha%4Admin");
    const std::string failed = slashFirst ? "Alpha%4Admin" : "Alpha/Admin";
    const std::string backedUp = slashFirst ? "Alpha/Admin" : "Alpha%4Admin";
    const char backedUpSeed = slashFirst ? 'a' : 'b';

    SYSTEMTIME before;
    GetLocalTime(&before);
    std::wstring bravoAtBox;
    // Two trailing blanks test that the remembered folder is trimmed. The box handler reads
    // Bravo's count while the box is still open.
    BackUpAndClear((backups + L"  ").c_str(), [&](HWND box, int) {
        bravoAtBox = W().Cell(W().RowOf(L"Bravo"), kColEventsCount);
        ClickButton(box, IDOK);
    });
    SYSTEMTIME after;
    GetLocalTime(&after);

    const std::vector<std::wstring> files = FilesIn(backups);
    // Two files: the winner of the collision and Bravo.
    ASSERT_EQ(files.size(), 2u);
    // A name ends in the 15-character stamp plus ".evtx" (5), so the stamp starts 20 characters
    // from the end.
    const std::wstring stamp = files[0].substr(files[0].size() - 20, 15);
    // Either Alpha channel backs up as "Alpha%4Admin_", which is why the two collide.
    EXPECT_EQ(files[0], L"Alpha%4Admin_" + stamp + L".evtx");
    EXPECT_EQ(files[1], L"Bravo_" + stamp + L".evtx") << "one time stamp for the whole command";
    // The stamp lies between the local times taken just before and just after the command,
    // compared as strings.
    EXPECT_GE(stamp, Stamp(before));
    EXPECT_LE(stamp, Stamp(after));
    EXPECT_EQ(ReadBytes(backups + L"\\" + files[0]), Content(backedUpSeed));
    EXPECT_EQ(ReadBytes(backups + L"\\" + files[1]), Content('c'));

    for (const std::string& name : {backedUp, std::string("Bravo")}) {
        EXPECT_EQ(StateField(name, "records"), "0") << name;
        // A cleared log reports no records, and its file no longer has the 8,192 bytes written.
        EXPECT_EQ(FileSize(LogFile(name)), 69632) << name;
    }
    EXPECT_EQ(StateField(failed, "records"), "25") << "a channel whose backup failed is not cleared";
    // The failed channel's log still holds its own seed: it was neither cleared nor rewritten.
    EXPECT_EQ(ReadBytes(LogFile(failed)), Content(slashFirst ? 'b' : 'a'));

    const std::vector<std::wstring> boxes = Boxes();
    // One box for the whole command, however many channels failed.
    ASSERT_EQ(boxes.size(), 1u);
    const std::wstring& box = boxes[0];
    EXPECT_EQ(box.find(L"These channels were not backed up and cleared:"), 0u) << ToUtf8(box);
    EXPECT_NE(box.find(FromUtf8(failed) + L": Error 183: "), std::wstring::npos) << ToUtf8(box);
    // Bravo succeeded, so the box does not name it.
    EXPECT_EQ(box.find(L"Bravo"), std::wstring::npos) << ToUtf8(box);
    for (const SeenDialog& d : seen_) {
        if (d.isBox) {
            EXPECT_EQ(d.caption, L"Error");
        }
    }
    // Bravo already showed 0 events while the box was open.
    EXPECT_EQ(bravoAtBox, L"0") << "the list was reloaded before the box";
    // The window's last change error is 183, the collision's code.
    EXPECT_EQ(W().Window().Work().LastChangeError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_STREQ(W().Window().Settings().backupFolder, backups.c_str()) << "kept without the blanks";
}

TEST_F(BackupClearTest, CancelChangesNothing)
{
    Start({"Alpha", "Bravo"});
    W().SelectAll();
    // A null folder presses Cancel in the dialog.
    const std::wstring offered = BackUpAndClear(nullptr);
    EXPECT_FALSE(offered.empty()) << "the Documents folder is offered";
    // No message box follows a Cancel.
    EXPECT_EQ(seen_.size(), 1u) << "the dialog only";
    EXPECT_EQ(StateField("Alpha", "records"), "25");
    EXPECT_EQ(StateField("Bravo", "records"), "25");
    EXPECT_EQ(ReadBytes(LogFile("Alpha")), Content('a'));
    // Nothing was used, so no backup folder is remembered.
    EXPECT_STREQ(W().Window().Settings().backupFolder, L"");
}

TEST_F(BackupClearTest, AFolderThatIsNotAbsoluteIsRefused)
{
    Start({"Alpha"});
    W().SelectAll();
    int clicks = 0;
    std::wstring stillOpen;
    // Boxes get OK. On the first visit the relative "backups" is entered and OK pressed. On the
    // fourth visit the dialog is still up, so its text is read and Cancel pressed.
    DialogDriver driver([&](HWND d, int visit) {
        if (!HasControl(d, IDC_BACKUP_FOLDER))
            return ClickButton(d, IDOK);
        if (visit == 0) {
            SetControlText(d, IDC_BACKUP_FOLDER, L"backups");
            ClickButton(d, IDOK);
            ++clicks;
        } else if (visit == 3) {
            stillOpen = ControlText(d, IDC_BACKUP_FOLDER);
            ClickButton(d, IDCANCEL);
        }
    });
    W().Command(IDM_BACKUP_AND_CLEAR);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stillOpen, L"backups") << "OK with a relative folder keeps the dialog open";
    // A refused folder shows no message box; the dialog simply stays open.
    EXPECT_TRUE(driver.BoxTexts().empty());
    EXPECT_EQ(StateField("Alpha", "records"), "25");
}

TEST_F(BackupClearTest, TheFolderIsRememberedAcrossCommandsAndRuns)
{
    wchar_t documents[MAX_PATH] = {};
    // The Documents folder, which is offered until a folder has been used.
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)));
    const std::wstring chosen = folder_.Path() + L"\\kept";
    ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));

    // Settings are read and saved in this test, so the folder can outlive the window.
    Start({"Alpha", "Bravo"}, false);
    W().Select({0});
    EXPECT_EQ(BackUpAndClear(chosen.c_str()), documents) << "Documents until a folder was used";
    EXPECT_TRUE(Boxes().empty());
    // One row was selected, so one backup file.
    EXPECT_EQ(FilesIn(chosen).size(), 1u);
    // With no row selected, the command sent directly still opens the dialog, and the dialog
    // offers the folder used last.
    W().Select({});
    EXPECT_EQ(BackUpAndClear(nullptr), chosen);
    // Closing writes the remembered folder as the BackupFolder setting.
    W().Close();
    EXPECT_EQ(ReadSetting(L"BackupFolder"), chosen);

    // A fresh window that reads the settings file.
    harness_.reset(new WindowHarness(L""));
    harness_->Pump();
    EXPECT_EQ(BackUpAndClear(nullptr), chosen) << "and after a restart";
}

TEST_F(BackupClearTest, EnabledLikeClear)
{
    Start({"Alpha", "Bravo"});
    W().Select({});
    // Disabled with no row selected, enabled with one, and in every state equal to Clear's
    // enabling.
    EXPECT_FALSE(W().MenuEnabled(IDM_BACKUP_AND_CLEAR));
    W().Select({1});
    EXPECT_TRUE(W().MenuEnabled(IDM_BACKUP_AND_CLEAR));
    EXPECT_EQ(W().MenuEnabled(IDM_CLEAR_CHANNELS), W().MenuEnabled(IDM_BACKUP_AND_CLEAR));
}

}  // namespace
