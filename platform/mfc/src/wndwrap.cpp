// CWnd's thin wrappers of the window functions, window classes,
// centring and data exchange.
#include "afximpl.h"

#include <shellapi.h>

#include <afxocc.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

/////////////////////////////////////////////////////////////////////////////
// Window classes

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    // The class name is made from the module handle and the four arguments, so equal arguments
    // lead to one shared class and a different cursor, brush, icon or style gets its own.
    HINSTANCE hInst = AfxGetInstanceHandle();
    char name[96];
    // With 64-bit handles printed as 16 digits, the name takes at most 80 characters: 4 for the
    // prefix, 64 for four handles, 8 for the style and 4 colons. That leaves room for the
    // terminator in the 96 bytes.
    std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(hInst), nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    // Names stay valid for the process: the set never drops one.
    static std::set<std::string> names;
    // The lock covers only the insertion. A std::set never moves its elements, so the pointer
    // stays good after unlocking, even while other threads add names.
    AfxLockGlobals();
    const char* result = names.insert(name).first->c_str();
    AfxUnlockGlobals();
    WNDCLASSA wc = {};
    // The name is looked up first so that a repeated call returns at once. AfxRegisterClass looks
    // again, so a class that another thread registers in between counts as success rather than
    // raising the exception.
    if (!GetClassInfoA(hInst, result, &wc)) {
        wc.style = nClassStyle;
        // Windows of this class get default handling only, until their window procedure is
        // replaced.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = result;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
    }
    return result;
}

// RegisterClassA fails on a name the module has already registered, so the lookup comes first and
// turns a duplicate into TRUE. Only the name is compared: an existing class keeps its own style,
// procedure and brush.
BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass) {
    WNDCLASSA existing = {};
    if (GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return RegisterClassA(lpWndClass) != 0;
}

void AFXAPI AfxInitCommonControls() {
    static std::once_flag once;
    // Later calls return without doing anything, and a thread that arrives during the first call
    // waits until it is done.
    std::call_once(once, [] {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
                                                    ICC_COOL_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&icc);
    });
}

/////////////////////////////////////////////////////////////////////////////
// Styles, text, font

void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

// Bits are removed before others are added, so a bit in both masks ends up set: style 5 with
// remove 1 and add 2 gives 6. FALSE means that the style already had the wanted value, and then
// nFlags has no effect either.
static BOOL ModifyLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, index));
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongA(hWnd, index, static_cast<LONG>(newStyle));
    // The system caches frame data, so a change to border or caption styles shows only when the
    // caller passes SWP_FRAMECHANGED here. The fixed flags keep size, position, z-order and
    // activation as they are.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous ID, not a success flag.
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID)); }

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
// nMaxCount includes the terminator, so longer text is cut off; the result counts the characters
// copied without it.
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
    // The reported length can be larger than the real text. The buffer is sized by it, with one
    // more character for the terminator, and ReleaseBuffer then shortens the string to where the
    // text really ends.
    int length = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBufferSetLength(length), length + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

// The control keeps using the handle and takes no ownership of it, so the font has to outlive its
// use by the window.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), bRedraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

// Returns the icon that was set before for this size. The window does not destroy icons set this
// way; that stays with the caller.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL));
}

/////////////////////////////////////////////////////////////////////////////
// Size and position

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
// A RECT is passed as two points, its top left and bottom right corners. With a count of exactly
// 2, MapWindowPoints also keeps left and right in order for mirrored windows.
void CWnd::ClientToScreen(LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2); }

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), lpPoint, nCount);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), reinterpret_cast<LPPOINT>(lpRect), 2);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // The site is involved only if the call moves or resizes. With both SWP_NOMOVE and SWP_NOSIZE
    // set, the request goes straight to the window.
    if (m_pCtrlSite && (nFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        // An OLE control places its window itself.
        CRect rect = m_pCtrlSite->m_rect;
        // The site's current rectangle supplies whatever the flags leave unchanged. Moving
        // (10,20)-(110,70) to (30,40) with SWP_NOSIZE gives (30,40)-(130,90), still 100 by 50.
        if (!(nFlags & SWP_NOMOVE))
            rect.MoveToXY(x, y);
        if (!(nFlags & SWP_NOSIZE)) {
            // This has to follow the move, because the new right and bottom edges are measured
            // from the new left and top.
            rect.right = rect.left + cx;
            rect.bottom = rect.top + cy;
        }
        m_pCtrlSite->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
        // The geometry is done, so the call below is left with z-order, visibility and activation.
        nFlags |= SWP_NOMOVE | SWP_NOSIZE;
    }
    // A null pWndInsertAfter equals HWND_TOP, so without SWP_NOZORDER it raises the window to the
    // top. Special values such as HWND_TOPMOST have to arrive as the m_hWnd of a CWnd.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    // bRepaint applies only to a plain window; the site is not told about it.
    if (m_pCtrlSite)
        m_pCtrlSite->MoveWindow(x, y, nWidth, nHeight);
    else
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    // Turns edges into width and height and goes through the other overload, so a control site is
    // respected here too.
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const {
    // The system rejects the structure if its length is not set.
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_hWnd, lpwndpl);
}

