// CMasterWindow: creation, destruction and the dispatch of its private
// messages. The session side is in MasterSession.cpp, the windows' side in
// MasterChildren.cpp, the presence in MasterPresence.cpp.
#include "session/MasterWindow.h"

#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "session/Notifier.h"

namespace {

constexpr const char* kClassName = "Lumaro Master Window Class";
constexpr UINT kMasterIconId = 273;

}  // namespace

BEGIN_MESSAGE_MAP(CMasterWindow, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CMasterWindow::CMasterWindow() = default;

// The window goes first, while this object is still a CMasterWindow, so that WM_DESTROY reaches
// OnDestroy with the members alive; once the body has ended, only CWnd's own handling would be
// left.
CMasterWindow::~CMasterWindow() {
  if (m_hWnd) DestroyWindow();
  for (IFileTransferDialog* dialog : m_transfers) dialog->DestroyDialog();
  m_transfers.clear();
  // Dropped dialogs normally wait for kReleaseDialogsMessage. With the window gone that message
  // can no longer arrive, so they are released directly.
  ReleaseDroppedDialogs();
  if (m_connection) {
    m_attempts = -1;
    m_connection->Close();
    m_connection->Detach();
    m_connection.reset();
  }
  // An asynchronous Winsock lookup writes into a buffer supplied by its caller, so a pending one
  // is cancelled before the members are freed.
  if (m_lookupTask) ::WSACancelAsyncRequest(m_lookupTask);
  m_lookupTask = nullptr;
  m_tray.Remove();
}

BOOL CMasterWindow::Create() {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  // Registering a class name twice fails, so a class left by an earlier window of this process is
  // reused.
  if (!::GetClassInfoA(instance, kClassName, &windowClass)) {
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (!::RegisterClassA(&windowClass)) return FALSE;
  }
  // CreateEx runs OnCreate before it returns, so the tray icon is already bound to the window when
  // the steps below run. WS_POPUP without WS_VISIBLE and a zero size keep the window hidden.
  if (!CreateEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
  StartIdleClock();
  g_notifier.SetOwner(m_hWnd);
  ReadStatusSettings();
  return TRUE;
}

int CMasterWindow::OnCreate(LPCREATESTRUCT createStruct) {
  if (CWnd::OnCreate(createStruct) == -1) return -1;
  // Nothing appears in the notification area yet: Create only stores the identity, and SetIconById
  // stores the icon while the tray icon is not shown.
  m_tray.Create(m_hWnd, WM_MASTER_TRAY_NOTIFY, 1);
  m_tray.SetIconById(kMasterIconId);
  return 0;
}

void CMasterWindow::OnDestroy() {
  // The notifier is global and may meanwhile belong to another master window; only an ownership
  // that is still ours is cleared.
  if (g_notifier.GetOwner() == m_hWnd) g_notifier.SetOwner(nullptr);
  // The shell identifies the icon by window handle and id, so it is deleted while the handle still
  // exists.
  m_tray.Remove();
  KillTimer(kIdleTimer);
  KillTimer(kReconnectTimer);
  CWnd::OnDestroy();
}

void CMasterWindow::SetChildWindowFactory(int registeredKind, ChildWindowFactory factory) {
  // An empty factory unregisters the kind, so this setter never stores one that cannot be called.
  if (factory)
    m_factories[registeredKind] = std::move(factory);
  else
    m_factories.erase(registeredKind);
}

void CMasterWindow::SetSystemMessageFactory(SystemMessageFactory factory) {
  m_systemMessageFactory = std::move(factory);
}

// This pointer and the three below are borrowed: the destructor does not free them, so the caller
// keeps the objects alive for as long as the window may use them.
void CMasterWindow::SetFileTransferFactory(IFileTransferFactory* factory) { m_transferFactory = factory; }
void CMasterWindow::SetLoginPrompt(ILoginPrompt* prompt) { m_loginPrompt = prompt; }
void CMasterWindow::SetCallHook(ICallHook* hook) { m_callHook = hook; }
void CMasterWindow::SetTickSource(ITickSource* ticks) { m_ticks = ticks; }

uint32_t CMasterWindow::GetOwnStatusFlags() const {
  return m_contactList ? m_contactList->OwnItem()->details.status : kStatusUnknown;
}

void CMasterWindow::OnTimer(UINT_PTR id) {
  if (id == kIdleTimer) {
    OnIdleTick();
  } else if (id == kReconnectTimer) {
    // Windows timers repeat. Killing this one makes it fire once, and doing so before ConnectAgain
    // spares a timer that a new attempt may start.
    KillTimer(kReconnectTimer);
    ConnectAgain();
  } else {
    CWnd::OnTimer(id);
  }
}

// Private messages are tried before the MFC message map; whatever HandlePrivateMessage declines,
// such as WM_CREATE or WM_TIMER, goes on to CWnd.
LRESULT CMasterWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandlePrivateMessage(message, wParam, lParam, result)) return result;
  return CWnd::WindowProc(message, wParam, lParam);
}

