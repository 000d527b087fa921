/*
 * Shows the video mailbox: a button bar and a status line around a form with the folder box and
 * the message list. Session notices come in as window messages, and video mail records go on to
 * m_model, which reports back through the Row functions, BusyChanged and RequestFailed. Each row's
 * item data points at the model's own message, so a row must not outlive it. Playing, replying,
 * forwarding and deleting wait until the model is idle, and UpdateButtons mirrors that in the bar.
 */
#include "videomail/VideoMessageFrame.h"

#include <ctime>
#include <string>
#include <vector>

#include <lmshell/CustomUI.h>

#include "model/MasterMessages.h"
#include "session/ClientHelpers.h"
#include "session/Notifier.h"
#include "videomail/VideoMailIds.h"
#include "videomail/VideoMailUid.h"
#include "videomail/VideoMailWindows.h"

namespace {

constexpr const char* kSection = "VideoMsg";
constexpr const char* kFolderNames[MAIL_FOLDER_COUNT] = {"Inbox", "Sent", "Draft folder", "Deleted"};
constexpr int kUnreadIcon = 0;
constexpr int kReadIcon = 1;
constexpr int kTextInset = 2;
constexpr UINT_PTR kRequestTimer = 1;
constexpr const char* kNoAnswerText = "No answer from the server.";

// Shared by every mailbox window and read when the timer is set, so a new value counts from the
// next request on.
UINT g_requestTimeoutMs = CVideoMessageFrame::kRequestTimeoutMs;

struct BAR_BUTTON {
  UINT id;
  const char* caption;
};
// The button bar, in this order.
constexpr BAR_BUTTON kBarButtons[] = {{ID_VMAIL_PLAY, "Play"},
                                      {ID_VMAIL_NEW, "New"},
                                      {ID_VMAIL_REPLY, "Reply"},
                                      {ID_VMAIL_FORWARD, "Forward"},
                                      {ID_VMAIL_DELETE, "Delete"}};

// The local date and time of a sending time, "%x %X" of the user's locale.
std::string SentText(uint32_t time) {
  // Widened to 64 bits so that unsigned times above 0x7FFFFFFF, after January 2038, stay positive.
  // A time that cannot be converted or does not fit the buffer gives an empty text.
  const __time64_t seconds = time;
  struct tm local {};
  char text[128] = {};
  if (_localtime64_s(&local, &seconds) != 0 || std::strftime(text, sizeof text, "%x %X", &local) == 0) return {};
  return text;
}

std::string Narrow(const WideChar* text, size_t length) {
  // The API rejects a length of 0, so that case is answered first. The first call below measures
  // and the second converts; as the length is explicit, neither counts a closing zero. Characters
  // missing from the ANSI code page are lost, which is why DrawRow paints the subject from its
  // UTF-16 text.
  if (!length) return {};
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

}  // namespace

// --- view ---------------------------------------------------------------------

CVideoMessageView::CVideoMessageView() : CCustomUIFormView(IDD_VMAIL_MAILBOX) {}

// The view is made with new and owns itself, so no one else may delete it.
void CVideoMessageView::PostNcDestroy() { delete this; }

void CVideoMessageView::OnInitialUpdate() {
  // A second initial update must not subclass the controls again or add the folder names twice.
  if (!m_folders.m_hWnd) {
    m_folders.SubclassDlgItem(IDC_VMAIL_FOLDER, this);
    m_list.SubclassDlgItem(IDC_VMAIL_LIST, this);
    // Added in the order of the folder numbers: OnFolderChange takes the selected index as the
    // folder, so the box must keep this order.
    for (const char* name : kFolderNames) m_folders.AddString(name);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  }
  CCustomUIFormView::OnInitialUpdate();
}

void CVideoMessageView::Layout() {
  // Nothing can be placed until OnInitialUpdate has attached both controls.
  if (!m_folders.m_hWnd || !m_list.m_hWnd) return;
  CRect client, combo;
  GetClientRect(&client);
  m_folders.GetWindowRect(&combo);
  ScreenToClient(&combo);
  m_folders.SetWindowPos(nullptr, 0, combo.top, client.Width(), combo.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  CRect list;
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  // The list keeps its top and reaches down to the client's bottom. With the top at 40, a bottom
  // of 200 gives a height of 160, and a bottom of 30 gives 0 instead of -10.
  m_list.SetWindowPos(nullptr, 0, list.top, client.Width(), client.bottom > list.top ? client.bottom - list.top : 0,
                      SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CVideoMessageView::PreTranslateMessage(MSG* msg) {
  // FALSE lets the key go straight to the list. The form's own key handling could otherwise take
  // Enter, and OnNotify would get no LVN_KEYDOWN for it.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->hwnd == m_list.m_hWnd) return FALSE;
  return CCustomUIFormView::PreTranslateMessage(msg);
}

// --- frame --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVideoMessageFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_COMMAND(ID_VMAIL_PLAY, &CVideoMessageFrame::OnPlay)
  ON_COMMAND(ID_VMAIL_NEW, &CVideoMessageFrame::OnNew)
  ON_COMMAND(ID_VMAIL_REPLY, &CVideoMessageFrame::OnReply)
  ON_COMMAND(ID_VMAIL_FORWARD, &CVideoMessageFrame::OnForward)
  ON_COMMAND(ID_VMAIL_DELETE, &CVideoMessageFrame::OnDelete)
  ON_CBN_SELCHANGE(IDC_VMAIL_FOLDER, &CVideoMessageFrame::OnFolderChange)
  ON_MESSAGE(WM_SESSION_STATE, &CVideoMessageFrame::OnSessionState)
  ON_MESSAGE(WM_SESSION_RECORD, &CVideoMessageFrame::OnSessionRecord)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &CVideoMessageFrame::OnUserDetails)
  ON_MESSAGE(WM_SESSION_CONTACT_STATUS, &CVideoMessageFrame::OnIgnoredNotice)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, &CVideoMessageFrame::OnIgnoredNotice)
END_MESSAGE_MAP()

CVideoMessageFrame::CVideoMessageFrame(HWND master, uint32_t ownUserId)
    : m_master(master), m_ownUserId(ownUserId), m_model(*this) {
  m_bWithHeaderBar = FALSE;
  m_bTabNavigation = TRUE;
  m_bRememberPlacement = TRUE;
  // The list's column settings are kept in the same profile section.
  m_strPlacementSection = kSection;
}

CVideoMessageFrame::~CVideoMessageFrame() = default;

void CVideoMessageFrame::SetRequestTimeout(UINT ms) { g_requestTimeoutMs = ms; }

BOOL CVideoMessageFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_VMAIL));
  // A class of its own gives the window the mail icon. The + 1 is the form Windows requires for a
  // system colour used as a class brush.
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), icon);
  return TRUE;
}

int CVideoMessageFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  m_buttons.SetCustomUIData(&GetCustomUIData());
  if (!m_buttons.Create(this, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) return -1;
  for (const BAR_BUTTON& button : kBarButtons)
    m_buttons.AddButton(button.id, button.caption, TRUE, TRUE, videomail::kButtonText, videomail::kButtonFace,
                        videomail::kButtonLight, videomail::kButtonDark, videomail::kSameBorder,
                        videomail::kSameBorder);
  if (!m_statusBar.CreateOnePane(this)) return -1;
  m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  for (UINT icon : {IDI_VMAIL_UNREAD, IDI_VMAIL_READ})  // images 0 and 1
    m_images.Add(mfc::LoadIconA(icon, TRUE, 16, 16, AfxGetResourceHandle()));

  m_view = new CVideoMessageView;
  if (!m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, AFX_IDW_PANE_FIRST))
    return -1;
  // This attaches the folder box and the list, so it must come before the lines below that use
  // them.
  m_view->SendMessage(WM_INITIALUPDATE);
  SetActiveView(m_view, FALSE);
  m_view->m_list.SetImageList(&m_images, LVSIL_SMALL);
  // Runs once the bar, the status line and the view exist, as it can only reach windows already
  // made.
  PushFontToDescendants(this);
  RecalcLayout();
  m_view->m_folders.SetCurSel(MAIL_INBOX);
  // SetCurSel sends no CBN_SELCHANGE, so the first folder has to be loaded by hand.
  SwitchFolder(MAIL_INBOX);
  return 0;
}

