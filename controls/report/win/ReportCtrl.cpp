// The report control's window: creation, styles, fonts, layout and scroll
// bars, the parent notifications, and the model's hooks.
#include "lmshell/ReportCtrl.h"

#include "WindowClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mfc {

namespace {

// The constructor registers this class and Create uses the same name, so constructing the object
// makes the class available before its window is created.
constexpr char kReportClass[] = "ListViewCtrlClass-9B3D35D8-5AC5-42b7-B92D-9D9166E40B6C";
// Header styles of the report's header: CCS_TOP, HDS_BUTTONS, HDS_DRAGDROP,
// HDS_FULLDRAG.
constexpr DWORD kHeaderStyles = 0xC3;

CRect ToRect(const RvRect& rc)
{
    return CRect(rc.left, rc.top, rc.right, rc.bottom);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// The header as the model sees it

int CReportHeaderModel::GetItemCount() const
{
    // The model may ask before the header window exists. Such calls report an empty header, and
    // the insert, delete and set methods report failure instead of sending messages to a null
    // window.
    return m_pHeader->m_hWnd ? m_pHeader->GetItemCount() : 0;
}

// Inserts an item and returns its index, or -1 without a header window. The text is copied into a
// writable, terminated buffer because HDITEM takes a non-const pointer. Image and text are passed
// only when nFormat has the matching flag. The order is clamped to the present count: with 3
// items, a wanted order of 7 becomes 3 and -1 becomes 0.
int CReportHeaderModel::InsertItem(int index, const ReportHeaderItem& item)
{
    if (!m_pHeader->m_hWnd)
        return -1;
    std::vector<char> text(item.strText.begin(), item.strText.end());
    text.push_back('\0');
    HDITEM hdi = {};
    hdi.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_ORDER;
    hdi.cxy = item.iWidth;
    hdi.fmt = static_cast<int>(item.nFormat);
    hdi.lParam = item.lParam;
    hdi.iOrder = item.iOrder;
    if (item.nFormat & HDF_IMAGE) {
        hdi.mask |= HDI_IMAGE;
        hdi.iImage = item.iImage;
    }
    if (item.nFormat & HDF_STRING) {
        hdi.mask |= HDI_TEXT;
        hdi.pszText = text.data();
        hdi.cchTextMax = static_cast<int>(text.size());
    }
    // The order asked for must exist when the item is inserted.
    hdi.iOrder = std::max(0, std::min(item.iOrder, m_pHeader->GetItemCount()));
    return m_pHeader->InsertItem(index, &hdi);
}

bool CReportHeaderModel::DeleteItem(int index)
{
    return m_pHeader->m_hWnd && m_pHeader->DeleteItem(index);
}

// Fills in width, format, lParam and order only; the caller's text and image members stay as they
// were. On failure the item is not changed at all.
bool CReportHeaderModel::GetItem(int index, ReportHeaderItem& item) const
{
    if (!m_pHeader->m_hWnd || index < 0 || index >= m_pHeader->GetItemCount())
        return false;
    HDITEM hdi = {};
    hdi.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_ORDER;
    if (!m_pHeader->GetItem(index, &hdi))
        return false;
    item.iWidth = hdi.cxy;
    item.nFormat = static_cast<unsigned>(hdi.fmt);
    item.lParam = hdi.lParam;
    item.iOrder = hdi.iOrder;
    return true;
}

bool CReportHeaderModel::SetItemWidth(int index, int width)
{
    HDITEM hdi = {};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = width;
    return m_pHeader->m_hWnd && m_pHeader->SetItem(index, &hdi);
}

bool CReportHeaderModel::SetItemLParam(int index, RvLParam lParam)
{
    HDITEM hdi = {};
    hdi.mask = HDI_LPARAM;
    hdi.lParam = lParam;
    return m_pHeader->m_hWnd && m_pHeader->SetItem(index, &hdi);
}

// An empty result stands for no header, no items or a failed query, so callers must check the size
// before indexing by column.
std::vector<int> CReportHeaderModel::GetOrderArray() const
{
    const int n = GetItemCount();
    std::vector<int> order(static_cast<size_t>(n));
    if (n > 0 && !m_pHeader->GetOrderArray(order.data(), n))
        order.clear();
    return order;
}

bool CReportHeaderModel::SetItemEx(int index, const ReportHeaderItemEx& ex)
{
    if (!m_pHeader->m_hWnd)
        return false;
    _HDITEMEX hdex;
    hdex.uExStyle = ex.uExStyle;
    hdex.nMinWidth = ex.nMinWidth;
    hdex.nMaxWidth = ex.nMaxWidth;
    hdex.strTipText = ex.strTipText.c_str();
    return m_pHeader->SetItemEx(index, &hdex) != FALSE;
}

int CReportHeaderModel::GetSortColumn(bool* pbAscending) const
{
    BOOL bAscending = FALSE;
    const int iColumn = m_pHeader->GetSortColumn(&bAscending);
    if (pbAscending)
        *pbAscending = bAscending != FALSE;
    return iColumn;
}

void CReportHeaderModel::SetSortColumn(int index, bool bAscending)
{
    m_pHeader->SetSortColumn(index, bAscending);
}

/////////////////////////////////////////////////////////////////////////////
// CReportCtrl: creation and style

IMPLEMENT_DYNCREATE(CReportCtrl, CWnd)

BEGIN_MESSAGE_MAP(CReportCtrl, CWnd)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETTINGCHANGE()
    ON_NOTIFY(HDN_ITEMCHANGEDA, 0, &CReportCtrl::OnHdnItemChanged)
    ON_NOTIFY(HDN_ITEMCLICKA, 0, &CReportCtrl::OnHdnItemClick)
    ON_NOTIFY(HDN_BEGINDRAG, 0, &CReportCtrl::OnHdnBeginDrag)
    ON_NOTIFY(HDN_ENDDRAG, 0, &CReportCtrl::OnHdnEndDrag)
    ON_NOTIFY(HDN_DIVIDERDBLCLICKA, 0, &CReportCtrl::OnHdnDividerDblClick)
    ON_NOTIFY(RVN_ENDITEMEDIT, 0, &CReportCtrl::OnRvnEndItemEdit)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_MOUSEWHEEL()
    ON_WM_CHAR()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_WINDOWPOSCHANGING()
    ON_MESSAGE(WM_SETFONT, &CReportCtrl::OnSetFont)
    ON_MESSAGE(WM_GETFONT, &CReportCtrl::OnGetFont)
END_MESSAGE_MAP()

CReportCtrl::CReportCtrl() : m_headerModel(&m_wndHeader)
{
    // The class has to be registered before any window of it is created, and a dialog template may
    // create one without going through Create. The redraw styles repaint the whole control when
    // its size changes, and CS_DBLCLKS is what makes double-click messages arrive.
    detail::RegisterWindowClassOnce(kReportClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                    reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Both fonts start from the stock GUI font, differing only in weight, so text can be measured
    // before any WM_SETFONT arrives.
    LOGFONTA lf = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_font.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(&lf);
    m_nWheelLines = GetMouseScrollLines();
    GetSysColors();
}

CReportCtrl::~CReportCtrl()
{
    // The child windows are member or referenced objects of the control, so any that still exist
    // are destroyed here while their C++ objects are valid.
    if (m_pEditWnd && ::IsWindow(m_pEditWnd->m_hWnd))
        m_pEditWnd->DestroyWindow();
    if (m_wndTip.m_hWnd)
        m_wndTip.DestroyWindow();
    if (m_wndHeader.m_hWnd)
        m_wndHeader.DestroyWindow();
}

BOOL CReportCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // CWnd::Create calls PreSubclassWindow while the window is still being built. The flag keeps
    // that call from creating the child windows too early; the private Create does it below, after
    // the window is complete.
    m_bCreating = TRUE;
    const BOOL bCreated = CWnd::Create(kReportClass, nullptr, dwStyle, rect, pParentWnd, nID, pContext);
    m_bCreating = FALSE;
    if (!bCreated)
        return FALSE;
    return Create();
}

void CReportCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // A control of a dialog template creates its parts here; one created by
    // Create does it when its window is complete.
    if (!m_bCreating && !Create())
        AfxThrowMemoryException();
}

// Builds the parts of a window that already exists: header, tip, fonts, style copy and first
// layout. Both creation paths end here. A header or tip that already has a window is kept, so a
// repeated call makes no second one. FALSE means that a child window could not be created.
BOOL CReportCtrl::Create()
{
    if (!m_wndHeader.m_hWnd &&
        !m_wndHeader.Create(WS_CHILD | WS_VISIBLE | kHeaderStyles, CRect(0, 0, 0, 0), this, 0))
        return FALSE;
    if (!m_wndTip.m_hWnd && !m_wndTip.Create(this))
        return FALSE;
    CWnd* pParent = GetParent();
    // A parent that uses the system font answers null, and then the fonts made in the constructor
    // stay.
    HFONT hFont = pParent ? reinterpret_cast<HFONT>(pParent->SendMessage(WM_GETFONT)) : nullptr;
    if (hFont)
        ApplyFont(hFont);
    m_wndHeader.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
    SetHeader(&m_headerModel);
    // Layout reads the header and edit row bits from the style copy, so the copy must be set
    // before the layout below.
    SetStyleCopy(CWnd::GetStyle());
    CRect rc;
    GetClientRect(&rc);
    Layout(rc.Width(), rc.Height());
    GetSysColors();
    return TRUE;
}

DWORD CReportCtrl::GetStyle() const
{
    // The low 16 bits, which hold the control's own styles, come from the copy alone, while the
    // window adds its high 16 bits. A live style of 0x50010003 therefore contributes 0x50010000.
    return GetStyleCopy() | (CWnd::GetStyle() & 0xFFFF0000);
}

BOOL CReportCtrl::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // An open edit is closed with its text kept before the change, since the new style may move or
    // remove the cell under it.
    EndEditKeepText();
    // The old value must be read before the window style changes, so that ApplyStyleChange can
    // compare the two.
    const DWORD dwOld = GetStyleCopy();
    CWnd::ModifyStyle(dwRemove, dwAdd, nFlags);
    ApplyStyleChange(dwOld, CWnd::GetStyle());
    return TRUE;
}

