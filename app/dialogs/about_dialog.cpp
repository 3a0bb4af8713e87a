/*
 * Runs the About box and decides which of its lines act as links. The product line is stored in
 * scrambled form and stays readable only through AboutProductBytes. IsWebAddress allows only an
 * http or https address whose characters all belong in an address. OnInitDialog fills the texts,
 * hides the translator lines when no name is set, and gives the link font to the links;
 * IsLinkControl, LinkAt and DialogProc then color those controls, switch to a hand cursor over
 * them and open the clicked address through openLink.
 */
#include "app/dialogs/about_dialog.h"

#include <windowsx.h>

#include "app/dialogs/scrambled_text.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/gdi.h"
#include "util/product.h"
#include "util/strings.h"
#include "util/window_layout.h"

namespace {

// Scrambled when compiled, so the plain text of this line does not appear among the program's
// strings.
constexpr auto kProductLine = Scramble("Tallowmere v" TALLOWMERE_VERSION_STRING "\r\nEvent log channel list");
static_assert(HasNoEarlyZero(kProductLine), "a zero byte would cut the text");

constexpr COLORREF kLinkColor = RGB(0, 0, 192);
constexpr int kLinkFontHeight = 10;

bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        if (FoldAsciiCase(*text) != *prefix)
            return false;
    }
    return true;
}

// Unreserved and reserved characters of an address, and '%' for escapes.
bool IsAddressCharacter(wchar_t ch)
{
    if ((ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9'))
        return true;
    // wcschr would find the string's own terminator for a zero, so zero is ruled out first.
    return ch != 0 && wcschr(L"-._~:/?#[]@!$&'()*+,;=%", ch) != nullptr;
}

bool IsHostStart(wchar_t ch)
{
    // A host begins with a letter, a digit, or '[' for a bracketed address.
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'[';
}

}  // namespace

bool IsWebAddress(const wchar_t* text)
{
    if (!text)
        return false;
    const wchar_t* rest = nullptr;
    if (StartsWithNoCase(text, L"http://"))
        rest = text + 7;
    else if (StartsWithNoCase(text, L"https://"))
        rest = text + 8;
    if (!rest || !IsHostStart(*rest))
        return false;
    for (const wchar_t* p = text; *p; ++p) {
        if (!IsAddressCharacter(*p))
            return false;
    }
    return true;
}

const unsigned char* AboutProductBytes()
{
    return kProductLine.bytes;
}

AboutDialog::AboutDialog() : DialogBase(IDD_ABOUT)
{
    productLine[0] = L'\0';
    linkText[0] = L'\0';
}

void AboutDialog::OnInitDialog()
{
    HWND dialog = Handle();
    const wchar_t* name = TranslatorName();
    // A null name and an empty name are both treated as no translator.
    const bool hasTranslator = name && name[0];
    if (hasTranslator) {
        SetDlgItemTextW(dialog, IDC_ABOUT_TRANSLATOR, name);
    } else {
        ShowWindow(GetDlgItem(dialog, IDC_ABOUT_TRANSLATION_LABEL), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_ABOUT_TRANSLATOR), SW_HIDE);
    }
    // A hidden line must not answer clicks either.
    translatorLink_ = hasTranslator && IsWebAddress(TranslatorUrl());
    SetWindowTextW(dialog, kProductName);
    SetDlgItemTextW(dialog, IDC_ABOUT_PRODUCT, productLine);
    SetDlgItemTextW(dialog, IDC_ABOUT_LINK, linkText);
    // Kept in linkFont_ so the controls can go on using it; it is closed when the dialog ends.
    linkFont_.Attach(CreateBoldFont(L"MS Sans Serif", kLinkFontHeight, true));
    SendDlgItemMessageW(dialog, IDC_ABOUT_LINK, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.Get()), FALSE);
    if (translatorLink_)
        SendDlgItemMessageW(dialog, IDC_ABOUT_TRANSLATOR, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.Get()),
                            FALSE);
    CenterWindow(dialog, true);
}

bool AboutDialog::IsLinkControl(HWND control) const
{
    if (!control)
        return false;
    // The main link always counts; the translator line counts only when its address passed
    // IsWebAddress.
    if (control == GetDlgItem(Handle(), IDC_ABOUT_LINK))
        return true;
    return translatorLink_ && control == GetDlgItem(Handle(), IDC_ABOUT_TRANSLATOR);
}

int AboutDialog::LinkAt(LPARAM lParam) const
{
    const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // When the point lies on no child, ChildWindowFromPoint returns the dialog itself, so that
    // case is rejected too; a control ID is used as the result, and 0 means none.
    HWND child = ChildWindowFromPoint(Handle(), at);
    if (!child || child == Handle() || !IsLinkControl(child))
        return 0;
    return GetDlgCtrlID(child);
}

INT_PTR AboutDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_COMMAND:
        // The font is closed only after EndDialog, while the controls still refer to it.
        if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            EndDialog(Handle(), LOWORD(wParam));
            linkFont_.Close();
            return TRUE;
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        // Any other static returns 0 and keeps its default colors.
        if (!IsLinkControl(reinterpret_cast<HWND>(lParam)))
            return 0;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kLinkColor);
        // A system color brush, so it is not deleted here.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_MOUSEMOVE:
        if (!LinkAt(lParam))
            return 0;
        SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDCUR_HAND)));
        return TRUE;
    case WM_LBUTTONUP:
        // The control under the release point picks the target: the stored link text or the
        // translator's address.
        switch (LinkAt(lParam)) {
        case IDC_ABOUT_LINK:
            openLink(Handle(), linkText);
            return TRUE;
        case IDC_ABOUT_TRANSLATOR:
            openLink(Handle(), TranslatorUrl());
            return TRUE;
        default:
            return 0;
        }
    default:
        return 0;
    }
}
