/*
 * Runs the main window, whose client area holds one pane that changes with the connection state.
 * OnConnectionState is the centre: it updates the Phone menu, status text, icons and tray tip, and
 * calls SwitchPane when the state differs. Commands are offered to the pane first; several of the
 * frame's own handlers pass their work to the master window. Closing may take two stages: OnClose
 * asks for the disconnect, and if the connection is still there the hidden window polls with a
 * timer until CloseNow can destroy it.
 */
#include "app/MainFrame.h"

#include <lmshell/BmpMenu.h>
#include <lmshell/MessageDlg.h>

#include <vector>

#include "app/AppMessages.h"
#include "app/ClientServices.h"
#include "app/ConnectedView.h"
#include "app/StatePanes.h"
#include "app/resource.h"
#include "model/Lookup.h"
#include "model/MasterMessages.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "ui/NotifyWnd.h"

namespace {

constexpr const char* kSection = "ContactList";
constexpr const char* kInstanceMessageName = "Velmorith-C9760B25-A136-4ec8-928C-DDD7B8203B54";
// Posted to itself once created: the automatic logon runs from the message
// loop, not inside the window's creation.
constexpr UINT kAutoLogonMessage = 0x5F0;
constexpr UINT kHideNoticeFlags = 0x12000040;

// The Phone menu's first item per connection state.
struct PHONE_COMMAND {
  UINT id;
  const char* text;
};
// Indexed directly by the session state, so the entries must stay in the order of the SESSION_
// values.
constexpr PHONE_COMMAND kPhoneCommands[] = {
    {ID_DISCONNECT, "Disconnect"},
    {ID_CANCEL_CONNECTING, "Cancel Connecting Progress"},
    {ID_CONNECT, "Connect..."},
    {ID_FORCE_DISCONNECT, "Force Disconnect"},
};
// The count of two is repeated where the sequence is set and in OnTimer's index check; a further
// icon needs both changed.
constexpr UINT kConnectingIcons[] = {IDI_CONNECTING_1, IDI_CONNECTING_2};

// Removing the popup before destroying the loaded menu keeps it alive. The caller owns it until it
// is inserted into another menu or destroyed.
HMENU LoadFirstPopup(UINT menuId) {
  LPCTSTR name = MAKEINTRESOURCEA(menuId);
  HMENU menu = ::LoadMenuA(AfxFindResourceHandle(name, RT_MENU), name);
  if (!menu)
    return nullptr;
  HMENU popup = ::GetSubMenu(menu, 0);
  ::RemoveMenu(menu, 0, MF_BYPOSITION);
  ::DestroyMenu(menu);
  return popup;
}

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

HBITMAP LoadMenuBitmap(UINT id) {
  LPCTSTR name = MAKEINTRESOURCEA(id);
  return ::LoadBitmapA(AfxFindResourceHandle(name, RT_BITMAP), name);
}

// An unknown status is shown as offline; states other than offline and online share the NA bitmap.
UINT StatusBitmap(uint32_t status) {
  if (status == kStatusUnknown || OnlineState(status) == STATUS_OFFLINE)
    return IDB_MENU_OFFLINE;
  return OnlineState(status) == STATUS_ONLINE ? IDB_MENU_ONLINE : IDB_MENU_NA;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_SYSCOMMAND()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_MAINFRAME_TRAY_NOTIFY, &CMainFrame::OnTrayNotify)
  ON_MESSAGE(WM_SESSION_STATE, &CMainFrame::OnSessionState)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &CMainFrame::OnUserDetails)
  ON_MESSAGE(WM_START_CALL, &CMainFrame::OnStartCall)
  ON_MESSAGE(WM_SETTINGS_CHANGED, &CMainFrame::OnSettingsChanged)
  ON_MESSAGE(WM_SESSION_RECORD, &CMainFrame::OnSessionRecord)
  ON_MESSAGE(kAutoLogonMessage, &CMainFrame::OnAutoLogon)
  ON_COMMAND(ID_RESTORE, &CMainFrame::OnRestore)
  ON_COMMAND(ID_CLOSE_WINDOW, &CMainFrame::OnCloseWindow)
  ON_COMMAND(ID_APP_EXIT, &CMainFrame::OnExit)
  ON_COMMAND(ID_OPTIONS, &CMainFrame::OnOptions)
  ON_COMMAND(ID_APP_ABOUT, &CMainFrame::OnAbout)
  ON_COMMAND(ID_VIDEO_MESSAGES_FRAME, &CMainFrame::OnVideoMessagesFrame)
  ON_COMMAND(ID_FIND_PEOPLE, &CMainFrame::OnFindPeople)
  ON_COMMAND(ID_FAQ, &CMainFrame::OnFaq)
  ON_COMMAND(ID_HOME_PAGE, &CMainFrame::OnHomePage)
  ON_COMMAND(ID_HOME_PAGE_2, &CMainFrame::OnHomePage)
  ON_COMMAND(ID_TUNING_WIZARD, &CMainFrame::OnTuningWizard)
  ON_COMMAND_RANGE(ID_BANDWIDTH_FIRST, ID_BANDWIDTH_RANGE_LAST, &CMainFrame::OnBandwidth)