void CReportCtrl::SetItemHeight(int nHeight)
{
    CReportModel::SetItemHeight(nHeight);
}

// Turning redraw on repaints the whole control at once, which covers everything changed while it
// was off. The flag is kept as well because OnSetFont skips its layout while redraw is off.
void CReportCtrl::SetRedraw(BOOL bRedraw)
{
    SendMessage(WM_SETREDRAW, bRedraw);
    m_bRedraw = bRedraw != FALSE;
    if (m_bRedraw) {
        Invalidate();
        UpdateWindow();
    }
}

CString CReportCtrl::GetItemText(int iItem, int iSubItem)
{
    // Text passes through a fixed buffer that starts empty, so the result is an empty string when
    // the model writes nothing.
    char szText[kItemTextBuffer] = "";
    CReportModel::GetItemText(iItem, iSubItem, szText, kItemTextBuffer);
    return CString(szText);
}

BOOL CReportCtrl::SetItemRowArray(CArray<int, int>& arrayRows)
{
    std::vector<int> rows(static_cast<size_t>(arrayRows.GetSize()));
    for (INT_PTR i = 0; i < arrayRows.GetSize(); ++i)
        rows[static_cast<size_t>(i)] = arrayRows[i];
    return CReportModel::SetItemRowArray(rows);
}

