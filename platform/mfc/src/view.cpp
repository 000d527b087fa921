// Views: the plain view, the scrolling view, control views and form views.
#include "afximpl.h"

#include <afxext.h>

#include <algorithm>

/////////////////////////////////////////////////////////////////////////////
// CView

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}

// The destructor runs from PostNcDestroy's delete this, or directly if no window was created.
// Leaving the document here keeps it from holding a pointer to a dead view.
CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

// CCtrlView fills in lpszClass before calling this, so the default class is registered only for
// views that bring none. The brush is a system colour index plus one, the form a window class
// accepts in place of a real brush.
BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // A plain border is traded for the sunken client edge, never both. CFormView::Create repeats
    // the trade for dialogs, which do not pass through PreCreateWindow.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~WS_BORDER;
    }
    return TRUE;
}

// A view must be allocated with new, since it frees itself once its window is gone or could not be
// created. After a failed Create or a DestroyWindow the caller must not touch the pointer.
void CView::PostNcDestroy() { delete this; }

int CView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The context is the pointer given to Create, carried through CreateWindowEx as the creation
    // parameter. It may be null, and the view then starts without a document.
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // The frame must drop its pointer to this view before the window goes, because the object
    // deletes itself soon afterwards in PostNcDestroy.
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// OnPrepareDC comes first so that OnDraw can work in document coordinates; CScrollView uses it to
// set the mapping mode and the scrolled origin. CPaintDC validates the update region, so WM_PAINT
// does not repeat even when OnDraw draws nothing.
void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

// The first update goes through OnUpdate with no sender and no hint, so a derived view that
// overrides OnUpdate loads its data there for both the first and later updates.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    if (!bActivate || pActivateView != this)
        return;
    // Take the focus when the view's top-level window is the active one.
    CWnd* pTop = GetTopLevelParent();
    // If a child of the view already has the focus it stays there; otherwise activating the view
    // would pull the caret out of the control being used. The active window test keeps a
    // background frame from taking the focus.
    HWND hWndFocus = ::GetFocus();
    if (pTop && ::GetActiveWindow() == pTop->m_hWnd && hWndFocus != m_hWnd && !::IsChild(m_hWnd, hWndFocus))
        SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    // The default handling runs first because it lets the parent windows refuse activation. When
    // they refuse, the frame keeps its current active view.
    int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetActiveView(this);
    return nResult;
}

// The view's own handlers win over the document's. A command reaches the document only if the view
// chain did not handle it, and with no document the result is FALSE.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

/////////////////////////////////////////////////////////////////////////////
// CScrollView

IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CScrollView::CScrollView()
    : m_nMapMode(MM_TEXT), m_totalLog(0, 0), m_totalDev(0, 0), m_pageDev(0, 0), m_lineDev(0, 0) {}

namespace {

// A size in logical units of nMapMode as device pixels of the screen.
CSize LogicalToDevice(int nMapMode, SIZE size) {
    // In MM_TEXT one logical unit is one pixel, so no device context is needed.
    if (nMapMode == MM_TEXT)
        return CSize(size);
    HDC hDC = ::GetDC(nullptr);
    ::SetMapMode(hDC, nMapMode);
    POINT pt = {size.cx, size.cy};
    ::LPtoDP(hDC, &pt, 1);
    ::ReleaseDC(nullptr, hDC);
    // The metric and English modes have y growing upwards, so a positive height comes back from
    // LPtoDP as a negative number. The absolute values turn it into a plain size.
    return CSize(std::abs(pt.x), std::abs(pt.y));
}

}  // namespace

// Sizes are kept in pixels, since the scroll bars count pixels in every mapping mode. Before the
// window exists the sizes are just stored, and the first WM_SIZE sets up the bars through OnSize.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_totalDev = LogicalToDevice(nMapMode, sizeTotal);
    m_pageDev = LogicalToDevice(nMapMode, sizePage);
    m_lineDev = LogicalToDevice(nMapMode, sizeLine);
    // A zero page becomes a tenth of the total and a zero line a tenth of the page. A total of
    // 1000 by 2000 pixels gives pages of 100 by 200 and lines of 10 by 20. The division truncates,
    // so a total below 100 gives a line of 0.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

