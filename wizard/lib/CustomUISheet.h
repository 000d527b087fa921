// A property sheet with a custom-drawn caption band in its non-client area,
// between the title bar and the pages: a bold step title over a subtitle.
#pragma once

#include <afxdlgs.h>

class CCustomUISheet : public CPropertySheet {
    DECLARE_DYNAMIC(CCustomUISheet)
public:
    CCustomUISheet();
    explicit CCustomUISheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CCustomUISheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    // Store the text (null stores "") and repaint the band at once.
    void SetStepTitle(LPCTSTR text);
    void SetStepTitle(UINT nID);
    void SetStepSubtitle(LPCTSTR text);
    void SetStepSubtitle(UINT nID);
    const CString& GetStepTitle() const { return m_strStepTitle; }
    const CString& GetStepSubtitle() const { return m_strStepSubtitle; }

    // Height of the band for the look's current font.
    static int GetBandHeight();
    // The band in window coordinates.
    CRect GetBandRect() const;

    BOOL OnInitDialog() override;

protected:
    void DrawBand(CDC* pDC);
    void RedrawBand();

    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnFontChange();
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    DECLARE_MESSAGE_MAP()

    CString m_strStepTitle;
    CString m_strStepSubtitle;
};
