// The common controls, image lists and the framework's tooltips.
#include "afximpl.h"

#include <afxcmn.h>
#include <afxdtctl.h>

#include <cstdlib>
#include <cstring>

namespace {

// Sends synchronously and narrows the LRESULT to the type the caller names. A static_cast cannot
// turn an integer into a pointer, so wrappers that get a handle back keep the default T and apply
// reinterpret_cast themselves. The ANSI entry point matches the A messages and char strings used
// below.
template <typename T = LRESULT>
T Send(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return static_cast<T>(::SendMessageA(hWnd, message, wParam, lParam));
}

// Packs a pointer or handle into an lParam. The control works on the caller's own memory, so an
// output structure must stay alive until Send returns, which a stack variable does because the
// send is synchronous.
template <typename P>
LPARAM Ptr(P* pointer) {
    return reinterpret_cast<LPARAM>(pointer);
}

// The map from HIMAGELIST to CImageList object. The template arguments name the member that holds
// the handle, so the shared map code can work on this class.
CHandleMap& ImageListMap() {
    return AfxHandleMapOf<CImageList, HIMAGELIST, &CImageList::m_hImageList>(afxMapHIMAGELIST);
}

// A null object becomes a null handle. That is how SetImageList(nullptr) on the controls below
// takes their image list away.
HIMAGELIST ImageListOf(CImageList* list) { return list ? list->m_hImageList : nullptr; }
// Accepts null so that optional bitmaps, such as the mask of CImageList::Add, can be left out.
HBITMAP BitmapOf(CBitmap* bitmap) { return bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr; }

// Text of an item or column, in a buffer that grows until the text fits.
template <typename Query>
CString GrowingText(Query query) {
    // query fills the buffer of the given size and returns the number of characters written,
    // without the terminator. A result of size - 1 may mean truncation, so it causes another pass
    // with twice the room. A text of 300 characters returns 255 for size 256, then 300 for size
    // 512, and 300 < 511 ends the loop. A text of exactly 255 also needs the second pass.
    CString text;
    for (int size = 256;; size *= 2) {
        int length = query(text.GetBuffer(size), size);
        // No length is passed, so the string is measured up to its terminator; query has to leave
        // the buffer terminated.
        text.ReleaseBuffer();
        // The limit of 65536 ends the doubling: a longer text is returned cut to what that buffer
        // holds.
        if (length < size - 1 || size >= 65536)
            return text;
    }
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CImageList

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::CImageList() : m_hImageList(nullptr) {}
// Destroys the attached image list along with the object. Call Detach first if the handle must
// live on.
CImageList::~CImageList() { DeleteImageList(); }

HIMAGELIST CImageList::GetSafeHandle() const {
    const CImageList* self = this;
    return self ? self->m_hImageList : nullptr;
}

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) {
    return static_cast<CImageList*>(ImageListMap().FromHandle(hImageList));
}

// Looks up existing permanent objects and makes no wrapper, unlike FromHandle. A null handle is
// answered without asking the map.
CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST hImageList) {
    return hImageList ? static_cast<CImageList*>(ImageListMap().LookupPermanent(hImageList)) : nullptr;
}

void PASCAL CImageList::DeleteTempMap() { ImageListMap().DeleteTemp(); }

BOOL CImageList::Attach(HIMAGELIST hImageList) { return AfxAttachHandle(ImageListMap(), this, m_hImageList, hImageList); }
HIMAGELIST CImageList::Detach() { return AfxDetachHandle(ImageListMap(), this, m_hImageList); }

// Detaches before destroying, so that neither the object nor the map still refers to the handle
// once it is invalid. With nothing attached it returns FALSE and calls no API, which lets the
// destructor run on an empty object.
BOOL CImageList::DeleteImageList() {
    HIMAGELIST hImageList = Detach();
    return hImageList ? ImageList_Destroy(hImageList) : FALSE;
}

// The common controls are initialised before the first image list call. A failed ImageList_Create
// gives a null handle, which goes to Attach like any other and decides the result there.
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    AfxInitCommonControls();
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

// MAKEINTRESOURCE turns the number into the pointer form of a resource name, so both kinds of
// resource identifier share the overload below.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    return Create(MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask);
}

// Finds the module that holds the bitmap first, since the resource need not be in the executable.
// The number of images is not given: it follows from the width of the bitmap divided by cx.
BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
    AfxInitCommonControls();
    HINSTANCE hInst = AfxFindResourceHandle(lpszBitmapID, RT_BITMAP);
    return Attach(ImageList_LoadImageA(hInst, lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, 0));
}

int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const {
    return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}
COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
// Returns the index of the first new image, or -1 on failure. One bitmap can add several images,
// as its width is divided by the image width of the list.
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Add(m_hImageList, BitmapOf(pbmImage), BitmapOf(pbmMask));
}
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    return ImageList_AddMasked(m_hImageList, BitmapOf(pbmImage), crMask);
}
int CImageList::Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
// Removing an image moves the later ones down by one, so indexes that controls or callers have
// stored must be adjusted. An index of -1 removes all images.
BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Replace(m_hImageList, nImage, BitmapOf(pbmImage), BitmapOf(pbmMask));
}
// An index of -1 appends the icon instead of replacing one; the result is the index used, or -1 on
// failure.
int CImageList::Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
// Creates a new icon, which the caller owns and must release with DestroyIcon.
HICON CImageList::ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}
// Overwrites cbSize and himl in the caller's structure, so those two need not be set and the
// drawing uses this object's list whatever himl held before.
BOOL CImageList::DrawIndirect(IMAGELISTDRAWPARAMS* pimldp) {
    pimldp->cbSize = sizeof(IMAGELISTDRAWPARAMS);
    pimldp->himl = m_hImageList;
    return ImageList_DrawIndirect(pimldp);
}
BOOL CImageList::DrawIndirect(CDC* pDC, int nImage, POINT pt, SIZE sz, POINT ptOrigin, UINT fStyle, DWORD dwRop,
                              COLORREF rgbBack, COLORREF rgbFore) {
    // Zeroing gives neutral values to the fields that have no parameter here. The size and the
    // list handle are filled in by the overload called at the end.
    IMAGELISTDRAWPARAMS p = {};
    p.hdcDst = pDC->GetSafeHdc();
    p.i = nImage;
    p.x = pt.x;
    p.y = pt.y;
    p.cx = sz.cx;
    p.cy = sz.cy;
    p.xBitmap = ptOrigin.x;
    p.yBitmap = ptOrigin.y;
    p.fStyle = fStyle;
    p.dwRop = dwRop;
    p.rgbBk = rgbBack;
    p.rgbFg = rgbFore;
    return DrawIndirect(&p);
}
// Makes an image of the list usable as an overlay. nOverlay is a one-based overlay number, not an
// image index; drawing selects it through INDEXTOOVERLAYMASK in the style.
BOOL CImageList::SetOverlayImage(int nImage, int nOverlay) {
    return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay);
}

