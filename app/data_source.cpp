// The data source of the main window: the session to a remote computer and
// the full reload that follows a change of computer.
#include "app/main_window.h"

#include <winevt.h>

#include "app/main_window_rules.h"
#include "channels/event_log_api.h"
#include "util/errors.h"

void MainWindow::OpenSession()
{
    CloseSession();
    DataSource& source = settings_.dataSource;
    if (!source.IsRemote())
        return;
    EVT_RPC_LOGIN login = {};
    login.Server = source.computerName;
    login.Flags = EvtRpcLoginAuthDefault;
    source.session = eventlog::EvtOpenSession(EvtRpcLogin, &login, 0, 0);
    if (!source.session) {
        // A missing entry point fails without a code; 0 would show success.
        const DWORD code = GetLastError();
        ShowErrorBox(Handle(), code != 0 ? code : ERROR_PROC_NOT_FOUND);
    }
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
