// CWnd core: handle map, creation hook, window procedure, message
// dispatch, reflection and the modal loop.
#include "afximpl.h"

#include <afxocc.h>

#include <cstdio>

namespace {

CHandleMap& WndMap() { return AfxHandleMapOf<CWnd, HWND, &CWnd::m_hWnd>(afxMapHWND); }

// pExtra of a reflected WM_CTLCOLORxxx.
struct AFX_CTLCOLOR {
    // ReflectChildNotify builds this on its stack and OnWndMsg unpacks it under AfxSig_hDw, so the
    // pointer is good only for the duration of that call.
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};

// Records the state an update handler gives a menu or accelerator command.
class CTestCmdUI : public CCmdUI {
public:
    // Enabled is the starting state, so a command with no update handler still runs.
    CTestCmdUI() : m_bEnabled(TRUE) {}
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    // There is no menu item behind this object, so check marks and text have nowhere to go.
    // OnCommand reads only m_bEnabled.
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
    BOOL m_bEnabled;
};

// The hook ties the new window to its object before the first message arrives, so that WM_NCCREATE
// and WM_CREATE already reach the object's handlers. AfxHookWindowCreate arms it through pWndInit
// for a single window.
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
    AfxThreadState* state = AfxGetThreadState();
    // With pWndInit empty the window was made by someone else, such as a control creating its own
    // parts, and is left alone.
    if (code != HCBT_CREATEWND || !state->pWndInit)
        return CallNextHookEx(state->hHookCbt, code, wParam, lParam);
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    // The system's input-method window may be created first; it is not ours.
    char className[16] = "";
    GetClassNameA(hWnd, className, sizeof className);
    if (lstrcmpiA(className, "IME") == 0)
        return CallNextHookEx(state->hHookCbt, code, wParam, lParam);

    CWnd* pWnd = state->pWndInit;
    // Clearing this first keeps windows created inside PreSubclassWindow from being attached to
    // the same object. It also tells AfxUnhookWindowCreate that the window came into being.
    state->pWndInit = nullptr;
    try {
        pWnd->Attach(hWnd);
        pWnd->PreSubclassWindow();
    }
    AFX_CATCH_ALL_TRACE("window creation hook")
    // Attached objects always see their window's messages, so that its end
    // detaches them.
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
    // Windows of a system class such as BUTTON get their procedure replaced and the old one kept
    // for default handling. A class already registered with AfxWndProc needs neither, and
    // m_pfnSuper stays null.
    if (old != &AfxWndProc && pWnd->m_hWnd == hWnd) {
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
        pWnd->m_pfnSuper = old;
    }
    return CallNextHookEx(state->hHookCbt, code, wParam, lParam);
}

// The result of a message whose handler threw.
LRESULT FailedResult(HWND hWnd, UINT nMsg) {
    // WM_CREATE and WM_NCCREATE report failure so that creation is called off instead of leaving a
    // half built window. A failed paint validates the window, because an update region left behind
    // would bring WM_PAINT back endlessly.
    switch (nMsg) {
    case WM_CREATE:
        return -1;
    case WM_NCCREATE:
        return FALSE;
    case WM_PAINT:
        ValidateRect(hWnd, nullptr);
        return 0;
    default:
        return 0;
    }
}

void TraceHandlerException(UINT nMsg, const char* what) {
    char where[64];
    // A failing paint handler, for example, is reported as "handler of window message 0x000F".
    std::snprintf(where, sizeof where, "handler of window message 0x%04X", nMsg);
    AfxTraceCaught(where, what);
}

// The walk follows Z order and reaches a child before its own children. With bOnlyPerm the object
// is called directly and windows without one get nothing, but their descendants are still visited
// when bDeep is set.
void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            if (CWnd* pWnd = CWnd::FromHandlePermanent(child))
                AfxCallWndProc(pWnd, child, message, wParam, lParam);
        } else {
            ::SendMessageA(child, message, wParam, lParam);
        }
        if (bDeep && ::GetTopWindow(child))
            SendToDescendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// Hook and window procedure

