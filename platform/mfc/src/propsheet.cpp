// Property sheets and pages around the system's property-sheet control.
#include "afximpl.h"

#include <afxdlgs.h>

namespace {

// The page is about to be created: its window belongs to the page object
// from the start.
UINT CALLBACK AfxPropPageCallback(HWND, UINT message, LPPROPSHEETPAGEA ppsp) {
    // PSPCB_CREATE arrives just before the page's dialog window is made, so the hook set here is
    // in place when the window appears.
    if (message == PSPCB_CREATE) {
        try {
            AfxHookWindowCreate(reinterpret_cast<CPropertyPage*>(ppsp->lParam));
        }
        AFX_CATCH_ALL_TRACE("property page creation")
    }
    // A nonzero answer to PSPCB_CREATE lets the page be created, so even after a caught exception
    // creation goes on and AfxPropPageDlgProc can still attach the window.
    return 1;
}

// The dialog procedure serves only as a fallback for WM_INITDIALOG. FALSE for the rest leaves
// those messages to the dialog manager's default handling.
INT_PTR CALLBACK AfxPropPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return FALSE;
    // A page the creation hook missed is taken over now.
    auto* pPage = reinterpret_cast<CPropertyPage*>(reinterpret_cast<LPPROPSHEETPAGEA>(lParam)->lParam);
    if (pPage && !pPage->m_hWnd) {
        // The hook is disarmed before subclassing, or it could still be waiting and claim some
        // later window for this page.
        AfxUnhookWindowCreate();
        try {
            pPage->SubclassWindow(hWnd);
            // The window was attached after WM_INITDIALOG had been dispatched, so the message is
            // replayed into the page object, with 0 in place of the focus control's handle. The
            // page's answer goes back to the dialog manager.
            return AfxCallWndProc(pPage, hWnd, WM_INITDIALOG, 0, lParam);
        }
        AFX_CATCH_ALL_TRACE("property page initialisation")
    }
    return TRUE;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CPropertyPage

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() : m_psp(), m_bFirstSetActive(TRUE) {
    m_psp.dwSize = sizeof m_psp;
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD) : CPropertyPage() {
    Construct(nIDTemplate, nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD) : CPropertyPage() {
    Construct(lpszTemplateName, nIDCaption);
}

CPropertyPage::~CPropertyPage() = default;

// MAKEINTRESOURCEA stores the number in the pointer itself, so one path serves both kinds of
// template. Id 130 travels as pointer value 0x82, and IS_INTRESOURCE recognises it in the other
// overload.
void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
    Construct(MAKEINTRESOURCEA(nIDTemplate), nIDCaption);
}

// Fills the description that CreateSheet copies or AddPage passes on. It holds the address of this
// object in lParam, which is how both callbacks find the page, so the object must stay where it is
// while a sheet uses it.
void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    // Starting from an empty structure drops the flags and title of an earlier Construct. Without
    // this, an old PSP_USETITLE would survive a call that has no caption.
    m_psp = PROPSHEETPAGEA();
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_USECALLBACK;
    m_psp.hInstance = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    m_psp.pszTemplate = lpszTemplateName;
    m_psp.pfnDlgProc = &AfxPropPageDlgProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    m_psp.pfnCallback = &AfxPropPageCallback;
    // With id 0, or when the string can't be loaded, PSP_USETITLE stays off and the tab takes the
    // dialog template's caption. Otherwise pszTitle points into m_strCaption's buffer, so that
    // string must not change while the description is in use.
    if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
        m_psp.pszTitle = m_strCaption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

// The sheet is found through the window hierarchy, not a stored pointer. The class check is what
// permits the static_cast; a parent of another kind gives null.
CPropertySheet* CPropertyPage::GetSheet() const {
    CWnd* pParent = GetParent();
    return pParent && pParent->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet*>(pParent)
                                                                          : nullptr;
}

// Leaves the result where DoModal reads it after its loop. Nothing is stored if the parent isn't a
// CPropertySheet.
void CPropertyPage::SetSheetResult(int nEndID) {
    if (CPropertySheet* pSheet = GetSheet())
        pSheet->m_nEndID = nEndID;
}

void CPropertyPage::CancelToClose() {
    if (HWND hSheet = ::GetParent(m_hWnd))
        ::SendMessageA(hSheet, PSM_CANCELTOCLOSE, 0, 0);
}

// The page's window goes along as wParam because the sheet keeps the changed state per page; Apply
// stays enabled while another page is still marked.
void CPropertyPage::SetModified(BOOL bChanged) {
    if (HWND hSheet = ::GetParent(m_hWnd))
        ::SendMessageA(hSheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// The sheet forwards the two values to its pages in turn until one returns nonzero. The result is
// 0 if none does or there is no parent.
LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
    HWND hSheet = ::GetParent(m_hWnd);
    return hSheet ? ::SendMessageA(hSheet, PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

// The first activation leaves the controls as they are. Later ones copy the members to the
// controls again, so values changed meanwhile by another page show up.
BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// A failed validation makes UpdateData return FALSE, which OnNotify inverts into the nonzero
// result that keeps the user on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
// The BOOL handlers answer "may it go on?" and OnNotify inverts them, while the Back and Next
// handlers return the raw notification result: 0 moves on, -1 stays.
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// Translates the sheet's notifications into the virtual handlers and their answers into the
// results the sheet expects, recording the end code on the way.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    LRESULT result = 0;
    switch (header->code) {
    case PSN_SETACTIVE:
        // -1 refuses the page: the sheet goes on in the direction of travel.
        result = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        result = !OnKillActive();
        break;
    case PSN_APPLY:
        result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        // IDOK is recorded only after the page has accepted. The Apply button takes this path too,
        // so a later PSN_RESET may overwrite it with IDCANCEL.
        if (result == PSNRET_NOERROR)
            SetSheetResult(IDOK);
        break;
    case PSN_RESET:
        OnReset();
        SetSheetResult(IDCANCEL);
        break;
    case PSN_QUERYCANCEL:
        result = !OnQueryCancel();
        break;
    case PSN_WIZBACK:
        result = OnWizardBack();
        break;
    case PSN_WIZNEXT:
        result = OnWizardNext();
        break;
    case PSN_WIZFINISH:
        result = !OnWizardFinish();
        // A zero result lets the wizard close, and only then does the finish code reach the sheet.
        if (!result)
            SetSheetResult(ID_WIZFINISH);
        break;
    default:
        // Returning here keeps the code below from overwriting the message result that the base
        // class may have set for its own notifications.
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = result;
    // Dialog procedures report notification results through DWLP_MSGRESULT.
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
    // The sheet does the keyboard handling of its pages.
    return CWnd::PreTranslateMessage(pMsg);
}

/////////////////////////////////////////////////////////////////////////////
// CPropertySheet

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CPropertySheet::HandleInitDialog)
    ON_WM_CLOSE()
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() : m_psh(), m_pParentWnd(nullptr), m_bModeless(FALSE), m_nEndID(0) {
    CommonConstruct(nullptr, 0);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
    Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
    Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet() = default;

// Puts the header back to its defaults, so a start page or title flag set before a Construct call
// is lost. The caption and the page list are not touched.
void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage) {
    m_psh = PROPSHEETHEADERA();
    m_psh.dwSize = sizeof m_psh;
    // Pages are handed over as PROPSHEETPAGE structures in ppsp, not as ready-made page handles.
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
    m_strCaption.LoadString(nIDCaption);
    CommonConstruct(pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
    m_strCaption = pszCaption;
    CommonConstruct(pParentWnd, iSelectPage);
}

// Only the pointer is kept, so the page object must live as long as the sheet uses it. Before the
// window exists, listing it is enough, since CreateSheet describes the listed pages; an open sheet
// needs the page created and sent to it.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    m_pages.Add(pPage);
    if (m_hWnd) {
        HPROPSHEETPAGE hPage = ::CreatePropertySheetPageA(&pPage->m_psp);
        // A handle the sheet refuses has no other owner and is destroyed here.
        if (hPage && !::SendMessageA(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(hPage)))
            ::DestroyPropertySheetPage(hPage);
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) {
    int nPage = GetPageIndex(pPage);
    if (nPage >= 0)
        RemovePage(nPage);
}

void CPropertySheet::RemovePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    // The open sheet is told while the index still means the same page in the control and in
    // m_pages.
    if (m_hWnd)
        ::SendMessageA(m_hWnd, PSM_REMOVEPAGE, static_cast<WPARAM>(nPage), 0);
    m_pages.RemoveAt(nPage);
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }
// The index must be in range; unlike GetActivePage, this gives no null for a bad one.
CPropertyPage* CPropertySheet::GetPage(int nPage) const { return m_pages[nPage]; }

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pages[i] == pPage)
            return i;
    }
    return -1;
}

