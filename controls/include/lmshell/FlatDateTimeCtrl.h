// A date-time picker drawn with a flat border and drop button, which keeps
// its value as a COleDateTime and can show no date.
#pragma once

#include <afxdtctl.h>

#include "lmshell/LmShellApi.h"

namespace mfc {

class LMSHELL_API CFlatDateTimeCtrl : public CDateTimeCtrl {
public:
    CFlatDateTimeCtrl();
    ~CFlatDateTimeCtrl() override = default;

    // A value that is not valid becomes a null value (no date shown).
    BOOL SetTime(const COleDateTime& timeNew);
    BOOL GetTime(COleDateTime& timeDest) const;

protected:
    afx_msg BOOL OnDateTimeChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg BOOL OnDropDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg BOOL OnCloseUp(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

    int m_bLBtnDown = 0;
    COLORREF m_clrBtnHilite;
    COLORREF m_clrBtnShadow;
    COLORREF m_clrBtnFace;
    COleDateTime m_dateTime;
    bool m_bSetting = false;
};

}  // namespace mfc
