// The wizard's look record: system colours read once at start and the four
// "Tahoma" fonts with the normal font's metrics. One global instance.
#pragma once

#include <afxwin.h>

struct WizardLook {
    COLORREF crBtnFace, crBtnShadow, crBtnHighlight, crWindow, crWindowText, crAppWorkspace, crHighlight,
        crHighlightText;
    HFONT hFont = nullptr, hFontBold = nullptr, hFontUnderline = nullptr, hFontBoldUnderline = nullptr;
    int nFontHeight = 0, nInternalLeading = 0, nExternalLeading = 0;

    WizardLook();
    ~WizardLook();
    WizardLook(const WizardLook&) = delete;
    WizardLook& operator=(const WizardLook&) = delete;

    // Rebuilds the fonts from the default GUI font and reads the metrics.
    void BuildFonts();

private:
    void DeleteFonts();
};

extern WizardLook g_wizardLook;
