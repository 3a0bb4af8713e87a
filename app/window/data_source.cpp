// The data source of the main window: the session to a remote computer and
// the full reload that follows a change of computer.
#include "app/window/main_window.h"

#include "app/window/main_window_rules.h"
#include "channels/remote_login.h"
#include "util/errors.h"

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
}

void MainWindow::SetTitleAndLoad()
{
    baseline_.ShowOwedError(Handle());
    // The session may change below: work going through it ends first.
    work_.Stop();
    if (IsFleet()) {
        session_.Close();
        LoadFleet();
        return;
    }
    // From a list of several computers back to one.
    if (fleet_.Count() > 0) {
        fleet_.Clear();
        channels_.ClearItems();
        channelList_.DeleteAllRows();
        ShowComputerColumn(false);
        LayoutChildren();
    }
    const DataSource& source = settings_.dataSource;
    // A saved account: its computer again, once the password is typed.
    const bool askSavedLogin = !savedLoginAsked_ && source.userName[0] && source.computerName[0];
    savedLoginAsked_ = true;
    if (askSavedLogin)
        ChooseDataSource(true);
    // A remote source without an open session tries again; a local one
    // drops a session left open.
    if (source.IsRemote() != (session_.Handle() != nullptr))
        OpenSession();

    wchar_t title[kTitleChars];
    ComposeWindowTitle(source, title);
    SetWindowTextW(Handle(), title);

    StartScan(true);
}
