// The translation file: strings (translated printf formats included), menus,
// dialogs and right-to-left layouts.
#include "settings/language_file.h"

#include <gtest/gtest.h>

#include <string>

#include "framework_test_ids.h"
#include "gui_support.h"
#include "resources/resource.h"
#include "test_dialogs.h"
#include "tests/support/files.h"
#include "ui/window_base.h"
#include "ui/window_translation.h"

namespace {

// Fixture whose tests each put a translation into a temporary file ending in "_lng.ini". TearDown
// unloads it again, so every test that follows starts from the built-in resources.
class LanguageFileTest : public ::testing::Test {
protected:
    void TearDown() override { UnloadLanguageFile(); }

    // Unloads any earlier translation, writes the text as Unicode and loads it. Because the
    // ASSERTs sit in a helper, a failure only returns from Load. The calling test goes on, and its
    // own checks then fail visibly.
    void Load(const std::wstring& text)
    {
        UnloadLanguageFile();
        ASSERT_TRUE(file_.WriteUnicode(text));
        LoadLanguageFileFrom(file_.Path());
        // Comparing the active path with the temporary file shows that the loader accepted the
        // file. A rejected file is reported here, not later as a wrong text.
        ASSERT_STREQ(ActiveLanguageFile(), file_.Path());
    }

    TempFile file_{L"_lng.ini"};
};

// Reads an item's text by command id or by position, as the flags choose. The buffer starts empty,
// so an item that can't be found gives an empty string. Texts longer than 255 characters are cut
// off.
std::wstring MenuText(HMENU menu, UINT item, UINT flags)
{
    wchar_t text[256] = L"";
    GetMenuStringW(menu, item, text, 256, flags);
    return text;
}

// The result replaces only the extension after the last dot of the file name with "_lng.ini".
// "tm.v2.exe" becomes "tm.v2_lng.ini", and the dot in the folder "v1.5" is left alone when the
// file has no extension.
TEST(LanguageFilePath, ProgramPathWithoutExtensionAndSuffix)
{
    struct Case {
        const wchar_t* program;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:\\Tools\\tallowmere.exe", L"C:\\Tools\\tallowmere_lng.ini"},
        {L"C:\\Tools\\tm.v2.exe", L"C:\\Tools\\tm.v2_lng.ini"},
        {L"C:\\v1.5\\tallowmere", L"C:\\v1.5\\tallowmere_lng.ini"},
    };
    for (const Case& c : cases) {
        wchar_t out[MAX_PATH];
        ASSERT_TRUE(LanguageFilePathFor(c.program, out, MAX_PATH));
        EXPECT_STREQ(out, c.expected);
    }
    // The result for this program would be 27 characters plus the terminator, which does not fit
    // in 20. The call reports failure and leaves the buffer as an empty string, not a partial
    // path.
    wchar_t small[20];
    EXPECT_FALSE(LanguageFilePathFor(L"C:\\Tools\\tallowmere.exe", small, 20));
    EXPECT_STREQ(small, L"");
}

// When the file is missing, nothing becomes active. Strings, menus and dialogs all come from the
// built-in resources, and the layout stays left-to-right.
TEST_F(LanguageFileTest, WithoutFileEverythingIsBuiltIn)
{
    UnloadLanguageFile();
    LoadLanguageFileFrom(L"C:\\does\\not\\exist_lng.ini");
    EXPECT_STREQ(ActiveLanguageFile(), L"");
    EXPECT_STREQ(Text(IDS_YES), L"Yes");
    EXPECT_STREQ(Text(IDS_STATUS_ITEMS), L"%d item(s)");
    EXPECT_FALSE(IsRightToLeft());

    HMENU menu = LoadTranslatedMenu(IDR_MENU_MAIN);
    ASSERT_NE(menu, nullptr);
    // The built-in menu text carries its accelerator after a tab. The translated-menu tests check
    // that a translation keeps this part.
    EXPECT_EQ(MenuText(menu, IDM_SAVE_SELECTED, MF_BYCOMMAND), L"&Save Selected Items\tCtrl+S");
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), L"&File");
    DestroyMenu(menu);

    StandardDialog dialog(IDD_TEST_TRANSLATED);
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(WindowText(dialog.Handle()), L"Original Caption");
    DestroyWindow(dialog.Handle());
}

