// The report control: items in rows and their sub-items in columns under a
// flat header, with images, check boxes, colours, previews under rows, an
// edit row, a tree mode, a virtual mode fed by the parent, sorting, in-place
// editing, tips for clipped texts, a column chooser and a stored column
// layout. The window turns messages into calls on its model (CReportModel)
// and paints what the model holds.
#pragma once

#include <afxcmn.h>
#include <afxtempl.h>

#include "lmshell/FlatHeaderCtrl.h"
#include "lmshell/LmShellApi.h"
#include "report/ReportModel.h"

namespace mfc {

class CReportCtrl;

// Notification records (WM_NOTIFY with the control's id).
struct _NMREPORTVIEW {
    NMHDR hdr;
    UINT nKeys;
    POINT point;
    UINT nFlags;
    HTREEITEM hItem;
    int iItem;
    int iSubItem;
    UINT nState;
    LPARAM lParam;
};

struct _NMRVHEADER {
    NMHDR hdr;
    int iSubItem;
};

struct _NMRVDISPINFO {
    NMHDR hdr;
    _RVITEM item;
};

struct _NMRVDRAWPREVIEW {
    NMHDR hdr;
    DWORD dwReserved;
    int iItem;
    UINT nState;
    HDC hDC;
    RECT rect;
    LPARAM lParam;
};

struct _NMRVDRAWITEM {
    NMHDR hdr;
    _RVITEM* lpItem;
    HDC hDC;
    RECT rect;
};

struct _NMRVITEMEDIT {
    NMHDR hdr;
    DWORD dwReserved;
    int iItem;
    int iSubItem;
    UINT nFlags;
    HWND hWnd;
    RECT rect;
    UINT nKey;
    LPSTR lpszText;
    LPARAM lParam;
};

struct _RVHITTESTINFO {
    POINT point;
    UINT nFlags;
    HTREEITEM hItem;
    int iItem;
    int iSubItem;
    int iRow;
    int iColumn;
    RECT rect;
};

// Exported wildcard match of selection by pattern.
LMSHELL_API BOOL MatchString(const CString& strText, const CString& strPattern);
// Looks up the layered-window functions once; TRUE when they exist.
LMSHELL_API BOOL InitLayeredWindows();

// The report's header: a flat header that reports right clicks to the control.
class LMSHELL_API CReportHeaderCtrl : public CFlatHeaderCtrl {
    DECLARE_DYNCREATE(CReportHeaderCtrl)

public:
    CReportHeaderCtrl() = default;
    ~CReportHeaderCtrl() override = default;

protected:
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// The in-place edit of one cell, optionally with a browse button. It deletes
// itself after its window is gone.
class LMSHELL_API CReportEditCtrl : public CEdit {
    friend class CReportCtrl;

public:
    CReportEditCtrl(int iItem, int iSubItem, UINT nFlags);
    ~CReportEditCtrl() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