// The structure is const here, so unlike in GetWindowPlacement the caller has to set its length
// member.
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
BOOL CWnd::BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

// Two rectangles drive the result: area is what to centre on, parentClient is the limit the window
// has to stay within. Both are in the coordinates SetWindowPos expects, the parent's client
// coordinates for a child and screen coordinates otherwise.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    const DWORD style = GetStyle();
    HWND hWndCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    CRect area;
    CRect parentClient;
    if (style & WS_CHILD) {
        // A child centres in its parent's client area.
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &parentClient);
        area = parentClient;
        // An alternate window changes only the centre. Its client area is converted to the
        // parent's coordinates, and the limit remains the parent's client area.
        if (hWndCenter) {
            ::GetClientRect(hWndCenter, &area);
            ::MapWindowPoints(hWndCenter, parent, reinterpret_cast<LPPOINT>(&area), 2);
        }
    } else {
        if (!hWndCenter)
            hWndCenter = ::GetWindow(m_hWnd, GW_OWNER);
        if (hWndCenter) {
            // Over the owner's top-level window, unless that is hidden or minimised.
            HWND top = hWndCenter;
            // The alternate owner may itself be a child control, so climb to the window that
            // contains it.
            while (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD)
                top = ::GetParent(top);
            hWndCenter = top;
            // Without a usable owner, the window is centred in the work area of the monitor it is
            // on itself.
            if (!::IsWindowVisible(hWndCenter) || ::IsIconic(hWndCenter))
                hWndCenter = nullptr;
        }
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoA(::MonitorFromWindow(hWndCenter ? hWndCenter : m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
        // The work area leaves out the taskbar. It stays the limit even if area is replaced by the
        // owner's rectangle below.
        parentClient = monitor.rcWork;
        area = parentClient;
        if (hWndCenter)
            ::GetWindowRect(hWndCenter, &area);
    }
    CRect window;
    GetWindowRect(&window);
    // GetWindowRect gives screen coordinates, so a child's rectangle is converted to match the
    // other two.
    if (style & WS_CHILD)
        ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&window), 2);
    // For an area from 0 to 1000 and a window 300 wide, left is 500 - 150 = 350.
    int left = (area.left + area.right) / 2 - window.Width() / 2;
    int top = (area.top + area.bottom) / 2 - window.Height() / 2;
    // Keep the window inside the work area (or the parent's client area).
    if (left + window.Width() > parentClient.right)
        left = parentClient.right - window.Width();
    // The left and top checks come last so that they win if the window is too large. At 1200 wide
    // in an area from 0 to 1000, left goes from -100 to -200 and then to 0, which keeps the top
    // left corner in reach.
    if (left < parentClient.left)
        left = parentClient.left;
    if (top + window.Height() > parentClient.bottom)
        top = parentClient.bottom - window.Height();
    if (top < parentClient.top)
        top = parentClient.top;
    // The member function is used so that a control site moves along. The -1 sizes and the null
    // window are ignored because of the flags.
    SetWindowPos(nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

/////////////////////////////////////////////////////////////////////////////
// State and painting

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
// A window counts as visible only if its parents are visible too; being covered by other windows
// makes no difference.
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
// The result tells whether the window was disabled before, not whether the call worked.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }
void CWnd::ShowOwnedPopups(BOOL bShow) { ::ShowOwnedPopups(m_hWnd, bShow); }

// A null rectangle marks the whole client area. Painting waits for the next WM_PAINT, which
// UpdateWindow sends at once.
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::ValidateRgn(CRgn* pRgn) { ::ValidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle())); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
    // If a region is given, the system ignores the rectangle; with neither, the whole client area
    // is used.
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(prgnUpdate->GetSafeHandle()) : nullptr,
                          flags);
}

