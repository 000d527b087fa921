// Dialogs and dialog data exchange.
#include "afximpl.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Position of a template (DLGTEMPLATE or DLGTEMPLATEEX).
POINT TemplatePosition(LPCDLGTEMPLATE lpTemplate) {
    const auto* words = reinterpret_cast<const WORD*>(lpTemplate);
    // A plain DLGTEMPLATE begins with its 32-bit style, so this test would match only a style of
    // 0xFFFF0001. In the extended layout x is word 9, at byte 18.
    if (words[0] == 1 && words[1] == 0xFFFF) {
        // DLGTEMPLATEEX: version, signature, help id, extended style, style, items, x, y.
        const auto* shorts = reinterpret_cast<const short*>(words + 2 + 2 + 2 + 2 + 1);
        return {shorts[0], shorts[1]};
    }
    return {lpTemplate->x, lpTemplate->y};
}

DWORD TemplateStyle(LPCDLGTEMPLATE lpTemplate) {
    const auto* words = reinterpret_cast<const WORD*>(lpTemplate);
    // In the extended form the style follows the version, signature, help id and extended style,
    // which puts it at word 6, byte 12.
    if (words[0] == 1 && words[1] == 0xFFFF)
        return *reinterpret_cast<const DWORD*>(words + 6);
    return lpTemplate->style;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_MESSAGE(WM_SETFONT, &CDialog::HandleSetFont)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_nIDHelp(0), m_lpszTemplateName(nullptr), m_hDialogTemplate(nullptr), m_lpDialogTemplate(nullptr),
      m_lpDialogInit(nullptr), m_pParentWnd(nullptr), m_hWndTop(nullptr), m_lpModalTemplate(nullptr) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
    // An integer resource id travels as a pointer value below 0x10000. Template 130 gives a help
    // id of 130, while a template named by a string leaves the help id at 0.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(MAKEINTRESOURCEA(nIDTemplate), pParentWnd) {}

CDialog::~CDialog() = default;

// Creates the dialog modeless and returns at once, without the message loop that DoModal runs. A
// help id chosen earlier is kept, and a template that cannot be loaded gives FALSE before the
// parent is stored.
BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATE lpTemplate = AfxLoadDialogTemplate(lpszTemplateName, &hInst);
    if (!lpTemplate)
        return FALSE;
    m_pParentWnd = pParentWnd;
    return CreateDlgIndirect(lpTemplate, pParentWnd, hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
    m_lpDialogInit = lpDialogInit;
    m_pParentWnd = pParentWnd;
    return CreateDlgIndirect(lpDialogTemplate, pParentWnd, nullptr);
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
    // The template memory stays locked only while the window is being built. The handle is not
    // freed here, so it still belongs to the caller.
    auto* lpTemplate = static_cast<LPCDLGTEMPLATE>(::GlobalLock(hDialogTemplate));
    BOOL result = CreateIndirect(lpTemplate, pParentWnd);
    ::GlobalUnlock(hDialogTemplate);
    return result;
}

// Only stores the arguments; DoModal creates the window later, so the template must stay valid
// until then. DoModal prefers a template name over this pointer, and this pointer over a global
// handle.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    m_lpDialogInit = lpDialogInit;
    return TRUE;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
    m_hDialogTemplate = hDialogTemplate;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

// Finds the window that DoModal will disable while the dialog runs. The top window reported by
// GetSafeOwner is kept in m_hWndTop until PostModal clears it.
HWND CDialog::PreModal() {
    HWND hWndTop = nullptr;
    CWnd* owner = GetSafeOwner(m_pParentWnd, &hWndTop);
    m_hWndTop = hWndTop;
    return owner ? owner->m_hWnd : nullptr;
}

void CDialog::PostModal() {
    m_hWndTop = nullptr;
}

// Picks a template, disables the owner, creates the dialog as an ordinary window and runs a
// message loop until EndDialog. The steps after the loop undo the earlier ones, and -1 is returned
// when there is no template.
INT_PTR CDialog::DoModal() {
    HINSTANCE hInst = AfxGetResourceHandle();
    LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate;
    HGLOBAL hLocked = nullptr;
    if (m_lpszTemplateName) {
        lpTemplate = AfxLoadDialogTemplate(m_lpszTemplateName, &hInst);
    } else if (!lpTemplate && m_hDialogTemplate) {
        hLocked = m_hDialogTemplate;
        lpTemplate = static_cast<LPCDLGTEMPLATE>(::GlobalLock(hLocked));
    }
    if (!lpTemplate)
        return -1;

    HWND hWndParent = PreModal();
    bool parentDisabled = false;
    // The flag records that this call disabled the parent. A parent that was already disabled, for
    // example by another modal dialog, must not be enabled when this one ends.
    if (hWndParent && hWndParent != ::GetDesktopWindow() && ::IsWindowEnabled(hWndParent)) {
        ::EnableWindow(hWndParent, FALSE);
        parentDisabled = true;
    }
    // The result starts at -1, so a failed creation is reported as such. The flag is set before
    // creation because OnInitDialog may already call EndDialog, which tests it.
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    // HandleInitDialog reads this during creation, both to tell a modal dialog from a modeless one
    // and to look at the template's style and position.
    m_lpModalTemplate = lpTemplate;
    if (CreateDlgIndirect(lpTemplate, CWnd::FromHandle(hWndParent), hInst)) {
        // The loop is skipped if the flag was cleared while the dialog was being created.
        if (m_nFlags & WF_CONTINUEMODAL) {
            DWORD flags = MLF_SHOWONIDLE;
            if (GetStyle() & DS_NOIDLEMSG)
                flags |= MLF_NOIDLEMSG;
            RunModalLoop(flags);
        }
        // The dialog is only hidden at this point. Its window must survive until activation has
        // been handed back to the parent.
        if (m_hWnd)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_lpModalTemplate = nullptr;
    m_nFlags &= ~WF_CONTINUEMODAL;
    // The parent is enabled before the dialog is destroyed. Windows does not activate a disabled
    // window, so the opposite order could pass activation to another program.
    if (parentDisabled)
        ::EnableWindow(hWndParent, TRUE);
    if (hWndParent && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndParent);
    DestroyWindow();
    PostModal();
    if (hLocked)
        ::GlobalUnlock(hLocked);
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    // Either flag marks a modal dialog. WF_CONTINUEMODAL alone covers a call from OnInitDialog,
    // when the loop has not started yet; a modeless dialog goes straight to the system call.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    ::EndDialog(m_hWnd, nResult);
}

// The value of OnInitDialog goes back to Windows as the reply to WM_INITDIALOG, where TRUE asks
// the system to set the initial focus. Centering comes first, so an override of OnInitDialog can
// still move the window.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    Default();
    PreInitDialog();
    // A modal dialog whose template gives no position appears over its owner.
    if (m_lpModalTemplate && !(GetStyle() & WS_CHILD) && !(TemplateStyle(m_lpModalTemplate) & DS_CENTER)) {
        POINT pos = TemplatePosition(m_lpModalTemplate);
        // Both coordinates must be zero to count as no position. A template at 0,20 stays where it
        // is.
        if (pos.x == 0 && pos.y == 0)
            CenterWindow();
    }
    return OnInitDialog();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM) {
    OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
    return Default();
}

void CDialog::PreInitDialog() {}
void CDialog::OnSetFont(CFont*) {}

// Fills the controls from the members. An override that sets the focus itself returns FALSE,
// otherwise Windows moves the focus to the first control.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation leaves the dialog open, with the focus on the offending control.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// IsDialogMessage handles Tab, arrows, Enter and Escape and dispatches the message itself, so a
// nonzero result means the caller must not dispatch it again.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Keyboard navigation for the dialog's own controls.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

// Only ids from 0x8000 to 0xEFFF travel past the dialog. IDOK, which is 1, stops here, while a
// command 0x8003 goes on to the owner and then the application.
BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands (not control ids, not system commands) the dialog does not
    // handle go to its owner, then to the application.
    if ((nCode != CN_COMMAND && nCode != static_cast<int>(CN_UPDATE_COMMAND_UI)) || nID < 0x8000 || nID >= 0xF000)
        return FALSE;
    CWnd* owner = GetOwner();
    // The handle comparison keeps a dialog that is its own owner from routing the command to
    // itself without end.
    if (owner && owner->m_hWnd != m_hWnd && owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
// With a zero last argument, the first one is a direction: 0 moves to the next control and 1 to
// the previous. GotoDlgCtrl passes 1 last, which turns the first into a window handle.
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), 1);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
// The low word is the id of the default button. The high word is DC_HASDEFID when there is one, so
// callers must separate the two.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }

/////////////////////////////////////////////////////////////////////////////
// Data exchange

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // Members exchanged before a failure keep their new values. If the second of three fields
        // fails, the first has changed and the third has not. Exceptions other than CUserException
        // pass through to the caller.
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        // The user was told; the exchange stops at the control that failed.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(0), m_bEditLastControl(FALSE) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!hWndCtrl)
        AfxThrowNotSupportedException();  // no such control in the dialog
    // Fail uses this id to find the control to focus, so each exchange routine prepares its
    // control before it checks the value.
    m_idLastControl = static_cast<UINT>(nIDC);
    m_bEditLastControl = FALSE;
    return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND hWndCtrl = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return hWndCtrl;
}

// Does not return: the exception unwinds DoDataExchange to UpdateData. The focus moves only when
// saving, and an edit control also gets its whole text selected so that typing replaces it.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_idLastControl) {
        HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl));
        if (hWndCtrl) {
            ::SetFocus(hWndCtrl);
            if (m_bEditLastControl)
                ::SendMessageA(hWndCtrl, EM_SETSEL, 0, -1);
        }
    }
    AfxThrowUserException();
}

namespace {

CString ControlText(HWND hWndCtrl) {
    CString text;
    int length = ::GetWindowTextLengthA(hWndCtrl);
    ::GetWindowTextA(hWndCtrl, text.GetBufferSetLength(length), length + 1);
    // The reported length can exceed the real one, so the string length is taken again from the
    // terminator. The extra byte in the copy above is for that terminator.
    text.ReleaseBuffer();
    return text;
}

// A whole number with optional surrounding blanks; unsigned refuses a sign.
bool ParseNumber(const CString& text, bool isSigned, long long& value) {
    CString trimmed(text);
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return false;
    // strtoll would accept a sign, so it is refused beforehand; even +5 fails for an unsigned
    // field.
    if (!isSigned && (trimmed[0] == '-' || trimmed[0] == '+'))
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtoll(trimmed, &end, 10);
    // Text left after the digits is refused, so 12a fails although strtoll reads 12 from it.
    if (errno != 0 || *end != '\0')
        return false;
    // The number is parsed in 64 bits and then checked against the 32-bit range. 3000000000 is
    // above INT_MAX and fails as signed, but passes as unsigned.
    return isSigned ? (value >= INT_MIN && value <= INT_MAX) : (value >= 0 && value <= UINT_MAX);
}

}  // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(hWndCtrl);
    else
        ::SetWindowTextA(hWndCtrl, value);
}

namespace {

// A number into the control, or out of it with the standard prompt when it does not parse.
template <typename Number>
void ExchangeNumber(CDataExchange* pDX, int nIDC, Number& value, bool isSigned, LPCTSTR format, LPCTSTR prompt) {
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        text.Format(format, value);
        ::SetWindowTextA(hWndCtrl, text);
        return;
    }
    long long parsed = 0;
    if (!ParseNumber(ControlText(hWndCtrl), isSigned, parsed)) {
        // The prompt comes before Fail, so that the focus is set after the message box has closed.
        // Fail throws, which leaves the member at its old value.
        AfxMessageBox(prompt, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = static_cast<Number>(parsed);
}

}  // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeNumber(pDX, nIDC, value, true, "%d", "Please enter an integer.");
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeNumber(pDX, nIDC, value, false, "%u", "Please enter a positive integer.");
}

// The value is the button state itself: 0 unchecked, 1 checked, 2 indeterminate for a three-state
// button.
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(hWndCtrl, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // UpdateData runs the same exchange many times, but a control is attached only once. The
    // direction does not matter, so the first pass in OnInitDialog normally does it.
    if (rControl.m_hWnd)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWndCtrl))
        AfxThrowNotSupportedException();
}
