#include "app/window/list_font.h"

#include "util/dpi.h"
#include "util/strings.h"

void ListFont::Apply(HWND list, const LOGFONTW& stored, int dpi)
{
    if (!list)
        return;
    LOGFONTW font = {};
    if (stored.lfFaceName[0] == L'\0') {
        // The list's own font suits the system DPI only.
        if (dpi == SystemDpi() || !SystemFontForDpi(SystemFontKind::IconTitle, dpi, &font)) {
            SendMessageW(list, WM_SETFONT, 0, TRUE);
            font_.Close();
            return;
        }
    } else {
        font.lfCharSet = DEFAULT_CHARSET;
        CopyBounded(font.lfFaceName, stored.lfFaceName, LF_FACESIZE);
        // The stored height is for 96 DPI.
        font.lfHeight = ScaleToDpi(stored.lfHeight, dpi);
        font.lfWeight = stored.lfWeight;
    }
    HFONT created = CreateFontIndirectW(&font);
    if (!created)
        return;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(created), TRUE);
    // The list no longer uses the old font once the new one is set.
    font_.Attach(created);
}