TEST_F(LanguageFileTest, StringsComeFromTheFile)
{
    // Keys under [strings] are string numbers. The file mixes a non-Latin value, an empty value
    // and a value for a number from another range.
    Load(L"[strings]\r\n9=Ναι\r\n10=\r\n1001=Kanalname\r\n");
    EXPECT_STREQ(Text(IDS_YES), L"Ναι");
    // An empty value keeps the built-in text.
    EXPECT_STREQ(Text(IDS_NO), L"No");
    EXPECT_STREQ(Text(IDS_COL_CHANNEL_NAME), L"Kanalname");
    // Setting UntranslatedFlag in the number skips the file and returns the built-in text, even
    // where a translation exists.
    EXPECT_STREQ(Text(IDS_YES | UntranslatedFlag), L"Yes");
    // Numbers the file does not mention fall back to the built-in text.
    EXPECT_STREQ(Text(IDS_FILTER_XML), L"XML File");
    // The same pointer for the rest of the run.
    EXPECT_EQ(Text(IDS_YES), Text(IDS_YES));
}

TEST_F(LanguageFileTest, NumbersWithoutAnyTextAreEmpty)
{
    // A number with neither a file entry nor a built-in string gives an empty string rather than a
    // null pointer. This holds with and without UntranslatedFlag.
    Load(L"[strings]\r\n9=Ja\r\n");
    EXPECT_STREQ(Text(3), L"");
    EXPECT_STREQ(Text(12345), L"");
    EXPECT_STREQ(Text(12345 | UntranslatedFlag), L"");
}

TEST_F(LanguageFileTest, GeneralValues)
{
    const std::wstring longCharset(100, L'c');
    // The section is written "[General]" here and "[general]" in the right-to-left tests, and both
    // are read. The charset value is 100 characters long, so it exercises the length limit.
    Load(L"[General]\r\nRTL=0\r\ncharset=" + longCharset + L"\r\nTranslatorName=Zoë\r\nTranslatorURL=https://example.org/zoe\r\n");
    // A charset longer than the limit is cut to its first 62 characters rather than rejected.
    EXPECT_EQ(std::wstring(TranslationCharset()), std::wstring(62, L'c'));
    EXPECT_STREQ(TranslatorName(), L"Zoë");
    EXPECT_STREQ(TranslatorUrl(), L"https://example.org/zoe");
    EXPECT_FALSE(IsRightToLeft());
}

// A translated format is kept only when its conversions read the same kinds of arguments in the
// same order as the built-in text. Width digits and "%%" are allowed. A different type, a missing
// or extra conversion, "%n", a size prefix such as I64, a "*" width or a lone trailing "%" each
// bring back the built-in format.
TEST_F(LanguageFileTest, TranslatedFormatsMustReadTheSameArguments)
{
    struct Case {
        int number;
        const wchar_t* translation;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {IDS_STATUS_ITEMS, L"%d Einträge", L"%d Einträge"},
        {IDS_STATUS_ITEMS, L"%s Einträge", L"%d item(s)"},
        {IDS_STATUS_ITEMS, L"%5d Einträge (100%%)", L"%5d Einträge (100%%)"},
        {IDS_STATUS_ITEMS, L"Einträge", L"%d item(s)"},
        {IDS_STATUS_ITEMS, L"%d von %d", L"%d item(s)"},
        {IDS_STATUS_ITEMS, L"%d%n", L"%d item(s)"},
        {IDS_STATUS_ITEMS, L"%I64d Einträge", L"%d item(s)"},
        {IDS_STATUS_SELECTED, L", %d ausgewählt", L", %d ausgewählt"},
        {IDS_STATUS_SELECTED, L", %s ausgewählt", L", %d Selected"},
        {IDS_SIZE_KB, L"%s Ko", L"%s Ko"},
        {IDS_SIZE_KB, L"%d KB", L"%s KB"},
        {IDS_SIZE_KB, L"%s KB %", L"%s KB"},
        {IDS_STATUS_ITEMS, L"%*d Einträge", L"%d item(s)"},
        // Texts that are no formats may hold a percent sign.
        {IDS_YES, L"100 %", L"100 %"},
    };
    for (const Case& c : cases) {
        wchar_t file[256];
        // _snwprintf writes no terminator when it truncates, so the last element is set by hand
        // before the buffer is used.
        _snwprintf(file, 255, L"[strings]\r\n%d=%s\r\n", c.number, c.translation);
        file[255] = L'\0';
        Load(file);
        EXPECT_STREQ(Text(c.number), c.expected) << "translation " << testing::PrintToString(std::wstring(c.translation));
    }
}

