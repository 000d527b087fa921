/*
 * Runs the conversation with one peer: an output pane above an input pane, contact buttons, an
 * info bar and the history that entries are written to. The base class's OnCreate calls
 * OnCreateClient for the panes; OnCreate then adds the bars, opens the history writer and sets
 * m_created last. Session messages change m_connection, m_peer or m_inContactList, and
 * RefreshPeerState and UpdateButtons rebuild the title, info bar and buttons from these. Send
 * passes typed text to SendInstantMessage, OnSessionRecord adds arriving records, and the contact
 * buttons send their requests to the master window.
 */
#include "messages/MessageFrame.h"

#include <richedit.h>

#include <string>

#include "messages/ConferenceType.h"
#include "messages/Conversation.h"
#include "messages/FrameSupport.h"
#include "messages/MessageResources.h"
#include "model/Lookup.h"
#include "model/MasterMessages.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "session/ContactList.h"
#include "session/HistoryManager.h"

namespace {

constexpr const char* kSection = "Message";
constexpr int kInputLimit = 4096;
constexpr int kMinTrackWidth = 550;
constexpr int kMinTrackHeight = 270;
constexpr int kSplitAsLargeAsPossible = 0x7FFF;

// The contact buttons: black text on a light face with white and shaded borders.
constexpr COLORREF kButtonText = 0x00000000;
// A COLORREF is laid out as 0x00BBGGRR, so this is red 207, green 207, blue 255.
constexpr COLORREF kButtonFace = 0x00FFCFCF;
constexpr COLORREF kButtonBorderLight = 0x00FFFFFF;
constexpr COLORREF kButtonBorderShade = 0x00CF9E9E;
constexpr COLORREF kAutomaticBorder = 0xFF000000;
const struct {
  UINT id;
  const char* caption;
} kButtons[] = {
    {ID_MESSAGE_BAR_USER_PROFILE, "User Profile"}, {ID_MESSAGE_BAR_ADD_CONTACT, "Add Contact"},
    {ID_MESSAGE_BAR_ARCHIVE, "Archive"},           {ID_MESSAGE_BAR_CALL, "Call"},
    {ID_MESSAGE_BAR_VIDEO_MAIL, "Video Mail"},     {ID_MESSAGE_BAR_ADD_IGNORE, "Add Ignore"},
};

// The info bar's height: the font height + 12, or 25 for a font height
// outside 13 to 0x7FFFFFF3.
int InfoBarHeight(int fontHeight) { return fontHeight >= 13 && fontHeight <= 0x7FFFFFF3 ? fontHeight + 12 : 25; }

// The pattern with its first two "%s" replaced by the values, which are
// taken as they are (a "%" in a name formats nothing).
std::string FillIn(const CString& pattern, const std::string& first, const std::string& second) {
  std::string text(pattern.GetString());
  const std::string* values[] = {&first, &second};
  size_t at = 0;
  for (const std::string* value : values) {
    // The search goes on behind the inserted value, so a "%s" inside a name is not taken for the
    // second place. "%s is %s" with "A%sB" and "Busy" gives "A%sB is Busy". A pattern with fewer
    // places ends the loop early.
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, *value);
    at += value->size();
  }
  return text;
}

const char* StatusNameOf(uint32_t status) { return GetStatusName(OnlineState(status) >> 3); }

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CMessageInfoBar

IMPLEMENT_DYNAMIC(CMessageInfoBar, CControlBar)

