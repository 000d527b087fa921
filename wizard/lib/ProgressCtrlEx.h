// The vertical level meter: a window of its own class, placed in dialog
// templates and attached with DDX_Control. It fills upwards from its
// minimum, in three colours split by two thresholds, over three zone
// backgrounds, and paints off-screen.
#pragma once

#include <afxwin.h>

#define LM_PROGRESS_CTRL_CLASS "ProgressCtrl-6760BA17-D925-4200-9B5D-25CB06EC7A43"

class CProgressCtrlEx : public CWnd {
public:
    // Registers the window class unless it is registered already; a failed
    // registration throws the framework's resource exception.
    CProgressCtrlEx();

    void SetRange(int lo, int hi);
    void SetRangeMin(int lo);
    void SetRangeMax(int hi);
    void SetPos(int v);
    void SetThresholds(int low, int high);
    void SetBarColors(COLORREF c0, COLORREF c1, COLORREF c2);
    void SetBackColors(COLORREF c0, COLORREF c1, COLORREF c2);

    int GetPos() const { return m_nPos; }
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    int GetLowThreshold() const { return m_nLow; }
    int GetHighThreshold() const { return m_nHigh; }
    COLORREF GetBarColor(int i) const { return m_crBar[i]; }
    COLORREF GetBackColor(int i) const { return m_crBack[i]; }

    void PreSubclassWindow() override;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void Repaint();
    void ReadFrameColors();

    int m_nMin = 0, m_nMax = 100, m_nPos = 0, m_nLow = 0, m_nHigh = 100;
    COLORREF m_crBar[3] = {RGB(0, 255, 255), RGB(0, 255, 0), RGB(255, 0, 0)};
    COLORREF m_crBack[3];
    COLORREF m_crFrame[3];  // face, shadow, highlight
};
