// Fuzz driver of the translation file: every input is a translation file.
// Each text is read, the menus translated, the status-bar and export texts
// formatted with the translated formats; and the input as one text goes
// through the format check from a guarded page against every built-in text.
#include <wchar.h>

#include <string>

#include "app/window/main_window_rules.h"
#include "fuzz_harness.h"
#include "fuzz_report.h"
#include "resources/resource.h"
#include "settings/app_settings.h"
#include "settings/language_file.h"
#include "ui/window_translation.h"
#include "util/format_conversions.h"

namespace {

// Every string-table entry there is, and a few numbers around them.
bool IsStringNumber(int number)
{
    return (number >= 0 && number <= 26) || (number >= 500 && number <= 1024);
}

void FuzzLanguage(FuzzInput& input)
{
    const std::wstring path = input.workFolder + L"\\tallowmere_lng.ini";
    if (!WriteBytesToFile(path, input.bytes))
        return;
    UnloadLanguageFile();
    LoadLanguageFileFrom(path.c_str());

    const wchar_t* asText = input.guarded.PlaceText(InputAsText(input.bytes).substr(0, 65536));
    for (int number = 0; number <= 1024; ++number) {
        if (!IsStringNumber(number))
            continue;
        const wchar_t* translated = Text(number);
        const wchar_t* builtIn = Text(number | UntranslatedFlag);
        if (!translated || !builtIn) {
            input.problem = "language: a null text for " + std::to_string(number);
            return;
        }
        if (!SameFormatConversions(builtIn, builtIn)) {
            input.problem = "language: a built-in text does not match itself: " + std::to_string(number);
            return;
        }
        if (SameFormatConversions(builtIn, asText) && wcsstr(asText, L"%n")) {
            input.problem = "language: a format with %n accepted for " + std::to_string(number);
            return;
        }
    }
    for (int menu : {IDR_MENU_MAIN, IDR_MENU_CONTEXT, IDR_MENU_TRAY}) {
        HMENU loaded = LoadTranslatedMenu(menu);
        if (loaded)
            DestroyMenu(loaded);
    }
    wchar_t status[512];
    FormatStatusText(Text(IDS_STATUS_ITEMS), Text(IDS_STATUS_SELECTED), 2147483647, -1, status);

    // The translated column titles and texts in an export.
    AppSettings settings;
    ChannelReport report(&settings);
    if (report.Init()) {
        FillReportFromText(report, L"Alpha\tPublisher\tC:\\a.evtx\nBeta", input.bytes);
        ExportEveryFormat(report, input);
    }
    UnloadLanguageFile();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    return RunFuzzer(argc, argv, L"language", &FuzzLanguage);
}