BEGIN_MESSAGE_MAP(CMessageInfoBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CMessageInfoBar::CMessageInfoBar() : m_iconId(0), m_icon(nullptr) {}

CMessageInfoBar::~CMessageInfoBar() {
  // The icon was loaded without LR_SHARED, so the bar owns it and must destroy it.
  if (m_icon) ::DestroyIcon(m_icon);
}

BOOL CMessageInfoBar::Create(CWnd* parent, DWORD style, UINT id) {
  // MFC keeps the CBRS_ bits in m_dwStyle, where the frame's layout looks for the docking side.
  // They are removed from the window style, where the same bits would mean something else.
  m_dwStyle = style & CBRS_ALL;
  return CWnd::Create(nullptr, nullptr, style & ~CBRS_ALL, CRect(0, 0, 0, 0), parent, id);
}

CSize CMessageInfoBar::CalcFixedLayout(BOOL, BOOL) {
  // The large width asks for the whole row. A font height of 16 gives a bar 28 high; 0x7FFFFFF3 is
  // the largest height whose sum with 12 still fits an int.
  return CSize(0x7FFF, InfoBarHeight(GetCustomUIData().nFontHeight));
}

void CMessageInfoBar::SetInfo(LPCTSTR text, UINT iconId) {
  m_text = text ? text : "";
  // The same icon is kept across text changes. The second test tries again after a failed load; an
  // iconId of 0 leaves the bar without an icon.
  if (iconId != m_iconId || !m_icon) {
    if (m_icon) ::DestroyIcon(m_icon);
    LPCTSTR name = MAKEINTRESOURCEA(iconId);
    m_icon = iconId ? static_cast<HICON>(::LoadImageA(AfxFindResourceHandle(name, RT_GROUP_ICON), name, IMAGE_ICON,
                                                      16, 16, 0))
                    : nullptr;
    m_iconId = iconId;
  }
  if (m_hWnd) Invalidate();
}

// The temporary string lives until SetInfo returns, and SetInfo has copied it into m_text by then.
void CMessageInfoBar::SetInfoId(UINT stringId, UINT iconId) { SetInfo(LoadResourceText(stringId), iconId); }

// Nothing is erased because OnPaint fills the whole client area through a memory DC; erasing first
// would flicker.
BOOL CMessageInfoBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CMessageInfoBar::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  mfc::CMemDC dc(&paint, &client);
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  dc.FillSolidRect(&client, look.crBtnFace);
  CRect inner(client.left + 1, client.top + 2, client.right - 1, client.bottom - 2);
  dc.FillSolidRect(&inner, ::GetSysColor(COLOR_APPWORKSPACE));
  // The margins above and below add up to the 12 in InfoBarHeight: a bar 28 high has its inner
  // field from 2 to 26 and its text from 6 to 22, just the font height of 16. The 25 on the right
  // leave room for the icon, which starts 4 behind the text and is 16 wide.
  CRect textRect(inner.left + 10, inner.top + 4, inner.right - 25, inner.bottom - 4);
  HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, look.hFont);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(look.crWindow);
  dc.DrawText(m_text, m_text.GetLength(), &textRect, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, oldFont);
  if (m_icon) ::DrawIconEx(dc.m_hDC, textRect.right + 4, textRect.top - 1, m_icon, 16, 16, 0, nullptr, DI_NORMAL);
}

/////////////////////////////////////////////////////////////////////////////
// CMessageFrame

IMPLEMENT_DYNAMIC(CMessageFrame, CCustomUIFrameWnd)

BEGIN_MESSAGE_MAP(CMessageFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_SIZING, &CMessageFrame::OnSizing)
  ON_MESSAGE(WM_SESSION_STATE, &CMessageFrame::OnSessionState)
  ON_MESSAGE(WM_SESSION_CONTACT_STATUS, &CMessageFrame::OnContactStatus)
  ON_MESSAGE(WM_SESSION_RECORD, &CMessageFrame::OnSessionRecord)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &CMessageFrame::OnUserDetails)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, &CMessageFrame::OnContactsChanged)
  ON_MESSAGE(WM_MASTER_FIND_MESSAGE_WINDOW, &CMessageFrame::OnFindMessageWindow)
  ON_COMMAND(IDC_MESSAGE_SEND, &CMessageFrame::OnSendCommand)
  ON_COMMAND(ID_MESSAGE_BAR_USER_PROFILE, &CMessageFrame::OnUserProfile)
  ON_COMMAND(ID_MESSAGE_BAR_ADD_CONTACT, &CMessageFrame::OnAddContact)
  ON_COMMAND(ID_MESSAGE_BAR_ARCHIVE, &CMessageFrame::OnArchive)
  ON_COMMAND(ID_MESSAGE_BAR_CALL, &CMessageFrame::OnCall)
  ON_COMMAND(ID_MESSAGE_BAR_VIDEO_MAIL, &CMessageFrame::OnVideoMail)
  ON_COMMAND(ID_MESSAGE_BAR_ADD_IGNORE, &CMessageFrame::OnAddIgnore)
  ON_EN_SETFOCUS(IDC_MESSAGE_OUTPUT, &CMessageFrame::OnOutputFocus)
  ON_EN_SETFOCUS(IDC_MESSAGE_INPUT, &CMessageFrame::OnInputFocus)
