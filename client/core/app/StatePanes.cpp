/*
 * Paints one line of text in a child window and turns clicks, keys and commands into messages to
 * the master window. The base class measures the text on every resize and paint and keeps its
 * place in m_textRect, which the disconnected pane then uses to hit-test its link. The mouse logs
 * on directly, while the keyboard goes through the main window as a posted ID_CONNECT. Panes
 * delete themselves with their window, so they must be created with new.
 */
#include "app/StatePanes.h"

#include "app/resource.h"
#include "model/MasterMessages.h"
#include "ui/CustomUIFrame.h"

namespace {

constexpr COLORREF kPaneText = 0x00FF0000;  // blue

}  // namespace

// For a 200 x 100 client and an 80 x 16 text the inset spans 10 to 190 and 1 to 99, so left is 10
// + (180 - 80) / 2 = 60 and top is 1 + 82 / 4 = 21.
CRect PlacePaneText(const CRect& client, CSize text) {
  CRect inset(client.left + 10, client.top + 1, client.right - 10, client.bottom - 1);
  CRect placed;
  placed.left = inset.left + (inset.Width() - text.cx) / 2;
  placed.right = placed.left + text.cx;
  // Text taller than the inset gives a negative spare; it then starts at the top instead of being
  // pulled above it.
  const int spare = inset.Height() - text.cy;
  placed.top = inset.top + (spare > 3 ? spare / 4 : 0);
  placed.bottom = placed.top + text.cy;
  return placed;
}

BEGIN_MESSAGE_MAP(CStatePane, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CStatePane::CStatePane(HWND master, const char* text, HFONT* font) : m_master(master), m_text(text), m_font(font) {}

void CStatePane::PostNcDestroy() { delete this; }

BOOL CStatePane::Create(CWnd* parent, const RECT& rect, UINT id) {
  LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
  return CreateEx(WS_EX_STATICEDGE, windowClass, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CStatePane::MeasureText() {
  CRect client;
  GetClientRect(&client);
  // The 20 pixels are PlacePaneText's two side insets; a narrower pane measures with width 0, not
  // a negative one.
  CRect measure(0, 0, client.Width() - 20 > 0 ? client.Width() - 20 : 0, 0);
  CClientDC dc(this);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, *m_font);
  ::DrawTextA(dc.m_hDC, m_text, -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, old);
  m_textRect = PlacePaneText(client, measure.Size());
}

void CStatePane::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  MeasureText();
  // The window class has no redraw-on-resize style, so the moved text needs a full repaint.
  Invalidate();
}

void CStatePane::OnPaint() {
  CPaintDC dc(this);
  // The font is read through a pointer at each use, so measuring here picks up one replaced since
  // the last resize.
  MeasureText();
  HGDIOBJ old = ::SelectObject(dc.m_hDC, *m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kPaneText);
  CRect rect = m_textRect;
  ::DrawTextA(dc.m_hDC, m_text, -1, &rect, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, old);
}

/////////////////////////////////////////////////////////////////////////////
// CDisconnectedView

BEGIN_MESSAGE_MAP(CDisconnectedView, CStatePane)
  ON_COMMAND(ID_CONNECT, &CDisconnectedView::OnConnect)
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CDisconnectedView::CDisconnectedView(HWND master)
    : CStatePane(master, "Click here to connect to the Tarvo Lumaro", &GetCustomUIData().hFontBoldUnderline) {}

void CDisconnectedView::LogOn() { ::SendMessageA(m_master, WM_MASTER_LOGON, 0, 1); }

void CDisconnectedView::OnConnect() { LogOn(); }

BOOL CDisconnectedView::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  POINT cursor;
  ::GetCursorPos(&cursor);
  // m_textRect is in client coordinates, the cursor position in screen coordinates.
  ScreenToClient(&cursor);
  HCURSOR link = GetCustomUIData().hCursor;
  if (hitTest == HTCLIENT && link && m_textRect.PtInRect(cursor)) {
    ::SetCursor(link);
    return TRUE;
  }
  return CStatePane::OnSetCursor(window, hitTest, message);
}

void CDisconnectedView::OnLButtonDown(UINT flags, CPoint point) {
  CStatePane::OnLButtonDown(flags, point);
  if (m_textRect.PtInRect(point))
    LogOn();
}

// Claims Enter, which dialog key handling could otherwise take before OnKeyDown sees it.
UINT CDisconnectedView::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CDisconnectedView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_SPACE || key == VK_RETURN) {
    // Posted, so this key handler has returned before the logon begins.
    if (CWnd* main = AfxGetMainWnd())
      main->PostMessage(WM_COMMAND, ID_CONNECT);
    return;
  }
  CStatePane::OnKeyDown(key, repeat, flags);
}

/////////////////////////////////////////////////////////////////////////////
// CConnectingView, CDisconnectingView

BEGIN_MESSAGE_MAP(CConnectingView, CStatePane)
  ON_COMMAND(ID_CANCEL_CONNECTING, &CConnectingView::OnCancelConnecting)
END_MESSAGE_MAP()

CConnectingView::CConnectingView(HWND master)
    : CStatePane(master, "Connecting to server...", &GetCustomUIData().hFontBold) {}

void CConnectingView::OnCancelConnecting() { ::SendMessageA(m_master, WM_MASTER_DISCONNECT, 1, 0); }

BEGIN_MESSAGE_MAP(CDisconnectingView, CStatePane)
  ON_COMMAND(ID_FORCE_DISCONNECT, &CDisconnectingView::OnForceDisconnect)
END_MESSAGE_MAP()

CDisconnectingView::CDisconnectingView(HWND master)
    : CStatePane(master, "Disconnecting...", &GetCustomUIData().hFontBold) {}

void CDisconnectingView::OnForceDisconnect() { ::SendMessageA(m_master, WM_MASTER_DISCONNECT, 1, 0); }
