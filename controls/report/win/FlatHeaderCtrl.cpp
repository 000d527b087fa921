/*
 * Paints a header control flat and adds column limits, sort arrows, tips, automatic widths and
 * dragging of columns. m_arrayHdrItemEx holds one extra record per item and is kept in step with
 * the system header by the insert and delete handlers. A mouse action runs through shared state:
 * OnNcHitTest records the hot item, OnLButtonDown copies its data, OnMouseMove drags it or leaves
 * the resize to the system, and OnLButtonUp or OnCancelMode ends it. Two small popup windows show
 * the dragged column and the place where it would land.
 */
#include "lmshell/FlatHeaderCtrl.h"

#include "lmshell/CustomUI.h"

#include "WindowClass.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace mfc {

namespace {

constexpr char kDragWndClass[] = "MFCFHDragWnd";
constexpr char kDropWndClass[] = "MFCFHDropWnd";
// The arrow shapes in CFHDropWnd::Create are laid out for this width, with their tips at x 6, the
// middle.
constexpr int kMarkerWidth = 12;
constexpr UINT kToolFlag = 0x40000000;  // marks the header's own tools

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CFHDragWnd

BEGIN_MESSAGE_MAP(CFHDragWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFHDragWnd::CFHDragWnd()
{
    detail::RegisterWindowClassOnce(kDragWndClass, CS_SAVEBITS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

// The rectangle is in screen coordinates. The item is kept as a pointer, not copied, so it must
// outlive the window; the header passes its own m_hdiHotItem. The popup starts hidden, and
// OnMouseMove shows it when it first places it.
BOOL CFHDragWnd::Create(CRect rect, CFlatHeaderCtrl* pFlatHeaderCtrl, int iItem, HDITEM* lphdiItem)
{
    m_pFlatHeaderCtrl = pFlatHeaderCtrl;
    m_iItem = iItem;
    m_lphdiItem = lphdiItem;
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kDragWndClass, nullptr, WS_POPUP | WS_DISABLED, rect.left,
                    rect.top, rect.Width(), rect.Height(), nullptr, nullptr);
}

void CFHDragWnd::OnPaint()
{
    CPaintDC dc(this);
    if (m_pFlatHeaderCtrl && m_pFlatHeaderCtrl->m_bDoubleBuffer) {
        CRect rc;
        GetClientRect(&rc);
        CMemDC buffer(&dc, &rc);
        OnDraw(&buffer);
    } else {
        OnDraw(&dc);
    }
}

BOOL CFHDragWnd::OnEraseBkgnd(CDC*)
{
    // OnDraw fills the whole client area itself, so erasing first would just flicker.
    return TRUE;
}

// Borrows the header's colours, font, spacing and DrawItem, so the floating copy looks like the
// column it stands for, sort arrow included.
void CFHDragWnd::OnDraw(CDC* pDC)
{
    if (!m_pFlatHeaderCtrl || !m_lphdiItem)
        return;
    CFlatHeaderCtrl& header = *m_pFlatHeaderCtrl;
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, header.m_cr3DFace);
    CFont* pOldFont = pDC->SelectObject(&header.m_font);
    pDC->SetBkColor(header.m_cr3DFace);
    pDC->SetTextColor(header.m_crText);
    CRect rcItem = rc;
    rcItem.DeflateRect(header.m_iSpacing, 0);
    header.DrawItem(pDC, rcItem, m_lphdiItem, m_iItem == header.m_iSortColumn, header.m_bSortAscending);
    pDC->SelectObject(pOldFont);
    pDC->Draw3dRect(&rc, header.m_cr3DHighLight, header.m_cr3DShadow);
}

void CFHDragWnd::PostNcDestroy()
{
    // The object frees itself with its window. It must therefore come from new, and whoever calls
    // DestroyWindow has to drop the pointer afterwards.
    delete this;
}

/////////////////////////////////////////////////////////////////////////////
// CFHDropWnd

BEGIN_MESSAGE_MAP(CFHDropWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFHDropWnd::CFHDropWnd(COLORREF crColor)
{
    m_brush.CreateSolidBrush(crColor);
    detail::RegisterWindowClassOnce(kDropWndClass, CS_SAVEBITS, static_cast<HBRUSH>(m_brush.GetSafeHandle()));
}

CFHDropWnd::~CFHDropWnd() = default;

// The marker is 20 pixels taller than the header, 10 above and 10 below. For a header of 20 the
// height H is 40: the upper arrow ends at y 9 and the lower one starts at y 30, so the header's
// own rows, 10 to 29, stay uncovered.
BOOL CFHDropWnd::Create(int nHeight)
{
    const int H = nHeight + 20;
    m_nHeight = H;
    if (!CreateEx(WS_EX_TOOLWINDOW, kDropWndClass, nullptr, WS_POPUP | WS_DISABLED, 0, 0, kMarkerWidth, H, nullptr,
                  nullptr))
        return FALSE;
    const POINT down[] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
    const POINT up[] = {{4, H}, {4, H - 4}, {0, H - 4}, {6, H - 10}, {12, H - 4}, {8, H - 4}, {8, H}};
    HRGN hDown = ::CreatePolygonRgn(down, 7, ALTERNATE);
    HRGN hUp = ::CreatePolygonRgn(up, 7, ALTERNATE);
    // CombineRgn needs an existing region to write its result to, so an empty one is made first.
    HRGN hBoth = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hBoth, hDown, hUp, RGN_OR);
    ::DeleteObject(hDown);
    ::DeleteObject(hUp);
    // The window owns its region from here on.
    SetWindowRgn(hBoth, FALSE);
    return TRUE;
}

// Fills with this object's own brush, so the marker's colour does not depend on the brush its
// window class was registered with.
BOOL CFHDropWnd::OnEraseBkgnd(CDC* pDC)
{
    CRect rc(0, 0, kMarkerWidth, m_nHeight);
    pDC->FillRect(&rc, &m_brush);
    return TRUE;
}

void CFHDropWnd::PostNcDestroy()
{
    // As with the drag window, destroying the window deletes the object.
    delete this;
}

/////////////////////////////////////////////////////////////////////////////
// CFlatHeaderCtrl

IMPLEMENT_DYNCREATE(CFlatHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CFlatHeaderCtrl, CHeaderCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SYSCOLORCHANGE()
    ON_MESSAGE(WM_SETFONT, &CFlatHeaderCtrl::OnSetFont)
    ON_MESSAGE(WM_GETFONT, &CFlatHeaderCtrl::OnGetFont)
    ON_WM_NCHITTEST()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_MESSAGE(HDM_INSERTITEMA, &CFlatHeaderCtrl::OnInsertItem)
    ON_MESSAGE(HDM_INSERTITEMW, &CFlatHeaderCtrl::OnInsertItem)
    ON_MESSAGE(HDM_DELETEITEM, &CFlatHeaderCtrl::OnDeleteItem)
    ON_MESSAGE(HDM_SETIMAGELIST, &CFlatHeaderCtrl::OnSetImageList)
    ON_MESSAGE(HDM_SETHOTDIVIDER, &CFlatHeaderCtrl::OnSetHotDivider)
    ON_MESSAGE(HDM_LAYOUT, &CFlatHeaderCtrl::OnLayout)
END_MESSAGE_MAP()

CFlatHeaderCtrl::CFlatHeaderCtrl()
{
    m_cr3DHighLight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_cr3DShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_cr3DFace = ::GetSysColor(COLOR_BTNFACE);
    m_crText = ::GetSysColor(COLOR_BTNTEXT);
    // A font of its own lets the header measure and draw before any WM_SETFONT arrives.
    LOGFONTA lf = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_font.CreateFontIndirect(&lf);
}

CFlatHeaderCtrl::~CFlatHeaderCtrl()
{
    // The popups are created without a parent or owner, so they do not go away with the header's
    // window. Destroying them also deletes their objects.
    if (m_pDragWnd && ::IsWindow(m_pDragWnd->m_hWnd))
        m_pDragWnd->DestroyWindow();
    if (m_pDropWnd && ::IsWindow(m_pDropWnd->m_hWnd))
        m_pDropWnd->DestroyWindow();
}

// ---- Extended items ---------------------------------------------------------

BOOL CFlatHeaderCtrl::GetItemEx(int iIndex, _HDITEMEX* phdiex) const
{
    // A negative index is a caller's error and throws, while an index past the end just returns
    // FALSE.
    if (iIndex < 0)
        AfxThrowInvalidArgException();
    if (iIndex >= m_arrayHdrItemEx.GetSize())
        return FALSE;
    *phdiex = m_arrayHdrItemEx[iIndex];
    // A locked column reports its present width as both minimum and maximum, which holds it still
    // in the divider range and in the automatic widths. The stored limits are not touched, so they
    // count again once the style is removed.
    if (phdiex->uExStyle & FHX_LOCKWIDTH) {
        HDITEM hdi = {};
        hdi.mask = HDI_WIDTH;
        const_cast<CFlatHeaderCtrl*>(this)->GetItem(iIndex, &hdi);
        phdiex->nMinWidth = hdi.cxy;
        phdiex->nMaxWidth = hdi.cxy;
    }
    return TRUE;
}

// Reads the item as it is now, works out the width that the new style and limits call for, and
// sets that width when it has to change. The record is stored last, so a failed GetItem leaves the
// old one in place.
BOOL CFlatHeaderCtrl::SetItemEx(int iIndex, _HDITEMEX* phdiex)
{
    if (iIndex < 0)
        AfxThrowInvalidArgException();
    if (iIndex >= m_arrayHdrItemEx.GetSize())
        return FALSE;
    char szText[80] = "";
    HDITEM hdi = {};
    hdi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
    hdi.pszText = szText;
    hdi.cchTextMax = sizeof szText;
    if (!GetItem(iIndex, &hdi))
        return FALSE;
    // The fitting width is measured from the text as read into the buffer above, at most 79
    // characters. Without FHX_AUTOFIT it is passed as 0.
    const int iFit = (phdiex->uExStyle & FHX_AUTOFIT) ? GetItemWidth(&hdi, (phdiex->uExStyle & FHX_FITSORTARROW) != 0) : 0;
    int iWidth = hdi.cxy;
    if (flatheader::ApplyItemExWidth(hdi.cxy, phdiex->uExStyle, phdiex->nMinWidth, phdiex->nMaxWidth, iFit, &iWidth)) {
        HDITEM width = {};
        width.mask = HDI_WIDTH;
        width.cxy = iWidth;
        SetItem(iIndex, &width);
    }
    m_arrayHdrItemEx[iIndex] = *phdiex;
    return TRUE;
}

UINT CFlatHeaderCtrl::GetItemExStyle(int iIndex)
{
    // The style is the return value, so there is no room to report failure: a bad index throws at
    // either end.
    if (iIndex < 0 || iIndex >= m_arrayHdrItemEx.GetSize())
        AfxThrowInvalidArgException();
    return m_arrayHdrItemEx[iIndex].uExStyle;
}

BOOL CFlatHeaderCtrl::SetItemExStyle(int iIndex, UINT uExStyle)
{
    if (iIndex < 0)
        AfxThrowInvalidArgException();
    if (iIndex >= m_arrayHdrItemEx.GetSize())
        return FALSE;
    // Changes the style alone and leaves the width as it is. A new FHX_LOCKWIDTH reaches the mouse
    // handling with the next hit test.
    m_arrayHdrItemEx[iIndex].uExStyle = uExStyle;
    return TRUE;
}

// Adds one spacing at the left and one after each part, which matches the room DrawItem uses. With
// a spacing of 6, a text of 50 and an arrow of 8 it gives 6 + 14 + 56 = 76; less 6 on both sides,
// 64 remain for text, gap and arrow.
int CFlatHeaderCtrl::GetItemWidth(LPHDITEM lphdi, BOOL bIncludeSort)
{
    const int s = m_iSpacing;
    int iWidth = s;
    BITMAP bm = {};
    if ((lphdi->fmt & HDF_BITMAP) && lphdi->hbm && ::GetObjectA(lphdi->hbm, sizeof bm, &bm))
        iWidth += bm.bmWidth + s;
    if (lphdi->fmt & HDF_IMAGE)
        iWidth += m_sizeImage.cx + s;
    if (bIncludeSort)
        iWidth += m_sizeArrow.cx + s;
    // LPSTR_TEXTCALLBACK is a marker value and not a pointer to text, so strlen must not see it.
    if ((lphdi->mask & HDI_TEXT) && (lphdi->fmt & HDF_STRING) && lphdi->pszText &&
        lphdi->pszText != LPSTR_TEXTCALLBACK) {
        CClientDC dc(this);
        CFont* pOld = dc.SelectObject(&m_font);
        iWidth += dc.GetTextExtent(lphdi->pszText, static_cast<int>(strlen(lphdi->pszText))).cx + s;
        dc.SelectObject(pOld);
    }
    return iWidth;
}

// Sets what is drawn and sorts nothing. The column is an item index, not a place in the display
// order, and an index that matches no item shows no arrow.
void CFlatHeaderCtrl::SetSortColumn(int iSortColumn, BOOL bSortAscending)
{
    m_iSortColumn = iSortColumn;
    m_bSortAscending = bSortAscending;
    if (m_hWnd)
        Invalidate();
}

int CFlatHeaderCtrl::GetSortColumn(BOOL* pbSortAscending) const
{
    if (pbSortAscending)
        *pbSortAscending = m_bSortAscending;
    return m_iSortColumn;
}

int CFlatHeaderCtrl::GetHeight()
{
    // A fixed height wins over the window's present one; OnLayout applies the same value.
    if (m_iHeight > 0)
        return m_iHeight;
    CRect rc;
    GetWindowRect(&rc);
    return rc.Height();
}

BOOL CFlatHeaderCtrl::ModifyProperty(UINT nProperty, LPARAM lValue)
{
    switch (nProperty) {
    case FHP_SPACING:
        m_iSpacing = static_cast<int>(lValue);
        break;
    case FHP_ARROWSIZE:
        // Width and height travel in one value, the width in the low word.
        m_sizeArrow.cx = static_cast<int>(LOWORD(lValue));
        m_sizeArrow.cy = static_cast<int>(HIWORD(lValue));
        break;
    case FHP_STATICBORDER:
        m_bStaticBorder = lValue != 0;
        break;
    case FHP_DROPCURSOR:
        // A resource ID, loaded when a drag needs it; 0 leaves the system's "no" cursor.
        m_nDropCursor = static_cast<UINT>(lValue);
        break;
    case FHP_DROPTARGET:
        m_hDropTarget = reinterpret_cast<HWND>(lValue);
        break;
    case FHP_TOOLTIPS:
        EnableToolTips(lValue != 0);
        break;
    case FHP_AUTOSIZE:
        m_nAutoSize = static_cast<UINT>(lValue);
        // The value 1 fits the columns at once and also limits how far a divider can be dragged.
        // Other values than 0 take effect at the next layout or after a resize.
        if (lValue == 1)
            AutoSizeItemsImpl(-1);
        break;
    default:
        return FALSE;
    }
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Turns an item index into its place in the display order, the reverse of OrderToIndex. Returns -1
// when the item cannot be read.
int CFlatHeaderCtrl::OrderOf(int iItem) const
{
    HDITEM hdi = {};
    hdi.mask = HDI_ORDER;
    if (!const_cast<CFlatHeaderCtrl*>(this)->GetItem(iItem, &hdi))
        return -1;
    return hdi.iOrder;
}

// ---- Painting ----------------------------------------------------------------

void CFlatHeaderCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc(dc.m_ps.rcPaint);
    // An empty paint rectangle would give an empty buffer, so the whole client area is drawn
    // instead.
    if (rc.IsRectEmpty())
        GetClientRect(&rc);
    CMemDC buffer(&dc, &rc);
    DrawCtrl(&buffer);
}

BOOL CFlatHeaderCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// Walks the columns in display order, because separators and the outer frame depend on which
// column stands last on the screen and not on the item index.
void CFlatHeaderCtrl::DrawCtrl(CDC* pDC)
{
    CRect rcClip;
    if (pDC->GetClipBox(&rcClip) == ERROR)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    pDC->FillSolidRect(&rcClip, m_cr3DFace);

    CPen penHighLight(PS_SOLID, 1, m_cr3DHighLight);
    CPen penShadow(PS_SOLID, 1, m_cr3DShadow);
    // The loop switches between the two local pens, so the DC's first pen is kept here and put
    // back before they are destroyed.
    CPen* pOldPen = pDC->GetCurrentPen();
    CFont* pOldFont = pDC->SelectObject(&m_font);
    pDC->SetBkColor(m_cr3DFace);
    pDC->SetTextColor(m_crText);

    const int nItems = GetItemCount();
    int iTotal = 0;
    for (int iOrder = 0; iOrder < nItems; ++iOrder) {
        const int iItem = OrderToIndex(iOrder);
        char szText[80] = "";
        HDITEM hdi = {};
        hdi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
        hdi.pszText = szText;
        hdi.cchTextMax = sizeof szText;
        GetItem(iItem, &hdi);
        CRect rcItem;
        GetItemRect(iItem, &rcItem);
        // Counted before the clip test, since the frame below needs the width of the columns that
        // are skipped as well.
        iTotal += hdi.cxy;
        // The right edge is compared inclusively because the light half of the separator lies on
        // rcItem.right, one pixel past the item. An item ending at 100 still has a line to draw
        // when the clip starts at 100.
        if (rcItem.right >= rcClip.left && rcItem.left <= rcClip.right) {
            // The owner gets the full item rectangle and the buffer's DC, not the content
            // rectangle. The separator is still drawn here afterwards.
            if (hdi.fmt & HDF_OWNERDRAW) {
                DRAWITEMSTRUCT dis = {};
                dis.CtlType = ODT_HEADER;
                dis.CtlID = GetDlgCtrlID();
                dis.itemID = static_cast<UINT>(iItem);
                dis.itemAction = ODA_DRAWENTIRE;
                dis.hwndItem = m_hWnd;
                dis.hDC = pDC->GetSafeHdc();
                dis.rcItem = rcItem;
                DrawItem(&dis);
            } else {
                CRect rcContent = rcItem;
                rcContent.DeflateRect(m_iSpacing, 0);
                DrawItem(pDC, rcContent, &hdi, iItem == m_iSortColumn, m_bSortAscending);
                // The pressed look is the finished item inverted. OnLButtonUp and OnCancelMode
                // change m_nClickFlags, which ends it at the next paint.
                if ((m_nClickFlags & MK_LBUTTON) && m_iHotIndex == iItem && (m_hdhtiHotItem.flags & HHT_ONHEADER))
                    pDC->InvertRect(&rcItem);
            }
            if (iOrder < nItems - 1) {
                pDC->SelectObject(&penShadow);
                pDC->MoveTo(rcItem.right - 1, rcItem.top + 2);
                pDC->LineTo(rcItem.right - 1, rcItem.bottom - 2);
                pDC->SelectObject(&penHighLight);
                pDC->MoveTo(rcItem.right, rcItem.top + 2);
                pDC->LineTo(rcItem.right, rcItem.bottom - 2);
            }
        }
    }
    // The frame surrounds the columns and not the empty space to their right; without columns
    // there is no frame.
    if (iTotal > 0) {
        CRect rcFrame = rcClient;
        rcFrame.right = rcFrame.left + iTotal;
        pDC->Draw3dRect(&rcFrame, m_cr3DHighLight, m_cr3DShadow);
    }
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

// Lays the parts out by shrinking rc: each drawing helper returns the width it used, or 0 if it
// drew nothing, and then the part takes no room. The caller has already taken the spacing off both
// sides of rect.
void CFlatHeaderCtrl::DrawItem(CDC* pDC, CRect rect, LPHDITEM lphdi, BOOL bSort, BOOL bSortAscending)
{
    const int s = m_iSpacing;
    const int aw = m_sizeArrow.cx;
    CBitmap* pBitmap = nullptr;
    BITMAP bm = {};
    if ((lphdi->fmt & HDF_BITMAP) && lphdi->hbm && ::GetObjectA(lphdi->hbm, sizeof bm, &bm))
        pBitmap = CBitmap::FromHandle(lphdi->hbm);
    // An item that asks for an image which cannot be drawn gets none of the parts that would
    // follow it.
    const bool bStopWithoutImage = (lphdi->fmt & HDF_IMAGE) != 0;
    int w = 0;
    CRect rc = rect;

    switch (lphdi->fmt & HDF_JUSTIFYMASK) {
    case HDF_LEFT: {
        w = DrawImage(pDC, rc, lphdi, FALSE);
        if (w)
            rc.left += w + s;
        else if (bStopWithoutImage)
            return;
        // The arrow's room is taken from the text before it is drawn, so a long text is shortened
        // and the arrow stays visible. From 0 to 64 with an arrow of 8 and a spacing of 6 the text
        // gets 0 to 50.
        CRect rcText(rc.left, rc.top, rc.right - (bSort ? aw + s : 0), rc.bottom);
        w = DrawTextA(pDC, rcText, lphdi);
        if (w)
            rc.left += w + s;
        if (bSort)
            rc.left += DrawArrow(pDC, rc, bSortAscending, FALSE) + s;
        // The bitmap comes last and goes to the right edge, where it appears if what is left is
        // wide enough.
        DrawBitmap(pDC, rc, lphdi, pBitmap, &bm, TRUE);
        break;
    }
    case HDF_RIGHT:
    case HDF_CENTER: {
        // A right-aligned column puts its bitmap first unless it asks for it
        // on the right; a centred one always has it on the right.
        const bool bBitmapRight = (lphdi->fmt & HDF_JUSTIFYMASK) == HDF_CENTER || (lphdi->fmt & HDF_BITMAP_ON_RIGHT);
        if (!bBitmapRight) {
            w = DrawBitmap(pDC, rc, lphdi, pBitmap, &bm, FALSE);
            if (w)
                rc.left += w + s;
        }
        w = DrawImage(pDC, rc, lphdi, FALSE);
        if (w)
            rc.left += w + s;
        else if (bStopWithoutImage)
            return;
        if (bBitmapRight) {
            // The arrow's room is kept for this step only: the bitmap gives way.
            CRect rcBitmap = rc;
            if (bSort)
                rcBitmap.left += aw + s;
            w = DrawBitmap(pDC, rcBitmap, lphdi, pBitmap, &bm, TRUE);
            if (w)
                rc.right -= w + s;
        }
        // The arrow stands at the right end, and the text then stops two spacings before it. In 80
        // pixels with an arrow of 8 and a spacing of 6 the text ends at 60. The spacing is taken
        // even if the arrow did not fit.
        if (bSort)
            rc.right -= DrawArrow(pDC, rc, bSortAscending, TRUE) + 2 * s;
        DrawTextA(pDC, rc, lphdi);
        break;
    }
    default:
        break;
    }
}

// Cuts the image to the rectangle but returns its full width. An image of 16 in a room of 10
// therefore moves the caller's left edge past the right one, and the parts after it find no room.
int CFlatHeaderCtrl::DrawImage(CDC* pDC, CRect rect, LPHDITEM lphdi, BOOL bRight)
{
    CImageList* pImages = GetImageList();
    if (!(lphdi->mask & HDI_IMAGE) || !(lphdi->fmt & HDF_IMAGE) || rect.right <= rect.left || !pImages)
        return 0;
    const int x = bRight ? rect.right - m_sizeImage.cx : rect.left;
    const int y = (rect.top + rect.bottom) / 2 - m_sizeImage.cy / 2;
    const int cx = std::min<int>(rect.Width(), m_sizeImage.cx);
    pImages->DrawIndirect(pDC, lphdi->iImage, CPoint(x, y), CSize(cx, m_sizeImage.cy), CPoint(0, 0), ILD_NORMAL,
                          SRCCOPY, CLR_DEFAULT, CLR_DEFAULT);
    return m_sizeImage.cx;
}

// Unlike an image, a bitmap is drawn whole or not at all: if it is wider than the rectangle the
// result is 0 and the caller gives it no room.
int CFlatHeaderCtrl::DrawBitmap(CDC* pDC, CRect rect, LPHDITEM, CBitmap* pBitmap, BITMAP* pBitmapInfo, BOOL bRight)
{
    if (!pBitmap || rect.Width() <= 0 || rect.Width() < pBitmapInfo->bmWidth)
        return 0;
    CDC dc;
    if (!dc.CreateCompatibleDC(pDC))
        return 0;
    CBitmap* pOld = dc.SelectObject(pBitmap);
    const int x = bRight ? rect.right - pBitmapInfo->bmWidth : rect.left;
    const int y = (rect.top + rect.bottom) / 2 - pBitmapInfo->bmHeight / 2;
    const BOOL bDrawn = pDC->BitBlt(x, y, pBitmapInfo->bmWidth, pBitmapInfo->bmHeight, &dc, 0, 0, SRCCOPY);
    dc.SelectObject(pOld);
    return bDrawn ? pBitmapInfo->bmWidth : 0;
}

// Measures with the font selected in pDC, so the caller has to select the header's font first.
int CFlatHeaderCtrl::DrawTextA(CDC* pDC, CRect rect, LPHDITEM lphdi)
{
    if (!(lphdi->mask & HDI_TEXT) || !(lphdi->fmt & HDF_STRING) || rect.right <= rect.left || !lphdi->pszText ||
        lphdi->pszText == LPSTR_TEXTCALLBACK)
        return 0;
    UINT nAlign = DT_LEFT;
    switch (lphdi->fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        nAlign = DT_RIGHT;
        break;
    case HDF_CENTER:
        nAlign = DT_CENTER;
        break;
    case HDF_LEFT:
        break;
    default:
        return 0;
    }
    const int n = static_cast<int>(strlen(lphdi->pszText));
    pDC->DrawText(lphdi->pszText, n, &rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | nAlign);
    // A shortened text counts as the full room it was given: 90 pixels of text in a rectangle of
    // 50 return 50.
    const int w = std::min<int>(pDC->GetTextExtent(lphdi->pszText, n).cx, rect.Width());
    return w > 0 ? w : 0;
}

// Draws a triangle of lines, pointing up for ascending and down for descending, with light and
// shadow sides. Returns 0 and draws nothing when the rectangle is narrower than the arrow.
int CFlatHeaderCtrl::DrawArrow(CDC* pDC, CRect rect, BOOL bSortAscending, BOOL bRight)
{
    const int aw = m_sizeArrow.cx;
    const int ah = m_sizeArrow.cy;
    if (rect.Width() <= 0 || rect.Width() < aw)
        return 0;
    const int x0 = bRight ? rect.right - aw : rect.left;
    // Centres the arrow, rounding upwards on the screen: in rows 0 to 20 a height of 8 gives (20 -
    // 8 - 0 - 1) >> 1 = 5.
    const int y0 = rect.top + ((rect.bottom - ah - rect.top - 1) >> 1);
    const int m = (aw - 1) >> 1;
    CPen penHighLight(PS_SOLID, 1, m_cr3DHighLight);
    CPen penShadow(PS_SOLID, 1, m_cr3DShadow);
    CPen* pOld = pDC->SelectObject(&penHighLight);
    if (bSortAscending) {
        pDC->MoveTo(x0 + m + 1, y0);
        pDC->LineTo(x0 + aw - 1, y0 + ah - 1);
        pDC->LineTo(x0, y0 + ah - 1);
        pDC->SelectObject(&penShadow);
        pDC->MoveTo(x0 + m, y0);
        pDC->LineTo(x0, y0 + ah - 1);
    } else {
        pDC->MoveTo(x0 + m + 1, y0 + ah - 1);
        pDC->LineTo(x0 + aw - 1, y0);
        pDC->SelectObject(&penShadow);
        pDC->MoveTo(x0 + m, y0 + ah - 1);
        pDC->LineTo(x0, y0);
        // LineTo leaves out its end point, so it has to aim at x0 + aw to paint the last pixel at
        // x0 + aw - 1.
        pDC->LineTo(x0 + aw, y0);
    }
    pDC->SelectObject(pOld);
    return aw;
}

void CFlatHeaderCtrl::OnSysColorChange()
{
    // The base class passes the change to the system header before the copies used for drawing are
    // renewed.
    CHeaderCtrl::OnSysColorChange();
    m_cr3DHighLight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_cr3DShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_cr3DFace = ::GetSysColor(COLOR_BTNFACE);
    m_crText = ::GetSysColor(COLOR_BTNTEXT);
}

LRESULT CFlatHeaderCtrl::OnSetFont(WPARAM wParam, LPARAM)
{
    // The system header takes the font first, for its own layout. The header then builds its own
    // font from the description, so its drawing does not hang on the caller's handle; a null font
    // keeps the former one.
    const LRESULT result = Default();
    LOGFONTA lf = {};
    if (wParam && ::GetObjectA(reinterpret_cast<HGDIOBJ>(wParam), sizeof lf, &lf)) {
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&lf);
    }
    return result;
}

LRESULT CFlatHeaderCtrl::OnGetFont(WPARAM, LPARAM)
{
    // Returns the header's own font, which is a different handle from the one given to WM_SETFONT.
    return reinterpret_cast<LRESULT>(m_font.GetSafeHandle());
}

// ---- Mouse: pressing, resizing, dragging ----------------------------------------

LRESULT CFlatHeaderCtrl::OnNcHitTest(CPoint point)
{
    // The system asks for the hit test before it sends a mouse message, so the handlers below find
    // the hot item already set. While the mouse is captured no hit tests come, and the item stays
    // the one that was pressed.
    CPoint pt = point;
    ScreenToClient(&pt);
    m_hdhtiHotItem = {};
    m_hdhtiHotItem.pt = pt;
    m_iHotIndex = HitTest(&m_hdhtiHotItem);
    if (m_iHotIndex >= 0) {
        m_iHotOrder = OrderOf(m_iHotIndex);
        // An item without an extra record counts as resizable. This flag and the order keep their
        // old values when no item is hit, so m_iHotIndex has to be checked first.
        m_bHotItemResizable = m_iHotIndex >= m_arrayHdrItemEx.GetSize() ||
                              !(m_arrayHdrItemEx[m_iHotIndex].uExStyle & FHX_LOCKWIDTH);
    }
    return CHeaderCtrl::OnNcHitTest(point);
}

BOOL CFlatHeaderCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // A locked column's divider shows the plain arrow, so it does not look as if it could be
    // moved.
    if (m_iHotIndex >= 0 && (m_hdhtiHotItem.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) && !m_bHotItemResizable) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    return CHeaderCtrl::OnSetCursor(pWnd, nHitTest, message);
}

void CFlatHeaderCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // The system header would report a double click on the divider, which owners commonly answer
    // by fitting the column. For a locked one it is dropped.
    if (m_iHotIndex >= 0 && (m_hdhtiHotItem.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) && !m_bHotItemResizable)
        return;
    CHeaderCtrl::OnLButtonDblClk(nFlags, point);
}

void CFlatHeaderCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_nClickFlags = nFlags;
    m_ptClickPoint = point;
    if (m_iHotIndex >= 0) {
        // The item is copied into members, text included, because the drag window and the
        // notifications point to this copy long after this call.
        m_hdiHotItem = {};
        m_hdiHotItem.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE | HDI_ORDER;
        m_hdiHotItem.pszText = m_szHotItemText;
        m_hdiHotItem.cchTextMax = sizeof m_szHotItemText;
        GetItem(m_iHotIndex, &m_hdiHotItem);
        // Without a record the item gets default values, so nothing remains from the item pressed
        // before.
        if (!GetItemEx(m_iHotIndex, &m_hdieHotItem))
            m_hdieHotItem = _HDITEMEX();

        if (m_hdhtiHotItem.flags & HHT_ONHEADER) {
            CRect rcItem;
            GetItemRect(m_iHotIndex, &rcItem);
            InvalidateRect(&rcItem);
            m_bTracking = TRUE;
        } else if (m_hdhtiHotItem.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
            // Returning before the base class sees the press keeps the system header from starting
            // a resize.
            if (!m_bHotItemResizable)
                return;
            m_bTracking = TRUE;
            const int nItems = GetItemCount();
            CRect rcItem;
            GetItemRect(m_iHotIndex, &rcItem);
            // With automatic widths the columns to the right have to make room, so their limits go
            // into the range as well. The last column has none to its right, and the list stays
            // empty.
            std::vector<structFHAutoSize> right;
            if (m_nAutoSize == 1 && m_iHotOrder < nItems - 1)
                for (int iOrder = m_iHotOrder + 1; iOrder < nItems; ++iOrder) {
                    _HDITEMEX ex;
                    structFHAutoSize c;
                    c.iItem = OrderToIndex(iOrder);
                    if (GetItemEx(c.iItem, &ex)) {
                        c.iMinWidth = ex.nMinWidth;
                        c.iMaxWidth = ex.nMaxWidth;
                    }
                    right.push_back(c);
                }
            CRect rcClient;
            GetClientRect(&rcClient);
            const flatheader::DividerRange range =
                flatheader::ComputeDividerRange(m_hdieHotItem.nMinWidth, m_hdieHotItem.nMaxWidth, m_nAutoSize == 1,
                                                right, rcClient.right, rcItem.left);
            if (range.nMinWidth > 0 || range.nMaxWidth > 0) {
                CRect rcScreen = rcItem;
                ClientToScreen(&rcScreen);
                CPoint cursor;
                ::GetCursorPos(&cursor);
                // The cursor may have grabbed the divider a little beside its line, and this
                // distance is kept in the clip. With the column at 100 to 180, the cursor at 182
                // and limits of 30 and 120, d is 2 and the clip runs from 132 to 223. The cursor
                // then reaches 222 at most, which puts the divider at 220, a width of 120.
                const int d = cursor.x - rcScreen.right;
                // Starting from the present clip keeps its top and bottom, so the resize limits
                // sideways movement alone.
                CRect rcClip;
                ::GetClipCursor(&rcClip);
                // The clip's right edge is exclusive: one more lets the
                // column reach its maximum exactly.
                rcClip.left = rcScreen.left + d + range.nMinWidth;
                rcClip.right = rcScreen.left + d + (range.nMaxWidth > 0 ? range.nMaxWidth : kFlatHeaderNoMax) + 1;
                ::ClipCursor(&rcClip);
            }
            // Set even when no limits apply. It sends the moves to the system header and holds
            // back OnLayout's automatic widths until the button is released.
            m_bResizing = TRUE;
        }
    }
    CHeaderCtrl::OnLButtonDown(nFlags, point);
}

