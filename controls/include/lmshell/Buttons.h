#pragma once
// The small controls the client builds its frames, views and dialogs from:
// an owner-drawn button with icon and text, a bar of such buttons, an
// animated icon static, a hyperlink static, an etched border, an etched
// separator and the video host window.

#include <afxext.h>
#include <afxtempl.h>

#include "lmshell/CustomUI.h"

namespace mfc {

// Owner-drawn push button: an icon beside or above its caption, its own
// face, text and border colours (borders named after the edge they colour
// while the button is up; pressed, left/right and top/bottom swap).
class LMSHELL_API CTextAndImageButton : public CButton {
public:
    enum enImgAlign { imgLeft = 0, imgRight = 1, imgTop = 2 };

    CTextAndImageButton();
    ~CTextAndImageButton() override;

    void SetColors(COLORREF text, COLORREF face);
    // 0xFF000000 as top takes the left colour, as bottom the right colour.
    void SetBorderColors(COLORREF left, COLORREF right, COLORREF top, COLORREF bottom);
    // Takes ownership of the icon (the one held before is destroyed).
    BOOL SetIcon(HICON hIcon);
    BOOL SetIcon(int id);
    void SetImageAlign(enImgAlign align);
    void SetImageOffset(int pixels);
    void ShowFrame(BOOL bShow);

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    HICON m_hIcon;
    int m_cxIcon;
    int m_cyIcon;
    int m_nImageOffset;
    enImgAlign m_nImageAlign;
    COLORREF m_crText;
    COLORREF m_crFace;
    COLORREF m_crLeft;
    COLORREF m_crTop;
    COLORREF m_crRight;
    COLORREF m_crBottom;
    BOOL m_bFrame;
};

// A control bar holding a row of equal-sized CTextAndImageButtons (50 by 12
// dialog units of the look's font), laid out when a button is added, shown
// or hidden; hidden buttons take no room. The bar owns its buttons; their
// commands reach the bar's owner.
class LMSHELL_API CButtonBar : public CControlBar {
    DECLARE_DYNAMIC(CButtonBar)
public:
    CButtonBar();
    ~CButtonBar() override;

    void SetCustomUIData(CUSTOM_UI_DATA* pCustomUI) { m_pCustomUI = pCustomUI; }
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwExStyle, DWORD dwStyle, const CRect& rect, UINT nID);

    // FALSE for an id the bar already has or a button that cannot be made.
    BOOL AddButton(UINT nID, const char* caption, BOOL bEnabled, BOOL bVisible, COLORREF crText, COLORREF crFace,
                   COLORREF crBorder1, COLORREF crBorder2, COLORREF crBorder3, COLORREF crBorder4);
    BOOL SetButtonText(UINT nID, const char* text);
    BOOL SetButtonEnable(UINT nID, BOOL bEnable);
    BOOL SetButtonVisible(UINT nID, BOOL bVisible);
    BOOL GetButtonRect(UINT nID, RECT* pRect);  // screen coordinates

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    CTextAndImageButton* FindButton(UINT nID) const;
    void LayoutButtons();
    CSize ButtonSize() const;

    CUSTOM_UI_DATA* m_pCustomUI;
    CTypedPtrList<CObList, CTextAndImageButton*> m_buttons;
};

// A large icon with two small icons circling it, stepped every 20 ms by a
// multimedia timer (a window timer when none can be had).
class LMSHELL_API CAnimateStatic : public CStatic {
public:
    CAnimateStatic();
    ~CAnimateStatic() override;

    // Icons from the executable's module (48 x 48 and 16 x 16, shared).
    void SetCustomUIData(CUSTOM_UI_DATA* pCustomUI, DWORD largeIconId, DWORD smallIconId);
    void EnableAnimation(BOOL bEnable, BOOL bDirection);
    void SetBkColor(COLORREF color, BOOL bRedraw);

    int GetPosition() const { return m_nPosition; }
    BOOL IsRunning() const { return m_bRunning; }

protected:
    void Step();
    void StopTimer();
    static void CALLBACK TimerProc(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnAnimationStep(WPARAM wParam, LPARAM lParam);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    CUSTOM_UI_DATA* m_pCustomUI;
    BOOL m_bRunning;
    BOOL m_bDirection;
    HBRUSH m_hBrush;
    HICON m_hIconLarge;
    HICON m_hIconSmall;
    int m_nPosition;
    UINT m_nTimerId;
    DWORD m_dwLastStep;
    BOOL m_bWindowTimer;
};

// A static that opens its URL when clicked or when Enter or Space is
// pressed. Only http, https and mailto addresses are opened.
class LMSHELL_API CStaticEx : public CStatic {
public:
    CStaticEx();
    ~CStaticEx() override;

    void SetURL(CString url);
    CString GetURL() const { return m_strURL; }
    void SetHoverCursor(HICON hCursor);  // not owned
    void SetTextColor(COLORREF color);
    void SetBkColor(COLORREF color);
    virtual void Execute();

    // The addresses Execute opens: http://, https:// and mailto:.
    static bool IsOpenableURL(const char* url);

protected:
    void EnsureNotify();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    COLORREF m_crText;
    HBRUSH m_hBrush;
    HICON m_hHoverCursor;
    CString m_strURL;
};

// An etched two-pixel frame in the client edge; the client area is left
// to the children.
class LMSHELL_API CBorder : public CWnd {
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// An etched line: vertical when the window is narrower than high, else
// horizontal with the caption (SS_CENTER, SS_RIGHT, SS_NOPREFIX honoured).
class LMSHELL_API CSeparator : public CWnd {
protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// The window a video renderer draws into. Its class is registered in the
// executable's instance by the first object, so dialog templates can hold it.
constexpr char kVideoWindowClass[] = "VideoWindow-55442665-3946-43ad-A4FE-401220AC5934";

class LMSHELL_API CVideoWnd : public CWnd {
public:
    CVideoWnd();

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

}  // namespace mfc
