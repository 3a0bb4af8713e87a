// Connecting as another account through dialog 115 of the real main window,
// on a remote computer of the stand-in that demands CORP\admin: the list,
// the refusal, the settings file and the process's memory.
#include <gtest/gtest.h>

#include <windows.h>
#include <winevt.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/command_request.h"
#include "app/cli/command_runner.h"
#include "channels/channel_report.h"
#include "evtsim/password_hash.h"
#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

// The password never exists whole in this program: its characters are kept
// masked and unmasked one at a time, as they are typed or hashed.
constexpr wchar_t kCharMask = 0x5A3C;
const wchar_t kMaskedPassword[] = {0x5A6D, 0x5A4A, 0x5A0B, 0x5A1F, 0x5A70, 0x5A51,
                                   0x5A0E, 0x5A1D, 0x5A66, 0x5A4E, 0x5A05, 0x5A4C};
// A text this program does leave in its memory, to show the search finds one.
const wchar_t kMaskedMarker[] = {0x5A77, 0x5A44, 0x5A08, 0x5A19, 0x5A68, 0x5A52,
                                 0x5A04, 0x5A03, 0x5A6B, 0x5A58, 0x5A0F, 0x5A56};
constexpr size_t kSecretChars = sizeof(kMaskedPassword) / sizeof(kMaskedPassword[0]);

std::string PasswordHashField()
{
    ULONGLONG hash = evtsim::kPasswordHashStart;
    for (wchar_t masked : kMaskedPassword)
        hash = evtsim::PasswordHashStep(hash, static_cast<wchar_t>(masked ^ kCharMask));
    char text[24];
    snprintf(text, sizeof(text), "0x%016llX", static_cast<unsigned long long>(hash));
    return text;
}

// Types the password into the edit as keystrokes do, one character each.
void TypePassword(HWND dialog)
{
    HWND edit = GetDlgItem(dialog, IDC_DS_PASSWORD);
    for (wchar_t masked : kMaskedPassword)
        PostMessageW(edit, WM_CHAR, static_cast<WPARAM>(masked ^ kCharMask), 1);
}

// A byte pattern kept XOR-ed with a key, so that the pattern itself is not
// in memory where the search looks for it.
constexpr unsigned char kByteKey = 0xA7;
struct Needle {
    std::vector<unsigned char> masked;
};

// The secret's UTF-16LE bytes, and its 8-bit bytes (ANSI and UTF-8 alike).
Needle Utf16Needle(const wchar_t* maskedChars)
{
    Needle needle;
    for (size_t i = 0; i < kSecretChars; ++i) {
        const unsigned code = static_cast<unsigned>(maskedChars[i] ^ kCharMask);
        needle.masked.push_back(static_cast<unsigned char>((code & 0xFF) ^ kByteKey));
        needle.masked.push_back(static_cast<unsigned char>((code >> 8) ^ kByteKey));
    }
    return needle;
}

Needle ByteNeedle(const wchar_t* maskedChars)
{
    Needle needle;
    for (size_t i = 0; i < kSecretChars; ++i)
        needle.masked.push_back(static_cast<unsigned char>(((maskedChars[i] ^ kCharMask) & 0xFF) ^ kByteKey));
    return needle;
}