// Before creation the answer is the planned start page. Afterwards the current page's window is
// matched against the page objects, with -1 if none fits.
int CPropertySheet::GetActiveIndex() const {
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    HWND hPage = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (int i = 0; i < GetPageCount(); ++i) {
        // Pages not yet visited have no window, and an ended sheet reports a null current page.
        // Without the first test those two nulls would match.
        if (m_pages[i]->m_hWnd && m_pages[i]->m_hWnd == hPage)
            return i;
    }
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    int nPage = GetActiveIndex();
    // The planned start page isn't checked against the list: start page 3 with two pages yields
    // null here.
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[nPage] : nullptr;
}

// Before creation the choice is stored as the start page and reported as a success; afterwards the
// control decides.
BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

// A page that isn't listed becomes index -1, which the range check refuses.
BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

// The caption is kept in both cases. Before creation only the PSH_PROPTITLE bit goes into the
// header, replacing its former value; BuildPropPageArray adds the text.
void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
    m_strCaption = lpszText;
    if (m_hWnd)
        ::SendMessageA(m_hWnd, PSM_SETTITLEA, nStyle, reinterpret_cast<LPARAM>(lpszText));
    else
        m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
}

CWnd* CPropertySheet::GetTabControl() const {
    return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETTABCONTROL, 0, 0)));
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
    ::SendMessageA(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText) {
    ::SendMessageA(m_hWnd, PSM_SETFINISHTEXTA, 0, reinterpret_cast<LPARAM>(lpszText));
}

