// The troubleshooting dialog that the camera pages open with a description
// of a failure; its buttons jump to the camera selection or the last step.
#pragma once

#include <afxwin.h>

class CMorvaneDlg;

class CTroubleDlg : public CDialog {
public:
    explicit CTroubleDlg(CMorvaneDlg* sheet, CWnd* pParent = nullptr);

    CString m_strError;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDirectX();
    afx_msg void OnTips();
    afx_msg void OnReturnToCamera();
    afx_msg void OnSkipCamera();
    DECLARE_MESSAGE_MAP()

private:
    CMorvaneDlg* m_pSheet;
};
