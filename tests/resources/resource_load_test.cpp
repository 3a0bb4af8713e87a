// The resource script linked into this test is loaded through the Win32
// functions the program uses, so what the dialog manager, menus, image lists
// and LR_LOADMAP3DCOLORS make of it is checked, not just its bytes.
#include "resources/resource.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

namespace {

// Resources are looked up in the test executable's own image, which is where the resource script
// is linked.
HINSTANCE Module()
{
    return GetModuleHandleW(nullptr);
}

// Answering FALSE to every message leaves all handling to the dialog manager, so a created dialog
// shows only what its template itself specifies.
INT_PTR CALLBACK IgnoreEverything(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

class ResourceLoad : public ::testing::Test {
protected:
    // Runs once before any test in the suite. Registering the common control classes first is what
    // lets templates that name list views and similar classes create at all.
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), 0xFF};
        InitCommonControlsEx(&icc);
    }
};

// Creates a template the way the translation template writer does: without
// a parent, or with the desktop as parent for child templates.
HWND CreateTemplate(int id)
{
    // Returns null only when both attempts fail; the caller's GetLastError then reports the second
    // attempt.
    HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, IgnoreEverything, 0);
    if (!dialog)
        dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), GetDesktopWindow(),
                                    IgnoreEverything, 0);
    return dialog;
}

TEST_F(ResourceLoad, EveryDialogTemplateCreatesWithItsControls)
{
    struct Case {
        int dialog;
        std::vector<int> controls;
    };
    // Each entry pairs a dialog template with control IDs that must exist in it after creation.
    const Case cases[] = {
        {IDD_PROPERTIES, {IDOK, IDC_PROP_LABEL_TEMPLATE, IDC_PROP_VALUE_TEMPLATE}},
        {IDD_EXCEPTION, {IDC_EXC_INTRO, IDC_EXC_REPORT, IDC_EXC_ADVICE, IDC_EXC_COPY,
                         IDC_EXC_CONTINUE, IDC_EXC_TERMINATE}},
        {IDD_MAX_SIZE, {IDC_MAXSIZE_PROMPT, IDC_MAXSIZE_EDIT, IDC_MAXSIZE_UNIT, IDOK, IDCANCEL}},
        {IDD_ABOUT, {IDOK, IDC_ABOUT_PRODUCT, IDC_ABOUT_LINK, IDC_ABOUT_TRANSLATION_LABEL,
                     IDC_ABOUT_TRANSLATOR}},
        {IDD_QUICK_FILTER, {IDC_QF_GROUP, IDC_QF_TEXT, IDC_QF_FIND_MODE, IDC_QF_COLUMNS_MODE}},
        {IDD_DATA_SOURCE, {IDC_DS_MODE, IDC_DS_COMPUTER_LABEL, IDC_DS_COMPUTER, IDOK, IDCANCEL}},
        {IDD_COLUMN_SETTINGS, {IDC_COLS_INTRO, IDC_COLS_LIST, IDC_COLS_MOVE_UP, IDC_COLS_MOVE_DOWN,
                               IDC_COLS_SHOW, IDC_COLS_HIDE, IDC_COLS_DEFAULT,
                               IDC_COLS_WIDTH_LABEL, IDC_COLS_WIDTH, IDOK, IDCANCEL}},
    };
    for (const Case& c : cases) {
        HWND dialog = CreateTemplate(c.dialog);
        // ASSERT ends the whole test at the first template that fails to create, so templates
        // later in the table go unchecked in that run.
        ASSERT_NE(dialog, nullptr) << c.dialog << " error " << GetLastError();
        // No owner shows the window, so a visible dialog here means the template itself sets
        // WS_VISIBLE.
        EXPECT_FALSE(IsWindowVisible(dialog)) << c.dialog;
        for (int id : c.controls)
            EXPECT_NE(GetDlgItem(dialog, id), nullptr) << c.dialog << " control " << id;
        DestroyWindow(dialog);
    }
}