void AFXAPI AfxHookWindowCreate(CWnd* pWnd) {
    AfxThreadState* state = AfxGetThreadState();
    // The hook is installed once per thread and then stays; between creations it just passes calls
    // on. If it cannot be installed, the exception leaves before pWndInit is set, so no stale
    // object remains armed.
    if (!state->hHookCbt) {
        state->hHookCbt = SetWindowsHookExA(WH_CBT, &AfxCbtFilterHook, nullptr, GetCurrentThreadId());
        if (!state->hHookCbt)
            AfxThrowResourceException();
    }
    // From here to AfxUnhookWindowCreate the next window made on this thread, other than an
    // input-method one, is taken for this object. The creating call must therefore follow at once.
    state->pWndInit = pWnd;
}

BOOL AFXAPI AfxUnhookWindowCreate() {
    AfxThreadState* state = AfxGetThreadState();
    // A pointer still waiting means the hook saw no window. FALSE tells the caller to run
    // PostNcDestroy itself, because no WM_NCDESTROY will come to do it.
    if (state->pWndInit) {
        state->pWndInit = nullptr;
        return FALSE;
    }
    return TRUE;
}

WNDPROC AFXAPI AfxGetAfxWndProc() { return &AfxWndProc; }

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // The answer 1 lets a sender recognise a window that runs this procedure.
    if (nMsg == WM_QUERYAFXWNDPROC)
        return 1;
    try {
        // The permanent lookup makes no temporary object. A window whose object has detached falls
        // through to the system's default handling.
        if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd))
            return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
    }
    AFX_CATCH_ALL_TRACE("window procedure")
    return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
}

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    AfxThreadState* state = AfxGetThreadState();
    // Handlers send messages that come back through here, so the outer message is copied and put
    // back at the end. Without that, a handler that calls Default after a SendMessage would replay
    // the inner message.
    const MSG saved = state->lastSentMsg;
    state->lastSentMsg.hwnd = hWnd;
    state->lastSentMsg.message = nMsg;
    state->lastSentMsg.wParam = wParam;
    state->lastSentMsg.lParam = lParam;
    LRESULT lResult = 0;
    try {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // Exceptions stop here because they must not travel through the system's code that called
        // the window procedure. The sender gets the substitute result for this message.
        lResult = FailedResult(hWnd, nMsg);
        char text[512] = "";
        // An exception with no text of its own is reported by its class name.
        if (!e->GetErrorMessage(text, sizeof text))
            lstrcpynA(text, e->GetRuntimeClass()->m_lpszClassName, sizeof text);
        TraceHandlerException(nMsg, text);
        // Framework exceptions are caught by pointer and free themselves through Delete.
        e->Delete();
    } catch (const std::exception& e) {
        lResult = FailedResult(hWnd, nMsg);
        TraceHandlerException(nMsg, e.what());
    } catch (...) {
        lResult = FailedResult(hWnd, nMsg);
        TraceHandlerException(nMsg, "unknown exception");
    }
    if (nMsg == WM_DESTROY && pWnd->m_pCtrlCont) {
        // The OLE controls on the window close before their windows go.
        try {
            COleControlContainer* pCtrlCont = pWnd->m_pCtrlCont;
            // The member is cleared before the controls close, so code reached during their
            // shutdown finds no container, and this block cannot run twice for it.
            pWnd->m_pCtrlCont = nullptr;
            pCtrlCont->DestroyAllControls();
            pCtrlCont->InternalRelease();
        }
        AFX_CATCH_ALL_TRACE("control container")
    }
    if (nMsg == WM_NCDESTROY) {
        // A WM_NCDESTROY handler that did not call the base class.
        try {
            // The object is looked up by handle because pWnd may already have deleted itself in
            // its handler. If the base handler ran, the map has no entry and nothing happens.
            if (CWnd* still = CWnd::FromHandlePermanent(hWnd))
                AfxFinishNcDestroy(still);
        }
        AFX_CATCH_ALL_TRACE("window destruction")
    }
    state->lastSentMsg = saved;
    return lResult;
}

INT_PTR CALLBACK AfxDlgProc(HWND, UINT message, WPARAM, LPARAM) {
    // The dialog's messages reach its object through AfxWndProc first; the
    // dialog manager does the rest.
    return message == WM_INITDIALOG;
}