BOOL CPropertySheet::PressButton(int nButton) {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0));
}

// A modal sheet only has its loop ended here and DoModal destroys the window later; a modeless one
// is destroyed at once.
void CPropertySheet::EndDialog(int nEndID) {
    m_nEndID = nEndID;
    if (m_nFlags & WF_CONTINUEMODAL)
        EndModalLoop(nEndID);
    else if (m_bModeless)
        DestroyWindow();
}

// Call this after the last change to the caption or pages: pszCaption points into m_strCaption's
// buffer and nPages is a snapshot.
void CPropertySheet::BuildPropPageArray() {
    m_psh.dwFlags |= PSH_PROPSHEETPAGE;
    m_psh.dwFlags &= ~PSH_USECALLBACK;
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = static_cast<UINT>(GetPageCount());
}

HWND CPropertySheet::CreateSheet(CWnd* pParentWnd) {
    BuildPropPageArray();
    // The header points at copies of the pages' descriptions while the sheet is made.
    CArray<PROPSHEETPAGEA> pages;
    pages.SetSize(GetPageCount());
    // The copies still carry the original objects' addresses in lParam, so the callbacks reach the
    // real pages.
    for (int i = 0; i < GetPageCount(); ++i)
        pages[i] = m_pages[i]->m_psp;
    m_psh.ppsp = pages.GetSize() ? &pages[0] : nullptr;
    m_psh.hwndParent = pParentWnd->GetSafeHwnd();
    m_psh.hInstance = AfxGetResourceHandle();
    // Set for modal use too: PropertySheetA then returns the window at once, and DoModal runs its
    // own message loop.
    m_psh.dwFlags |= PSH_MODELESS;
    // Zero means "not ended yet"; ContinueModal relies on it.
    m_nEndID = 0;
    AfxInitCommonControls();
    AfxHookWindowCreate(this);
    auto hWnd = reinterpret_cast<HWND>(::PropertySheetA(&m_psh));
    AfxUnhookWindowCreate();
    // The array is local, so the header must not keep pointing at it.
    m_psh.ppsp = nullptr;
    // PropertySheetA reports failure as -1, hence the second test beside null.
    if (!hWnd || hWnd == reinterpret_cast<HWND>(-1))
        return nullptr;
    if (!m_hWnd)
        SubclassWindow(hWnd);  // the creation hook did not see the sheet
    return hWnd;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    // Set before the window exists, because OnClose and EndDialog choose by it whether to destroy
    // the window themselves.
    m_bModeless = TRUE;
    if (!CreateSheet(pParentWnd ? pParentWnd : m_pParentWnd))
        return FALSE;
    // The value -1 keeps the control's own style; any other value replaces the style as a whole,
    // while dwExStyle below only adds bits.
    if (dwStyle != static_cast<DWORD>(-1))
        ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(dwStyle));
    if (dwExStyle)
        ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
    m_bModeless = FALSE;
    HWND hWndTop = nullptr;
    CWnd* pOwner = GetSafeOwner(m_pParentWnd, &hWndTop);
    HWND hWndOwner = pOwner ? pOwner->m_hWnd : nullptr;
    bool ownerDisabled = false;
    if (hWndOwner && hWndOwner != ::GetDesktopWindow() && ::IsWindowEnabled(hWndOwner)) {
        ::EnableWindow(hWndOwner, FALSE);
        // Remembered so that an owner which was already disabled is not enabled at the end.
        ownerDisabled = true;
    }
    INT_PTR result = -1;
    // The flag goes up before creation so that an EndDialog call from OnInitDialog can end the
    // run; the test below then skips the loop.
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateSheet(pOwner)) {
        if (m_nFlags & WF_CONTINUEMODAL)
            RunModalLoop(MLF_SHOWONIDLE);
        // Other codes are reported as IDCANCEL: EndDialog(7) makes DoModal return IDCANCEL. The
        // initial -1 is left only when the sheet couldn't be created.
        result = m_nEndID == ID_WIZFINISH ? ID_WIZFINISH : (m_nEndID == IDOK ? IDOK : IDCANCEL);
    }
    m_nFlags &= ~WF_CONTINUEMODAL;
    // The owner is enabled before the sheet is destroyed; otherwise Windows might activate another
    // program's window.
    if (ownerDisabled)
        ::EnableWindow(hWndOwner, TRUE);
    if (hWndOwner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndOwner);
    if (m_hWnd)
        DestroyWindow();
    return result;
}