void CReportCtrl::GetItemRowArray(CArray<int, int>& arrayRows) const
{
    const std::vector<int>& rows = CReportModel::GetItemRowArray();
    arrayRows.SetSize(static_cast<INT_PTR>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        arrayRows[static_cast<INT_PTR>(i)] = rows[i];
}

CReportHeaderCtrl* CReportCtrl::GetHeaderCtrl()
{
    // Callers get null until the header window exists, although the member object is always there.
    return m_wndHeader.m_hWnd ? &m_wndHeader : nullptr;
}

// ---- Fonts and metrics ------------------------------------------------------------

void CReportCtrl::ApplyFont(HFONT hFont)
{
    LOGFONTA lf = {};
    // A null or invalid font handle leaves the present fonts and row height as they are.
    if (!hFont || !::GetObjectA(hFont, sizeof lf, &lf))
        return;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fontBold.DeleteObject();
    m_fontBold.CreateFontIndirect(&lf);

    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&m_font);
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(pOld);
    // Row height is the text line plus 2 pixels, 1 more for the horizontal grid, and at least the
    // image height plus 1. With a line of 13 pixels, the grid on and images 16 high, 13 + 2 + 1
    // gives 16, the image raises it to 17, and the check box becomes 15 by 15.
    int iHeight = tm.tmHeight + tm.tmExternalLeading + 2;
    if (GetStyleCopy() & RVS_SHOWHGRID)
        iHeight += 1;
    if (m_pImageList)
        iHeight = std::max(iHeight, m_cyImage + 1);
    m_iItemHeight = iHeight;
    m_cxCheck = iHeight - 2;
    m_cyCheck = iHeight - 2;
}

LRESULT CReportCtrl::OnSetFont(WPARAM wParam, LPARAM)
{
    // The default handling runs first. ApplyFont then copies the font's description into m_font,
    // so the caller remains the owner of the handle it sent.
    Default();
    ApplyFont(reinterpret_cast<HFONT>(wParam));
    if (m_bRedraw && m_hWnd) {
        CRect rc;
        GetClientRect(&rc);
        Layout(rc.Width(), rc.Height());
    }
    return 0;
}

LRESULT CReportCtrl::OnGetFont(WPARAM, LPARAM)
{
    // This is the control's own copy, so the handle differs from the one passed to WM_SETFONT.
    return reinterpret_cast<LRESULT>(m_font.GetSafeHandle());
}