void CVideoMessageFrame::OnDestroy() {
  KillTimer(kRequestTimer);
  // The child windows still exist during WM_DESTROY, so the columns can be saved here, ahead of
  // the base class.
  if (const char* value = ColumnsToSaveAtClose(m_model.Folder()))
    if (m_view && m_view->m_list.m_hWnd) m_view->m_list.WriteProfile(kSection, value);
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  // The rows point at messages that end with the model, so they are removed while the model is
  // still alive.
  if (m_view && m_view->m_list.m_hWnd) m_view->m_list.DeleteAllItems();
  CCustomUIFrameWnd::OnDestroy();
}

void CVideoMessageFrame::SwitchFolder(int folder) {
  mfc::CFlatListCtrl& list = m_view->m_list;
  // Until ShowFolder is called, the model still names the folder being left. Its column settings
  // are written before the columns are deleted, as afterwards there would be nothing left to save.
  const MAILBOX_COLUMNS columns = ColumnsForSwitch(m_model.Folder(), folder);
  if (columns.saveAs) list.WriteProfile(kSection, columns.saveAs);
  list.DeleteAllItems();
  // Column 0 is deleted until the call fails, which clears them however many there were.
  while (list.DeleteColumn(0)) {
  }
  list.InsertColumn(0, columns.firstColumn, LVCFMT_LEFT, 100);
  list.InsertColumn(1, "Subject", LVCFMT_LEFT, 150);
  list.InsertColumn(2, "Sent", LVCFMT_LEFT, 100);
  // Read after the columns are inserted, so that stored settings can replace the widths given
  // above.
  list.GetProfile(kSection, columns.profileValue);
  // Comes after the columns are set up, so that rows the model appends find all three of them.
  m_model.ShowFolder(folder);
  UpdateButtons();
}

void CVideoMessageFrame::OnFolderChange() {
  const int folder = m_view->m_folders.GetCurSel();
  // GetCurSel gives -1 without a selection. Choosing the folder already shown does nothing, which
  // spares a reload.
  if (folder >= 0 && folder != m_model.Folder()) SwitchFolder(folder);
}

// --- the model's events -------------------------------------------------------

bool CVideoMessageFrame::SendRecord(const MSG_VIDEO_MAIL_RECORD& record) {
  // SendMessage returns only when the master has handled the record, so the caller's record may be
  // a local one.
  return ::SendMessageA(m_master, WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&record), 0) != 0;
}

void CVideoMessageFrame::SetRowTexts(int row, const VIDEOMSG_PROPS& message) {
  mfc::CFlatListCtrl& list = m_view->m_list;
  const uint32_t peer = CMailboxModel::ShowsSender(m_model.Folder()) ? message.from : message.to;
  // A peer of 0 stands for a message to an e-mail address. A user who is no contact shows as "New
  // User", and the master is not asked here; OnUserDetails puts the name in if the details arrive.
  const std::string name = peer == 0 ? message.address : videomail::PeerName(m_master, peer);
  list.SetItemText(row, 0, name.c_str());
  list.SetItemText(row, 1, Narrow(message.subject, SubjectLength(message)).c_str());
  list.SetItemText(row, 2, SentText(message.time).c_str());
}

void CVideoMessageFrame::RowAppended(const VIDEOMSG_PROPS& message) {
  mfc::CFlatListCtrl& list = m_view->m_list;
  // The row keeps the address of the model's message, not a copy. The message must therefore stay
  // at that address until RowRemoved or until the list is cleared.
  const int row = list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, list.GetItemCount(), "", 0, 0,
                                  (message.flags & VMAIL_READ) ? kReadIcon : kUnreadIcon,
                                  reinterpret_cast<LPARAM>(&message));
  if (row >= 0) SetRowTexts(row, message);
}

int CVideoMessageFrame::FindRow(const VIDEOMSG_PROPS& message) const {
  const mfc::CFlatListCtrl& list = m_view->m_list;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    // Compared by address, not by uid: a copy of a message finds no row.
    if (RowMessage(row) == &message) return row;
  }
  return -1;
}

const VIDEOMSG_PROPS* CVideoMessageFrame::RowMessage(int row) const {
  return reinterpret_cast<const VIDEOMSG_PROPS*>(m_view->m_list.GetItemData(row));
}

void CVideoMessageFrame::RowRemoved(const VIDEOMSG_PROPS& message) {
  const int row = FindRow(message);
  if (row >= 0) m_view->m_list.DeleteItem(row);
}

