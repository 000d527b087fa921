/*
 * Gives C++ objects to the Windows common controls and to image lists. The control classes derive
 * from CWnd and add no data members, so text, items, ranges and colours live in the window and
 * each getter has to ask it. Their constructors make no window: Create, or attaching an existing
 * one, must come before the other calls. CImageList is no window but holds a handle of its own,
 * and the list, tree, header and tool bar classes take and return it by pointer. Header and list
 * controls also take owner-draw requests through OnChildNotify, which reach the virtual DrawItem.
 */
#pragma once
// The common controls: image lists, list and tree views, header, progress
// bar, slider, spin button, tooltips, status and tool bars and Rich Edit.
// Thin wrappers of their messages.

#include <afxwin.h>

#include <richedit.h>
#include <richole.h>

class CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList();
    ~CImageList() override;

    // The one piece of state; Attach, Detach and DeleteImageList exist to keep it in step with the
    // system's handle.
    HIMAGELIST m_hImageList;
    HIMAGELIST GetSafeHandle() const;
    operator HIMAGELIST() const { return GetSafeHandle(); }
    // May return a temporary object that DeleteTempMap later discards, so keep the handle, not
    // this pointer.
    static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
    static CImageList* PASCAL FromHandlePermanent(HIMAGELIST hImageList);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    // cx and cy are the size of one image. nInitial is the room made at the start and nGrow the
    // number of images added when that room runs out.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // From a bitmap resource of the resource chain.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);

    int GetImageCount() const;
    BOOL SetImageCount(UINT uNewCount);
    // The bitmaps returned in pImageInfo still belong to the image list, so the caller must not
    // delete them.
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
    COLORREF SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const;
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    // The bitmap's width decides how many images are added: 64 pixels at a cx of 16 gives four.
    // Pixels of crMask become transparent. Returns the index of the first new image, or -1.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(HICON hIcon);
    // Later images move down by one, so indexes saved elsewhere go stale. An index of -1 removes
    // them all.
    BOOL Remove(int nImage);
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    int Replace(int nImage, HICON hIcon);
    // Makes a new icon, which the caller must free with DestroyIcon.
    HICON ExtractIcon(int nImage);
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    BOOL DrawIndirect(IMAGELISTDRAWPARAMS* pimldp);
    BOOL DrawIndirect(CDC* pDC, int nImage, POINT pt, SIZE sz, POINT ptOrigin, UINT fStyle = ILD_NORMAL,
                      DWORD dwRop = SRCCOPY, COLORREF rgbBack = CLR_DEFAULT, COLORREF rgbFore = CLR_DEFAULT);
    // nOverlay counts from one. Drawing picks the overlay by INDEXTOOVERLAYMASK(nOverlay) in the
    // style.
    BOOL SetOverlayImage(int nImage, int nOverlay);
};

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetItemCount() const;
    BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
    BOOL SetItem(int nPos, HDITEM* pHeaderItem);
    int InsertItem(int nPos, HDITEM* phdi);
    BOOL DeleteItem(int nPos);
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    // Computes where the header should go inside the given rectangle and fills in a WINDOWPOS; the
    // caller still has to move the window.
    BOOL Layout(HDLAYOUT* pHeaderLayout);
    int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo);
    // The array lists item indexes from left to right: {2, 0, 1} means item 2 is shown first.
    // OrderToIndex(0) is then 2. piArray needs room for iCount entries.
    BOOL GetOrderArray(LPINT piArray, int iCount) const;
    BOOL SetOrderArray(int iCount, LPINT piArray);
    int OrderToIndex(int nOrder) const;
    CImageList* GetImageList() const;
    CImageList* SetImageList(CImageList* pImageList);
    // HDS_OWNERDRAW items (HDF_OWNERDRAW) draw here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // The system sends WM_DRAWITEM to the parent window, which passes it back here so that the
    // control can draw itself.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetItemCount() const;
    // The caller fills in mask, iItem and iSubItem first. For text it also supplies pszText and
    // cchTextMax, and must read the result through pszText, since the control may point it at
    // other storage.
    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItem(const LVITEM* pItem);
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetItemState(int nItem, UINT nMask) const;
    // Bits outside nMask stay as they are: LVIS_SELECTED with a mask of LVIS_SELECTED |
    // LVIS_FOCUSED selects the item and takes the focus off it. An nItem of -1 changes all items.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    BOOL SetItemState(int nItem, LVITEM* pItem);
    // Use the returned index for later calls on the item, since a sorting list may place it
    // elsewhere than asked.
    int InsertItem(const LVITEM* pItem);
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    // The items after it move up by one, so delete several from the highest index down.
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    void SetItemCount(int nItems);
    // The flags matter to LVS_OWNERDATA lists, where the count is the number of virtual items. For
    // other lists the count just reserves memory.
    BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);

    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
    int GetColumnWidth(int nCol) const;
    // Besides pixels, cx may be LVSCW_AUTOSIZE to fit the items or LVSCW_AUTOSIZE_USEHEADER to fit
    // the heading as well.
    BOOL SetColumnWidth(int nCol, int cx);
    BOOL GetColumnOrderArray(LPINT piArray, int iCount = -1);
    BOOL SetColumnOrderArray(int iCount, LPINT piArray);
    CHeaderCtrl* GetHeaderCtrl() const;

    DWORD GetExtendedStyle() const;
    // There is no mask parameter, so combine the new bits with GetExtendedStyle to keep the
    // others.
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    CImageList* GetImageList(int nImageList) const;
    // The list view destroys its image lists along with itself unless it has the
    // LVS_SHAREIMAGELISTS style. Without that style, do not also delete the list or give it to a
    // second control.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF cr);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF cr);
    COLORREF GetTextBkColor() const;
    BOOL SetTextBkColor(COLORREF cr);

    // The search leaves out nItem itself; -1 starts it at the first item.
    int GetNextItem(int nItem, int nFlags) const;
    // Null when nothing is selected. Otherwise pass the position to GetNextSelectedItem, which
    // returns an item and moves the position on, until it becomes null.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int iIndex);
    int GetHotItem() const;
    int SetHotItem(int iIndex);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    BOOL Scroll(CSize size);
    BOOL RedrawItems(int nFirst, int nLast);
    BOOL Update(int nItem);
    // LVM_GETITEMRECT reads the wanted part from the rectangle's left field, so nCode has to be
    // stored there before the message is sent.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    int SubItemHitTest(LPLVHITTESTINFO pInfo);
    int GetStringWidth(LPCTSTR lpsz) const;
    int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;
    // The compare function receives the items' data values, not their indexes, so give items
    // useful data with SetItemData first. It must not change the list while sorting runs, and
    // indexes saved earlier may name other items afterwards.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    // The edit control is destroyed when editing ends, so do not keep the pointer.
    CEdit* EditLabel(int nItem);
    CEdit* GetEditControl() const;

    // LVS_OWNERDRAWFIXED lists draw their items here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
    HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                         LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    // The defaults append a top-level item. TVI_SORT as hInsertAfter places it alphabetically
    // among its siblings.
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Takes the item's whole subtree with it, so fetch the next sibling before deleting inside a
    // loop.
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    UINT GetCount() const;
    UINT GetIndent() const;
    void SetIndent(UINT nIndent);
    CImageList* GetImageList(int nImageList) const;
    // Unlike a list view, a tree view does not destroy its image lists; the caller must free them
    // after the control is done with them.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);

    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetDropHilightItem() const;
    HTREEITEM GetRootItem() const;
    BOOL Select(HTREEITEM hItem, UINT nCode);
    BOOL SelectItem(HTREEITEM hItem);
    BOOL SelectDropTarget(HTREEITEM hItem);
    BOOL EnsureVisible(HTREEITEM hItem);

    BOOL GetItem(TVITEM* pItem) const;
    BOOL SetItem(TVITEM* pItem);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    // The state image number sits in bits 12 to 15, so image 2 is INDEXTOSTATEIMAGEMASK(2),
    // 0x2000, used with the mask TVIS_STATEIMAGEMASK.
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    // Fails for an item hidden under a collapsed parent, leaving no usable rectangle.
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
    BOOL SortChildren(HTREEITEM hItem);
    BOOL SortChildrenCB(LPTVSORTCB pSort);
    CEdit* EditLabel(HTREEITEM hItem);
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Limited to 16 bits: an upper end of 100000 needs SetRange32.
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int GetPos() const;
    int SetPos(int nPos);
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    // Advances by the SetStep amount and starts over when it passes the upper end, whereas
    // OffsetPos takes its own amount.
    int StepIt();
    COLORREF SetBarColor(COLORREF clrBar);
    COLORREF SetBkColor(COLORREF clrNew);
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void GetRange(int& nMin, int& nMax) const;
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    int GetPos() const;
    void SetPos(int nPos);
    int GetLineSize() const;
    int SetLineSize(int nSize);
    int GetPageSize() const;
    int SetPageSize(int nSize);
    BOOL SetTic(int nTic);
    // Has an effect on sliders with TBS_AUTOTICKS. A range of 0 to 100 with a frequency of 10
    // gives 11 ticks, both ends included.
    void SetTicFreq(int nFreq);
    void ClearTics(BOOL bRedraw = FALSE);
    UINT GetNumTics() const;
    void SetSelection(int nMin, int nMax);
    void ClearSel(BOOL bRedraw = FALSE);
    void GetSelection(int& nMin, int& nMax) const;
    void GetChannelRect(LPRECT lprc) const;
    void GetThumbRect(LPRECT lprc) const;
    // fLocation TRUE puts the buddy left of a horizontal slider or above a vertical one, FALSE at
    // the other end.
    CWnd* SetBuddy(CWnd* pWndBuddy, BOOL fLocation = TRUE);
    CWnd* GetBuddy(BOOL fLocation = TRUE) const;
};

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Each entry pairs seconds held with a step: {0, 1}, {2, 5} moves by 1 at first and by 5 after
    // two seconds.
    BOOL SetAccel(int nAccel, UDACCEL* pAccel);
    UINT GetAccel(int nAccel, UDACCEL* pAccel) const;
    int SetBase(int nBase);
    UINT GetBase() const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    int SetPos(int nPos);
    int GetPos() const;
    int SetPos32(int nPos);
    int GetPos32(LPBOOL lpbError = nullptr) const;
    // nUpper may be less than nLower; the up arrow then lowers the value.
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    // Packs both limits into one value, the upper in the low word and the lower in the high word:
    // 0 to 100 reads as 0x00000064. Cast each word to short for negative limits.
    DWORD GetRange() const;
    void GetRange(int& lower, int& upper) const;
    void GetRange32(int& lower, int& upper) const;
};