    int m_iItem;
    int m_iSubItem;
    UINT m_nFlags;
    UINT m_nLastKey = VK_RETURN;
    BOOL m_bEndEdit = FALSE;
    CButton m_wndButton;
};

// The tip that shows a clipped text whole under the mouse.
class LMSHELL_API CReportTipCtrl : public CWnd {
public:
    CReportTipCtrl();
    ~CReportTipCtrl() override;
    BOOL Create(CReportCtrl* pReportCtrl);
    BOOL Show(CRect rectText, LPCTSTR lpszText, CFont* pFont);
    void Hide();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PassMouseMessage(UINT message, MSG* pMsg);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CReportCtrl* m_pReportCtrl = nullptr;
    BOOL m_bLayered = FALSE;
    int m_iAlpha = 0;
    CRect m_rectLast;
    CRect m_rectTip;
    CString m_strText;
    CFont* m_pFont = nullptr;
    DWORD m_dwLastLButtonDown = static_cast<DWORD>(-1);
    DWORD m_dwDblClickMsecs;
};

// The column chooser: a list box of the defined sub-items that are not
// shown, and the header's drop target.
class LMSHELL_API CReportSubItemListCtrl : public CListBox {
public:
    CReportSubItemListCtrl() = default;
    ~CReportSubItemListCtrl() override = default;
    void SetReportCtrl(CReportCtrl* pReportCtrl) { m_pReportCtrl = pReportCtrl; }
    CReportCtrl* GetReportCtrl() const { return m_pReportCtrl; }
    virtual BOOL Include(int iSubItem);
    BOOL UpdateList();

protected:
    CReportCtrl* m_pReportCtrl = nullptr;
};

// The model's view of the report's header window.
class LMSHELL_API CReportHeaderModel : public ReportHeader {
public:
    explicit CReportHeaderModel(CReportHeaderCtrl* pHeader) : m_pHeader(pHeader) {}
    int GetItemCount() const override;
    int InsertItem(int index, const ReportHeaderItem& item) override;
    bool DeleteItem(int index) override;
    bool GetItem(int index, ReportHeaderItem& item) const override;
    bool SetItemWidth(int index, int width) override;
    bool SetItemLParam(int index, RvLParam lParam) override;
    std::vector<int> GetOrderArray() const override;
    bool SetItemEx(int index, const ReportHeaderItemEx& ex) override;
    int GetSortColumn(bool* pbAscending) const override;
    void SetSortColumn(int index, bool bAscending) override;

private:
    CReportHeaderCtrl* m_pHeader;
};

class LMSHELL_API CReportCtrl : public CWnd, public CReportModel {
    DECLARE_DYNCREATE(CReportCtrl)
    friend class CReportEditCtrl;
    friend class CReportTipCtrl;
    friend class CReportSubItemListCtrl;

public:
    CReportCtrl();
    ~CReportCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // Creates the header and the tip after the window exists.
    virtual BOOL Create();

    DWORD GetStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetItemHeight(int nHeight);
    void SetRedraw(BOOL bRedraw = TRUE);

    // Items as CString.
    CString GetItemText(int iItem, int iSubItem);
    int GetItemText(int iItem, int iSubItem, LPTSTR lpszText, int iLen)
    {
        return CReportModel::GetItemText(iItem, iSubItem, lpszText, iLen);
    }
    BOOL SetItemRowArray(CArray<int, int>& arrayRows);
    void GetItemRowArray(CArray<int, int>& arrayRows) const;
    using CReportModel::GetItemRowArray;
    using CReportModel::SetItemRowArray;

    // Drawing and metrics.
    BOOL SetImageList(CImageList* pImageList, CImageList* pCheckList = nullptr);
    CImageList* GetImageList() const { return m_pImageList; }
    CReportHeaderCtrl* GetHeaderCtrl();
    BOOL SetBkImage(UINT nResourceId);
    BOOL SetBkImage(LPCTSTR lpszResource);
    int PreviewHeight(CFont* pFont, UINT nLines);
    int PreviewHeight(CFont* pFont, LPCTSTR lpszText, LPRECT lpRect = nullptr);
    void RedrawItems(int iFirst, int iLast = -2);
    BOOL GetItemRect(int iItem, int iSubItem, LPRECT lpRect, UINT nCode = 0);
    BOOL MeasureItem(int iItem, int iSubItem, LPRECT lpRect, BOOL bTextOnly = FALSE);
    using CReportModel::GetItemRect;
    using CReportModel::MeasureItem;
    int HitTest(_RVHITTESTINFO* lpHitTestInfo);
    using CReportModel::HitTest;

    // Selection by pattern with CString.
    BOOL SetSelection(int iSubItem, CString& strPattern, BOOL bKeep = FALSE);
    using CReportModel::SetSelection;

    // Column chooser and clipboard.
    BOOL SetReportSubItemListCtrl(CReportSubItemListCtrl* pSubItemList);
    CReportSubItemListCtrl* GetReportSubItemListCtrl() const { return m_pSubItemListCtrl; }
    void Copy();
    void Cut() {}
    void Paste() {}