// This is the end of the link between window and object, reached from CWnd::OnNcDestroy or, when a
// handler skipped that, from AfxCallWndProc. An empty handle means it has already been done.
void AFXAPI AfxFinishNcDestroy(CWnd* pWnd) {
    HWND hWnd = pWnd->m_hWnd;
    if (!hWnd)
        return;
    // The old procedure is put back only while AfxWndProc is still on top. If someone subclassed
    // the window later, overwriting their procedure would cut them off.
    if (pWnd->m_pfnSuper &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == &AfxWndProc)
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
    pWnd->m_pfnSuper = nullptr;
    AfxToolTipWindowGone(hWnd);
    if (CWinThread* thread = AfxGetThread()) {
        // The thread's pointers are cleared because the object may be deleted a few lines below.
        // Losing the main window also ends the thread's message loop with exit code 0.
        if (thread->m_pActiveWnd == pWnd)
            thread->m_pActiveWnd = nullptr;
        if (thread->m_pMainWnd == pWnd) {
            thread->m_pMainWnd = nullptr;
            AfxPostQuitMessage(0);
        }
    }
    // The map entry goes first, since PostNcDestroy may delete the object, as CView does. Nothing
    // may use pWnd after that call.
    pWnd->Detach();
    pWnd->PostNcDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// Construction and the handle map

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd()
    : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nFlags(0), m_nModalResult(0), m_hWndOwner(nullptr),
      m_pCtrlSite(nullptr), m_pCtrlCont(nullptr) {}

// This constructor stores the handle without entering it in the map, which suits the special
// SetWindowPos values above: they are not real windows and must not be found by a lookup.
CWnd::CWnd(HWND hWnd) : CWnd() { m_hWnd = hWnd; }

// Only an object that the map names as the window's owner destroys the window; a temporary wrapper
// leaves it alone. During this destructor virtual calls stop at CWnd, so PostNcDestroy is the
// empty one and no second delete occurs.
CWnd::~CWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    // No entry of the map may outlive its object.
    if (m_hWnd)
        Detach();
}

HWND CWnd::GetSafeHwnd() const {
    const CWnd* self = this;
    return self ? self->m_hWnd : nullptr;
}

// A window without an object gets a temporary one, which DeleteTempMap later discards. Keep the
// handle rather than this pointer beyond the current message.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd) { return static_cast<CWnd*>(WndMap().FromHandle(hWnd)); }

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? static_cast<CWnd*>(WndMap().LookupPermanent(hWnd)) : nullptr;
}

void PASCAL CWnd::DeleteTempMap() { WndMap().DeleteTemp(); }

BOOL CWnd::Attach(HWND hWndNew) { return AfxAttachHandle(WndMap(), this, m_hWnd, hWndNew); }
HWND CWnd::Detach() { return AfxDetachHandle(WndMap(), this, m_hWnd); }

// The object is attached before the procedure is swapped, so the first message to reach AfxWndProc
// already finds it. PreSubclassWindow therefore runs while the old procedure is still in place.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A null result means the swap failed, and the attachment is undone so that the object is free
    // for another window.
    if (!old) {
        Detach();
        return FALSE;
    }
    // Storing AfxWndProc as its own predecessor would make DefWindowProc call back into it without
    // end. Leaving m_pfnSuper null sends default handling to the system instead.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
    return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    // With no stored predecessor the window keeps AfxWndProc; once detached, its messages get the
    // system's default handling there.
    if (m_pfnSuper) {
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    return Detach();
}

/////////////////////////////////////////////////////////////////////////////
// Creation and destruction

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    // The arguments are gathered in a structure so that PreCreateWindow can alter them, and the
    // call below uses what it left there.
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // A refusal ends like a failed creation: an object that deletes itself must do so here,
        // since no window will trigger it. After FALSE the caller must not assume the object still
        // exists.
        PostNcDestroy();
        return FALSE;
    }
    AfxInitCommonControls();
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // If the hook had attached the object, a later failure such as -1 from WM_CREATE has already
    // cleaned up through WM_NCDESTROY. Calling PostNcDestroy again would then delete a view twice,
    // so the test decides which path owns the cleanup.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();  // the window never came to exist
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // The rectangle's corners become a position and a size: (10, 20, 110, 70) is a 100 by 50
    // window at 10, 20. For a child window the menu argument carries the control id.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
    // The context travels as the creation parameter, which CView::OnCreate reads back from the
    // CREATESTRUCT.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}