// Only the pointers are stored, so both lists must outlive their use by the control. Either may be
// null. Both are queried before any member changes, so a failure leaves the old lists in place; an
// empty list fails too, because image 0 supplies the size.
BOOL CReportCtrl::SetImageList(CImageList* pImageList, CImageList* pCheckList)
{
    IMAGEINFO info = {};
    if (pImageList && !pImageList->GetImageInfo(0, &info))
        return FALSE;
    const int cxImage = info.rcImage.right - info.rcImage.left;
    const int cyImage = info.rcImage.bottom - info.rcImage.top;
    IMAGEINFO check = {};
    if (pCheckList && !pCheckList->GetImageInfo(0, &check))
        return FALSE;
    m_pImageList = pImageList;
    m_pCheckList = pCheckList;
    if (m_wndHeader.m_hWnd)
        m_wndHeader.SetImageList(pImageList);
    m_cxImage = pImageList ? cxImage : 0;
    m_cyImage = pImageList ? cyImage : 0;
    if (pCheckList) {
        m_cxCheck = check.rcImage.right - check.rcImage.left;
        m_cyCheck = check.rcImage.bottom - check.rcImage.top;
    }
    // The height can only grow here: from 15, images 16 high give 17, and check images 18 high
    // then give 19.
    int iHeight = m_iItemHeight;
    if (pImageList)
        iHeight = std::max(iHeight, m_cyImage + 1);
    if (pCheckList)
        iHeight = std::max(iHeight, m_cyCheck + 1);
    m_iItemHeight = iHeight;
    OnLayoutChanged();
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

int CReportCtrl::PreviewHeight(CFont* pFont, UINT nLines)
{
    // Without a window the screen's device context stands in, so heights can be estimated before
    // creation.
    CDC* pDC = m_hWnd ? GetDC() : nullptr;
    CClientDC screen(nullptr);
    CDC* pUse = pDC ? pDC : &screen;
    if (!pUse->GetSafeHdc())
        return -1;
    CFont* pOld = pUse->SelectObject(pFont ? pFont : &m_font);
    TEXTMETRIC tm = {};
    pUse->GetTextMetrics(&tm);
    pUse->SelectObject(pOld);
    if (pDC)
        ReleaseDC(pDC);
    // Plain text height without the padding that ApplyFont adds to a row; two lines of 13 pixels
    // give 26.
    return static_cast<int>(nLines) * (tm.tmHeight + tm.tmExternalLeading);
}

int CReportCtrl::PreviewHeight(CFont* pFont, LPCTSTR lpszText, LPRECT lpRect)
{
    CClientDC dc(m_hWnd ? this : nullptr);
    if (!dc.GetSafeHdc())
        return -1;
    CRect rc = lpRect ? CRect(lpRect) : CRect(0, 0, GetTotalWidth(), 0);
    // DT_CALCRECT with word breaking keeps the width and moves the bottom edge, so the rectangle
    // starts with no height and ends up exactly as high as the wrapped text. Without a caller's
    // rectangle, the width is the total width of the columns.
    rc.bottom = rc.top;
    CFont* pOld = dc.SelectObject(pFont ? pFont : &m_font);
    dc.DrawText(lpszText ? lpszText : "", -1, &rc, DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_WORDBREAK);
    dc.SelectObject(pOld);
    return rc.Height();
}

// Measurement hook for the model. It must use the same two fonts as the drawing, or fitted column
// widths would not match the text.
int CReportCtrl::MeasureText(const std::string& strText, bool bBold)
{
    CClientDC dc(m_hWnd ? this : nullptr);
    CFont* pOld = dc.SelectObject(bBold ? &m_fontBold : &m_font);
    const int cx = dc.GetTextExtent(strText.c_str(), static_cast<int>(strText.size())).cx;
    dc.SelectObject(pOld);
    return cx;
}

BOOL CReportCtrl::GetItemRect(int iItem, int iSubItem, LPRECT lpRect, UINT nCode)
{
    // The model works in its own rectangle type. The caller's rectangle is written only on
    // success.
    RvRect rc;
    if (!lpRect || !CReportModel::GetItemRect(iItem, iSubItem, &rc, nCode))
        return FALSE;
    *lpRect = ToRect(rc);
    return TRUE;
}

BOOL CReportCtrl::GetRowRect(int iRow, int iColumn, LPRECT lpRect, UINT nCode)
{
    RvRect rc;
    if (!lpRect || !CReportModel::GetRowRect(iRow, iColumn, &rc, nCode))
        return FALSE;
    *lpRect = ToRect(rc);
    return TRUE;
}

BOOL CReportCtrl::MeasureItem(int iItem, int iSubItem, LPRECT lpRect, BOOL bTextOnly)
{
    RvRect rc;
    if (!lpRect || !CReportModel::MeasureItem(iItem, iSubItem, &rc, bTextOnly != FALSE))
        return FALSE;
    *lpRect = ToRect(rc);
    return TRUE;
}

int CReportCtrl::HitTest(_RVHITTESTINFO* lpHitTestInfo)
{
    // The caller supplies the point, and every other field is overwritten with the model's answer,
    // also when nothing was hit. The pointer must not be null.
    RvHitTest hit;
    hit.point = RvPoint{lpHitTestInfo->point.x, lpHitTestInfo->point.y};
    const int iItem = CReportModel::HitTest(&hit);
    lpHitTestInfo->nFlags = hit.nFlags;
    lpHitTestInfo->hItem = hit.hItem;
    lpHitTestInfo->iItem = hit.iItem;
    lpHitTestInfo->iSubItem = hit.iSubItem;
    lpHitTestInfo->iRow = hit.iRow;
    lpHitTestInfo->iColumn = hit.iColumn;
    lpHitTestInfo->rect = ToRect(hit.rect);
    return iItem;
}

BOOL CReportCtrl::SetSelection(int iSubItem, CString& strPattern, BOOL bKeep)
{
    return CReportModel::SetSelection(iSubItem, std::string(strPattern.GetString()), bKeep != FALSE);
}

// ---- Colours, palette and background ------------------------------------------------

void CReportCtrl::GetSysColors()
{
    // Entry i of this table becomes colour i of m_crColors, so the two orders must stay in step.
    // Running this again, as OnSysColorChange does, replaces all twelve colours with the system's.
    static const int kSystem[12] = {COLOR_WINDOW,     COLOR_HIGHLIGHT,  COLOR_BTNFACE,   COLOR_WINDOWTEXT,
                                    COLOR_HIGHLIGHTTEXT, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNFACE,
                                    COLOR_3DLIGHT,    COLOR_BTNSHADOW,  COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW};
    for (int i = 0; i < 12; ++i)
        m_crColors[i] = ::GetSysColor(kSystem[i]);
}

void CReportCtrl::OnColorTableChanged()
{
    CreatePalette();
}

// Builds one palette from the control's colours followed by those of the background bitmap, and
// must run again whenever either changes. The old palette is dropped first, so with no colours at
// all the control ends up without one.
void CReportCtrl::CreatePalette()
{
    m_palette.DeleteObject();
    const int a = GetColorCount();
    int b = 0;
    DIBSECTION ds = {};
    const bool bBitmap = m_bitmap.GetSafeHandle() && ::GetObjectA(m_bitmap.GetSafeHandle(), sizeof ds, &ds);
    if (bBitmap) {
        b = static_cast<int>(ds.dsBmih.biClrUsed);
        // A zero biClrUsed means the full table for the bit depth: 4 bits give 16 colours and 8
        // bits give 256. Bitmaps of 24 bits or more have no table, and the large number sends them
        // to the halftone branch.
        if (b == 0)
            b = ds.dsBmih.biBitCount >= 24 ? 1 << 24 : 1 << ds.dsBmih.biBitCount;
    }
    if (a + b == 0)
        return;
    // A combined palette holds at most 256 entries. An 8-bit bitmap with a full table already
    // fills it, so a single colour of the control's own leads to the halftone palette.
    if (a + b > 256) {
        CClientDC dc(nullptr);
        HPALETTE hPalette = ::CreateHalftonePalette(dc.GetSafeHdc());
        if (hPalette)
            m_palette.Attach(hPalette);
        return;
    }
    // LOGPALETTE already contains one entry, so the buffer has room for one more than needed. It
    // is zero-filled, which leaves entries that are never written black.
    std::vector<char> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(a + b));
    auto* pLog = reinterpret_cast<LOGPALETTE*>(buffer.data());
    pLog->palVersion = 0x300;
    pLog->palNumEntries = static_cast<WORD>(a + b);
    for (int i = 0; i < a; ++i) {
        const COLORREF cr = GetColor(i);
        pLog->palPalEntry[i] = {GetRValue(cr), GetGValue(cr), GetBValue(cr), 0};
    }
    if (b > 0) {
        CClientDC screen(nullptr);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* pOld = dc.SelectObject(&m_bitmap);
        std::vector<RGBQUAD> colors(static_cast<size_t>(b));
        // The colour table can only be read while the DIB section is selected into a device
        // context. The call may return fewer than b colours, so the loop below runs to n.
        const UINT n = ::GetDIBColorTable(dc.GetSafeHdc(), 0, static_cast<UINT>(b), colors.data());
        dc.SelectObject(pOld);
        for (UINT i = 0; i < n; ++i)
            pLog->palPalEntry[a + static_cast<int>(i)] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    }
    m_palette.CreatePalette(pLog);
}