END_MESSAGE_MAP()

CMessageFrame::CMessageFrame(HWND master, uint32_t ownId, const USER_DETAILS& peer)
    : m_master(master),
      m_ownId(ownId),
      m_peer(peer),
      m_inContactList(false),
      m_connection(SESSION_CONNECTED),
      m_ownStatus(kStatusUnknown),
      m_history(nullptr),
      m_created(false),
      m_pOutputPane(nullptr),
      m_pInputPane(nullptr) {
  m_strPlacementSection = kSection;
  m_bRememberPlacement = TRUE;
  m_bOwnStatusText = TRUE;
  // Needs m_master and m_peer, so it runs after the initializers. The connection counts as up
  // until a WM_SESSION_STATE says otherwise.
  m_inContactList = FindPeerContact();
}

CMessageFrame::~CMessageFrame() = default;

bool CMessageFrame::FindPeerContact() const { return FindMasterContact(m_master, m_peer.userId) != nullptr; }

BOOL CMessageFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  PrepareFrameClass(cs, IDR_MESSAGE_FRAME);
  return TRUE;
}

// Runs inside the base class's OnCreate, so both panes exist when CMessageFrame::OnCreate goes on
// after that call.
BOOL CMessageFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  m_splitter.SetCustomUIData(&GetCustomUIData());
  // The splitter's background never paints over its panes.
  if (!m_splitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN)) return FALSE;
  // The rows' sizes follow once the panes show their font (SetRowMinimums).
  if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CMessageViewOutput), CSize(0, kSplitAsLargeAsPossible), context) ||
      !m_splitter.CreateView(1, 0, RUNTIME_CLASS(CMessageViewInput), CSize(0, 0), context))
    return FALSE;
  // A pane of another class gives null here, which makes the creation fail. The frame only borrows
  // these pointers; the panes belong to the splitter's windows.
  m_pOutputPane = DYNAMIC_DOWNCAST(CMessageViewOutput, m_splitter.GetPane(0, 0));
  m_pInputPane = DYNAMIC_DOWNCAST(CMessageViewInput, m_splitter.GetPane(1, 0));
  return m_pOutputPane && m_pInputPane;
}

void CMessageFrame::SetRowMinimums() {
  // The input pane's preferred height, in the font the panes show.
  const int minimum = m_pInputPane->GetPreferredSize().cy;
  const int split = GetAppProfile().GetInt(kSection, "Split", -1);
  // A missing "Split" reads as -1 and makes the conversation row as tall as it can be; a stored
  // 240 is taken as 240.
  const int ideal = split < 0 ? kSplitAsLargeAsPossible : split;
  m_splitter.SetRowInfo(0, ideal, minimum);
  m_splitter.SetRowInfo(1, minimum, minimum);
  // SetRowInfo only stores the sizes; this call moves the panes.
  m_splitter.RecalcLayout();
}

int CMessageFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  // A pane whose controls could not be made ends the creation.
  if (!m_pInputPane || !m_pInputPane->IsCreated() || !m_pOutputPane || !m_pOutputPane->IsCreated()) return -1;
  mfc::CUSTOM_UI_DATA& look = GetCustomUIData();

  if (!m_statusBar.CreateOnePane(this)) return -1;
  LoadStatusText(IDS_MESSAGE_IDLE);

  m_buttonBar.SetCustomUIData(&look);
  if (!m_buttonBar.Create(this, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), AFX_IDW_CONTROLBAR_FIRST))
    return -1;
  for (const auto& button : kButtons) {
    if (!m_buttonBar.AddButton(button.id, button.caption, TRUE, TRUE, kButtonText, kButtonFace, kButtonBorderLight,
                               kButtonBorderShade, kAutomaticBorder, kAutomaticBorder))
      return -1;
  }
  if (!m_infoBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, IDC_MESSAGE_INFO_BAR)) return -1;
  UpdateButtons();

  CRichEditCtrl& input = GetInput()->GetRichEditCtrl();
  CRichEditCtrl& output = GetOutput()->GetRichEditCtrl();
  input.LimitText(kInputLimit);
  for (CRichEditCtrl* control : {&input, &output}) {
    // Key events arrive as EN_MSGFILTER and links as EN_LINK, and OnNotify depends on both for
    // Ctrl+Enter and clicked links. The old mask is kept in, so events that were already requested
    // still come.
    control->SetEventMask(control->GetEventMask() | ENM_KEYEVENTS | ENM_LINK);
    control->SetAutoURLDetect(TRUE);
  }
  GetOutput()->ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED);
  // The font must reach the panes before SetRowMinimums measures the input pane, or the minimum
  // would fit the wrong font.
  PushFontToDescendants(this);
  SetRowMinimums();

  RefreshPeerState();
  // Opened after the windows are complete, so a failure in an earlier step leaves no writer to
  // release.
  m_history = OpenHistoryWriter(m_ownId, m_peer.userId);
  if (!m_history) {
    TRACE("CMessageFrame: the history cannot be opened\n");
    return -1;
  }
  LoadInputFormat();
  SetActiveView(m_pInputPane, FALSE);
  RecalcLayout();
  // Set only when every step has succeeded; OnDestroy uses it to decide whether there are settings
  // worth saving.
  m_created = true;
  return 0;
}

void CMessageFrame::OnDestroy() {
  if (m_history) {
    m_history->ReleaseHistoryWriter(m_peer.userId, !m_inContactList);
    m_history = nullptr;
  }
  // The child windows still exist during WM_DESTROY, so the splitter and the input can still be
  // read. A frame that failed to open must not overwrite the stored split and format.
  if (m_created)
    SaveSettings();
  else
    m_bRememberPlacement = FALSE;  // a window that never opened has no placement
  if (m_master) ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

void CMessageFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CCustomUIFrameWnd::OnGetMinMaxInfo(info);
  // Written after the base class's call, so these limits replace any it has set.
  info->ptMinTrackSize.x = kMinTrackWidth;
  info->ptMinTrackSize.y = kMinTrackHeight;
}

LRESULT CMessageFrame::OnSizing(WPARAM edge, LPARAM rect) {
  const LRESULT result = Default();
  const auto* sizing = reinterpret_cast<const RECT*>(rect);
  if (sizing && m_splitter.m_hWnd) {
    // The input row keeps its height: the conversation row takes the change.
    CRect window;
    // The window still has its old size here, while the message's rectangle holds the new one.
    // With the conversation row at 200 and the window going from 400 to 430, the row gets 230;
    // going down to 150 would give -50, which is raised to 0 because a row height may not be
    // negative.
    GetWindowRect(&window);
    int current = 0, minimum = 0;
    m_splitter.GetRowInfo(0, current, minimum);
    const int ideal = current + (sizing->bottom - sizing->top) - window.Height();
    m_splitter.SetRowInfo(0, ideal < 0 ? 0 : ideal, minimum);
  }
  (void)edge;
  return result;
}

void CMessageFrame::LoadInputFormat() {
  if (GetInput()) m_pInputPane->GetFormatTools().LoadFormat();
}

