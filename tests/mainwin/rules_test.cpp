// The main window's decisions that need no window.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "app/window/main_window_rules.h"
#include "app/window/menu_state.h"
#include "channels/channel_actions.h"
#include "app/dialogs/scrambled_text.h"
#include "resources/resource.h"
#include "settings/app_settings.h"
#include "tests/support/translation.h"
#include "util/product.h"

namespace {

std::wstring StatusText(int rows, int selected, const wchar_t* items = L"%d item(s)",
                        const wchar_t* chosen = L", %d Selected", int atRisk = 0,
                        const wchar_t* risk = L", %d at risk")
{
    wchar_t out[kStatusBarChars];
    // The at-risk format and count come after the output buffer in FormatStatusText's order. This
    // wrapper puts them last so most cases can leave them out.
    FormatStatusText(items, chosen, rows, selected, out, risk, atRisk);
    return out;
}

TEST(StatusText, CountsRowsAndAddsTheSelectionOnlyWhenThereIsOne)
{
    // The selection piece is added only when the selected count is above zero. Zero rows still
    // give "0 item(s)".
    EXPECT_EQ(StatusText(17, 0), L"17 item(s)");
    EXPECT_EQ(StatusText(17, 2), L"17 item(s), 2 Selected");
    EXPECT_EQ(StatusText(0, 0), L"0 item(s)");
    EXPECT_EQ(StatusText(20000, 20000), L"20000 item(s), 20000 Selected");
}

TEST(StatusText, AddsTheRowsAtRiskAfterTheCount)
{
    EXPECT_EQ(StatusText(17, 0, L"%d item(s)", L", %d Selected", 3), L"17 item(s), 3 at risk");
    // The at-risk piece sits between the count and the selection and is left out when its count is
    // zero.
    EXPECT_EQ(StatusText(17, 2, L"%d item(s)", L", %d Selected", 1), L"17 item(s), 1 at risk, 2 Selected");
    EXPECT_EQ(StatusText(17, 2, L"%d item(s)", L", %d Selected", 0), L"17 item(s), 2 Selected");
}

TEST(StatusText, EachPieceIsCutAt255Characters)
{
    const std::wstring longFormat(300, L'x');
    // Each of the three formats is 300 x's followed by %d. The result is 765 characters, 3 × 255,
    // so each formatted piece is cut at 255 characters and loses its number.
    const std::wstring text = StatusText(1, 1, (longFormat + L"%d").c_str(), (longFormat + L"%d").c_str(), 1,
                                         (longFormat + L"%d").c_str());
    EXPECT_EQ(text, std::wstring(765, L'x'));
}

TEST(StatusText, AddsTheRequiredChannelsMissingBeforeTheSelection)
{
    const struct {
        int atRisk;
        int missing;
        int selected;
        const wchar_t* text;
    } cases[] = {
        {0, 0, 0, L"9 item(s)"},
        {0, 1, 0, L"9 item(s), 1 required channel missing"},
        {0, 2, 0, L"9 item(s), 2 required channels missing"},
        {3, 2, 4, L"9 item(s), 3 at risk, 2 required channels missing, 4 Selected"},
    };
    for (const auto& c : cases) {
        wchar_t out[kStatusBarChars];
        // The caller chooses the singular or plural text for missing channels. The pieces then
        // follow in a fixed order: count, at risk, missing, selection.
        FormatStatusText(L"%d item(s)", L", %d Selected", 9, c.selected, out, L", %d at risk", c.atRisk,
                         c.missing == 1 ? L", 1 required channel missing" : L", %d required channels missing",
                         c.missing);
        EXPECT_EQ(std::wstring(out), c.text);
    }
    const std::wstring longFormat(300, L'x');
    wchar_t out[kStatusBarChars];
    const std::wstring piece = longFormat + L"%d";
    FormatStatusText(piece.c_str(), piece.c_str(), 1, 1, out, piece.c_str(), 1, piece.c_str(), 1);
    // Four pieces of 255 characters give 1020. The buffer of kStatusBarChars therefore holds all
    // four plus the terminator.
    EXPECT_EQ(std::wstring(out), std::wstring(1020, L'x'));
}

TEST(WindowTitle, MustBeginWithTheProductNameInAnyCase)
{
    struct Case {
        const wchar_t* title;
        bool accepted;
    } cases[] = {
        {L"Tallowmere", true},
        {L"tALLOWMERE - FILESRV01", true},
        {L"Tallowmere2", true},
        {L"Untitled", false},
        {L" Tallowmere", false},
        {L"My Tallowmere", false},
        {L"Tallowmer", false},
        {L"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptedTitle(c.title), c.accepted) << (c.title ? "title" : "null");
}

TEST(WindowTitle, NamesTheRemoteComputerOnlyForARemoteSource)
{
    DataSource source = {};
    source.mode = DataSource::kLocal;
    wcscpy(source.computerName, L"FILESRV01");
    wchar_t title[kTitleChars];
    // A local source ignores the computer name. A remote source adds " - " and the name, and falls
    // back to the bare product name when the name is empty.
    ComposeWindowTitle(source, title);
    EXPECT_STREQ(title, L"Tallowmere");

    source.mode = DataSource::kRemote;
    ComposeWindowTitle(source, title);
    EXPECT_STREQ(title, L"Tallowmere - FILESRV01");

    source.computerName[0] = L'\0';
    ComposeWindowTitle(source, title);
    EXPECT_STREQ(title, L"Tallowmere");
}

// Several computers: the product name and their number, translated.
TEST(WindowTitle, CountsSeveralComputers)
{
    static DataSource source = {};
    source.mode = DataSource::kSeveral;
    wcscpy(source.computerName, L"FILESRV01");
    const struct {
        const wchar_t* list;
        const wchar_t* english;
        const wchar_t* german;
    } cases[] = {
        {L"SRV1,SRV2,SRV3", L"Tallowmere - 3 computers", L"Tallowmere - 3 Computer"},
        {L"SRV1", L"Tallowmere - 1 computer", L"Tallowmere - 1 Computer"},
        {L"", L"Tallowmere", L"Tallowmere"},
    };
    wchar_t title[kTitleChars];
    for (const auto& c : cases) {
        wcscpy(source.computerList, c.list);
        // The expected count assumes four-character names joined by commas. For example,
        // "SRV1,SRV2,SRV3" has 14 characters, (14 + 1) / 5 = 3, and an empty list counts 0.
        EXPECT_EQ(CountListedComputers(source), c.list[0] ? static_cast<int>(wcslen(c.list) + 1) / 5 : 0);
        ComposeWindowTitle(source, title);
        EXPECT_STREQ(title, c.english);
        // The German translation applies from here to the end of the loop body. Each pass expects
        // English first again, so leaving the scope restores English.
        ScopedTranslation german(L"de");
        ASSERT_TRUE(german.Loaded());
        ComposeWindowTitle(source, title);
        EXPECT_STREQ(title, c.german);
    }
    // Another source with a list left over counts none.
    wcscpy(source.computerList, L"SRV1,SRV2");
    source.mode = DataSource::kRemote;
    // Only the several-computers mode counts the list. A remote source with a list left over
    // counts none, and its title names computerName instead.
    EXPECT_EQ(CountListedComputers(source), 0);
    ComposeWindowTitle(source, title);
    EXPECT_STREQ(title, L"Tallowmere - FILESRV01");
}

TEST(ReportFilePath, FolderUpTo247CharactersFits)
{
    wchar_t out[MAX_PATH];
    // A folder of 247 characters plus "\report.html" (12 characters) makes 259, which fits
    // MAX_PATH with its terminator. One more character gives an empty result.
    std::wstring folder = L"C:\\" + std::wstring(244, L'a');  // 247 characters
    ComposeReportFilePath(folder.c_str(), out);
    EXPECT_EQ(std::wstring(out), folder + L"\\report.html");
    EXPECT_EQ(wcslen(out), 259u);

    folder += L'b';  // 248
    ComposeReportFilePath(folder.c_str(), out);
    EXPECT_STREQ(out, L"");
}

TEST(ReportFilePath, NoSecondBackslashAfterARootFolder)
{
    wchar_t out[MAX_PATH];
    ComposeReportFilePath(L"C:\\", out);
    // A folder that already ends in a backslash gets no second one.
    EXPECT_STREQ(out, L"C:\\report.html");
    ComposeReportFilePath(L"C:\\Tools", out);
    EXPECT_STREQ(out, L"C:\\Tools\\report.html");
}

TEST(ReportFilePath, ReadOnlyOrMissingFolderFallsBackToTheTemporaryFolder)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring inTemp = std::wstring(temp) + L"report.html";
    const std::wstring folder = std::wstring(temp) + L"tm-mainwin-readonly";
    // The folder may already exist from an earlier run; the result of creating it is not checked.
    CreateDirectoryW(folder.c_str(), nullptr);

    wchar_t out[MAX_PATH];
    ReportFilePathFor(folder.c_str(), out);
    EXPECT_EQ(std::wstring(out), folder + L"\\report.html");

    ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
    // The read-only expectation is checked only when the attribute reads back as set, since a
    // folder need not keep it. The folder is restored and removed before any check.
    const bool marked = (GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
    ReportFilePathFor(folder.c_str(), out);
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
    if (marked) {
        EXPECT_EQ(std::wstring(out), inTemp);
    }

    ReportFilePathFor(L"Q:\\no\\such\\folder", out);
    // A folder that does not exist also falls back to report.html in the temporary folder.
    EXPECT_EQ(std::wstring(out), inTemp);
}

TEST(ChildLayout, PaneSitsBetweenToolbarAndListWhichFillsTheRest)
{
    // The rectangles hold left, top, width and height. The toolbar and status bar each take their
    // given height plus one (27 and 23). The list starts at 27 + 50 = 77, and its height is 600 -
    // 50 - 27 - 23 = 500.
    const ChildLayout on = ComputeChildLayout(800, 600, 26, 22, 50);
    EXPECT_EQ(on.toolbar.left, 0);
    EXPECT_EQ(on.toolbar.top, 0);
    EXPECT_EQ(on.toolbar.right, 800);   // width
    EXPECT_EQ(on.toolbar.bottom, 27);   // height
    EXPECT_EQ(on.pane.top, 27);
    EXPECT_EQ(on.pane.right, 800);
    EXPECT_EQ(on.pane.bottom, 50);
    EXPECT_EQ(on.list.top, 77);
    EXPECT_EQ(on.list.bottom, 600 - 50 - 27 - 23);
    EXPECT_EQ(on.statusBar.cx, 800);
    EXPECT_EQ(on.statusBar.cy, 23);

    // With a pane height of zero the list starts right under the toolbar and takes the pane's
    // space.
    const ChildLayout off = ComputeChildLayout(800, 600, 26, 22, 0);
    EXPECT_EQ(off.list.top, 27);
    EXPECT_EQ(off.list.bottom, 600 - 27 - 23);
}

TEST(ChildLayout, PaneHeightFollowsTheGroupBox)
{
    // With the first flag off the height is zero whatever else is passed. With it on, the second
    // flag chooses between 50 and 220 for the same 44.
    EXPECT_EQ(QuickFilterPaneHeight(false, true, 44), 0);
    EXPECT_EQ(QuickFilterPaneHeight(true, true, 44), 50);
    EXPECT_EQ(QuickFilterPaneHeight(true, false, 44), 220);
}

TEST(ToolbarImages, DisabledGreyRoundsHalfUp)
{
    // The grey is 128 plus the channel sum divided by 8, rounded half up. For example, 255 × 3 =
    // 765 and 765 / 8 = 95.625, which rounds to 96, giving 224. Also 4 / 8 = 0.5 rounds up to 1,
    // giving 129.
    EXPECT_EQ(DisabledGrey(0, 0, 0), 128);
    EXPECT_EQ(DisabledGrey(255, 255, 255), 224);  // 765 / 8 = 95.625
    EXPECT_EQ(DisabledGrey(4, 0, 0), 129);        // 0.5 rounds up
    EXPECT_EQ(DisabledGrey(3, 0, 0), 128);        // 0.375 rounds down
    EXPECT_EQ(DisabledGrey(12, 0, 0), 130);       // 1.5 rounds up
}

// A 3 x 2 picture, bottom-up rows of 12 bytes (9 used), background magenta.
TEST(ToolbarImages, BackgroundBecomesTheFaceAndTheRestGreyWhenDisabled)
{
    // Pixels are stored blue, green, red. Magenta has 0xFF in the first and last byte, and red has
    // 0xFF only in the last.
    const BYTE magenta[3] = {0xFF, 0x00, 0xFF};
    const BYTE red[3] = {0x00, 0x00, 0xFF};
    BYTE pixels[24] = {};
    // Bottom row: red, magenta, red. Top row: magenta (the mask), red, magenta.
    memcpy(pixels + 0, red, 3);
    memcpy(pixels + 3, magenta, 3);
    memcpy(pixels + 6, red, 3);
    memcpy(pixels + 12, magenta, 3);
    memcpy(pixels + 15, red, 3);
    memcpy(pixels + 18, magenta, 3);
    BYTE normal[24];
    memcpy(normal, pixels, sizeof(pixels));

    const COLORREF face = RGB(0xF0, 0xE0, 0xD0);
    // The picture is 3 wide, 2 high, 12 bytes per row, bottom-up, not disabled. Its top-left
    // pixel, stored second at byte 12, is magenta, so every magenta pixel becomes the face colour
    // stored as D0 E0 F0.
    RecolorToolbarPixels(normal, 3, 2, 12, true, face, false);
    EXPECT_EQ(normal[3], 0xD0);  // blue
    EXPECT_EQ(normal[4], 0xE0);
    EXPECT_EQ(normal[5], 0xF0);  // red
    EXPECT_EQ(normal[0], 0x00);  // red pixel kept
    EXPECT_EQ(normal[2], 0xFF);

    BYTE disabled[24];
    memcpy(disabled, pixels, sizeof(pixels));
    RecolorToolbarPixels(disabled, 3, 2, 12, true, face, true);
    // A red pixel sums to 255, and 255 / 8 = 31.875 rounds to 32, giving 160. All three of its
    // bytes take that grey.
    const BYTE grey = DisabledGrey(0xFF, 0, 0);  // 128 + 32
    EXPECT_EQ(grey, 160);
    EXPECT_EQ(disabled[0], grey);
    EXPECT_EQ(disabled[1], grey);
    EXPECT_EQ(disabled[2], grey);
    // Mask pixels become the face colour even when disabled, rather than grey.
    EXPECT_EQ(disabled[18], 0xD0);
    EXPECT_EQ(disabled[20], 0xF0);
    // Bytes 9 to 11 pad the bottom row to 12 bytes and are not pixels, so they stay zero.
    EXPECT_EQ(disabled[9], 0);  // row padding untouched
}

TEST(ToolbarImages, MaskColourIsTakenFromTheTopLeftPixelOfATopDownPicture)
{
    BYTE pixels[6] = {0x10, 0x20, 0x30, 0x11, 0x22, 0x33};
    // In a top-down picture the first stored pixel is the top-left one and gives the mask. It
    // becomes RGB(1, 2, 3) stored as 3, 2, 1, and the other pixel is greyed from its red, green
    // and blue.
    RecolorToolbarPixels(pixels, 2, 1, 6, false, RGB(1, 2, 3), true);
    EXPECT_EQ(pixels[0], 3);
    EXPECT_EQ(pixels[2], 1);
    EXPECT_EQ(pixels[3], DisabledGrey(0x33, 0x22, 0x11));
}

TEST(QuickFilterPause, DueOnlyAfterMoreThan500MillisecondsAndAcrossTheWrap)
{
    // A pass is due only while a change is pending and more than 500 ms have passed. The unsigned
    // difference spans the tick wrap: 0x200 - 0xFFFFFF00 is 768, which is due, while 0x10 -
    // 0xFFFFFF00 is 272, which is not.
    EXPECT_FALSE(IsQuickFilterDue(true, 1000, 1500));
    EXPECT_TRUE(IsQuickFilterDue(true, 1000, 1501));
    EXPECT_FALSE(IsQuickFilterDue(false, 1000, 9000));
    EXPECT_TRUE(IsQuickFilterDue(true, 0xFFFFFF00u, 0x00000200u));
    EXPECT_FALSE(IsQuickFilterDue(true, 0xFFFFFF00u, 0x00000010u));
}

TEST(ScrambledText, RoundTripsAndStopsAtTheZeroByte)
{
    // Scramble runs at compile time. The static_assert requires the stored bytes to have no zero
    // before the end, since unscrambling stops at the first zero byte. The memcmp check shows the
    // stored bytes differ from the plain text.
    constexpr auto stored = Scramble("Tallowmere on the Web");
    static_assert(HasNoEarlyZero(stored), "usable");
    wchar_t out[256];
    Unscramble(out, 256, stored.bytes);
    EXPECT_STREQ(out, L"Tallowmere on the Web");
    EXPECT_NE(memcmp(stored.bytes, "Tallowmere", 10), 0);

    // A capacity of 5 leaves room for four characters and the terminator.
    Unscramble(out, 5, stored.bytes);
    EXPECT_STREQ(out, L"Tall");

    // The link opens the one product address, the one HTML exports name too.
    Unscramble(out, 256, LinkAddressBytes());
    // The empty wide literal placed before the narrow macro makes the concatenated literal wide.
    EXPECT_STREQ(out, L"" PRODUCT_WEB_ADDRESS);
    Unscramble(out, 256, LinkCaptionBytes());
    EXPECT_STREQ(out, L"Tallowmere on the Web");
}

// ---- Menu state ---------------------------------------------------------------

bool Enabled(const MenuState& state, int command)
{
    // A command absent from the enable list fails the test, so a command that is never switched
    // cannot pass by default.
    for (const CommandSwitch& item : state.enable)
        if (item.command == command)
            return item.on;
    ADD_FAILURE() << "command " << command << " is not switched";
    return false;
}

bool Checked(const MenuState& state, int command)
{
    // Check marks are looked up in their own list, apart from the enable switches.
    for (const CommandSwitch& item : state.check)
        if (item.command == command)
            return item.on;
    ADD_FAILURE() << "command " << command << " has no check mark";
    return false;
}

TEST(MenuState, SelectionCommandsFollowTheSelectedCount)
{
    AppSettings settings;
    const int selectionCommands[] = {IDM_SAVE_SELECTED, IDM_COPY_SELECTED, IDM_ENABLE_CHANNELS,
                                     IDM_DISABLE_CHANNELS, IDM_CLEAR_CHANNELS, IDM_HTML_REPORT_SELECTED};
    struct Case {
        int selected;
        bool properties;
        bool selection;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
    for (const Case& c : cases) {
        // Properties needs exactly one selected row. The six selection commands need at least one,
        // checked with 0, 1 and 2 selected.
        const MenuState state = ComputeMenuState(c.selected, 5, settings);
        EXPECT_EQ(Enabled(state, IDM_PROPERTIES), c.properties) << c.selected;
        for (int command : selectionCommands)
            EXPECT_EQ(Enabled(state, command), c.selection) << c.selected << " " << command;
    }
}

TEST(MenuState, RowCommandsGreyOnAnEmptyList)
{
    AppSettings settings;
    const int rowCommands[] = {IDM_AUTO_SIZE_COLUMNS, IDM_AUTO_SIZE_COLUMNS_HEADERS, IDM_HTML_REPORT_ALL, IDM_FIND};
    for (int rows : {0, 1}) {
        // Column sizing, reports and find are greyed with no rows and enabled with one, even with
        // nothing selected.
        const MenuState state = ComputeMenuState(0, rows, settings);
        for (int command : rowCommands)
            EXPECT_EQ(Enabled(state, command), rows == 1) << command;
    }
}

TEST(MenuState, AlwaysEnabledCommandsAreNotTouched)
{
    AppSettings settings;
    const MenuState state = ComputeMenuState(0, 0, settings);
    const int untouched[] = {IDM_EXIT, IDM_CHOOSE_COLUMNS, IDM_SELECT_ALL};
    // Exit, column choice and select all never appear among the switches, so they keep whatever
    // state the menu resource gives them.
    for (int command : untouched)
        for (const CommandSwitch& item : state.enable)
            EXPECT_NE(item.command, command);
}

// While a scan reads, what would start another or change channels is greyed
// and refused; looking at, sorting and saving the list go on.
TEST(MenuState, AScanGreysWhatScansOrChangesChannels)
{
    AppSettings settings;
    const struct {
        int command;
        bool waits;
    } commands[] = {
        {IDM_REFRESH, true},           {IDM_CHOOSE_DATA_SOURCE, true},   {IDM_SET_MAX_FILE_SIZE, true},
        {IDM_RETENTION_OVERWRITE, true}, {IDM_RETENTION_ARCHIVE, true},  {IDM_RETENTION_DO_NOT_OVERWRITE, true},
        {IDM_SHOW_ONLY_ENABLED, true}, {IDM_HIDE_ZERO_EVENTS, true},     {IDM_ENABLE_CHANNELS, true},
        {IDM_DISABLE_CHANNELS, true},  {IDM_CLEAR_CHANNELS, true},       {IDM_BACKUP_AND_CLEAR, true},
        {IDM_SAVE_SELECTED, false},    {IDM_COPY_SELECTED, false},       {IDM_PROPERTIES, false},
        {IDM_FIND, false},             {IDM_HTML_REPORT_ALL, false},     {IDM_AUTO_SIZE_COLUMNS, false},
    };
    for (bool scanning : {false, true}) {
        const MenuState state = ComputeMenuState(1, 5, settings, scanning);
        for (const auto& c : commands) {
            // While scanning, a command is greyed exactly when WaitsForBackgroundWork says it
            // waits. Without a scan, each listed command is enabled with one of five rows
            // selected.
            EXPECT_EQ(Enabled(state, c.command), !(scanning && c.waits)) << c.command << " scanning " << scanning;
            EXPECT_EQ(WaitsForBackgroundWork(c.command), c.waits) << c.command;
        }
    }
    for (int command : {IDM_EXIT, IDM_CHOOSE_COLUMNS, IDM_USE_QUICK_FILTER, IDM_SHOW_TIME_IN_GMT, IDM_ABOUT})
        EXPECT_FALSE(WaitsForBackgroundWork(command)) << command;
}

TEST(MenuState, CheckMarksMirrorTheSettings)
{
    AppSettings settings;
    int AppSettings::*options[] = {&AppSettings::showGridLines, &AppSettings::showInfoTip,
                                   &AppSettings::markOddEvenRows, &AppSettings::useQuickFilter,
                                   &AppSettings::showTimeInGmt, &AppSettings::showOnlyEnabled,
                                   &AppSettings::hideChannelsZeroEvents, &AppSettings::trayIcon};
    const int commands[] = {IDM_SHOW_GRID_LINES, IDM_SHOW_TOOLTIPS, IDM_MARK_ODD_EVEN_ROWS, IDM_USE_QUICK_FILTER,
                            IDM_SHOW_TIME_IN_GMT, IDM_SHOW_ONLY_ENABLED, IDM_HIDE_ZERO_EVENTS, IDM_TRAY_ICON};
    for (int i = 0; i < 8; ++i) {
        for (int on : {0, 1}) {
            // Every option is first set to the opposite of the tested value, then only option i
            // gets it. For example, with i = 0 and on = 1, only showGridLines is 1, and any check
            // tied to the wrong setting shows as a mismatch.
            for (auto option : options)
                settings.*option = on ? 0 : 1;
            settings.*options[i] = on;
            const MenuState state = ComputeMenuState(0, 0, settings);
            EXPECT_EQ(Checked(state, commands[i]), on == 1) << commands[i];
            for (int j = 0; j < 8; ++j)
                if (j != i) {
                    EXPECT_EQ(Checked(state, commands[j]), on == 0) << commands[j];
                }
        }
    }
}

TEST(MenuState, EncodingRadioMarksOneOfFourItems)
{
    AppSettings settings;
    for (int encoding = 0; encoding <= 3; ++encoding) {
        settings.saveFileEncoding = encoding;
        // Encodings 0 to 3 map to consecutive commands from IDM_ENCODING_FIRST. A value outside
        // that range, such as 7, gives IDM_ENCODING_DEFAULT.
        EXPECT_EQ(ComputeMenuState(0, 0, settings).encodingCommand, IDM_ENCODING_FIRST + encoding);
    }
    settings.saveFileEncoding = 7;
    EXPECT_EQ(ComputeMenuState(0, 0, settings).encodingCommand, IDM_ENCODING_DEFAULT);
}

TEST(MenuState, ChannelActionCommandsMapToTheirActions)
{
    const struct {
        int command;
        ChannelAction action;
    } actions[] = {
        {IDM_ENABLE_CHANNELS, ChannelAction::Enable},
        {IDM_DISABLE_CHANNELS, ChannelAction::Disable},
        {IDM_CLEAR_CHANNELS, ChannelAction::Clear},
        {IDM_SET_MAX_FILE_SIZE, ChannelAction::SetMaxSize},
        {IDM_RETENTION_OVERWRITE, ChannelAction::OverwriteAsNeeded},
        {IDM_RETENTION_ARCHIVE, ChannelAction::ArchiveWhenFull},
        {IDM_RETENTION_DO_NOT_OVERWRITE, ChannelAction::DoNotOverwrite},
    };
    for (const auto& a : actions) {
        ChannelAction action = ChannelAction::Enable;
        // The action is set to Enable beforehand, so the Enable case checks the return value while
        // the others check that the output was written.
        EXPECT_TRUE(ChannelActionOfCommand(a.command, &action)) << a.command;
        EXPECT_EQ(action, a.action) << a.command;
    }
    // Other commands change no channel and leave the action alone.
    for (int command : {0, IDM_REFRESH, IDM_CHOOSE_DATA_SOURCE, IDM_BACKUP_AND_CLEAR, IDM_RETENTION_FIRST - 1,
                        IDM_RETENTION_LAST + 1}) {
        ChannelAction action = ChannelAction::Clear;
        // The commands just outside the retention range and those that touch no channel return
        // false and leave the action as it was.
        EXPECT_FALSE(ChannelActionOfCommand(command, &action)) << command;
        EXPECT_EQ(action, ChannelAction::Clear) << command;
    }
}

}  // namespace
