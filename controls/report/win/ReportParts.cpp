// The report control's parts: its header, the in-place edit with its browse
// button, and the tip window that shows clipped texts whole.
#include "lmshell/ReportCtrl.h"

#include "WindowClass.h"

#include <algorithm>

namespace mfc {

namespace {

constexpr char kTipClass[] = "ListViewTipCtrl-07D0D046-4BD0-4d18-9ABC-3BBB4A5C7A07";
constexpr UINT_PTR kFadeTimer = 1;

typedef BOOL(WINAPI* SetLayeredWindowAttributesFn)(HWND, COLORREF, BYTE, DWORD);
// Stays null when USER32 has no such export, and ApplyAlpha then does nothing.
SetLayeredWindowAttributesFn g_pfnSetLayeredWindowAttributes = nullptr;

void ApplyAlpha(HWND hWnd, int iAlpha)
{
    // The clamp comes before the cast because a BYTE would wrap, turning 260 into 4. Only
    // LWA_ALPHA is passed, so the colour argument has no effect.
    if (g_pfnSetLayeredWindowAttributes)
        g_pfnSetLayeredWindowAttributes(hWnd, RGB(255, 0, 255), static_cast<BYTE>(std::clamp(iAlpha, 0, 255)),
                                        LWA_ALPHA);
}

}  // namespace

BOOL InitLayeredWindows()
{
    static bool bLooked = false;
    static bool bFound = false;
    // The lookup runs once and later calls return the stored answer. The result tells whether
    // UpdateLayeredWindow exists, while the pointer kept for ApplyAlpha is that of
    // SetLayeredWindowAttributes.
    if (!bLooked) {
        bLooked = true;
        HMODULE hUser = ::GetModuleHandleA("USER32.DLL");
        if (hUser) {
            bFound = ::GetProcAddress(hUser, "UpdateLayeredWindow") != nullptr;
            g_pfnSetLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesFn>(
                reinterpret_cast<void*>(::GetProcAddress(hUser, "SetLayeredWindowAttributes")));
        }
    }
    return bFound;
}

/////////////////////////////////////////////////////////////////////////////
// CReportHeaderCtrl

IMPLEMENT_DYNCREATE(CReportHeaderCtrl, CFlatHeaderCtrl)

BEGIN_MESSAGE_MAP(CReportHeaderCtrl, CFlatHeaderCtrl)
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CReportHeaderCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    auto* pReport = dynamic_cast<CReportCtrl*>(GetParent());
    if (pReport) {
        HDHITTESTINFO ht = {};
        ht.pt = point;
        const int iItem = HitTest(&ht);
        // The report gets the click first, with the column under the pointer. A nonzero answer
        // ends the handling here, and zero lets the base class go on.
        if (pReport->NotifyHeader(RVN_HEADERRCLICK, iItem) != 0)
            return;
    }
    CFlatHeaderCtrl::OnRButtonDown(nFlags, point);
}

/////////////////////////////////////////////////////////////////////////////
// CReportEditCtrl

BEGIN_MESSAGE_MAP(CReportEditCtrl, CEdit)
    ON_WM_CREATE()
    ON_WM_GETDLGCODE()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CReportEditCtrl::CReportEditCtrl(int iItem, int iSubItem, UINT nFlags)
    : m_iItem(iItem), m_iSubItem(iSubItem), m_nFlags(nFlags)
{
}

CReportEditCtrl::~CReportEditCtrl()
{
    // The button is a child of the edit's parent, not of the edit, so it does not disappear with
    // the edit's window and has to be destroyed here.
    if (m_wndButton.m_hWnd)
        m_wndButton.DestroyWindow();
}

BOOL CReportEditCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    // A nonzero m_nFlags asks for the browse button. An edit of 100 by 20 shrinks to a width of
    // 80, since 30 < 100. One of 28 by 20 is too narrow, so the flags are cleared and OnCreate
    // makes no button.
    if (m_nFlags) {
        // Room for a square button of the edit's height on its right.
        if (cs.cy + 10 < cs.cx)
            cs.cx -= cs.cy;
        else
            m_nFlags = 0;
    }
    return CEdit::PreCreateWindow(cs);
}

int CReportEditCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_nFlags) {
        // The edit and the button share a parent, so the edit's creation coordinates serve for
        // both. An edit at x 10, 80 wide and 20 high, puts the button from 90 to 110.
        CRect rc(lpCreateStruct->x + lpCreateStruct->cx, lpCreateStruct->y,
                 lpCreateStruct->x + lpCreateStruct->cx + lpCreateStruct->cy, lpCreateStruct->y + lpCreateStruct->cy);
        if (!m_wndButton.Create("...", WS_CHILD | WS_VISIBLE, rc, GetParent(), 0))
            return -1;
        m_wndButton.SetFont(GetParent()->GetFont());
    }
    return 0;
}

UINT CReportEditCtrl::OnGetDlgCode()
{
    // Keeps a dialog from using Tab, Enter and Escape for its own navigation while the edit has
    // the focus.
    return DLGC_WANTALLKEYS;
}

BOOL CReportEditCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_TAB || pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        // The key must be stored before the focus moves: SetFocus runs OnKillFocus before it
        // returns, and that sends the key as nKey. Escape takes the same path as Enter, with the
        // text included, so the receiver has to look at nKey to tell a cancel.
        m_nLastKey = static_cast<UINT>(pMsg->wParam);
        GetParent()->SetFocus();
        return TRUE;
    }
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_SYSCHAR)
        return TRUE;
    return CEdit::PreTranslateMessage(pMsg);
}

void CReportEditCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    auto* pReport = dynamic_cast<CReportCtrl*>(GetParent());
    if (!pReport)
        pReport = dynamic_cast<CReportCtrl*>(GetOwner());

    // A press of the browse button is recognised by the focus moving to it. This branch asks the
    // report's parent for a new text and leaves the edit open, while a focus change to another
    // window ends the edit below.
    if (m_wndButton.m_hWnd && pNewWnd && pNewWnd->m_hWnd == m_wndButton.m_hWnd && pReport) {
        // The receiver may rewrite this buffer in place. Its content goes back into the edit only
        // when the answer is exactly 1.
        char szText[kItemTextBuffer] = "";
        GetWindowText(szText, kItemTextBuffer);
        _NMRVITEMEDIT nm = {};
        nm.hdr.hwndFrom = pReport->m_hWnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(pReport->GetDlgCtrlID());
        nm.hdr.code = static_cast<UINT>(RVN_BUTTONCLICK);
        nm.iItem = m_iItem;
        nm.iSubItem = m_iSubItem;
        nm.nFlags = m_nFlags;
        nm.hWnd = m_hWnd;
        nm.lpszText = szText;
        CWnd* pParent = pReport->GetParent();
        if (pParent && pReport->IsNotifyEnabled(RVN_BUTTONCLICK) &&
            pParent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) == 1) {
            // The parent's answer ends inside the buffer, whatever it wrote.
            szText[kItemTextBuffer - 1] = '\0';
            SetWindowText(szText);
        }
        // Taking the focus back keeps the edit going and lets the next press of the button be
        // noticed in the same way.
        SetFocus();
        return;
    }
    if (m_bEndEdit)
        return;
    // Set before the notification goes out, because its handler may move the focus or destroy the
    // edit, and a nested call must not report the end twice.
    m_bEndEdit = TRUE;
    CString strText;
    GetWindowText(strText);
    _NMRVITEMEDIT nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = static_cast<UINT>(RVN_ENDITEMEDIT);
    nm.iItem = m_iItem;
    nm.iSubItem = m_iSubItem;
    nm.nFlags = m_nFlags;
    nm.hWnd = m_hWnd;
    nm.nKey = m_nLastKey;
    nm.lpszText = strText.GetBuffer();
    CWnd* pTarget = GetOwner() ? GetOwner() : GetParent();
    // The receiver may destroy the edit during SendMessage, and PostNcDestroy then deletes this
    // object. From here on only locals are used, and the handle tells whether a window is left to
    // close. The close is posted so that the window is not destroyed inside its own focus handler.
    const HWND hSelf = m_hWnd;
    if (pTarget)
        pTarget->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    strText.ReleaseBuffer();
    if (::IsWindow(hSelf))
        ::PostMessageA(hSelf, WM_CLOSE, 0, 0);
}