TEST_F(LanguageFileTest, FormatFromTheTestStringTable)
{
    // Only the last conversion differs: %d where the built-in text has %I64d. That one mismatch is
    // enough to reject the whole translation.
    Load(L"[strings]\r\n9600=%s: %d von %I64d\r\n");
    EXPECT_STREQ(Text(IDS_TEST_MIXED), L"%s: %d von %I64d");
    Load(L"[strings]\r\n9600=%s: %d von %d\r\n");
    EXPECT_STREQ(Text(IDS_TEST_MIXED), L"%s: %d of %I64d");
}

// Room for every string of the program's table (more than 256 now) and more.
TEST_F(LanguageFileTest, CacheHoldsAtMost1024Texts)
{
    // Writes 1100 texts numbered 20000 to 21099. The lookups below fetch 20000 to 21023 first,
    // which fills the 1024 places. So 21024, the 1025th distinct text, comes back empty even
    // though it is in the file.
    std::wstring file = L"[strings]\r\n";
    for (int i = 0; i < 1100; ++i)
        file += std::to_wstring(20000 + i) + L"=text " + std::to_wstring(i) + L"\r\n";
    Load(file);
    // ASSERT stops at the first wrong text, so a cache that is too small shows up as one failure
    // instead of a thousand.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(std::wstring(Text(20000 + i)), L"text " + std::to_wstring(i));
    EXPECT_STREQ(Text(21024), L"");
    EXPECT_STREQ(Text(21099), L"");
    // Texts already cached are still handed out.
    EXPECT_STREQ(Text(20000), L"text 0");
}

TEST_F(LanguageFileTest, MenuItemsKeepTheirAcceleratorText)
{
    // Command items are keyed by their command id. Popup items, which have no id, use the 70001
    // series for top-level popups by position and the 71001 series for nested ones. The empty
    // "40002=" keeps that item's built-in text.
    Load(L"[menu_102]\r\n40001=&Speichern\r\n70001=&Datei\r\n70005=&Hilfe\r\n71001=Aufbewahrung\r\n"
         L"71002=Kodierung\r\n40002=\r\n");
    HMENU menu = LoadTranslatedMenu(IDR_MENU_MAIN);
    ASSERT_NE(menu, nullptr);
    // Only the part before the tab is translated. The built-in accelerator text "\tCtrl+S" is
    // appended to the translated text.
    EXPECT_EQ(MenuText(menu, IDM_SAVE_SELECTED, MF_BYCOMMAND), L"&Speichern\tCtrl+S");
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), L"&Datei");
    // Popups without a key in the file keep their built-in text.
    EXPECT_EQ(MenuText(menu, 1, MF_BYPOSITION), L"&Edit");
    EXPECT_EQ(MenuText(menu, 2, MF_BYPOSITION), L"&View");
    EXPECT_EQ(MenuText(menu, 4, MF_BYPOSITION), L"&Hilfe");
    EXPECT_EQ(MenuText(menu, IDM_EXIT, MF_BYCOMMAND), L"E&xit");
    EXPECT_EQ(MenuText(menu, IDM_REFRESH, MF_BYCOMMAND), L"&Refresh\tF5");

    // Translated items that open submenus still open them.
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    // Finds the position of the item in the File menu that opens a submenu. If there were several,
    // the last one is taken.
    int retention = -1;
    for (int i = 0; i < GetMenuItemCount(file); ++i) {
        if (GetSubMenu(file, i))
            retention = i;
    }
    ASSERT_GE(retention, 0);
    EXPECT_EQ(MenuText(file, static_cast<UINT>(retention), MF_BYPOSITION), L"Aufbewahrung");
    // The translated item must still own its submenu, with its three items in place.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, retention)), 3);
    HMENU options = GetSubMenu(menu, 3);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(MenuText(options, 0, MF_BYPOSITION), L"Kodierung");
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(options, 0)), 4);
    DestroyMenu(menu);
}

