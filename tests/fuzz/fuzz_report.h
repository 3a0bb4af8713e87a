// A channel list filled from an input, for the drivers that export.
#pragma once

#include <string>

#include "channels/channel_report.h"
#include "fuzz_harness.h"

// Items made from the text's lines (at most 64): each line split at tabs
// gives name, publisher and log file path; the numbers come from the bytes.
void FillReportFromText(ChannelReport& report, const std::wstring& text, const Bytes& bytes);

// Writes every format with SaveAllItems into the work folder; a format that
// cannot be written is a problem of the input.
void ExportEveryFormat(ChannelReport& report, FuzzInput& input);