BOOL CWnd::IsFrameWnd() const { return FALSE; }

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) {
    // The rectangle grows from the client area to the whole window, using the window's present
    // styles and no menu. With adjustBorder the client edge is not counted.
    DWORD exStyle = GetExStyle();
    if (nAdjustType == adjustBorder)
        exStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, exStyle);
}

BOOL CWnd::DestroyWindow() {
    // The method returns at once here, because the site takes over the whole shutdown.
    if (m_pCtrlSite)
        return m_pCtrlSite->DestroyControl();  // closes the control, whose window goes with it
    HWND hWnd = m_hWnd;
    if (!hWnd)
        return FALSE;
    // A window the framework manages is cleaned up at its WM_NCDESTROY, where
    // the object may delete itself; an attached one is detached here.
    const bool attached = FromHandlePermanent(hWnd) == this;
    // Managed means WM_NCDESTROY will reach AfxFinishNcDestroy, through AfxWndProc itself or a
    // procedure stacked on it. This must be worked out while the window still exists.
    const bool managed =
        attached && (m_pfnSuper || reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == &AfxWndProc);
    BOOL result = ::DestroyWindow(hWnd);
    // A managed object may have deleted itself during the call, so the test of managed must come
    // first: it stops the condition before m_hWnd is read. Up to there only local variables are
    // used.
    if (!managed && attached && m_hWnd == hWnd)
        Detach();
    return result;
}

BOOL CWnd::CreateDlg(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    HINSTANCE hInst = nullptr;
    // The module that holds the template is passed along, so that the dialog is created against
    // the same module the template came from.
    LPCDLGTEMPLATE lpTemplate = AfxLoadDialogTemplate(lpszTemplateName, &hInst);
    return lpTemplate ? CreateDlgIndirect(lpTemplate, pParentWnd, hInst) : FALSE;
}

BOOL CWnd::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
    if (!lpDialogTemplate)
        return FALSE;
    if (!hInst)
        hInst = AfxGetResourceHandle();
    AfxInitCommonControls();
    AfxHookWindowCreate(this);
    // PreCreateWindow is not consulted for dialogs; class and style come from the template. The
    // parameter is 0, which is why CFormView hands its context over through a member.
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, lpDialogTemplate, pParentWnd->GetSafeHwnd(), &AfxDlgProc, 0);
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    return hWnd != nullptr;
}

// Memory from LoadResource belongs to the module and needs no release, so callers just use the
// pointer. A missing template gives null, with *phInst still set.
LPCDLGTEMPLATE AFXAPI AfxLoadDialogTemplate(LPCTSTR lpszTemplateName, HINSTANCE* phInst) {
    HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    HRSRC resource = FindResourceA(hInst, lpszTemplateName, RT_DIALOG);
    HGLOBAL data = resource ? LoadResource(hInst, resource) : nullptr;
    if (phInst)
        *phInst = hInst;
    return data ? static_cast<LPCDLGTEMPLATE>(LockResource(data)) : nullptr;
}

/////////////////////////////////////////////////////////////////////////////
// Message handling

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    // The default procedure runs only for messages the maps did not handle. A handler that wants
    // it as well calls Default.
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed control needs its original procedure, or it would lose its own drawing and
    // input. Other windows go to the system default.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// The message is replayed with the parameters it arrived with. A handler that changed its own
