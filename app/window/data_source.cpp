// The data source of the main window: the session to a remote computer, the
// several computers with their account, and the full reload that follows a
// change of source.
#include "app/window/main_window.h"

#include "app/dialogs/data_source_dialog.h"
#include "app/window/main_window_rules.h"
#include "channels/computer_list.h"
#include "channels/remote_login.h"
#include "util/errors.h"
#include "util/strings.h"

void MainWindow::OpenSession(const Credentials* login)
{
    session_.Close();
    const DataSource& source = settings_.dataSource;
    // An account's session opens only with its password: without one it
    // would connect as the account running the program.
    if (!source.IsRemote())
        return;
    if (source.userName[0] && !login) {
        session_.Unopened(source.computerName);
        return;
    }
    if (const DWORD code = session_.OpenRemote(source.computerName, login))
        ShowErrorBox(Handle(), code);
}

void MainWindow::CloseSession()
{
    session_.Close();
    // The window goes: the several computers' account with it.
    fleetLogin_.Wipe();
    fleetHasLogin_ = false;
}

bool MainWindow::ChooseDataSource(bool askPassword)
{
    DataSource& source = settings_.dataSource;
    DataSourceDialog dialog;
    dialog.mode = askPassword && !source.IsSeveral() ? DataSource::kRemote : source.mode;
    dialog.askPassword = askPassword;
    CopyBounded(dialog.computerName, source.computerName, kComputerNameChars);
    CopyBounded(dialog.userName, source.userName, kUserNameChars);
    SplitComputerNames(source.computerList, &dialog.computers);
    if (!dialog.DoModal(Handle()))
        return false;
    source.mode = dialog.mode;
    CopyBounded(source.computerName, dialog.computerName, kComputerNameChars);
    CopyBounded(source.userName, dialog.userName, kUserNameChars);
    // The dialog refuses a list the record cannot hold.
    if (source.mode == DataSource::kSeveral)
        JoinComputerNames(dialog.computers, source.computerList, kComputerListChars);
    // The password lives on only in login, which wipes it when it goes, or,
    // for several computers, sealed in fleetLogin_ while they are the source.
    Credentials login;
    const bool wellFormed = source.userName[0] && login.Set(source.userName, dialog.password);
    dialog.WipePassword();
    fleetNames_.Clear();
    fleetLogin_.Wipe();
    fleetHasLogin_ = false;
    if (!source.IsSeveral()) {
        OpenSession(wellFormed ? &login : nullptr);
        return true;
    }
    session_.Close();
    for (int i = 0; i < dialog.computers.Count(); ++i)
        fleetNames_.Add(dialog.computers.Get(i));
    if (wellFormed && login.CopyTo(&fleetLogin_)) {
        // Without the system's memory encryption the copy stays plain; the
        // account is needed at every reading all the same.
        fleetLogin_.Seal();
        fleetHasLogin_ = true;
    }
    return true;
}

void MainWindow::SetTitleAndLoad()
{
    baseline_.ShowOwedError(Handle());
    // The session may change below: work going through it ends first.
    work_.Stop();
    DataSource& source = settings_.dataSource;
    const bool firstLoad = !savedLoginAsked_;
    savedLoginAsked_ = true;
    // The computers of the command line come in place of the saved source.
    if (firstLoad && options_.computerList[0]) {
        source.mode = DataSource::kSeveral;
        CopyBounded(source.computerList, options_.computerList, kComputerListChars);
        CopyBounded(source.userName, options_.user, kUserNameChars);
    }
    // A saved account: its computer or computers again, once the password
    // is typed; without it the start is this computer's.
    const bool askSavedLogin = firstLoad && source.userName[0] && (source.computerName[0] || source.IsSeveral());
    if (askSavedLogin && !ChooseDataSource(true))
        source.mode = DataSource::kLocal;
    wchar_t title[kTitleChars];
    if (source.IsSeveral()) {
        // Several computers without an account: their names are all there is.
        if (fleetNames_.Count() == 0)
            SplitComputerNames(source.computerList, &fleetNames_);
        session_.Close();
        ComposeWindowTitle(source, title);
        SetWindowTextW(Handle(), title);
        LoadFleet();
        return;
    }
    // From a list of several computers back to one.
    if (fleet_.Count() > 0) {
        fleet_.Clear();
        channels_.ClearItems();
        channelList_.DeleteAllRows();
        ShowComputerColumn(false);
        referenceComputer_[0] = L'\0';
        LayoutChildren();
    }
    // A remote source without an open session tries again; a local one
    // drops a session left open.
    if (source.IsRemote() != (session_.Handle() != nullptr))
        OpenSession();

    ComposeWindowTitle(source, title);
    SetWindowTextW(Handle(), title);

    StartScan(true);
}