END_MESSAGE_MAP()

UINT CMainFrame::GetInstanceMessage() {
  // Windows gives the same number to the same string in every process of the session, so another
  // process can register it too and address this window. WindowProc answers it.
  static const UINT message = ::RegisterWindowMessageA(kInstanceMessageName);
  return message;
}

CMainFrame::CMainFrame(CMasterWindow* master)
    : m_master(master),
      m_pane(nullptr),
      m_state(SESSION_DISCONNECTED),
      m_iconId(0),
      m_smallIcon(nullptr),
      m_msimg32(nullptr),
      m_defaultPlacement(false) {
  m_strPlacementSection = kSection;
  m_bRememberPlacement = TRUE;
  m_bOwnStatusText = TRUE;
  m_bRefreshFonts = TRUE;
  // The gradient function, from the system folder only.
  char system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryA(system, MAX_PATH);
  // Leaves room for the file name: "\msimg32.dll" takes 12 characters and the terminating null one
  // more, which fits in the 16 held back.
  if (length > 0 && length < MAX_PATH - 16) {
    m_msimg32 = ::LoadLibraryA((std::string(system) + "\\msimg32.dll").c_str());
    if (m_msimg32)
      g_pfnGradientFill = reinterpret_cast<GRADIENT_FILL_PROC>(::GetProcAddress(m_msimg32, "GradientFill"));
  }
}

