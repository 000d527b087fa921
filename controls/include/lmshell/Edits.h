#pragma once
// Edit-type controls: a flat edit and a flat combo box, the in-place edit
// of list items, and the search edit with its browse button.

#include <afxwin.h>

#include <string>

#include "lmshell/CustomUI.h"

namespace mfc {

// An edit with a thin sunken border inside a face-coloured line.
class LMSHELL_API CFlatEdit : public CEdit {
public:
    CFlatEdit();
    void PreSubclassWindow() override;

protected:
    void ReadColors();
    void SetFlatMargins();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnNcPaint();
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

    COLORREF m_crHighlight;
    COLORREF m_crShadow;
    COLORREF m_crFace;
};

// A combo box painted off-screen with the flat border and a flat drop
// button that looks pressed while the left button is held on it.
class LMSHELL_API CFlatComboBox : public CComboBox {
    DECLARE_DYNAMIC(CFlatComboBox)
public:
    CFlatComboBox();
    BOOL IsPressed() const { return m_bPressed; }

protected:
    void ReadColors();
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

    int m_bPressed;
    COLORREF m_crHighlight;
    COLORREF m_crShadow;
    COLORREF m_crFace;
};

// A short-lived edit over a list item. Enter confirms and Escape cancels;
// losing the focus sends notifyMessage to the parent (wParam the edit's
// window, lParam 1 confirmed or 0 cancelled), destroys the window and
// deletes the object: create it with new and never delete it.
class LMSHELL_API CLBInplaceEdit : public CEdit {
public:
    CLBInplaceEdit();
    ~CLBInplaceEdit() override;

    void SetCustomUIData(CUSTOM_UI_DATA* pCustomUI) { m_pCustomUI = pCustomUI; }
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, LPCSTR text, int autoGrow,
                        UINT notifyMessage, COLORREF textColour, COLORREF backColour);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnUpdate();
    DECLARE_MESSAGE_MAP()

    HBRUSH m_hBrush;
    COLORREF m_crBack;
    COLORREF m_crText;
    int m_bCancelled;
    UINT m_nNotify;
    int m_bAutoGrow;
    CUSTOM_UI_DATA* m_pCustomUI;
};

enum SEARCH_TYPE { SEARCH_FOLDER = 0, SEARCH_FILE = 1, SEARCH_MENU = 2 };

// The browse button of a search edit: "..." (a menu glyph for menus) at the
// edit's right end.
class LMSHELL_API CEditButton : public CButton {
public:
    CEditButton();
    ~CEditButton() override;
    virtual BOOL Create(CWnd* pEdit, SEARCH_TYPE type, UINT menuId, std::string filter);

protected:
    afx_msg void OnClicked();
    DECLARE_MESSAGE_MAP()

    CWnd* m_pEdit;
    CFont m_font;
    SEARCH_TYPE m_nSearchType;
    UINT m_nMenuId;
    std::string m_strFilter;
    HICON m_hIcon;
};

// An edit with a browse button that picks a folder (the default), a file or
// a menu command and writes the chosen path into the edit. Type and filter
// count only when set before the edit is subclassed.
class LMSHELL_API CSearchEdit : public CEdit {
public:
    CSearchEdit();
    ~CSearchEdit() override;

    void SetSearchType(SEARCH_TYPE type, UINT menuId);
    void SetFilter(std::string& filter);
    void PreSubclassWindow() override;
    CEditButton& GetButton() { return m_button; }

protected:
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

    std::string m_strFilter;
    SEARCH_TYPE m_nSearchType;
    UINT m_nMenuId;
    CEditButton m_button;
};

}  // namespace mfc
