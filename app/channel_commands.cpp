// The main window's channel changes and its choice of computer.
#include "app/main_window.h"

#include <commctrl.h>
#include <winevt.h>

#include "app/data_source_dialog.h"
#include "app/max_size_dialog.h"
#include "channels/channel_actions.h"
#include "resources/resource.h"
#include "util/strings.h"

void MainWindow::ApplyChannelAction(int command, ChannelRecord* item)
{
    if (!item || !IsChannelActionCommand(command))
        return;
    const DataSource& source = settings_.dataSource;
    EVT_HANDLE session = static_cast<EVT_HANDLE>(source.session);
    // A null session means this computer: a change meant for a remote
    // computer whose session failed must not land here.
    const DWORD code = source.IsRemote() && !session
                           ? ERROR_INVALID_HANDLE
                           : RunChannelAction(command, session, item->name, newMaxSize_);
    if (code != 0)
        lastActionError_ = code;
}

void MainWindow::SetMaximumFileSizeCommand()
{
    // An unread channel has size 0 and never wins.
    uint64_t proposed = kLeastProposedMaxSize;
    HWND list = ListView();
    int row = -1;
    while (list && (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                          MAKELPARAM(LVNI_SELECTED, 0)))) >= 0) {
        ReportItem* item = nullptr;
        if (channelList_.RowItem(row, &item))
            proposed = RaiseProposedMaxSize(proposed, AsChannel(item)->maxSize);
    }

    MaxSizeDialog dialog;
    dialog.kilobytes = KilobytesForDialog(proposed);
    if (!dialog.DoModal(Handle()))
        return;
    newMaxSize_ = BytesFromKilobytes(dialog.kilobytes);
    RunChannelActionOnSelection(IDM_SET_MAX_FILE_SIZE);
}

void MainWindow::ChooseDataSourceCommand()
{
    DataSource& source = settings_.dataSource;
    DataSourceDialog dialog;
    dialog.mode = source.mode;
    CopyBounded(dialog.computerName, source.computerName, kComputerNameChars);
    if (!dialog.DoModal(Handle()))
        return;
    source.mode = dialog.mode;
    CopyBounded(source.computerName, dialog.computerName, kComputerNameChars);
    OpenSession();
    PostMessageW(Handle(), MsgLoadChannels, 0, 0);
}
