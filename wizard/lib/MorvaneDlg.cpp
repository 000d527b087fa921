/*
 * Runs the window side of the wizard sheet: it sets title and icon on opening, draws the icon
 * while minimised and answers the registered instance message. Pages find the sheet through
 * WizardOf and then switch its Next button or read and write its shared flags.
 */
#include "MorvaneDlg.h"

#include "resource.h"

const UINT WM_WIZARD_INSTANCE = ::RegisterWindowMessageA(LM_WIZARD_INSTANCE_NAME);

IMPLEMENT_DYNAMIC(CMorvaneDlg, CCustomUISheet)

BEGIN_MESSAGE_MAP(CMorvaneDlg, CCustomUISheet)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_REGISTERED_MESSAGE(WM_WIZARD_INSTANCE, &CMorvaneDlg::OnWizardInstance)
END_MESSAGE_MAP()

CMorvaneDlg::CMorvaneDlg() : m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr) {}

BOOL CMorvaneDlg::OnInitDialog() {
    BOOL result = CCustomUISheet::OnInitDialog();
    SetTitle(kWizardTitle);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetForegroundWindow();
    return result;
}

void CMorvaneDlg::EnableNext(BOOL enable) {
    if (CWnd* next = GetDlgItem(ID_WIZNEXT))
        next->EnableWindow(enable);
}

void CMorvaneDlg::OnSysCommand(UINT nID, LPARAM lParam) { CCustomUISheet::OnSysCommand(nID, lParam); }

void CMorvaneDlg::OnPaint() {
    if (!IsIconic()) {
        // Default passes WM_PAINT on untouched. It has to come before any CPaintDC, whose
        // BeginPaint would mark the window as painted.
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rect;
    GetClientRect(&rect);
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    dc.DrawIcon((rect.Width() - cx + 1) / 2, (rect.Height() - cy + 1) / 2, m_hIcon);
}

HCURSOR CMorvaneDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

LRESULT CMorvaneDlg::OnWizardInstance(WPARAM, LPARAM) { return WM_WIZARD_INSTANCE; }

CMorvaneDlg* WizardOf(const CWnd* page) {
    if (!page || !page->m_hWnd)
        return nullptr;
    // The permanent lookup returns just CWnd objects already attached to a window, so no temporary
    // wrapper is made and a foreign parent yields null.
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(page->m_hWnd));
    return parent && parent->IsKindOf(RUNTIME_CLASS(CMorvaneDlg)) ? static_cast<CMorvaneDlg*>(parent) : nullptr;
}