// Tooltips: tools are a window (nIDTool 0) or a rectangle of a window.
class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    // With LPSTR_TEXTCALLBACK the control asks for the text by a notification each time it needs
    // it. lpRectTool is in client coordinates of pWnd.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    BOOL GetToolInfo(LPTOOLINFO lpToolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    void SetToolInfo(LPTOOLINFO lpToolInfo);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    int GetToolCount() const;
    BOOL HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const;

    void Activate(BOOL bActivate);
    // The tooltip learns of mouse moves over its tools from here, so a message loop must relay
    // them unless the tools were added with TTF_SUBCLASS.
    void RelayEvent(LPMSG lpMsg);
    void Pop();
    void Update();
    void SetDelayTime(UINT nDelay);
    // dwDuration picks the delay and iTime gives milliseconds. TTDT_AUTOMATIC derives all three:
    // 500 gives 500 before showing, 5000 on screen and 100 between tools.
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    // Setting a width also lets the text break over several lines; -1 removes the limit.
    int SetMaxTipWidth(int iWidth);
    int GetMaxTipWidth() const;
    void SetMargin(LPRECT lprc);
    void GetMargin(LPRECT lprc) const;
    void SetTipBkColor(COLORREF clr);
    void SetTipTextColor(COLORREF clr);
    COLORREF GetTipBkColor() const;
    COLORREF GetTipTextColor() const;

    // The TOOLINFO naming a tool of pWnd (TTF_IDISHWND for nIDTool 0).
    void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// The status-bar control.