void CMessageFrame::SaveSettings() {
  IProfileStore& profile = GetAppProfile();
  if (m_splitter.m_hWnd) {
    int current = 0, minimum = 0;
    m_splitter.GetRowInfo(0, current, minimum);
    // SetRowMinimums reads this height back as the conversation row's ideal size when the next
    // window opens.
    profile.WriteInt(kSection, "Split", current);
  }
  if (GetInput()) m_pInputPane->GetFormatTools().SaveFormat();
}

void CMessageFrame::RefreshPeerState() {
  const bool connected = m_connection == SESSION_CONNECTED;
  // The peer's stored status counts only while connected and for a contact; otherwise it may be
  // stale and the title says so.
  const std::string status = connected && m_inContactList ? StatusNameOf(m_peer.status) : "Unknown status";
  const CString windowTitle = LoadResourceText(IDR_MESSAGE_FRAME);
  // Only the part before the first line break belongs in the title: "Message\nOther" gives
  // "Message".
  const int newline = windowTitle.Find('\n');
  const std::string title(newline < 0 ? windowTitle.GetString() : windowTitle.Left(newline).GetString());
  SetWindowText(FormatWindowTitle(title, m_peer.displayName + " (" + status + ")").c_str());

  if (!m_infoBar.m_hWnd) return;
  bool show = true;
  // The order sets the priority: a lost connection hides all other facts, then comes a peer who is
  // not a contact, and only then the peer's own status. An online contact needs no notice, so the
  // bar goes away.
  if (!connected) {
    m_infoBar.SetInfoId(IDS_NOT_CONNECTED, IDI_NO_STATUS);
  } else if (!m_inContactList) {
    m_infoBar.SetInfoId(IDS_ADD_TO_SEE_STATUS, IDI_NO_STATUS);
  } else if (OnlineState(m_peer.status) == STATUS_ONLINE) {
    show = false;
  } else {
    m_infoBar.SetInfo(FillIn(LoadResourceText(IDS_MAY_NOT_REPLY), m_peer.displayName, status).c_str(),
                      static_cast<UINT>(GetStatusIconId(m_peer.status)));
  }
  // The bar's own style bit is compared, which also works while the frame is hidden. The layout is
  // redone only on a change, since the panes gain or lose the bar's height then.
  if (show != ((m_infoBar.GetStyle() & WS_VISIBLE) != 0)) {
    m_infoBar.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
  }
}

void CMessageFrame::UpdateButtons() {
  if (!m_buttonBar.m_hWnd) return;
  const bool connected = m_connection == SESSION_CONNECTED;
  // Add Contact and the four buttons below exclude each other; User Profile is visible in both
  // cases.
  m_buttonBar.SetButtonVisible(ID_MESSAGE_BAR_ADD_CONTACT, !m_inContactList);
  for (UINT id : {ID_MESSAGE_BAR_ARCHIVE, ID_MESSAGE_BAR_CALL, ID_MESSAGE_BAR_VIDEO_MAIL, ID_MESSAGE_BAR_ADD_IGNORE})
    m_buttonBar.SetButtonVisible(id, m_inContactList);
  // The loop sets every button by the connection alone, and the calls after it narrow two of them.
  // In the other order the loop would undo these exceptions.
  for (const auto& button : kButtons) m_buttonBar.SetButtonEnable(button.id, connected);
  m_buttonBar.SetButtonEnable(ID_MESSAGE_BAR_CALL, connected && OnlineState(m_peer.status) != STATUS_OFFLINE);
  // The service's own accounts are never ignored.
  m_buttonBar.SetButtonEnable(ID_MESSAGE_BAR_ADD_IGNORE, connected && !IsServiceAccount());
}

LRESULT CMessageFrame::OnSessionState(WPARAM flags, LPARAM state) {
  m_ownStatus = static_cast<uint32_t>(flags);
  m_connection = static_cast<int>(state);
  RefreshPeerState();
  UpdateButtons();
  return 0;
}

