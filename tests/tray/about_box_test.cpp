// The About box: its texts, the links, and which translator addresses may
// be opened.
#include "app/dialogs/about_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "settings/language_file.h"
#include "tests/support/dialogs.h"

namespace {

// One translator address and whether it must be treated as a link.
struct AddressCase {
    const wchar_t* address;
    bool link;
};

// The link cases vary the case of the scheme, add a query and fragment, and use a bracketed IPv6
// host. The other cases include empty text, other schemes, local and network paths, a scheme
// without a host, a backslash form, and addresses that carry a space or a quote.
const AddressCase kAddresses[] = {
    {L"http://translator.example/", true},
    {L"https://translator.example/page?lang=de&x=1#top", true},
    {L"HTTPS://TRANSLATOR.EXAMPLE", true},
    {L"http://[2001:db8::1]/", true},
    {L"", false},
    {L"file:///C:/Windows/System32/calc.exe", false},
    {L"javascript:alert(1)", false},
    {L"\\\\server\\share\\setup.exe", false},
    {L"cmd.exe", false},
    {L"C:\\Windows\\System32\\cmd.exe", false},
    {L"mailto:someone@example.com", false},
    {L"http://", false},
    {L"https:///etc", false},
    {L"http:\\\\server\\share", false},
    {L"http://translator.example/ --new-window", false},
    {L"http://x.example/\" --gpu-launcher=\"calc", false},
    {L"httpx://translator.example/", false},
};

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreLinks)
{
    for (const AddressCase& c : kAddresses)
        EXPECT_EQ(c.link, IsWebAddress(c.address)) << c.address;
    EXPECT_FALSE(IsWebAddress(nullptr));
    // The translation file drops blanks around values; the check does not.
    EXPECT_FALSE(IsWebAddress(L" http://translator.example/"));
}

// The targets the dialog asked to open, in order. ShowWith and MouseOver clear it so that each
// check sees only its own clicks.
std::vector<std::wstring> opened;

bool RecordOpen(HWND, const wchar_t* target)
{
    // A null target is recorded as empty, and the open reports success.
    opened.push_back(target ? target : L"");
    return true;
}

// These are globals because a timer callback gets no user data. ShowWith sets them before the
// modal loop starts.
std::function<void(HWND)> pendingAction;
AboutDialog* shownDialog = nullptr;

void CALLBACK RunAction(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The thread timer fires inside the dialog's modal loop, and killing it first makes the action
    // run once. Without a dialog handle, the action is skipped.
    KillTimer(nullptr, timer);
    HWND dialog = shownDialog ? shownDialog->Handle() : nullptr;
    if (!dialog)
        return;
    pendingAction(dialog);
    // Ends the dialog with -1 if the action left it open, so DoModal returns.
    if (IsWindow(dialog))
        EndDialog(dialog, -1);
}

// Shows about modally and runs action once it is up.
void ShowWith(AboutDialog& about, const std::function<void(HWND)>& action)
{
    opened.clear();
    about.openLink = RecordOpen;
    pendingAction = action;
    shownDialog = &about;
    // The timer must be set before DoModal, which blocks until the dialog ends. The 1 ms delay
    // lets it fire as soon as the loop runs.
    SetTimer(nullptr, 0, 1, RunAction);
    about.DoModal(nullptr);
    shownDialog = nullptr;
}

// The dialog itself shows only once its loop runs idle.
bool HasVisibleStyle(HWND dialog, int control)
{
    // Uses the WS_VISIBLE style bit because IsWindowVisible reports false for every control while
    // the dialog itself is hidden.
    return (GetWindowLongW(GetDlgItem(dialog, control), GWL_STYLE) & WS_VISIBLE) != 0;
}

POINT CenterOf(HWND dialog, int control)
{
    RECT r;
    GetWindowRect(GetDlgItem(dialog, control), &r);
    // For example, a control spanning 100 to 140 on screen gives 120, which is then converted to
    // dialog client coordinates as mouse messages use.
    POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(dialog, &at);
    return at;
}

// What the dialog does with the mouse over control: the cursor it sets and
// what a click opens.
struct MouseResult {
    bool hand;
    std::vector<std::wstring> opened;
};

MouseResult MouseOver(HWND dialog, int control)
{
    const POINT at = CenterOf(dialog, control);
    // The arrow is set first, so a hand cursor afterwards can only come from the dialog's
    // mouse-move handling.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    opened.clear();
    SendMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    const bool hand = GetCursor() == LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDCUR_HAND));
    // The click is a button-up at the same point; no button-down is sent.
    SendMessageW(dialog, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    return {hand, opened};
}

COLORREF LinkTextColor(HWND dialog, int control)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The DC starts with a sentinel colour, so any change shows that WM_CTLCOLORSTATIC set a
    // colour for the control. Links are expected in RGB(0, 0, 192).
    SetTextColor(dc, RGB(1, 2, 3));
    SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
    const COLORREF color = GetTextColor(dc);
    DeleteDC(dc);
    return color;
}

