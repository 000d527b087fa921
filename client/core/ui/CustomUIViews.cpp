/*
 * Builds MFC views and a small tool window that share the frames' conventions. A command or
 * notification goes first to the view's own handling and its base class, and travels on to the
 * parent frame when they decline it. The form view holds its layout back until the first initial
 * update has recorded the template size, and from then on size changes lay it out again. The mini
 * window applies its saved placement during creation and writes it during destruction, so its
 * section and flag must be set before it is created.
 */
#include "ui/CustomUIViews.h"

#include "ui/CustomUIFrame.h"

// TRUE means only that a frame was found: the frame's own answer is dropped, so the view reports a
// forwarded command as handled.
BOOL ForwardCommandToFrame(CWnd* view, WPARAM wParam, LPARAM lParam) {
  CFrameWnd* frame = view->GetParentFrame();
  if (!frame)
    return FALSE;
  frame->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

BOOL ForwardNotifyToFrame(CWnd* view, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CFrameWnd* frame = view->GetParentFrame();
  if (!frame)
    return FALSE;
  const LRESULT answer = frame->SendMessage(WM_NOTIFY, wParam, lParam);
  // A caller may pass a null result, in which case the frame's answer is lost.
  if (result)
    *result = answer;
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CCustomUIView

IMPLEMENT_DYNAMIC(CCustomUIView, CView)

BEGIN_MESSAGE_MAP(CCustomUIView, CView)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CCustomUIView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CView::PreCreateWindow(cs))
    return FALSE;
  // Cleared after the base call, since CView may turn a border into a client edge there.
  cs.style &= ~WS_BORDER;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

BOOL CCustomUIView::OnEraseBkgnd(CDC* dc) {
  // The clipping stays in the context, so it still holds when the base erases through the same
  // one.
  ExcludeChildWindows(this, dc);
  return CView::OnEraseBkgnd(dc);
}

BOOL CCustomUIView::OnCommand(WPARAM wParam, LPARAM lParam) {
  return CView::OnCommand(wParam, lParam) || ForwardCommandToFrame(this, wParam, lParam);
}

BOOL CCustomUIView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return CView::OnNotify(wParam, lParam, result) || ForwardNotifyToFrame(this, wParam, lParam, result);
}

/////////////////////////////////////////////////////////////////////////////
// CCustomUIFormView

IMPLEMENT_DYNAMIC(CCustomUIFormView, CFormView)

BEGIN_MESSAGE_MAP(CCustomUIFormView, CFormView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCustomUIFormView::CCustomUIFormView(UINT templateId)
    : CFormView(templateId), m_bInitialized(FALSE), m_sizeForm(0, 0) {}

BOOL CCustomUIFormView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                               CWnd* parent, UINT id, CCreateContext* context) {
  if (!CFormView::Create(className, windowName, style & ~WS_BORDER, rect, parent, id, context))
    return FALSE;
  // No border and no client edge, whatever the template says.
  if ((GetStyle() & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE)) {
    // The size taken from the window includes the frame that goes now.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // Measured while the old frame is still on. With a frame of 2 pixels on each side, window and
    // client differ by 4 x 4, and a total of 304 x 204 becomes 300 x 200.
    SetScrollSizes(MM_TEXT, GetTotalSize() - (window.Size() - client.Size()));
    ModifyStyle(WS_BORDER, 0);
    // SWP_FRAMECHANGED makes the system work out the client area anew, which covers the style
    // changed just before as well.
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  }
  return TRUE;
}

void CCustomUIFormView::OnInitialUpdate() {
  // A second pass would read the scroll size zeroed below and overwrite m_sizeForm with (0, 0).
  if (m_bInitialized)
    return;
  CFormView::OnInitialUpdate();
  int mapMode = MM_TEXT;
  CSize total, page, line;
  GetDeviceScrollSizes(mapMode, total, page, line);
  m_sizeForm = total;
  // A total of 0 x 0 fits any client area, so no scroll bars appear. The size had to be saved
  // first.
  if (mapMode == MM_TEXT)
    SetScrollSizes(MM_TEXT, CSize(0, 0));
  m_bInitialized = TRUE;
  Layout();
}

void CCustomUIFormView::Layout() {}

void CCustomUIFormView::OnSize(UINT type, int cx, int cy) {
  CFormView::OnSize(type, cx, cy);
  CFrameWnd* frame = GetParentFrame();
  // A minimised window has no useful client area, and laying out for it would squash the controls.
  if (m_bInitialized && frame && !frame->IsIconic() && type != SIZE_MINIMIZED)
    Layout();
}

BOOL CCustomUIFormView::OnEraseBkgnd(CDC* dc) {
  if (m_bInitialized)
    ExcludeChildWindows(this, dc);
  return CFormView::OnEraseBkgnd(dc);
}

BOOL CCustomUIFormView::OnCommand(WPARAM wParam, LPARAM lParam) {
  return CFormView::OnCommand(wParam, lParam) || ForwardCommandToFrame(this, wParam, lParam);
}

BOOL CCustomUIFormView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return CFormView::OnNotify(wParam, lParam, result) || ForwardNotifyToFrame(this, wParam, lParam, result);
}

/////////////////////////////////////////////////////////////////////////////
// CCustomUIMiniWnd

IMPLEMENT_DYNAMIC(CCustomUIMiniWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CCustomUIMiniWnd, CMiniFrameWnd)
  ON_WM_SYSCOMMAND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CCustomUIMiniWnd::CCustomUIMiniWnd() : m_bRememberPlacement(FALSE), m_bCloseHides(FALSE) {}

BOOL CCustomUIMiniWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                              UINT id) {
  return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CCustomUIMiniWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                                const RECT& rect, CWnd* parent, UINT id) {
  if (!CMiniFrameWnd::CreateEx(exStyle, className, windowName, style, rect, parent, id))
    return FALSE;
  // Sent deep, but only to windows with a permanent CWnd object; children made in a derived
  // OnCreate exist by now and are reached.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

BOOL CCustomUIMiniWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CMiniFrameWnd::PreCreateWindow(cs))
    return FALSE;
  cs.style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE;
  if (m_bRememberPlacement)
    ReadWindowPlacement(m_strPlacementSection, cs);
  // Comes after the base call and the saved placement, so neither can leave a sizing border.
  cs.style &= ~WS_THICKFRAME;
  // Replaces the class name given by the caller. The class has no background brush, so default
  // erasing paints nothing.
  cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
  return TRUE;
}

void CCustomUIMiniWnd::OnSysCommand(UINT id, LPARAM lParam) {
  // The system uses the low four bits itself: 0xF062 masked gives 0xF060, which is SC_CLOSE.
  // Hiding keeps the window alive, so its placement is not written at this point.
  if ((id & 0xFFF0) == SC_CLOSE && m_bCloseHides) {
    ShowWindow(SW_HIDE);
    return;
  }
  CMiniFrameWnd::OnSysCommand(id, lParam);
}

void CCustomUIMiniWnd::OnDestroy() {
  // The handle is still valid during WM_DESTROY, so the placement can be read from it.
  if (m_bRememberPlacement)
    WriteWindowPlacement(m_strPlacementSection, m_hWnd);
  CMiniFrameWnd::OnDestroy();
}