CMainFrame::~CMainFrame() {
  if (m_msimg32) {
    // The pointer is cleared before the library is released, as it would otherwise lead into
    // unloaded code.
    g_pfnGradientFill = nullptr;
    ::FreeLibrary(m_msimg32);
  }
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs))
    return FALSE;
  // Read after the base class has had its chance to fill in a position. OnCreate gives the window
  // its first height when the position is still the default.
  m_defaultPlacement = cs.x == static_cast<int>(CW_USEDEFAULT);
  LPCTSTR icon = MAKEINTRESOURCEA(IDR_MAINFRAME);
  cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                     nullptr, ::LoadIconA(AfxFindResourceHandle(icon, RT_GROUP_ICON), icon));
  cs.style &= ~WS_MAXIMIZEBOX;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1)
    return -1;
  static const UINT indicators[] = {ID_SEPARATOR};
  // The status bar has to exist before the first pane, because SwitchPane asks for the space that
  // the bars leave.
  if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, kStatusBarId) ||
      !m_statusBar.SetIndicators(indicators, 1))
    return -1;
  SwitchPane(SESSION_DISCONNECTED);
  // Returning -1 from OnCreate makes Windows give up the window, so the frame does not start
  // without a pane.
  if (!m_pane)
    return -1;
  if (m_master)
    m_master->SetMainWindow(m_hWnd);
  if (m_defaultPlacement)
    SetWindowPos(nullptr, 0, 0, 0, kFirstHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  IProfileStore& profile = GetAppProfile();
  ShowControlBar(&m_statusBar, profile.GetInt(kSection, "ShowStatusBar", 1) != 0, FALSE);
  m_statusBar.SetFont(CFont::FromHandle(GetCustomUIData().hFont));

  m_tray = std::make_unique<CTrayIcon>();
  m_tray->Create(m_hWnd, WM_MAINFRAME_TRAY_NOTIFY, 1);
  // Sets the icon in the tray object before the tray entry is shown.
  SetShownIcon(IDR_MAINFRAME);
  m_tray->Show(true);

  // The status popup becomes item 1 of the Phone menu, where GetStatusMenu and OnConnectionState
  // look for it by position. It must be in place before the first state update below, and from
  // then on belongs to the menu.
  if (HMENU phone = GetPhoneMenu()) {
    if (HMENU status = LoadFirstPopup(IDR_STATUS_MENU))
      ::InsertMenuA(phone, 1, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(status),
                    LoadText(IDS_MY_STATUS));
    DrawMenuBar();
  }
  // The state is already disconnected, so this keeps the pane and just brings menu, icon, title,
  // status text and tray tip in line.
  OnConnectionState(0, SESSION_DISCONNECTED);

  CWinApp* app = AfxGetApp();
  // A stored State of 1 means the window was hidden when last closed, and it then stays hidden at
  // the start. A command line overrides that and shows it.
  const bool hasCommandLine = app && app->m_lpCmdLine && *app->m_lpCmdLine;
  if (hasCommandLine || profile.GetInt(kSection, "State", 0) != 1)
    ShowWindow(SW_SHOW);
  if (profile.GetInt("Connect3", "AutoLogon", 1) != 0)
    PostMessage(kAutoLogonMessage);
  return 0;
}

LRESULT CMainFrame::OnAutoLogon(WPARAM, LPARAM) {
  // The message was posted, so the master window is checked again when it arrives.
  if (m_master && m_master->m_hWnd)
    m_master->SendMessage(WM_MASTER_LOGON, 0, 0);
  return 0;
}

HMENU CMainFrame::GetPhoneMenu() const {
  HMENU menu = m_hWnd ? ::GetMenu(m_hWnd) : nullptr;
  return menu ? ::GetSubMenu(menu, 0) : nullptr;
}

// Position 1 is where OnCreate inserted the popup; the result is null if that did not happen.
HMENU CMainFrame::GetStatusMenu() const {
  HMENU phone = GetPhoneMenu();
  return phone ? ::GetSubMenu(phone, 1) : nullptr;
}

KZConnectedView* CMainFrame::GetConnectedView() const {
  // The state changes before the pane does, so the cast also covers the time when the pane is null
  // or of another type.
  return m_state == SESSION_CONNECTED ? dynamic_cast<KZConnectedView*>(m_pane) : nullptr;
}

bool CMainFrame::HasConnection() const { return m_master && m_master->HasConnection(); }

/////////////////////////////////////////////////////////////////////////////
// Connection state and panes

LRESULT CMainFrame::OnSessionState(WPARAM wParam, LPARAM lParam) { return OnConnectionState(wParam, lParam); }

