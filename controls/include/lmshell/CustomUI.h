#pragma once
// The look shared by every window of the client (system colours, four
// fonts and their metrics, a cursor) and the drawing helpers beside it: the
// off-screen context CMemDC (header-only, so each module compiles its own),
// dialog-unit conversion, icon loaders and the wide-text drawing routine.

#include <afxwin.h>

#include "lmshell/LmShellApi.h"

namespace mfc {

// The look object. The client owns one for the life of the process; the
// controls keep a non-owning pointer to it. The owner calls UpdateColors on
// WM_SYSCOLORCHANGE and UpdateFonts on WM_SETTINGCHANGE and WM_FONTCHANGE.
// The object owns its four fonts; a copy made by assignment shares them and
// must not outlive its source.
class LMSHELL_API CUSTOM_UI_DATA {
public:
    // Loads cursor cursorId from the executable's module (not LmShell's).
    explicit CUSTOM_UI_DATA(WORD cursorId);
    ~CUSTOM_UI_DATA();
    CUSTOM_UI_DATA& operator=(const CUSTOM_UI_DATA& other) = default;

    void UpdateColors();
    // New fonts in "Tahoma" at the default GUI font's height (that font's
    // face when "Tahoma" cannot be created); the old ones are deleted.
    void UpdateFonts();

    COLORREF crBtnFace;
    COLORREF crBtnShadow;
    COLORREF crBtnHighlight;
    COLORREF crBtnText;
    COLORREF crWindow;
    COLORREF crWindowText;
    COLORREF crAppWorkspace;
    COLORREF crHighlight;
    COLORREF crHighlightText;
    HFONT hFont;               // weight 400
    HFONT hFontBold;           // weight 700
    HFONT hFontUnderline;      // weight 400, underlined
    HFONT hFontBoldUnderline;  // weight 700, underlined
    int nFontHeight;           // tmHeight of hFont
    int nInternalLeading;
    int nExternalLeading;
    HCURSOR hCursor;           // a shared system resource, never destroyed
};

// Off-screen drawing for a paint handler: draw on the CMemDC in the
// target's logical coordinates; the destructor copies the rectangle to the
// target with one BitBlt. On a printing context it draws directly.
class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* pDC, const CRect* pRect = nullptr)
        : m_pOldBitmap(nullptr), m_pDC(pDC), m_bMemDC(!pDC->IsPrinting()) {
        if (!m_bMemDC) {
            m_bPrinting = pDC->m_bPrinting;
            m_hDC = pDC->m_hDC;
            m_hAttribDC = pDC->m_hAttribDC;
            return;
        }
        if (pRect)
            m_rect = *pRect;
        else
            pDC->GetClipBox(&m_rect);
        CreateCompatibleDC(pDC);
        m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height());
        m_pOldBitmap = SelectObject(&m_bitmap);
        SetWindowOrg(m_rect.left, m_rect.top);
    }

    ~CMemDC() override {
        if (m_bMemDC) {
            m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                          SRCCOPY);
            SelectObject(m_pOldBitmap);
        } else {
            m_hDC = nullptr;
            m_hAttribDC = nullptr;
        }
        m_bitmap.DeleteObject();
    }

    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap;
    CDC* m_pDC;
    CRect m_rect;
    BOOL m_bMemDC;
};

// Dialog template units of font to pixels and back (x horizontal, y vertical).
LMSHELL_API void ConvertDialogUnitsToPixels(HFONT font, int x, int y, SIZE* out);
LMSHELL_API void ConvertPixelsToDialogUnits(HFONT font, int x, int y, SIZE* out);

// A 16 x 16 icon from the instance of the current module state (the
// client's executable); shared icons are never destroyed by their user.
LMSHELL_API HICON LoadIcon16x16(UINT id, BOOL shared);
LMSHELL_API HICON LoadIconA(UINT id, BOOL shared, int cx, int cy, HINSTANCE module);

// DrawText for UTF-16 text built on GetTextExtentPointW and ExtTextOutW.
// Honours DT_CENTER, DT_RIGHT, DT_VCENTER, DT_BOTTOM, DT_WORDBREAK,
// DT_SINGLELINE, DT_NOCLIP, DT_EXTERNALLEADING, DT_CALCRECT,
// DT_EDITCONTROL, DT_END_ELLIPSIS and DT_WORD_ELLIPSIS; returns the text's
// height, 0 when a measurement fails.
class LMSHELL_API CDrawText {
public:
    int wcDrawText(HDC dc, const wchar_t* text, int count, RECT* rect, UINT format);

private:
    int wcFindWordLen(const wchar_t* p, int n);
    BOOL wcGotoNextWord(const wchar_t*& p, int& n);
};

}  // namespace mfc
