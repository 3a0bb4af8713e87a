// The box of Enable when analytic or debug logs of the selection hold
// events: Back Up and Enable (into the folder of Back Up and Clear), Enable
// or Cancel.
#pragma once

#include <windows.h>

#include "app/dialogs/backup_clear_dialog.h"
#include "channels/enable_deletes.h"
#include "util/containers.h"

// The box's message for what the Enable deletes: the events when every log
// has a count, "at least" them when some have none, the logs alone when no
// count is known.
void FormatEnableLoss(const EnableLoss& loss, StringBuffer* out);

class EnableDeletesDialog : public BackupClearDialog {
public:
    enum class Choice { BackUpAndEnable, Enable };

    EnableDeletesDialog();

    INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    // In: the message shown, which must outlive the dialog.
    const wchar_t* message = L"";
    // Out after OK (DoModal true): the button; folder is read only for
    // BackUpAndEnable.
    Choice choice = Choice::BackUpAndEnable;
};
