// A list control with a flat header (its own header window subclassed by a
// CFlatHeaderCtrl) that stores and restores its column widths and order in
// the application profile.
#pragma once

#include "lmshell/FlatHeaderCtrl.h"

namespace mfc {

class LMSHELL_API CFlatListCtrl : public CListCtrl {
    DECLARE_DYNCREATE(CFlatListCtrl)

public:
    CFlatListCtrl();
    ~CFlatListCtrl() override;

    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CListCtrl::CreateEx;

    // Column widths and order as one profile string: the count, each width,
    // then the order array. GetProfile applies a stored layout only when it
    // fits this list's columns whole.
    BOOL GetProfile(LPCTSTR lpszSection, LPCTSTR lpszEntry);
    BOOL WriteProfile(LPCTSTR lpszSection, LPCTSTR lpszEntry);

    void SetNoItemText(LPCTSTR lpszNoItemText);
    const CString& GetNoItemText() const { return m_strNoItemText; }
    int GetFirstSelectedItem();
    CFlatHeaderCtrl* GetFlatHeaderCtrl() const { return m_pFlatHeader; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Subclasses the list's header window, whatever the view.
    BOOL AttachHeader();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    CFlatHeaderCtrl* m_pFlatHeader;
    CString m_strNoItemText;
};

}  // namespace mfc