// The control doesn't destroy itself when the user is done, so the modal loop asks it for its
// current page. A code already recorded by a page or button is kept, and a missing one becomes
// IDCANCEL.
BOOL CPropertySheet::ContinueModal() {
    if (!CWnd::ContinueModal())
        return FALSE;
    // The sheet has ended (OK, Cancel, Finish) once it has no current page.
    if (!m_hWnd || !::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)) {
        if (m_nEndID == 0)
            m_nEndID = IDCANCEL;
        return FALSE;
    }
    return TRUE;
}

// Notes the pressed button before the control acts on it, so the code is there when the loop finds
// the sheet ended.
BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (nID == IDOK || nID == IDCANCEL || nID == ID_WIZFINISH))
        m_nEndID = static_cast<int>(nID);
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Commands go to the active page first.
    if (CPropertyPage* pPage = GetActivePage()) {
        // The qualified call bypasses CDialog's routing, which would pass the command on to the
        // page's parent and so back to this sheet.
        if (pPage->m_hWnd && pPage->CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) {
    // The control finishes its own setup first, so OnInitDialog sees a complete sheet. Its return
    // value isn't used.
    LRESULT result = Default();
    OnInitDialog();
    return result;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // The control handles Tab, arrows and shortcuts for itself and its pages, which is why
    // CPropertyPage leaves them alone.
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}

// A modal sheet lets the control process the close; ContinueModal then notices the end and DoModal
// destroys the window.
void CPropertySheet::OnClose() {
    m_nEndID = IDCANCEL;
    if (m_bModeless)
        DestroyWindow();
    else
        Default();
}

void CPropertySheet::OnSysCommand(UINT nID, LPARAM lParam) {
    // The system uses the low four bits of the command internally: 0xF063 masked with 0xFFF0 gives
    // 0xF060, SC_CLOSE.
    if ((nID & 0xFFF0) == SC_CLOSE)
        m_nEndID = IDCANCEL;
    Default();
    (void)lParam;
}
