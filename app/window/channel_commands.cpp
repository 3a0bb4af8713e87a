// The main window's channel changes and its choice of computer.
#include "app/window/main_window.h"

#include <commctrl.h>
#include <winevt.h>

#include "app/dialogs/backup_clear_dialog.h"
#include "app/dialogs/enable_deletes_dialog.h"
#include "app/dialogs/max_size_dialog.h"
#include "app/window/menu_state.h"
#include "app/shell/elevated_start.h"
#include "app/shell/shell_folders.h"
#include "channels/channel_actions.h"
#include "channels/channel_backup.h"
#include "channels/channel_changes.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/containers.h"
#include "util/elevation.h"
#include "util/errors.h"
#include "util/strings.h"

ChannelRecord* MainWindow::NextSelectedChannel(int* row)
{
    ReportItem* item = channelList_.NextSelectedItem(row);
    return item ? AsChannel(item) : nullptr;
}

void MainWindow::SetMaximumFileSizeCommand()
{
    // An unread channel has size 0 and never wins.
    uint64_t proposed = kLeastProposedMaxSize;
    int row = -1;
    while (ChannelRecord* channel = NextSelectedChannel(&row))
        proposed = RaiseProposedMaxSize(proposed, channel->maxSize);

    MaxSizeDialog dialog;
    // As Windows would keep it: an OK without typing sets what was shown.
    dialog.kilobytes = static_cast<int32_t>(RoundMaxSizeKbUp(static_cast<uint64_t>(KilobytesForDialog(proposed))));
    if (!dialog.DoModal(Handle()))
        return;
    CommandChange change;
    change.action = ChannelAction::SetMaxSize;
    change.newMaxSize = BytesFromKilobytes(dialog.kilobytes);
    ChangeSelectedChannels(change);
}

void MainWindow::BackUpAndClearCommand()
{
    BackupClearDialog dialog;
    CopyBounded(dialog.folder, settings_.backupFolder, kBackupFolderChars);
    if (!dialog.folder[0])
        DocumentsFolder(dialog.folder, kBackupFolderChars);
    if (!dialog.DoModal(Handle()))
        return;
    CopyBounded(settings_.backupFolder, dialog.folder, kBackupFolderChars);

    CommandChange change;
    change.backUpAndClear = true;
    CopyBounded(change.backupFolder, dialog.folder, MAX_PATH);
    // One time stamp for every backup of the command.
    GetLocalTime(&change.time);
    ChangeSelectedChannels(change);
}

void MainWindow::RestartElevatedCommand()
{
    if (ProcessIsElevated())
        return;
    // The new instance reads the settings this one leaves, the quick filter's too.
    if (pane_.Handle()) {
        pane_.ExchangeData(false);
        settings_.quickFilter = pane_.params;
    }
    if (settingsLoaded_)
        LoadSaveSettings(true);
    const DWORD code = StartElevatedCopy(Handle());
    // Refused at the prompt: this one goes on as it was.
    if (code == ERROR_CANCELLED)
        return;
    if (code != 0) {
        ShowErrorBox(Handle(), code);
        return;
    }
    // Saved once: writing them again at the close could race the new
    // instance reading them.
    settingsHandedOn_ = true;
    DestroyWindow(Handle());
}

void MainWindow::EnableSelectedChannels()
{
    // The logs that lose events come first: the change backs up that many.
    // Application, System and Security, which are on anyway, are left out.
    EnableLoss loss;
    StringList names;  // the logs that lose events, then the others
    StringList others;
    int skipped = 0;
    int row = -1;
    while (ChannelRecord* channel = NextSelectedChannel(&row)) {
        if (ActionRefusal(ChannelAction::Enable, channel->name, IsDirectChannel(*channel)))
            ++skipped;
        else
            AddChangeName(loss.Add(*channel) ? names : others, *channel);
    }
    CommandChange change;
    change.action = ChannelAction::Enable;
    if (loss.logs == 0) {
        ChangeSelectedChannels(change);
        return;
    }

    StringBuffer message;
    FormatEnableLoss(loss, &message);
    EnableDeletesDialog dialog;
    dialog.message = message.Value();
    CopyBounded(dialog.folder, settings_.backupFolder, kBackupFolderChars);
    if (!dialog.folder[0])
        DocumentsFolder(dialog.folder, kBackupFolderChars);
    if (!dialog.DoModal(Handle()))
        return;
    if (dialog.choice == EnableDeletesDialog::Choice::Enable) {
        ChangeSelectedChannels(change);
        return;
    }
    CopyBounded(settings_.backupFolder, dialog.folder, kBackupFolderChars);
    NoteSkippedChannels(skipped, false);
    change.backUpBeforeEnable = names.Count();
    CopyBounded(change.backupFolder, dialog.folder, MAX_PATH);
    GetLocalTime(&change.time);
    for (int i = 0; i < others.Count(); ++i)
        names.Add(others.Get(i));
    StartChangeOf(change, names);
}

void MainWindow::ChooseDataSourceCommand()
{
    if (ChooseDataSource(false))
        PostMessageW(Handle(), MsgLoadChannels, 0, 0);
}