TEST_F(ResourceLoad, DialogControlsGetTheirClassesAndImages)
{
    HWND columns = CreateTemplate(IDD_COLUMN_SETTINGS);
    ASSERT_NE(columns, nullptr);
    wchar_t name[64] = {};
    // Window class names are matched without regard to case, hence _wcsicmp rather than an exact
    // comparison.
    GetClassNameW(GetDlgItem(columns, IDC_COLS_LIST), name, 64);
    EXPECT_EQ(_wcsicmp(name, WC_LISTVIEWW), 0) << name;
    DestroyWindow(columns);

    HWND about = CreateTemplate(IDD_ABOUT);
    ASSERT_NE(about, nullptr);
    // GetDlgItem returns a single child with this shared ID; the check relies on that child being
    // the icon control.
    HWND icon = GetDlgItem(about, IDC_STATIC);
    ASSERT_NE(icon, nullptr);
    // STM_GETICON gives a non-zero handle only if the static control actually loaded an icon named
    // by the template.
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
    DestroyWindow(about);

    HWND source = CreateTemplate(IDD_DATA_SOURCE);
    ASSERT_NE(source, nullptr);
    // WS_THICKFRAME gives the data source dialog a sizing border.
    EXPECT_TRUE(GetWindowLongW(source, GWL_STYLE) & WS_THICKFRAME);
    DestroyWindow(source);
}

TEST_F(ResourceLoad, StringsFormatAsTheStatusBarUsesThem)
{
    wchar_t format[64] = {};
    wchar_t text[64] = {};
    // LoadStringW returns the number of characters copied and 0 when the ID has no string.
    ASSERT_GT(LoadStringW(Module(), IDS_STATUS_ITEMS, format, 64), 0);
    // The format must take exactly one integer conversion: 17 yields "17 item(s)", and 2 with the
    // selected format yields ", 2 Selected".
    swprintf(text, 64, format, 17);
    EXPECT_STREQ(text, L"17 item(s)");
    ASSERT_GT(LoadStringW(Module(), IDS_STATUS_SELECTED, format, 64), 0);
    swprintf(text, 64, format, 2);
    EXPECT_STREQ(text, L", 2 Selected");
    // Offsets from the FIRST IDs check entries inside a range, e.g. FIRST + 3 needs at least four
    // channel type strings.
    const int ids[] = {IDS_CHANNEL_TYPE_FIRST + 3, IDS_ISOLATION_FIRST + 2, IDS_COL_RETENTION_MODE,
                       IDS_FILTER_JSON, IDS_SOURCE_REMOTE, IDS_QF_FIND_STRINGS, IDS_SCAN_PROGRESS};
    for (int id : ids)
        EXPECT_GT(LoadStringW(Module(), id, text, 64), 0) << id;
}