BOOL CReportCtrl::SetBkImage(UINT nResourceId)
{
    return SetBkImage(MAKEINTRESOURCE(nResourceId));
}

BOOL CReportCtrl::SetBkImage(LPCTSTR lpszResource)
{
    // The old image goes before the new one is loaded, so a failed load returns FALSE and leaves
    // the control without a background. The palette is rebuilt in both cases.
    m_bitmap.DeleteObject();
    m_sizeBitmap = {0, 0};
    // A DIB section is requested because CreatePalette reads the colour table from the bitmap.
    HBITMAP hBitmap = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetInstanceHandle(), lpszResource, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BOOL bResult = FALSE;
    if (hBitmap) {
        m_bitmap.Attach(hBitmap);
        BITMAP bm = {};
        m_bitmap.GetObject(sizeof bm, &bm);
        m_sizeBitmap = {bm.bmWidth, bm.bmHeight};
        bResult = TRUE;
    }
    CreatePalette();
    if (m_hWnd)
        Invalidate();
    return bResult;
}

void CReportCtrl::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    GetSysColors();
    Invalidate();
}

// Reads the user's wheel setting from the registry and falls back to 3 lines when the value is
// missing or is not a string.
UINT CReportCtrl::GetMouseScrollLines()
{
    HKEY hKey = nullptr;
    UINT nLines = 3;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &hKey) == ERROR_SUCCESS) {
        char szValue[129] = "";
        DWORD cb = 128;
        DWORD type = 0;
        if (::RegQueryValueExA(hKey, "WheelScrollLines", nullptr, &type, reinterpret_cast<BYTE*>(szValue), &cb) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            // Registry strings need not be terminated. The query may fill 128 bytes, and the
            // buffer has 129, so index 128 is still inside it.
            szValue[std::min<DWORD>(cb, 128)] = '\0';
            // Text that is not a number gives 0. A stored "-1" wraps to the largest UINT, the
            // value Windows uses for scrolling by pages.
            nLines = static_cast<UINT>(std::strtoul(szValue, nullptr, 10));
        }
        ::RegCloseKey(hKey);
    }
    return nLines;
}

void CReportCtrl::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    CWnd::OnSettingChange(uFlags, lpszSection);
    // Read again on any setting change, because the wheel handler uses the cached number.
    m_nWheelLines = GetMouseScrollLines();
}

