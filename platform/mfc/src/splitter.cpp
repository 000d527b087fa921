// The static splitter window: pane layout, split-bar drawing and tracking.
#include "afximpl.h"

#include <afxext.h>

#include <algorithm>

namespace {

// Divides a window into a fixed grid of child panes and lets the user drag the bars between them.
// Each row and column has an ideal, a minimum and a current size; RecalcLayout derives the current
// sizes from the other two, and positioning, drawing and hit testing compute from these. A drag
// runs from StartTracking through OnMouseMove to StopTracking, moving only an inverted outline
// until the end. An accepted drag changes ideal sizes and recalculates the layout. CreateStatic
// must come first, then CreateView for the panes, which are found again by their child window ids.
constexpr int kMaxPanes = 16;
constexpr int kDefaultMinSize = 10;

// Current sizes from ideal ones: every pane but the last gets its ideal
// size as far as room is left (a pane below its minimum is hidden), the
// last one the rest; panes are separated by gap.
void LayoutRowCol(CSplitterWnd::CRowColInfo* info, int count, int size, int gap) {
    size = std::max(0, size);
    for (int i = 0; i < count; ++i) {
        // With ideals 100 and 200, a size of 250 and a gap of 7, the first pane gets 100 and the
        // last the remaining 143, whatever its ideal says.
        int cur = i == count - 1 ? size : std::min(info[i].nIdealSize, size);
        // The last pane is exempt, so it may become smaller than its minimum.
        if (cur < info[i].nMinSize && i != count - 1)
            cur = 0;
        info[i].nCurSize = std::max(0, cur);
        // The gap is taken off even after a hidden pane, so its bar stays visible and can be
        // dragged open again.
        size = std::max(0, size - cur - gap);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_CAPTURECHANGED()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd()
    : m_cxSplitter(7), m_cySplitter(7), m_cxBorderShare(1), m_cyBorderShare(1), m_cxSplitterGap(7),
      m_cySplitterGap(7), m_cxBorder(2), m_cyBorder(2), m_nMaxRows(0), m_nMaxCols(0), m_nRows(0), m_nCols(0),
      m_bHasHScroll(FALSE), m_bHasVScroll(FALSE), m_pColInfo(nullptr), m_pRowInfo(nullptr), m_bTracking(FALSE),
      m_bTracking2(FALSE), m_ptTrackOffset(0, 0), m_rectLimit(0, 0, 0, 0), m_rectTracker(0, 0, 0, 0),
      m_rectTracker2(0, 0, 0, 0), m_htTrack(noHit) {}

// The window is destroyed while the object is still a CSplitterWnd and the arrays exist, since
// messages sent during destruction may reach its handlers.
CSplitterWnd::~CSplitterWnd() {
    if (m_hWnd)
        DestroyWindow();
    delete[] m_pRowInfo;
    delete[] m_pColInfo;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    // At least one row and column, at most 16. Existing arrays mean the grid was made before, so a
    // second call fails.
    if (nRows < 1 || nRows > kMaxPanes || nCols < 1 || nCols > kMaxPanes || m_pRowInfo)
        return FALSE;
    m_nRows = m_nMaxRows = nRows;
    m_nCols = m_nMaxCols = nCols;
    m_pRowInfo = new CRowColInfo[nRows];
    m_pColInfo = new CRowColInfo[nCols];
    // An ideal size of 0 keeps a row or column hidden, unless it is the last, until CreateView or
    // SetRowInfo and SetColumnInfo give it one.
    for (int i = 0; i < nRows; ++i)
        m_pRowInfo[i] = {kDefaultMinSize, 0, 0};
    for (int i = 0; i < nCols; ++i)
        m_pColInfo[i] = {kDefaultMinSize, 0, 0};
    // A class brush may be a system colour index plus one, which keeps index 0 apart from a null
    // brush.
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CreateEx(0, lpszClass, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// An occupied cell is refused, since two panes with the same id couldn't be told apart.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass || GetPane(row, col))
        return FALSE;
    // The size belongs to the whole column and row, so the last view created decides: widths 100
    // and then 150 in one column leave 150.
    m_pColInfo[col].nIdealSize = sizeInit.cx;
    m_pRowInfo[row].nIdealSize = sizeInit.cy;

    // Without a context the new pane shows the active view's document.
    CCreateContext localContext;
    BOOL bSendInitialUpdate = FALSE;
    if (!pContext) {
        CFrameWnd* pFrame = GetParentFrame();
        CView* pOldView = pFrame ? pFrame->GetActiveView() : nullptr;
        localContext.m_pLastView = pOldView;
        localContext.m_pCurrentDoc = pOldView ? pOldView->GetDocument() : nullptr;
        localContext.m_pCurrentFrame = pFrame;
        pContext = &localContext;
        // Only a view made with the local context gets its initial update here. A caller who
        // passes a context sends it itself.
        bSendInitialUpdate = TRUE;
    }
    CWnd* pWnd = nullptr;
    try {
        CObject* pObject = pViewClass->CreateObject();
        pWnd = DYNAMIC_DOWNCAST(CWnd, pObject);
        // An object of a class that isn't a window is of no use as a pane and is deleted; pWnd
        // stays null and the call fails below.
        if (pObject && !pWnd)
            delete pObject;
    } catch (CException* e) {
        e->Delete();
    }
    if (!pWnd)
        return FALSE;
    // A view that fails to create deletes itself (PostNcDestroy).
    if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, CRect(CPoint(0, 0), sizeInit), this,
                      static_cast<UINT>(IdFromRowCol(row, col)), pContext))
        return FALSE;
    if (bSendInitialUpdate)
        pWnd->SendMessage(WM_INITIALUPDATE);
    return TRUE;
}

// Gives the size from the last layout, not the ideal one. The row isn't checked and must exist.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    cyCur = m_pRowInfo[row].nCurSize;
    cyMin = m_pRowInfo[row].nMinSize;
}

// Only stores the values; they show after the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    m_pRowInfo[row].nIdealSize = cyIdeal;
    m_pRowInfo[row].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    cxCur = m_pColInfo[col].nCurSize;
    cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    m_pColInfo[col].nIdealSize = cxIdeal;
    m_pColInfo[col].nMinSize = cxMin;
}

