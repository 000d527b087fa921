#pragma once
// A popup menu shown in a window of its own: a bitmap strip along its left
// edge and the items drawn as flat buttons of a tool bar, with their check
// bitmaps as images. It runs its own modal loop, opens sub-menus as further
// CBmpMenus and reports to its owner with the messages of a system menu;
// the chosen command is posted to the owner as WM_COMMAND (lParam 0).

#include <afxext.h>

#include "lmshell/LmShellApi.h"

namespace mfc {

class CBmpMenu;

// The items of a CBmpMenu: a flat list tool bar that draws every item
// itself. Each button's data is a heap copy of the item's MENUITEMINFO.
class LMSHELL_API MenuToolBar : public CToolBar {
public:
    MenuToolBar();
    ~MenuToolBar() override;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    virtual void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    virtual void OnMouseMove(UINT nFlags, CPoint point);

    // What the menu shows of its items.
    int ItemAt(CPoint point) const;  // -1 when none
    const MENUITEMINFOA* ItemInfo(int index) const;
    void ForgetClickedSubMenu() { m_nClickedSubMenu = -1; }

protected:
    CBmpMenu* Menu() const;
    // The handling of a left button press (also simulated by hover, Enter
    // and mnemonics): keyboard is 0x100 when it comes from the keyboard.
    void Press(CPoint point, UINT keyboard);
    void PressItem(int index, UINT keyboard);
    void Mnemonic(UINT ch);
    void DrawMenuItem(CDC* pDC, const CRect& rect, const MENUITEMINFOA& info, bool hot);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg LRESULT OnPressed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnForgetSubMenu(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    int m_nLastHotId;
    int m_nClickedSubMenu;
    CFont m_menuFont;
    CPoint m_ptHover;
    int m_nHoverItem;
    BOOL m_bHoverPending;  // the item under the mouse has not hovered yet

    friend class CBmpMenu;
};

class LMSHELL_API CBmpMenu : public CWnd, public CMenu {
    DECLARE_DYNAMIC(CBmpMenu)
public:
    // stripWidth pixels of strip on the left (reserved even without a
    // bitmap); the strip bitmap is the caller's; stretch it or tile it.
    explicit CBmpMenu(int stripWidth = 0, BOOL bitmapForSubMenus = FALSE, HBITMAP strip = nullptr,
                      BOOL stretch = TRUE);
    ~CBmpMenu() override;

    BOOL Attach(HMENU hMenu) { return CMenu::Attach(hMenu); }
    HMENU Detach() { return CMenu::Detach(); }

    // Shows the menu at (x, y) (flags unused) and returns after it closed:
    // TRUE, or FALSE when owner is no window or the menu window cannot be
    // created. itemRect is null for a top-level menu.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, CRect* itemRect = nullptr);
    // Closes the open sub-menu and its own sub-menus.
    void DestroySubMenus();
    // Closes the whole chain from the top-level menu down.
    void DestroyRootMenu();

    BOOL DestroyWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* GetOwnerWindow() const { return m_pOwner; }
    CBmpMenu* GetOpenSubMenu() const { return m_pSubMenu; }
    MenuToolBar* GetToolBar() const { return m_pToolBar; }

protected:
    void FillToolBar();
    void FreeItems();
    void Place(int x, int y, const CRect* itemRect, CSize size);
    void OpenSubMenu(CPoint toolBarPoint, UINT keyboard);

    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CWnd* m_pOwner;
    CBmpMenu* m_pSubMenu;
    HBITMAP m_hStrip;
    BOOL m_bBitmapForSubMenus;
    BOOL m_bStretch;
    int m_nStripWidth;
    UINT m_nSubMenuFlags;
    MenuToolBar* m_pToolBar;

    friend class MenuToolBar;
};

// A copy of source (the caller owns it) with black, grey, light grey and
// white replaced by the system's button text, shadow, highlight-or-menu and
// highlight colours; or, with monochrome, a one-bit copy.
LMSHELL_API HBITMAP GetSysColorBitmap(HDC dc, HBITMAP source, BOOL monochrome, BOOL highlighted);

}  // namespace mfc