/////////////////////////////////////////////////////////////////////////////
// CHeaderCtrl

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_HEADERA, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CHeaderCtrl::GetItemCount() const { return Send<int>(m_hWnd, HDM_GETITEMCOUNT); }
// The mask in the structure decides which fields the control fills. For text, the caller also
// supplies pszText and cchTextMax.
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const {
    return Send<BOOL>(m_hWnd, HDM_GETITEMA, static_cast<WPARAM>(nPos), Ptr(pHeaderItem));
}
BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pHeaderItem) {
    return Send<BOOL>(m_hWnd, HDM_SETITEMA, static_cast<WPARAM>(nPos), Ptr(pHeaderItem));
}
// Returns the index of the new item, or -1 on failure. A position at or beyond the current count
// appends.
int CHeaderCtrl::InsertItem(int nPos, HDITEM* phdi) {
    return Send<int>(m_hWnd, HDM_INSERTITEMA, static_cast<WPARAM>(nPos), Ptr(phdi));
}
BOOL CHeaderCtrl::DeleteItem(int nPos) { return Send<BOOL>(m_hWnd, HDM_DELETEITEM, static_cast<WPARAM>(nPos)); }
BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const {
    return Send<BOOL>(m_hWnd, HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), Ptr(lpRect));
}
// Sends no rectangle to the window itself: the control computes the position and size it wants
// within the given rectangle and writes them to the WINDOWPOS the structure points to. The caller
// then applies them.
BOOL CHeaderCtrl::Layout(HDLAYOUT* pHeaderLayout) { return Send<BOOL>(m_hWnd, HDM_LAYOUT, 0, Ptr(pHeaderLayout)); }
int CHeaderCtrl::HitTest(LPHDHITTESTINFO pHeaderHitTestInfo) { return Send<int>(m_hWnd, HDM_HITTEST, 0, Ptr(pHeaderHitTestInfo)); }
// The array receives item indexes in display order from left to right and needs room for iCount
// integers. The message takes the count and the array in the opposite order to this parameter
// list.
BOOL CHeaderCtrl::GetOrderArray(LPINT piArray, int iCount) const {
    return Send<BOOL>(m_hWnd, HDM_GETORDERARRAY, static_cast<WPARAM>(iCount), Ptr(piArray));
}
BOOL CHeaderCtrl::SetOrderArray(int iCount, LPINT piArray) {
    return Send<BOOL>(m_hWnd, HDM_SETORDERARRAY, static_cast<WPARAM>(iCount), Ptr(piArray));
}
// Translates a display position into an item index. The two differ once the user has dragged
// columns about.
int CHeaderCtrl::OrderToIndex(int nOrder) const { return Send<int>(m_hWnd, HDM_ORDERTOINDEX, static_cast<WPARAM>(nOrder)); }
CImageList* CHeaderCtrl::GetImageList() const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(m_hWnd, HDM_GETIMAGELIST)));
}
// Returns the list that was set before, so a caller can restore it.
CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList) {
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(Send(m_hWnd, HDM_SETIMAGELIST, 0, Ptr(ImageListOf(pImageList)))));
}
// Draws nothing. A derived class that uses owner-drawn items overrides it.
void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return AfxDrawItemNotify(this, message, wParam, lParam, pResult);
}

/////////////////////////////////////////////////////////////////////////////
// CListCtrl

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::GetItemCount() const { return Send<int>(m_hWnd, LVM_GETITEMCOUNT); }
// The caller sets mask, iItem and iSubItem as input; the control fills the fields named by the
// mask.
BOOL CListCtrl::GetItem(LVITEM* pItem) const { return Send<BOOL>(m_hWnd, LVM_GETITEMA, 0, Ptr(pItem)); }
BOOL CListCtrl::SetItem(const LVITEM* pItem) { return Send<BOOL>(m_hWnd, LVM_SETITEMA, 0, Ptr(pItem)); }

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
    // Every field is filled, but the control reads just those named in nMask, so callers pass
    // zeros for the rest. The const_cast is needed because the structure is shared with reading
    // calls; setting an item does not write through pszText.
    LVITEMA item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

// This message takes the item from wParam and implies text, so neither mask nor iItem is set. The
// return value is the number of characters copied, which GrowingText uses to tell whether the
// buffer was large enough.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return Send<int>(m_hWnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), Ptr(&item));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    return GrowingText([&](char* buffer, int size) { return GetItemText(nItem, nSubItem, buffer, size); });
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return Send<BOOL>(m_hWnd, LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), Ptr(&item));
}

// The zeroed structure makes a failed read return 0, which cannot be told from an item whose
// stored value is 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

// The value belongs to the item as a whole, so the subitem is 0. With LVIF_PARAM alone in the
// mask, the text, image and state passed here are ignored.
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    return Send<UINT>(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask);
}

// Changes just the bits set in nMask. For example, a state of 0 with the mask LVIS_SELECTED
// deselects the item and leaves its focus alone. An index of -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEMA item = {};
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem) {
    return Send<BOOL>(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), Ptr(pItem));
}

int CListCtrl::InsertItem(const LVITEM* pItem) { return Send<int>(m_hWnd, LVM_INSERTITEMA, 0, Ptr(pItem)); }
// Names just the text in the mask, so the zeros passed for state, image and data are not applied.
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
    // iSubItem stays 0, as insertion requires; the text of other columns is set afterwards with
    // SetItemText. The returned index is the actual position, which can differ from nItem in a
    // sorted list, and is -1 on failure.
    LVITEMA item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem) { return Send<BOOL>(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(nItem)); }
