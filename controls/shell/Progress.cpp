// The shaded progress bar, the flat slider and the flat splitters.
#include <lmshell/Progress.h>

#include <algorithm>
#include <vector>

#include "Geometry.h"

namespace mfc {

namespace {
// Id of the stripe animation timer. OnTimer passes other ids on to CProgressCtrl, so another timer
// on this window needs a different number.
constexpr UINT_PTR kStripeTimer = 100;

// LineTo leaves out the end pixel, so callers pass an end one past the last pixel wanted: Line(dc,
// 2, 0, 50, 0) paints x = 2 to 49.
void Line(CDC* pDC, int x1, int y1, int x2, int y2) {
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

void Polyline(CDC* pDC, std::initializer_list<POINT> points) {
    std::vector<POINT> list(points);
    pDC->Polyline(list.data(), static_cast<int>(list.size()));
}
}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CMacProgressCtrl

BEGIN_MESSAGE_MAP(CMacProgressCtrl, CProgressCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CMacProgressCtrl::CMacProgressCtrl() : m_nIndOffset(0), m_bIndeterminate(FALSE), m_crColor(::GetSysColor(COLOR_HIGHLIGHT)) {
    // The pens take their colours from the shades, so GetColors has to come before CreatePens.
    // Neither needs a window.
    GetColors();
    CreatePens();
}

CMacProgressCtrl::~CMacProgressCtrl() { DeletePens(); }

// Derives the palette by chaining: a lighter or darker shade is computed from the previous one,
// not from the base colour. The background is reset to the button face here too, so SetBkgndColor
// has to follow SetColor to have a lasting effect.
void CMacProgressCtrl::GetColors() {
    m_crColorLight = logic::LightenColour(m_crColor);
    m_crColorLighter = logic::LightenColour(m_crColorLight);
    m_crColorLightest = logic::LightenColour(m_crColorLighter);
    m_crColorDark = logic::DarkenColour(m_crColor);
    m_crColorDarker = logic::DarkenColour(m_crColorDark);
    m_crDkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
    m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_crShadowMid = logic::MiddleColour(m_crShadow, m_crDkShadow);
    m_crBkgnd = ::GetSysColor(COLOR_BTNFACE);
}

void CMacProgressCtrl::CreatePens() {
    // A CPen must not hold a handle when CreatePen attaches a new one. On the first call the pens
    // are still empty, and DeleteObject then does nothing. The lightest shade has no pen because
    // it is used for area fills.
    DeletePens();
    m_penColor.CreatePen(PS_SOLID, 1, m_crColor);
    m_penColorLight.CreatePen(PS_SOLID, 1, m_crColorLight);
    m_penColorLighter.CreatePen(PS_SOLID, 1, m_crColorLighter);
    m_penColorDark.CreatePen(PS_SOLID, 1, m_crColorDark);
    m_penColorDarker.CreatePen(PS_SOLID, 1, m_crColorDarker);
    m_penShadowMid.CreatePen(PS_SOLID, 1, m_crShadowMid);
    m_penShadow.CreatePen(PS_SOLID, 1, m_crShadow);
}

void CMacProgressCtrl::DeletePens() {
    for (CPen* pen : {&m_penColor, &m_penColorLight, &m_penColorLighter, &m_penColorDark, &m_penColorDarker,
                      &m_penShadowMid, &m_penShadow})
        pen->DeleteObject();
}

// Recolouring has to run in this order: base colour, derived shades, pens, repaint. Before the
// window exists the new pens simply wait for the first paint.
void CMacProgressCtrl::SetColor(COLORREF color) {
    m_crColor = color;
    GetColors();
    CreatePens();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CMacProgressCtrl::SetBkgndColor(COLORREF color) {
    m_crBkgnd = color;
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CMacProgressCtrl::SetIndeterminate(BOOL bIndeterminate) {
    m_bIndeterminate = bIndeterminate;
    // Without a window just the flag is stored and no timer starts; the mode has to be set again
    // once the window exists for the stripes to move.
    if (!m_hWnd)
        return;
    if (bIndeterminate) {
        m_nIndOffset = 0;
        RedrawWindow();
        SetTimer(kStripeTimer, 25, nullptr);
    } else {
        KillTimer(kStripeTimer);
        RedrawWindow();
    }
}

void CMacProgressCtrl::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kStripeTimer) {
        CProgressCtrl::OnTimer(nIDEvent);
        return;
    }
    // The timer is stopped and set again around a synchronous redraw, so the 25 ms pause counts
    // from the end of painting, however long that took.
    KillTimer(kStripeTimer);
    // The offset runs from 0 to 19, matching the 20-pixel stripe pitch in DrawStripes. Going from
    // 19 back to 0 therefore looks like one more single-pixel step.
    m_nIndOffset = (m_nIndOffset + 1) % 20;
    RedrawWindow();
    SetTimer(kStripeTimer, 25, nullptr);
}

// Reports the background as erased without touching it. Render fills the whole client area itself,
// and a separate erase would flicker.
BOOL CMacProgressCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CMacProgressCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Declared after dc, so it is destroyed first, while the paint DC it was built on still
    // exists.
    CMemDC mem(&dc, &client);
    Render(&mem);
}

// Paints background, bar fill and shading in that order. In indeterminate mode the bar keeps the
// full client size and range and position are ignored; otherwise one side is moved, so a vertical
// bar grows up from the bottom and a horizontal one to the right from the left.
void CMacProgressCtrl::Render(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, m_crBkgnd);
    const bool vertical = (GetStyle() & PBS_VERTICAL) != 0;
    CRect bar(client);
    if (!m_bIndeterminate) {
        int lower = 0;
        int upper = 0;
        GetRange(lower, upper);
        const int pos = GetPos();
        if (vertical)
            bar.top = bar.bottom - logic::ProgressLength(lower, upper, pos, client.Height());
        else
            bar.right = bar.left + logic::ProgressLength(lower, upper, pos, client.Width());
    }
    // At zero length just the background is left; the bevel code would otherwise draw its edge
    // lines around an empty rectangle.
    if (bar.Width() <= 0 || bar.Height() <= 0)
        return;
    pDC->FillSolidRect(&bar, m_crColorLightest);
    // The horizontal and vertical bar methods leave their last pen selected. Saving the old pen
    // here and selecting it back at the end keeps the member pens free to be deleted later.
    CPen* oldPen = pDC->SelectObject(&m_penColor);
    if (m_bIndeterminate)
        DrawStripes(pDC, bar, vertical);
    else if (vertical)
        DrawVerticalBar(pDC, bar);
    else
        DrawHorizontalBar(pDC, bar);
    pDC->SelectObject(oldPen);
}

// Builds the bevel from one-pixel lines over the lightest fill. With T = 0 and B = 16, rows 0 to 3
// go dark, base, light, lighter and rows 11 to 15 go lighter, light, base, dark, darker. Later
// lines overwrite earlier ones where they meet at the corners, so the order of the blocks matters.
void CMacProgressCtrl::DrawHorizontalBar(CDC* pDC, const CRect& r) {
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    pDC->SelectObject(&m_penColorLight);
    Line(pDC, L + 2, B - 4, R - 2, B - 4);
    Line(pDC, L + 2, T + 2, R - 2, T + 2);
    pDC->SetPixel(L + 1, B - 3, m_crColorLight);
    pDC->SetPixel(L + 1, T + 1, m_crColorLight);
    pDC->SelectObject(&m_penColorLighter);
    Polyline(pDC, {{L + 2, B - 5}, {R - 3, B - 5}, {R - 3, T + 3}, {L + 1, T + 3}});
    pDC->SetPixel(L + 1, B - 4, m_crColorLighter);
    pDC->SetPixel(L + 1, T + 2, m_crColorLighter);
    pDC->SelectObject(&m_penColor);
    Polyline(pDC, {{L, B - 1}, {L, T}, {L + 2, T}});
    pDC->SetPixel(L + 1, B - 2, m_crColor);
    Line(pDC, L + 2, B - 3, R - 2, B - 3);
    Line(pDC, L + 2, T + 1, R - 1, T + 1);
    pDC->SelectObject(&m_penColorDark);
    Polyline(pDC, {{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
    Line(pDC, L + 2, T, R, T);
    pDC->SetPixel(L + 1, B - 1, m_crColorDark);
    pDC->SelectObject(&m_penColorDarker);
    Polyline(pDC, {{L + 2, B - 1}, {R - 1, B - 1}, {R - 1, T}});
    // R and R + 1 lie just outside the bar, so these two lines cast a shadow on the background.
    // For a bar from 0 to 50 they are columns 50 and 51; on a full bar they fall beyond the client
    // area and are clipped.
    pDC->SelectObject(&m_penShadowMid);
    Line(pDC, R, T, R, B);
    pDC->SelectObject(&m_penShadow);
    Line(pDC, R + 1, T, R + 1, B);
}

// Turns the bevel so that the shades run across the width: dark, base, light, lighter in from the
// left edge, and darker, dark, base, light, lighter in from the right.
void CMacProgressCtrl::DrawVerticalBar(CDC* pDC, const CRect& r) {
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // The inner lines run from B - 3 up to T + 1. At height 4 these are equal and the lines
    // vanish; any lower and they would run the wrong way, so a short bar is a plain outlined box
    // instead.
    if (r.Height() < 4) {
        CBrush brush(m_crColor);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        pDC->SelectObject(&m_penColorDark);
        pDC->Rectangle(&r);
        // The local brush must be out of the DC before its destructor deletes it. The pen is put
        // back by Render.
        pDC->SelectObject(oldBrush);
        return;
    }
    pDC->SelectObject(&m_penColor);
    Polyline(pDC, {{L, T + 1}, {L, T}, {R, T}});
    Line(pDC, L + 1, B - 2, L + 1, T + 1);
    Line(pDC, R - 3, B - 3, R - 3, T + 1);
    pDC->SetPixel(R - 2, T + 1, m_crColor);
    pDC->SelectObject(&m_penColorLight);
    Line(pDC, L + 2, B - 3, L + 2, T + 1);
    Line(pDC, R - 4, B - 3, R - 4, T + 1);
    pDC->SetPixel(L + 1, T + 1, m_crColorLight);
    pDC->SetPixel(R - 3, T + 1, m_crColorLight);
    pDC->SelectObject(&m_penColorLighter);
    Line(pDC, L + 3, B - 3, L + 3, T + 1);
    Line(pDC, R - 5, B - 3, R - 5, T + 1);
    pDC->SetPixel(L + 2, T + 1, m_crColorLighter);
    pDC->SetPixel(R - 4, T + 1, m_crColorLighter);
    pDC->SelectObject(&m_penColorDark);
    Line(pDC, L, B - 1, L, T + 1);
    Polyline(pDC, {{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
    pDC->SetPixel(R - 1, T + 1, m_crColorDark);
    pDC->SelectObject(&m_penColorDarker);
    Polyline(pDC, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T + 1}});
}

// Draws 45-degree bands, ten pixels wide at a pitch of twenty, shaded from dark to light and back.
// The empty slot and the ten pixels between bands let the lightest fill from Render show through.
void CMacProgressCtrl::DrawStripes(CDC* pDC, const CRect& r, bool vertical) {
    CPen* pens[10] = {&m_penColorDarker, &m_penColorDark, &m_penColor, &m_penColorLight, &m_penColorLighter,
                      nullptr, &m_penColorLighter, &m_penColorLight, &m_penColor, &m_penColorDark};
    // The lines overshoot the bar at both ends, hence the clipping. RestoreDC at the end undoes
    // both the clip region and the pen selections.
    const int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&r);
    const int c = m_nIndOffset;
    if (!vertical) {
        const int h = r.Height();
        const int stripes = r.Width() / 20 + 2;
        for (int k = 0; k < stripes; ++k) {
            // Here x is where the band meets the bottom edge. At the top edge h cancels out, so
            // with r.left = 0 the first band starts at -19 when c is 0 and at 0 when c is 19; the
            // next step puts the second band at 1.
            const int x = r.left + c + h - 19 + 20 * k;
            for (int j = 0; j < 10; ++j) {
                if (!pens[j])
                    continue;
                pDC->SelectObject(pens[j]);
                Line(pDC, x + j - h, r.top, x + j, r.bottom);
            }
        }
    } else {
        const int w = r.Width();
        const int stripes = r.Height() / 20 + 2;
        for (int k = 0; k < stripes; ++k) {
            // Subtracting c makes the bands climb as the offset grows, the direction in which a
            // vertical bar fills.
            const int y = r.bottom - c + 1 - 20 * k;
            for (int j = 0; j < 10; ++j) {
                if (!pens[j])
                    continue;
                pDC->SelectObject(pens[j]);
                Line(pDC, r.left, y - j, r.right, y - j - w);
            }
        }
    }
    pDC->RestoreDC(saved);
}

/////////////////////////////////////////////////////////////////////////////
// CSliderCtrlEx

IMPLEMENT_DYNAMIC(CSliderCtrlEx, CWnd)

BEGIN_MESSAGE_MAP(CSliderCtrlEx, CWnd)
    ON_WM_PAINT()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_CAPTURECHANGED()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ENABLE()
    ON_WM_STYLECHANGED()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CSliderCtrlEx::CSliderCtrlEx()
    : m_crThumb(::GetSysColor(COLOR_BTNFACE)), m_nMin(0), m_nMax(100), m_nPos(0), m_dwStep(10), m_bFocus(FALSE),
      m_bFrame(TRUE), m_bTracking(FALSE) {
    ReadColors();
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    // Registers the window class when the first slider object is constructed; later objects find
    // it and skip this. Constructing the object before a dialog is created thus lets the dialog
    // template use the class. A failed registration throws, so no half-usable object results.
    if (!::GetClassInfoA(hInst, kSliderWindowClass, &wc)) {
        // CS_DBLCLKS turns the second of two quick clicks into a double-click message, which
        // OnLButtonDblClk hands to OnLButtonDown so that fast clicking loses no press.
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kSliderWindowClass;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
    }
}

CSliderCtrlEx::~CSliderCtrlEx() = default;

BOOL CSliderCtrlEx::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!CWnd::Create(nullptr, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    return Create();
}

BOOL CSliderCtrlEx::Create() {
    ReadColors();
    return TRUE;
}

// MFC calls this both for windows it creates and for dialog controls it subclasses, so the colours
// are current even if the object was constructed much earlier.
void CSliderCtrlEx::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    ReadColors();
}

// The thumb colour is deliberately not among these: a colour given to SetColorThumb outlives a
// change of the system colours.
void CSliderCtrlEx::ReadColors() {
    m_crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_crFace = ::GetSysColor(COLOR_BTNFACE);
    m_crWindow = ::GetSysColor(COLOR_WINDOW);
}

void CSliderCtrlEx::Redraw() {
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Accepts the ends in either order when it pulls the position back inside. With the position at
// 80, SetRange(0, 50) moves it to 50. The owner is not notified of such a change.
void CSliderCtrlEx::SetRange(long nMin, long nMax) {
    m_nMin = nMin;
    m_nMax = nMax;
    if (m_nPos < std::min(nMin, nMax))
        m_nPos = std::min(nMin, nMax);
    if (m_nPos > std::max(nMin, nMax))
        m_nPos = std::max(nMin, nMax);
    Redraw();
}

void CSliderCtrlEx::SetRangeMin(long nMin) { SetRange(nMin, m_nMax); }
void CSliderCtrlEx::SetRangeMax(long nMax) { SetRange(m_nMin, nMax); }

void CSliderCtrlEx::GetRange(long& nMin, long& nMax) const {
    nMin = m_nMin;
    nMax = m_nMax;
}

// Stores the position as given, without checking it against the range or telling the owner; the
// input handlers below work out a position first and send the notification themselves.
void CSliderCtrlEx::SetPos(long nPos) {
    if (nPos == m_nPos)
        return;
    if (!m_hWnd) {
        m_nPos = nPos;
        return;
    }
    // GetThumbRect depends on m_nPos, so the old rectangle must be taken before the assignment and
    // the new one after it. Repainting just these two areas is enough, since nothing else moves
    // with the position.
    CRect old = GetThumbRect();
    InvalidateRect(&old, FALSE);
    m_nPos = nPos;
    CRect now = GetThumbRect();
    InvalidateRect(&now, FALSE);
    UpdateWindow();
}

void CSliderCtrlEx::SetColorThumb(COLORREF color) {
    m_crThumb = color;
    if (m_hWnd) {
        CRect thumb = GetThumbRect();
        RedrawWindow(&thumb, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

void CSliderCtrlEx::SetFrameStyle(BOOL bFrame) {
    m_bFrame = bFrame;
    if (m_bFocus)
        Redraw();
}

// Gives the channel that painting, thumb and mouse mapping share. The frame margin leaves room for
// the focus rectangle and the last pixel is for the sunken edge. A framed 200 x 24 client yields
// left 7, top 6, right 193, bottom 18.
CRect CSliderCtrlEx::GetInsideRect() const {
    CRect rect;
    GetClientRect(&rect);
    if (m_bFrame)
        rect.DeflateRect(6, 5);
    rect.DeflateRect(1, 1);
    return rect;
}

int CSliderCtrlEx::PosToX(long pos) const {
    const CRect inside = GetInsideRect();
    return logic::SliderPosToX(inside.left, inside.right, m_nMin, m_nMax, pos);
}

long CSliderCtrlEx::XToPos(int x) const {
    const CRect inside = GetInsideRect();
    return logic::SliderXToPos(inside.left, inside.right, m_nMin, m_nMax, x);
}

CRect CSliderCtrlEx::GetThumbRect() const {
    const CRect inside = GetInsideRect();
    int left = 0;
    int right = 0;
    logic::SliderThumb(inside.left, inside.right, m_nMin, m_nMax, m_nPos, left, right);
    // An empty rectangle stands for "no thumb"; OnPaint tests for it and stops after the channel.
    if (right <= left)
        return CRect(0, 0, 0, 0);
    return CRect(left, inside.top, right, inside.bottom);
}

void CSliderCtrlEx::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDC dc(&paint, &client);
    dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(&client, m_crFace);
    if (m_bFrame && m_bFocus)
        dc.DrawFocusRect(&client);
    CRect channel = GetInsideRect();
    CRect groove(channel);
    // Grows back into the one pixel GetInsideRect reserved, so the 3D edge surrounds the channel
    // without covering any of it.
    groove.InflateRect(1, 1);
    dc.Draw3dRect(&groove, m_crShadow, m_crHighlight);
    dc.FillSolidRect(&channel, m_crWindow);
    CRect thumb = GetThumbRect();
    if (thumb.IsRectEmpty())
        return;
    dc.Draw3dRect(&thumb, m_crHighlight, m_crShadow);
    CRect inner(thumb);
    inner.DeflateRect(1, 1);
    if (m_bTracking || !IsWindowEnabled()) {
        // The halftone brush is a monochrome pattern that takes its two colours from the DC's text
        // and background colours. Setting them gives a white and thumb-colour dither, which marks
        // a thumb being dragged or disabled.
        const COLORREF oldText = dc.SetTextColor(RGB(255, 255, 255));
        const COLORREF oldBk = dc.SetBkColor(m_crThumb);
        dc.FillRect(&inner, CDC::GetHalftoneBrush());
        dc.SetTextColor(oldText);
        dc.SetBkColor(oldBk);
    } else {
        dc.FillSolidRect(&inner, m_crThumb);
    }
    // The grip is a shadow column beside a highlight column. With inner from 10 to 20, m is 15 and
    // the columns are 14 and 15.
    const int m = inner.left + inner.Width() / 2;
    dc.FillSolidRect(m - 1, inner.top, 1, inner.Height(), m_crShadow);
    dc.FillSolidRect(m, inner.top, 1, inner.Height(), m_crHighlight);
}

void CSliderCtrlEx::OnSysColorChange() {
    ReadColors();
    CWnd::OnSysColorChange();
}

// Sends WM_HSCROLL in the manner of a standard scroll control, to the explicit owner if there is
// one and otherwise to the parent. The call is synchronous, so the owner's handler runs before it
// returns.
void CSliderCtrlEx::OwnerNotify(UINT code, long pos) {
    HWND owner = m_hWndOwner ? m_hWndOwner : ::GetParent(m_hWnd);
    if (!owner)
        return;
    // The message has room for 16 bits of position: 70000 arrives as 4464. For the other codes the
    // word is zero, so an owner has to ask the control, whose handle is in lParam.
    const WORD high = (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) ? static_cast<WORD>(pos) : 0;
    ::SendMessageA(owner, WM_HSCROLL, MAKEWPARAM(code, high), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSliderCtrlEx::StartTracking() {
    SetCapture();
    SetFocus();
    // Set after capture and focus have moved, so a StopTracking triggered by messages sent during
    // those calls finds no drag to end. The thumb is then repainted in its dithered look.
    m_bTracking = TRUE;
    CRect thumb = GetThumbRect();
    RedrawWindow(&thumb, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Common end of a drag, reached from button release, lost capture, lost focus, cancel and
// disabling. The first call does the work and later ones return at once, so the owner gets a
// single SB_ENDSCROLL per drag.
void CSliderCtrlEx::StopTracking() {
    if (!m_bTracking)
        return;
    // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight away and so
    // re-enters this method through OnCaptureChanged.
    m_bTracking = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    Invalidate(FALSE);
    OwnerNotify(SB_ENDSCROLL, m_nPos);
}

void CSliderCtrlEx::OnLButtonDown(UINT, CPoint point) {
    if (!IsWindowEnabled() || m_bTracking)
        return;
    // Capture is taken even if the position stays the same, so a drag can start from any point.
    // The thumb jumps to the pointer, and the owner hears of it after the new position is stored.
    StartTracking();
    const long pos = XToPos(point.x);
    if (pos != m_nPos) {
        SetPos(pos);
        OwnerNotify(SB_THUMBPOSITION, pos);
    }
}

void CSliderCtrlEx::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CSliderCtrlEx::OnMouseMove(UINT, CPoint point) {
    if (!m_bTracking || !IsWindowEnabled())
        return;
    // Capture can be gone without a button release having arrived here; the drag then ends instead
    // of following a pointer with no button held.
    if (::GetCapture() != m_hWnd) {
        StopTracking();
        return;
    }
    const long pos = XToPos(point.x);
    if (pos != m_nPos) {
        SetPos(pos);
        OwnerNotify(SB_THUMBTRACK, pos);
    }
}

void CSliderCtrlEx::OnLButtonUp(UINT, CPoint) { StopTracking(); }

void CSliderCtrlEx::OnCancelMode() {
    StopTracking();
    CWnd::OnCancelMode();
}

void CSliderCtrlEx::OnCaptureChanged(CWnd* pWnd) {
    // A null or different window means capture has left this control. If the control itself is
    // named, the drag goes on.
    if (!pWnd || pWnd->m_hWnd != m_hWnd)
        StopTracking();
    CWnd::OnCaptureChanged(pWnd);
}

void CSliderCtrlEx::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (IsWindowEnabled()) {
        // The step is unsigned. Without the cast, 5 - 10 would be computed unsigned and wrap to a
        // huge value instead of -5, and std::max would not compile with mixed types.
        const long step = static_cast<long>(m_dwStep);
        if (nChar == VK_LEFT || nChar == VK_DOWN) {
            // The step is cut off at the end of the range: from 95 with step 10 and maximum 100, a
            // move up lands on 100. Unlike the mouse handlers, the keys notify the owner even if
            // the position did not change.
            SetPos(std::max(m_nPos - step, m_nMin));
            OwnerNotify(SB_LINEDOWN, m_nPos);
        } else if (nChar == VK_UP || nChar == VK_RIGHT) {
            SetPos(std::min(m_nPos + step, m_nMax));
            OwnerNotify(SB_LINEUP, m_nPos);
        }
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CSliderCtrlEx::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_UP || nChar == VK_DOWN)
        StopTracking();
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CSliderCtrlEx::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    m_bFocus = TRUE;
    // Focus shows just as the rectangle OnPaint draws when the frame is on, so without a frame
    // there is nothing to repaint.
    if (m_bFrame)
        Redraw();
}

void CSliderCtrlEx::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    m_bFocus = FALSE;
    StopTracking();
    if (m_bFrame)
        Redraw();
}

void CSliderCtrlEx::OnEnable(BOOL bEnable) {
    CWnd::OnEnable(bEnable);
    if (!bEnable)
        StopTracking();
    Redraw();
}

void CSliderCtrlEx::OnStyleChanged(int nStyleType, LPSTYLESTRUCT lpStyleStruct) {
    CWnd::OnStyleChanged(nStyleType, lpStyleStruct);
    // Changing WS_DISABLED directly through the style bits sends no WM_ENABLE, so OnEnable would
    // miss it. The XOR keeps the bits that differ, and other style changes are ignored.
    if (nStyleType != GWL_STYLE || !((lpStyleStruct->styleOld ^ lpStyleStruct->styleNew) & WS_DISABLED))
        return;
    if (lpStyleStruct->styleNew & WS_DISABLED)
        StopTracking();
    Redraw();
}

// Keeps the dialog manager from using the arrow keys to move between controls, so that they reach
// OnKeyDown.
UINT CSliderCtrlEx::OnGetDlgCode() { return DLGC_WANTARROWS; }

/////////////////////////////////////////////////////////////////////////////
// CFlatSplitter, CFlatSplitterEx

CFlatSplitter::CFlatSplitter() : m_pCustomUI(nullptr) {}
CFlatSplitter::~CFlatSplitter() = default;

// Overrides the framework's five-argument form and forwards to the one below with no extra style
// bits.
BOOL CFlatSplitter::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
    return CreateView(row, col, pViewClass, sizeInit, pContext, 0);
}

BOOL CFlatSplitter::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext,
                               DWORD dwStyle) {
    // The framework's panes are WS_CHILD | WS_VISIBLE without a border;
    // further style bits are added to the new pane.
    if (!CSplitterWnd::CreateView(row, col, pViewClass, sizeInit, pContext))
        return FALSE;
    // WS_CHILD and WS_VISIBLE are already on the pane and a border is not wanted, so these bits
    // are dropped. SWP_FRAMECHANGED makes Windows recompute the frame for what is left.
    const DWORD extra = dwStyle & ~(WS_BORDER | WS_CHILD | WS_VISIBLE);
    if (CWnd* pane = GetPane(row, col); pane && extra)
        pane->ModifyStyle(0, extra, SWP_FRAMECHANGED);
    return TRUE;
}

void CFlatSplitter::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
    // The framework passes a null DC to ask for the area to be invalidated; the drawing then
    // follows in a later call with a real DC.
    if (!pDC) {
        RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    const COLORREF face = m_pCustomUI ? m_pCustomUI->crBtnFace : ::GetSysColor(COLOR_BTNFACE);
    // A border rectangle surrounds a pane, so just its two outer pixel rings are painted, flat in
    // the face colour. Filling it whole, as for bars and boxes, would paint over the pane's area.
    if (nType == splitBorder) {
        CRect frame(rect);
        pDC->Draw3dRect(&frame, face, face);
        frame.DeflateRect(1, 1);
        pDC->Draw3dRect(&frame, face, face);
        return;
    }
    pDC->FillSolidRect(&rect, face);
}

BEGIN_MESSAGE_MAP(CFlatSplitterEx, CFlatSplitter)
    ON_WM_MOUSEMOVE()
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

BOOL CFlatSplitterEx::PreCreateWindow(CREATESTRUCT& cs) {
    // The splitter itself is no tab stop, while WS_EX_CONTROLPARENT lets dialog navigation go into
    // the controls inside its panes.
    cs.style &= ~WS_TABSTOP;
    cs.dwExStyle |= WS_EX_CONTROLPARENT;
    return CFlatSplitter::PreCreateWindow(cs);
}

// Adds both borders, the bars between columns and the column minimums: border 2, bar 7 and
// minimums 50 and 80 give 4 + 7 + 130 = 141. Before the column data exists the result is 0.
int CFlatSplitterEx::GetMinClientWidth() const {
    if (!m_pColInfo)
        return 0;
    int width = 2 * m_cxBorder + (m_nCols - 1) * m_cxSplitter;
    for (int i = 0; i < m_nCols; ++i)
        width += m_pColInfo[i].nMinSize;
    return width;
}

int CFlatSplitterEx::GetMinClientHeight() const {
    if (!m_pRowInfo)
        return 0;
    int height = 2 * m_cyBorder + (m_nRows - 1) * m_cySplitter;
    for (int i = 0; i < m_nRows; ++i)
        height += m_pRowInfo[i].nMinSize;
    return height;
}

namespace {

// Takes a snapshot of the framework's row or column data as plain records for the logic functions.
// Changes to the records do not reach the splitter unless they are copied back, as Distribute
// does.
std::vector<logic::PaneRecord> Records(const CSplitterWnd::CRowColInfo* info, int count) {
    std::vector<logic::PaneRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back({info[i].nMinSize, info[i].nIdealSize, info[i].nCurSize});
    return records;
}

void Distribute(CSplitterWnd::CRowColInfo* info, int count, int size, int gap) {
    std::vector<logic::PaneRecord> records = Records(info, count);
    logic::DistributePaneSizes(size, records.data(), count, gap, 2 * ::GetSystemMetrics(SM_CXBORDER),
                               2 * ::GetSystemMetrics(SM_CYBORDER));
    // Ideal and current sizes are both written back, while the minimums stay as they were set.
    for (int i = 0; i < count; ++i) {
        info[i].nIdealSize = records[static_cast<size_t>(i)].idealSize;
        info[i].nCurSize = records[static_cast<size_t>(i)].curSize;
    }
}

}  // namespace

void CFlatSplitterEx::RecalcLayout() {
    if (!m_hWnd || !m_pRowInfo)
        return;
    CWnd* frame = GetParentFrame();
    if (!frame)
        frame = GetParent();
    // A minimised frame leaves no useful client area, and distributing it would overwrite the
    // stored pane sizes that are needed on restore.
    if (frame && frame->IsIconic())
        return;
    CRect inside;
    GetInsideRect(inside);
    Distribute(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);
    Distribute(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);
    LayoutPanes();
}

// Limits a bar drag by altering the pointer position before the base class sees it, so the tracker
// cannot leave the range SplitBarLimits allows. Without a drag the point passes through unchanged.
void CFlatSplitterEx::OnMouseMove(UINT nFlags, CPoint pt) {
    if (m_bTracking && GetCapture() == this) {
        CRect client;
        GetClientRect(&client);
        CPoint target = pt + m_ptTrackOffset;
        int row = -1;
        int col = -1;
        // The v in these hit codes is the direction the bar moves, so they index rows and the h
        // codes index columns. Intersections are numbered 15 to a row: splitterIntersection1 + 17
        // is row 1, column 2.
        if (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15) {
            row = m_htTrack - vSplitterBar1;
        } else if (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15) {
            col = m_htTrack - hSplitterBar1;
        } else if (m_htTrack >= splitterIntersection1 && m_htTrack <= splitterIntersection225) {
            col = (m_htTrack - splitterIntersection1) % 15;
            row = (m_htTrack - splitterIntersection1) / 15;
        }
        int lower = 0;
        int upper = 0;
        if (row >= 0 && row + 1 < m_nRows) {
            const auto records = Records(m_pRowInfo, m_nRows);
            logic::SplitBarLimits(records.data(), m_nRows, row, m_cyBorder, m_cySplitter, true,
                                  client.bottom - m_cyBorder, lower, upper);
            // The outer max lets the lower limit win if the two limits cross because there is too
            // little room.
            target.y = std::max<int>(lower, std::min<int>(target.y, upper));
        }
        if (col >= 0 && col + 1 < m_nCols) {
            const auto records = Records(m_pColInfo, m_nCols);
            logic::SplitBarLimits(records.data(), m_nCols, col, 0, m_cxSplitter, false, client.right - m_cxBorder,
                                  lower, upper);
            target.x = std::max<int>(lower, std::min<int>(target.x, upper));
        }
        // The base class adds the tracking offset again, so it is taken off here. With offset -3,
        // pointer 200 and upper limit 180, the target 197 becomes 180 and the base gets 183.
        pt = CPoint(target.x - m_ptTrackOffset.x, target.y - m_ptTrackOffset.y);
    }
    CSplitterWnd::OnMouseMove(nFlags, pt);
}

void CFlatSplitterEx::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
    CRect current;
    GetWindowRect(&current);
    // WINDOWPOS holds parent coordinates for a child window, while GetWindowRect returns screen
    // coordinates, so the current corner is converted before the two are compared.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&current);
    logic::PosRequest request{lpwndpos->x, lpwndpos->y, lpwndpos->cx, lpwndpos->cy,
                              (lpwndpos->flags & SWP_NOMOVE) != 0, (lpwndpos->flags & SWP_NOSIZE) != 0};
    logic::LimitWindowRequest(request, current.left, current.top, GetMinClientWidth(), GetMinClientHeight());
    // WM_WINDOWPOSCHANGING arrives before the move takes place, so values written back here decide
    // the real position and size. The base class is called last and sees the adjusted request.
    lpwndpos->x = request.x;
    lpwndpos->y = request.y;
    lpwndpos->cx = request.cx;
    lpwndpos->cy = request.cy;
    CFlatSplitter::OnWindowPosChanging(lpwndpos);
}

}  // namespace mfc