TEST_F(LanguageFileTest, LongestTranslationKeepsTheAcceleratorText)
{
    // The longest value the file can hold leaves one character for the terminator. Since the
    // accelerator text is appended after it, the menu text is longer than any single value.
    const std::wstring longest(kLanguageValueChars - 1, L'x');
    Load(L"[menu_102]\r\n40001=" + longest + L"\r\n");
    HMENU menu = LoadTranslatedMenu(IDR_MENU_MAIN);
    ASSERT_NE(menu, nullptr);
    // A buffer twice the value limit has room for the long text plus "\tCtrl+S". The result is
    // then cut to the length the call reports, or to empty when it fails.
    std::wstring text(kLanguageValueChars * 2, L'\0');
    const int length = GetMenuStringW(menu, IDM_SAVE_SELECTED, &text[0], static_cast<int>(text.size()), MF_BYCOMMAND);
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    EXPECT_EQ(text, longest + L"\tCtrl+S");
    DestroyMenu(menu);
}

TEST_F(LanguageFileTest, NestedSubmenusAreCountedDepthFirst)
{
    // Popup keys are handed out depth first. 70001 and 70002 are the two top-level popups. 71001
    // goes to A inside the first popup, 71002 to B inside A, and 71003 to C inside the second
    // popup. Keys 9502 and 9503 translate command items by id.
    Load(L"[menu_9500]\r\n70001=Eins\r\n70002=Zwei\r\n71001=A\r\n71002=B\r\n71003=C\r\n9502=zwei\r\n"
         L"9503=neun\r\n");
    HMENU menu = LoadTranslatedMenu(IDR_TEST_MENU);
    ASSERT_NE(menu, nullptr);
    HMENU first = GetSubMenu(menu, 0);
    HMENU nestedA = GetSubMenu(first, 1);
    HMENU nestedB = GetSubMenu(nestedA, 0);
    HMENU second = GetSubMenu(menu, 1);
    ASSERT_TRUE(first && nestedA && nestedB && second);
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), L"Eins");
    EXPECT_EQ(MenuText(menu, 1, MF_BYPOSITION), L"Zwei");
    EXPECT_EQ(MenuText(first, 1, MF_BYPOSITION), L"A");
    EXPECT_EQ(MenuText(nestedA, 0, MF_BYPOSITION), L"B");
    EXPECT_EQ(MenuText(second, 0, MF_BYPOSITION), L"C");
    EXPECT_EQ(MenuText(menu, IDM_TEST_TWO, MF_BYCOMMAND), L"zwei");
    // The translation "neun" gets the item's built-in "\tF9". Item 9501 has no key, so it keeps
    // "&One\tCtrl+1".
    EXPECT_EQ(MenuText(menu, IDM_TEST_THREE, MF_BYCOMMAND), L"neun\tF9");
    EXPECT_EQ(MenuText(menu, IDM_TEST_ONE, MF_BYCOMMAND), L"&One\tCtrl+1");
    DestroyMenu(menu);
}

// "caption" translates the title and numeric keys translate controls by id. "-1" reaches controls
// that have no id. "1=" is empty, so control 1 keeps its built-in text.
const wchar_t kDialogTranslation[] =
    L"[dialog_9003]\r\ncaption=Übersetzt\r\n9301=Etikett\r\n-1=Ohne Nummer\r\n9302=Kästchen\r\n1=\r\n";