LRESULT CMainFrame::OnConnectionState(WPARAM flags, LPARAM stateParam) {
  const int state = static_cast<int>(stateParam);
  // The range check protects the table lookup below. An unknown state still greys the status item
  // but changes nothing else.
  const bool known = state >= SESSION_CONNECTED && state <= SESSION_DISCONNECTING;
  HMENU phone = GetPhoneMenu();
  if (phone && known) {
    const PHONE_COMMAND& command = kPhoneCommands[state];
    // The item's id tells which command it shows, so the menu is modified just when the state
    // calls for another.
    if (::GetMenuItemID(phone, 0) != command.id)
      ::ModifyMenuA(phone, 0, MF_BYPOSITION | MF_STRING, command.id, command.text);
  }
  if (phone) {
    // The status can be changed once the session is connected and the user's own status has
    // arrived.
    const bool ownKnown = m_master && m_master->GetOwnStatusFlags() != kStatusUnknown;
    ::EnableMenuItem(phone, 1, MF_BYPOSITION | (state == SESSION_CONNECTED && ownKnown ? MF_ENABLED : MF_GRAYED));
  }
  if (!known)
    return 0;

  const int previous = m_state;
  CString status;
  const uint32_t ownStatus = static_cast<uint32_t>(flags);
  switch (state) {
  case SESSION_CONNECTED:
    // The same state comes again when the user's status changes. The pane is then kept, while
    // text, icon and radio mark below are refreshed.
    if (previous != SESSION_CONNECTED) {
      // Set before the switch, so that messages handled while the pane is being built see the new
      // state.
      m_state = state;
      SwitchPane(state);
      KillTimer(kTrayTimer);
    }
    status.Format("Connected (%s)", GetStatusName(OnlineState(ownStatus) >> 3));
    SetShownIcon(static_cast<UINT>(GetStatusIconId(ownStatus)));
    // The state shifted right by 3 is the offset from the offline command: a state of 8 marks
    // ID_STATUS_OFFLINE + 1. The five commands must therefore have consecutive ids.
    if (HMENU menu = GetStatusMenu())
      ::CheckMenuRadioItem(menu, ID_STATUS_OFFLINE, ID_STATUS_OFFLINE + 4,
                           ID_STATUS_OFFLINE + (OnlineState(ownStatus) >> 3), MF_BYCOMMAND);
    break;
  case SESSION_CONNECTING:
    // A repeated connecting state must not restart the icon sequence or build the pane again.
    if (previous != SESSION_CONNECTING) {
      m_state = state;
      SwitchPane(state);
      if (m_tray) {
        m_tray->SetIconSequence(kConnectingIcons, 2);
        SetShownIcon(m_tray->Data().hIcon, kConnectingIcons[0]);
      }
      SetTimer(kTrayTimer, kTrayStepMs, nullptr);
    }
    status = "Connecting";
    break;
  // Covers disconnected and disconnecting, as unknown states have returned above.
  default:
    if (previous != state) {
      m_state = state;
      SwitchPane(state);
    }
    KillTimer(kTrayTimer);
    SetShownIcon(IDI_DISCONNECTED);
    status = state == SESSION_DISCONNECTED ? "Disconnected" : "Disconnecting";
    // OnUserDetails put the user's name in the title, so it is set back to the plain program
    // title.
    SetWindowText(LoadText(IDR_MAINFRAME));
    break;
  }
  m_state = state;
  SetStatusText(status);
  if (m_tray) {
    CString tip;
    tip.Format("%s - %s", LoadText(IDR_MAINFRAME).GetString(), status.GetString());
    m_tray->SetTip(tip);
  }
  return 0;
}