class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    CStatusBarCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL SetText(LPCTSTR lpszText, int nPane, int nType);
    CString GetText(int nPane, int* pType = nullptr) const;
    int GetTextLength(int nPane, int* pType = nullptr) const;
    // Despite its name, pWidths holds right edges: {100, 180, -1} makes panes 100 and 80 wide and
    // a last one reaching the bar's right border.
    BOOL SetParts(int nParts, int* pWidths);
    int GetParts(int nParts, int* pParts) const;
    BOOL GetBorders(int& nHorz, int& nVert, int& nSpacing) const;
    void SetMinHeight(int nMin);
    BOOL SetSimple(BOOL bSimple = TRUE);
    BOOL IsSimple() const;
    BOOL GetRect(int nPane, LPRECT lpRect) const;
    BOOL SetIcon(int nPane, HICON hIcon);
    void SetTipText(int nPane, LPCTSTR pszTipText);
    COLORREF SetBkColor(COLORREF cr);
};

// The tool-bar control: thin wrappers of its TB_ messages.
class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    CToolBarCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL EnableButton(int nID, BOOL bEnable = TRUE);
    BOOL CheckButton(int nID, BOOL bCheck = TRUE);
    BOOL PressButton(int nID, BOOL bPress = TRUE);
    BOOL HideButton(int nID, BOOL bHide = TRUE);
    BOOL Indeterminate(int nID, BOOL bIndeterminate = TRUE);
    BOOL IsButtonEnabled(int nID) const;
    BOOL IsButtonChecked(int nID) const;
    BOOL IsButtonPressed(int nID) const;
    BOOL IsButtonHidden(int nID) const;
    BOOL IsButtonIndeterminate(int nID) const;
    int GetState(int nID) const;
    // Replaces the whole state, so leaving out TBSTATE_ENABLED disables the button.
    BOOL SetState(int nID, UINT nState);
    BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons);
    BOOL InsertButton(int nIndex, LPTBBUTTON lpButton);
    // Takes a position, not a command id as EnableButton does; CommandToIndex converts.
    BOOL DeleteButton(int nIndex);
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const;
    int GetButtonCount() const;
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    BOOL GetRect(int nID, LPRECT lpRect) const;
    UINT CommandToIndex(UINT nID) const;
    int GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const;
    BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi);
    // Must come before buttons or bitmaps are added, since the control uses the size to tell which
    // TBBUTTON layout it is given.
    void SetButtonStructSize(int nSize);
    BOOL SetButtonSize(CSize size);
    CSize GetButtonSize() const;
    BOOL SetBitmapSize(CSize size);
    int AddBitmap(int nNumButtons, UINT nBitmapID);
    int AddBitmap(int nNumButtons, CBitmap* pBitmap);
    // Each string ends in a null and the list in a second one, so the literal "Open\0Save\0" adds
    // two strings.
    int AddStrings(LPCTSTR lpszStrings);
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const;
    CImageList* SetHotImageList(CImageList* pImageList);
    CImageList* SetDisabledImageList(CImageList* pImageList);
    CToolTipCtrl* GetToolTips() const;
    void SetToolTips(CToolTipCtrl* pTip);
    void SetOwner(CWnd* pWnd);
    void AutoSize();
    DWORD GetStyle() const;
    void SetStyle(DWORD dwStyle);
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD dwExStyle);
    // Negative when the point is on a separator or on no button, so test for 0 or more.
    int HitTest(LPPOINT ppt) const;
    int GetHotItem() const;
    int SetHotItem(int nHot);
    BOOL SetIndent(int iIndent);
    BOOL SetMaxTextRows(int iMaxRows);
    int GetRows() const;
};