    // Virtual operations of the window.
    virtual void DrawItem(CDC* pDC, CRect rect, _RVITEM* lprvi);
    virtual BOOL DrawBkgnd(CDC* pDC, CRect rect, COLORREF crBackground);
    virtual void EndEdit(BOOL bUpdate = TRUE, _NMRVITEMEDIT* lpnmrvie = nullptr);
    virtual RvLParam Notify(_NMREPORTVIEW* lpnmrv);
    using CReportModel::Notify;
    virtual void GetSysColors();
    virtual UINT GetMouseScrollLines();
    virtual void GetExpandedItemText(_RVITEM* lprvi);
    virtual void DrawCtrl(CDC* pDC);
    virtual void DrawRow(CDC* pDC, CRect rcRow, CRect rcClip, int iRow, _RVITEM* lprvi, BOOL bAlternate);
    virtual int DrawTreeBox(CDC* pDC, CRect rect, BOOL bOpen);
    virtual int DrawImage(CDC* pDC, CRect rect, _RVITEM* lprvi);
    virtual int DrawCheck(CDC* pDC, CRect rect, _RVITEM* lprvi);
    virtual int DrawTextA(CDC* pDC, CRect rect, _RVITEM* lprvi);
    bool BeginEdit(int iRow, int iColumn, unsigned nKey) override;

    CFont* GetFont() { return &m_font; }

protected:
    void PreSubclassWindow() override;
    void Layout(int cx, int cy);
    void ScrollWindow(int nBar, int nPos);
    BOOL GetRowRect(int iRow, int iColumn, LPRECT lpRect, UINT nCode = 0);
    using CReportModel::GetRowRect;
    void CreatePalette();
    void NotifyHdr(_NMRVHEADER* lpnmrvhdr, UINT nCode, int iHeaderItem);
    void ApplyFont(HFONT hFont);
    CFont* FontOf(unsigned nState) { return (nState & RVIS_BOLD) ? &m_fontBold : &m_font; }
    int GetVisibleRowsOf(int iFirst);
    // The 32-bit position of a scroll bar (with bTrack its tracking
    // position); set, it is limited to the rows or the total column width.
    int GetScrollPos32(int nBar, BOOL bTrack = FALSE);
    BOOL SetScrollPos32(int nBar, int nPos, BOOL bRedraw = TRUE);

    // Hooks of the model.
    RvLParam DispatchNotify(RvNotify& notify) override;
    RvLParam DispatchHeaderNotify(int nCode, int iSubItem) override;
    bool RequestItemData(_RVITEM& item) override;
    void RedrawRows(int iFirst, int iLast, bool bUpdate = false) override;
    void InvalidateItemArea() override;
    void UpdateNow() override;
    void OnScrollChanged() override;
    void OnLayoutChanged() override;
    void OnColorTableChanged() override;
    void HideTip() override;
    void UpdateChooser() override;
    int MeasureText(const std::string& strText, bool bBold) override;
    bool WriteProfileText(const char* lpszSection, const char* lpszEntry, const std::string& strValue) override;
    std::string ReadProfileText(const char* lpszSection, const char* lpszEntry) override;
    void EndEditKeepText() override;
    [[noreturn]] void RaiseInvalidArgument() const override;

    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnSysColorChange();
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnHdnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHdnItemClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHdnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHdnEndDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHdnDividerDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRvnEndItemEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CReportHeaderCtrl m_wndHeader;
    CReportHeaderModel m_headerModel;
    CReportTipCtrl m_wndTip;
    CReportSubItemListCtrl* m_pSubItemListCtrl = nullptr;
    CReportEditCtrl* m_pEditWnd = nullptr;  // the control's own edit while it edits
    HWND m_hEditWnd = nullptr;              // the edit window: that edit or the parent's window
    CFont m_font;
    CFont m_fontBold;
    CImageList* m_pImageList = nullptr;
    CImageList* m_pCheckList = nullptr;
    COLORREF m_crColors[12];
    CPalette m_palette;
    CBitmap m_bitmap;
    SIZE m_sizeBitmap = {0, 0};
    BOOL m_bDoubleBuffer = TRUE;
    UINT m_nWheelLines = 3;
    BOOL m_bCreating = FALSE;
};

}  // namespace mfc