// The pane is looked up by its id each time, so a window put in its place with the same id is
// found without further bookkeeping.
CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (!m_hWnd)
        return nullptr;
    HWND hWnd = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return hWnd ? CWnd::FromHandle(hWnd) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
    // Only direct children count; a control inside a pane isn't a pane.
    if (!pWnd || !pWnd->m_hWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd)
        return FALSE;
    // Ids run in steps of 16 per row, which is why a row can't have more than 16 panes. Offset 18
    // means row 1, column 2.
    const int offset = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    const int row = offset / 16;
    const int col = offset % 16;
    // A negative offset has to be tested itself: -1 divides to row 0, which would pass the row
    // check.
    if (offset < 0 || row >= m_nRows || col >= m_nCols)
        return FALSE;
    if (pRow)
        *pRow = row;
    if (pCol)
        *pCol = col;
    return TRUE;
}

// The frame's active view comes first, then the focus window. If neither is a direct pane the
// result is null and the two outputs are left unwritten.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
    CFrameWnd* pFrame = GetParentFrame();
    CWnd* pView = pFrame ? pFrame->GetActiveView() : nullptr;
    if (!IsChildPane(pView, pRow, pCol)) {
        pView = GetFocus();
        if (!IsChildPane(pView, pRow, pCol))
            return nullptr;
    }
    return pView;
}

// A given window takes precedence over row and column. Views are activated through the frame, so
// that its record of the active view stays right; other windows just get the focus.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
    CWnd* pPane = pWnd ? pWnd : GetPane(row, col);
    if (!pPane)
        return;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame && pPane->IsKindOf(RUNTIME_CLASS(CView)))
        pFrame->SetActiveView(static_cast<CView*>(pPane));
    else
        pPane->SetFocus();
}

/////////////////////////////////////////////////////////////////////////////
// Layout

void CSplitterWnd::GetInsideRect(CRect& rect) const {
    GetClientRect(&rect);
    rect.DeflateRect(m_cxBorder, m_cyBorder);
    // A client area smaller than its borders would turn inside out. Width 3 with borders of 2
    // gives left 2 and right 1, corrected to an empty width.
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
}

// Adds up the sizes and gaps before the column. With a border of 2, a gap of 7 and widths 100 and
// 80, column 2 starts at 2 + 107 + 87 = 196.
int CSplitterWnd::ColumnLeft(int col) const {
    CRect inside;
    GetInsideRect(inside);
    int x = inside.left;
    for (int i = 0; i < col; ++i)
        x += m_pColInfo[i].nCurSize + m_cxSplitterGap;
    return x;
}

int CSplitterWnd::RowTop(int row) const {
    CRect inside;
    GetInsideRect(inside);
    int y = inside.top;
    for (int i = 0; i < row; ++i)
        y += m_pRowInfo[i].nCurSize + m_cySplitterGap;
    return y;
}