// Call this before BeginPaint, which validates the update region and leaves nothing to report.
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
// Turning redraw on again does not repaint what changed meanwhile, so the caller has to invalidate
// the window afterwards.
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw); }
// After a successful call the system owns the region, so the caller may neither change nor delete
// it.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
BOOL CWnd::LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
// Only one window can be locked at a time, and null releases that lock whichever window holds it.
void CWnd::UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags) {
    return CDC::FromHandle(::GetDCEx(m_hWnd, prgnClip ? static_cast<HRGN>(prgnClip->GetSafeHandle()) : nullptr, flags));
}

// Has to be called on the window whose GetDC, GetWindowDC or GetDCEx supplied the context, and
// from the same thread.
int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc()); }

/////////////////////////////////////////////////////////////////////////////
// Focus, capture, timers

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
// The focus is tracked per thread, so there is no window to report while another thread's window
// has it.
CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* PASCAL CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* PASCAL CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* PASCAL CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
    // Without a callback the timer arrives as WM_TIMER. Reusing an ID on the same window replaces
    // the earlier timer.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

// A WM_TIMER message already in the queue is not removed and can still arrive.
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

/////////////////////////////////////////////////////////////////////////////
// Relatives

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }

CWnd* CWnd::GetOwner() const {
    // m_hWndOwner is this class's own setting, separate from the system's window owner. Until
    // SetOwner stores a window, or after it is given null, the parent serves as owner.
    return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent();
}

void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }

CWnd* CWnd::GetParentOwner() const {
    HWND hWnd = m_hWnd;
    // Stops at the first window that is not a child, which may be this window itself.
    // GetTopLevelParent goes further and also crosses from a popup to its owner.
    while (hWnd && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) {
        HWND parent = ::GetParent(hWnd);
        if (!parent)
            break;
        hWnd = parent;
    }
    return FromHandle(hWnd);
}

CWnd* CWnd::GetTopLevelParent() const {
    if (!m_hWnd)
        return nullptr;
    HWND top = m_hWnd;
    // ::GetParent returns the owner of a popup, so for a button in a popup dialog the walk goes
    // through the dialog to the window that owns it.
    for (HWND parent = top; parent; parent = ::GetParent(parent))
        top = parent;
    return FromHandle(top);
}

CWnd* CWnd::GetTopLevelOwner() const {
    if (!m_hWnd)
        return nullptr;
    HWND hWnd = m_hWnd;
    // A child has no owner of its own, so for a child this loop ends where it began and the next
    // one does the climbing.
    for (HWND owner = hWnd; owner; owner = ::GetWindow(owner, GW_OWNER))
        hWnd = owner;
    // A child's owner chain runs through its parents.
    HWND top = hWnd;
    for (HWND parent = top; parent; parent = ::GetParent(parent))
        top = parent;
    return FromHandle(top);
}

