// The look object, dialog units, icon loaders and the wide-text routine.
#include <lmshell/CustomUI.h>

#include "DrawTextLayout.h"

namespace mfc {

/////////////////////////////////////////////////////////////////////////////
// CUSTOM_UI_DATA

CUSTOM_UI_DATA::CUSTOM_UI_DATA(WORD cursorId)
    : hFont(nullptr), hFontBold(nullptr), hFontUnderline(nullptr), hFontBoldUnderline(nullptr), nFontHeight(0),
      nInternalLeading(0), nExternalLeading(0), hCursor(nullptr) {
    // Fills the colours before any reader can see them; UpdateFonts relies on the font handles
    // already being null from the initialiser list.
    UpdateColors();
    UpdateFonts();
    hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(cursorId));
}

// The four fonts are owned here. The cursor comes from LoadCursor, which returns a shared handle,
// so it is not destroyed.
CUSTOM_UI_DATA::~CUSTOM_UI_DATA() {
    for (HFONT font : {hFont, hFontBold, hFontUnderline, hFontBoldUnderline}) {
        if (font)
            ::DeleteObject(font);
    }
}

void CUSTOM_UI_DATA::UpdateColors() {
    crBtnFace = ::GetSysColor(COLOR_BTNFACE);
    crBtnShadow = ::GetSysColor(COLOR_BTNSHADOW);
    crBtnHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    crBtnText = ::GetSysColor(COLOR_BTNTEXT);
    crWindow = ::GetSysColor(COLOR_WINDOW);
    crWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
    crAppWorkspace = ::GetSysColor(COLOR_APPWORKSPACE);
    crHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    crHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
}

// Rebuilds all four fonts and then the metrics. Old handles are deleted, so a window given one
// through WM_SETFONT must be sent the new handle afterwards.
void CUSTOM_UI_DATA::UpdateFonts() {
    LOGFONTA fallback = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
    // Only the face name changes; height and character set stay those of the default GUI font.
    LOGFONTA tahoma = fallback;
    lstrcpynA(tahoma.lfFaceName, "Tahoma", LF_FACESIZE);

    HFONT* fonts[] = {&hFont, &hFontBold, &hFontUnderline, &hFontBoldUnderline};
    for (HFONT* font : fonts) {
        if (*font) {
            ::DeleteObject(*font);
            *font = nullptr;
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i selects bold and bit 1 underline, so the order of fonts[] matters: i = 2
        // gives hFontUnderline and i = 3 hFontBoldUnderline.
        const LONG weight = (i & 1) ? FW_BOLD : FW_NORMAL;
        const BYTE underline = (i & 2) ? TRUE : FALSE;
        for (LOGFONTA* description : {&tahoma, &fallback}) {
            LOGFONTA lf = *description;
            lf.lfWeight = weight;
            lf.lfUnderline = underline;
            lf.lfItalic = FALSE;
            *fonts[i] = ::CreateFontIndirectA(&lf);
            // Keeps the first font that can be created, Tahoma before the GUI font; if both fail
            // the handle stays null.
            if (*fonts[i])
                break;
        }
    }

    HDC screen = ::GetDC(nullptr);
    // The metrics describe the normal font only. It is deselected again before the screen DC is
    // released.
    HGDIOBJ old = hFont ? ::SelectObject(screen, hFont) : nullptr;
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(screen, &tm);
    nFontHeight = tm.tmHeight;
    nInternalLeading = tm.tmInternalLeading;
    nExternalLeading = tm.tmExternalLeading;
    if (old)
        ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
}

/////////////////////////////////////////////////////////////////////////////
// Dialog units

namespace {

// Average character width and line height of font, as dialog templates use them.
SIZE DialogBase(HFONT font) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = font ? ::SelectObject(screen, font) : nullptr;
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(screen, &tm);
    SIZE extent = {};
    ::GetTextExtentPoint32A(screen, kLetters, 52, &extent);
    if (old)
        ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    // Adding 26, half of the 52 letters, rounds the average to the nearest pixel: an extent of 340
    // gives 366 / 52 = 7, where plain division would give 6.
    SIZE base = {(extent.cx + 26) / 52, tm.tmHeight + tm.tmExternalLeading};
    // A failed measurement leaves zeros; raising them to 1 keeps ConvertPixelsToDialogUnits from
    // dividing by zero.
    if (base.cx <= 0)
        base.cx = 1;
    if (base.cy <= 0)
        base.cy = 1;
    return base;
}

}  // namespace