bool Readable(const MEMORY_BASIC_INFORMATION& region)
{
    if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
        return false;
    return (region.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

bool MatchesAt(const unsigned char* bytes, const Needle& needle)
{
    for (size_t j = 0; j < needle.masked.size(); ++j)
        if ((bytes[j] ^ kByteKey) != needle.masked[j])
            return false;
    return true;
}

// Where the needle occurs in the committed readable memory of this process.
// Memory is copied out with ReadProcessMemory, so a region that goes away
// meanwhile fails the copy rather than the test.
std::vector<const BYTE*> FindInProcessMemory(const Needle& needle)
{
    const size_t length = needle.masked.size();
    const size_t chunkSize = 1 << 16;
    // A region of its own: a heap buffer could share its region with the
    // very text searched for, and skipping the buffer's region would then
    // skip the text too (seen on x86).
    unsigned char* const chunk =
        static_cast<unsigned char*>(VirtualAlloc(nullptr, chunkSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!chunk)
        return {};
    std::vector<const BYTE*> found;
    found.reserve(64);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const unsigned char first = needle.masked[0] ^ kByteKey;
    BYTE* address = static_cast<BYTE*>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (address < system.lpMaximumApplicationAddress && VirtualQuery(address, &region, sizeof(region))) {
        BYTE* const end = static_cast<BYTE*>(region.BaseAddress) + region.RegionSize;
        // The buffer this search copies into holds only what it copied.
        const bool own = chunk >= static_cast<BYTE*>(region.BaseAddress) && chunk < end;
        if (Readable(region) && !own) {
            for (BYTE* at = static_cast<BYTE*>(region.BaseAddress); at + length <= end;) {
                const size_t want = static_cast<size_t>(end - at) < chunkSize ? static_cast<size_t>(end - at) : chunkSize;
                SIZE_T got = 0;
                if (ReadProcessMemory(GetCurrentProcess(), at, chunk, want, &got) && got >= length) {
                    for (size_t i = 0; i + length <= got; ++i)
                        if (chunk[i] == first && MatchesAt(&chunk[i], needle) && found.size() < found.capacity())
                            found.push_back(at + i);
                }
                if (want < chunkSize)
                    break;
                at += chunkSize - (length - 1);
            }
        }
        SecureZeroMemory(chunk, chunkSize);
        if (end <= address)
            break;
        address = end;
    }
    VirtualFree(chunk, 0, MEM_RELEASE);
    return found;
}

size_t CountInProcessMemory(const Needle& needle)
{
    return FindInProcessMemory(needle).size();
}

// How many of the places still hold the needle.
size_t CountAt(const std::vector<const BYTE*>& places, const Needle& needle)
{
    std::vector<unsigned char> bytes(needle.masked.size());
    size_t count = 0;
    for (const BYTE* place : places) {
        SIZE_T got = 0;
        if (ReadProcessMemory(GetCurrentProcess(), place, bytes.data(), bytes.size(), &got) && got == bytes.size())
            count += MatchesAt(bytes.data(), needle);
    }
    SecureZeroMemory(bytes.data(), bytes.size());
    return count;
}

// The password edit, watched until it goes: the places that held the typed
// password are looked at once more when the control is destroyed, before it
// frees its own buffer.
struct EditWatch {
    WNDPROC original = nullptr;
    std::vector<const BYTE*> places;
    size_t heldAtDestroy = static_cast<size_t>(-1);
};
EditWatch* g_editWatch = nullptr;

LRESULT CALLBACK WatchedEdit(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
        g_editWatch->heldAtDestroy = CountAt(g_editWatch->places, Utf16Needle(kMaskedPassword));
    return CallWindowProcW(g_editWatch->original, window, message, wParam, lParam);
}

size_t CountSecret(const wchar_t* maskedChars)
{
    return CountInProcessMemory(Utf16Needle(maskedChars)) + CountInProcessMemory(ByteNeedle(maskedChars));
}

struct Account {
    const wchar_t* user;
    const wchar_t* password;  // null: the masked password, typed
};

class RemoteLoginWindowTest : public ::testing::Test {
protected:
    RemoteLoginWindowTest() : folder_(L"login-window") { RemoveSettingsFile(); }
    ~RemoteLoginWindowTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    void SetUp() override
    {
        ASSERT_TRUE(UseStateRows(folder_, {{{"computer", "GUARDED"}, {"name", "*"}, {"user", "admin"},
                                            {"domain", "CORP"}, {"passwordHash", PasswordHashField()}},
                                           ChannelRow("Far", {{"computer", "GUARDED"}}), ChannelRow("Near")}));
    }

    // The window; handler answers the dialogs of its first load.
    void Start(const wchar_t* commandLine, DialogDriver::Handler handler = nullptr)
    {
        std::unique_ptr<DialogDriver> driver;
        if (handler)
            driver.reset(new DialogDriver(handler));
        harness_.reset();
        harness_.reset(new WindowHarness(commandLine));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Settle();
        if (driver)
            seen_ = driver->Seen();
    }

    WindowHarness& W() { return *harness_; }

    // F7, the remote computer and the account, as a user types them.
    void ConnectAs(const Account& account, const std::function<void()>& whileOpen = nullptr)
    {
        DialogDriver driver([&](HWND d, int visit) {
            if (!HasControl(d, IDC_DS_MODE)) {
                if (visit == 0)
                    ClickButton(d, IDOK);
                return;
            }
            if (visit == 0) {
                PickComboEntry(d, IDC_DS_MODE, 1);
                SetControlText(d, IDC_DS_COMPUTER, L"GUARDED");
                SetControlText(d, IDC_DS_USER, account.user);
                if (account.password)
                    SetControlText(d, IDC_DS_PASSWORD, account.password);
                else
                    TypePassword(d);
            } else if (visit == 3) {
                if (whileOpen)
                    whileOpen();
                ClickButton(d, IDOK);
            }
        });
        W().Command(IDM_CHOOSE_DATA_SOURCE);
        W().Settle();
        boxes_ = driver.BoxTexts();
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
    std::vector<std::wstring> boxes_;
    std::vector<SeenDialog> seen_;
};

TEST_F(RemoteLoginWindowTest, TheRightAccountListsTheRemoteComputersChannels)
{
    Start(L"/nosaveload");
    ASSERT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Near"}));
    for (const wchar_t* user : {L"CORP\\admin", L"corp\\ADMIN"}) {
        SCOPED_TRACE(ToUtf8(user));
        ConnectAs({user, nullptr});
        EXPECT_TRUE(boxes_.empty()) << ToUtf8(boxes_.empty() ? L"" : boxes_[0]);
        EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - GUARDED");
        EXPECT_NE(W().Window().Session().Handle(), nullptr);
        EXPECT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Far"}));
        EXPECT_STREQ(W().Window().Settings().dataSource.userName, user);
    }
}

// A refused account is reported once with the service's error; the list
// shows nothing rather than this computer's channels, and nothing connects
// as the account running the program instead.
TEST_F(RemoteLoginWindowTest, AWrongAccountGivesTheServicesErrorAndAnEmptyList)
{
    struct {
        const char* what;
        Account account;
    } const cases[] = {
        {"wrong password", {L"CORP\\admin", L"wrong"}},
        {"no password", {L"CORP\\admin", L""}},
        {"UPN that the computer does not take", {L"admin@corp.example", nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(L"/nosaveload");
        ASSERT_EQ(W().Rows(), 1);
        ConnectAs(c.account);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].compare(0, 9, L"Error 5: "), 0) << ToUtf8(boxes_[0]);
        EXPECT_EQ(W().Rows(), 0);
        EXPECT_EQ(W().StatusText(), L"0 item(s)");
        EXPECT_EQ(W().Window().Session().Handle(), nullptr);
        EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - GUARDED");
        // Refresh neither asks again nor falls back to this computer.
        DialogDriver none(IDCANCEL);
        W().Key(VK_F5);
        W().Settle();
        EXPECT_TRUE(none.Seen().empty());
        EXPECT_EQ(W().Rows(), 0);
    }
}

// The settings file keeps the computer and the user, never the password; the
// next start asks for the password in dialog 115 and connects again.
TEST_F(RemoteLoginWindowTest, TheNextStartAsksForThePasswordOfTheSavedAccount)
{
    Start(L"");
    ConnectAs({L"CORP\\admin", nullptr});
    ASSERT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Far"}));
    W().Close();
    harness_.reset();
    EXPECT_EQ(ReadSetting(L"RemoteComputer"), L"GUARDED");
    EXPECT_EQ(ReadSetting(L"RemoteUser"), L"CORP\\admin");
    const std::wstring text = SettingsFileText();
    // Searched for through the masked needles, in the file's own bytes.
    const std::string bytes = ReadFileBytes(SettingsPath());
    ASSERT_FALSE(bytes.empty());
    const std::vector<unsigned char> fileBytes(bytes.begin(), bytes.end());
    for (const Needle& needle : {Utf16Needle(kMaskedPassword), ByteNeedle(kMaskedPassword)}) {
        size_t hits = 0;
        for (size_t i = 0; i + needle.masked.size() <= fileBytes.size(); ++i) {
            size_t j = 0;
            while (j < needle.masked.size() && (fileBytes[i + j] ^ kByteKey) == needle.masked[j])
                ++j;
            hits += j == needle.masked.size();
        }
        EXPECT_EQ(hits, 0u) << "the password is in the settings file";
    }
    EXPECT_EQ(text.find(L"Password"), std::wstring::npos);

    // The start: dialog 115 with the account shown and the password focused.
    std::wstring computer, user;
    bool passwordFocused = false;
    int selected = -1;
    Start(L"", [&](HWND d, int visit) {
        if (!HasControl(d, IDC_DS_MODE) || visit != 0)
            return;
        computer = ControlText(d, IDC_DS_COMPUTER);
        user = ControlText(d, IDC_DS_USER);
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(d, nullptr), &info);
        passwordFocused = info.hwndFocus == GetDlgItem(d, IDC_DS_PASSWORD);
        selected = static_cast<int>(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETCURSEL, 0, 0));
        TypePassword(d);
        ClickButton(d, IDOK);
    });
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(computer, L"GUARDED");
    EXPECT_EQ(user, L"CORP\\admin");
    EXPECT_TRUE(passwordFocused);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Far"}));
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - GUARDED");

    // Back to this computer: nothing is kept, the next start asks nothing.
    {
        DialogDriver driver([](HWND d, int visit) {
            if (visit == 0) {
                PickComboEntry(d, IDC_DS_MODE, 0);
                ClickButton(d, IDOK);
            }
        });
        W().Command(IDM_CHOOSE_DATA_SOURCE);
        W().Settle();
    }
    W().Close();
    harness_.reset();
    EXPECT_EQ(ReadSetting(L"RemoteUser"), L"");
    EXPECT_EQ(SettingsFileText().find(L"RemoteComputer"), std::wstring::npos);
    Start(L"", [](HWND d, int visit) {
        if (visit == 0)
            ClickButton(d, IDCANCEL);
    });
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Near"}));
}

TEST_F(RemoteLoginWindowTest, CancellingTheStartsQuestionStartsWithThisComputer)
{
    WriteSetting(L"RemoteComputer", L"GUARDED");
    WriteSetting(L"RemoteUser", L"CORP\\admin");
    Start(L"", [](HWND d, int visit) {
        if (visit == 0)
            ClickButton(d, IDCANCEL);
    });
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere");
    EXPECT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Near"}));
    EXPECT_EQ(W().Window().Session().Handle(), nullptr);
}

// The password is in the edit control while the dialog is open (the search
// finds it there), gone from the control's own buffer before the control is
// destroyed, and nowhere in the process once the session is open.
TEST_F(RemoteLoginWindowTest, TheProcessMemoryHoldsNoPasswordOnceTheSessionIsOpen)
{
    std::vector<wchar_t> marker(kSecretChars + 1, L'\0');
    for (size_t i = 0; i < kSecretChars; ++i)
        marker[i] = static_cast<wchar_t>(kMaskedMarker[i] ^ kCharMask);
    EXPECT_GE(CountInProcessMemory(Utf16Needle(kMaskedMarker)), 1u) << "the search misses a text on the heap";
    SecureZeroMemory(marker.data(), marker.size() * sizeof(wchar_t));

    Start(L"/nosaveload");
    ASSERT_EQ(CountSecret(kMaskedPassword), 0u) << "the password before it was typed";
    EditWatch watch;
    g_editWatch = &watch;
    ConnectAs({L"CORP\\admin", nullptr}, [&] {
        watch.places = FindInProcessMemory(Utf16Needle(kMaskedPassword));
        HWND edit = nullptr;
        for (HWND d : VisibleDialogsOf(GetCurrentProcessId()))
            if (HasControl(d, IDC_DS_PASSWORD))
                edit = GetDlgItem(d, IDC_DS_PASSWORD);
        if (edit)
            watch.original = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchedEdit)));
    });
    g_editWatch = nullptr;
    ASSERT_TRUE(boxes_.empty());
    ASSERT_EQ(W().Column(kColChannelName), std::vector<std::wstring>({L"Far"})) << "the session is open";
    EXPECT_GE(watch.places.size(), 1u) << "the search does not see the edit control's text";
    ASSERT_NE(watch.original, nullptr);
    EXPECT_EQ(watch.heldAtDestroy, 0u) << "the edit control still held the password when it was destroyed";
    EXPECT_EQ(CountInProcessMemory(Utf16Needle(kMaskedPassword)), 0u) << "UTF-16";
    EXPECT_EQ(CountInProcessMemory(ByteNeedle(kMaskedPassword)), 0u) << "ANSI/UTF-8";
}

