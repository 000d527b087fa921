/*
 * Paints the thumb and channel of a slider itself through custom draw and leaves its other parts
 * to the common control. OnCustomDraw picks the part, DrawThumb or DrawChannel obtains a list of
 * strokes from the shadedslider functions, and Replay turns them into GDI calls. Strokes name inks
 * rather than colours, and InkColor resolves each ink from the colour members at the moment of
 * drawing. Those members are shared state, so both drawing methods change them temporarily and put
 * them back before returning.
 */
#include "lmshell/MacSliderCtrl.h"

#include "report/ShadedSlider.h"

using namespace mfc::shadedslider;

BEGIN_MESSAGE_MAP(CMacSliderCtrl, CSliderCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CMacSliderCtrl::OnCustomDraw)
END_MESSAGE_MAP()

CMacSliderCtrl::CMacSliderCtrl()
    : m_crSelection(::GetSysColor(COLOR_HIGHLIGHT)),
      m_crChannel(::GetSysColor(COLOR_WINDOW)),
      m_crThumb(::GetSysColor(COLOR_BTNFACE))
{
    DeriveColors();
}

CMacSliderCtrl::~CMacSliderCtrl() = default;

// Recomputes the shades that depend on the thumb colour or the system colours, so it must run
// after each change to m_crThumb. The second light and dark shades are built from the first ones,
// which fixes the order: m_crDark2 is the thumb colour darkened twice.
void CMacSliderCtrl::DeriveColors()
{
    m_crLight1 = LightenColor(m_crThumb);
    m_crLight2 = LightenColor(m_crLight1);
    m_crDark1 = DarkenColor(m_crThumb);
    m_crDark2 = DarkenColor(m_crDark1);
    m_crMidShadow = MiddleColor(::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_3DDKSHADOW));
    m_crMidFace = MiddleColor(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNSHADOW));
    m_crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF colors[8] = {m_crThumb,     m_crLight1,  m_crLight2,   m_crDark1,
                                m_crDark2,     m_crMidShadow, m_crMidFace, m_crHighlight};
    for (int i = 0; i < 8; ++i) {
        m_pens[i].DeleteObject();
        m_pens[i].CreatePen(PS_SOLID, 1, colors[i]);
    }
}

