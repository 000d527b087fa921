// Documents, frame windows and the layout of control bars.
#include "afximpl.h"

#include <afxext.h>

namespace {

// The part of a command's string before the first "\n" (index 0) or after it (1).
CString StringPart(UINT nID, int index) {
    // For the string "Open a file\nOpen", index 0 gives "Open a file" and index 1 gives "Open". A
    // missing string or a missing part gives an empty result.
    CString full;
    if (!full.LoadString(nID))
        return CString();
    int start = 0;
    for (int i = 0; i < index; ++i) {
        start = full.Find('\n', start);
        if (start < 0)
            return CString();
        // Steps over the newline, so the part begins with its own first character.
        ++start;
    }
    int end = full.Find('\n', start);
    // The last part has no newline after it and runs to the end of the string.
    return end < 0 ? full.Mid(start) : full.Mid(start, end - start);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() : m_bModified(FALSE), m_bAutoDelete(TRUE) {}

CDocument::~CDocument() {
    // Views outliving their document forget it.
    POSITION pos = GetFirstViewPosition();
    // GetNextView moves the position on and returns the current view, so each pass clears one
    // view's pointer and leaves the list itself unchanged.
    while (pos)
        GetNextView(pos)->m_pDocument = nullptr;
}

void CDocument::SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL) { m_strPathName = lpszPathName; }

// The view is linked in both directions before the notification, so an override of
// OnChangedViewList sees a consistent pair.
void CDocument::AddView(CView* pView) {
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

// Removing the last view can delete the document, so callers must not use it afterwards unless
// they know it survives. A view that is not in the list is ignored.
void CDocument::RemoveView(CView* pView) {
    POSITION pos = m_viewList.Find(pView);
    if (!pos)
        return;
    m_viewList.RemoveAt(pos);
    // Cleared before the notification, because the document may no longer exist after it.
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

// An auto-delete document lives as long as it has views, so it must be allocated with new. Nothing
// may touch its members once this returns with an empty list.
void CDocument::OnChangedViewList() {
    if (m_viewList.IsEmpty() && m_bAutoDelete)
        delete this;
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }

CView* CDocument::GetNextView(POSITION& rPosition) const {
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

// The sender is skipped because it has normally shown its own change already. A null sender
// updates every view.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

// Resets the document for reuse: the derived class drops its data in DeleteContents, then the path
// and the modified flag are cleared. The title is left as it was.
BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::DeleteContents() {}

/////////////////////////////////////////////////////////////////////////////
// Layout of control bars

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
    // The structure travels from child to child in WM_SIZEPARENT. Each bar that answers takes its
    // strip off layout.rect, and what remains goes to the left-over window.
    AFX_SIZEPARENTPARAMS layout = {};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    // The flag for leaving the left-over window alone can be combined with a mode, so it is masked
    // off before the comparison.
    const bool query = (nFlag & ~reposNoPosLeftOver) == reposQuery;
    // A query leaves the handle null, which tells the bars to measure without moving. The 8 is
    // only a first guess at the number of windows; the list grows as needed.
    if (!query)
        layout.hDWP = ::BeginDeferWindowPos(8);

    HWND hWndLeftOver = nullptr;
    // Children are visited in z-order, so a bar higher in that order takes its space first. The
    // left-over window is only remembered here, because its size is known after the last bar.
    // Children without a permanent CWnd are passed over.
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const UINT nID = static_cast<UINT>(::GetDlgCtrlID(child));
        if (nID == nIDLeftOver)
            hWndLeftOver = child;
        else if (nID >= nIDFirst && nID <= nIDLast && CWnd::FromHandlePermanent(child))
            ::SendMessageA(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    if (query) {
        if (lpRectParam) {
            // With stretching, the answer is the rectangle left after the bars. Otherwise it is
            // the total size the bars need, placed at the origin.
            if (bStretch)
                *lpRectParam = layout.rect;
            else
                ::SetRect(lpRectParam, 0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy);
        }
        return;
    }
    if (nIDLeftOver && hWndLeftOver && !(nFlag & reposNoPosLeftOver)) {
        CRect rect(layout.rect);
        // Here the parameter holds four border widths, not a rectangle. A remainder of 0,0,400,300
        // with borders of 2 becomes 2,2,398,298.
        if ((nFlag & ~reposNoPosLeftOver) == reposExtra && lpRectParam) {
            rect.left += lpRectParam->left;
            rect.top += lpRectParam->top;
            rect.right -= lpRectParam->right;
            rect.bottom -= lpRectParam->bottom;
        }
        // Bars and borders can need more room than the window has. The size then stops at zero
        // instead of turning negative.
        if (rect.right < rect.left)
            rect.right = rect.left;
        if (rect.bottom < rect.top)
            rect.bottom = rect.top;
        if (layout.hDWP)
            layout.hDWP = ::DeferWindowPos(layout.hDWP, hWndLeftOver, nullptr, rect.left, rect.top, rect.Width(),
                                           rect.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // Applies the collected moves in one step, which reduces flicker. DeferWindowPos returns null
    // when it fails, and there is then nothing to finish.
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

/////////////////////////////////////////////////////////////////////////////
// CFrameWnd

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// Tool tips can ask for their text in ANSI or Unicode, so both notifications lead to
// OnToolTipText. The two bar commands share one toggle handler and one update handler, which tell
// the bars apart by id.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_EXITMENULOOP()
    ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
    ON_NOTIFY_EX_RANGE(TTN_GETDISPINFOA, 0, 0xFFFF, &CFrameWnd::OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_GETDISPINFOW, 0, 0xFFFF, &CFrameWnd::OnToolTipText)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CFrameWnd::OnBarCheck)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd()
    : m_bAutoMenuEnable(TRUE), m_hMenuDefault(nullptr), m_hAccelTable(nullptr), m_nIDHelp(0),
      m_nIDTracking(0), m_nIDLastMessage(0), m_pViewActive(nullptr), m_rectBorder(0, 0, 0, 0),
      m_bInRecalcLayout(FALSE) {}

CFrameWnd::~CFrameWnd() {
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::IsFrameWnd() const { return TRUE; }

// The frame owns itself, so it must be allocated with new and not deleted by its creator. After
// the window is destroyed, pointers to the frame are invalid.
void CFrameWnd::PostNcDestroy() { delete this; }

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // A caller's own class is kept. The default has no CS_HREDRAW or CS_VREDRAW, so resizing does
    // not repaint the whole client area.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Makes the document name come first in the caption that OnUpdateFrameTitle builds.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        HINSTANCE hInst = AfxFindResourceHandle(lpszMenuName, RT_MENU);
        hMenu = ::LoadMenuA(hInst, lpszMenuName);
        if (!hMenu) {
            TRACE("CFrameWnd::Create: no menu resource\n");
            // No window exists yet, so no WM_NCDESTROY will arrive to delete the frame. Calling
            // this directly means the object is gone after this failure too, and the caller must
            // drop its pointer.
            PostNcDestroy();
            return FALSE;
        }
    }
    // Kept apart from the window text because OnUpdateFrameTitle replaces that text with the
    // document and frame titles combined.
    m_strTitle = lpszWindowName;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), hMenu, pContext)) {
        if (hMenu)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

// One id names the frame's string, icon, menu and accelerator table. The first part of the string
// becomes the caption.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString title = StringPart(nIDResource, 0);
    LPCTSTR resource = MAKEINTRESOURCEA(nIDResource);
    HICON hIcon = ::LoadIconA(AfxFindResourceHandle(resource, RT_GROUP_ICON), resource);
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), hIcon);
    // A failed Create may already have deleted this frame, so no member is touched after it.
    if (!Create(lpszClass, title, dwDefaultStyle, rectDefault, pParentWnd, resource, 0, pContext))
        return FALSE;
    m_hMenuDefault = ::GetMenu(m_hWnd);
    // The result is ignored, since a frame can do without accelerators.
    LoadAccelTable(resource);
    // With a context, the initial update is left to InitialUpdateFrame, which sends the same
    // message.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName) {
    // The first table stays for the life of the frame; a second load is refused instead of
    // replacing it.
    if (m_hAccelTable)
        return FALSE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR);
    m_hAccelTable = ::LoadAcceleratorsA(hInst, lpszResourceName);
    return m_hAccelTable != nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // This is the context given to Create, carried through the creation parameters. It may be
    // null.
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    // The view must exist before RecalcLayout below, which gives it its size. Returning -1 makes
    // Windows abandon the new window.
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    // Posted, not sent, so it arrives after creation has finished. A derived OnCreate therefore
    // has time to add the status bar that shows the text.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

// A frame without a view class is valid and simply has no view; only a view that was asked for and
// could not be made is an error.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) {
        if (!CreateView(pContext, AFX_IDW_PANE_FIRST))
            return FALSE;
    }
    return TRUE;
}