// A dialog unit is a quarter of the base width across and an eighth of the base height down.
// MulDiv rounds to nearest, so converting there and back may be off by a little. out must not be
// null.
void ConvertDialogUnitsToPixels(HFONT font, int x, int y, SIZE* out) {
    const SIZE base = DialogBase(font);
    out->cx = ::MulDiv(x, base.cx, 4);
    out->cy = ::MulDiv(y, base.cy, 8);
}

void ConvertPixelsToDialogUnits(HFONT font, int x, int y, SIZE* out) {
    const SIZE base = DialogBase(font);
    out->cx = ::MulDiv(x, 4, base.cx);
    out->cy = ::MulDiv(y, 8, base.cy);
}

/////////////////////////////////////////////////////////////////////////////
// Icons

HICON LoadIcon16x16(UINT id, BOOL shared) {
    return LoadIconA(id, shared, 16, 16, AfxGetInstanceHandle());
}

// With shared FALSE the caller owns the icon and must destroy it; with TRUE the system keeps it
// and it must not be destroyed. Null is returned if loading fails.
HICON LoadIconA(UINT id, BOOL shared, int cx, int cy, HINSTANCE module) {
    return static_cast<HICON>(
        ::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, cx, cy, shared ? LR_SHARED : 0));
}

/////////////////////////////////////////////////////////////////////////////
// CDrawText

namespace {

// Lets logic::LayoutText measure and draw through a GDI device context. It borrows the DC, which
// must outlive it, and uses whatever font and colours are selected there. The measuring calls
// return false on failure and leave their outputs unchanged.
class DCDevice : public logic::TextDevice {
public:
    explicit DCDevice(HDC dc) : m_dc(dc) {}
    bool Metrics(int& height, int& externalLeading) override {
        TEXTMETRICA tm = {};
        if (!::GetTextMetricsA(m_dc, &tm))
            return false;
        height = tm.tmHeight;
        externalLeading = tm.tmExternalLeading;
        return true;
    }
    bool Measure(const wchar_t* text, int count, int& width) override {
        SIZE size = {};
        if (!::GetTextExtentPointW(m_dc, text, count, &size))
            return false;
        width = size.cx;
        return true;
    }
    bool MeasureEllipsis(int& width) override {
        SIZE size = {};
        if (!::GetTextExtentPointA(m_dc, "...", 3, &size))
            return false;
        width = size.cx;
        return true;
    }
    // The rectangle is always passed, but without ETO_CLIPPED it has no effect on the output.
    void Draw(int x, int y, const wchar_t* text, int count, const logic::TextRect& clip, bool clipped) override {
        const RECT rect = {clip.left, clip.top, clip.right, clip.bottom};
        ::ExtTextOutW(m_dc, x, y, clipped ? ETO_CLIPPED : 0, &rect, text, static_cast<UINT>(count), nullptr);
    }
    void DrawEllipsis(int x, int y, const logic::TextRect& clip, bool clipped) override {
        const RECT rect = {clip.left, clip.top, clip.right, clip.bottom};
        ::ExtTextOutA(m_dc, x, y, clipped ? ETO_CLIPPED : 0, &rect, "...", 3, nullptr);
    }

private:
    HDC m_dc;
};

}  // namespace

// Works on a copy of rect and returns the height from LayoutText, or 0 for a null dc or rect. As
// with DrawText, the caller's rectangle changes only under DT_CALCRECT, and then just its right
// and bottom edges.
int CDrawText::wcDrawText(HDC dc, const wchar_t* text, int count, RECT* rect, UINT format) {
    if (!dc || !rect)
        return 0;
    DCDevice device(dc);
    logic::TextRect layoutRect = {rect->left, rect->top, rect->right, rect->bottom};
    const int height = logic::LayoutText(device, text, count, layoutRect, format);
    if (format & DT_CALCRECT) {
        rect->right = layoutRect.right;
        rect->bottom = layoutRect.bottom;
    }
    return height;
}

// Plain forward to the logic code; finding words needs no device context.
int CDrawText::wcFindWordLen(const wchar_t* p, int n) { return logic::FindWordLen(p, n); }

BOOL CDrawText::wcGotoNextWord(const wchar_t*& p, int& n) { return logic::GotoNextWord(p, n) ? TRUE : FALSE; }

}  // namespace mfc