void CReportEditCtrl::PostNcDestroy()
{
    // The object owns itself: it must be created with new, and pointers to it are invalid once its
    // window is gone.
    delete this;
}

/////////////////////////////////////////////////////////////////////////////
// CReportTipCtrl

BEGIN_MESSAGE_MAP(CReportTipCtrl, CWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CReportTipCtrl::CReportTipCtrl() : m_dwDblClickMsecs(::GetDoubleClickTime())
{
    detail::RegisterWindowClassOnce(kTipClass, CS_SAVEBITS, reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
}

CReportTipCtrl::~CReportTipCtrl() = default;

BOOL CReportTipCtrl::Create(CReportCtrl* pReportCtrl)
{
    m_pReportCtrl = pReportCtrl;
    m_bLayered = InitLayeredWindows();
    const DWORD dwExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | (m_bLayered ? WS_EX_LAYERED : 0);
    // Created hidden and with no size; Show gives it both. The report's window must exist already,
    // as it becomes the owner of the popup.
    return CreateEx(dwExStyle, kTipClass, nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0, pReportCtrl->m_hWnd, nullptr);
}

BOOL CReportTipCtrl::Show(CRect rectText, LPCTSTR lpszText, CFont* pFont)
{
    // CWnd::GetFocus gives null when no window of this thread has the focus. A repeat of the last
    // rectangle also hides the tip rather than showing it again.
    if (rectText.IsRectEmpty() || !CWnd::GetFocus() || rectText == m_rectLast) {
        Hide();
        return FALSE;
    }
    m_rectLast = rectText;
    const int s = m_pReportCtrl->GetSpacing();
    m_strText = lpszText;
    m_pFont = pFont;
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(pFont);
    const int cxText = dc.GetTextExtent(m_strText).cx;
    dc.SelectObject(pOld);
    if (cxText <= rectText.Width()) {
        Hide();
        return FALSE;
    }
    // The cell grown by a pixel on each side for the border, the text's
    // whole width and the spacing on both sides.
    CRect rcTip(rectText.left - s - 1, rectText.top - 1, rectText.left + cxText + s + 1, rectText.bottom + 1);
    m_pReportCtrl->ClientToScreen(&rcTip);
    m_rectTip = rcTip;
    SetWindowPos(&wndTopMost, rcTip.left, rcTip.top, rcTip.Width(), rcTip.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
    if (m_bLayered) {
        // Within 100 ms of a Hide, m_iAlpha is still 255, so a tip for the next cell appears at
        // full strength with no new fade. After that time it starts from 0.
        ApplyAlpha(m_hWnd, m_iAlpha);
        if (m_iAlpha < 255)
            SetTimer(kFadeTimer, 20, nullptr);
    }
    return TRUE;
}

void CReportTipCtrl::Hide()
{
    if (!m_hWnd)
        return;
    if (m_bLayered) {
        m_iAlpha = 255;
        ApplyAlpha(m_hWnd, m_iAlpha);
        // The same timer id replaces a fade still running. The tick after 100 ms sets the alpha
        // back to 0.
        SetTimer(kFadeTimer, 100, nullptr);
    }
    if (IsWindowVisible())
        ShowWindow(SW_HIDE);
}

void CReportTipCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kFadeTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // One timer does two jobs, told apart by m_iAlpha. At 255 the tick is the pause begun by Hide,
    // and it resets the value for the next fade.
    if (m_iAlpha >= 255) {
        m_iAlpha = 0;
        KillTimer(kFadeTimer);
        return;
    }
    // Steps of 10 every 20 ms lead from 0 over 250 to 255, which takes 26 ticks or about half a
    // second. The timer must stop at 255, or the next tick would be taken for the end of the
    // pause.
    m_iAlpha = std::min(m_iAlpha + 10, 255);
    if (m_iAlpha >= 255)
        KillTimer(kFadeTimer);
    ApplyAlpha(m_hWnd, m_iAlpha);
}

BOOL CReportTipCtrl::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area itself, so erasing first would only add flicker.
    return TRUE;
}

void CReportTipCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, ::GetSysColor(COLOR_INFOBK));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_INFOTEXT));
    CFont* pOld = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
    const int s = m_pReportCtrl ? m_pReportCtrl->GetSpacing() : 6;
    dc.TextOut(s - 1, 1, m_strText);
    if (pOld)
        dc.SelectObject(pOld);
}