TEST_F(LanguageFileTest, ModelessDialogIsTranslated)
{
    Load(kDialogTranslation);
    StandardDialog dialog(IDD_TEST_TRANSLATED);
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND handle = dialog.Handle();
    EXPECT_EQ(WindowText(handle), L"Übersetzt");
    EXPECT_EQ(ControlText(handle, IDC_TR_LABEL), L"Etikett");
    EXPECT_EQ(ControlText(handle, IDC_TR_CHECK), L"Kästchen");
    EXPECT_EQ(ControlText(handle, IDOK), L"OK");
    // Several controls can share id -1, so the children are searched for one that got the "-1"
    // text.
    bool unnumbered = false;
    for (HWND child = GetWindow(handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == -1 && WindowText(child) == L"Ohne Nummer")
            unnumbered = true;
    }
    EXPECT_TRUE(unnumbered);
    DestroyWindow(handle);
}

TEST_F(LanguageFileTest, ModalDialogIsTranslatedBeforeItsDataIsSet)
{
    // The file also gives a text for the name field. That text is expected to be replaced by the
    // dialog's own data, which shows that the translation is applied first.
    Load(L"[dialog_9001]\r\ncaption=Formular\r\n9103=Name des Dings:\r\n9101=overwritten by the data\r\n");
    FormDialog dialog;
    std::wstring caption, label, name;
    // The callback runs while the modal dialog is shown. It copies the texts while the handle is
    // still valid and clicks Cancel to end the modal loop.
    RunModal(dialog, nullptr, [&](HWND handle) {
        caption = WindowText(handle);
        label = ControlText(handle, IDC_FORM_LABEL);
        name = ControlText(handle, IDC_FORM_NAME);
        Click(handle, IDCANCEL);
    });
    EXPECT_EQ(caption, L"Formular");
    EXPECT_EQ(label, L"Name des Dings:");
    EXPECT_EQ(name, L"initial");
}

TEST_F(LanguageFileTest, ExceptionDialogIsNeverTranslated)
{
    // The file has a full section for the exception dialog, yet its caption and button keep their
    // built-in texts.
    Load(L"[dialog_107]\r\ncaption=Ausnahme\r\n1=Weiter\r\n");
    StandardDialog dialog(IDD_EXCEPTION);
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(WindowText(dialog.Handle()), L"Exception !");
    EXPECT_EQ(ControlText(dialog.Handle(), IDC_EXC_CONTINUE), L"Continue");
    DestroyWindow(dialog.Handle());
}

// Child rectangles relative to the dialog's window rectangle, in screen
// pixels as the user sees them.
struct Layout {
    // Width of the dialog's window rectangle, which the mirroring checks use as the reflection
    // width.
    int width;
    // One rectangle for each id in kFormControls, in the same order.
    RECT controls[5];
};

// Fixed order of the form's controls. Layout, the mirroring loops and the failure messages all
// index by it.
const int kFormControls[5] = {IDC_FORM_LABEL, IDC_FORM_NAME, IDC_FORM_MODE, IDOK, IDCANCEL};

// Screen coordinates run left to right even for a mirrored window. Offsets from the window's
// top-left corner therefore show where the user sees each control. Layout starts zeroed, so a
// missing control shows up as zeros.
Layout ScreenLayout(HWND dialog)
{
    Layout layout = {};
    RECT window;
    GetWindowRect(dialog, &window);
    layout.width = window.right - window.left;
    for (int i = 0; i < 5; ++i) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, kFormControls[i]), &r);
        layout.controls[i] = {r.left - window.left, r.top - window.top, r.right - window.left, r.bottom - window.top};
    }
    return layout;
}

// Uses EXPECT, not ASSERT, so a failed Create still returns a layout and the comparisons report
// the problem.
Layout ModelessLayout()
{
    FormDialog dialog;
    EXPECT_TRUE(dialog.Create(nullptr));
    const Layout layout = ScreenLayout(dialog.Handle());
    DestroyWindow(dialog.Handle());
    return layout;
}

