// A trackbar whose thumb and channel are drawn shaded, in colours derived
// from the thumb colour (custom draw).
#pragma once

#include <afxcmn.h>

#include "lmshell/LmShellApi.h"

// The system trackbar keeps range, position and input; this class adds only colours and the
// drawing of the parts.
class LMSHELL_API CMacSliderCtrl : public CSliderCtrl {
public:
    CMacSliderCtrl();
    ~CMacSliderCtrl() override;

    void SetThumbColor(COLORREF crColor);
    void SetSelectionColor(COLORREF crColor);
    void SetChannelColor(COLORREF crColor);
    COLORREF GetThumbColor() const { return m_crThumb; }
    COLORREF GetChannelColor() const { return m_crChannel; }
    COLORREF GetSelectionColor() const { return m_crSelection; }

protected:
    // The value left in *pResult tells the trackbar whether to draw a part itself;
    // CDRF_SKIPDEFAULT keeps its default drawing off a part painted here.
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void DeriveColors();
    void DrawThumb(CDC* pDC, const CRect& rect, UINT uItemState);
    void DrawChannel(CDC* pDC, const CRect& rect);
    COLORREF InkColor(int ink) const;

    // Unlike the shades below, these three have no initialiser, so a constructor must set them
    // before they are read.
    COLORREF m_crSelection;
    COLORREF m_crChannel;
    COLORREF m_crThumb;
    COLORREF m_crLight1 = 0;
    COLORREF m_crLight2 = 0;
    COLORREF m_crDark1 = 0;
    COLORREF m_crDark2 = 0;
    COLORREF m_crMidShadow = 0;
    COLORREF m_crMidFace = 0;
    COLORREF m_crHighlight = 0;
    // Each pen owns its GDI handle, so DeleteObject must come before creating it again in a new
    // colour.
    CPen m_pens[8];
};