void CVideoMessageFrame::RowChanged(const VIDEOMSG_PROPS& message) {
  const int row = FindRow(message);
  if (row < 0) return;
  m_view->m_list.SetItem(row, 0, LVIF_IMAGE, nullptr, (message.flags & VMAIL_READ) ? kReadIcon : kUnreadIcon, 0, 0,
                         0);
  // The whole row is redrawn because the read flag decides the font as well as the icon.
  m_view->m_list.RedrawItems(row, row);
}

// A request the server leaves unanswered ends after the time-out.
void CVideoMessageFrame::BusyChanged() {
  if (m_hWnd) {
    // Setting a timer whose id is already running restarts it, so each change to a busy state gets
    // the full waiting time.
    if (m_model.Busy() != MAILBOX_IDLE)
      SetTimer(kRequestTimer, g_requestTimeoutMs, nullptr);
    else
      KillTimer(kRequestTimer);
  }
  UpdateButtons();
}

void CVideoMessageFrame::OnTimer(UINT_PTR id) {
  if (id != kRequestTimer) {
    CCustomUIFrameWnd::OnTimer(id);
    return;
  }
  // Window timers repeat, so this one is stopped. Doing it before TimedOut spares a timer that
  // BusyChanged may set during that call.
  KillTimer(kRequestTimer);
  m_model.TimedOut();
}

void CVideoMessageFrame::RequestFailed() { g_notifier.NotifyError(m_hWnd, "Requested operation failed!"); }

void CVideoMessageFrame::ReportUnread(int count) {
  ::SendMessageA(m_master, WM_MASTER_SET_UNREAD_VMAIL, static_cast<WPARAM>(count), 0);
}

void CVideoMessageFrame::UpdateButtons() {
  // List notices and model events can come before the view and its list exist.
  if (!m_view || !m_view->m_list.m_hWnd) return;
  // A connection state of 0 means connected.
  const bool connected = m_connection == 0;
  const bool idle = connected && m_model.Busy() == MAILBOX_IDLE;
  const UINT selected = m_view->m_list.GetSelectedCount();
  m_view->m_folders.EnableWindow(idle);
  // With two messages selected in an idle Inbox, only New and Delete are enabled; Play, Forward
  // and Reply need exactly one.
  m_buttons.SetButtonEnable(ID_VMAIL_PLAY, idle && selected == 1);
  m_buttons.SetButtonEnable(ID_VMAIL_FORWARD, idle && selected == 1);
  // New uses nothing from the list, so it stays enabled while a request is running.
  m_buttons.SetButtonEnable(ID_VMAIL_NEW, connected);
  m_buttons.SetButtonEnable(ID_VMAIL_REPLY, idle && selected == 1 && m_model.Folder() == MAIL_INBOX);
  m_buttons.SetButtonEnable(ID_VMAIL_DELETE, idle && selected >= 1);
  if (!connected)
    SetStatusText("");
  else if (m_model.Busy() == MAILBOX_IDLE)
    SetStatusText(m_model.HasTimedOut() ? kNoAnswerText : "");
  else
    SetStatusText(m_model.Busy() == MAILBOX_DELETING ? "Deleting..." : "Checking...");
}

// --- session ------------------------------------------------------------------

LRESULT CVideoMessageFrame::OnSessionState(WPARAM wParam, LPARAM lParam) {
  const int previous = m_connection;
  m_ownStatus = static_cast<uint32_t>(wParam);
  m_connection = static_cast<int>(lParam);
  // Only a change of state acts: 0 after another value asks for the list, another value after 0
  // clears it. A repeated state just refreshes the buttons.
  if (previous != 0 && m_connection == 0) {
    m_model.RequestList();
  } else if (previous == 0 && m_connection != 0) {
    // The rows go first, because they point at messages the model may drop when it is told.
    m_view->m_list.DeleteAllItems();
    m_model.Disconnected();
  }
  UpdateButtons();
  return 0;
}

LRESULT CVideoMessageFrame::OnSessionRecord(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const RECORD_HEADER*>(wParam);
  // The type must be checked before the cast, since records of other types can arrive through the
  // same message.
  if (record && record->type == MSG_VIDEO_MAIL)
    m_model.OnRecord(*static_cast<const MSG_VIDEO_MAIL_RECORD*>(record));
  return 0;
}

