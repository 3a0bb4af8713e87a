// The baseline the channel list checks against: read from a file, named in
// the settings file for the next start, and closed again.
#pragma once

#include <windows.h>

#include "channels/baseline.h"
#include "util/containers.h"

class AppSettings;
class ChannelReport;

class ListBaseline {
public:
    // Reads path as the list's baseline and names it in settings; false
    // with the reason in error, the list keeping none.
    bool Load(const wchar_t* path, ChannelReport& channels, AppSettings& settings, StringBuffer* error);
    // A baseline held in memory only (a reference computer's channels):
    // no file is named in settings. False when text does not parse (no
    // memory), the list keeping none.
    bool UseText(const wchar_t* text, ChannelReport& channels, AppSettings& settings);
    // The baseline the settings file names, at the start. A file gone or
    // broken is said once, by ShowOwedError, and forgotten, so that the
    // next start is quiet.
    void LoadSaved(ChannelReport& channels, AppSettings& settings);
    // The box LoadSaved owes, once the window shows.
    void ShowOwedError(HWND owner);
    void Close(ChannelReport& channels, AppSettings& settings);

    // The channels the loaded baseline requires and the list lacks, in file
    // order, into missing; their number (0 without a baseline).
    int MissingRequired(ChannelReport& channels, StringList* missing) const;
    // A box that lists them, for a click on their count in the status bar;
    // nothing when none is missing.
    void ShowMissingRequired(HWND owner, ChannelReport& channels) const;

    const Baseline& Get() const { return baseline_; }

private:
    Baseline baseline_;
    StringBuffer errorOwed_;
};
