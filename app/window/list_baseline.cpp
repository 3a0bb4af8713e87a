#include "app/window/list_baseline.h"

#include "app/window/background_work.h"
#include "channels/channel_report.h"
#include "settings/app_settings.h"
#include "util/strings.h"

bool ListBaseline::Load(const wchar_t* path, ChannelReport& channels, AppSettings& settings, StringBuffer* error)
{
    BaselineError failure;
    if (!baseline_.Load(path, &failure)) {
        channels.SetBaseline(nullptr);
        DescribeBaselineError(path, failure, error);
        return false;
    }
    CopyBounded(settings.baselineFile, path, MAX_PATH);
    channels.SetBaseline(&baseline_);
    return true;
}

void ListBaseline::LoadSaved(ChannelReport& channels, AppSettings& settings)
{
    if (!settings.baselineFile[0])
        return;
    wchar_t path[MAX_PATH];
    CopyBounded(path, settings.baselineFile, MAX_PATH);
    if (!Load(path, channels, settings, &errorOwed_))
        settings.baselineFile[0] = L'\0';
}

void ListBaseline::ShowOwedError(HWND owner)
{
    if (errorOwed_.Length() == 0)
        return;
    StringBuffer text;
    text.Assign(errorOwed_.Value());
    errorOwed_.Assign(L"");
    ShowErrorTextBox(owner, text.Value());
}

void ListBaseline::Close(ChannelReport& channels, AppSettings& settings)
{
    channels.SetBaseline(nullptr);
    baseline_.Clear();
    settings.baselineFile[0] = L'\0';
}
