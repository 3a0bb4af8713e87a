// Several computers as the window's source, until the window reads them:
// the list is emptied, so that no computer's channels stand under the
// several computers' title.
#include "app/window/main_window.h"

void MainWindow::LoadFleet()
{
    channels_.ClearItems();
    channelList_.DeleteAllRows();
    UpdateStatusBar();
    UpdateMenuState(nullptr);
}