// A mouse message of the tip goes on to the window under the pointer (the
// report control when that is the tip): in client coordinates over a
// client area, else as the non-client message with the hit-test code.
void CReportTipCtrl::PassMouseMessage(UINT message, MSG* pMsg)
{
    // The caller must supply pt in screen coordinates.
    POINT ptScreen = pMsg->pt;
    CWnd* pTarget = CWnd::WindowFromPoint(ptScreen);
    if (!pTarget || pTarget->m_hWnd == m_hWnd)
        pTarget = m_pReportCtrl;
    if (!pTarget)
        return;
    const LRESULT lHit = pTarget->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y));
    if (lHit == HTCLIENT) {
        POINT pt = ptScreen;
        pTarget->ScreenToClient(&pt);
        pTarget->SendMessage(message, pMsg->wParam, MAKELPARAM(pt.x, pt.y));
    } else {
        // Works because the non-client mouse messages are numbered in the same order as the client
        // ones: 0x201 - 0x200 + 0xA0 gives 0xA1, WM_NCLBUTTONDOWN.
        const UINT ncMessage = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        pTarget->SendMessage(ncMessage, static_cast<WPARAM>(lHit), MAKELPARAM(ptScreen.x, ptScreen.y));
    }
}

void CReportTipCtrl::OnMouseMove(UINT, CPoint point)
{
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(point))
        return;
    // Hidden before the message is passed on, so that WindowFromPoint finds the window below.
    // PreTranslateMessage does it the other way round for clicks: the tip is still under the
    // pointer, and the report gets them.
    Hide();
    const MSG* pMsg = CWnd::GetCurrentMessage();
    MSG msg = pMsg ? *pMsg : MSG{};
    msg.pt = point;
    ClientToScreen(&msg.pt);
    PassMouseMessage(WM_MOUSEMOVE, &msg);
}

BOOL CReportTipCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd != m_hWnd)
        return CWnd::PreTranslateMessage(pMsg);
    switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        // Posted rather than sent, so the key passes through the message loop and is translated as
        // if typed in the report.
        if (m_pReportCtrl)
            m_pReportCtrl->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
        UINT message = pMsg->message;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            // Double clicks are worked out from the message times: clicks at 1000 and 1300 with a
            // limit of 500 make one. The value -1 means no earlier click, and the unsigned
            // difference stays right when the time counter wraps.
            const bool bDouble = m_dwLastLButtonDown != static_cast<DWORD>(-1) &&
                                 pMsg->time - m_dwLastLButtonDown <= m_dwDblClickMsecs;
            m_dwLastLButtonDown = pMsg->time;
            message = bDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        }
        PassMouseMessage(message, pMsg);
        Hide();
        return TRUE;
    }
    default:
        if (!CWnd::GetFocus()) {
            Hide();
            return TRUE;
        }
        return CWnd::PreTranslateMessage(pMsg);
    }
}

}  // namespace mfc