// The Rich Edit control (Rich Edit 2.0, "RichEdit20A").
class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    CRichEditCtrl() = default;
    // The window class is registered by the Rich Edit library, which must be loaded before this
    // call.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL CanUndo() const;
    BOOL CanRedo() const;
    BOOL CanPaste(UINT nFormat = 0) const;
    BOOL Undo();
    BOOL Redo();
    void EmptyUndoBuffer();
    void Cut();
    void Copy();
    void Paste();
    void PasteSpecial(UINT nClipFormat, DWORD dvAspect = 0, HMETAFILE hMF = nullptr);
    void Clear();
    // By default the replacement cannot be undone; pass TRUE for edits the user makes.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void GetSel(CHARRANGE& cr) const;
    void GetSel(long& nStartChar, long& nEndChar) const;
    void SetSel(CHARRANGE& cr);
    // The end is excluded: 2 to 5 selects characters 2, 3 and 4. The pair 0 and -1 selects
    // everything.
    void SetSel(long nStartChar, long nEndChar);
    CString GetSelText() const;
    WORD GetSelectionType() const;
    void HideSelection(BOOL bHide, BOOL bPerm);
    long GetTextLength() const;
    long GetTextLengthEx(DWORD dwFlags, UINT uCodePage = CP_ACP) const;
    int GetLineCount() const;
    // The copied text has no terminating null, so use the returned length.
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    int GetFirstVisibleLine() const;
    int LineIndex(int nLine = -1) const;
    int LineLength(int nLine = -1) const;
    long LineFromChar(long nIndex) const;
    void LineScroll(int nLines, int nChars = 0);
    int CharFromPos(CPoint pt) const;
    CPoint PosFromChar(UINT nChar) const;
    long GetTextRange(int nFirst, int nLast, CString& refString) const;
    // Returns -1 when nothing matches; otherwise chrgText holds the match. Rich Edit 2.0 searches
    // backwards unless dwFlags has FR_DOWN.
    long FindText(DWORD dwFlags, FINDTEXTEXA* pFindText) const;
    void LimitText(long nChars = 0);
    long GetLimitText() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void GetRect(LPRECT lpRect) const;
    void SetRect(LPCRECT lpRect);
    DWORD GetEventMask() const;
    // Replaces the mask and returns the old one. Notifications such as EN_CHANGE are not sent
    // until their bit, here ENM_CHANGE, is set.
    DWORD SetEventMask(DWORD dwEventMask);
    UINT GetOptions() const;
    void SetOptions(WORD wOp, DWORD dwFlags);
    BOOL SetAutoURLDetect(BOOL bEnable = TRUE);
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);
    DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
    BOOL SetDefaultCharFormat(CHARFORMAT& cf);
    // The returned mask marks the attributes that are the same throughout the selection; ignore
    // the other fields.
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    BOOL SetSelectionCharFormat(CHARFORMAT& cf);
    BOOL SetWordCharFormat(CHARFORMAT& cf);
    DWORD GetParaFormat(PARAFORMAT& pf) const;
    BOOL SetParaFormat(PARAFORMAT& pf);
    // The line width is in twips, 1440 to the inch: 9360 is six and a half inches.
    BOOL SetTargetDevice(HDC hDC, long lLineWidth);
    // Calls the callback in es repeatedly until it supplies no more bytes or returns an error,
    // which ends up in es.dwError. SFF_SELECTION in nFormat replaces the selection instead of the
    // whole text.
    long StreamIn(int nFormat, EDITSTREAM& es);
    long StreamOut(int nFormat, EDITSTREAM& es);
    // The control's IRichEditOle (a reference added), or null.
    IRichEditOle* GetIRichEditOle() const;
    // The control adds its own reference to pCallback, so the caller still releases its own.
    BOOL SetOLECallback(IRichEditOleCallback* pCallback);
};