// arguments before calling the base class does not affect what is processed here.
LRESULT CWnd::Default() {
    const MSG& msg = AfxGetThreadState()->lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage() {
    AfxThreadState* state = AfxGetThreadState();
    state->lastSentMsg.time = ::GetMessageTime();
    DWORD pos = ::GetMessagePos();
    // The casts keep the sign of screen positions left of or above the primary monitor: a low word
    // of 0xFFF6 must give -10, not 65526. The returned pointer refers to thread state that the
    // next message overwrites, so copy it to keep it.
    state->lastSentMsg.pt = CPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    return &state->lastSentMsg;
}

namespace {

template <typename Fn>
Fn As(AFX_PMSG pfn) {
    // The maps hold handlers of many shapes under one generic type. The cast is correct only if it
    // matches the signature code of the entry, which is what the switch in OnWndMsg picks by.
    return reinterpret_cast<Fn>(pfn);
}

// The two overloads let the dispatch below name whichever parameter carries the window without
// repeating the casts.
CWnd* WndFrom(WPARAM value) { return CWnd::FromHandle(reinterpret_cast<HWND>(value)); }
CWnd* WndFrom(LPARAM value) { return CWnd::FromHandle(reinterpret_cast<HWND>(value)); }

}  // namespace

// TRUE means handled, with the result in *pResult; FALSE leaves *pResult alone and sends
// WindowProc on to the default procedure. Commands and notifications branch off first because they
// are routed by id and code and not by message number alone.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        lResult = 1;
        if (pResult)
            *pResult = lResult;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // A notification without a header or a source window counts as unhandled, since OnNotify
        // reads both.
        if (!header || !header->hwndFrom || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
        if (pResult)
            *pResult = lResult;
        return TRUE;
    }
    if (message == WM_SETCURSOR) {
        CWinApp* app = AfxGetApp();
        // While a wait cursor is in force, mouse movement must not bring the normal one back. This
        // comes before the maps, so a window's own WM_SETCURSOR handler is not asked.
        if (app && app->m_nWaitCursorCount > 0) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
    }

    UINT lookup = message;
    UINT nCtlColor = 0;
    // The colour messages are consecutive, so one map entry serves them all and the distance from
    // the first gives the control type. WM_CTLCOLORBTN is 0x0135 and the first 0x0132, which makes
    // 3, the value of CTLCOLOR_BTN.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        lookup = WM_CTLCOLOR;
        nCtlColor = message - WM_CTLCOLORMSGBOX;
    }
    const AFX_MSGMAP_ENTRY* entry = nullptr;
    // The search starts at the most derived class and stops at the first match, so a derived
    // handler hides the base one until it calls it.
    for (const AFX_MSGMAP* map = GetMessageMap(); map && !entry;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // Registered messages get their number at run time, so it cannot stand in a constant
        // table. Their entries carry 0xC000, and nSig holds the address of the variable with the
        // real number.
        if (message >= 0xC000 && message <= 0xFFFF) {
            for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
                if (e->nMessage == 0xC000 && *reinterpret_cast<const UINT*>(e->nSig) == message) {
                    entry = e;
                    break;
                }
            }
        } else {
            entry = FindMessageEntry(map->lpEntries, lookup, 0, 0);
        }
    }
    if (!entry)
        return FALSE;

    AFX_PMSG pfn = entry->pfn;
    // In a registered message's entry nSig is an address, so the signature is fixed as the one
    // with WPARAM, LPARAM and an LRESULT.
    const UINT_PTR sig = entry->nMessage == 0xC000 ? AfxSig_lwl : entry->nSig;
    switch (sig) {
    case AfxSig_lwl:
        lResult = (this->*As<AfxMsgFn::lwl>(pfn))(wParam, lParam);
        break;
    case AfxSig_is:
        lResult = (this->*As<AfxMsgFn::is>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_bs:
        lResult = (this->*As<AfxMsgFn::bs>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_vv:
        (this->*As<AfxMsgFn::vv>(pfn))();
        break;
    case AfxSig_bD:
        lResult = (this->*As<AfxMsgFn::bD>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    // The two words stay unsigned here, as fits the sizes in WM_SIZE. The next case casts to short
    // because positions can be negative.
    case AfxSig_vwii:
        (this->*As<AfxMsgFn::vwii>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vii:
        (this->*As<AfxMsgFn::vii>(pfn))(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case AfxSig_vt:
        (this->*As<AfxMsgFn::vt>(pfn))(static_cast<UINT_PTR>(wParam));
        break;
    case AfxSig_vwp:
        (this->*As<AfxMsgFn::vwp>(pfn))(static_cast<UINT>(wParam), CPoint(lParam));
        break;
    // The wheel packs key state in the low word and a signed delta in the high word; the two
    // macros take them apart with the right sign.
    case AfxSig_bwsp:
        lResult = (this->*As<AfxMsgFn::bwsp>(pfn))(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam),
                                                   CPoint(lParam));
        break;
    case AfxSig_vwww:
        (this->*As<AfxMsgFn::vwww>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vW:
        (this->*As<AfxMsgFn::vW>(pfn))(WndFrom(wParam));
        break;
    // The handler has the same shape as in the case above, but the window comes in lParam.
    case AfxSig_vW2:
        (this->*As<AfxMsgFn::vW>(pfn))(WndFrom(lParam));
        break;
    // The two halves of wParam are split around the window, so for WM_ACTIVATE the handler gets
    // the state, the other window and the minimized flag.
    case AfxSig_vwWb:
        (this->*As<AfxMsgFn::vwWb>(pfn))(LOWORD(wParam), WndFrom(lParam), HIWORD(wParam));
        break;
    case AfxSig_vbh:
        (this->*As<AfxMsgFn::vbh>(pfn))(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        break;
    case AfxSig_bb:
        lResult = (this->*As<AfxMsgFn::bb>(pfn))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_bWww:
        lResult = (this->*As<AfxMsgFn::bWww>(pfn))(WndFrom(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_iWww:
        lResult = (this->*As<AfxMsgFn::iWww>(pfn))(WndFrom(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vbn:
        (this->*As<AfxMsgFn::vbn>(pfn))(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        break;
    case AfxSig_lp:
        lResult = (this->*As<AfxMsgFn::lp>(pfn))(CPoint(lParam));
        break;
    case AfxSig_vws:
        (this->*As<AfxMsgFn::vws>(pfn))(static_cast<UINT>(wParam), reinterpret_cast<LPCTSTR>(lParam));
        break;
    case AfxSig_vwwx:
        (this->*As<AfxMsgFn::vwwx>(pfn))(LOWORD(wParam), HIWORD(wParam),
                                         reinterpret_cast<CScrollBar*>(WndFrom(lParam)));
        break;
    case AfxSig_wv:
        lResult = (this->*As<AfxMsgFn::wv>(pfn))();
        break;
    case AfxSig_vb:
        (this->*As<AfxMsgFn::vb>(pfn))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_vbw:
        (this->*As<AfxMsgFn::vbw>(pfn))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case AfxSig_vPOS:
        (this->*As<AfxMsgFn::vPOS>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_vMMI:
        (this->*As<AfxMsgFn::vMMI>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    // The control type comes from the message number worked out above, since neither parameter
    // carries it.
    case AfxSig_hDWw:
        lResult = reinterpret_cast<LRESULT>((this->*As<AfxMsgFn::hDWw>(pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), WndFrom(lParam), nCtlColor));
        break;
    // The handler returns nothing, but the sender expects TRUE for a processed owner-draw message.
    // The measure and delete cases do the same.
    case AfxSig_vOWNER:
        (this->*As<AfxMsgFn::vOWNER>(pfn))(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_vMEASURE:
        (this->*As<AfxMsgFn::vMEASURE>(pfn))(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_iCOMPARE:
        lResult = (this->*As<AfxMsgFn::iCOMPARE>(pfn))(static_cast<int>(wParam),
                                                       reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case AfxSig_vDELETE:
        (this->*As<AfxMsgFn::vDELETE>(pfn))(static_cast<int>(wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_vWp:
        (this->*As<AfxMsgFn::vWp>(pfn))(WndFrom(wParam), CPoint(lParam));
        break;
    case AfxSig_bv:
        lResult = (this->*As<AfxMsgFn::bv>(pfn))();
        break;
    case AfxSig_vwl:
        (this->*As<AfxMsgFn::vwl>(pfn))(static_cast<UINT>(wParam), lParam);
        break;
    // Only the low word is the event; for child creation and destruction the high word holds the
    // child's id.
    case AfxSig_vwl_pn:
        (this->*As<AfxMsgFn::vwl>(pfn))(LOWORD(wParam), lParam);
        break;
    case AfxSig_vMwb:
        (this->*As<AfxMsgFn::vMwb>(pfn))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam),
                                         HIWORD(lParam));
        break;
    case AfxSig_vM:
        (this->*As<AfxMsgFn::vM>(pfn))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
        break;
    case AfxSig_vwwh:
        (this->*As<AfxMsgFn::vwwh>(pfn))(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        break;
    case AfxSig_lwwM:
        lResult = (this->*As<AfxMsgFn::lwwM>(pfn))(LOWORD(wParam), HIWORD(wParam),
                                                   CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
        break;
    case AfxSig_hv:
        lResult = reinterpret_cast<LRESULT>((this->*As<AfxMsgFn::hv>(pfn))());
        break;
    // A reflected colour message brings everything in one structure, since the control's handler
    // takes no window argument.
    case AfxSig_hDw: {
        auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(lParam);
        lResult = reinterpret_cast<LRESULT>(
            (this->*As<AfxMsgFn::hDw>(pfn))(CDC::FromHandle(ctl->hDC), ctl->nCtlType));
        break;
    }
    case AfxSig_vDRAW:
        (this->*As<AfxMsgFn::vDRAW>(pfn))(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_vMEASURE_R:
        (this->*As<AfxMsgFn::vMEASURE_R>(pfn))(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_vww:
        (this->*As<AfxMsgFn::vww>(pfn))(LOWORD(wParam), HIWORD(wParam));
        break;
    case AfxSig_viSS:
        (this->*As<AfxMsgFn::viSS>(pfn))(static_cast<int>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam));
        break;
    // An unknown signature cannot be called with the right arguments, so the message is treated as
    // unhandled.
    default:
        return FALSE;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // Menu item or accelerator: a command its update handler disables is ignored.
        CTestCmdUI state;
        state.m_nID = nID;
        // The update handlers are asked at the moment of the command, because an accelerator can
        // fire without its menu ever having been opened and refreshed.
        OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        // The high word is 0 for a menu and 1 for an accelerator; both become the same command
        // code so that one handler serves them.
        nCode = CN_COMMAND;
    } else if (ReflectLastMsg(hWndCtrl)) {
        return TRUE;  // the control handled its own notification
    }
    // This call is virtual, so a view passes on to its document what it does not handle.
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The control's own object has the first say. Only if it declines does the parent look for a
    // handler by control id.
    if (ReflectLastMsg(header->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify = {pResult, header};
    // Message and code share one int: the low word keeps the notification code and the high word
    // says it is a WM_NOTIFY. NM_CLICK, which is -2, becomes 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &notify,
                    nullptr);
}

// This runs on the child's object, with the parent's message. An override can take a notification
// here before the message map is searched.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // The offset keeps a reflected message apart from the control's own. Without it a scroll
        // message sent to the parent would look like one for the control's own scroll bars.
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND:
        // Naming CCmdTarget keeps the search in the control's own maps; the virtual version could
        // pass it on to other targets. The id is 0, as the control need not know its own.
        if (CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)), nullptr,
                                 nullptr)) {
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // A caller that wants no result still needs a place for the handler to write one.
        LRESULT ignored = 0;
        AFX_NOTIFY notify = {pResult ? pResult : &ignored, header};
        return CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(header->code, WM_REFLECT_BASE + WM_NOTIFY)), &notify,
                                    nullptr);
    }
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            AFX_CTLCOLOR ctl = {reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam),
                                message - WM_CTLCOLORMSGBOX};
            LRESULT brush = 0;
            // A null brush counts as not handled, so a control can decline and leave the colour to
            // its parent.
            if (OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), &brush) && brush) {
                if (pResult)
                    *pResult = brush;
                return TRUE;
            }
        }
        return FALSE;
    }
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    // Only a child with a permanent object can handle its own notification; a temporary one would
    // have no handlers of its own.
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    return pWnd ? pWnd->SendChildNotifyLastMsg(pResult) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
    // This works only while the parent is still handling the message, when the thread state holds
    // the parent's parameters. It is a copy because messages sent by the child's handler use the
    // same slot.
    const MSG msg = AfxGetThreadState()->lastSentMsg;
    return OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg) {
    if (m_nFlags & WF_TOOLTIPS)
        FilterToolTipMessage(pMsg);
    return FALSE;
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    // The walk starts at the window the message is for and climbs through its parents, so an edit
    // control is asked before its form and the form before the frame. hWndStop is asked too, as
    // the check for it comes last.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

/////////////////////////////////////////////////////////////////////////////
// Modal loop and message pump

int CWnd::RunModalLoop(DWORD dwFlags) {
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    // With MLF_SHOWONIDLE a hidden window appears once its queue has run dry, by which time its
    // start-up messages are done.
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    MSG msg;
    for (;;) {
        // Idle work runs while the queue is empty. Each round sends WM_KICKIDLE with a rising
        // count until the answer is 0; the loop then waits in the pump.
        while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            // The parent hears of idling only in the first round, while the count is still 0, and
            // not again until the count restarts.
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
                ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!AfxPumpMessage()) {
                // The pump returns FALSE on WM_QUIT and has used that message up. It is posted
                // again so that the enclosing loop also ends; -1 tells the caller that there was
                // no regular result.
                AfxPostQuitMessage(0);  // for the loop outside
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return -1;
            }
            if (bShowIdle && (msg.message == 0x0118 || msg.message == WM_SYSKEYDOWN)) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            // The flag is checked after each dispatched message, so a handler that calls
            // EndModalLoop ends the loop before another message is taken.
            if (!ContinueModal()) {
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return m_nModalResult;
            }
            if (AfxIsIdleMessage(&msg)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult) {
    // The result is stored before the flag falls, since RunModalLoop returns it as soon as it sees
    // the flag cleared.
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        // Clearing the flag does not wake a pump that is waiting for input, so an empty message is
        // posted to make it return. A repeated call only replaces the result.
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    }
}

BOOL AFXAPI AfxIsIdleMessage(MSG* pMsg) {
    AfxThreadState* state = AfxGetThreadState();
    // Windows can send mouse moves although the mouse is still, for example when windows change
    // beneath it. Counting those would keep idle work running without pause.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // Repeated moves at the same point do not start idle processing again.
        if (state->nMsgLast == pMsg->message && state->ptCursorLast == pMsg->pt)
            return FALSE;
        state->ptCursorLast = pMsg->pt;
        state->nMsgLast = pMsg->message;
        return TRUE;
    }
    // Paint messages and the timer arrive without any user action, so they do not restart idle
    // work.
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // 0x0118: the system's caret timer
}

/////////////////////////////////////////////////////////////////////////////
// Default handlers

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_WM_CTLCOLOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// The arguments go unused because Default takes the message from the thread state. The value it
// returns is cast back to what the handler type promises.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return static_cast<BOOL>(Default()); }
void CWnd::OnDestroy() { Default(); }

void CWnd::OnNcDestroy() {
    // The default handling comes first, while the handle and the old procedure are still in place.
    // The object may be gone after the second call, so an override must do its own work before
    // calling this.
    Default();
    AfxFinishNcDestroy(this);
}

void CWnd::OnPaint() { Default(); }
// Messages missing from CWnd's own map reach these bodies only through a derived class that maps
// them or calls the base. Otherwise WindowProc goes straight to DefWindowProc, with the same
// effect.
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
// The system's default passes the question on to the parent window, whose refusal comes back as
// the result. CView::OnMouseActivate relies on that.
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
// The default procedure works out which part of the window lies under the point; its answer
// decides whether the system treats a click as client or frame input.
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnFontChange() { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
// For an ordinary window the default answer to WM_CLOSE is to destroy it, so an override keeps the
// window open by not calling this.
void CWnd::OnClose() { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }

// Child notifications go to the child's object first (reflection).

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
    // A scroll bar control gets its message back first. The window's own bars have no object to
    // ask and go to the default handling.
    if (pScrollBar && ReflectLastMsg(pScrollBar->GetSafeHwnd()))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
    if (pScrollBar && ReflectLastMsg(pScrollBar->GetSafeHwnd()))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
    LRESULT brush = 0;
    // Reflection succeeds only with a brush that is not null, so the value can be returned as it
    // is. Otherwise the default supplies the system's colours.
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &brush))
        return reinterpret_cast<HBRUSH>(brush);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (lpDrawItemStruct->CtlType == ODT_MENU) {
        // For a menu, hwndItem is really a menu handle and must not be looked up as a window. A
        // menu without a permanent object gets the default handling.
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem))) {
            menu->DrawItem(lpDrawItemStruct);
            return;
        }
    } else if (ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (lpMeasureItemStruct->CtlType != ODT_MENU) {
        // The measure structure has an id but no window handle, so the control is looked up by id.
        // If it does not exist yet, the lookup gives null and the default handling runs.
        if (ReflectLastMsg(::GetDlgItem(m_hWnd, static_cast<int>(lpMeasureItemStruct->CtlID))))
            return;
    }
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
    LRESULT result = 0;
    // The control's comparison result must reach the sender, since the sort order depends on it;
    // the other owner-draw handlers have no result to pass on.
    if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &result))
        return static_cast<int>(result);
    return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
    // The control gets the chance to free what belongs to the item before the item disappears.
    if (ReflectLastMsg(lpDeleteItemStruct->hwndItem))
        return;
    Default();
}