// Acts on moves during a press. A resize is left to the system header; a press on a column turns
// into a drag once the cursor has gone far enough, and each later move places the floating copy
// and the marker.
void CFlatHeaderCtrl::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking || !(m_nClickFlags & MK_LBUTTON) || m_iHotIndex < 0)
        return;
    if (m_bResizing) {
        Default();
        return;
    }
    if (!(m_hdhtiHotItem.flags & HHT_ONHEADER))
        return;

    if (!m_bDragging) {
        if (!(GetStyle() & HDS_DRAGDROP))
            return;
        // A small shake of the hand is no drag. With a drag width of 4 and a press at x 50, the
        // positions 46 to 53 still count as a click.
        CRect rcStill(m_ptClickPoint, m_ptClickPoint);
        rcStill.InflateRect(::GetSystemMetrics(SM_CXDRAG), ::GetSystemMetrics(SM_CYDRAG));
        if (rcStill.PtInRect(point))
            return;
        m_iDropResult = FHDROP_HEADER;
        // An answer other than 0 means that the owner handles the drag. There is then no floating
        // window and later moves stop below, but the release still sends HDN_ENDDRAG.
        if (NotifyDrag(HDN_BEGINDRAG, 1) != 0) {
            SetCapture();
            m_bDragging = TRUE;
            return;
        }
        CRect rcItem;
        GetItemRect(m_iHotIndex, &rcItem);
        ClientToScreen(&rcItem);
        m_pDragWnd = new CFHDragWnd;
        if (!m_pDragWnd->Create(rcItem, this, m_iHotIndex, &m_hdiHotItem)) {
            delete m_pDragWnd;
            m_pDragWnd = nullptr;
        }
        // The target's rectangle is read once, at the start of the drag, and stays empty when its
        // parent, or the target itself if it has no parent, is not visible. An empty rectangle
        // contains no point, so such a target cannot be hit.
        m_rcDropTarget.SetRectEmpty();
        if (m_hDropTarget && ::IsWindow(m_hDropTarget)) {
            HWND hParent = ::GetParent(m_hDropTarget);
            const LONG style = ::GetWindowLongA(hParent ? hParent : m_hDropTarget, GWL_STYLE);
            if (style & WS_VISIBLE)
                ::GetWindowRect(m_hDropTarget, &m_rcDropTarget);
        }
        SetCapture();
        m_bDragging = TRUE;
    }
    if (!m_pDragWnd)
        return;

    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    CRect rcDrag;
    m_pDragWnd->GetWindowRect(&rcDrag);
    m_pDragWnd->SetWindowPos(&wndTop, ptScreen.x - rcDrag.Width() / 2, ptScreen.y - rcDrag.Height() / 2, 0, 0,
                             SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);

    CRect rcClient;
    GetClientRect(&rcClient);
    HDHITTESTINFO ht = {};
    ht.pt = point;
    // Outside the client area no column counts as hit, and the drop result decides there instead.
    const int iOver = rcClient.PtInRect(point) ? HitTest(&ht) : -1;
    int iDrop = -1;
    HCURSOR hCursor;
    if (iOver >= 0) {
        CRect rcOver;
        GetItemRect(iOver, &rcOver);
        // Drop positions count the gaps in display order: 0 lies before the first column, and the
        // number of items after the last.
        iDrop = flatheader::DropPositionOver(OrderOf(iOver), rcOver.left, rcOver.right, point.x);
        hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        m_iDropResult = FHDROP_HEADER;
    } else {
        // A column with FHX_KEEPINHEADER cannot go to the drop target, even when the cursor is
        // over it.
        const bool bKeep = (m_hdieHotItem.uExStyle & FHX_KEEPINHEADER) != 0;
        const bool bInTarget = !bKeep && m_rcDropTarget.PtInRect(ptScreen);
        m_iDropResult = flatheader::DragDropResult(false, bKeep, bInTarget);
        if (m_iDropResult == FHDROP_TARGET) {
            hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        } else if (m_iDropResult == FHDROP_OUTSIDE && m_nDropCursor) {
            LPCTSTR lpszCursor = MAKEINTRESOURCE(m_nDropCursor);
            hCursor = ::LoadCursor(AfxFindResourceHandle(lpszCursor, RT_GROUP_CURSOR), lpszCursor);
            if (!hCursor)
                hCursor = ::LoadCursor(nullptr, IDC_NO);
        } else {
            hCursor = ::LoadCursor(nullptr, IDC_NO);
        }
    }
    ::SetCursor(hCursor);
    iDrop = flatheader::EffectiveDropPosition(iDrop, m_hdiHotItem.iOrder);
    // The marker is moved when the position changes, not with every mouse move.
    if (iDrop != m_iHotDivider)
        OnSetHotDivider(FALSE, iDrop);
}