LRESULT CMessageFrame::OnContactStatus(WPARAM flags, LPARAM userId) {
  // Statuses of other users arrive here too and are passed over.
  if (static_cast<uint32_t>(userId) != m_peer.userId) return 0;
  m_peer.status = static_cast<uint32_t>(flags);
  RefreshPeerState();
  UpdateButtons();
  return 0;
}

LRESULT CMessageFrame::OnUserDetails(WPARAM details, LPARAM replyCode) {
  const auto* user = reinterpret_cast<const USER_DETAILS*>(details);
  if (!user || replyCode == 3 || replyCode == 4 || user->userId != m_peer.userId) return 0;
  // The id is unchanged by the test above, so the history writer opened for it still fits.
  m_peer = *user;
  RefreshPeerState();
  UpdateButtons();
  return 0;
}

LRESULT CMessageFrame::OnContactsChanged(WPARAM, LPARAM userId) {
  if (static_cast<uint32_t>(userId) != m_peer.userId) return 0;
  // Asked again: the notice's wParam is 1 for the ignore-list actions too.
  m_inContactList = FindPeerContact();
  RefreshPeerState();
  UpdateButtons();
  return 0;
}

LRESULT CMessageFrame::OnFindMessageWindow(WPARAM, LPARAM userId) {
  // Answers with the window handle if this conversation is with the wanted user, and with 0
  // otherwise, so the sender can tell the right window from others.
  return static_cast<uint32_t>(userId) == m_peer.userId ? reinterpret_cast<LRESULT>(m_hWnd) : 0;
}

LRESULT CMessageFrame::OnSessionRecord(WPARAM record, LPARAM) {
  const auto* header = reinterpret_cast<const RECORD_HEADER*>(record);
  if (!header || header->type != MSG_INSTANT_MESSAGE) return 0;
  // The cast holds only because the type was checked just before.
  const auto* message = static_cast<const MSG_INSTANT_MESSAGE_RECORD*>(header);
  // Both ends must match. A record from the peer to someone else, or from this user to another
  // contact, belongs to neither direction and is dropped.
  const bool outgoing = message->from == m_ownId && message->to == m_peer.userId;
  const bool incoming = message->from == m_peer.userId && message->to == m_ownId;
  if (!outgoing && !incoming) return 0;
  // True when the user is already looking at this conversation; a minimized window never counts as
  // being looked at.
  const bool noAlert = IsFocusInTopLevel(m_hWnd) && !IsIconic();
  AddConversationEntry(GetOutput(), m_peer.userId, message->text, message->variant, message->time, m_history, outgoing,
                       m_peer.displayName, noAlert);
  FlashFrame(TRUE);
  return 0;
}

void CMessageFrame::Send() {
  // Without a connection SendInstantMessage is not called at all, so the typed text stays in the
  // input for another try.
  const bool sent = m_connection == SESSION_CONNECTED &&
                    SendInstantMessage(m_master, m_peer.userId, m_ownId, GetInput(), GetOutput(), m_history) != 0;
  if (sent) {
    m_pInputPane->ApplyFormat();  // the emptied input keeps its typing format
    m_pInputPane->UpdateSendButton();
  } else {
    MessageWindowBeep();
  }
  // The focus returns to the input after success and failure alike, so typing can go on even when
  // the Send button was clicked.
  if (CRichViewInputImpl* input = GetInput()) input->SetFocus();
}

void CMessageFrame::OnSendCommand() { Send(); }