BOOL CReportCtrl::OnQueryNewPalette()
{
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CReportCtrl::OnPaletteChanged(CWnd* pFocusWnd)
{
    CWnd::OnPaletteChanged(pFocusWnd);
    // Realizing a palette in this window also sends this message, and repainting in answer to that
    // could start an endless round of palette changes.
    if (pFocusWnd != this)
        Invalidate();
}

// ---- Layout and scrolling -------------------------------------------------------------

void CReportCtrl::Layout(int cx, int cy)
{
    // Divides the client area from top to bottom into header, optional edit row and items. For a
    // client area 300 by 200 with a header of 20, rows of 17 and a separator of 6, the edit row
    // spans 20 to 43 and the items 43 to 200.
    RvRect rcItems{0, 0, cx, cy};
    RvRect rcHeader{0, 0, cx, 0};
    RvRect rcEdit{0, 0, cx, 0};
    const int nSeparator = 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
    if (m_wndHeader.m_hWnd) {
        HideTip();
        RECT rc = {0, 0, cx, cy};
        WINDOWPOS wp = {};
        HDLAYOUT hdl = {&rc, &wp};
        // The header control calculates its place and writes it to wp without moving itself. The
        // actual move happens in ScrollWindow, which also applies the horizontal offset.
        m_wndHeader.Layout(&hdl);
        const int iHeaderHeight = (GetStyleCopy() & RVS_NOHEADER) ? 0 : wp.cy;
        rcHeader = RvRect{wp.x, wp.y, wp.x + wp.cx, wp.y + iHeaderHeight};
        rcItems.top = rcHeader.bottom;
        rcEdit = RvRect{0, rcItems.top, cx, rcItems.top};
        if (GetStyleCopy() & RVS_SHOWEDITROW) {
            rcEdit.bottom = rcEdit.top + m_iItemHeight + nSeparator;
            rcItems.top = rcEdit.bottom;
        }
    }
    // The rectangles must be stored before the two ScrollWindow calls, which read them to size
    // pages and place the header.
    SetLayoutRects(rcHeader, rcEdit, nSeparator, rcItems);
    if (m_hWnd) {
        ScrollWindow(SB_HORZ, GetScrollPosH());
        ScrollWindow(SB_VERT, GetTopIndex());
    }
}

// Brings one scroll bar in line with the model and a wanted position, then invalidates the items.
// No pixels are shifted, unlike the CWnd method of the same name. A vertical call with an empty
// item area does nothing.
void CReportCtrl::ScrollWindow(int nBar, int nPos)
{
    const RvRect& rcItems = GetItemArea();
    if (rcItems.IsEmpty() && nBar == SB_VERT)
        return;
    HideTip();
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (nBar == SB_HORZ) {
        const int iWidth = rcItems.Width();
        const int iTotal = GetTotalWidth();
        si.nMin = 0;
        // Scroll ranges include their last value, hence the minus 1. A total of 500 in a width of
        // 300 gives the range 0 to 499 with page 300, so the farthest position is 200. When
        // everything fits, a range of 0 to 0 removes the bar.
        si.nMax = iTotal > iWidth ? iTotal - 1 : 0;
        si.nPage = static_cast<UINT>(std::max(iWidth, 0));
        si.nPos = nPos;
        SetScrollInfo(SB_HORZ, &si, TRUE);
        // Windows limits the position to the range and page, so the value it settled on is read
        // back instead of trusting nPos.
        m_iHPos = GetScrollPos32(SB_HORZ);
        if (m_wndHeader.m_hWnd) {
            const RvRect& rcHeader = GetHeaderRect();
            const bool bHidden = (GetStyleCopy() & RVS_NOHEADER) != 0;
            // The header is as wide as all columns and is shifted left by the scroll offset, which
            // keeps its items above their columns. Its width never falls below that of the item
            // area.
            m_wndHeader.SetWindowPos(nullptr, -m_iHPos, rcHeader.top, std::max(iTotal, iWidth), rcHeader.Height(),
                                     SWP_NOZORDER | SWP_NOACTIVATE | (bHidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
        }
    } else {
        const int nRows = GetRowCount();
        // The page is the number of rows visible from nPos onward, so it is recalculated for each
        // position. With 100 rows and 10 visible, the range is 0 to 99 and the last top row is 90.
        const int nWhole = GetVisibleRowsOf(nPos);
        si.nMin = 0;
        si.nMax = nWhole < nRows ? nRows - 1 : 0;
        si.nPage = static_cast<UINT>(nWhole);
        si.nPos = nPos;
        SetScrollInfo(SB_VERT, &si, TRUE);
        m_iTopRow = GetScrollPos32(SB_VERT);
    }
    CRect rc = ToRect(GetEditRowRect());
    if (GetStyleCopy() & RVS_SHOWEDITROW)
        InvalidateRect(&rc, FALSE);
    rc = ToRect(rcItems);
    InvalidateRect(&rc, FALSE);
}

int CReportCtrl::GetVisibleRowsOf(int iFirst)
{
    // GetVisibleRows takes the start row by pointer, so it gets a local copy.
    int iStart = iFirst;
    return GetVisibleRows(true, &iStart, nullptr);
}

void CReportCtrl::OnScrollChanged()
{
    // Before creation there are no bars to adjust; Create runs the first layout, which picks up
    // the model's positions.
    if (!m_hWnd)
        return;
    ScrollWindow(SB_HORZ, GetScrollPosH());
    ScrollWindow(SB_VERT, GetTopIndex());
}

void CReportCtrl::OnLayoutChanged()
{
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    Layout(rc.Width(), rc.Height());
}

void CReportCtrl::OnSize(UINT nType, int cx, int cy)
{
    // The edit is closed first, while the cell rectangles still match the place where it was
    // opened.
    EndEditKeepText();
    CWnd::OnSize(nType, cx, cy);
    Layout(cx, cy);
}

// Uses GetScrollInfo because scroll messages carry only 16 bits of position, too few for long
// lists. With bTrack set, the result is the position of a thumb being dragged. A bar that cannot
// be queried gives 0.
int CReportCtrl::GetScrollPos32(int nBar, BOOL bTrack)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = bTrack ? SIF_TRACKPOS : SIF_POS;
    if (!GetScrollInfo(nBar, &si, si.fMask))
        return 0;
    return bTrack ? si.nTrackPos : si.nPos;
}

BOOL CReportCtrl::SetScrollPos32(int nBar, int nPos, BOOL bRedraw)
{
    const int nLast = nBar == SB_VERT ? GetRowCount() - 1 : GetTotalWidth() - 1;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    // Limits the position to the last row or pixel. In an empty list nLast is -1, and the outer
    // max turns that into 0.
    si.nPos = std::max(0, std::min(nPos, nLast));
    SetScrollInfo(nBar, &si, bRedraw);
    return TRUE;
}

void CReportCtrl::OnHScroll(UINT nSBCode, UINT, CScrollBar*)
{
    // The position argument of the message is ignored in favour of the 32-bit track position, and
    // the model decides what each scroll code does.
    CReportModel::OnHScroll(static_cast<int>(nSBCode), GetScrollPos32(SB_HORZ, TRUE));
}

void CReportCtrl::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    CReportModel::OnVScroll(static_cast<int>(nSBCode), GetScrollPos32(SB_VERT, TRUE));
}

BOOL CReportCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    int nCode = 0;
    int nCount = 0;
    // Turns the wheel movement into a scroll code and a repeat count. The steps are then posted as
    // ordinary WM_VSCROLL messages, so wheel and scroll bar share one path through OnVScroll.
    WheelScrollSteps(m_nWheelLines, zDelta, &nCode, &nCount);
    for (int i = 0; i < nCount; ++i)
        PostMessage(WM_VSCROLL, MAKEWPARAM(nCode, 0), 0);
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

void CReportCtrl::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CWnd::OnWindowPosChanging(lpwndpos);
    // Takes away a horizontal bar that the model does not want. Changing the frame raises this
    // message again, but the style bit is cleared by then, so the nested call ends at this test.
    if (!IsHScrollEnabled() && (CWnd::GetStyle() & WS_HSCROLL)) {
        ShowScrollBar(SB_HORZ, FALSE);
        CWnd::ModifyStyle(WS_HSCROLL, 0, SWP_FRAMECHANGED);
    }
}

void CReportCtrl::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
{
    // Reserves room for the sunken edge that OnNcPaint draws. Both handlers test WS_BORDER and
    // must stay in step, or the edge would cover other parts of the window or leave a gap.
    if (CWnd::GetStyle() & WS_BORDER)
        ::InflateRect(&lpncsp->rgrc[0], -::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
    CWnd::OnNcCalcSize(bCalcValidRects, lpncsp);
}

void CReportCtrl::OnNcPaint()
{
    Default();
    if (CWnd::GetStyle() & WS_BORDER) {
        CWindowDC dc(this);
        CRect rc;
        GetWindowRect(&rc);
        // A window device context has its origin at the window's top left corner, so the screen
        // rectangle is moved to 0, 0.
        rc.OffsetRect(-rc.left, -rc.top);
        dc.DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
    }
}

BOOL CReportCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CReportCtrl::OnDestroy()
{
    // Items are deleted while the window still exists, because Notify sends nothing once m_hWnd is
    // null and the parent would miss notifications about them.
    DeleteAllItems();
    CWnd::OnDestroy();
}

// ---- Header notifications -----------------------------------------------------------

void CReportCtrl::OnHdnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pNM = reinterpret_cast<NMHEADER*>(pNMHDR);
    // A notification without item data is treated as a change of width.
    const UINT mask = pNM->pitem ? pNM->pitem->mask : HDI_WIDTH;
    OnHeaderItemChanged(pNM->iItem, (mask & HDI_WIDTH) != 0, (mask & HDI_FORMAT) != 0,
                        m_wndHeader.IsAutoSizing() != FALSE);
    *pResult = 0;
}