// Sends the parent a header notification with the hot item as it was copied at the press, and
// returns the answer. Without a parent the answer is 0, which lets the header go on by itself.
LRESULT CFlatHeaderCtrl::NotifyDrag(UINT nCode, int iButton)
{
    NMHEADER nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = nCode;
    nm.iItem = m_iHotIndex;
    nm.iButton = iButton;
    nm.pitem = &m_hdiHotItem;
    CWnd* pParent = GetParent();
    return pParent ? pParent->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm)) : 0;
}

// Ends a drag for both release and cancel: removes the floating copy, gives back the mouse and
// takes away the marker. It reorders nothing.
void CFlatHeaderCtrl::EndDrag()
{
    if (m_pDragWnd) {
        m_pDragWnd->DestroyWindow();
        // The window object has deleted itself by now, so the pointer must not be used again.
        m_pDragWnd = nullptr;
    }
    if (GetCapture() == this)
        ::ReleaseCapture();
    m_bDragging = FALSE;
    // A divider of -1 destroys the marker window and clears m_iHotDivider.
    OnSetHotDivider(FALSE, -1);
    Invalidate();
}

void CFlatHeaderCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_nClickFlags = nFlags;
    m_ptClickPoint = point;
    m_bTracking = FALSE;
    // Remembered here because the automatic widths follow at the end. m_bResizing itself stays set
    // until then, so that layouts caused by the release or by those widths do not fit all columns
    // meanwhile.
    const BOOL bResized = m_bResizing;
    bool bDefaultDone = false;
    if (m_iHotIndex >= 0) {
        if (m_bResizing)
            ::ClipCursor(nullptr);
        if (m_hdhtiHotItem.flags & HHT_ONHEADER) {
            if (m_bDragging) {
                // The system header ends its press first, away from every item,
                // so that the release makes no click of its own and the owner
                // may change the columns while it answers.
                DefWindowProc(WM_LBUTTONUP, nFlags, MAKELPARAM(-32000, -32000));
                bDefaultDone = true;
                // Read before the owner is asked, since its answer may run code that changes the
                // hot divider.
                const int iDrop = m_iHotDivider;
                // An answer of 0 leaves the move to the header; another answer cancels it or means
                // that the owner has done it.
                if (NotifyDrag(HDN_ENDDRAG, 0) == 0 && iDrop >= 0) {
                    // Counted after the notification, because the owner may have added or removed
                    // columns while answering.
                    const int nItems = GetItemCount();
                    std::vector<int> order(static_cast<size_t>(nItems));
                    if (nItems > 0 && GetOrderArray(order.data(), nItems)) {
                        order = flatheader::ReorderForDrop(order, m_hdiHotItem.iOrder, iDrop);
                        SetOrderArray(nItems, order.data());
                    }
                }
                EndDrag();
            } else {
                CRect rcItem;
                if (GetItemRect(m_iHotIndex, &rcItem))
                    InvalidateRect(&rcItem);
            }
        }
    }
    if (!bDefaultDone)
        Default();
    // Just the columns to the right of the resized one are fitted, so the width the user chose
    // stays.
    if (bResized && m_nAutoSize)
        AutoSizeItemsImpl(m_iHotIndex);
    m_bResizing = FALSE;
}