// The ideal sizes stay untouched, so panes squeezed by a small window regain their size when it
// grows. Current sizes must be complete before LayoutPanes turns them into positions.
void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd || !m_pRowInfo)
        return;
    CRect inside;
    GetInsideRect(inside);
    LayoutRowCol(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);
    LayoutRowCol(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);
    LayoutPanes();
}

void CSplitterWnd::LayoutPanes() {
    // The panes move in one batch, so they don't overlap or repaint one by one.
    HDWP hDWP = ::BeginDeferWindowPos(m_nRows * m_nCols);
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            HWND hWndPane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
            // If the batch fails its handle becomes null, and the remaining panes are skipped.
            if (!hWndPane || !hDWP)
                continue;
            CRect rect(CPoint(ColumnLeft(col), RowTop(row)),
                       CSize(m_pColInfo[col].nCurSize, m_pRowInfo[row].nCurSize));
            CRect current;
            ::GetWindowRect(hWndPane, &current);
            ScreenToClient(&current);
            // Both rectangles are in client coordinates here; a pane already in place is left out
            // of the batch.
            if (current != rect)
                hDWP = ::DeferWindowPos(hDWP, hWndPane, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                        SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (hDWP)
        ::EndDeferWindowPos(hDWP);
    CRect inside;
    GetInsideRect(inside);
    // Without a device context these calls don't paint but mark the areas for the next WM_PAINT.
    DrawAllSplitBars(nullptr, inside.Width(), inside.Height());
    CRect client;
    GetClientRect(&client);
    OnDrawSplitter(nullptr, splitBorder, client);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimised or empty window keeps its last layout instead of squeezing the panes to nothing.
    if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0)
        RecalcLayout();
}

/////////////////////////////////////////////////////////////////////////////
// Drawing

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
    // A null context asks for a repaint later. RDW_NOCHILDREN keeps the panes out of it.
    if (!pDC) {
        RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    // Two nested one-pixel frames fill the default border width of 2.
    if (nType == splitBorder) {
        CRect frame(rect);
        pDC->Draw3dRect(&frame, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        frame.DeflateRect(1, 1);
        pDC->Draw3dRect(&frame, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_BTNFACE));
        return;
    }
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside) {
    CRect inside;
    GetInsideRect(inside);
    // There is one bar fewer than there are columns, each starting where its pane ends.
    for (int col = 0; col < m_nCols - 1; ++col) {
        const int x = ColumnLeft(col) + m_pColInfo[col].nCurSize;
        OnDrawSplitter(pDC, splitBar, CRect(x, inside.top, x + m_cxSplitterGap, inside.top + cyInside));
    }
    for (int row = 0; row < m_nRows - 1; ++row) {
        const int y = RowTop(row) + m_pRowInfo[row].nCurSize;
        OnDrawSplitter(pDC, splitBar, CRect(inside.left, y, inside.left + cxInside, y + m_cySplitterGap));
    }
    // The crossings come last, so whatever an override paints there isn't covered by the bars.
    for (int row = 0; row < m_nRows - 1; ++row) {
        for (int col = 0; col < m_nCols - 1; ++col) {
            const int x = ColumnLeft(col) + m_pColInfo[col].nCurSize;
            const int y = RowTop(row) + m_pRowInfo[row].nCurSize;
            OnDrawSplitter(pDC, splitIntersection, CRect(x, y, x + m_cxSplitterGap, y + m_cySplitterGap));
        }
    }
}

void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    OnDrawSplitter(&dc, splitBorder, client);
    CRect inside;
    GetInsideRect(inside);
    DrawAllSplitBars(&dc, inside.Width(), inside.Height());
}

void CSplitterWnd::OnInvertTracker(const CRect& rect) {
    CDC* pDC = GetDC();
    if (!pDC)
        return;
    CBrush* pOld = pDC->SelectObject(CDC::GetHalftoneBrush());
    // PATINVERT combines by exclusive or, so drawing the same rectangle twice restores the screen.
    // Each outline must be inverted once more at the same place before it moves or disappears.
    pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    pDC->SelectObject(pOld);
    ReleaseDC(pDC);
}

/////////////////////////////////////////////////////////////////////////////
// Hit testing and tracking