// The view starts with an empty rectangle. With the id AFX_IDW_PANE_FIRST, it becomes the
// left-over window of RecalcLayout and fills what the bars leave.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    CWnd* pView = nullptr;
    try {
        // Two failures end up as a null pointer here: an exception while constructing the object,
        // and an object that is not a CWnd.
        pView = static_cast<CWnd*>(AfxDynamicDownCast(RUNTIME_CLASS(CWnd), pContext->m_pNewViewClass->CreateObject()));
    } catch (CException* e) {
        e->Delete();
    }
    if (!pView) {
        TRACE("CFrameWnd::CreateView: the view class cannot be created\n");
        return nullptr;
    }
    // A view that fails to create deletes itself (PostNcDestroy).
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return pView;
}

void CFrameWnd::OnDestroy() {
    // The frame receives WM_DESTROY before its children do, so the pointer is dropped while the
    // view still exists and later commands are not routed to it.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

CView* CFrameWnd::GetActiveView() const { return m_pViewActive; }

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // No view is active while the old one is told it is losing activation, so commands raised from
    // that call skip it. The new pointer is in place before the new view is told.
    m_pViewActive = nullptr;
    if (pViewOld && bNotify)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (pViewNew && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

// Chooses a first active view if there is none, lets the views fill themselves, and only then
// shows the frame.
void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    if (!GetActiveView()) {
        CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        // In a split window the first pane is the splitter itself, so the view is taken from its
        // top-left cell.
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
            pWnd = static_cast<CSplitterWnd*>(pWnd)->GetPane(0, 0);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView)))
            SetActiveView(static_cast<CView*>(pWnd), FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (bMakeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // The default of -1 restores a minimized frame and otherwise shows it in its present state, so
    // a maximized frame stays maximized.
    if (nCmdShow == -1)
        nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    if (IsWindowVisible())
        BringWindowToTop();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active view (and its document) first, then the frame, then the application.
    if (CView* pView = GetActiveView()) {
        if (pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Turns a key press into a WM_COMMAND for the frame even while the view has the focus. A
    // nonzero result means the key is used up and must not be dispatched as well.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg);
    return FALSE;
}

void CFrameWnd::RecalcLayout(BOOL) {
    // Moving the children can lead to another layout request, which is dropped here to prevent
    // recursion.
    if (m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    // The range covers every child id. The first pane gets the rest, reduced by the border widths
    // in m_rectBorder.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has no useful client area, and a layout would shrink the view to nothing.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    // The frame has no input of its own, so the keyboard focus passes to the active view when that
    // has a window.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
    // The view covers the client area; erasing under it only flickers.
    if (m_pViewActive && m_pViewActive->m_hWnd && ::IsWindowVisible(m_pViewActive->m_hWnd))
        return TRUE;
    return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    // A bar is listed once, however often it is added, so a single RemoveControlBar takes it out
    // completely.
    if (!m_listControlBars.Find(pBar))
        m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    if (POSITION pos = m_listControlBars.Find(pBar))
        m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    POSITION pos = m_listControlBars.GetHeadPosition();
    while (pos) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        // Bars without a window are skipped, since the id is read from the window.
        if (pBar->m_hWnd && static_cast<UINT>(pBar->GetDlgCtrlID()) == nID)
            return pBar;
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // The layout can be delayed when several bars change together. The caller must then run
    // RecalcLayout, or a hidden bar leaves its gap.
    if (!bDelay)
        RecalcLayout();
}

void CFrameWnd::EnableDocking(DWORD) {}

void CFrameWnd::DockControlBar(CControlBar*, UINT, LPCRECT) { RecalcLayout(); }

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (!pBar) {
        // Lets another handler further along the route deal with the item when this frame has no
        // such bar.
        pCmdUI->ContinueRouting();
        return;
    }
    // Tests the bar's own style bit, not IsWindowVisible, which would also report a bar as hidden
    // whenever the frame is hidden.
    pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
    CControlBar* pBar = GetControlBar(nID);
    // FALSE tells the routing that the command was not handled, so it continues to other targets.
    if (!pBar)
        return FALSE;
    ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// Status text

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
    rMessage = StringPart(nID, 0);
    if (rMessage.IsEmpty() && nID == AFX_IDS_IDLEMESSAGE)
        rMessage = "Ready";
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    // Must be sent, not posted, because the pointer is only sure to be valid during the call.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID); }

// A text pointer takes precedence over an id, and with neither the bar is cleared. The return
// value is the id of the previous message, which is 0 if that was plain text. The ids are recorded
// even without a status bar.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    const UINT nIDLast = m_nIDLastMessage;
    CWnd* pBar = GetMessageBar();
    if (pBar) {
        CString text;
        if (lParam) {
            text = reinterpret_cast<LPCTSTR>(lParam);
        } else if (wParam) {
            GetMessageString(static_cast<UINT>(wParam), text);
        }
        pBar->SetWindowText(text);
    }
    m_nIDLastMessage = static_cast<UINT>(wParam);
    m_nIDTracking = static_cast<UINT>(wParam);
    return nIDLast;
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    CWnd* pBar = GetMessageBar();
    // Windows reports a closed menu as flags of 0xFFFF together with a null menu handle; both have
    // to be checked.
    if (nFlags == 0xFFFF && !hSysMenu) {
        // The menu closed: back to the panes and the idle text.
        if (pBar)
            pBar->SendMessage(SB_SIMPLE, FALSE);
        SetMessageText(AFX_IDS_IDLEMESSAGE);
        return;
    }
    UINT nID = 0;
    // For a submenu the item value is a position, not a command id, so looking it up would show an
    // unrelated string. Separators have no command either.
    if (!(nFlags & (MF_SEPARATOR | MF_POPUP)))
        nID = nItemID;
    // Simple mode turns the status bar into a single pane, which gives a long description the full
    // width.
    if (pBar)
        pBar->SendMessage(SB_SIMPLE, TRUE);
    if (nID)
        SetMessageText(nID);
    else
        SetMessageText("");
    m_nIDTracking = nID;
}

void CFrameWnd::OnExitMenuLoop(BOOL) {
    // Repeats the reset made in OnMenuSelect. Doing it twice has the same effect, so the order in
    // which the two messages arrive does not matter.
    if (CWnd* pBar = GetMessageBar())
        pBar->SendMessage(SB_SIMPLE, FALSE);
    SetMessageText(AFX_IDS_IDLEMESSAGE);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    // Items are updated just before the menu appears. The system menu is left to Windows, which
    // manages its items itself.
    if (!bSysMenu)
        AfxUpdateMenuCmdUI(this, pPopupMenu, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    OnUpdateFrameTitle(TRUE);
    return 0;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    // Only a document's title changes the caption; a frame without one
    // keeps whatever text its program gave it.
    CDocument* pDoc = GetActiveDocument();
    if (!(GetStyle() & FWS_ADDTOTITLE) || !bAddToTitle || !pDoc || pDoc->GetTitle().IsEmpty())
        return;
    // For a frame titled Editor and a document titled Notes, the prefix style gives "Notes -
    // Editor"; without it the result is "Editor - Notes".
    CString title = (GetStyle() & FWS_PREFIXTITLE) ? pDoc->GetTitle() + " - " + m_strTitle
                                                   : m_strTitle + " - " + pDoc->GetTitle();
    CString current;
    GetWindowText(current);
    // This runs on every idle pass, so unchanged text is not set again, which would redraw the
    // caption each time.
    if (current != title)
        SetWindowText(title);
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    // The tip of a tool-bar button: the second part of its command's string.
    UINT_PTR nID = pNMHDR->idFrom;
    if (pNMHDR->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
        // With this flag idFrom holds a window handle instead of an id, and the command id is read
        // from that window.
        if (info->uFlags & TTF_IDISHWND)
            nID = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(nID)));
        if (nID == 0)
            return FALSE;
        CString tip = StringPart(static_cast<UINT>(nID), 1);
        // Cuts a long tip to the buffer and always terminates it. The text has to live in the
        // structure, because the local string is gone when the handler returns.
        lstrcpynA(info->szText, tip, sizeof info->szText);
        info->lpszText = info->szText;
        // A null instance marks lpszText as real text, not a string resource id.
        info->hinst = nullptr;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
        if (info->uFlags & TTF_IDISHWND)
            nID = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(nID)));
        if (nID == 0)
            return FALSE;
        CString tip = StringPart(static_cast<UINT>(nID), 1);
        ::MultiByteToWideChar(CP_ACP, 0, tip, -1, info->szText, sizeof info->szText / sizeof info->szText[0]);
        // MultiByteToWideChar leaves no terminator when the text does not fit, so the last element
        // is forced to zero.
        info->szText[sizeof info->szText / sizeof info->szText[0] - 1] = 0;
        info->lpszText = info->szText;
        info->hinst = nullptr;
    }
    if (pResult)
        *pResult = 0;
    return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CMiniFrameWnd

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID) {
    m_strTitle = lpWindowName;
    // Goes directly to the CWnd version, so no menu resource is loaded. The child id travels in
    // the menu argument, which PreCreateWindow corrects for a pop-up.
    return CWnd::CreateEx(dwExStyle, lpClassName, lpWindowName, dwStyle, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // The base runs first, to supply the default window class and title style before the
    // tool-window style is added.
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle |= WS_EX_TOOLWINDOW;
    // A pop-up has no control id: the id the caller gave is not a menu.
    if (!(cs.style & WS_CHILD))
        cs.hMenu = nullptr;
    return TRUE;
}