void CFlatHeaderCtrl::OnCancelMode()
{
    CHeaderCtrl::OnCancelMode();
    if (m_bResizing) {
        // A cancelled resize must not leave the cursor trapped.
        ::ClipCursor(nullptr);
        m_bResizing = FALSE;
    }
    m_bTracking = FALSE;
    if (m_bDragging) {
        // With the button flag gone the column is no longer drawn as pressed, and further moves do
        // not start the drag anew. The owner gets no HDN_ENDDRAG.
        m_nClickFlags = 0;
        EndDrag();
    }
}

// ---- Messages of the system header ----------------------------------------------

LRESULT CFlatHeaderCtrl::OnInsertItem(WPARAM wParam, LPARAM)
{
    // An index past the end means appending, so the record is placed at the end too.
    const INT_PTR iIndex = std::min<INT_PTR>(static_cast<INT_PTR>(wParam), m_arrayHdrItemEx.GetSize());
    bool bInserted = false;
    try {
        _HDITEMEX ex;
        m_arrayHdrItemEx.InsertAt(iIndex, ex);
        bInserted = true;
    } catch (CMemoryException* e) {
        // Without memory for the record the item is still inserted. GetItemEx then returns FALSE
        // for an index without a record, and the hit test treats it as resizable.
        e->Delete();
    }
    const LRESULT result = Default();
    // The record went in ahead of the item, so a refused insert has to take it out again to keep
    // both in step.
    if (result < 0 && bInserted)
        m_arrayHdrItemEx.RemoveAt(iIndex);
    return result;
}