LRESULT CVideoMessageFrame::OnUserDetails(WPARAM wParam, LPARAM lParam) {
  const auto* user = reinterpret_cast<const USER_DETAILS*>(wParam);
  if (!user || lParam == 3 || lParam == 4) return 0;
  const int folder = m_model.Folder();
  // Only Inbox and Sent rows are renamed, by sender or by recipient. Rows of the other folders
  // keep the text from SetRowTexts.
  if (folder != MAIL_INBOX && folder != MAIL_SENT) return 0;
  mfc::CFlatListCtrl& list = m_view->m_list;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const VIDEOMSG_PROPS* message = RowMessage(row);
    const uint32_t peer = folder == MAIL_INBOX ? message->from : message->to;
    // Every row of this user is updated, as one person may have several messages in the list.
    if (peer == user->userId) list.SetItemText(row, 0, user->displayName.c_str());
  }
  return 0;
}

// Contact notices end here and do not reach the base class. Names already in the list are not
// refreshed by them.
LRESULT CVideoMessageFrame::OnIgnoredNotice(WPARAM, LPARAM) { return 0; }

// --- commands -----------------------------------------------------------------

const VIDEOMSG_PROPS* CVideoMessageFrame::FirstSelected() const {
  // The search starts after the given row, so -1 includes row 0. The result belongs to the model
  // and holds only until its lists change.
  const int row = m_view->m_list.GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? nullptr : RowMessage(row);
}

void CVideoMessageFrame::OnPlay() {
  const VIDEOMSG_PROPS* message = FirstSelected();
  // Double click and Enter also lead here without passing the button, so the state is checked
  // again.
  if (m_model.Busy() != MAILBOX_IDLE || !message) return;
  const VIDEOMSG_PROPS copy = *message;  // the window may change the lists meanwhile
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_RECV, reinterpret_cast<LPARAM>(&copy));
}

void CVideoMessageFrame::OpenSendWindow(uint32_t mode, const VIDEOMSG_PROPS* message) {
  VIDEOMSG_PROPS copy;
  if (message) copy = *message;
  // sendMode points at the local copy, and both end with this function. That holds because
  // SendMessage waits for the receiver, which must copy whatever it wants to keep.
  VMAIL_SEND_MODE sendMode{mode, 0, message ? &copy : nullptr};
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_SEND, reinterpret_cast<LPARAM>(&sendMode));
}

void CVideoMessageFrame::OnNew() { OpenSendWindow(VMAIL_MODE_NEW, nullptr); }

void CVideoMessageFrame::OnReply() {
  const VIDEOMSG_PROPS* message = FirstSelected();
  if (m_model.Busy() == MAILBOX_IDLE && message) OpenSendWindow(VMAIL_MODE_REPLY, message);
}

void CVideoMessageFrame::OnForward() {
  const VIDEOMSG_PROPS* message = FirstSelected();
  if (m_model.Busy() == MAILBOX_IDLE && message) OpenSendWindow(VMAIL_MODE_FORWARD, message);
}

void CVideoMessageFrame::OnDelete() {
  if (m_model.Busy() != MAILBOX_IDLE || m_view->m_list.GetSelectedCount() == 0) return;
  if (!ShowConfirmation(m_hWnd, "Are you sure you want to permanently delete these message(s)?")) return;
  // The messages are gathered only after the question is answered, so no pointer to one is held
  // while it is open.
  std::vector<const VIDEOMSG_PROPS*> messages;
  for (int row = m_view->m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0;
       row = m_view->m_list.GetNextItem(row, LVNI_SELECTED)) {
    const VIDEOMSG_PROPS* message = RowMessage(row);
    messages.push_back(message);
    const std::string path = GetVideoMessagePath(ToGuid(message->uid));
    // The result is ignored: a message without a local file is deleted from the mailbox all the
    // same.
    if (!path.empty()) ::DeleteFileA(path.c_str());
  }
  // Handed over in one call after the loop. Rows removed during the walk would shift the numbers
  // from which GetNextItem goes on.
  m_model.Delete(messages);
}

// --- the list -----------------------------------------------------------------

