/*
 * Shows a failure text in red with ways to go on. Two buttons open web pages and leave the dialog
 * open; the other two switch the sheet to another step and then close the dialog. The sheet
 * pointer is borrowed and may be null, in which case those buttons just close.
 */
#include "TroubleDlg.h"

#include "MorvaneDlg.h"
#include "PageSupport.h"
#include "WizardLinks.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CTroubleDlg, CDialog)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_GO_DIRECTX, &CTroubleDlg::OnDirectX)
    ON_BN_CLICKED(IDC_GO_TIPS, &CTroubleDlg::OnTips)
    ON_BN_CLICKED(IDC_RETURN_TO_CAMERA, &CTroubleDlg::OnReturnToCamera)
    ON_BN_CLICKED(IDC_SKIP_CAMERA, &CTroubleDlg::OnSkipCamera)
END_MESSAGE_MAP()

CTroubleDlg::CTroubleDlg(CMorvaneDlg* sheet, CWnd* pParent) : CDialog(IDD_TROUBLE, pParent), m_pSheet(sheet) {}

void CTroubleDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Copies the text to the control while the dialog initialises, so m_strError must be set
    // before DoModal.
    DDX_Text(pDX, IDC_ERROR_TEXT, m_strError);
}

BOOL CTroubleDlg::OnInitDialog() {
    BOOL result = CDialog::OnInitDialog();
    SetIcon(::LoadIconA(nullptr, IDI_HAND), FALSE);
    return result;
}

HBRUSH CTroubleDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_ERROR_TEXT) {
        pDC->SetTextColor(RGB(255, 0, 0));
        pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CTroubleDlg::OnDirectX() { OpenPage(LM_RUNTIME_DOWNLOAD_URL); }
void CTroubleDlg::OnTips() { OpenPage(LM_SUPPORT_URL); }

void CTroubleDlg::OnReturnToCamera() {
    // The page switch happens while the dialog is still open, so the camera page beneath is
    // deactivated, and its graph released, before DoModal returns to it.
    if (m_pSheet)
        m_pSheet->SetActivePage(CMorvaneDlg::StepCamera);
    EndDialog(IDOK);
}

void CTroubleDlg::OnSkipCamera() {
    if (m_pSheet)
        m_pSheet->SetActivePage(CMorvaneDlg::StepFinish);
    // Both jumps end with IDOK; the switch made above, not the result, tells where the user went.
    EndDialog(IDOK);
}