BOOL CListCtrl::DeleteAllItems() { return Send<BOOL>(m_hWnd, LVM_DELETEALLITEMS); }
// In an ordinary list this reserves memory ahead of many insertions and adds no items. In a
// virtual list (LVS_OWNERDATA) it sets the number of items.
void CListCtrl::SetItemCount(int nItems) { Send(m_hWnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(nItems)); }
// The flags limit the repainting and scrolling that a new count causes, and apply to virtual
// lists.
BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags) {
    return Send<BOOL>(m_hWnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(iCount), dwFlags);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    return Send<int>(m_hWnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), Ptr(pColumn));
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMNA column = {};
    // Heading and format are passed each time. Width and subitem use -1 for "not given" and then
    // stay out of the mask, which leaves the choice to the control. With a width of 80 and a
    // subitem of -1 the mask becomes text, format and width, and cx is 80.
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

BOOL CListCtrl::DeleteColumn(int nCol) { return Send<BOOL>(m_hWnd, LVM_DELETECOLUMN, static_cast<WPARAM>(nCol)); }
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const {
    return Send<BOOL>(m_hWnd, LVM_GETCOLUMNA, static_cast<WPARAM>(nCol), Ptr(pColumn));
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn) {
    return Send<BOOL>(m_hWnd, LVM_SETCOLUMNA, static_cast<WPARAM>(nCol), Ptr(pColumn));
}
int CListCtrl::GetColumnWidth(int nCol) const { return Send<int>(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol)); }
// The width travels in the low word, so just 16 bits of it arrive. The special value
// LVSCW_AUTOSIZE, -1, is packed as 0xFFFF, as the SDK macro does.
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    return Send<BOOL>(m_hWnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELPARAM(cx, 0));
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) {
    // A count of -1 asks the header for the number of columns, and piArray must then have room for
    // that many. Without a header control the count becomes 0.
    if (iCount == -1) {
        CHeaderCtrl* header = GetHeaderCtrl();
        iCount = header ? header->GetItemCount() : 0;
    }
    return Send<BOOL>(m_hWnd, LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(iCount), Ptr(piArray));
}

BOOL CListCtrl::SetColumnOrderArray(int iCount, LPINT piArray) {
    return Send<BOOL>(m_hWnd, LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(iCount), Ptr(piArray));
}

// A list without a header yields null and not a wrapper around a null handle; GetColumnOrderArray
// relies on this. FromHandle is typed as CWnd, so the cast merely gives the wrapper the type
// callers expect.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    HWND header = reinterpret_cast<HWND>(Send(m_hWnd, LVM_GETHEADER));
    return header ? reinterpret_cast<CHeaderCtrl*>(FromHandle(header)) : nullptr;
}

DWORD CListCtrl::GetExtendedStyle() const { return Send<DWORD>(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE); }
// The wParam of 0 means no mask, so the whole set of extended styles is replaced. To add one,
// combine it with GetExtendedStyle first. Returns the previous styles.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    return Send<DWORD>(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle);
}
// nImageList selects which of the control's lists is meant, such as LVSIL_NORMAL or LVSIL_SMALL.
CImageList* CListCtrl::GetImageList(int nImageList) const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(m_hWnd, LVM_GETIMAGELIST, static_cast<WPARAM>(nImageList))));
}
// Unless the control has the LVS_SHAREIMAGELISTS style, it destroys its image lists when it is
// destroyed. A CImageList that still holds the same handle would then own a dead one.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        Send(m_hWnd, LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), Ptr(ImageListOf(pImageList)))));
}
COLORREF CListCtrl::GetBkColor() const { return Send<COLORREF>(m_hWnd, LVM_GETBKCOLOR); }
BOOL CListCtrl::SetBkColor(COLORREF cr) { return Send<BOOL>(m_hWnd, LVM_SETBKCOLOR, 0, cr); }
COLORREF CListCtrl::GetTextColor() const { return Send<COLORREF>(m_hWnd, LVM_GETTEXTCOLOR); }
BOOL CListCtrl::SetTextColor(COLORREF cr) { return Send<BOOL>(m_hWnd, LVM_SETTEXTCOLOR, 0, cr); }
COLORREF CListCtrl::GetTextBkColor() const { return Send<COLORREF>(m_hWnd, LVM_GETTEXTBKCOLOR); }
BOOL CListCtrl::SetTextBkColor(COLORREF cr) { return Send<BOOL>(m_hWnd, LVM_SETTEXTBKCOLOR, 0, cr); }

// The search starts after nItem and excludes it; -1 starts at the beginning. Returns -1 when
// nothing further matches the flags.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    return Send<int>(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), MAKELPARAM(nFlags, 0));
}

// Positions are item indexes plus one, so that none is null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int item = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(item + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    // Undoes the plus one, then finds the following selected item before returning this one. With
    // items 2 and 5 selected, the position runs 3, 6, null while 2 and 5 are returned. Positions
    // are plain indexes, so inserting or deleting items during the loop makes the next one point
    // at a different item.
    int item = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    int next = GetNextItem(item, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
    return item;
}

UINT CListCtrl::GetSelectedCount() const { return Send<UINT>(m_hWnd, LVM_GETSELECTEDCOUNT); }
int CListCtrl::GetSelectionMark() const { return Send<int>(m_hWnd, LVM_GETSELECTIONMARK); }
int CListCtrl::SetSelectionMark(int iIndex) { return Send<int>(m_hWnd, LVM_SETSELECTIONMARK, 0, iIndex); }
int CListCtrl::GetHotItem() const { return Send<int>(m_hWnd, LVM_GETHOTITEM); }
int CListCtrl::SetHotItem(int iIndex) { return Send<int>(m_hWnd, LVM_SETHOTITEM, static_cast<WPARAM>(iIndex)); }
int CListCtrl::GetTopIndex() const { return Send<int>(m_hWnd, LVM_GETTOPINDEX); }
int CListCtrl::GetCountPerPage() const { return Send<int>(m_hWnd, LVM_GETCOUNTPERPAGE); }
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    return Send<BOOL>(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK);
}
BOOL CListCtrl::Scroll(CSize size) { return Send<BOOL>(m_hWnd, LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy); }
BOOL CListCtrl::RedrawItems(int nFirst, int nLast) {
    return Send<BOOL>(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), nLast);
}
BOOL CListCtrl::Update(int nItem) { return Send<BOOL>(m_hWnd, LVM_UPDATE, static_cast<WPARAM>(nItem)); }

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    // The left field is an input here: it carries the LVIR code for the part of the item wanted,
    // and the control then overwrites the rectangle. lpRect must therefore point to writable
    // memory.
    lpRect->left = static_cast<LONG>(nCode);
    return Send<BOOL>(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), Ptr(lpRect));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
    // The rectangle again carries the request: top holds the one-based subitem index and left the
    // LVIR code. Both must be set before the send and are replaced by the result.
    ref.top = iSubItem;
    ref.left = nArea;
    return Send<BOOL>(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), Ptr(static_cast<RECT*>(&ref)));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    LVHITTESTINFO info = {};
    info.pt = pt;
    // Returns -1 when no item is hit. The flags are still copied out in that case, as they tell on
    // which side or in which empty area the point lies.
    int item = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const { return Send<int>(m_hWnd, LVM_HITTEST, 0, Ptr(pHitTestInfo)); }
