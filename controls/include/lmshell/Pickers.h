#pragma once
// Drop-down pickers a window opens under one of its buttons: 40 named
// colours (with an optional "Auto" cell and an optional custom cell that
// opens the system colour dialog) and the 30 smileys of the smiley strip.
// Both take the mouse capture, follow the mouse and the arrow keys, report
// to the window that opened them with sent messages, and delete themselves
// when their window goes: allocate them with new and do not touch them
// after their final message.
//
//   WM_USER+1001 (colour)  wParam the highlighted cell's colour (0xFF000000
//                          for "Auto", the initial colour for the custom cell)
//   WM_USER+1004 (colour)  wParam the chosen colour: selection ended with OK
//   WM_USER+1005 (colour)  wParam the initial colour: selection cancelled
//   WM_USER+1006 (smiley)  wParam the highlighted index: the highlight moved
//   WM_USER+1009 (smiley)  wParam the index (-1 for none), lParam a new
//                          HBITMAP of it or NULL: OK
//   WM_USER+1010 (smiley)  the same: cancelled
// The bitmaps belong to the receiver, also when it does not use them.

#include <afxcmn.h>

#include "lmshell/CustomUI.h"

namespace mfc {

constexpr UINT WM_COLOR_SELCHANGE = WM_USER + 1001;
constexpr UINT WM_COLOR_SELENDOK = WM_USER + 1004;
constexpr UINT WM_COLOR_SELENDCANCEL = WM_USER + 1005;
constexpr UINT WM_SMILEY_SELCHANGE = WM_USER + 1006;
constexpr UINT WM_SMILEY_SELENDOK = WM_USER + 1009;
constexpr UINT WM_SMILEY_SELENDCANCEL = WM_USER + 1010;

class LMSHELL_API CColorPopup : public CWnd {
public:
    CColorPopup();
    CColorPopup(CPoint point, COLORREF initial, CWnd* pParentWnd, CUSTOM_UI_DATA* pCustomUI, COLORREF defaultColour,
                const char* defaultText = nullptr, const char* customText = nullptr);
    ~CColorPopup() override;

    virtual void Initialize();
    virtual BOOL Create(CPoint point, COLORREF initial, CWnd* pParentWnd, const char* defaultText = nullptr,
                        const char* customText = nullptr);
    virtual BOOL GetCellRect(int index, LPRECT rect);
    virtual void FindCellFromColor(COLORREF colour);
    virtual void SetWindowSize();
    virtual void CreateToolTips();
    virtual void ChangeSelection(int index);
    virtual void EndSelection(int nMessage);
    virtual void DrawCell(CDC* pDC, int index);
    virtual COLORREF GetColor(int index);
    virtual const char* GetColorName(int index);
    virtual int GetIndex(int row, int col) const;
    virtual int GetRow(int index) const;
    virtual int GetColumn(int index) const;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void SetDefaultColor(COLORREF colour);
    int GetSelection() const { return m_nCurrentSel; }
    int GetInitialCell() const { return m_nChosenColourSel; }
    COLORREF GetCurrentColor() const { return m_crColour; }

protected:
    void PostNcDestroy() override;
    void DrawTextCell(CDC* pDC, int index);

    afx_msg void OnNcDestroy();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    DECLARE_MESSAGE_MAP()

    CUSTOM_UI_DATA* m_pCustomUI;
    int m_nNumColours;
    int m_nNumColumns;
    int m_nNumRows;
    int m_nBoxSize;
    int m_nMargin;
    int m_nCurrentSel;
    int m_nChosenColourSel;
    CString m_strDefaultText;
    CString m_strCustomText;
    CRect m_CustomTextRect;
    CRect m_DefaultTextRect;
    CRect m_WindowRect;
    CPalette m_Palette;
    CToolTipCtrl m_ToolTip;
    HWND m_hParent;
    COLORREF m_crInitialColour;
    COLORREF m_crColour;
    COLORREF m_crDefaultColour;
};

class LMSHELL_API CSmileyPopup : public CWnd {
public:
    // Without a window: for GetImage.
    CSmileyPopup();
    CSmileyPopup(CPoint point, CWnd* pParentWnd, const char* defaultText = nullptr,
                 const char* customText = nullptr);
    ~CSmileyPopup() override;

    virtual void Initialize();
    // The texts are accepted and ignored: the smiley picker has no text cells.
    virtual BOOL Create(CPoint point, CWnd* pParentWnd, const char* defaultText = nullptr,
                        const char* customText = nullptr);
    virtual void EndSelection(int nMessage);
    virtual void ChangeSelection(int index);
    virtual int GetIndex(int row, int col) const;
    virtual void DrawCell(CDC* pDC, int index);
    virtual BOOL GetCellRect(int index, LPRECT rect);
    virtual int GetRow(int index) const;
    virtual int GetColumn(int index) const;

    // A new 18 x 18 bitmap of smiley index on background (the caller owns
    // it); NULL for an index outside 0 to 29.
    HBITMAP GetImage(int index, COLORREF& background);
    int GetSelection() const { return m_nCurrentSel; }

protected:
    void PostNcDestroy() override;
    void SetWindowSize();

    afx_msg void OnNcDestroy();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

    HWND m_hParent;
    int m_nNumSmileys;
    int m_nNumColumns;
    int m_nNumRows;
    int m_nBoxSize;
    int m_nMargin;
    int m_nCurrentSel;
    CRect m_WindowRect;
    CImageList m_ImageList;
};

}  // namespace mfc
