/*
 * Runs the invitations window: messages from the master window and actions from the list change an
 * invitation model, whose items the list shows. After a change, Update brings the list in line
 * with the model; Refresh then sizes and shows the window, or posts its close when no items are
 * left. The model reaches back through the frame's host methods, several of which send synchronous
 * messages to the master window. The model exists only from OnCreate on, so the message handlers
 * that use it test for it first. OnInviteAction and OnClose share a depth count that holds back
 * closing while an action runs.
 */
#include <winsock2.h>

#include "call/InviteFrame.h"

#include <algorithm>
#include <ctime>

#include "call/CallWindowsRes.h"
#include "model/MasterMessages.h"
#include "session/AppProfile.h"
#include "session/ClientSeams.h"
#include "session/Notifier.h"
#include "transport/NetChannel.h"

namespace {

constexpr char kPlacementSection[] = "Invite";
constexpr char kHeaderTitle[] = "Invite";
constexpr char kHeaderSubtitle[] = "Manage your invitations";
constexpr char kCloseQuestion[] = "By closing this window you will discard all your invitations";
constexpr char kCloseCaption[] = "Warning";
constexpr int kDefaultWidth = 500;
constexpr int kDefaultHeight = 300;

// The subjects the cancellation dialog offers.
constexpr const char* kReasons[] = {"I'll call you later", "Call me back ASAP",
                                    "Sorry, there are no more reasons to talk"};

}  // namespace

BEGIN_MESSAGE_MAP(CInviteFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_GETMINMAXINFO()
  ON_WM_SYSCOMMAND()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_SESSION_INVITATION, OnSessionInvitation)
  ON_MESSAGE(WM_INVITE_ACTION, OnInviteAction)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, OnSessionUserDetails)
  ON_MESSAGE(WM_SESSION_CONTACT_STATUS, OnSessionContactStatus)
  ON_MESSAGE(WM_SESSION_STATE, OnSessionState)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, OnSessionContactsChanged)
  ON_MESSAGE(WM_TRANSPORT_RECORD, OnTransportRecord)
END_MESSAGE_MAP()

CInviteFrame::CInviteFrame(HWND master) : m_master(master) {
  m_bWithHeaderBar = TRUE;
  m_bRememberPlacement = TRUE;
  m_strPlacementSection = kPlacementSection;
}

CInviteFrame* CInviteFrame::Open(HWND master) {
  // The object's life is tied to its window, so a failure returns null without a delete, which
  // would free it twice.
  auto* frame = new CInviteFrame(master);
  // A window that cannot be created deletes its object.
  return frame->LoadFrame(IDR_INVITE_FRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr) ? frame : nullptr;
}

BOOL CInviteFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.cx = kDefaultWidth;
  cs.cy = kDefaultHeight;
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Always on top, a border but no sizing frame, no maximise box; hidden
  // until the first refresh.
  cs.style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE);
  cs.style |= WS_BORDER;
  cs.dwExStyle |= WS_EX_TOPMOST;
  LPCTSTR name = MAKEINTRESOURCEA(IDI_INVITE_WINDOW);
  HICON icon = ::LoadIconA(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
  // MFC derives the class name from these arguments, so opening the window again reuses the same
  // class. COLOR_WINDOW + 1 is how a window class names a system colour as its brush.
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
  return TRUE;
}

int CInviteFrame::OnCreate(LPCREATESTRUCT cs) {
  // A result of -1 here or below makes the window's creation fail, and Open then returns null.
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  // The frame resource's title when the program has one, else the header's.
  if (GetWindowTextLength() == 0) SetWindowText(kHeaderTitle);
  SetHeaderTitle(kHeaderTitle);
  SetHeaderSubtitle(kHeaderSubtitle);
  static const UINT kIndicators[] = {ID_SEPARATOR};
  if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(kIndicators, 1)) return -1;
  const auto ownAddress = static_cast<uint32_t>(::SendMessageA(m_master, WM_MASTER_GET_OWN_ADDRESS, 0, 0));
  m_model = std::make_unique<CInviteMachine>(static_cast<IInviteHost&>(*this), ownAddress);
  // The list borrows the model and gets it before its own window exists, so no message to the list
  // box can arrive ahead of it.
  m_list.SetModel(m_model.get());
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE |
                      LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT | LBS_DISABLENOSCROLL;
  // AFX_IDW_PANE_FIRST marks the list as the pane that RecalcLayout fits into the space the bars
  // leave, so an empty rectangle is enough here.
  if (!m_list.CreateEx(WS_EX_STATICEDGE, "LISTBOX", nullptr, style, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
    return -1;
  PushFontToDescendants(this);
  RecalcLayout();
  return 0;
}

void CInviteFrame::OnDestroy() {
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  // The master has been told by now, while m_hWnd was still the handle it knows.
  CCustomUIFrameWnd::OnDestroy();
}

void CInviteFrame::OnSetFocus(CWnd*) {
  if (m_list.m_hWnd) m_list.SetFocus();
}

void CInviteFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CCustomUIFrameWnd::OnGetMinMaxInfo(info);
  info->ptMinTrackSize.x = kMinTrackWidth;
}