int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo) { return Send<int>(m_hWnd, LVM_SUBITEMHITTEST, 0, Ptr(pInfo)); }
// Measures the text in the control's font without the padding of a cell, so a column set to
// exactly this width is too narrow for it.
int CListCtrl::GetStringWidth(LPCTSTR lpsz) const { return Send<int>(m_hWnd, LVM_GETSTRINGWIDTHA, 0, Ptr(lpsz)); }
// The search begins after nStart, and -1 begins at the first item. Returns -1 when nothing is
// found.
int CListCtrl::FindItem(LVFINDINFO* pFindInfo, int nStart) const {
    return Send<int>(m_hWnd, LVM_FINDITEMA, static_cast<WPARAM>(nStart), Ptr(pFindInfo));
}
// The callback receives the lParam values of two items, not their indexes, with dwData as its
// third argument. Items therefore need data set through SetItemData or at insertion that the
// callback can compare.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return Send<BOOL>(m_hWnd, LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare));
}
// The control must have the focus when this is called. The edit window exists just while the label
// is being edited, so the returned pointer must not be kept.
CEdit* CListCtrl::EditLabel(int nItem) {
    return reinterpret_cast<CEdit*>(FromHandle(reinterpret_cast<HWND>(Send(m_hWnd, LVM_EDITLABELA, static_cast<WPARAM>(nItem)))));
}
CEdit* CListCtrl::GetEditControl() const {
    return reinterpret_cast<CEdit*>(FromHandle(reinterpret_cast<HWND>(Send(m_hWnd, LVM_GETEDITCONTROL))));
}
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return AfxDrawItemNotify(this, message, wParam, lParam, pResult);
}

/////////////////////////////////////////////////////////////////////////////
// CTreeCtrl

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
    return reinterpret_cast<HTREEITEM>(Send(m_hWnd, TVM_INSERTITEMA, 0, Ptr(lpInsertStruct)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    // Position and content go in one structure: parent and insert-after place the node, and nMask
    // says which item fields count. Returns null on failure.
    TVINSERTSTRUCTA insert = {};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = nMask;
    insert.item.pszText = const_cast<LPSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    insert.item.state = nState;
    insert.item.stateMask = nStateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    // Passes both image indexes, because a tree item shows a separate image while selected.
    // Leaving one out of the mask would give that state the default image.
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) { return Send<BOOL>(m_hWnd, TVM_DELETEITEM, 0, Ptr(hItem)); }
// TVI_ROOT stands for the invisible parent of the top-level items, so deleting it clears the tree.
BOOL CTreeCtrl::DeleteAllItems() { return Send<BOOL>(m_hWnd, TVM_DELETEITEM, 0, Ptr(TVI_ROOT)); }
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) { return Send<BOOL>(m_hWnd, TVM_EXPAND, nCode, Ptr(hItem)); }
UINT CTreeCtrl::GetCount() const { return Send<UINT>(m_hWnd, TVM_GETCOUNT); }
UINT CTreeCtrl::GetIndent() const { return Send<UINT>(m_hWnd, TVM_GETINDENT); }
void CTreeCtrl::SetIndent(UINT nIndent) { Send(m_hWnd, TVM_SETINDENT, nIndent); }
CImageList* CTreeCtrl::GetImageList(int nImageList) const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(m_hWnd, TVM_GETIMAGELIST, static_cast<WPARAM>(nImageList))));
}
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        Send(m_hWnd, TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), Ptr(ImageListOf(pImageList)))));
}

// The base of the navigation methods below; nCode picks the relation. Null means there is no such
// item, so the children of a node are walked with GetChildItem and then GetNextSiblingItem until
// null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return reinterpret_cast<HTREEITEM>(Send(m_hWnd, TVM_GETNEXTITEM, nCode, Ptr(hItem)));
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
// The selection, like the root, the first visible item and the drop highlight, belongs to the tree
// and not to a node, so no item is passed.
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
// nCode decides what is selected: TVGN_CARET moves the real selection, while TVGN_DROPHILITE just
// draws the item as a drop target. A null item clears the one concerned.
BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) { return Send<BOOL>(m_hWnd, TVM_SELECTITEM, nCode, Ptr(hItem)); }
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) { return Send<BOOL>(m_hWnd, TVM_ENSUREVISIBLE, 0, Ptr(hItem)); }
// The caller names the item in hItem and the wanted fields in mask.
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const { return Send<BOOL>(m_hWnd, TVM_GETITEMA, 0, Ptr(pItem)); }
BOOL CTreeCtrl::SetItem(TVITEM* pItem) { return Send<BOOL>(m_hWnd, TVM_SETITEMA, 0, Ptr(pItem)); }

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    return GrowingText([&](char* buffer, int size) {
        TVITEMA item = {};
        item.mask = TVIF_TEXT;
        item.hItem = hItem;
        item.pszText = buffer;
        item.cchTextMax = size;
        // TVM_GETITEM reports success and not a length, so the length is measured afterwards.
        // Terminating the buffer first makes a failed call count as an empty text instead of
        // whatever the buffer held.
        buffer[0] = '\0';
        GetItem(&item);
        return static_cast<int>(std::strlen(buffer));
    });
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return SetItem(&item);
}

// As with the list control, the zeroed structure makes a failed read return 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TVITEMA item = {};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TVITEMA item = {};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    TVITEMA item = {};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    BOOL ok = GetItem(&item);
    // The outputs are assigned even when the call fails, and are then 0 from the initialisation.
    // Index 0 is also a valid image, so check the result.
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return ok;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    TVITEMA item = {};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    return Send<UINT>(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask);
}

// Goes through TVM_SETITEM with TVIF_STATE. Bits outside nStateMask keep their values: TVIS_BOLD
// as the mask with a state of 0 removes bold and nothing else.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    TVITEMA item = {};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.state = nState;
    item.stateMask = nStateMask;
    return SetItem(&item);
}

