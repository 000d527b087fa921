#pragma once
// A shaded progress bar with an indeterminate mode, a flat horizontal
// slider with its own window class, and flat splitter windows that keep
// every pane at its minimum size.

#include <afxcmn.h>
#include <afxext.h>

#include "lmshell/CustomUI.h"

namespace mfc {

// A progress bar drawn as a shaded tube in a colour of the owner's choice,
// horizontal or vertical (PBS_VERTICAL); range and position are the system
// control's. A position outside the range is drawn at the nearer end; an
// empty range shows the background only.
class LMSHELL_API CMacProgressCtrl : public CProgressCtrl {
public:
    CMacProgressCtrl();
    ~CMacProgressCtrl() override;

    // A new bar colour; the background goes back to the face colour.
    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_crColor; }
    void SetBkgndColor(COLORREF color);
    COLORREF GetBkgndColor() const { return m_crBkgnd; }
    // Diagonal stripes moving one pixel every 25 ms.
    void SetIndeterminate(BOOL bIndeterminate = TRUE);
    BOOL GetIndeterminate() const { return m_bIndeterminate; }
    int GetAnimationStep() const { return m_nIndOffset; }

    // Draws the control as it shows now onto pDC at the client rectangle.
    void Render(CDC* pDC);

protected:
    void GetColors();
    void CreatePens();
    void DeletePens();
    void DrawHorizontalBar(CDC* pDC, const CRect& bar);
    void DrawVerticalBar(CDC* pDC, const CRect& bar);
    void DrawStripes(CDC* pDC, const CRect& bar, bool vertical);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    int m_nIndOffset;
    BOOL m_bIndeterminate;
    CPen m_penColor, m_penColorLight, m_penColorLighter, m_penColorDark, m_penColorDarker, m_penShadowMid, m_penShadow;
    COLORREF m_crColor, m_crColorLight, m_crColorLighter, m_crColorLightest, m_crColorDark, m_crColorDarker;
    COLORREF m_crBkgnd, m_crDkShadow, m_crShadowMid, m_crShadow;
};

constexpr char kSliderWindowClass[] = "SliderCtrl-60BA02A4-4B0E-431e-86E9-B335AC7E6BE4";

// A horizontal slider with a flat sunken channel and a 22-pixel thumb. It
// reports to its owner (else its parent) with WM_HSCROLL, lParam the slider:
// code 4 when a click moved the thumb, 5 while it is dragged, 8 when a drag
// ends, 0 when a key raised the position and 1 when a key lowered it. For
// codes 4 and 5 the high word of wParam holds the position as 16 bits
// without sign extension: receivers read GetPos() (or sign-extend the
// word), since ranges such as -100 to 0 are in use.
// Its window class is registered by the first slider object, which must
// exist before a dialog template that holds the class is created.
class LMSHELL_API CSliderCtrlEx : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrlEx)
public:
    CSliderCtrlEx();
    ~CSliderCtrlEx() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void PreSubclassWindow() override;

    void SetRange(long nMin, long nMax);
    void SetRangeMin(long nMin);
    void SetRangeMax(long nMax);
    void GetRange(long& nMin, long& nMax) const;
    long GetRangeMin() const { return m_nMin; }
    long GetRangeMax() const { return m_nMax; }
    // Stored as given: a position outside the range is drawn at the nearer end.
    void SetPos(long nPos);
    long GetPos() const { return m_nPos; }
    void SetTickCount(DWORD step) { m_dwStep = step; }
    DWORD GetTickCount() const { return m_dwStep; }
    void SetColorThumb(COLORREF color);
    COLORREF GetColorThumb() const { return m_crThumb; }
    void SetFrameStyle(BOOL bFrame);
    BOOL IsTracking() const { return m_bTracking; }

protected:
    BOOL Create();
    void ReadColors();
    CRect GetInsideRect() const;
    long XToPos(int x) const;
    int PosToX(long pos) const;
    CRect GetThumbRect() const;
    void StartTracking();
    void StopTracking();
    void OwnerNotify(UINT code, long pos);
    void Redraw();

    afx_msg void OnPaint();
    afx_msg void OnSysColorChange();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnStyleChanged(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

    COLORREF m_crHighlight, m_crShadow, m_crFace, m_crWindow;
    COLORREF m_crThumb;
    long m_nMin, m_nMax;
    long m_nPos;
    DWORD m_dwStep;
    BOOL m_bFocus;
    BOOL m_bFrame;
    BOOL m_bTracking;
};

// A splitter drawn flat in the look's face colour.
class LMSHELL_API CFlatSplitter : public CSplitterWnd {
public:
    CFlatSplitter();
    ~CFlatSplitter() override;
    void SetCustomUIData(CUSTOM_UI_DATA* pCustomUI) { m_pCustomUI = pCustomUI; }
    // As the framework's, but the pane gets style | WS_CHILD | WS_VISIBLE
    // without a border.
    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext,
                    DWORD dwStyle);
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;

protected:
    CUSTOM_UI_DATA* m_pCustomUI;
};

// A flat splitter that keeps every pane at least at its minimum size, when
// laying out, while a bar is dragged, and by not letting its window become
// smaller than the minimums allow.
class LMSHELL_API CFlatSplitterEx : public CFlatSplitter {
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int GetMinClientWidth() const;
    int GetMinClientHeight() const;
    void RecalcLayout() override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()
};

}  // namespace mfc