void CInviteFrame::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
  // counts as SC_CLOSE, 0xF060. The question is asked only on this path; the WM_CLOSE that Refresh
  // posts goes to OnClose without one.
  if ((id & 0xFFF0) == SC_CLOSE && m_model) {
    if (!m_model->Items().empty() &&
        GetMessageAnswerer().Ask(m_hWnd, kCloseQuestion, kCloseCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
      return;
    // The rows go before the model's items do, so the list has no row left to draw for an
    // invitation that is gone.
    m_list.ResetContent();
    m_model->CloseAll();
  }
  CCustomUIFrameWnd::OnSysCommand(id, lParam);
}

// ---------------------------------------------------------------------------
// The master window's messages

LRESULT CInviteFrame::OnSessionInvitation(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const RECORD_HEADER*>(lParam);
  if (!record || !m_model) return 0;
  // An invitation goes to OnServerRecord or OnOutgoing by wParam, and a notice is accepted only
  // with 0. Other pairs return before the window is touched. The casts rest on type alone, so the
  // sender must pass a complete record of that type.
  if (wParam == 0 && record->type == MSG_INVITATION)
    m_model->OnServerRecord(*static_cast<const MSG_INVITATION_RECORD*>(record));
  else if (wParam == 0 && record->type == MSG_INVITATION_NOTICE)
    m_model->OnNotice(*static_cast<const MSG_INVITATION_NOTICE_RECORD*>(record));
  else if (wParam == 1 && record->type == MSG_INVITATION)
    m_model->OnOutgoing(*static_cast<const MSG_INVITATION_RECORD*>(record));
  else
    return 0;
  // The list must have its rows before Refresh measures it and selects one.
  Update();
  Refresh();
  return 0;
}

LRESULT CInviteFrame::OnInviteAction(WPARAM wParam, LPARAM lParam) {
  if (!m_model) return 0;
  // The invitation is looked up by its id now: a record may have removed or
  // replaced it since the list posted the action. The cancellation dialog
  // runs a message loop, in which the window must not go away.
  ++m_actionDepth;
  m_model->OnAction(static_cast<uint32_t>(lParam), static_cast<InviteAction>(wParam));
  --m_actionDepth;
  Update();
  Refresh();
  // An action delivered by the dialog's message loop takes the depth through 1, 2, 1, 0, and only
  // the outermost one, at 0, releases the held close. It is posted so that this handler has
  // returned before the window goes.
  if (m_closeDeferred && m_actionDepth == 0) {
    m_closeDeferred = false;
    PostMessage(WM_CLOSE);
  }
  return 0;
}

void CInviteFrame::OnClose() {
  // A nested action can empty the model, and its Refresh then posts WM_CLOSE while the outer
  // action is still inside the model. The request is kept for OnInviteAction to repeat.
  if (m_actionDepth > 0) {
    m_closeDeferred = true;
    return;
  }
  CCustomUIFrameWnd::OnClose();
}

LRESULT CInviteFrame::OnSessionUserDetails(WPARAM wParam, LPARAM) {
  const auto* details = reinterpret_cast<const USER_DETAILS*>(wParam);
  if (!details || !m_model) return 0;
  // Only Update follows, so new details neither resize nor flash the window.
  m_model->OnUserDetails(*details);
  Update();
  return 0;
}

LRESULT CInviteFrame::OnSessionContactStatus(WPARAM wParam, LPARAM lParam) {
  if (!m_model) return 0;
  // The message carries the status in wParam and the user in lParam, the reverse of the model's
  // argument order.
  m_model->OnContactStatus(static_cast<uint32_t>(lParam), static_cast<uint32_t>(wParam));
  Update();
  return 0;
}

LRESULT CInviteFrame::OnSessionState(WPARAM wParam, LPARAM) {
  if (!m_model) return 0;
  // A state that leaves the count unchanged causes no sync and no flash. One that removes the last
  // item makes Refresh post the close.
  const size_t before = m_model->Items().size();
  m_model->OnSessionState(static_cast<uint32_t>(wParam));
  if (m_model->Items().size() != before) {
    Update();
    Refresh();
  }
  return 0;
}

LRESULT CInviteFrame::OnSessionContactsChanged(WPARAM, LPARAM) { return 0; }

LRESULT CInviteFrame::OnTransportRecord(WPARAM, LPARAM lParam) {
  // No channel reports here; a stray record is taken and freed.
  if (CNetChannelPtr channel = CNetChannel::FromHandle(lParam)) {
    RECORD_HEADER* record = nullptr;
    if (channel->TakeRecord(record)) FreeRecord(record);
  }
  return 0;
}

// ---------------------------------------------------------------------------

void CInviteFrame::Update() {
  m_list.Sync(m_model->TakeSelection());
}

void CInviteFrame::Refresh() {
  const int count = static_cast<int>(m_model->Items().size());
  if (count == 0) {
    // Posted, not sent, so the calling handler can finish first; OnClose may still hold it back.
    PostMessage(WM_CLOSE);
    return;
  }
  CRect window;
  CRect client;
  m_list.GetWindowRect(&window);
  m_list.GetClientRect(&client);
  // Leaves room for one expanded row among those shown: three items give two plain heights and one
  // expanded. Beyond kMaxRowsShown the window stops growing and the list scrolls.
  const int height = std::min(count, kMaxRowsShown) * CInviteList::kItemHeight +
                     (CInviteList::kExpandedHeight - CInviteList::kItemHeight);
  // Window height less client height is the list's border, added so that it takes nothing from the
  // rows. The width stays as it is.
  SizeToView(&m_list, CSize(window.Width(), height + window.Height() - client.Height()), FALSE);
  // A negative index means that no row is selected.
  if (m_list.GetCurSel() < 0) m_list.Select(0);
  // PreCreateWindow removed WS_VISIBLE, so the window first appears here, already at its final
  // size.
  if (!IsWindowVisible()) ShowWindow(SW_SHOW);
  FlashFrame(TRUE);
}

// ---------------------------------------------------------------------------
// IInviteHost

bool CInviteFrame::SendRecord(const MSG_INVITATION_RECORD& record) {
  // SendMessage returns only after the master has handled the record, so the caller's reference
  // need not outlive this call. A nonzero answer counts as sent.
  return ::SendMessageA(m_master, WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&record), 0) != 0;
}

