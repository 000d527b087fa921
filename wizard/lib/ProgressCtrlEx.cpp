/*
 * Paints a vertical meter from a range, a position and two thresholds. The setters store a value
 * and redraw at once; OnPaint hands the values to MeterSpans and fills each returned span with its
 * zone's colour. Frame colours come from the system and are read again on attaching and on a
 * colour change.
 */
#include "ProgressCtrlEx.h"

#include "MemDC.h"
#include "WizardRules.h"

BEGIN_MESSAGE_MAP(CProgressCtrlEx, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CProgressCtrlEx::CProgressCtrlEx() {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    m_crBack[0] = m_crBack[1] = m_crBack[2] = face;
    m_crFrame[0] = face;
    m_crFrame[1] = GetSysColor(COLOR_BTNSHADOW);
    m_crFrame[2] = GetSysColor(COLOR_BTNHIGHLIGHT);

    HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSA wc{};
    // The class belongs to the module, so a second meter finds it registered and skips this;
    // registering the same name twice would fail.
    if (!GetClassInfoA(instance, LM_PROGRESS_CTRL_CLASS, &wc)) {
        wc = WNDCLASSA{};
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = LM_PROGRESS_CTRL_CLASS;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
    }
}

// Runs when the control is attached to its window, which may be long after construction, so the
// frame colours are refreshed.
void CProgressCtrlEx::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    ReadFrameColors();
}

void CProgressCtrlEx::ReadFrameColors() {
    m_crFrame[0] = GetSysColor(COLOR_BTNFACE);
    m_crFrame[1] = GetSysColor(COLOR_BTNSHADOW);
    m_crFrame[2] = GetSysColor(COLOR_BTNHIGHLIGHT);
}

void CProgressCtrlEx::OnSysColorChange() {
    CWnd::OnSysColorChange();
    ReadFrameColors();
    Invalidate();
}

void CProgressCtrlEx::Repaint() {
    // Setters may run before the window exists; the stored values then show at the first paint.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CProgressCtrlEx::SetRange(int lo, int hi) {
    m_nMin = lo;
    m_nMax = hi;
    // A new range puts the position back to its minimum, so set the range before the position.
    m_nPos = lo;
    Repaint();
}

void CProgressCtrlEx::SetRangeMin(int lo) {
    m_nMin = lo;
    m_nPos = lo;
    Repaint();
}

void CProgressCtrlEx::SetRangeMax(int hi) {
    m_nMax = hi;
    m_nPos = m_nMin;
    Repaint();
}

void CProgressCtrlEx::SetPos(int v) {
    // An unchanged level costs no redraw.
    if (v == m_nPos)
        return;
    m_nPos = v;
    Repaint();
}

void CProgressCtrlEx::SetThresholds(int low, int high) {
    m_nLow = low;
    m_nHigh = high;
    Repaint();
}

void CProgressCtrlEx::SetBarColors(COLORREF c0, COLORREF c1, COLORREF c2) {
    m_crBar[0] = c0;
    m_crBar[1] = c1;
    m_crBar[2] = c2;
    Repaint();
}

void CProgressCtrlEx::SetBackColors(COLORREF c0, COLORREF c1, COLORREF c2) {
    m_crBack[0] = c0;
    m_crBack[1] = c1;
    m_crBack[2] = c2;
    Repaint();
}

// Reports the background as erased because OnPaint fills the whole client area; erasing here too
// would flicker.
BOOL CProgressCtrlEx::OnEraseBkgnd(CDC*) { return TRUE; }

void CProgressCtrlEx::OnPaint() {
    CPaintDC paint(this);
    CMemDC dc(&paint);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, m_crFrame[0]);
    dc.Draw3dRect(&rect, m_crFrame[1], m_crFrame[2]);
    // Keeps the spans inside the one-pixel border.
    rect.DeflateRect(1, 1);

    wizard::MeterState state{m_nMin, m_nMax, m_nPos, m_nLow, m_nHigh};
    for (const wizard::MeterSpan& span : wizard::MeterSpans(state, rect.Height())) {
        if (span.to <= span.from)
            continue;
        // Background kinds index their colours directly; bar kinds are counted from BarLow.
        COLORREF color = span.kind <= wizard::MeterSpan::BackHigh ? m_crBack[span.kind]
                                                                   : m_crBar[span.kind - wizard::MeterSpan::BarLow];
        // Spans are measured from the bottom up. In a client area 102 high the inner bottom is
        // 101, so a span from 0 to 30 is drawn from y 71, 30 pixels high.
        dc.FillSolidRect(rect.left, rect.bottom - span.to, rect.Width(), span.to - span.from, color);
    }
}