TEST_F(ResourceLoad, MenusServeTooltipsAndTheRadioGroup)
{
    HMENU menu = LoadMenuW(Module(), MAKEINTRESOURCEW(IDR_MENU_MAIN));
    ASSERT_NE(menu, nullptr);
    // Five top-level popups in the main menu bar.
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    // Toolbar tooltips are the menu texts of the button commands.
    const int buttons[] = {IDM_DISABLE_CHANNELS, IDM_ENABLE_CHANNELS, IDM_SAVE_SELECTED,
                           IDM_REFRESH, IDM_COPY_SELECTED, IDM_PROPERTIES, IDM_FIND, IDM_EXIT};
    wchar_t text[80] = {};
    for (int id : buttons)
        EXPECT_GT(GetMenuStringW(menu, id, text, 80, MF_BYCOMMAND), 0) << id;
    GetMenuStringW(menu, IDM_SAVE_SELECTED, text, 80, MF_BYCOMMAND);
    // The text after the tab is the shortcut, which menus draw in a separate right-hand column.
    EXPECT_STREQ(text, L"&Save Selected Items\tCtrl+S");

    // The first item of the fourth top-level popup is itself a popup holding the encoding
    // commands.
    HMENU encoding = GetSubMenu(GetSubMenu(menu, 3), 0);
    ASSERT_NE(encoding, nullptr);
    // Called on the top menu, CheckMenuRadioItem finds the range in a submenu, checks UTF-8 and
    // clears every other item in the range.
    EXPECT_TRUE(CheckMenuRadioItem(menu, IDM_ENCODING_FIRST, IDM_ENCODING_LAST, IDM_ENCODING_UTF8,
                                   MF_BYCOMMAND));
    // UTF-8 must therefore sit at position 3 of the encoding submenu, and the item at position 0
    // must be cleared.
    EXPECT_EQ(GetMenuState(encoding, 3, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(encoding, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    DestroyMenu(menu);

    HMENU tray = LoadMenuW(Module(), MAKEINTRESOURCEW(IDR_MENU_TRAY));
    ASSERT_NE(tray, nullptr);
    // The count includes separators as well as commands.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(tray, 0)), 3);
    DestroyMenu(tray);

    HMENU context = LoadMenuW(Module(), MAKEINTRESOURCEW(IDR_MENU_CONTEXT));
    ASSERT_NE(context, nullptr);
    // GetMenuState returns 0xFFFFFFFF when the command is not found, so any other value proves it
    // is present.
    EXPECT_NE(GetMenuState(GetSubMenu(context, 0), IDM_CLEAR_CHANNELS, MF_BYCOMMAND), 0xFFFFFFFFu);
    DestroyMenu(context);
}

TEST_F(ResourceLoad, AcceleratorTableHasEveryShortcut)
{
    HACCEL table = LoadAcceleratorsW(Module(), MAKEINTRESOURCEW(IDR_ACCEL_MAIN));
    ASSERT_NE(table, nullptr);
    ACCEL entries[32] = {};
    // With room for 32 entries, the returned count is the table's full size rather than a
    // truncated one.
    const int count = CopyAcceleratorTableW(table, entries, 32);
    EXPECT_EQ(count, 13);
    int keypadPlus = 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i].key == VK_ADD)
            ++keypadPlus;
        // The keypad plus key must appear twice and the main-keyboard plus key never.
        EXPECT_NE(entries[i].key, VK_OEM_PLUS) << entries[i].cmd;
    }
    EXPECT_EQ(keypadPlus, 2);
    DestroyAcceleratorTable(table);
}

// The bitmap is read through a memory DC; the previous object is selected back before DeleteDC so
// the bitmap is no longer selected anywhere and the caller can still delete it.
COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF color = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return color;
}

TEST_F(ResourceLoad, SortArrowsTakeTheSystemColours)
{
    const struct {
        int id;
        int arrowX, arrowY;  // a pixel inside the triangle
    } arrows[] = {{IDB_SORT_UP, 8, 9}, {IDB_SORT_DOWN, 8, 7}};
    for (const auto& a : arrows) {
        // LR_LOADMAP3DCOLORS maps the bitmap's gray shades to system colours, so the background
        // must be drawn in the shade that becomes COLOR_3DFACE and the arrow in the one that
        // becomes COLOR_3DSHADOW.
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(Module(), MAKEINTRESOURCEW(a.id), IMAGE_BITMAP, 16, 16, LR_LOADMAP3DCOLORS));
        ASSERT_NE(bitmap, nullptr) << a.id;
        EXPECT_EQ(PixelOf(bitmap, 0, 0), GetSysColor(COLOR_3DFACE)) << a.id;
        EXPECT_EQ(PixelOf(bitmap, a.arrowX, a.arrowY), GetSysColor(COLOR_3DSHADOW)) << a.id;
        DeleteObject(bitmap);
    }
}

