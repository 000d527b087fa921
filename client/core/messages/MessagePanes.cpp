/*
 * Builds the two panes of a conversation window and keeps their controls laid out, focused and
 * supplied with commands. Each view makes its controls in OnInitialUpdate and sets m_bCreated
 * last; Layout does nothing before that, so earlier size messages move nothing. Commands that
 * reach a view are offered to its rich edit control first, then to the base class. In the input
 * pane, typed characters, change notices and a chosen smiley lead to UpdateSendButton, the main
 * Enter key becomes a command to the parent frame, and format commands and picker results go on to
 * m_tools.
 */
#include "messages/MessagePanes.h"

#include <commdlg.h>

#include "messages/MessageResources.h"

namespace {

constexpr DWORD kInputStyle = 0x50211044;   // child, visible, v-scroll, tab stop, want-return, auto v-scroll, multi-line
constexpr DWORD kOutputStyle = 0x50210844;  // child, visible, v-scroll, tab stop, read-only, auto v-scroll, multi-line
constexpr WORD kMainEnterFlags = 28;        // the main Enter key's scan code, no other key flag

// The panes' window class: redrawn on size changes, arrow cursor, window colour.
LPCTSTR PaneClass() {
  // Equal arguments give the same class name, so both panes can ask for it again and again. A
  // system colour is passed as its index plus one, which keeps index 0 apart from a null brush.
  return AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                             reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

// The focus goes to a pane's control at creation only while its window is
// the active one: a window made in the background takes nothing from the
// window the user works in (its activation focuses the active view later).
void FocusIfActive(CWnd* control) {
  // GetActiveWindow knows only the windows of the calling thread, so another program's window
  // never compares equal here.
  CWnd* top = control->GetTopLevelParent();
  if (top && ::GetActiveWindow() == top->m_hWnd) control->SetFocus();
}

// A minimised frame has no useful client area to lay out; restoring it brings new size messages. A
// pane without a parent frame counts as not minimised.
bool FrameIsMinimised(CWnd* pane) {
  CFrameWnd* frame = pane->GetParentFrame();
  return frame && frame->IsIconic();
}

}  // namespace

HDWP DeferWindowToRect(HDWP batch, CWnd* window, const CRect& rect, UINT flags) {
  // A null batch is handed straight back, so once one move has failed the later ones are skipped
  // and the caller sees null at the end. A missing window leaves the batch as it was.
  if (!batch || !window || !window->GetSafeHwnd()) return batch;
  return ::DeferWindowPos(batch, window->m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

/////////////////////////////////////////////////////////////////////////////
// CMessageViewInput

IMPLEMENT_DYNCREATE(CMessageViewInput, CCustomUIView)

BEGIN_MESSAGE_MAP(CMessageViewInput, CCustomUIView)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_CHAR, &CMessageViewInput::OnInputChar)
  ON_EN_CHANGE(IDC_MESSAGE_INPUT, &CMessageViewInput::OnInputChange)
  ON_COMMAND(ID_FORMAT_BOLD, &CMessageViewInput::OnBold)
  ON_COMMAND(ID_FORMAT_ITALIC, &CMessageViewInput::OnItalic)
  ON_COMMAND(ID_FORMAT_UNDERLINE, &CMessageViewInput::OnUnderline)
  ON_COMMAND(ID_FORMAT_COLOR, &CMessageViewInput::OnTextColor)
  ON_COMMAND(ID_FORMAT_SMILEY, &CMessageViewInput::OnSmiley)
  ON_COMMAND(ID_FORMAT_FONT, &CMessageViewInput::OnFont)
  ON_MESSAGE(mfc::WM_COLOR_SELENDOK, &CMessageViewInput::OnColorEnd)
  ON_MESSAGE(mfc::WM_COLOR_SELENDCANCEL, &CMessageViewInput::OnColorCancel)
  ON_MESSAGE(mfc::WM_SMILEY_SELENDOK, &CMessageViewInput::OnSmileyEnd)
  ON_MESSAGE(mfc::WM_SMILEY_SELENDCANCEL, &CMessageViewInput::OnSmileyCancel)
END_MESSAGE_MAP()

CMessageViewInput::CMessageViewInput() : m_pInput(nullptr), m_bCreated(false) {}

CMessageViewInput::~CMessageViewInput() = default;

BOOL CMessageViewInput::PreCreateWindow(CREATESTRUCT& cs) {
  // Set before the base class runs, because MFC's view picks its own window class only when none
  // is given.
  cs.lpszClass = PaneClass();
  return CCustomUIView::PreCreateWindow(cs);
}

void CMessageViewInput::OnInitialUpdate() {
  CCustomUIView::OnInitialUpdate();
  if (m_pInput) return;  // the first initial update only
  mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  auto* input = new CRichViewInputImpl;
  input->SetCustomUIData(&look);
  // A view that cannot be created deletes itself.
  if (!input->Create(nullptr, nullptr, kInputStyle, CRect(0, 0, 0, 0), this, IDC_MESSAGE_INPUT)) return;
  // Kept only after Create has succeeded, since the other methods take a non-null m_pInput for a
  // control that was made.
  m_pInput = input;
  m_tools.SetInput(input);
  if (!m_send.Create("Send", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this,
                     IDC_MESSAGE_SEND) ||
      !m_toolTip.Create(this) || !m_tools.Create(this)) {
    TRACE("CMessageViewInput: the controls cannot be created\n");
    // m_pInput stays set while m_bCreated stays false: later initial updates return at once and
    // Layout never moves the controls.
    return;
  }
  m_send.SetFont(CFont::FromHandle(look.hFont));
  m_toolTip.AddTool(&m_send, IDC_MESSAGE_SEND);
  m_toolTip.Activate(TRUE);
  FocusIfActive(m_pInput);
  m_pInput->GetRichEditCtrl().SetAutoURLDetect(TRUE);
  UpdateFormatButtons();
  m_send.EnableWindow(FALSE);
  // Must come before Layout, which returns at once while this is false. The controls were made
  // with empty rectangles and get their first real size from that call.
  m_bCreated = true;
  Layout();
}

// CView requires an OnDraw, but there is nothing to draw: the background handler paints the pane
// and the child windows paint themselves.
void CMessageViewInput::OnDraw(CDC*) {}

BOOL CMessageViewInput::OnEraseBkgnd(CDC* dc) {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  ExcludeChildWindows(this, dc);
  CRect client;
  GetClientRect(&client);
  // The one-pixel border is drawn first and the fill is inset by the same pixel so that it does
  // not cover it. Layout insets the controls likewise.
  dc->Draw3dRect(&client, look.crBtnShadow, look.crBtnHighlight);
  client.DeflateRect(1, 1);
  dc->FillSolidRect(&client, look.crBtnFace);
  return TRUE;
}

void CMessageViewInput::OnSize(UINT type, int cx, int cy) {
  CCustomUIView::OnSize(type, cx, cy);
  Layout();
}

// The view itself takes no typing, so the focus moves on to the input. Until the input exists, the
// base class handles it.
void CMessageViewInput::OnSetFocus(CWnd* old) {
  if (m_pInput && m_pInput->m_hWnd)
    m_pInput->SetFocus();
  else
    CCustomUIView::OnSetFocus(old);
}

BOOL CMessageViewInput::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The input first, so that the edit commands act on it.
  if (m_pInput && m_pInput->m_hWnd && m_pInput->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return CCustomUIView::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMessageViewInput::PreTranslateMessage(MSG* msg) {
  // Mouse messages over the Send button go to the button, not to this view; MFC passes them
  // through here first, which lets the tooltip see them.
  if (m_toolTip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) m_toolTip.RelayEvent(msg);
  return CCustomUIView::PreTranslateMessage(msg);
}

// Measures the caption in the button's own font and adds fixed margins: a text of 28 x 13 gives a
// button of 49 x 43. Without a button the size is 0 x 0.
CSize CMessageViewInput::GetSendButtonSize() {
  if (!m_send.m_hWnd) return CSize(0, 0);
  CString caption;
  m_send.GetWindowText(caption);
  CClientDC dc(&m_send);
  // A null answer means that the button uses the system font, which a new device context has
  // selected already.
  HFONT font = reinterpret_cast<HFONT>(m_send.SendMessage(WM_GETFONT));
  HGDIOBJ old = font ? ::SelectObject(dc.m_hDC, font) : nullptr;
  SIZE extent = {};
  ::GetTextExtentPoint32A(dc.m_hDC, caption, caption.GetLength(), &extent);
  // The old font goes back in before the device context is released on return.
  if (old) ::SelectObject(dc.m_hDC, old);
  return CSize(extent.cx + 21, extent.cy + 30);
}

CSize CMessageViewInput::GetPreferredSize() {
  // The height below the tool bar, so that the Send button is never cut.
  const CSize send = GetSendButtonSize();
  // The 6 is made of two border pixels and the gaps of 2 above and below the button. With a tool
  // bar of 26 and a button 43 high the pane needs 75, and Layout then ends both the button and the
  // input at 72.
  return CSize(send.cx + 106, GetToolBarHeight() + send.cy + 6);
}

int CMessageViewInput::GetToolBarHeight() { return m_tools.GetHeight(); }

// Puts the tool bar across the top, the Send button below it at the right and the input in the
// rest. In a client area 300 wide with a button 49 wide, the button spans 248 to 297 and the input
// 1 to 246.
void CMessageViewInput::Layout() {
  if (!m_bCreated || FrameIsMinimised(this)) return;
  CRect rect;
  GetClientRect(&rect);
  rect.DeflateRect(1, 1);
  const int toolHeight = GetToolBarHeight();
  const CRect toolRect(rect.left, rect.top, rect.right, rect.top + toolHeight);
  const CSize send = GetSendButtonSize();
  const CRect sendRect(rect.right - 2 - send.cx, toolRect.bottom + 2, rect.right - 2, toolRect.bottom + 2 + send.cy);
  const CRect inputRect(rect.left, toolRect.bottom, sendRect.left - 2, rect.bottom - 2);
  // The moves name no window to insert after, which would mean the top of the z-order;
  // SWP_NOZORDER makes Windows ignore that.
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  HDWP batch = ::BeginDeferWindowPos(3);
  batch = DeferWindowToRect(batch, &m_tools.GetToolBar(), toolRect, flags);
  batch = DeferWindowToRect(batch, &m_send, sendRect, flags);
  batch = DeferWindowToRect(batch, m_pInput, inputRect, flags);
  // A failed deferral leaves null, which must not be passed on; in that case the controls keep
  // their old places.
  if (batch) ::EndDeferWindowPos(batch);
}

LRESULT CMessageViewInput::OnInputChar(WPARAM wParam, LPARAM lParam) {
  // Default passes on the message that MFC is handling at this moment, so it runs before another
  // message is sent, and its result is kept for the return.
  const LRESULT result = Default();
  if (wParam == 13 && LOWORD(lParam) == kMainEnterFlags) {
    // Carries the id and notification code of a click on Send, so the frame needs one command for
    // both. SendMessage returns only after the frame has handled it, and the command goes out
    // whether or not the button is enabled.
    if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_SEND, BN_CLICKED), 0);
  } else {
    UpdateSendButton();
  }
  return result;
}

void CMessageViewInput::OnInputChange() { UpdateSendButton(); }

void CMessageViewInput::UpdateSendButton() {
  // The handle checks let this run before the controls exist, as change notices may arrive early.
  if (m_send.m_hWnd && m_pInput && m_pInput->m_hWnd) m_send.EnableWindow(m_pInput->GetWindowTextLengthA() > 0);
}

void CMessageViewInput::ApplyFormat() { m_tools.ApplyFormat(); }

void CMessageViewInput::UpdateFormatButtons() { m_tools.UpdateButtons(); }

void CMessageViewInput::OnBold() { m_tools.ToggleBold(); }
void CMessageViewInput::OnItalic() { m_tools.ToggleItalic(); }
void CMessageViewInput::OnUnderline() { m_tools.ToggleUnderline(); }
// The picker gets this view as its target; the choice comes back later as a message to OnColorEnd
// or OnColorCancel.
void CMessageViewInput::OnTextColor() { m_tools.OpenColorPicker(this); }
void CMessageViewInput::OnSmiley() { m_tools.OpenSmileyPicker(this); }
void CMessageViewInput::OnFont() { m_tools.ChooseInputFont(m_hWnd, CF_SCREENFONTS); }

LRESULT CMessageViewInput::OnColorEnd(WPARAM wParam, LPARAM) {
  m_tools.OnColorChosen(static_cast<COLORREF>(wParam));
  return 0;
}

LRESULT CMessageViewInput::OnColorCancel(WPARAM, LPARAM) {
  m_tools.OnColorCancelled();
  return 0;
}

LRESULT CMessageViewInput::OnSmileyEnd(WPARAM wParam, LPARAM lParam) {
  m_tools.OnSmileyChosen(static_cast<int>(wParam), reinterpret_cast<HBITMAP>(lParam));
  // The button's state is worked out again from the input's length once the tools have dealt with
  // the choice.
  UpdateSendButton();
  return 0;
}

LRESULT CMessageViewInput::OnSmileyCancel(WPARAM, LPARAM lParam) {
  m_tools.OnSmileyCancelled(reinterpret_cast<HBITMAP>(lParam));
  return 0;
}

/////////////////////////////////////////////////////////////////////////////
// CMessageViewOutput

IMPLEMENT_DYNCREATE(CMessageViewOutput, CCustomUIView)

BEGIN_MESSAGE_MAP(CMessageViewOutput, CCustomUIView)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CMessageViewOutput::CMessageViewOutput() : m_pOutput(nullptr), m_bCreated(false) {}

BOOL CMessageViewOutput::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = PaneClass();
  return CCustomUIView::PreCreateWindow(cs);
}