void CReportCtrl::OnHdnItemClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnHeaderItemClick(reinterpret_cast<NMHEADER*>(pNMHDR)->iItem);
    *pResult = 0;
}

void CReportCtrl::OnHdnBeginDrag(NMHDR*, LRESULT* pResult)
{
    // The edit is closed before its column can move. The zero result lets the drag go ahead.
    EndEditKeepText();
    *pResult = 0;
}

void CReportCtrl::OnHdnEndDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    // A result of 1 tells the header not to move the item itself, and 0 lets it finish the drop.
    // The model chooses from the item and the drop result.
    auto* pNM = reinterpret_cast<NMHEADER*>(pNMHDR);
    *pResult = OnHeaderEndDrag(pNM->iItem, m_wndHeader.GetDropResult()) ? 1 : 0;
    Invalidate();
}

void CReportCtrl::OnHdnDividerDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnHeaderDividerDblClick(reinterpret_cast<NMHEADER*>(pNMHDR)->iItem);
    *pResult = 0;
}

// ---- Notifications to the parent ------------------------------------------------------

RvLParam CReportCtrl::Notify(_NMREPORTVIEW* lpnmrv)
{
    // Codes that the model has switched off are dropped, and the caller gets 0 just as it does
    // without a parent. Otherwise the parent handles the message before this returns, and its
    // answer is the result.
    if (!IsNotifyEnabled(static_cast<int>(lpnmrv->hdr.code)))
        return 0;
    CWnd* pParent = m_hWnd ? GetParent() : nullptr;
    if (!pParent)
        return 0;
    lpnmrv->hdr.hwndFrom = m_hWnd;
    lpnmrv->hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    return pParent->SendMessage(WM_NOTIFY, lpnmrv->hdr.idFrom, reinterpret_cast<LPARAM>(lpnmrv));
}

RvLParam CReportCtrl::DispatchNotify(RvNotify& n)
{
    // The parent receives a copy, so only its return value gets back to the model; changes it
    // makes to the structure are lost.
    _NMREPORTVIEW nm = {};
    nm.hdr.code = static_cast<UINT>(n.nCode);
    nm.nKeys = n.nKeys;
    nm.point = POINT{n.point.x, n.point.y};
    nm.nFlags = n.nFlags;
    nm.hItem = n.hItem;
    nm.iItem = n.iItem;
    nm.iSubItem = n.iSubItem;
    nm.nState = n.nState;
    nm.lParam = n.lParam;
    return Notify(&nm);
}

// Only fills in the header and does not send. The lParam of a header item holds its subitem
// number, which does not depend on the column's position; an invalid item gives -1.
void CReportCtrl::NotifyHdr(_NMRVHEADER* lpnmrvhdr, UINT nCode, int iHeaderItem)
{
    lpnmrvhdr->hdr.hwndFrom = m_hWnd;
    lpnmrvhdr->hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    lpnmrvhdr->hdr.code = nCode;
    ReportHeaderItem hi;
    lpnmrvhdr->iSubItem = m_headerModel.GetItem(iHeaderItem, hi) ? static_cast<int>(hi.lParam) : -1;
}