TEST_F(ResourceLoad, ToolbarStripIsEightImagesWithTheMaskColourInTheCorner)
{
    // The 16-pixel strip and its 24- and 32-pixel drawings for higher scaling.
    const struct {
        int bitmap;
        int size;
    } strips[] = {{IDB_TOOLBAR, IDB_TOOLBAR_IMAGE_SIZE}, {IDB_TOOLBAR_24, 24}, {IDB_TOOLBAR_32, 32}};
    for (const auto& s : strips) {
        HBITMAP strip = static_cast<HBITMAP>(
            LoadImageW(Module(), MAKEINTRESOURCEW(s.bitmap), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(strip, nullptr) << s.bitmap;
        BITMAP info = {};
        GetObjectW(strip, sizeof(info), &info);
        // Images sit side by side in one row, so the width is image size times image count and the
        // height is one image.
        EXPECT_EQ(info.bmWidth, s.size * IDB_TOOLBAR_IMAGE_COUNT) << s.bitmap;
        EXPECT_EQ(info.bmHeight, s.size) << s.bitmap;
        EXPECT_EQ(info.bmBitsPixel, 24) << s.bitmap;
        // The mask constant is packed as 0xRRGGBB while COLORREF stores 0x00BBGGRR, so the bytes
        // are unpacked first: 0x123456 becomes RGB(0x12, 0x34, 0x56), which is 0x563412.
        const COLORREF mask = RGB((IDB_TOOLBAR_MASK_RGB >> 16) & 0xFF, (IDB_TOOLBAR_MASK_RGB >> 8) & 0xFF,
                                  IDB_TOOLBAR_MASK_RGB & 0xFF);
        EXPECT_EQ(PixelOf(strip, 0, 0), mask) << s.bitmap;
        DeleteObject(strip);
    }
}

// GetIconInfo hands back bitmaps the caller must delete. A monochrome icon has no colour bitmap
// and stacks its AND and XOR masks in hbmMask at double height, hence the halving; a failed lookup
// yields 0 by 0.
SIZE IconSize(HICON icon)
{
    ICONINFO info = {};
    SIZE size = {};
    if (!GetIconInfo(icon, &info))
        return size;
    BITMAP bits = {};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bits), &bits);
    size.cx = bits.bmWidth;
    size.cy = info.hbmColor ? bits.bmHeight : bits.bmHeight / 2;
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

TEST_F(ResourceLoad, IconsLoadAtSmallAndLargeSizes)
{
    const int ids[] = {IDI_MAIN, IDI_CHANNEL_ENABLED, IDI_CHANNEL_DISABLED};
    for (int id : ids) {
        for (int size : {16, 32}) {
            // Without LR_SHARED each loaded icon belongs to the test and must be destroyed.
            HICON icon = static_cast<HICON>(
                LoadImageW(Module(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr) << id << " at " << size;
            const SIZE got = IconSize(icon);
            EXPECT_EQ(got.cx, size) << id;
            EXPECT_EQ(got.cy, size) << id;
            DestroyIcon(icon);
        }
    }
}

TEST_F(ResourceLoad, RowIconsFillTheListImageList)
{
    // The 24-bit list with a mask starts with room for one image and grows one at a time.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
    ASSERT_NE(list, nullptr);
    const int ids[] = {IDI_CHANNEL_ENABLED, IDI_CHANNEL_DISABLED};
    for (int i = 0; i < 2; ++i) {
        HICON icon = static_cast<HICON>(
            LoadImageW(Module(), MAKEINTRESOURCEW(ids[i]), IMAGE_ICON, 16, 16, LR_SHARED));
        ASSERT_NE(icon, nullptr);
        // ImageList_AddIcon returns the new image's index, so the two row icons must land at 0 and
        // 1 in this order.
        EXPECT_EQ(ImageList_AddIcon(list, icon), i);
    }
    ImageList_Destroy(list);
}

TEST_F(ResourceLoad, HandCursorPointsWithItsFingerTip)
{
    HCURSOR hand = LoadCursorW(Module(), MAKEINTRESOURCEW(IDCUR_HAND));
    ASSERT_NE(hand, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    // fIcon is FALSE for a cursor, which shows the resource was built as a cursor rather than an
    // icon.
    EXPECT_FALSE(info.fIcon);
    // The hotspot must lie in the top few rows and left half, where the fingertip is drawn.
    EXPECT_LT(info.xHotspot, 16u);
    EXPECT_LT(info.yHotspot, 4u);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(ResourceLoad, ManifestSelectsCommonControlsSix)
{
    // The copy the import table was bound to, which the manifest chooses.
    // Version 6 lives in the side-by-side store; Wine's copy there still
    // answers DllGetVersion with 5, so the path is what tells them apart.
    HMODULE comctl = nullptr;
    // FROM_ADDRESS finds the module containing the imported function, which is the copy actually
    // bound; UNCHANGED_REFCOUNT means no FreeLibrary is owed.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(&InitCommonControlsEx), &comctl));
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(comctl, path, MAX_PATH), 0u);
    // Lowercasing lets the substring searches ignore the path's letter case.
    CharLowerW(path);
    EXPECT_NE(wcsstr(path, L"\\winsxs\\"), nullptr) << path;
    EXPECT_NE(wcsstr(path, L"common-controls"), nullptr) << path;
}

}  // namespace
