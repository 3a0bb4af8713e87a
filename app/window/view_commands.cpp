// Properties and Column Settings of the main window.
#include "app/window/main_window.h"
#include "report/ui/column_settings_dialog.h"

void MainWindow::ShowProperties()
{
    int row = 0, index = 0;
    if (channelList_.SingleSelection(&row, &index)) {
        properties_.SetItem(&channels_, channels_.ItemAt(index));
        properties_.DoModal(Handle());
    }
    channelList_.SetFocus();
}

bool MainWindow::RunColumnSettingsDialog()
{
    ColumnSettingsDialog dialog;
    return dialog.Open(channelList_, Handle());
}

int MainWindow::SettingsBridge::PropertiesPlacement(WINDOWPLACEMENT* placement)
{
    // Not opened in this run: the stored value stays.
    if (!owner_.properties_.WasOpened())
        return 0;
    *placement = owner_.properties_.Placement();
    return 1;
}

void MainWindow::SettingsBridge::SetPropertiesPlacement(const WINDOWPLACEMENT& placement)
{
    owner_.properties_.Placement() = placement;
}