// Unlike Notify, this does not consult IsNotifyEnabled, and it takes a subitem number rather than
// a header index.
RvLParam CReportCtrl::DispatchHeaderNotify(int nCode, int iSubItem)
{
    CWnd* pParent = m_hWnd ? GetParent() : nullptr;
    if (!pParent)
        return 0;
    _NMRVHEADER nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = static_cast<UINT>(nCode);
    nm.iSubItem = iSubItem;
    return pParent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Asks the parent for an item's data. The item is copied into the message and copied back
// afterwards, so the parent's changes reach the caller. True means that the question was asked,
// not that the parent filled in anything.
bool CReportCtrl::RequestItemData(_RVITEM& item)
{
    CWnd* pParent = m_hWnd ? GetParent() : nullptr;
    if (!pParent || !IsNotifyEnabled(RVN_ITEMCALLBACK))
        return false;
    _NMRVDISPINFO di = {};
    di.hdr.hwndFrom = m_hWnd;
    di.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    di.hdr.code = static_cast<UINT>(RVN_ITEMCALLBACK);
    di.item = item;
    pParent->SendMessage(WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
    item = di.item;
    return true;
}

// ---- Repainting hooks -----------------------------------------------------------------

void CReportCtrl::RedrawRows(int iFirst, int iLast, bool bUpdate)
{
    if (!m_hWnd)
        return;
    // Equal ends or a last row of -2 mean a single row, where row -1 is the edit row. Any other
    // range repaints the whole item area.
    if (iFirst == iLast || iLast == -2) {
        CRect rc;
        if (iFirst == -1) {
            rc = ToRect(GetEditRowRect());
            InvalidateRect(&rc, FALSE);
        } else if (GetRowRect(iFirst, -1, &rc)) {
            // The row rectangle is widened to the full item area, so the space beside the columns
            // is repainted too.
            rc.bottom = rc.top + GetRowHeight(iFirst);
            rc.left = GetItemArea().left;
            rc.right = GetItemArea().right;
            InvalidateRect(&rc, FALSE);
        }
    } else {
        InvalidateItemArea();
    }
    if (bUpdate)
        UpdateWindow();
}

void CReportCtrl::RedrawItems(int iFirst, int iLast)
{
    // A single item is mapped to its row. For a range the whole area is repainted, since
    // neighbouring items need not be in neighbouring rows.
    if (iFirst == iLast || iLast == -2)
        RedrawRows(GetRowFromItem(iFirst), GetRowFromItem(iFirst));
    else
        InvalidateItemArea();
}

// Covers the edit row as well; while that row is hidden its rectangle has no height, and the
// second call has nothing to do.
void CReportCtrl::InvalidateItemArea()
{
    if (!m_hWnd)
        return;
    CRect rc = ToRect(GetItemArea());
    InvalidateRect(&rc, FALSE);
    rc = ToRect(GetEditRowRect());
    InvalidateRect(&rc, FALSE);
}

void CReportCtrl::UpdateNow()
{
    if (m_hWnd)
        UpdateWindow();
}

void CReportCtrl::HideTip()
{
    if (m_wndTip.m_hWnd)
        m_wndTip.Hide();
}

void CReportCtrl::UpdateChooser()
{
    if (m_pSubItemListCtrl && m_pSubItemListCtrl->m_hWnd)
        m_pSubItemListCtrl->UpdateList();
}

bool CReportCtrl::WriteProfileText(const char* lpszSection, const char* lpszEntry, const std::string& strValue)
{
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->WriteProfileString(lpszSection, lpszEntry, strValue.c_str());
}

// A missing application object and a missing entry both give an empty string, so callers cannot
// tell them apart.
std::string CReportCtrl::ReadProfileText(const char* lpszSection, const char* lpszEntry)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return std::string();
    const CString value = pApp->GetProfileString(lpszSection, lpszEntry, "");
    return std::string(value.GetString(), static_cast<size_t>(value.GetLength()));
}

// Called before operations that move cells, such as resizing, style changes and header drags. It
// does nothing when no edit is open.
void CReportCtrl::EndEditKeepText()
{
    if (IsEditing())
        EndEdit(TRUE, nullptr);
}

// Lets the model report a bad argument as an MFC exception; it does not return to the caller.
void CReportCtrl::RaiseInvalidArgument() const
{
    AfxThrowInvalidArgException();
}

// ---- Column chooser ---------------------------------------------------------------------

BOOL CReportCtrl::SetReportSubItemListCtrl(CReportSubItemListCtrl* pSubItemList)
{
    // The header stops accepting the previous chooser as a drop target before the pointer is
    // replaced. Passing null therefore just detaches it.
    if (m_pSubItemListCtrl && m_wndHeader.m_hWnd)
        m_wndHeader.ModifyProperty(FHP_DROPTARGET, 0);
    m_pSubItemListCtrl = pSubItemList;
    if (pSubItemList) {
        // The window handle is read at this moment, so the chooser needs its window first;
        // otherwise the property gets 0, the same as detaching.
        if (m_wndHeader.m_hWnd)
            m_wndHeader.ModifyProperty(FHP_DROPTARGET, reinterpret_cast<LPARAM>(pSubItemList->m_hWnd));
        pSubItemList->SetReportCtrl(this);
        if (pSubItemList->m_hWnd)
            pSubItemList->ResetContent();
    }
    return TRUE;
}

// Filter for UpdateList, which asks about each subitem that is not active. This version accepts
// all of them.
BOOL CReportSubItemListCtrl::Include(int)
{
    return TRUE;
}

// Rebuilds the list from the subitems that are not shown as columns. Without a report control it
// ends up empty and still returns TRUE; FALSE means there is no window.
BOOL CReportSubItemListCtrl::UpdateList()
{
    if (!m_hWnd)
        return FALSE;
    ResetContent();
    if (!m_pReportCtrl)
        return TRUE;
    for (int s = 0; s < m_pReportCtrl->GetSubItemCount(); ++s) {
        if (m_pReportCtrl->IsActiveSubItem(s) || !Include(s))
            continue;
        // The subitem number is stored with the entry because list positions do not match it: with
        // subitems 0 to 2 and 1 active, the entries carry 0 and 2. A negative result means nothing
        // was added.
        const int iEntry = AddString(m_pReportCtrl->GetSubItemDefinition(s).strText.c_str());
        if (iEntry >= 0)
            SetItemData(iEntry, static_cast<DWORD_PTR>(s));
    }
    return TRUE;
}

// ---- Clipboard -------------------------------------------------------------------------------

void CReportCtrl::Copy()
{
    // Once the clipboard is open, each path must close it, or other programs could not use it.
    if (!::OpenClipboard(m_hWnd))
        return;
    if (!::EmptyClipboard()) {
        ::CloseClipboard();
        return;
    }
    // The clipboard has been emptied by now, so with nothing to copy it stays empty rather than
    // keeping its old content.
    const std::string strText = BuildCopyText();
    if (!strText.empty()) {
        // The clipboard requires movable memory, and CF_TEXT ends at a zero byte, hence the extra
        // 1.
        HGLOBAL hMem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, strText.size() + 1);
        if (hMem) {
            if (void* p = ::GlobalLock(hMem)) {
                std::memcpy(p, strText.c_str(), strText.size() + 1);
                ::GlobalUnlock(hMem);
                // After a successful call the system owns the memory and it must not be freed
                // here; only a failed call leaves it with this method.
                if (!::SetClipboardData(CF_TEXT, hMem))
                    ::GlobalFree(hMem);
            } else {
                ::GlobalFree(hMem);
            }
        }
    }
    ::CloseClipboard();
}

// Passes both strings with their lengths, so the matcher gets views of the existing buffers and
// nothing is copied.
BOOL MatchString(const CString& strText, const CString& strPattern)
{
    return MatchWildcard(std::string_view(strText.GetString(), static_cast<size_t>(strText.GetLength())),
                         std::string_view(strPattern.GetString(), static_cast<size_t>(strPattern.GetLength())));
}

}  // namespace mfc