// Reads the item's cChildren value, not the actual child nodes. A program that fills nodes on
// demand can set it before any child is inserted, so TRUE does not promise that GetChildItem finds
// one. A failed read gives FALSE.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    TVITEMA item = {};
    item.mask = TVIF_CHILDREN;
    item.hItem = hItem;
    GetItem(&item);
    return item.cChildren != 0;
}

// The message expects the item handle at the start of the rectangle's memory, which is then
// overwritten with the result. It returns FALSE when the item is not visible, for instance under a
// collapsed parent; the rectangle then holds no coordinates.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    return Send<BOOL>(m_hWnd, TVM_GETITEMRECT, bTextOnly, Ptr(lpRect));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    TVHITTESTINFO info = {};
    info.pt = pt;
    // Returns null when the point is on no item; the flags are copied out regardless and describe
    // where it fell.
    HTREEITEM item = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const {
    return reinterpret_cast<HTREEITEM>(Send(m_hWnd, TVM_HITTEST, 0, Ptr(pHitTestInfo)));
}

// Sorts the direct children of hItem by their text. Deeper levels need a call for each parent.
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) { return Send<BOOL>(m_hWnd, TVM_SORTCHILDREN, 0, Ptr(hItem)); }
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort) { return Send<BOOL>(m_hWnd, TVM_SORTCHILDRENCB, 0, Ptr(pSort)); }
CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem) {
    return reinterpret_cast<CEdit*>(FromHandle(reinterpret_cast<HWND>(Send(m_hWnd, TVM_EDITLABELA, 0, Ptr(hItem)))));
}