// Replaces the pane with the one for the given state. When the creation fails, m_pane stays null;
// OnCreate treats that as an error, and the message handlers test for it.
void CMainFrame::SwitchPane(int state) {
  if (m_master) {
    // The master window lets go of the views first, since destroying the pane takes them away.
    m_master->SetContactListView(nullptr);
    m_master->SetConnectedView(nullptr);
  }
  if (m_pane) {
    CWnd* old = m_pane;
    // Cleared before the window is destroyed, so that messages arriving meanwhile are not sent to
    // a dying pane.
    m_pane = nullptr;
    old->DestroyWindow();
  }
  CRect rect;
  // reposQuery moves nothing; it returns the rectangle left over by the control bars.
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, kPaneId, reposQuery, &rect, nullptr, TRUE);
  const HWND master = m_master ? m_master->m_hWnd : nullptr;
  if (state == SESSION_CONNECTED) {
    auto* view = new KZConnectedView(m_master ? m_master->GetContactList() : nullptr, master);
    // A view that cannot be created deletes itself.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, kPaneId))
      return;
    m_pane = view;
    // The view gets its initial update before its contact list is fetched, checked for a window
    // and handed to the master window.
    view->SendMessage(WM_INITIALUPDATE);
    CContactListView* list = view->GetContactListView();
    if (m_master && list && list->m_hWnd) {
      m_master->SetContactListView(list);
      m_master->SetConnectedView(view->m_hWnd);
    }
    return;
  }
  CStatePane* pane = nullptr;
  if (state == SESSION_CONNECTING)
    pane = new CConnectingView(master);
  else if (state == SESSION_DISCONNECTING)
    pane = new CDisconnectingView(master);
  else
    pane = new CDisconnectedView(master);
  if (pane->Create(this, rect, kPaneId))
    m_pane = pane;
}