// The scroll bars themselves hold the position; the view keeps no copy. Painting, scrolling and
// filling all read it from here, so they agree as soon as SetScrollPos has run.
CPoint CScrollView::GetDeviceScrollPosition() const {
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const {
    CPoint pt = GetDeviceScrollPosition();
    // The result is in logical units. In modes where y grows upwards a view scrolled down reports
    // a negative y, which ScrollToPosition accepts back.
    if (m_nMapMode != MM_TEXT) {
        CWindowDC dc(nullptr);
        dc.SetMapMode(m_nMapMode);
        dc.DPtoLP(&pt);
    }
    return pt;
}

void CScrollView::ScrollToPosition(POINT pt) {
    CPoint ptDev(pt);
    if (m_nMapMode != MM_TEXT) {
        CWindowDC dc(nullptr);
        dc.SetMapMode(m_nMapMode);
        dc.LPtoDP(&ptDev);
        // Thanks to the absolute value, both y = -500 and y = 500 mean the same distance down from
        // the top in the modes where y grows upwards.
        ptDev.y = std::abs(ptDev.y);
    }
    ScrollToDevicePosition(ptDev);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev) {
    int xOld = GetScrollPos(SB_HORZ);
    int yOld = GetScrollPos(SB_VERT);
    // The inner min caps the position at the end of the range and the outer max then lifts
    // negatives to 0, so callers such as ScrollBy may pass values beyond either end.
    int x = std::max(0, std::min(static_cast<int>(ptDev.x), GetScrollLimit(SB_HORZ)));
    int y = std::max(0, std::min(static_cast<int>(ptDev.y), GetScrollLimit(SB_VERT)));
    // A direction without a scroll bar is pinned to 0, since the user would have no bar to bring
    // the hidden part back.
    if (!(GetStyle() & WS_HSCROLL))
        x = 0;
    if (!(GetStyle() & WS_VSCROLL))
        y = 0;
    // The bars are set before the pixels move, because painting the uncovered strip takes its
    // origin from them. Going from 100 to 130 scrolls the window by -30, so the content moves up.
    SetScrollPos(SB_HORZ, x);
    SetScrollPos(SB_VERT, y);
    if (x != xOld || y != yOld)
        ScrollWindow(xOld - x, yOld - y);
}

void CScrollView::UpdateBars() {
    if (!m_hWnd)
        return;
    // The client size without bars, then the bars each dimension needs.
    CRect client;
    GetClientRect(&client);
    // Adding back the bars now showing gives the size as if there were none, so the decision below
    // does not depend on which bars happen to be up.
    CSize size = client.Size();
    if (GetStyle() & WS_VSCROLL)
        size.cx += ::GetSystemMetrics(SM_CXVSCROLL);
    if (GetStyle() & WS_HSCROLL)
        size.cy += ::GetSystemMetrics(SM_CYHSCROLL);
    bool needH = m_totalDev.cx > size.cx;
    bool needV = m_totalDev.cy > size.cy;
    // One bar takes room from the other direction. With 17 pixel bars, a 500 by 400 document in a
    // 505 by 390 area first needs only the vertical bar; that leaves 488 of width, less than 500,
    // so the horizontal one is needed too.
    if (needH && !needV)
        needV = m_totalDev.cy > size.cy - ::GetSystemMetrics(SM_CYHSCROLL);
    if (needV && !needH)
        needH = m_totalDev.cx > size.cx - ::GetSystemMetrics(SM_CXVSCROLL);
    CSize view(size.cx - (needV ? ::GetSystemMetrics(SM_CXVSCROLL) : 0),
               size.cy - (needH ? ::GetSystemMetrics(SM_CYHSCROLL) : 0));

    CPoint pos = GetDeviceScrollPosition();
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    // The range runs to the last pixel and the page is the visible part, so the furthest position
    // is the total minus the view. For a total of 500 and a view of 488 that is 499 - 488 + 1 =
    // 12.
    info.nMax = needH ? m_totalDev.cx - 1 : 0;
    info.nPage = needH ? static_cast<UINT>(view.cx) : 0;
    SetScrollInfo(SB_HORZ, &info, TRUE);
    info.nMax = needV ? m_totalDev.cy - 1 : 0;
    info.nPage = needV ? static_cast<UINT>(view.cy) : 0;
    SetScrollInfo(SB_VERT, &info, TRUE);
    ShowScrollBar(SB_HORZ, needH);
    ShowScrollBar(SB_VERT, needV);
    // The position read before the ranges changed is passed back in, which clamps it to the new
    // limits and returns a direction that lost its bar to 0.
    ScrollToDevicePosition(pos);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    pDC->SetMapMode(m_nMapMode);
    CPoint pt = GetDeviceScrollPosition();
    // The viewport origin is in pixels whatever the mapping mode, so the bar positions can be used
    // directly. At a vertical position of 130, the document row 130 pixels down lands on the top
    // edge of the client area.
    pDC->SetViewportOrg(-pt.x, -pt.y);
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

void CScrollView::ScrollBy(int nBar, UINT nSBCode) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    // The full query is needed for nTrackPos, which has 32 bits; the position that comes with the
    // scroll message has only 16 and would wrap in long documents.
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(nBar, &info))
        return;
    const int line = nBar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    const int page = nBar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
    int pos = info.nPos;
    // The vertical codes serve both bars, because the horizontal ones have the same values
    // (SB_LINELEFT equals SB_LINEUP). Positions may overshoot here, as SB_BOTTOM does with nMax;
    // ScrollToDevicePosition clamps them. SB_ENDSCROLL falls to the default and moves nothing.
    switch (nSBCode) {
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = info.nMax; break;
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    default: return;
    }
    CPoint pt = GetDeviceScrollPosition();
    (nBar == SB_HORZ ? pt.x : pt.y) = pos;
    ScrollToDevicePosition(pt);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // A scroll bar object means a separate control sent the message, so it goes to CWnd, which
    // offers it to that control. The view's own bars come without one.
    if (pScrollBar) {
        CView::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    ScrollBy(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (pScrollBar) {
        CView::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    ScrollBy(SB_VERT, nSBCode);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
    if (!(GetStyle() & WS_VSCROLL))
        return FALSE;
    CPoint pt = GetDeviceScrollPosition();
    // Turning the wheel forward gives a positive delta and moves towards the top. One notch of 120
    // with a line of 20 pixels moves up 60. The max keeps the wheel working when the line size is
    // 0.
    pt.y -= zDelta / WHEEL_DELTA * 3 * std::max(1L, m_lineDev.cy);
    ScrollToDevicePosition(pt);
    return TRUE;
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
    CRect client;
    GetClientRect(&client);
    CPoint pt = GetDeviceScrollPosition();
    // The two strips do not overlap: the right one takes the full height, the bottom one stops at
    // the document's right edge. With a 300 wide document unscrolled in a 500 wide client, the
    // right strip covers 300 to 500. A document reaching past the client edge gives an empty
    // strip.
    CRect right(m_totalDev.cx - pt.x, client.top, client.right, client.bottom);
    CRect bottom(client.left, m_totalDev.cy - pt.y, m_totalDev.cx - pt.x, client.bottom);
    // The rectangles are in client pixels, but the caller's context normally still has the mapping
    // and origin from OnPrepareDC. They are put aside for the fill and restored afterwards.
    pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    if (!right.IsRectEmpty())
        pDC->FillRect(&right, pBrush);
    if (!bottom.IsRectEmpty())
        pDC->FillRect(&bottom, pBrush);
    pDC->RestoreDC(-1);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly) {
    CFrameWnd* pFrame = GetParentFrame();
    if (!pFrame)
        return;
    CRect client;
    GetClientRect(&client);
    CRect window;
    pFrame->GetWindowRect(&window);
    // The frame changes by the difference between document and client. An 800 by 600 document in a
    // 640 by 480 client adds 160 and 120; with bShrinkOnly both would be cut to 0 and the frame
    // keeps its size.
    CSize grow(m_totalDev.cx - client.Width(), m_totalDev.cy - client.Height());
    if (bShrinkOnly) {
        grow.cx = std::min(0L, grow.cx);
        grow.cy = std::min(0L, grow.cy);
    }
    pFrame->SetWindowPos(nullptr, 0, 0, window.Width() + grow.cx, window.Height() + grow.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

/////////////////////////////////////////////////////////////////////////////
// CCtrlView

IMPLEMENT_DYNCREATE(CCtrlView, CView)

BEGIN_MESSAGE_MAP(CCtrlView, CView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView() : m_dwDefaultStyle(0) {}

CCtrlView::CCtrlView(LPCTSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass), m_dwDefaultStyle(dwStyle) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs) {
    // The class is set before the base call, which would otherwise register a plain view class. An
    // empty name leaves that default in force.
    if (!m_strClass.IsEmpty())
        cs.lpszClass = m_strClass;
    cs.style |= m_dwDefaultStyle;
    return CView::PreCreateWindow(cs);
}

void CCtrlView::OnDraw(CDC*) {}

// CView::OnPaint must not run here: its CPaintDC would validate the update region before the
// control's own window procedure saw the message.
void CCtrlView::OnPaint() { Default(); }  // the control paints itself

/////////////////////////////////////////////////////////////////////////////
// CFormView

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFormView::CFormView(LPCTSTR lpszTemplateName)
    : m_lpszTemplateName(lpszTemplateName), m_pCreateContext(nullptr), m_hWndFocus(nullptr) {}

CFormView::CFormView(UINT nIDTemplate) : CFormView(MAKEINTRESOURCEA(nIDTemplate)) {}

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext) {
    // OnCreate runs inside CreateDlg and reads the context from this member. It belongs to the
    // caller, so it is cleared once the dialog exists.
    m_pCreateContext = pContext;
    // The dialog comes from the template as a hidden child; the view then
    // takes the caller's id, place and visibility.
    // A window that failed to come up has deleted its view (PostNcDestroy).
    if (!CreateDlg(m_lpszTemplateName, pParentWnd))
        return FALSE;
    m_pCreateContext = nullptr;
    // DestroyWindow also ends in PostNcDestroy, so the view is already deleted when this branch
    // returns and no member may be used after it.
    if (!(GetStyle() & WS_CHILD)) {
        TRACE("CFormView: the dialog template must have the WS_CHILD style\n");
        DestroyWindow();
        return FALSE;
    }
    SetDlgCtrlID(static_cast<int>(nID));
    CRect templateRect;
    GetWindowRect(&templateRect);
    // The template's size is taken before the window is moved to the caller's rectangle. It
    // becomes the scrolled area, so a form squeezed into a smaller frame gets scroll bars.
    SetScrollSizes(MM_TEXT, templateRect.Size());
    // This style lets the dialog manager step into the form's controls with Tab when the form
    // itself sits inside another dialog.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    if (dwStyle & WS_BORDER)
        ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpcs) {
    // This goes straight to CWnd because CView::OnCreate would read the creation parameter as a
    // CCreateContext.
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // A dialog's creation data is the dialog manager's: the context comes from Create.
    if (m_pCreateContext && m_pCreateContext->m_pCurrentDoc)
        m_pCreateContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CFormView::OnInitialUpdate() {
    // The controls receive the members' values before the base class calls OnUpdate, so an
    // override of OnUpdate finds them filled.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
    if (CScrollView::PreTranslateMessage(pMsg))
        return TRUE;
    // Keys for windows outside this form are left alone, as is everything that is not a keyboard
    // message.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST ||
        (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)))
        return FALSE;
    // The frames' accelerators come first: the dialog manager takes every key.
    for (CFrameWnd* pFrame = GetParentFrame(); pFrame; pFrame = pFrame->GetParentFrame()) {
        // The walk goes from the nearest frame outwards, so an inner frame's accelerators win over
        // those of the frame around it.
        if (pFrame->PreTranslateMessage(pMsg))
            return TRUE;
    }
    // Dialog keys only for a form made from a template (a dialog window).
    if (::GetClassLongPtrA(m_hWnd, GCW_ATOM) != reinterpret_cast<ULONG_PTR>(WC_DIALOG))
        return FALSE;
    // TRUE means the dialog manager has already handled and dispatched the message, so the pump
    // must not dispatch it again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    // The control with the focus is remembered when the form stops being the active view, and
    // OnSetFocus returns to it. If the focus is outside the form, the earlier choice stays.
    if (!bActivate && pDeactiveView == this) {
        HWND hWndFocus = ::GetFocus();
        if (hWndFocus && ::IsChild(m_hWnd, hWndFocus))
            m_hWndFocus = hWndFocus;
    }
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CFormView::OnSetFocus(CWnd* pOldWnd) {
    // The focus goes on to the control that had it, else the first tab stop.
    HWND hWndTarget = (m_hWndFocus && ::IsWindow(m_hWndFocus) && ::IsChild(m_hWnd, m_hWndFocus))
                          ? m_hWndFocus
                          : ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    // The form keeps the focus itself if it has no tab stop. Its own handle is excluded so that it
    // does not set the focus to itself from within this handler.
    if (hWndTarget && hWndTarget != m_hWnd)
        ::SetFocus(hWndTarget);
    else
        CScrollView::OnSetFocus(pOldWnd);
}