// Returns true when the message is consumed, with the reply in result; cases that set no reply
// answer 0. Several messages carry pointers in wParam or lParam, which must stay valid until the
// handler returns.
bool CMasterWindow::HandlePrivateMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_TRANSPORT_RECORD:
      OnTransportRecord(lParam);
      return true;
    case WM_MASTER_USER_ACTIVITY:
      OnUserActivity();
      return true;
    case WM_MASTER_HOST_RESOLVED:
      OnHostResolved(reinterpret_cast<HANDLE>(wParam), lParam);
      return true;
    case WM_MASTER_EDIT_CONTACT:
      EditContact(static_cast<int>(wParam), static_cast<uint32_t>(lParam));
      result = 1;
      return true;
    case WM_MASTER_OPEN_WINDOW:
      result = reinterpret_cast<LRESULT>(OpenChildWindow(static_cast<int>(wParam), lParam));
      return true;
    case WM_MASTER_WINDOW_CLOSED:
      RemoveChildWindow(reinterpret_cast<HWND>(wParam));
      result = 1;
      return true;
    case WM_MASTER_SEND_RECORD:
      // A null record answers 0 without being dereferenced; 1 means that SendRecord accepted it.
      result = wParam && SendRecord(*reinterpret_cast<const RECORD_HEADER*>(wParam)) ? 1 : 0;
      return true;
    case WM_MASTER_REQUEST_USER:
      RequestUser(wParam != 0, static_cast<uint32_t>(lParam));
      result = 1;
      return true;
    case WM_MASTER_FIND_CONTACT:
      result = m_contactList ? reinterpret_cast<LRESULT>(m_contactList->FindContact(static_cast<uint32_t>(lParam))) : 0;
      return true;
    case WM_MASTER_SET_BUSY:
      SetBusy(wParam != 0, static_cast<uint32_t>(lParam));
      result = 1;
      return true;
    case WM_MASTER_GET_OWN_ADDRESS:
      result = static_cast<LRESULT>(GetOwnAddress());
      return true;
    case WM_MASTER_ENUM_CONTACTS: {
      auto callback = reinterpret_cast<ENUM_CONTACTS_CALLBACK>(wParam);
      if (!m_contactList || !callback) return true;
      // The loop walks a local copy of the pointer vector, so a callback that adds or removes
      // contacts does not invalidate the iteration. The own item is skipped, and the reply is 1
      // even if there was nobody to report.
      const std::vector<CContactItem*> items = m_contactList->Items();
      for (CContactItem* item : items) {
        if (item != m_contactList->OwnItem())
          callback(item->details.userId, m_ownUserId, item, static_cast<intptr_t>(lParam));
      }
      result = 1;
      return true;
    }
    case WM_MASTER_GET_PORT:
      result = static_cast<LRESULT>(GetPort(static_cast<int>(wParam)));
      return true;
    case WM_MASTER_LOGON:
      // wParam is the email and lParam the password. Without an email, lParam turns into a flag:
      // (0, 1) calls Logon(nullptr, nullptr, true), and (0, 0) passes false for forceDialog.
      result = Logon(reinterpret_cast<const char*>(wParam), wParam ? reinterpret_cast<const char*>(lParam) : nullptr,
                     wParam == 0 && lParam != 0);
      return true;
    case WM_MASTER_DISCONNECT:
      result = Disconnect(wParam != 0);
      return true;
    case WM_MASTER_SET_STATUS:
      SetMyStatus(wParam != 0, static_cast<int>(lParam));
      return true;
    case WM_MASTER_INVITE:
      Invite(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      return true;
    case WM_START_CALL:
      result = m_mainWindow ? ::SendMessageA(m_mainWindow, WM_START_CALL, wParam, lParam) : 0;
      return true;
    case WM_MASTER_FIND_MESSAGE_WINDOW: {
      // The registry finds the window by user id, then the window itself gets the same message and
      // its answer is passed on; 0 means none is registered.
      HWND window = FindChildWindow(CHILD_MESSAGE, static_cast<uint32_t>(lParam));
      result = window ? ::SendMessageA(window, WM_MASTER_FIND_MESSAGE_WINDOW, 0, lParam) : 0;
      return true;
    }
    case WM_MASTER_GET_VMAIL_URL:
      // The pointer refers to the member's own buffer, so a caller must copy the text before the
      // URL changes.
      result = reinterpret_cast<LRESULT>(m_videoMailUrl.c_str());
      return true;
    case WM_MASTER_SET_UNREAD_VMAIL:
      SetUnreadVideoMail(static_cast<int>(wParam));
      return true;
    case WM_MASTER_TRAY_NOTIFY:
      // For a tray callback the shell puts the mouse message in lParam.
      if (lParam == WM_LBUTTONDOWN) OpenChildWindow(CHILD_VMAIL, 0);
      return true;
    case WM_SETTINGS_CHANGED:
      OnSettingsChanged();
      return true;
    case WM_MASTER_FILE_TRANSFER:
      RouteFileTransfer(reinterpret_cast<IFileTransferDialog*>(wParam),
                        reinterpret_cast<MSG_FILE_TRANSFER_RECORD*>(lParam));
      return true;
    case WM_MASTER_SEND_FILE:
      SendFileToSelected();
      return true;
    case WM_MASTER_GET_IGNORE_LIST:
      // Ownership stays with m_ignoreList; the reply is null while there is no list.
      result = reinterpret_cast<LRESULT>(m_ignoreList.get());
      return true;
    case WM_MASTER_SET_CALL_AUDIO_ONLY:
      if (m_callHook) m_callHook->SetAudioOnly(wParam != 0);
      return true;
    case WM_CONTACT_SELECTED:
      return true;
    case kReleaseDialogsMessage:
      ReleaseDroppedDialogs();
      return true;
    case WM_QUERYENDSESSION:
      // A reply of 0 tells Windows that the session should not end.
      result = QueryEndSession();
      return true;
    default:
      return false;
  }
}