int CSplitterWnd::HitTest(CPoint pt) const {
    CRect inside;
    GetInsideRect(inside);
    if (!inside.PtInRect(pt) || !m_pRowInfo)
        return noHit;
    // Rows and columns are tested separately, so a point on both a row bar and a column bar is
    // recognised as a crossing.
    int rowBar = -1;
    for (int row = 0; row < m_nRows - 1; ++row) {
        const int y = RowTop(row) + m_pRowInfo[row].nCurSize;
        if (pt.y >= y && pt.y < y + m_cySplitterGap)
            rowBar = row;
    }
    int colBar = -1;
    for (int col = 0; col < m_nCols - 1; ++col) {
        const int x = ColumnLeft(col) + m_pColInfo[col].nCurSize;
        if (pt.x >= x && pt.x < x + m_cxSplitterGap)
            colBar = col;
    }
    // Sixteen panes leave at most 15 bars per direction. Row bar 1 with column bar 2 gives offset
    // 17, which 17 / 15 and 17 % 15 turn back into 1 and 2.
    if (rowBar >= 0 && colBar >= 0)
        return splitterIntersection1 + rowBar * 15 + colBar;
    // The "v" codes are the bars between rows, which move up and down; the "h" codes are the bars
    // between columns.
    if (rowBar >= 0)
        return vSplitterBar1 + rowBar;
    if (colBar >= 0)
        return hSplitterBar1 + colBar;
    return noHit;
}

void CSplitterWnd::GetHitRect(int ht, CRect& rect) {
    CRect inside;
    GetInsideRect(inside);
    // A code that is no bar leaves the rectangle empty.
    rect.SetRectEmpty();
    if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        const int row = ht - vSplitterBar1;
        const int y = RowTop(row) + m_pRowInfo[row].nCurSize;
        rect.SetRect(inside.left, y, inside.right, y + m_cySplitter);
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        const int col = ht - hSplitterBar1;
        const int x = ColumnLeft(col) + m_pColInfo[col].nCurSize;
        rect.SetRect(x, inside.top, x + m_cxSplitter, inside.bottom);
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        // The column bar; the row bar is the second tracker.
        GetHitRect(hSplitterBar1 + (ht - splitterIntersection1) % 15, rect);
    }
}

void CSplitterWnd::StartTracking(int ht) {
    // The range tests here and in the mouse handlers need the codes in this order: row bars,
    // column bars, crossings.
    if (ht < vSplitterBar1 || ht > splitterIntersection225)
        return;
    CRect inside;
    GetInsideRect(inside);
    m_htTrack = ht;
    m_bTracking2 = FALSE;
    m_rectLimit = inside;
    int row = -1;
    int col = -1;
    if (ht <= vSplitterBar15) {
        row = ht - vSplitterBar1;
    } else if (ht <= hSplitterBar15) {
        col = ht - hSplitterBar1;
    } else {
        row = (ht - splitterIntersection1) / 15;
        col = (ht - splitterIntersection1) % 15;
        if (row >= m_nRows - 1 || col >= m_nCols - 1)
            return;
    }
    // A bar moves between the edges of the two panes it separates.
    if (row >= 0) {
        // The limits apply to the bar's leading edge, hence the subtracted bar width. Rows of 100
        // and 80 with a gap of 7 and a border of 2 let the bar's top move from 2 to 109 + 80 - 7 =
        // 182.
        m_rectLimit.top = RowTop(row);
        m_rectLimit.bottom = RowTop(row + 1) + m_pRowInfo[row + 1].nCurSize - m_cySplitter;
    }
    if (col >= 0) {
        m_rectLimit.left = ColumnLeft(col);
        m_rectLimit.right = ColumnLeft(col + 1) + m_pColInfo[col + 1].nCurSize - m_cxSplitter;
    }
    GetHitRect(ht, m_rectTracker);
    // A crossing drags two outlines: the column bar in m_rectTracker and the row bar in
    // m_rectTracker2.
    if (ht >= splitterIntersection1) {
        GetHitRect(vSplitterBar1 + row, m_rectTracker2);
        m_bTracking2 = TRUE;
    }
    m_bTracking = TRUE;
    SetCapture();
    // With the focus here, Escape and Enter reach OnKeyDown during the drag.
    SetFocus();
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
}

void CSplitterWnd::StopTracking(BOOL bAccept) {
    if (!m_bTracking)
        return;
    // Cleared before the capture is released, because the release sends WM_CAPTURECHANGED, whose
    // handler calls this method again. That inner call then returns at once instead of cancelling
    // an accepted drag.
    m_bTracking = FALSE;
    if (GetCapture() == this)
        ::ReleaseCapture();
    // Inverting a second time removes the outlines, on acceptance as well as on cancelling.
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
    const int ht = m_htTrack;
    m_htTrack = noHit;
    if (!bAccept)
        return;
    if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        TrackRowSize(m_rectTracker.top, ht - vSplitterBar1);
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        TrackColumnSize(m_rectTracker.left, ht - hSplitterBar1);
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        TrackColumnSize(m_rectTracker.left, (ht - splitterIntersection1) % 15);
        TrackRowSize(m_rectTracker2.top, (ht - splitterIntersection1) / 15);
    }
    RecalcLayout();
}