BOOL CVideoMessageFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Notices from other controls, and those sent before the view exists, belong to the base class.
  if (!m_view || header->hwndFrom != m_view->m_list.m_hWnd)
    return CCustomUIFrameWnd::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case NM_CUSTOMDRAW:
      *result = DrawRow(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
      // The list acts on the value in *result, so DrawRow's answer must not be overwritten by the
      // 0 set below.
      return TRUE;
    case NM_DBLCLK:
      OnPlay();
      break;
    case LVN_KEYDOWN: {
      // Enter is taken here, whether or not the list also reports NM_RETURN.
      const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
      if (key == VK_RETURN) {
        OnPlay();
      } else if (key == VK_DELETE) {
        OnDelete();
      } else if (key == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000) && m_model.Busy() == MAILBOX_IDLE) {
        // Index -1 applies the state to all rows.
        m_view->m_list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
      }
      break;
    }
    case LVN_ITEMCHANGED:
      // Selection changes arrive as state changes; changes of text or image do not affect the
      // buttons.
      if (reinterpret_cast<const NMLISTVIEW*>(lParam)->uChanged & LVIF_STATE) UpdateButtons();
      break;
    default:
      break;
  }
  *result = 0;
  return TRUE;
}

LRESULT CVideoMessageFrame::DrawRow(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Without this answer the list would not send the notice for each row, and nothing below
      // would run.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      break;
    default:
      return CDRF_DODEFAULT;
  }
  const int row = static_cast<int>(draw->nmcd.dwItemSpec);
  const VIDEOMSG_PROPS* message = RowMessage(row);
  mfc::CFlatListCtrl& list = m_view->m_list;
  if (!message) return CDRF_DODEFAULT;
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  const bool focused = ::GetFocus() == list.m_hWnd;
  const bool selected = (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  COLORREF text = look.crWindowText, back = look.crWindow;
  // A selected row has the highlight colours only while the list has the focus; otherwise it gets
  // the button face behind normal text.
  if (selected && focused) {
    text = look.crHighlightText;
    back = look.crHighlight;
  } else if (selected) {
    back = look.crBtnFace;
  }
  CDC* dc = CDC::FromHandle(draw->nmcd.hdc);
  // The device context is the list's, so the font, colours and background mode set below are
  // undone by RestoreDC.
  const int saved = dc->SaveDC();
  dc->SelectObject(CFont::FromHandle((message->flags & VMAIL_READ) ? look.hFont : look.hFontBold));

  CRect icon, label, bounds;
  list.GetItemRect(row, &icon, LVIR_ICON);
  list.GetItemRect(row, &label, LVIR_LABEL);
  list.GetItemRect(row, &bounds, LVIR_BOUNDS);
  dc->FillSolidRect(&icon, look.crWindow);
  const int iconIndex = (message->flags & VMAIL_READ) ? kReadIcon : kUnreadIcon;
  // Centres the 16-pixel icon vertically: an icon area 20 high puts it 2 below the top.
  m_images.Draw(dc, iconIndex, CPoint(icon.left + 1, icon.top + (icon.Height() - 16) / 2), ILD_TRANSPARENT);
  // Starts at the label, so neither the selection colour nor the focus frame covers the icon.
  CRect rowRect(label.left, bounds.top, bounds.right, bounds.bottom);
  dc->FillSolidRect(&rowRect, back);
  if ((list.GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) && focused) dc->DrawFocusRect(&rowRect);

  dc->SetTextColor(text);
  dc->SetBkMode(TRANSPARENT);
  constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  for (int column = 0; column < 3; ++column) {
    CRect cell;
    // The first column uses the label rectangle fetched above, which leaves out the icon.
    if (column == 0)
      cell = label;
    else
      list.GetSubItemRect(row, column, LVIR_LABEL, cell);
    cell.DeflateRect(kTextInset, 0);
    if (column == 1) {
      mfc::CDrawText drawer;
      // Painted from the message itself, because the row's text has been through the ANSI code
      // page.
      drawer.wcDrawText(dc->m_hDC, message->subject, static_cast<int>(SubjectLength(*message)), &cell, kFormat);
    } else {
      const CString cellText = list.GetItemText(row, column);
      dc->DrawText(cellText, &cell, kFormat);
    }
  }
  dc->RestoreDC(saved);
  // Keeps the list from painting its own version over the row.
  return CDRF_SKIPDEFAULT;
}

HWND CreateMailboxWindow(const CHILD_WINDOW_REQUEST& request) {
  auto* frame = new CVideoMessageFrame(request.masterWindow, request.ownUserId);
  // An MFC frame deletes itself when its creation fails, so it must be neither deleted nor used
  // after this.
  if (!frame->LoadFrame(IDR_VMAIL, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}
