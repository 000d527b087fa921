/*
 * Builds four variants of one face and keeps their handles and metrics in a global object, so it
 * all runs during static initialisation. The constructor takes the colours and calls BuildFonts,
 * which can run again later: it drops the old handles, creates new ones and measures the normal
 * font on the screen DC. The destructor deletes what is left.
 */
#include "WizardLook.h"

WizardLook g_wizardLook;

WizardLook::WizardLook()
    : crBtnFace(GetSysColor(COLOR_BTNFACE)),
      crBtnShadow(GetSysColor(COLOR_BTNSHADOW)),
      crBtnHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)),
      crWindow(GetSysColor(COLOR_WINDOW)),
      crWindowText(GetSysColor(COLOR_WINDOWTEXT)),
      crAppWorkspace(GetSysColor(COLOR_APPWORKSPACE)),
      crHighlight(GetSysColor(COLOR_HIGHLIGHT)),
      crHighlightText(GetSysColor(COLOR_HIGHLIGHTTEXT)) {
    BuildFonts();
}

WizardLook::~WizardLook() { DeleteFonts(); }

void WizardLook::DeleteFonts() {
    for (HFONT* font : {&hFont, &hFontBold, &hFontUnderline, &hFontBoldUnderline}) {
        if (*font)
            DeleteObject(*font);
        *font = nullptr;
    }
}

void WizardLook::BuildFonts() {
    LOGFONTA stock{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    LOGFONTA tahoma = stock;
    lstrcpynA(tahoma.lfFaceName, "Tahoma", LF_FACESIZE);
    // After a rebuild the earlier handles are dead, so a window still using one needs the new
    // handle.
    DeleteFonts();
    auto make = [&](LONG weight, BYTE underline) {
        LOGFONTA lf = tahoma;
        lf.lfWeight = weight;
        lf.lfUnderline = underline;
        lf.lfItalic = FALSE;
        HFONT font = CreateFontIndirectA(&lf);
        // Falls back to the stock face with the same weight and underline; if that fails too, the
        // handle stays null.
        if (!font) {
            lf = stock;
            lf.lfWeight = weight;
            lf.lfUnderline = underline;
            lf.lfItalic = FALSE;
            font = CreateFontIndirectA(&lf);
        }
        return font;
    };
    hFont = make(FW_NORMAL, FALSE);
    hFontBold = make(FW_BOLD, FALSE);
    hFontUnderline = make(FW_NORMAL, TRUE);
    hFontBoldUnderline = make(FW_BOLD, TRUE);

    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, hFont ? static_cast<HGDIOBJ>(hFont) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    // A font must not stay selected in a DC that is released.
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    nFontHeight = tm.tmHeight;
    nInternalLeading = tm.tmInternalLeading;
    nExternalLeading = tm.tmExternalLeading;
}