// Works like the input pane's version, with one control. If Create fails, m_pOutput stays null, so
// a later initial update tries again.
void CMessageViewOutput::OnInitialUpdate() {
  CCustomUIView::OnInitialUpdate();
  if (m_pOutput) return;
  auto* output = new CRichViewOutput;
  output->SetCustomUIData(&GetCustomUIData());
  if (!output->Create(nullptr, nullptr, kOutputStyle, CRect(0, 0, 0, 0), this, IDC_MESSAGE_OUTPUT)) {
    TRACE("CMessageViewOutput: the conversation view cannot be created\n");
    return;
  }
  m_pOutput = output;
  FocusIfActive(m_pOutput);
  m_pOutput->GetRichEditCtrl().SetAutoURLDetect(TRUE);
  m_bCreated = true;
  Layout();
}

void CMessageViewOutput::OnDraw(CDC*) {}

void CMessageViewOutput::OnSize(UINT type, int cx, int cy) {
  CCustomUIView::OnSize(type, cx, cy);
  Layout();
}

void CMessageViewOutput::Layout() {
  // A size message can come before the conversation view is made, and m_pOutput is null until
  // then.
  if (!m_bCreated || FrameIsMinimised(this)) return;
  CRect client;
  GetClientRect(&client);
  HDWP batch = ::BeginDeferWindowPos(1);
  batch = DeferWindowToRect(batch, m_pOutput, client, SWP_NOZORDER | SWP_NOACTIVATE);
  if (batch) ::EndDeferWindowPos(batch);
}

void CMessageViewOutput::OnSetFocus(CWnd* old) {
  // Unlike the input pane, this one passes the focus on only while its top-level window is active;
  // otherwise the view keeps it.
  if (m_pOutput && m_pOutput->m_hWnd)
    FocusIfActive(m_pOutput);
  else
    CCustomUIView::OnSetFocus(old);
}

BOOL CMessageViewOutput::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The conversation view comes first, so that commands it handles, such as those of its edit
  // control, act on it.
  if (m_pOutput && m_pOutput->m_hWnd && m_pOutput->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return CCustomUIView::OnCmdMsg(id, code, extra, handlerInfo);
}