// The rectangles are taken inside the callback, while the dialog exists. Cancel then ends the
// modal loop.
Layout ModalLayout()
{
    FormDialog dialog;
    Layout layout = {};
    RunModal(dialog, nullptr, [&](HWND handle) {
        layout = ScreenLayout(handle);
        Click(handle, IDCANCEL);
    });
    return layout;
}

bool HasRtlStyle(HWND window)
{
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

TEST_F(LanguageFileTest, RightToLeftValueOneMirrorsEveryDialogOnce)
{
    UnloadLanguageFile();
    // The reference layout is measured with no file loaded, so the controls are left-to-right.
    const Layout reference = ModelessLayout();

    Load(L"[general]\r\nrtl=1\r\n");
    ASSERT_TRUE(IsRightToLeft());
    const Layout modeless = ModelessLayout();
    const Layout modal = ModalLayout();
    // Modeless and modal dialogs are both mirrored. Each control reflects about the width: with
    // width 300, a control at 10..110 must appear at 190..290. The top stays the same. A second
    // mirroring would put the control back at 10..110 and fail.
    for (const Layout* mirrored : {&modeless, &modal}) {
        ASSERT_EQ(mirrored->width, reference.width);
        for (int i = 0; i < 5; ++i) {
            const RECT& r = reference.controls[i];
            const RECT& m = mirrored->controls[i];
            EXPECT_EQ(m.left, reference.width - r.right) << "control " << kFormControls[i];
            EXPECT_EQ(m.right, reference.width - r.left) << "control " << kFormControls[i];
            EXPECT_EQ(m.top, r.top) << "control " << kFormControls[i];
        }
    }

    // The dialog and each of its controls carry WS_EX_LAYOUTRTL.
    FormDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_TRUE(HasRtlStyle(dialog.Handle()));
    for (int id : kFormControls)
        EXPECT_TRUE(HasRtlStyle(GetDlgItem(dialog.Handle(), id))) << "control " << id;
    DestroyWindow(dialog.Handle());
}

// Only rtl=1 turns on right-to-left. With rtl=2 the layout matches the reference rectangle for
// rectangle, and the dialog has no WS_EX_LAYOUTRTL.
TEST_F(LanguageFileTest, RightToLeftValueTwoChangesNothing)
{
    UnloadLanguageFile();
    const Layout reference = ModelessLayout();
    Load(L"[general]\r\nrtl=2\r\n");
    EXPECT_FALSE(IsRightToLeft());
    const Layout layout = ModelessLayout();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(EqualRect(&layout.controls[i], &reference.controls[i])) << "control " << kFormControls[i];
    FormDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_FALSE(HasRtlStyle(dialog.Handle()));
    DestroyWindow(dialog.Handle());
}

// Smallest WindowBase subclass: every message goes to DefaultDispatch, so only what WindowBase
// itself does at creation is tested.
class PlainWindow : public WindowBase {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return DefaultDispatch(message, wParam, lParam);
    }
};

// The class routes messages through WindowBase::ClassProc and passes the object as the creation
// parameter. Registering again on later calls fails because the class already exists, and since
// the result is ignored, the first registration keeps being used.
HWND CreatePlainWindow(PlainWindow* object)
{
    static const wchar_t kClass[] = L"TallowmereRtlTestWindow";
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowBase::ClassProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    return CreateWindowExW(0, kClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), object);
}

TEST_F(LanguageFileTest, MainWindowGetsTheRightToLeftLayout)
{
    // The window is created with extended style 0, so WS_EX_LAYOUTRTL can only come from the
    // framework. It is expected for rtl=1 and not for rtl=2.
    for (int value : {1, 2}) {
        Load(L"[general]\r\nrtl=" + std::to_wstring(value) + L"\r\n");
        // A new object and window for each value. The window is destroyed before the object goes
        // out of scope.
        PlainWindow object;
        HWND window = CreatePlainWindow(&object);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(HasRtlStyle(window), value == 1) << "rtl=" << value;
        DestroyWindow(window);
    }
}

}  // namespace