CFrameWnd* CWnd::GetParentFrame() const {
    if (!m_hWnd)
        return nullptr;
    // The search begins above this window, so a frame does not find itself. GetTopLevelFrame
    // relies on that to move outwards.
    for (CWnd* parent = GetParent(); parent; parent = parent->GetParent()) {
        if (parent->IsFrameWnd())
            return static_cast<CFrameWnd*>(parent);
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
    if (!m_hWnd)
        return nullptr;
    CFrameWnd* frame = IsFrameWnd() ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this)) : GetParentFrame();
    // Each round goes one frame further out, for example from an MDI child frame to the main
    // frame. The result is null if there was no frame to begin with.
    while (frame) {
        CFrameWnd* next = frame->GetParentFrame();
        if (!next)
            break;
        frame = next;
    }
    return frame;
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
    HWND hWnd = pParent ? pParent->m_hWnd : nullptr;
    // A missing parent, or one without a window yet, is replaced by the application's main window.
    if (!hWnd) {
        CWnd* main = AfxGetMainWnd();
        hWnd = main ? main->m_hWnd : nullptr;
    }
    // The owner is a top-level window; a disabled one hands over to its active popup.
    while (hWnd && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    // Saved before the switch to a popup, so pWndTop receives the top-level window even when the
    // function returns its popup.
    HWND hWndTop = hWnd;
    if (hWnd && !::IsWindowEnabled(hWnd)) {
        // With no popup open the system returns the same disabled window, the test below fails and
        // hWnd stays as it is.
        HWND popup = ::GetLastActivePopup(hWnd);
        if (popup && ::IsWindowEnabled(popup))
            hWnd = popup;
    }
    if (pWndTop)
        *pWndTop = hWndTop;
    return FromHandle(hWnd);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
// True for descendants at any depth, but not for the window itself.
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
// Takes client coordinates and looks at direct children only. Where no child lies under the point,
// the result is this window itself; outside the client area there is none.
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT nFlags) const {
    return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags));
}
CWnd* PASCAL CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* PASCAL CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* PASCAL CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName) {
    // A null class or title matches any; only top-level windows are searched.
    return FromHandle(::FindWindowA(lpszClassName, lpszWindowName));
}

// Depth first: the direct children before their descendants.
static CWnd* FindDescendant(HWND hWnd, int nID, BOOL bOnlyPerm) {
    for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == nID) {
            // If bOnlyPerm is set, a window with the right ID but no permanent CWnd is passed over
            // and the search goes on.
            if (CWnd* found = bOnlyPerm ? CWnd::FromHandlePermanent(child) : CWnd::FromHandle(child))
                return found;
        }
    }
    // Runs only after no direct child matched, so a nearer window wins over a deeper one under an
    // earlier sibling. Among subtrees, the first in z-order with a match wins.
    for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (CWnd* found = FindDescendant(child, nID, bOnlyPerm))
            return found;
    }
    return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const { return FindDescendant(m_hWnd, nID, bOnlyPerm); }

/////////////////////////////////////////////////////////////////////////////
// Dialog items

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
// Gives the bare handle without going through a CWnd; phWnd must not be null.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first so that a missing item leaves no old text behind along with the 0 returned.
    rString.Empty();
    HWND item = ::GetDlgItem(m_hWnd, nID);
    if (!item)
        return 0;
    int length = ::GetWindowTextLengthA(item);
    ::GetWindowTextA(item, rString.GetBufferSetLength(length), length + 1);
    rString.ReleaseBuffer();
    // Read after ReleaseBuffer, so this is the length of the text copied rather than the estimate
    // above.
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    // A result of 0 can be a real value or a failed conversion; lpTrans tells the two apart.
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
    // The group's IDs have to run upwards without gaps from other controls. The first checked one
    // is returned, and 0 means none, so 0 cannot serve as a button ID here.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    }
    return 0;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
}

/////////////////////////////////////////////////////////////////////////////
// Menus and scrolling

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
// The menu being replaced is not destroyed, while the one attached is destroyed together with the
// window.
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu()); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
// With bRevert set, the system menu goes back to its default and the system returns no handle.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    // Size and mask are filled in here, so whatever the caller put in those two fields is
    // overwritten.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    // Only the size is filled in; the caller has to set fMask to say which fields count. The
    // system call returns the scroll position, which can be 0, so it is not used as a success
    // flag.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}

int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}

int CWnd::GetScrollLimit(int nBar) {
    SCROLLINFO info = {};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    int limit = info.nMax;
    // The last reachable position shows a full page ending at nMax. With nMax 99 and a page of 10,
    // that is 99 - 9 = 90; with a page of 0 or 1 it is nMax itself.
    if (info.nPage > 1)
        limit -= static_cast<int>(info.nPage) - 1;
    return limit;
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }
BOOL CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) {
    return ::EnableScrollBar(m_hWnd, static_cast<UINT>(nBar), bEnable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect) {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags) {
    // The region, if given, must already exist, since the system writes the uncovered area into
    // it. Without SW_INVALIDATE in flags, repainting that area is up to the caller.
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip,
                            prgnUpdate ? static_cast<HRGN>(prgnUpdate->GetSafeHandle()) : nullptr, lpRectUpdate,
                            flags);
}