class TranslationFile {
public:
    explicit TranslationFile(const wchar_t* url)
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // With 0 as the unique number, GetTempFileNameW creates a new empty file. The translator
        // name and address are written to its general section before it is loaded as the active
        // language.
        GetTempFileNameW(folder, L"lng", 0, path_);
        WritePrivateProfileStringW(L"general", L"TranslatorName", L"Ada Translator", path_);
        WritePrivateProfileStringW(L"general", L"TranslatorURL", url, path_);
        LoadLanguageFileFrom(path_);
    }
    ~TranslationFile()
    {
        // The language is unloaded before its file is deleted.
        UnloadLanguageFile();
        DeleteFileW(path_);
    }

private:
    wchar_t path_[MAX_PATH];
};

TEST(AboutBox, WithoutTranslationShowsProductAndLinkOnly)
{
    AboutDialog about;
    lstrcpyW(about.productLine, L"Tallowmere v9\r\nEvent log channel list");
    lstrcpyW(about.linkText, L"https://tallowmere.example.org/");
    bool labelVisible = true, translatorVisible = true;
    std::wstring caption, product, link;
    MouseResult overLink = {}, overProduct = {}, overButton = {};
    COLORREF linkColor = 0;
    // With no language file loaded, the translator lines stay hidden. Only the product link shows
    // a hand, uses the link colour and opens its own text.
    ShowWith(about, [&](HWND dialog) {
        caption = WindowText(dialog);
        product = ControlText(dialog, IDC_ABOUT_PRODUCT);
        link = ControlText(dialog, IDC_ABOUT_LINK);
        labelVisible = HasVisibleStyle(dialog, IDC_ABOUT_TRANSLATION_LABEL);
        translatorVisible = HasVisibleStyle(dialog, IDC_ABOUT_TRANSLATOR);
        overLink = MouseOver(dialog, IDC_ABOUT_LINK);
        overProduct = MouseOver(dialog, IDC_ABOUT_PRODUCT);
        overButton = MouseOver(dialog, IDOK);
        linkColor = LinkTextColor(dialog, IDC_ABOUT_LINK);
        // Where the hidden translator line is, nothing happens either.
        const MouseResult overHidden = MouseOver(dialog, IDC_ABOUT_TRANSLATOR);
        EXPECT_FALSE(overHidden.hand);
        EXPECT_TRUE(overHidden.opened.empty());
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(L"Tallowmere", caption);
    EXPECT_EQ(L"Tallowmere v9\r\nEvent log channel list", product);
    EXPECT_EQ(L"https://tallowmere.example.org/", link);
    EXPECT_FALSE(labelVisible);
    EXPECT_FALSE(translatorVisible);
    EXPECT_TRUE(overLink.hand);
    EXPECT_EQ(std::vector<std::wstring>{L"https://tallowmere.example.org/"}, overLink.opened);
    EXPECT_FALSE(overProduct.hand);
    EXPECT_TRUE(overProduct.opened.empty());
    EXPECT_FALSE(overButton.hand);
    EXPECT_TRUE(overButton.opened.empty());
    EXPECT_EQ(RGB(0, 0, 192), linkColor);
}

TEST(AboutBox, TranslatorLineIsALinkOnlyForWebAddresses)
{
    // Each table address gets its own temporary language file. The name is always shown, but font,
    // cursor, colour and what a click opens must follow whether the address counts as a web link.
    for (const AddressCase& c : kAddresses) {
        TranslationFile file(c.address);
        AboutDialog about;
        lstrcpyW(about.linkText, L"https://tallowmere.example.org/");
        std::wstring name;
        bool visible = false, sameFont = false;
        MouseResult over = {};
        COLORREF color = 0;
        ShowWith(about, [&](HWND dialog) {
            name = ControlText(dialog, IDC_ABOUT_TRANSLATOR);
            visible = HasVisibleStyle(dialog, IDC_ABOUT_TRANSLATOR) &&
                      HasVisibleStyle(dialog, IDC_ABOUT_TRANSLATION_LABEL);
            sameFont = SendDlgItemMessageW(dialog, IDC_ABOUT_TRANSLATOR, WM_GETFONT, 0, 0) ==
                       SendDlgItemMessageW(dialog, IDC_ABOUT_LINK, WM_GETFONT, 0, 0);
            over = MouseOver(dialog, IDC_ABOUT_TRANSLATOR);
            color = LinkTextColor(dialog, IDC_ABOUT_TRANSLATOR);
            SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(L"Ada Translator", name) << c.address;
        EXPECT_TRUE(visible) << c.address;
        // TranslatorIsLink is read from the dialog object after DoModal has returned.
        EXPECT_EQ(c.link, about.TranslatorIsLink()) << c.address;
        EXPECT_EQ(c.link, sameFont) << c.address;
        EXPECT_EQ(c.link, over.hand) << c.address;
        EXPECT_EQ(c.link, color == RGB(0, 0, 192)) << c.address;
        const std::vector<std::wstring> expectedOpened =
            c.link ? std::vector<std::wstring>{c.address} : std::vector<std::wstring>{};
        EXPECT_EQ(expectedOpened, over.opened) << c.address;
    }
}

}  // namespace
