// The data source of the main window: the session to a remote computer and
// the full reload that follows a change of computer.
#include "app/main_window.h"

#include <winevt.h>

#include "app/main_window_rules.h"
#include "channels/event_log_api.h"
#include "channels/remote_login.h"
#include "util/errors.h"

void MainWindow::OpenSession(const Credentials* login)
{
    CloseSession();
    DataSource& source = settings_.dataSource;
    if (!source.IsRemote() || (source.userName[0] && !login))
        return;
    DWORD error = 0;
    source.session = OpenRemoteSession(source.computerName, login, &error);
    if (!source.session)
        ShowErrorBox(Handle(), error);
}

void MainWindow::CloseSession()
{
    DataSource& source = settings_.dataSource;
    if (!source.session)
        return;
    eventlog::EvtClose(static_cast<EVT_HANDLE>(source.session));
    source.session = nullptr;
}

void MainWindow::SetTitleAndLoad()
{
    const DataSource& source = settings_.dataSource;
    // A saved account: its computer again, once the password is typed.
    const bool askSavedLogin = !savedLoginAsked_ && source.userName[0] && source.computerName[0];
    savedLoginAsked_ = true;
    if (askSavedLogin)
        ChooseDataSource(true);
    if (source.IsRemote() != (source.session != nullptr))
        OpenSession();

    wchar_t title[kTitleChars];
    ComposeWindowTitle(source, title);
    SetWindowTextW(Handle(), title);

    channelList_.SetRedraw(false);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    channelList_.ClearItems();
    channelList_.DeleteAllRows();
    channelList_.LoadItems();
    channelList_.Refresh(true);
    UpdateStatusBar();
    SetCursor(previous);
    channelList_.SetFocus();
    channelList_.SetRedraw(true);
    ReportScanError();
}