BOOL CMessageFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && (header->idFrom == IDC_MESSAGE_INPUT || header->idFrom == IDC_MESSAGE_OUTPUT)) {
    if (header->code == EN_LINK) {
      OpenClickedLink(reinterpret_cast<const ENLINK*>(lParam), header->hwndFrom, result);
      return TRUE;
    }
    if (header->code == EN_MSGFILTER) {
      const auto* filter = reinterpret_cast<const MSGFILTER*>(lParam);
      // GetKeyState is negative while the key is held down. The filter serves both panes, so
      // Ctrl+Enter in the conversation pane sends the input's text as well.
      const bool ctrlEnter = filter->msg == WM_KEYDOWN && filter->wParam == VK_RETURN && ::GetKeyState(VK_CONTROL) < 0;
      if (ctrlEnter) Send();
      // A result of 1 makes the rich edit control ignore the key, so Ctrl+Enter adds no line
      // break; 0 lets it handle all other keys as usual.
      if (result) *result = ctrlEnter ? 1 : 0;
      return TRUE;
    }
  }
  return CCustomUIFrameWnd::OnNotify(wParam, lParam, result);
}

void CMessageFrame::OnOutputFocus() {
  // The frame's active view follows the focus, so commands routed through the active view reach
  // the pane the user is in.
  if (m_pOutputPane) SetActiveView(m_pOutputPane);
}

void CMessageFrame::OnInputFocus() {
  if (m_pInputPane) SetActiveView(m_pInputPane);
}

// The contact button handlers call this first, since a command may arrive even though
// UpdateButtons has disabled its button.
bool CMessageFrame::CheckConnected() {
  if (m_connection == SESSION_CONNECTED) return true;
  MessageWindowBeep();
  return false;
}

void CMessageFrame::OnUserProfile() {
  if (!CheckConnected()) return;
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_USER_PROFILE, reinterpret_cast<LPARAM>(&m_peer));
}

void CMessageFrame::OnAddContact() {
  if (!CheckConnected()) return;
  ::SendMessageA(m_master, WM_MASTER_EDIT_CONTACT, CONTACT_ADD, static_cast<LPARAM>(m_peer.userId));
}

void CMessageFrame::OnArchive() {
  if (!CheckConnected()) return;
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_HISTORY, static_cast<LPARAM>(m_peer.userId));
}

void CMessageFrame::OnCall() {
  // The same condition that enables the Call button in UpdateButtons, tested again when the
  // command arrives.
  if (!CheckConnected() || OnlineState(m_peer.status) == STATUS_OFFLINE) return;
  KZConferenceType dialog(this);
  if (dialog.DoModal() != IDOK) return;
  // The choice is handed over before the invitation is sent, so the master already knows the
  // call's kind when WM_MASTER_INVITE arrives.
  const int audioOnly = dialog.GetAudioOnly();
  ::SendMessageA(m_master, WM_MASTER_SET_CALL_AUDIO_ONLY, audioOnly ? 1 : 0, 0);
  ::SendMessageA(m_master, WM_MASTER_INVITE, m_peer.userId, audioOnly ? CALL_AUDIO_ONLY : CALL_AUDIO_VIDEO);
}

void CMessageFrame::OnVideoMail() {
  if (!CheckConnected()) return;
  // A local structure is enough because SendMessage returns only after the master has handled it;
  // a posted message would find it gone.
  VMAIL_SEND_MODE mode{VMAIL_MODE_NEW, m_peer.userId, nullptr};
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_SEND, reinterpret_cast<LPARAM>(&mode));
}

void CMessageFrame::OnAddIgnore() {
  if (!CheckConnected() || IsServiceAccount()) return;
  // Copied once, so all three steps below name the same user whatever happens to m_peer while the
  // messages are handled.
  const uint32_t peer = m_peer.userId;
  ::SendMessageA(m_master, WM_MASTER_EDIT_CONTACT, CONTACT_IGNORE, static_cast<LPARAM>(peer));
  ::SendMessageA(m_master, WM_MASTER_EDIT_CONTACT, CONTACT_REMOVE, static_cast<LPARAM>(peer));
  // The answer is a plain pointer, which works only because the master window lives in the same
  // process. A null answer skips the local entry, while the two requests have already gone out.
  if (auto* ignored = reinterpret_cast<CContactList*>(::SendMessageA(m_master, WM_MASTER_GET_IGNORE_LIST, 0, 0)))
    ignored->AddContact(peer, 0);
}