/////////////////////////////////////////////////////////////////////////////
// Progress bar, slider, spin button

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(PROGRESS_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
// Both limits share one lParam, the lower in the low word: 0 to 100 is packed as 0x00640000.
// SetRange32 is for limits beyond 16 bits.
void CProgressCtrl::SetRange(short nLower, short nUpper) { Send(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
void CProgressCtrl::SetRange32(int nLower, int nUpper) { Send(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    PBRANGE range = {};
    // The structure receives both limits. The FALSE just chooses which of them the message also
    // returns, and that result is not used.
    Send(m_hWnd, PBM_GETRANGE, FALSE, Ptr(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}
int CProgressCtrl::GetPos() const { return Send<int>(m_hWnd, PBM_GETPOS); }
// Returns the previous position, as OffsetPos and StepIt do.
int CProgressCtrl::SetPos(int nPos) { return Send<int>(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(nPos)); }
int CProgressCtrl::OffsetPos(int nPos) { return Send<int>(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(nPos)); }
int CProgressCtrl::SetStep(int nStep) { return Send<int>(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(nStep)); }
// Advances by the amount given to SetStep. Passing the upper limit starts again from the lower
// one.
int CProgressCtrl::StepIt() { return Send<int>(m_hWnd, PBM_STEPIT); }
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar) { return Send<COLORREF>(m_hWnd, PBM_SETBARCOLOR, 0, clrBar); }
COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew) { return Send<COLORREF>(m_hWnd, PBM_SETBKCOLOR, 0, clrNew); }

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(TRACKBAR_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CSliderCtrl::GetRangeMin() const { return Send<int>(m_hWnd, TBM_GETRANGEMIN); }
int CSliderCtrl::GetRangeMax() const { return Send<int>(m_hWnd, TBM_GETRANGEMAX); }
void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { Send(m_hWnd, TBM_SETRANGEMIN, bRedraw, nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { Send(m_hWnd, TBM_SETRANGEMAX, bRedraw, nMax); }
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
    // The first change is made without a redraw and the second passes on bRedraw, so the slider is
    // painted at most once and not with a half-changed range.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}
int CSliderCtrl::GetPos() const { return Send<int>(m_hWnd, TBM_GETPOS); }
void CSliderCtrl::SetPos(int nPos) { Send(m_hWnd, TBM_SETPOS, TRUE, nPos); }
int CSliderCtrl::GetLineSize() const { return Send<int>(m_hWnd, TBM_GETLINESIZE); }
int CSliderCtrl::SetLineSize(int nSize) { return Send<int>(m_hWnd, TBM_SETLINESIZE, 0, nSize); }
int CSliderCtrl::GetPageSize() const { return Send<int>(m_hWnd, TBM_GETPAGESIZE); }
int CSliderCtrl::SetPageSize(int nSize) { return Send<int>(m_hWnd, TBM_SETPAGESIZE, 0, nSize); }
BOOL CSliderCtrl::SetTic(int nTic) { return Send<BOOL>(m_hWnd, TBM_SETTIC, 0, nTic); }
// Has an effect with the TBS_AUTOTICKS style; other sliders place their marks with SetTic.
void CSliderCtrl::SetTicFreq(int nFreq) { Send(m_hWnd, TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
void CSliderCtrl::ClearTics(BOOL bRedraw) { Send(m_hWnd, TBM_CLEARTICS, bRedraw); }
UINT CSliderCtrl::GetNumTics() const { return Send<UINT>(m_hWnd, TBM_GETNUMTICS); }
// Requires the TBS_ENABLESELRANGE style. The start is set without a redraw and the end with one,
// so both appear together.
void CSliderCtrl::SetSelection(int nMin, int nMax) {
    Send(m_hWnd, TBM_SETSELSTART, FALSE, nMin);
    Send(m_hWnd, TBM_SETSELEND, TRUE, nMax);
}
void CSliderCtrl::ClearSel(BOOL bRedraw) { Send(m_hWnd, TBM_CLEARSEL, bRedraw); }
void CSliderCtrl::GetSelection(int& nMin, int& nMax) const {
    nMin = Send<int>(m_hWnd, TBM_GETSELSTART);
    nMax = Send<int>(m_hWnd, TBM_GETSELEND);
}
void CSliderCtrl::GetChannelRect(LPRECT lprc) const { Send(m_hWnd, TBM_GETCHANNELRECT, 0, Ptr(lprc)); }
void CSliderCtrl::GetThumbRect(LPRECT lprc) const { Send(m_hWnd, TBM_GETTHUMBRECT, 0, Ptr(lprc)); }
// fLocation chooses the end: TRUE for left or above, FALSE for right or below. Returns the window
// that was the buddy at that end before.
CWnd* CSliderCtrl::SetBuddy(CWnd* pWndBuddy, BOOL fLocation) {
    return FromHandle(reinterpret_cast<HWND>(Send(m_hWnd, TBM_SETBUDDY, fLocation, Ptr(pWndBuddy->GetSafeHwnd()))));
}
CWnd* CSliderCtrl::GetBuddy(BOOL fLocation) const {
    return FromHandle(reinterpret_cast<HWND>(Send(m_hWnd, TBM_GETBUDDY, fLocation)));
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(UPDOWN_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSpinButtonCtrl::SetAccel(int nAccel, UDACCEL* pAccel) {
    return Send<BOOL>(m_hWnd, UDM_SETACCEL, static_cast<WPARAM>(nAccel), Ptr(pAccel));
}
UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const {
    return Send<UINT>(m_hWnd, UDM_GETACCEL, static_cast<WPARAM>(nAccel), Ptr(pAccel));
}
int CSpinButtonCtrl::SetBase(int nBase) { return Send<int>(m_hWnd, UDM_SETBASE, static_cast<WPARAM>(nBase)); }
UINT CSpinButtonCtrl::GetBase() const { return Send<UINT>(m_hWnd, UDM_GETBASE); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    return FromHandle(reinterpret_cast<HWND>(Send(m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy->GetSafeHwnd()))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(Send(m_hWnd, UDM_GETBUDDY))); }
// The position is sent as a 16-bit value; use SetPos32 for larger ones.
int CSpinButtonCtrl::SetPos(int nPos) { return Send<int>(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(nPos, 0)); }
// Passes on the whole reply: the position is in the low word, and a nonzero high word reports an
// error.
int CSpinButtonCtrl::GetPos() const { return Send<int>(m_hWnd, UDM_GETPOS); }
int CSpinButtonCtrl::SetPos32(int nPos) { return Send<int>(m_hWnd, UDM_SETPOS32, 0, nPos); }
int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const { return Send<int>(m_hWnd, UDM_GETPOS32, 0, Ptr(lpbError)); }
// Here the upper limit goes in the low word, the reverse of the progress bar: 0 to 100 is packed
// as 0x00000064. Swapping them would reverse the direction of the arrows. The lower limit may be
// greater than the upper one.
void CSpinButtonCtrl::SetRange(short nLower, short nUpper) { Send(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
    Send(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
DWORD CSpinButtonCtrl::GetRange() const { return Send<DWORD>(m_hWnd, UDM_GETRANGE); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    DWORD range = GetRange();
    // The casts to short restore the sign. A lower limit of -5 arrives as 0xFFFB, which would read
    // as 65531 without them.
    lower = static_cast<short>(HIWORD(range));
    upper = static_cast<short>(LOWORD(range));
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    // The message writes through both parameters, so the lower limit's address travels in wParam
    // and the upper one's in lParam.
    Send(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), Ptr(&upper));
}

/////////////////////////////////////////////////////////////////////////////
// CDateTimeCtrl

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(DATETIMEPICK_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew) {
    // A null or invalid date sets the control to "no date". The control accepts this just with the
    // DTS_SHOWNONE style and otherwise returns failure.
    if (timeNew.GetStatus() != COleDateTime::valid)
        return Send<BOOL>(m_hWnd, DTM_SETSYSTEMTIME, GDT_NONE, 0);
    SYSTEMTIME st = {};
    // A date that cannot be expressed as a SYSTEMTIME leaves the control unchanged.
    if (!timeNew.GetAsSystemTime(st))
        return FALSE;
    return Send<BOOL>(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, Ptr(&st));
}

// A null pointer selects "no date", with the same need for DTS_SHOWNONE.
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTimeNew) {
    return Send<BOOL>(m_hWnd, DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, Ptr(pTimeNew));
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const {
    SYSTEMTIME st = {};
    // Any result other than GDT_VALID, whether "no date" or an error, marks the destination as
    // null and returns FALSE.
    if (GetTime(&st) != GDT_VALID) {
        timeDest.SetStatus(COleDateTime::null);
        return FALSE;
    }
    timeDest = COleDateTime(st);
    return TRUE;
}

// Returns a GDT code and not a BOOL. GDT_VALID is 0, so testing the result for truth gives the
// opposite of what it seems.
DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const { return Send<DWORD>(m_hWnd, DTM_GETSYSTEMTIME, 0, Ptr(pTimeDest)); }
// A null format brings back the default format of the control's style.
BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat) { return Send<BOOL>(m_hWnd, DTM_SETFORMATA, 0, Ptr(pstrFormat)); }
COLORREF CDateTimeCtrl::GetMonthCalColor(int iColor) const {
    return Send<COLORREF>(m_hWnd, DTM_GETMCCOLOR, static_cast<WPARAM>(iColor));
}
COLORREF CDateTimeCtrl::SetMonthCalColor(int iColor, COLORREF ref) {
    return Send<COLORREF>(m_hWnd, DTM_SETMCCOLOR, static_cast<WPARAM>(iColor), ref);
}
DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
    SYSTEMTIME range[2] = {};
    // The returned flags, GDTR_MIN and GDTR_MAX, tell which limits are in force. Either pointer
    // may be null when that limit is of no interest.
    DWORD flags = Send<DWORD>(m_hWnd, DTM_GETRANGE, 0, Ptr(range));
    if (pMinRange)
        *pMinRange = range[0];
    if (pMaxRange)
        *pMaxRange = range[1];
    return flags;
}
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
    SYSTEMTIME range[2] = {};
    // A flag is set just for a limit that was supplied, so the zeroed entry of a missing one is
    // not taken for a date.
    WPARAM flags = 0;
    if (pMinRange) {
        range[0] = *pMinRange;
        flags |= GDTR_MIN;
    }
    if (pMaxRange) {
        range[1] = *pMaxRange;
        flags |= GDTR_MAX;
    }
    return Send<BOOL>(m_hWnd, DTM_SETRANGE, flags, Ptr(range));
}

/////////////////////////////////////////////////////////////////////////////
// CToolTipCtrl

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    // The tooltip window class has to be registered before the window is created.
    AfxInitCommonControls();
    BOOL ok = CWnd::CreateEx(WS_EX_TOOLWINDOW, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr);
    if (ok)
        SetOwner(pParentWnd);
    return ok;
}

// The pair of hwnd and uId identifies a tool, so adding, changing and deleting must all build it
// here in the same way. An identifier of 0 means the whole window is the tool: it is registered
// under its parent with its own handle as uId. Otherwise the tool is an area of pWnd known by its
// number. The entire structure is cleared first, including what a caller had put in it.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
    std::memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    HWND hWnd = pWnd->GetSafeHwnd();
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(hWnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hWnd);
    } else {
        ti.hwnd = hWnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // The rectangle, in client coordinates of pWnd, matters for tools with an identifier; the
    // control ignores it for a tool that is a whole window.
    if (lpRectTool)
        ti.rect = *lpRectTool;
    ti.lpszText = const_cast<LPSTR>(lpszText);
    // TTF_SUBCLASS is not set, so the control does not see the mouse by itself: the messages must
    // be passed on through RelayEvent. With LPSTR_TEXTCALLBACK as text, the request for the text
    // goes to ti.hwnd, which is the parent for a whole-window tool.
    return Send<BOOL>(m_hWnd, TTM_ADDTOOLA, 0, Ptr(&ti));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    CString text;
    text.LoadString(nIDText);
    return AddTool(pWnd, text, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    Send(m_hWnd, TTM_DELTOOLA, 0, Ptr(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Starts empty so that an unknown tool yields an empty string. At most 1023 characters fit
    // beside the terminator.
    char buffer[1024] = "";
    ti.lpszText = buffer;
    Send(m_hWnd, TTM_GETTEXTA, sizeof buffer, Ptr(&ti));
    str = buffer;
}

BOOL CToolTipCtrl::GetToolInfo(LPTOOLINFO lpToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const {
    // Clears the caller's structure and sets the key, so values put in beforehand are lost,
    // including a text buffer.
    FillInToolInfo(*lpToolInfo, pWnd, nIDTool);
    return Send<BOOL>(m_hWnd, TTM_GETTOOLINFOA, 0, Ptr(lpToolInfo));
}

// Sends the structure as it is. The caller must have set cbSize, hwnd and uId to match a
// registered tool.
void CToolTipCtrl::SetToolInfo(LPTOOLINFO lpToolInfo) { Send(m_hWnd, TTM_SETTOOLINFOA, 0, Ptr(lpToolInfo)); }

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // lpRect is required here, unlike in AddTool.
    ti.rect = *lpRect;
    Send(m_hWnd, TTM_NEWTOOLRECTA, 0, Ptr(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPSTR>(lpszText);
    Send(m_hWnd, TTM_UPDATETIPTEXTA, 0, Ptr(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
    CString text;
    text.LoadString(nIDText);
    UpdateTipText(text, pWnd, nIDTool);
}

int CToolTipCtrl::GetToolCount() const { return Send<int>(m_hWnd, TTM_GETTOOLCOUNT); }

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const {
    TTHITTESTINFOA hit = {};
    hit.hwnd = pWnd->GetSafeHwnd();
    hit.pt = pt;
    // The nested structure needs its size set, or the control cannot tell which layout it has to
    // fill.
    hit.ti.cbSize = sizeof hit.ti;
    BOOL found = Send<BOOL>(m_hWnd, TTM_HITTESTA, 0, Ptr(&hit));
    // The caller's structure is written just on a hit; after a miss it keeps its old content.
    if (found && lpToolInfo)
        *lpToolInfo = hit.ti;
    return found;
}

void CToolTipCtrl::Activate(BOOL bActivate) { Send(m_hWnd, TTM_ACTIVATE, bActivate); }
void CToolTipCtrl::RelayEvent(LPMSG lpMsg) { Send(m_hWnd, TTM_RELAYEVENT, 0, Ptr(lpMsg)); }
void CToolTipCtrl::Pop() { Send(m_hWnd, TTM_POP); }
void CToolTipCtrl::Update() { Send(m_hWnd, TTM_UPDATE); }
// One value sets all three delays: the control derives the initial, display and reshow times from
// it.
void CToolTipCtrl::SetDelayTime(UINT nDelay) { Send(m_hWnd, TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(nDelay)); }
// dwDuration names which delay to set, and iTime is its value in milliseconds. Just the low 16
// bits are sent; -1 restores the default for that delay.
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) { Send(m_hWnd, TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const { return Send<int>(m_hWnd, TTM_GETDELAYTIME, dwDuration); }
// Setting a width also lets the text wrap and honour line breaks. The value -1 lifts the limit and
// puts the text on one line again.
int CToolTipCtrl::SetMaxTipWidth(int iWidth) { return Send<int>(m_hWnd, TTM_SETMAXTIPWIDTH, 0, iWidth); }
int CToolTipCtrl::GetMaxTipWidth() const { return Send<int>(m_hWnd, TTM_GETMAXTIPWIDTH); }
void CToolTipCtrl::SetMargin(LPRECT lprc) { Send(m_hWnd, TTM_SETMARGIN, 0, Ptr(lprc)); }
void CToolTipCtrl::GetMargin(LPRECT lprc) const { Send(m_hWnd, TTM_GETMARGIN, 0, Ptr(lprc)); }
void CToolTipCtrl::SetTipBkColor(COLORREF clr) { Send(m_hWnd, TTM_SETTIPBKCOLOR, clr); }
void CToolTipCtrl::SetTipTextColor(COLORREF clr) { Send(m_hWnd, TTM_SETTIPTEXTCOLOR, clr); }
COLORREF CToolTipCtrl::GetTipBkColor() const { return Send<COLORREF>(m_hWnd, TTM_GETTIPBKCOLOR); }
COLORREF CToolTipCtrl::GetTipTextColor() const { return Send<COLORREF>(m_hWnd, TTM_GETTIPTEXTCOLOR); }

/////////////////////////////////////////////////////////////////////////////
// Framework tooltips of CWnd (EnableToolTips and OnToolHitTest)

namespace {

// Resets the thread's tooltip state before destroying the window. If the destruction leads back
// into AfxToolTipWindowGone, that finds no tooltip and returns, so the object is not deleted
// twice. A last hit of -1 means no tool is registered. Works with no tooltip present.
void DestroyThreadToolTip(AfxThreadState* state) {
    CToolTipCtrl* tip = state->pToolTip;
    state->pToolTip = nullptr;
    state->hWndToolOwner = nullptr;
    state->hLastHitWnd = nullptr;
    state->nLastHitTool = 0;
    state->nLastHit = -1;
    if (tip) {
        tip->DestroyWindow();
        delete tip;
    }
}

// The messages that can show, move or dismiss a tip. WM_NCMOUSEMOVE is among them so that a
// pointer leaving the client area is noticed and the old tool is dropped.
bool IsToolTipMouseMessage(UINT message) {
    return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_LBUTTONDOWN ||
           message == WM_LBUTTONUP || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ||
           message == WM_MBUTTONDOWN || message == WM_MBUTTONUP;
}

}  // namespace

// Enabling just sets a flag; the tooltip is created by FilterToolTipMessage when the mouse first
// moves. Disabling destroys the thread's tooltip if this window owns it and leaves one owned by
// another window alone. Returns the previous setting.
BOOL CWnd::EnableToolTips(BOOL bEnable) {
    BOOL wasEnabled = (m_nFlags & WF_TOOLTIPS) != 0;
    if (bEnable) {
        m_nFlags |= WF_TOOLTIPS;
    } else {
        m_nFlags &= ~WF_TOOLTIPS;
        AfxThreadState* state = AfxGetThreadState();
        if (state->hWndToolOwner == m_hWnd)
            DestroyThreadToolTip(state);
    }
    return wasEnabled;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
    // Considers direct children and passes over hidden, disabled and transparent ones. It returns
    // the window itself where there is no child, and null outside the client area; both count as
    // no hit.
    HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
    if (!child || child == m_hWnd)
        return -1;
    int id = ::GetDlgCtrlID(child);
    // Controls without an identifier of their own get no tip. IDC_STATIC is -1, and the 16-bit
    // comparison also catches it when it comes back as 65535.
    if (id == 0 || id == IDC_STATIC || static_cast<WORD>(id) == 0xFFFF)
        return -1;
    if (pTI) {
        // Describes the child as a whole-window tool whose text is requested from this window when
        // the tip is about to show. The flag is added with |= to keep bits the caller has set.
        pTI->hwnd = m_hWnd;
        pTI->uId = reinterpret_cast<UINT_PTR>(child);
        pTI->uFlags |= TTF_IDISHWND;
        pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return id;
}

// Finds the tool under the pointer, keeps at most that one registered with the thread's tooltip,
// and relays the message to it. It does not look at WF_TOOLTIPS, so that check is up to the
// caller.
void CWnd::FilterToolTipMessage(MSG* pMsg) {
    if (!IsToolTipMouseMessage(pMsg->message))
        return;
    AfxThreadState* state = AfxGetThreadState();
    // The thread has one tooltip, tied to one window. When the mouse reaches another window, the
    // old one is destroyed, which also resets the last hit, and a new one is made.
    if (!state->pToolTip || state->hWndToolOwner != m_hWnd) {
        DestroyThreadToolTip(state);
        auto* tip = new CToolTipCtrl;
        // On failure the thread state stays empty, so the next mouse message tries again.
        if (!tip->Create(this, TTS_ALWAYSTIP)) {
            delete tip;
            return;
        }
        tip->Activate(TRUE);
        state->pToolTip = tip;
        state->hWndToolOwner = m_hWnd;
    }
    CToolTipCtrl* tip = state->pToolTip;

    // The message carries screen coordinates, whereas OnToolHitTest expects client coordinates of
    // this window.
    CPoint point = pMsg->pt;
    ScreenToClient(&point);
    TOOLINFO ti = {};
    ti.cbSize = sizeof ti;
    INT_PTR hit = OnToolHitTest(point, &ti);
    // Compares window and tool identifier as well as the hit code, since two tools may return the
    // same code. Moving within one tool changes none of the three, so the tool is not registered
    // again and the tip's timing is undisturbed.
    if (hit != state->nLastHit || ti.hwnd != state->hLastHitWnd || ti.uId != state->nLastHitTool) {
        if (state->nLastHit != -1) {
            // The window and identifier saved at the last change are enough to find the registered
            // tool.
            TOOLINFO old = {};
            old.cbSize = sizeof old;
            old.hwnd = state->hLastHitWnd;
            old.uId = state->nLastHitTool;
            tip->SendMessage(TTM_DELTOOLA, 0, Ptr(&old));
        }
        if (hit != -1) {
            if (!ti.lpszText)
                ti.lpszText = LPSTR_TEXTCALLBACK;
            // Works on a copy so that ti keeps the flags as OnToolHitTest returned them.
            TOOLINFO added = ti;
            added.uFlags &= 0xFFFF;  // bits above are the window's own markers
            tip->SendMessage(TTM_ADDTOOLA, 0, Ptr(&added));
            tip->Activate(TRUE);
        }
        // Text an OnToolHitTest allocated with malloc belongs to the framework.
        if (ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACK)
            std::free(ti.lpszText);
        // Saved even when nothing was hit, so that moving on over empty space is seen as no
        // change.
        state->nLastHit = hit;
        state->hLastHitWnd = ti.hwnd;
        state->nLastHitTool = ti.uId;
    }
    if (hit == -1)
        return;
    // Relay as a message of the tool's window, in its client coordinates.
    MSG relay = *pMsg;
    // A whole-window tool is addressed by its own handle, which is its identifier; an area tool by
    // the window that contains it. The control matches the relayed message against the registered
    // tool by this handle.
    relay.hwnd = (ti.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(state->nLastHitTool) : state->hLastHitWnd;
    POINT pt = pMsg->pt;
    ::ScreenToClient(relay.hwnd, &pt);
    // The coordinates must suit the new target. With a button at (40, 10) in this window and the
    // pointer at (50, 15), the relayed position is (10, 5).
    relay.lParam = MAKELPARAM(pt.x, pt.y);
    tip->SendMessage(TTM_RELAYEVENT, 0, Ptr(&relay));
}

void PASCAL CWnd::CancelToolTips(BOOL) {
    AfxThreadState* state = AfxGetThreadState();
    // The object can outlive its window, as AfxToolTipWindowGone shows, so the handle is checked
    // too. Hiding the tip leaves its tool registered and the last hit as it was.
    if (state->pToolTip && state->pToolTip->m_hWnd)
        state->pToolTip->Pop();
}

// Told of a window that is going away. If the tooltip's owner goes, the tooltip is destroyed and
// its object deleted. If it is the tooltip's own window, the object is kept, and clearing the
// owner makes the check in FilterToolTipMessage fail, so the next mouse message replaces it.
void AFXAPI AfxToolTipWindowGone(HWND hWnd) {
    AfxThreadState* state = AfxGetThreadState();
    if (!state->pToolTip)
        return;
    if (state->pToolTip->m_hWnd == hWnd) {
        // The tooltip window itself goes (with its owner); its object is
        // deleted when the next tooltip is made or the thread ends.
        state->hWndToolOwner = nullptr;
        state->nLastHit = -1;
    } else if (state->hWndToolOwner == hWnd) {
        DestroyThreadToolTip(state);
    }
}