void CMacSliderCtrl::SetThumbColor(COLORREF crColor)
{
    m_crThumb = crColor;
    DeriveColors();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CMacSliderCtrl::SetSelectionColor(COLORREF crColor)
{
    m_crSelection = crColor;
    DeriveColors();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CMacSliderCtrl::SetChannelColor(COLORREF crColor)
{
    m_crChannel = crColor;
    DeriveColors();
}

// Must cover the inks the stroke builders emit, since an ink without a case here falls through to
// the selection colour.
COLORREF CMacSliderCtrl::InkColor(int ink) const
{
    switch (ink) {
    case kOutline:
        return ::GetSysColor(COLOR_WINDOWFRAME);
    case kThumb:
        return m_crThumb;
    case kLight1:
        return m_crLight1;
    case kLight2:
        return m_crLight2;
    case kDark1:
        return m_crDark1;
    case kDark2:
        return m_crDark2;
    case kMidShadow:
        return m_crMidShadow;
    case kMidFace:
        return m_crMidFace;
    case kHighlight:
        return m_crHighlight;
    case kChannel:
        return m_crChannel;
    default:
        return m_crSelection;
    }
}

namespace {

// Draws strokes with one pen per ink, in the colours the slider gives.
template <class ColorOf>
void Replay(CDC* pDC, const std::vector<Stroke>& strokes, ColorOf colorOf)
{
    // Flood fills stop at this colour. It is the same system colour InkColor gives for kOutline,
    // so a closed outline has to be drawn before the fill inside it, and strokes are replayed
    // strictly in list order.
    const COLORREF crOutline = ::GetSysColor(COLOR_WINDOWFRAME);
    for (const Stroke& s : strokes) {
        CPen pen(PS_SOLID, 1, colorOf(s.ink));
        CPen* pOldPen = pDC->SelectObject(&pen);
        switch (s.kind) {
        case Stroke::kLine:
            pDC->MoveTo(s.points[0].x, s.points[0].y);
            pDC->LineTo(s.points[1].x, s.points[1].y);
            break;
        case Stroke::kPolyline: {
            std::vector<POINT> pts;
            for (const mfc::RvPoint& p : s.points)
                pts.push_back(POINT{p.x, p.y});
            pDC->Polyline(pts.data(), static_cast<int>(pts.size()));
            break;
        }
        case Stroke::kPixel:
            pDC->SetPixel(s.points[0].x, s.points[0].y, colorOf(s.ink));
            break;
        case Stroke::kRoundRect: {
            // The pen in s.ink draws the border while this brush in s.ink2 fills the inside.
            CBrush brush(colorOf(s.ink2));
            CBrush* pOld = pDC->SelectObject(&brush);
            pDC->RoundRect(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, 2, 2);
            pDC->SelectObject(pOld);
            break;
        }
        case Stroke::kFrame3d:
            pDC->Draw3dRect(s.rect.left, s.rect.top, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top,
                            colorOf(s.ink), colorOf(s.ink2));
            break;
        case Stroke::kFloodFill: {
            CBrush brush(colorOf(s.ink));
            CBrush* pOld = pDC->SelectObject(&brush);
            pDC->FloodFill(s.points[0].x, s.points[0].y, crOutline);
            pDC->SelectObject(pOld);
            break;
        }
        case Stroke::kFillRect: {
            CBrush brush(colorOf(s.ink));
            CRect rc(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom);
            pDC->FillRect(&rc, &brush);
            break;
        }
        }
        // The pen is deselected before it goes out of scope, because GDI does not delete an object
        // that is still selected into a device context.
        pDC->SelectObject(pOldPen);
    }
}

}  // namespace

void CMacSliderCtrl::DrawThumb(CDC* pDC, const CRect& rect, UINT uItemState)
{
    // A pressed thumb is drawn by darkening the base colour and deriving its shades anew. Without
    // the restore at the end, each repaint while pressed would darken the thumb further.
    const COLORREF crSaved = m_crThumb;
    if (uItemState & CDIS_SELECTED) {
        m_crThumb = DarkenColor(m_crThumb);
        DeriveColors();
    }
    const DWORD dwStyle = GetStyle();
    ThumbShape shape = kPointDown;
    // TBS_BOTH is tested first because it overrides the side bits. The bottom or right side has
    // style value 0 and cannot be tested, so it is the default, kPointDown.
    if (dwStyle & TBS_BOTH)
        shape = kBoth;
    else if (dwStyle & TBS_TOP)  // TBS_LEFT on a vertical slider
        shape = kPointUp;
    const mfc::RvRect thumb{rect.left, rect.top, rect.right, rect.bottom};
    Replay(pDC, ThumbStrokes(thumb, shape, IsWindowEnabled() != FALSE), [this](int ink) { return InkColor(ink); });
    if (uItemState & CDIS_SELECTED) {
        m_crThumb = crSaved;
        DeriveColors();
    }
}

void CMacSliderCtrl::DrawChannel(CDC* pDC, const CRect& rect)
{
    const COLORREF crSaved = m_crChannel;
    // A disabled slider borrows the button face colour for this drawing only. No shade is derived
    // from the channel colour, so DeriveColors need not run.
    if (!IsWindowEnabled())
        m_crChannel = ::GetSysColor(COLOR_BTNFACE);
    CRect rcThumb;
    GetThumbRect(&rcThumb);
    int nStart = 0;
    int nEnd = 0;
    GetSelection(nStart, nEnd);
    const int nMin = GetRangeMin();
    const int nMax = GetRangeMax();
    const mfc::RvRect channel{rect.left, rect.top, rect.right, rect.bottom};
    // The thumb of a horizontal slider is taller than it is wide, so its proportions supply the
    // orientation flag. The next argument marks a range of 0 to 0, which has no length to place a
    // selection in.
    Replay(pDC,
           ChannelStrokes(channel, rcThumb.Height() > rcThumb.Width(), nMin == 0 && nMax == 0, nStart, nEnd, nMin,
                          nMax),
           [this](int ink) { return InkColor(ink); });
    m_crChannel = crSaved;
}

void CMacSliderCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pCD = reinterpret_cast<NMCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // Item notifications arrive only if they are requested at this stage, so without this answer
    // the drawing code below would never run.
    if (pCD->dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (pCD->dwDrawStage != CDDS_ITEMPREPAINT)
        return;
    // Other items, such as the tick marks, keep the default drawing.
    if (pCD->dwItemSpec != TBCD_THUMB && pCD->dwItemSpec != TBCD_CHANNEL)
        return;
    CDC* pDC = CDC::FromHandle(pCD->hdc);
    // Saving the whole device context state restores whatever the strokes changed before the
    // control goes on using it.
    const int iSaved = pDC->SaveDC();
    if (pCD->dwItemSpec == TBCD_THUMB)
        DrawThumb(pDC, CRect(pCD->rc), pCD->uItemState);
    else
        DrawChannel(pDC, CRect(pCD->rc));
    pDC->RestoreDC(iSaved);
    *pResult = CDRF_SKIPDEFAULT;
}