void CMainFrame::RecalcLayout(BOOL) {
  // Moving the bars and the pane can lead back here, so a nested call returns at once.
  if (m_bInRecalcLayout)
    return;
  m_bInRecalcLayout = TRUE;
  // The child with the id kPaneId is given the space that the bars leave, so a new pane needs that
  // id to be laid out.
  RepositionBars(0, 0xFFFF, kPaneId, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = FALSE;
}

void CMainFrame::LayOutPane() { RecalcLayout(); }

void CMainFrame::SetShownIcon(UINT id) {
  if (m_tray)
    m_tray->SetIconById(id);
  LPCTSTR name = MAKEINTRESOURCEA(id);
  // LR_SHARED leaves the icon to the system, so no handle has to be destroyed when the icon
  // changes.
  auto icon = static_cast<HICON>(
      ::LoadImageA(AfxFindResourceHandle(name, RT_GROUP_ICON), name, IMAGE_ICON, 16, 16, LR_SHARED));
  SetShownIcon(icon, id);
}

// Changes the window's small icon alone. The connecting steps use this form, as the tray has
// already moved to its next icon.
void CMainFrame::SetShownIcon(HICON icon, UINT id) {
  m_iconId = id;
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

/////////////////////////////////////////////////////////////////////////////
// Messages

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning the message's own number lets the sender recognise this window among others, which
  // would not answer that way.
  if (message == GetInstanceMessage())
    return message;
  return CCustomUIFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler) {
  // The pane sees a command before the frame, so its handlers win where both have one.
  if (m_pane && m_pane->m_hWnd && m_pane->OnCmdMsg(id, code, extra, handler))
    return TRUE;
  return CCustomUIFrameWnd::OnCmdMsg(id, code, extra, handler);
}

void CMainFrame::OnSetFocus(CWnd* old) {
  if (m_pane && m_pane->m_hWnd)
    m_pane->SetFocus();
  else
    CCustomUIFrameWnd::OnSetFocus(old);
}

LRESULT CMainFrame::OnUserDetails(WPARAM wParam, LPARAM) {
  const auto* details = reinterpret_cast<const USER_DETAILS*>(wParam);
  // Details of other users arrive here as well; the title follows the signed-in user alone.
  if (details && m_master && details->userId == m_master->GetOwnUserId()) {
    CString title;
    title.Format("%s - %s", details->displayName.c_str(), LoadText(IDR_MAINFRAME).GetString());
    SetWindowText(title);
  }
  return 0;
}

LRESULT CMainFrame::OnStartCall(WPARAM wParam, LPARAM lParam) {
  // A call can be started in the connected state; otherwise the request is dropped with 0.
  if (m_state != SESSION_CONNECTED || !m_pane)
    return 0;
  return m_pane->SendMessage(WM_START_CALL, wParam, lParam);
}

LRESULT CMainFrame::OnSettingsChanged(WPARAM wParam, LPARAM lParam) {
  return m_pane ? m_pane->SendMessage(WM_SETTINGS_CHANGED, wParam, lParam) : 0;
}

LRESULT CMainFrame::OnSessionRecord(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const RECORD_HEADER*>(wParam);
  // Just instant messages go on to the pane, and just while connected.
  if (!record || record->type != MSG_INSTANT_MESSAGE || m_state != SESSION_CONNECTED || !m_pane)
    return 0;
  m_pane->SendMessage(WM_SESSION_RECORD, wParam, lParam);
  // Looked up again after the message was sent, since handling it may have changed the pane.
  // Without a call window there is nothing to flash.
  if (KZConnectedView* view = GetConnectedView()) {
    if (CCustomUIFrameWnd* call = view->GetCallFrame())
      call->FlashFrame(TRUE);
  }
  return 0;
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CCustomUIFrameWnd::OnSize(type, cx, cy);
  // A minimized window has no client area to lay out; it is hidden instead if the profile asks for
  // it, which is off by default.
  if (type != SIZE_MINIMIZED)
    LayOutPane();
  else if (GetAppProfile().GetInt(kSection, "HideOnMinimize", 0) != 0)
    ShowWindow(SW_HIDE);
  if (KZConnectedView* view = GetConnectedView())
    view->OnMainWindowSized();
}

void CMainFrame::OnMove(int x, int y) {
  CCustomUIFrameWnd::OnMove(x, y);
  if (KZConnectedView* view = GetConnectedView())
    view->OnMainWindowMoved();
}

void CMainFrame::OnSysCommand(UINT id, LPARAM lParam) {
  // The system uses the low four bits of the command itself, so they are masked off: 0xF063 still
  // counts as SC_CLOSE, 0xF060. With HideOnClose at its default of 1, the window goes to the tray
  // and the program keeps running.
  if ((id & 0xFFF0) == SC_CLOSE && GetAppProfile().GetInt(kSection, "HideOnClose", 1) != 0) {
    mfc::MessageDlgCheck(m_hWnd, LoadText(IDS_HIDE_NOTICE), "Answers", "Hide", "", kHideNoticeFlags);
    // Minimized before it is hidden, so Restore finds the window iconic and uses SW_RESTORE.
    ShowWindow(SW_MINIMIZE);
    ShowWindow(SW_HIDE);
    return;
  }
  CCustomUIFrameWnd::OnSysCommand(id, lParam);
}

void CMainFrame::OnTimer(UINT_PTR id) {
  // Ticks after OnClose has hidden the window, until the master window reports no connection.
  if (id == kCloseTimer) {
    if (!HasConnection())
      CloseNow();
    return;
  }
  if (id == kTrayTimer) {
    if (m_tray) {
      m_tray->NextIcon();
      const int index = m_tray->CurrentIndex();
      // The title bar takes the icon the tray has just moved to. An index outside 0 and 1 falls
      // back to the first id.
      SetShownIcon(m_tray->Data().hIcon, kConnectingIcons[index >= 0 && index < 2 ? index : 0]);
    }
    return;
  }
  CCustomUIFrameWnd::OnTimer(id);
}

/////////////////////////////////////////////////////////////////////////////
// Closing

void CMainFrame::OnClose() {
  if (m_master && m_master->m_hWnd) {
    // Sent rather than posted, so the disconnect request has been handled before HasConnection is
    // asked below.
    m_master->SendMessage(WM_MASTER_DISCONNECT, 1, 0);
    m_master->CloseAllChildWindows();
  }
  CloseWindowAndOwned(m_hWnd, false);
  // Stored before the window is hidden below, so that it records whether the user had it visible:
  // 0 for visible, 1 for hidden.
  GetAppProfile().WriteInt(kSection, "State", IsWindowVisible() ? 0 : 1);
  KillTimer(kTrayTimer);
  if (m_tray) {
    m_tray->Remove();
    m_tray.reset();
  }
  if (!HasConnection()) {
    CloseNow();
    return;
  }
  // The window must live on until the connection has ended, so it is hidden and OnTimer repeats
  // the check.
  ShowWindow(SW_HIDE);
  SetTimer(kCloseTimer, kCloseCheckMs, nullptr);
}

void CMainFrame::CloseNow() {
  // Stopped first, so that no further tick asks for the same close.
  KillTimer(kCloseTimer);
  ::Sleep(100);
  DestroyWindow();
}

void CMainFrame::OnDestroy() {
  GetAppProfile().WriteInt(kSection, "ShowStatusBar", m_statusBar.m_hWnd && m_statusBar.IsWindowVisible() ? 1 : 0);
  // OnClose may have done this part already; it is repeated for a window destroyed without it.
  // Killing a stopped timer does no harm, and the tray pointer is tested.
  KillTimer(kTrayTimer);
  KillTimer(kCloseTimer);
  if (m_tray) {
    m_tray->Remove();
    m_tray.reset();
  }
  if (m_master) {
    // The frame gets WM_DESTROY before its children, so the views still exist while the master
    // window drops them.
    m_master->SetContactListView(nullptr);
    m_master->SetConnectedView(nullptr);
    // Withdrawn just if the master window still names this one, so that a different main window is
    // not cleared.
    if (m_master->GetMainWindow() == m_hWnd)
      m_master->SetMainWindow(nullptr);
  }
  CCustomUIFrameWnd::OnDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// Tray

HMENU CMainFrame::BuildTrayMenu() const {
  // The caller destroys the returned menu, and the status popup goes with it once inserted.
  HMENU menu = LoadFirstPopup(IDR_TRAY_MENU);
  if (!menu)
    return nullptr;
  if (m_state == SESSION_CONNECTED) {
    if (HMENU status = LoadFirstPopup(IDR_STATUS_MENU)) {
      ::InsertMenuA(menu, 2, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(status),
                    LoadText(IDS_MY_STATUS));
      ::InsertMenuA(menu, 3, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
      const uint32_t own = m_master ? m_master->GetOwnStatusFlags() : kStatusUnknown;
      // Without a known status the popup is greyed, as there is no entry to mark.
      if (own == kStatusUnknown)
        ::EnableMenuItem(menu, 2, MF_BYPOSITION | MF_GRAYED);
      else
        ::CheckMenuRadioItem(status, ID_STATUS_OFFLINE, ID_STATUS_OFFLINE + 4,
                             ID_STATUS_OFFLINE + (OnlineState(own) >> 3), MF_BYCOMMAND);
    }
  }
  ::SetMenuDefaultItem(menu, ID_RESTORE, FALSE);
  return menu;
}

void CMainFrame::ShowTrayMenu() {
  HMENU menu = BuildTrayMenu();
  if (!menu)
    return;
  std::vector<HBITMAP> bitmaps;
  // Menus do not own their item bitmaps, so each handle is collected here and deleted after the
  // menu is gone.
  auto attach = [&](HMENU target, UINT item, UINT byPosition, UINT bitmapId) {
    if (HBITMAP bitmap = LoadMenuBitmap(bitmapId)) {
      ::SetMenuItemBitmaps(target, item, byPosition, bitmap, bitmap);
      bitmaps.push_back(bitmap);
    }
  };
  attach(menu, ID_RESTORE, MF_BYCOMMAND, IDB_MENU_RESTORE);
  attach(menu, ID_APP_EXIT, MF_BYCOMMAND, IDB_MENU_EXIT);
  // Position 2 is where BuildTrayMenu inserts the status popup.
  if (HMENU status = ::GetSubMenu(menu, 2)) {
    attach(menu, 2, MF_BYPOSITION, StatusBitmap(m_master ? m_master->GetOwnStatusFlags() : kStatusUnknown));
    attach(status, ID_STATUS_ONLINE, MF_BYCOMMAND, IDB_MENU_ONLINE);
    attach(status, ID_STATUS_NA, MF_BYCOMMAND, IDB_MENU_NA);
    attach(status, ID_STATUS_OFFLINE, MF_BYCOMMAND, IDB_MENU_OFFLINE);
  }
  HBITMAP banner = LoadMenuBitmap(IDB_MENU_BANNER);
  // A menu opened from the tray does not close on a click elsewhere unless its window is in the
  // foreground.
  if (!IsIconic())
    SetForegroundWindow();
  POINT cursor;
  ::GetCursorPos(&cursor);
  mfc::CBmpMenu popup(15, FALSE, banner, TRUE);
  popup.Attach(menu);
  popup.TrackPopupMenu(0, cursor.x, cursor.y, this);
  // Keeps the CMenu destructor from destroying the menu, which DestroyMenu does next.
  popup.Detach();
  ::DestroyMenu(menu);
  for (HBITMAP bitmap : bitmaps)
    ::DeleteObject(bitmap);
  if (banner)
    ::DeleteObject(banner);
}

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM lParam) {
  // The tray passes the mouse message in lParam: a double-click brings the window back, and a
  // right press opens the menu.
  if (lParam == WM_LBUTTONDBLCLK)
    Restore();
  else if (lParam == WM_RBUTTONDOWN)
    ShowTrayMenu();
  return 1;
}

/////////////////////////////////////////////////////////////////////////////
// Commands

void CMainFrame::Restore() {
  // A window minimized before hiding needs SW_RESTORE; SW_SHOW would bring it back still
  // minimized.
  ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
}

void CMainFrame::OnRestore() { Restore(); }
// Takes the same way as the title bar's close button, so OnSysCommand may just hide the window.
void CMainFrame::OnCloseWindow() { SendMessage(WM_SYSCOMMAND, SC_CLOSE); }
// Sends WM_CLOSE directly, which passes by the hiding in OnSysCommand and really ends the program.
void CMainFrame::OnExit() { SendMessage(WM_CLOSE); }

void CMainFrame::OnOptions() {
  if (m_master)
    m_master->SendMessage(WM_MASTER_OPEN_WINDOW, CHILD_OPTIONS, 0);
}

void CMainFrame::OnAbout() {
  if (m_master)
    m_master->SendMessage(WM_MASTER_OPEN_WINDOW, CHILD_ABOUT, 0);
}

void CMainFrame::OnVideoMessagesFrame() {
  if (m_master)
    m_master->SendMessage(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL, 0);
}

void CMainFrame::OnFindPeople() {
  if (m_pane)
    m_pane->SendMessage(WM_VIEW_FIND_PEOPLE);
}

void CMainFrame::OnFaq() { OpenExternalLink(GetWebSitePage("faq.aspx"), LINK_FROM_SERVER, m_hWnd); }
void CMainFrame::OnHomePage() { OpenExternalLink(GetHomePage(), LINK_FROM_SERVER, m_hWnd); }
void CMainFrame::OnTuningWizard() { RunTuningWizard(); }
// The leading :: picks the global function; without it the method would call itself.
void CMainFrame::RunTuningWizard() { ::RunTuningWizard(m_hWnd); }

void CMainFrame::OnBandwidth(UINT id) {
  // The message map covers a wider id range than there are classes, so the ids above the last
  // class are ignored.
  if (id > ID_BANDWIDTH_LAST_CLASS)
    return;
  // Stored as an offset, so ID_BANDWIDTH_FIRST + 2 is saved as 2. It is written before the notice
  // goes out, so that a receiver reading the profile finds the new value.
  GetAppProfile().WriteInt("VideoOptions", "Bandwidth", static_cast<int>(id - ID_BANDWIDTH_FIRST));
  if (m_master)
    m_master->SendMessage(WM_SETTINGS_CHANGED);
}