void CInviteFrame::StartCall(const CALL_START_INFO& info) {
  // The message takes a pointer that is not const, so it gets a copy. The copy can live on the
  // stack because the send is synchronous.
  CALL_START_INFO start = info;
  ::SendMessageA(m_master, WM_START_CALL, 0, reinterpret_cast<LPARAM>(&start));
}

void CInviteFrame::RequestUser(uint32_t userId) {
  ::SendMessageA(m_master, WM_MASTER_REQUEST_USER, 0, static_cast<LPARAM>(userId));
}

void CInviteFrame::NotifyConfInv(const std::string& userName) { g_notifier.NotifyConfInv(m_hWnd, userName); }

uint32_t CInviteFrame::CallControlPort() {
  return static_cast<uint32_t>(::SendMessageA(m_master, WM_MASTER_GET_PORT, MASTER_PORT_CALL_CONTROL, 0));
}

// Only the value 1 means unreachable; a missing entry reads as 0 and counts as reachable.
bool CInviteFrame::IsReachable() { return GetAppProfile().GetInt("Firewall", "AccessMethod", 0) != 1; }

bool CInviteFrame::AskCancelReason(std::string& reason) {
  CInviteReasonDlg dialog(this);
  // This is the message loop that m_actionDepth guards. On cancel, reason keeps the caller's text.
  if (dialog.DoModal() != IDOK) return false;
  reason = dialog.GetReason();
  return true;
}

std::string CInviteFrame::FormatLocalTime(int64_t time) { return FormatLocalDateTime(time); }

int64_t CInviteFrame::Now() { return static_cast<int64_t>(std::time(nullptr)); }

// ---------------------------------------------------------------------------
// CInviteReasonDlg

CInviteReasonDlg::CInviteReasonDlg(CWnd* parent) : CDialog(IDD_INVITE_REASON, parent) {}

BOOL CInviteReasonDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const char* reason : kReasons)
    SendDlgItemMessage(IDC_INVITE_REASON, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(reason));
  SendDlgItemMessage(IDC_INVITE_REASON, CB_LIMITTEXT, kMaxReasonLength);
  SendDlgItemMessage(IDC_INVITE_REASON, CB_SETCURSEL, 0);
  // 0 to -1 selects the whole text, so typing replaces the preset subject. It has to follow
  // CB_SETCURSEL, which puts that text in place.
  SendDlgItemMessage(IDC_INVITE_REASON, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  if (CWnd* subjects = GetDlgItem(IDC_INVITE_REASON)) {
    GotoDlgCtrl(subjects);
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // default control.
    return FALSE;
  }
  return TRUE;
}

void CInviteReasonDlg::OnOK() {
  CString text;
  GetDlgItemText(IDC_INVITE_REASON, text);
  // The text is copied while the control still exists, since the dialog's window is gone once
  // DoModal has returned.
  m_reason = text.GetString();
  CDialog::OnOK();
}