// The command line takes the password from the first line of standard
// input: once the export is written, no copy of it is left in the process.
TEST_F(RemoteLoginWindowTest, TheCommandLineLeavesNoPasswordInMemory)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 4096));
    // One character at a time, so that the test holds no copy of its own.
    DWORD written = 0;
    for (wchar_t masked : kMaskedPassword) {
        const char byte = static_cast<char>(masked ^ kCharMask);
        WriteFile(writeEnd, &byte, 1, &written, nullptr);
    }
    WriteFile(writeEnd, "\r\n", 2, &written, nullptr);
    CloseHandle(writeEnd);
    ASSERT_EQ(CountSecret(kMaskedPassword), 0u) << "the password before it was read";

    const HANDLE previous = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, readEnd);
    const std::wstring out = folder_.File(L"guarded.csv");
    CommandLine commandLine;
    commandLine.Parse((L"/scomma \"" + out + L"\" /computer GUARDED /user CORP\\admin /columns 0").c_str());
    CommandRequest request;
    ASSERT_TRUE(ParseCommandRequest(commandLine, &request));
    ASSERT_EQ(request.mode, RunMode::Script);
    const int exitCode = RunCommandRequest(request);
    SetStdHandle(STD_INPUT_HANDLE, previous);
    CloseHandle(readEnd);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadFileBytes(out), "\xEF\xBB\xBF" "Computer,Channel Name\r\nGUARDED,Far\r\n");
    EXPECT_EQ(CountInProcessMemory(Utf16Needle(kMaskedPassword)), 0u) << "UTF-16";
    EXPECT_EQ(CountInProcessMemory(ByteNeedle(kMaskedPassword)), 0u) << "ANSI/UTF-8";
}

}  // namespace
