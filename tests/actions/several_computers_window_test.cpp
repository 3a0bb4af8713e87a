// Several computers as the real main window's data source: chosen in dialog
// 115, kept in the settings file, and given on the command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/window_harness.h"

namespace {

std::wstring Joined(const StringList& names)
{
    std::wstring out;
    for (int i = 0; i < names.Count(); ++i)
        out += (i ? L"|" : L"") + std::wstring(names.Get(i));
    return out;
}

class SeveralComputersWindowTest : public ::testing::Test {
protected:
    SeveralComputersWindowTest() : folder_(L"several-window") { RemoveSettingsFile(); }
    ~SeveralComputersWindowTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    void SetUp() override { ASSERT_TRUE(UseStateRows(folder_, {ChannelRow("Near")})); }

    // The window for the command line; handler answers the dialogs of its
    // first load.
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

    // F7's dialog: the third choice with the names and the account typed.
    void ChooseSeveral(const wchar_t* names, const wchar_t* user, const wchar_t* password)
    {
        DialogDriver driver([&](HWND d, int visit) {
            if (!HasControl(d, IDC_DS_MODE) || visit != 0)
                return;
            PickComboEntry(d, IDC_DS_MODE, 2);
            SetControlText(d, IDC_DS_LIST, names);
            SetControlText(d, IDC_DS_USER, user);
            SetControlText(d, IDC_DS_PASSWORD, password);
            ClickButton(d, IDOK);
        });
        W().Command(IDM_CHOOSE_DATA_SOURCE);
        W().Settle();
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
    std::vector<SeenDialog> seen_;
};

// Chosen in the dialog: the names in list order, the account kept sealed for
// every computer, no single session, the title with their number; the next
// start asks for the password once and opens on them again.
TEST_F(SeveralComputersWindowTest, TheDialogsListIsTheSourceAndTheNextStartOpensOnIt)
{
    Start(L"");
    ASSERT_EQ(W().Column(0), std::vector<std::wstring>({L"Near"}));
    ChooseSeveral(L"# web\r\n\\\\WEB01\r\nweb02\r\nweb01\r\n", L"CORP\\auditor", L"pw");
    EXPECT_TRUE(W().Window().Settings().dataSource.IsSeveral());
    EXPECT_EQ(Joined(W().Window().FleetNames()), L"WEB01|web02");
    const Credentials* login = W().Window().FleetLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_STREQ(login->user, L"auditor");
    EXPECT_STREQ(login->domain, L"CORP");
    Credentials plain;
    ASSERT_TRUE(login->CopyTo(&plain));
    EXPECT_STREQ(plain.password, L"pw");
    EXPECT_EQ(W().Window().Session().Handle(), nullptr);
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - 2 computers");
    EXPECT_EQ(W().Rows(), 0) << "the list waits for the computers' reading";
    W().Close();
    harness_.reset();
    EXPECT_EQ(ReadSetting(L"RemoteComputers"), L"WEB01,web02");
    EXPECT_EQ(ReadSetting(L"RemoteUser"), L"CORP\\auditor");
    EXPECT_EQ(SettingsFileText().find(L"pw"), std::wstring::npos);

    std::wstring shown;
    int selected = -1;
    Start(L"", [&](HWND d, int visit) {
        if (!HasControl(d, IDC_DS_MODE) || visit != 0)
            return;
        shown = ControlText(d, IDC_DS_LIST);
        selected = static_cast<int>(SendDlgItemMessageW(d, IDC_DS_MODE, CB_GETCURSEL, 0, 0));
        SetControlText(d, IDC_DS_PASSWORD, L"again");
        ClickButton(d, IDOK);
    });
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(shown, L"WEB01\r\nweb02\r\n");
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(Joined(W().Window().FleetNames()), L"WEB01|web02");
    ASSERT_NE(W().Window().FleetLogin(), nullptr);
    Credentials again;
    ASSERT_TRUE(W().Window().FleetLogin()->CopyTo(&again));
    EXPECT_STREQ(again.password, L"again");
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - 2 computers");

    // Back to this computer: the names and the account go, in the window and the file.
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
    EXPECT_EQ(W().Window().FleetNames().Count(), 0);
    EXPECT_EQ(W().Window().FleetLogin(), nullptr);
    EXPECT_EQ(W().Column(0), std::vector<std::wstring>({L"Near"}));
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere");
    W().Close();
    harness_.reset();
    EXPECT_EQ(SettingsFileText().find(L"RemoteComputers"), std::wstring::npos);
    EXPECT_EQ(SettingsFileText().find(L"RemoteUser"), std::wstring::npos);
}

// A saved list without an account opens at once, asking nothing.
TEST_F(SeveralComputersWindowTest, ASavedListWithoutAnAccountOpensAtOnce)
{
    WriteSetting(L"RemoteComputers", L"SRV1,srv2.corp.example,SRV3");
    WriteSetting(L"ParallelReads", L"99");
    Start(L"", [](HWND d, int) { ClickButton(d, IDCANCEL); });
    EXPECT_TRUE(seen_.empty());
    EXPECT_TRUE(W().Window().Settings().dataSource.IsSeveral());
    EXPECT_EQ(Joined(W().Window().FleetNames()), L"SRV1|srv2.corp.example|SRV3");
    EXPECT_EQ(W().Window().FleetLogin(), nullptr);
    EXPECT_EQ(W().Window().Settings().parallelReads, 64);
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere - 3 computers");
}

// Cancelling the start's question for the saved account's password starts
// with this computer, as for one remote computer.
TEST_F(SeveralComputersWindowTest, CancellingThePasswordStartsWithThisComputer)
{
    WriteSetting(L"RemoteComputers", L"SRV1,SRV2");
    WriteSetting(L"RemoteUser", L"CORP\\auditor");
    Start(L"", [](HWND d, int visit) {
        if (visit == 0)
            ClickButton(d, IDCANCEL);
    });
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_FALSE(W().Window().Settings().dataSource.IsSeveral());
    EXPECT_EQ(W().Window().FleetNames().Count(), 0);
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere");
    EXPECT_EQ(W().Column(0), std::vector<std::wstring>({L"Near"}));
}

// /computers FILE, or /computer more than once, opens the window on the list
// in place of the saved source; /user is their account, whose password the
// start asks for; /nosaveload leaves the file alone.
TEST_F(SeveralComputersWindowTest, TheCommandLinesListIsTheSource)
{
    TempFile list(L".txt");
    ASSERT_TRUE(list.WriteBytes("# lab\r\nLAB1\r\n\\\\LAB2\r\nlab1\r\n"));
    const std::wstring fromFile = L"/computers \"" + std::wstring(list.Path()) + L"\"";
    struct {
        std::wstring commandLine;
        const wchar_t* names;
        bool asksPassword;
    } const cases[] = {
        {fromFile, L"LAB1|LAB2", false},
        {L"/computer SRV1 /computer \\\\srv2", L"SRV1|srv2", false},
        {L"/computer SRV1 /computer srv1", L"SRV1", false},
        {fromFile + L" /computer SRV9 /user CORP\\auditor", L"LAB1|LAB2|SRV9", true},
        {L"/nosaveload " + fromFile, L"LAB1|LAB2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.commandLine));
        RemoveSettingsFile();
        WriteSetting(L"RemoteComputers", L"SAVED1,SAVED2");
        Start(c.commandLine.c_str(), [](HWND d, int visit) {
            if (!HasControl(d, IDC_DS_MODE) || visit != 0)
                return;
            SetControlText(d, IDC_DS_PASSWORD, L"pw");
            ClickButton(d, IDOK);
        });
        EXPECT_EQ(seen_.size(), c.asksPassword ? 1u : 0u);
        EXPECT_EQ(Joined(W().Window().FleetNames()), c.names);
        EXPECT_EQ(W().Window().FleetLogin() != nullptr, c.asksPassword);
        W().Close();
        harness_.reset();
        std::wstring commas = c.names;
        for (wchar_t& ch : commas)
            ch = ch == L'|' ? L',' : ch;
        const bool noSaveLoad = c.commandLine.find(L"/nosaveload") != std::wstring::npos;
        EXPECT_EQ(ReadSetting(L"RemoteComputers"), noSaveLoad ? L"SAVED1,SAVED2" : commas);
    }
}

}  // namespace
