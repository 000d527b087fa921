// The flat header: a header control that paints itself flat with 3-D
// dividers, keeps per-column extended data (style, width range, tip text),
// can size its columns to fill its parent, and drags columns with its own
// floating image and drop marker.
#pragma once

#include <afxcmn.h>
#include <afxtempl.h>

#include "lmshell/LmShellApi.h"

#include "report/FlatHeaderModel.h"

namespace mfc {

// Properties of CFlatHeaderCtrl::ModifyProperty.
constexpr UINT FHP_SPACING = 1;
constexpr UINT FHP_ARROWSIZE = 2;
constexpr UINT FHP_STATICBORDER = 3;
constexpr UINT FHP_DROPCURSOR = 4;
constexpr UINT FHP_DROPTARGET = 5;
constexpr UINT FHP_TOOLTIPS = 6;
constexpr UINT FHP_AUTOSIZE = 7;

// The tool id of the header's column tips.
constexpr UINT_PTR kFlatHeaderToolId = 0xFF37ED5D;

// Extended data of one header item.
struct _HDITEMEX {
    UINT uExStyle = 0;
    int nMinWidth = 0;
    int nMaxWidth = 0;  // 0 or less: none
    CString strTipText;
};

class CFlatHeaderCtrl;

// The floating image of a dragged column.
class LMSHELL_API CFHDragWnd : public CWnd {
public:
    CFHDragWnd();
    virtual void OnDraw(CDC* pDC);
    virtual BOOL Create(CRect rect, CFlatHeaderCtrl* pFlatHeaderCtrl, int iItem, HDITEM* lphdiItem);

protected:
    void PostNcDestroy() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    CFlatHeaderCtrl* m_pFlatHeaderCtrl = nullptr;
    int m_iItem = -1;
    HDITEM* m_lphdiItem = nullptr;
};

// The two red arrows that mark where a dragged column drops.
class LMSHELL_API CFHDropWnd : public CWnd {
public:
    explicit CFHDropWnd(COLORREF crColor);
    ~CFHDropWnd() override;
    virtual BOOL Create(int nHeight);
    int GetMarkerHeight() const { return m_nHeight; }

protected:
    void PostNcDestroy() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    CBrush m_brush;
    int m_nHeight = 0;
};

class LMSHELL_API CFlatHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNCREATE(CFlatHeaderCtrl)
    friend class CFHDragWnd;

public:
    CFlatHeaderCtrl();
    ~CFlatHeaderCtrl() override;

    BOOL GetItemEx(int iIndex, _HDITEMEX* phdiex) const;
    BOOL SetItemEx(int iIndex, _HDITEMEX* phdiex);
    UINT GetItemExStyle(int iIndex);
    BOOL SetItemExStyle(int iIndex, UINT uExStyle);
    // Content width of a column: its parts with the spacing around them.
    int GetItemWidth(LPHDITEM lphdi, BOOL bIncludeSort = FALSE);

    void SetSortColumn(int iSortColumn, BOOL bSortAscending);
    int GetSortColumn(BOOL* pbSortAscending = nullptr) const;
    void SetHeight(int iHeight) { m_iHeight = iHeight; }
    int GetHeight();
    BOOL IsAutoSizing() const { return m_bAutoSizing; }
    void AutoSizeItems() { AutoSizeItemsImpl(-1); }
    int GetDropResult() const { return m_iDropResult; }
    BOOL ModifyProperty(UINT nProperty, LPARAM lValue);

    virtual void DrawItem(CDC* pDC, CRect rect, LPHDITEM lphdi, BOOL bSort, BOOL bSortAscending);
    void DrawItem(LPDRAWITEMSTRUCT) override {}
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

protected:
    void DrawCtrl(CDC* pDC);
    int DrawImage(CDC* pDC, CRect rect, LPHDITEM lphdi, BOOL bRight);
    int DrawBitmap(CDC* pDC, CRect rect, LPHDITEM lphdi, CBitmap* pBitmap, BITMAP* pBitmapInfo, BOOL bRight);
    int DrawTextA(CDC* pDC, CRect rect, LPHDITEM lphdi);
    int DrawArrow(CDC* pDC, CRect rect, BOOL bSortAscending, BOOL bRight);
    void AutoSizeItemsImpl(int iItem);
    void EndDrag();
    // HDN_BEGINDRAG or HDN_ENDDRAG about the pressed column; the parent's answer.
    LRESULT NotifyDrag(UINT nCode, int iButton);
    int OrderOf(int iItem) const;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg LRESULT OnInsertItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetHotDivider(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    BOOL m_bDoubleBuffer = TRUE;
    int m_iSpacing = 6;
    SIZE m_sizeImage = {0, 0};
    SIZE m_sizeArrow = {8, 8};
    BOOL m_bStaticBorder = FALSE;
    UINT m_nDropCursor = 0;
    HWND m_hDropTarget = nullptr;
    CRect m_rcDropTarget;
    int m_iDropResult = 0;

    int m_iHotIndex = -1;
    int m_iHotOrder = 0;
    BOOL m_bHotItemResizable = FALSE;
    HDHITTESTINFO m_hdhtiHotItem = {};
    HDITEM m_hdiHotItem = {};
    _HDITEMEX m_hdieHotItem;
    char m_szHotItemText[80] = {};

    UINT m_nAutoSize = 0;
    BOOL m_bAutoSizing = FALSE;
    BOOL m_bResizing = FALSE;
    int m_iHotDivider = -1;
    COLORREF m_crHotDivider = RGB(255, 0, 0);
    CFHDropWnd* m_pDropWnd = nullptr;
    BOOL m_bTracking = FALSE;
    BOOL m_bDragging = FALSE;
    CFHDragWnd* m_pDragWnd = nullptr;
    UINT m_nClickFlags = 0;
    CPoint m_ptClickPoint;
    BOOL m_bSortAscending = FALSE;
    int m_iSortColumn = -1;
    CArray<_HDITEMEX, _HDITEMEX&> m_arrayHdrItemEx;
    COLORREF m_cr3DHighLight;
    COLORREF m_cr3DShadow;
    COLORREF m_cr3DFace;
    COLORREF m_crText;
    CFont m_font;
    int m_iHeight = -1;
};

}  // namespace mfc