// The bar's top edge becomes the row's lower end: y 82 with the row starting at 2 gives an ideal
// height of 80. A height under the minimum hides the row at the next layout.
void CSplitterWnd::TrackRowSize(int y, int row) {
    m_pRowInfo[row].nIdealSize = std::max(0, y - RowTop(row));
}

void CSplitterWnd::TrackColumnSize(int x, int col) {
    m_pColInfo[col].nIdealSize = std::max(0, x - ColumnLeft(col));
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
    if (m_bTracking)
        return;
    int ht = HitTest(pt);
    if (ht < vSplitterBar1)
        return;
    StartTracking(ht);
    // StartTracking may refuse, in which case there is no outline to measure from.
    if (!m_bTracking)
        return;
    // The tracker keeps its place relative to the mouse.
    const CRect& rowTracker = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
    // Pressing at 105 on a bar whose left edge is 102 stores -3, so moving to 125 puts the edge at
    // 122 and the bar doesn't jump to the pointer.
    m_ptTrackOffset = CPoint(m_rectTracker.left - pt.x, rowTracker.top - pt.y);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
    if (!m_bTracking)
        return;
    CPoint target = pt + m_ptTrackOffset;
    // The outline stops at the limits even when the captured mouse goes outside the window.
    target.x = std::max(m_rectLimit.left, std::min(target.x, m_rectLimit.right));
    target.y = std::max(m_rectLimit.top, std::min(target.y, m_rectLimit.bottom));
    // A crossing satisfies both tests and moves both outlines; a single bar follows only its own
    // direction.
    const bool moveRows = m_htTrack <= vSplitterBar15 || m_htTrack >= splitterIntersection1;
    const bool moveCols = m_htTrack >= hSplitterBar1;
    CRect& rowTracker = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
    if (moveCols && target.x != m_rectTracker.left) {
        // The order matters: erase at the old place, move, draw at the new one. An unchanged
        // position is skipped to avoid flicker.
        OnInvertTracker(m_rectTracker);
        m_rectTracker.OffsetRect(target.x - m_rectTracker.left, 0);
        OnInvertTracker(m_rectTracker);
    }
    if (moveRows && target.y != rowTracker.top) {
        OnInvertTracker(rowTracker);
        rowTracker.OffsetRect(0, target.y - rowTracker.top);
        OnInvertTracker(rowTracker);
    }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }

// Cancelling leaves the ideal sizes as they were; the base class then does its own part.
void CSplitterWnd::OnCancelMode() {
    StopTracking(FALSE);
    CWnd::OnCancelMode();
}

void CSplitterWnd::OnCaptureChanged(CWnd* pWnd) {
    // Losing the capture to another window ends the drag without accepting it.
    if (pWnd != this)
        StopTracking(FALSE);
    CWnd::OnCaptureChanged(pWnd);
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The keys count only during a drag; otherwise they go on to the base class.
    if (nChar == VK_ESCAPE && m_bTracking) {
        StopTracking(FALSE);
        return;
    }
    if (nChar == VK_RETURN && m_bTracking) {
        StopTracking(TRUE);
        return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // Over a pane pWnd is the pane's window, so the pane's own cursor is left alone.
    if (nHitTest == HTCLIENT && pWnd == this) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        // During a drag the cursor follows the grabbed bar, even when the pointer has run ahead of
        // the outline.
        const int ht = m_bTracking ? m_htTrack : HitTest(pt);
        LPCSTR cursor = IDC_ARROW;
        // Tested from the highest codes down, so each comparison needs only a lower bound.
        if (ht >= splitterIntersection1)
            cursor = IDC_SIZEALL;
        else if (ht >= hSplitterBar1)
            cursor = IDC_SIZEWE;
        else if (ht >= vSplitterBar1)
            cursor = IDC_SIZENS;
        ::SetCursor(::LoadCursorA(nullptr, cursor));
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

/////////////////////////////////////////////////////////////////////////////
// Commands of the panes go to the splitter's parent (the frame).

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The splitter's own handlers get the first chance; only an unhandled command goes to the
    // parent, with its parameters unchanged.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    CWnd* pParent = GetParent();
    return pParent ? static_cast<BOOL>(pParent->SendMessage(WM_COMMAND, wParam, lParam)) : FALSE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    CWnd* pParent = GetParent();
    if (!pParent)
        return FALSE;
    // The parent's answer is passed back through pResult, and the notification then counts as
    // handled whatever that answer is.
    LRESULT result = pParent->SendMessage(WM_NOTIFY, wParam, lParam);
    if (pResult)
        *pResult = result;
    return TRUE;
}
