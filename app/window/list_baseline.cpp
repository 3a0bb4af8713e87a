/*
 * Keeps one Baseline for the channel list and links it to the ChannelReport and to the settings'
 * baselineFile. Load reads a file, UseText parses text held in memory, and Close drops the
 * baseline. Each of them either hands baseline_ to the report or sets the report's baseline to
 * null. LoadSaved runs at start-up and keeps any failure in errorOwed_, which ShowOwedError shows
 * later. MissingRequired and ShowMissingRequired report only while the report is still checking
 * against this object's baseline_.
 */
#include "app/window/list_baseline.h"

#include "app/window/background_work.h"
#include "channels/channel_report.h"
#include "resources/resource.h"
#include "settings/app_settings.h"
#include "settings/language_file.h"
#include "util/product.h"
#include "util/strings.h"

namespace {

// A box is no place for thousands of lines: the first ones, then "...".
constexpr int kMostListedInBox = 40;

}  // namespace

bool ListBaseline::Load(const wchar_t* path, ChannelReport& channels, AppSettings& settings, StringBuffer* error)
{
    BaselineError failure;
    if (!baseline_.Load(path, &failure)) {
        channels.SetBaseline(nullptr);
        DescribeBaselineError(path, failure, error);
        return false;
    }
    // The file is named in the settings only after it loads, so a file that fails is never
    // remembered.
    CopyBounded(settings.baselineFile, path, MAX_PATH);
    channels.SetBaseline(&baseline_);
    return true;
}

bool ListBaseline::UseText(const wchar_t* text, ChannelReport& channels, AppSettings& settings)
{
    BaselineError failure;
    // The name is cleared before parsing, so a baseline built from text never names a file,
    // whether or not the text parses.
    settings.baselineFile[0] = L'\0';
    if (!baseline_.Parse(text, &failure)) {
        channels.SetBaseline(nullptr);
        return false;
    }
    channels.SetBaseline(&baseline_);
    return true;
}

void ListBaseline::LoadSaved(ChannelReport& channels, AppSettings& settings)
{
    if (!settings.baselineFile[0])
        return;
    wchar_t path[MAX_PATH];
    // Load copies path into settings.baselineFile, so it gets a local copy rather than that same
    // buffer.
    CopyBounded(path, settings.baselineFile, MAX_PATH);
    // The error goes into errorOwed_ rather than a box, and the forgotten name keeps the next
    // start from trying again.
    if (!Load(path, channels, settings, &errorOwed_))
        settings.baselineFile[0] = L'\0';
}

void ListBaseline::ShowOwedError(HWND owner)
{
    if (errorOwed_.Length() == 0)
        return;
    StringBuffer text;
    text.Assign(errorOwed_.Value());
    // The error is emptied before the box opens, so a second call while the box is up shows
    // nothing.
    errorOwed_.Assign(L"");
    ShowErrorTextBox(owner, text.Value());
}

void ListBaseline::Close(ChannelReport& channels, AppSettings& settings)
{
    channels.SetBaseline(nullptr);
    baseline_.Clear();
    settings.baselineFile[0] = L'\0';
}

int ListBaseline::MissingRequired(ChannelReport& channels, StringList* missing) const
{
    // The report may be checking against another baseline or none; then missing is left untouched.
    if (channels.CurrentBaseline() != &baseline_)
        return 0;
    StringList names;
    for (int i = 0; i < channels.ItemCount(); ++i) {
        // Vanished items do not count as present, so a required channel that has vanished is
        // listed as missing.
        if (!channels.ItemAt(i)->IsVanished())
            names.Add(channels.ChannelAt(i)->name);
    }
    baseline_.MissingChannels(names, missing);
    return missing->Count();
}

void ListBaseline::ShowMissingRequired(HWND owner, ChannelReport& channels) const
{
    StringList missing;
    if (MissingRequired(channels, &missing) == 0)
        return;
    StringBuffer text;
    text.Assign(Text(IDS_REQUIRED_MISSING_LIST));
    text.Append(L"\r\n");
    // At most 41 lines are written. With 45 missing, names 0 to 39 are listed and then "..."; with
    // exactly 41, the 41st name is replaced by "...".
    for (int i = 0; i < missing.Count() && i <= kMostListedInBox; ++i) {
        text.Append(L"\r\n");
        text.Append(i < kMostListedInBox ? missing.Get(i) : L"...");
    }
    MessageBoxW(owner, text.Value(), kProductName, MB_OK | MB_ICONINFORMATION);
}