LRESULT CFlatHeaderCtrl::OnDeleteItem(WPARAM wParam, LPARAM)
{
    // Checked before anything is removed, so a bad index changes neither the records nor the
    // system header.
    if (static_cast<INT_PTR>(wParam) >= m_arrayHdrItemEx.GetSize())
        AfxThrowInvalidArgException();
    m_arrayHdrItemEx.RemoveAt(static_cast<INT_PTR>(wParam));
    return Default();
}

LRESULT CFlatHeaderCtrl::OnSetImageList(WPARAM, LPARAM lParam)
{
    IMAGEINFO info = {};
    HIMAGELIST hImages = reinterpret_cast<HIMAGELIST>(lParam);
    // The first image gives the size for the whole list. For a null list, or one without images,
    // the former size stays.
    if (hImages && ImageList_GetImageInfo(hImages, 0, &info)) {
        m_sizeImage.cx = info.rcImage.right - info.rcImage.left;
        m_sizeImage.cy = info.rcImage.bottom - info.rcImage.top;
    }
    return Default();
}

// Takes either a screen point or, with wParam 0, a divider position, keeps it in m_iHotDivider and
// moves the marker there. OnMouseMove and EndDrag call it directly with a position, and
// OnLButtonUp drops the column at the stored one.
LRESULT CFlatHeaderCtrl::OnSetHotDivider(WPARAM wParam, LPARAM lParam)
{
    int iDivider;
    if (wParam) {
        // The point is a screen point with signed coordinates.
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ScreenToClient(&pt);
        HDHITTESTINFO ht = {};
        ht.pt = pt;
        const int iItem = HitTest(&ht);
        iDivider = -1;
        if (iItem >= 0) {
            CRect rc;
            GetItemRect(iItem, &rc);
            iDivider = flatheader::DropPositionOver(OrderOf(iItem), rc.left, rc.right, pt.x);
        }
    } else {
        iDivider = static_cast<int>(lParam);
    }
    m_iHotDivider = iDivider;

    const int nItems = GetItemCount();
    // A position outside 0 to the number of items hides the marker by destroying it; the next good
    // position makes a new one.
    if (iDivider < 0 || iDivider > nItems) {
        if (m_pDropWnd) {
            m_pDropWnd->DestroyWindow();
            m_pDropWnd = nullptr;
        }
        return iDivider;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!m_pDropWnd) {
        m_pDropWnd = new CFHDropWnd(m_crHotDivider);
        if (!m_pDropWnd->Create(rcClient.Height())) {
            delete m_pDropWnd;
            m_pDropWnd = nullptr;
            return iDivider;
        }
    }
    CPoint pt(0, rcClient.Height() / 2);
    CRect rcItem;
    if (iDivider < nItems) {
        GetItemRect(OrderToIndex(iDivider), &rcItem);
        // One pixel left of the column is the dark line of the separator, so the arrows point at
        // the gap itself.
        pt.x = rcItem.left - 1;
    } else if (nItems > 0) {
        GetItemRect(OrderToIndex(nItems - 1), &rcItem);
        // Behind the last column there is no next one to measure from, so its right edge is used.
        pt.x = rcItem.right;
    }
    ClientToScreen(&pt);
    // Centres the marker on the point. For a header of 20 pixels the marker is 40 high and starts
    // 10 above it, so the arrow tips end just outside the header's edges.
    m_pDropWnd->SetWindowPos(&wndTop, pt.x - kMarkerWidth / 2, pt.y - m_pDropWnd->GetMarkerHeight() / 2, 0, 0,
                             SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return iDivider;
}

LRESULT CFlatHeaderCtrl::OnLayout(WPARAM, LPARAM lParam)
{
    auto* pLayout = reinterpret_cast<HDLAYOUT*>(lParam);
    // The rectangle has to be widened before the system header computes its place from it.
    if (m_bStaticBorder && pLayout && pLayout->prc)
        pLayout->prc->right += 2 * ::GetSystemMetrics(SM_CXBORDER);
    const LRESULT result = Default();
    // The fixed height replaces the computed one, so it has to be set after Default has filled the
    // position.
    if (m_iHeight > 0 && pLayout && pLayout->pwpos)
        pLayout->pwpos->cy = m_iHeight;
    // During a resize the widths belong to the user; OnLButtonUp fits the others when it is over.
    if (m_nAutoSize && !m_bResizing)
        AutoSizeItemsImpl(-1);
    return result;
}

// Fits columns to the parent's width: all of them for -1, otherwise those to the right of iItem in
// display order.
void CFlatHeaderCtrl::AutoSizeItemsImpl(int iItem)
{
    // Setting widths makes the owner lay out again; that layout must not
    // start another round.
    if (m_bAutoSizing || !m_hWnd)
        return;
    const int nItems = GetItemCount();
    if (nItems == 0)
        return;
    int iOrder = -1;
    if (iItem >= 0) {
        iOrder = OrderOf(iItem);
        // Nothing stands to the right of the last column, so all columns are fitted instead.
        if (iOrder == nItems - 1) {
            iItem = -1;
            iOrder = -1;
        }
    }
    std::vector<structFHAutoSize> columns;
    int nSumMin = 0;
    for (int o = iOrder + 1; o < nItems; ++o) {
        structFHAutoSize c;
        c.iItem = OrderToIndex(o);
        HDITEM hdi = {};
        hdi.mask = HDI_WIDTH;
        GetItem(c.iItem, &hdi);
        c.iWidth = hdi.cxy;
        _HDITEMEX ex;
        // For a locked column GetItemEx gives its width as both limits, so it keeps that width and
        // counts in full in the sum of the minimums.
        if (GetItemEx(c.iItem, &ex)) {
            c.iMinWidth = ex.nMinWidth;
            c.iMaxWidth = ex.nMaxWidth;
        }
        nSumMin += c.iMinWidth;
        columns.push_back(c);
    }
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    CRect rcParent;
    pParent->GetClientRect(&rcParent);
    int iItemRight = 0;
    if (iItem >= 0) {
        CRect rcItem;
        GetItemRect(iItem, &rcItem);
        iItemRight = rcItem.right;
    }
    // A negative result leaves the widths alone, as does a parent without width, for example a
    // minimised one.
    const int nAvail = flatheader::AutoSizeAvailable(rcParent.Width(), nSumMin, iItemRight);
    if (nAvail < 0 || rcParent.Width() <= 0)
        return;
    flatheader::DistributeAutoSize(columns, nAvail);
    // The columns were all read before the first SetItem, so the messages it causes cannot disturb
    // the calculation.
    m_bAutoSizing = TRUE;
    for (const structFHAutoSize& c : columns) {
        HDITEM hdi = {};
        hdi.mask = HDI_WIDTH;
        hdi.cxy = c.iWidth;
        SetItem(c.iItem, &hdi);
    }
    m_bAutoSizing = FALSE;
}

// ---- Tips ------------------------------------------------------------------------

INT_PTR CFlatHeaderCtrl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // Tools registered with the base class come before the header's own column tips.
    const INT_PTR iHit = CHeaderCtrl::OnToolHitTest(point, pTI);
    if (iHit != -1)
        return iHit;
    HDHITTESTINFO ht = {};
    ht.pt = point;
    const int iItem = const_cast<CFlatHeaderCtrl*>(this)->HitTest(&ht);
    if (iItem < 0)
        return -1;
    if (pTI) {
        pTI->cbSize = sizeof(TOOLINFO);
        pTI->uFlags = kToolFlag;
        pTI->hwnd = m_hWnd;
        // The columns share one tool ID, so OnNotify finds the text through the hot item.
        pTI->uId = kFlatHeaderToolId;
        const_cast<CFlatHeaderCtrl*>(this)->GetItemRect(iItem, &pTI->rect);
        pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    // The item index serves as the hit code, so moving to another column counts as a new tool and
    // the tip changes.
    return iItem;
}

BOOL CFlatHeaderCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    if ((pHdr->code == TTN_NEEDTEXTA || pHdr->code == TTN_NEEDTEXTW) && pHdr->idFrom == kFlatHeaderToolId &&
        m_iHotIndex >= 0 && m_iHotIndex < m_arrayHdrItemEx.GetSize()) {
        const CString& strTip = m_arrayHdrItemEx[m_iHotIndex].strTipText;
        // A column without tip text goes on to the base class like other notifications.
        if (!strTip.IsEmpty()) {
            if (pHdr->code == TTN_NEEDTEXTA) {
                auto* pTTT = reinterpret_cast<NMTTDISPINFOA*>(pHdr);
                // The buffer in the structure holds 80 characters, so a longer tip is cut to 79
                // and the closing zero.
                lstrcpynA(pTTT->szText, strTip.GetString(), 80);
                pTTT->lpszText = pTTT->szText;
            } else {
                auto* pTTT = reinterpret_cast<NMTTDISPINFOW*>(pHdr);
                char szCut[80];
                lstrcpynA(szCut, strTip.GetString(), 80);
                // The text was cut to 79 bytes first, so the wide result fits into 80 characters
                // with its closing zero. If the conversion fails the tip is empty.
                if (::MultiByteToWideChar(CP_THREAD_ACP, 0, szCut, -1, pTTT->szText, 80) <= 0)
                    pTTT->szText[0] = L'\0';
                pTTT->lpszText = pTTT->szText;
            }
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CHeaderCtrl::OnNotify(wParam, lParam, pResult);
}

}  // namespace mfc
