/*
 * Derives a report list from CListCtrl whose header window is subclassed by m_pFlatHeader, and
 * keeps column widths and order in the application profile. AttachHeader does the subclassing and
 * is reached from PreSubclassWindow or, once the window is complete, from CreateEx. GetProfile and
 * WriteProfile are counterparts that share one text format from flatheader. WindowProc and
 * SetNoItemText invalidate the control when its empty state, or the text for it, changes.
 */
#include "lmshell/FlatListCtrl.h"

#include <string>
#include <vector>

namespace mfc {

IMPLEMENT_DYNCREATE(CFlatListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CFlatListCtrl, CListCtrl)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFlatListCtrl::CFlatListCtrl() : m_pFlatHeader(new CFlatHeaderCtrl), m_strNoItemText("There are no items to show.") {}

CFlatListCtrl::~CFlatListCtrl()
{
    // The window must be released before the object goes, or its messages would still be routed to
    // a deleted CFlatHeaderCtrl.
    if (m_pFlatHeader->m_hWnd)
        m_pFlatHeader->UnsubclassWindow();
    delete m_pFlatHeader;
}

BOOL CFlatListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    ModifyStyleEx(0, dwExStyle, SWP_FRAMECHANGED);
    // During Create, PreSubclassWindow can run before the list view has made its header, so
    // attaching is tried again here. If it already succeeded, AttachHeader returns at once. Its
    // result does not affect the return value.
    AttachHeader();
    return TRUE;
}

void CFlatListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // Report view, and list view, whose style value shares its low bit.
    if (GetStyle() & 1)
        AttachHeader();
}

BOOL CFlatListCtrl::AttachHeader()
{
    if (m_pFlatHeader->m_hWnd)
        return TRUE;
    CHeaderCtrl* pHeader = GetHeaderCtrl();
    if (!pHeader || !::IsWindow(pHeader->m_hWnd))
        return FALSE;
    // The raw handle is copied first because DeleteTempMap may free the temporary object that
    // pHeader points to.
    HWND hHeader = pHeader->m_hWnd;
    // A temporary object from the handle map lets go of the window first.
    if (CWnd::FromHandlePermanent(hHeader) == nullptr)
        CWnd::DeleteTempMap();
    return m_pFlatHeader->SubclassWindow(hHeader);
}

BOOL CFlatListCtrl::GetProfile(LPCTSTR lpszSection, LPCTSTR lpszEntry)
{
    CHeaderCtrl* pHeader = GetHeaderCtrl();
    const int nItems = pHeader ? pHeader->GetItemCount() : 0;
    if (nItems <= 0)
        return FALSE;
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    const CString strValue = pApp->GetProfileString(lpszSection, lpszEntry, "");
    std::vector<int> widths;
    std::vector<int> order;
    // Widths are applied only after the whole string has parsed for the present column count, so a
    // rejected profile leaves the header untouched.
    if (!flatheader::ParseListProfile(std::string_view(strValue.GetString(), static_cast<size_t>(strValue.GetLength())),
                                      nItems, &widths, &order))
        return FALSE;
    for (int i = 0; i < nItems; ++i) {
        HDITEM hdi = {};
        hdi.mask = HDI_WIDTH;
        hdi.cxy = widths[static_cast<size_t>(i)];
        pHeader->SetItem(i, &hdi);
    }
    pHeader->SetOrderArray(nItems, order.data());
    Invalidate();
    return TRUE;
}

BOOL CFlatListCtrl::WriteProfile(LPCTSTR lpszSection, LPCTSTR lpszEntry)
{
    CHeaderCtrl* pHeader = GetHeaderCtrl();
    const int nItems = pHeader ? pHeader->GetItemCount() : 0;
    if (nItems <= 0)
        return FALSE;
    std::vector<int> widths(static_cast<size_t>(nItems));
    std::vector<int> order(static_cast<size_t>(nItems));
    for (int i = 0; i < nItems; ++i) {
        HDITEM hdi = {};
        hdi.mask = HDI_WIDTH;
        pHeader->GetItem(i, &hdi);
        widths[static_cast<size_t>(i)] = hdi.cxy;
    }
    if (!pHeader->GetOrderArray(order.data(), nItems))
        return FALSE;
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    const std::string strValue = flatheader::FormatListProfile(widths, order);
    return pApp->WriteProfileString(lpszSection, lpszEntry, strValue.c_str());
}

void CFlatListCtrl::SetNoItemText(LPCTSTR lpszNoItemText)
{
    m_strNoItemText = lpszNoItemText;
    if (m_hWnd && GetItemCount() == 0)
        Invalidate();
}

int CFlatListCtrl::GetFirstSelectedItem()
{
    return GetNextItem(-1, LVNI_SELECTED);
}

LRESULT CFlatListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_INSERTITEMA:
    case LVM_INSERTITEMW:
        // The count is read before the base class handles the message: 0 means the first item is
        // about to arrive.
        if (GetItemCount() == 0)
            Invalidate();
        break;
    case LVM_DELETEITEM:
        // Likewise, 1 means the last item is about to go and the list will be empty.
        if (GetItemCount() == 1)
            Invalidate();
        break;
    case LVM_DELETEALLITEMS:
        if (GetItemCount() != 0)
            Invalidate();
        break;
    default:
        break;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

BOOL CFlatListCtrl::OnEraseBkgnd(CDC* pDC)
{
    return CListCtrl::OnEraseBkgnd(pDC);
}

}  // namespace mfc
