// CMasterWindow: the hidden window that owns the client's session with the
// server network. It logs on, opens and re-opens the transport connection,
// takes every record the server sends (updating the contact model and
// handing records to the windows that show them), keeps the registry of the
// windows it opened and broadcasts session changes to them, routes
// file-transfer records to their dialogs, and computes the own presence.
// Windows talk to it only through the messages of model/MasterMessages.h;
// everything runs on the UI thread.
#pragma once

#include <winsock2.h>

#include <afxwin.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/MasterMessages.h"
#include "model/Presence.h"
#include "session/ContactList.h"
#include "session/MasterSeams.h"
#include "session/QuickRefLinkList.h"
#include "session/TrayIcon.h"
#include "transport/NetChannel.h"

class CMasterWindow : public CWnd {
 public:
  // One entry of the registry of opened windows (key: the user id of the
  // message, history and profile windows, else 0).
  struct CHILD_WINDOW {
    HWND hWnd;
    int kind;
    uint32_t key;
  };

  CMasterWindow();
  ~CMasterWindow() override;

  // Registers the class "Lumaro Master Window Class", creates the hidden
  // window, starts the idle clock, becomes the notifier's owner and reads the
  // status settings. False when the window cannot be created. Windows Sockets
  // must be started before a logon.
  BOOL Create();

  // Seams (set before use; see session/MasterSeams.h).
  void SetChildWindowFactory(int registeredKind, ChildWindowFactory factory);
  void SetSystemMessageFactory(SystemMessageFactory factory);
  void SetFileTransferFactory(IFileTransferFactory* factory);
  void SetLoginPrompt(ILoginPrompt* prompt);
  void SetCallHook(ICallHook* hook);
  ICallHook* GetCallHook() const { return m_callHook; }
  // Before Create.
  void SetTickSource(ITickSource* ticks);
  void SetTimings(const MASTER_TIMINGS& timings) { m_timings = timings; }

  // Set by the main window: itself, and its signed-in view's contact list view
  // (null while none exists) and the view.
  void SetMainWindow(HWND window) { m_mainWindow = window; }
  HWND GetMainWindow() const { return m_mainWindow; }
  void SetContactListView(IContactListView* view) { m_contactListView = view; }
  IContactListView* GetContactListView() const { return m_contactListView; }
  void SetConnectedView(HWND view) { m_connectedView = view; }
  HWND GetConnectedView() const { return m_connectedView; }

  // Session state. The lists change at each logon reply (the contact list is
  // freed when the connection closes): keep ids, not their pointers.
  uint32_t GetOwnUserId() const { return m_ownUserId; }
  CContactList* GetContactList() const { return m_contactList.get(); }
  CContactList* GetIgnoreList() const { return m_ignoreList.get(); }
  // The own contact item's status flags, kStatusUnknown before it is known.
  uint32_t GetOwnStatusFlags() const;
  bool HasConnection() const { return m_connection != nullptr; }
  int GetUnreadVideoMail() const { return m_unreadVideoMail; }
  const std::string& GetVideoMailUrl() const { return m_videoMailUrl; }
  CQuickRefLinkList& GetQuickRefLinks() { return m_quickLinks; }
  const CPresence& GetPresence() const { return m_presence; }
  const CTrayIcon& GetTrayIcon() const { return m_tray; }
  const std::vector<CHILD_WINDOW>& GetChildWindows() const { return m_children; }
  HWND FindChildWindow(int registeredKind, uint32_t key) const;
  const std::vector<IFileTransferDialog*>& GetFileTransferDialogs() const { return m_transfers; }

  // The session side.
  LRESULT Logon(const char* email, const char* password, bool forceDialog);
  void Connect();
  LRESULT Disconnect(bool force);
  // Sends a record on the server connection: false without one.
  bool SendRecord(const RECORD_HEADER& record);

  // The windows' side.
  HWND OpenChildWindow(int kind, LPARAM lParam);
  void RequestUser(bool askServer, uint32_t userId);
  void EditContact(int action, uint32_t userId);
  void Invite(uint32_t peer, uint32_t callType);
  uint32_t GetOwnAddress() const;
  uint32_t GetPort(int which) const;
  void SetUnreadVideoMail(int count);
  bool HasUserWindows() const;
  void CloseChildWindows();
  void CloseAllChildWindows();
  BOOL QueryEndSession();
  // Sends the message to every registered window, in opening order.
  void Broadcast(UINT message, WPARAM wParam, LPARAM lParam);
  void RouteFileTransfer(IFileTransferDialog* dialog, MSG_FILE_TRANSFER_RECORD* record);
  void SendFileToSelected();

  // Presence.
  void ReadStatusSettings();
  void SetMyStatus(bool chosen, int value);
  void SetBusy(bool on, uint32_t peer);
  void OnSettingsChanged();
  void OnUserActivity();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT createStruct);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  // The private messages of model/MasterMessages.h and the transport's.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  static constexpr UINT_PTR kIdleTimer = 1;
  static constexpr UINT_PTR kReconnectTimer = 2;
  // Posted to itself: dialogs dropped from the file-transfer list are released
  // from the message loop, never inside their own report.
  static constexpr UINT kReleaseDialogsMessage = 0x5FE;

  bool HandlePrivateMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Session (MasterSession.cpp).
  void OnTransportRecord(LPARAM channel);
  void OnHostResolved(HANDLE task, LPARAM result);
  void ResolutionEnded(bool cancelled);
  void CreateConnection(uint32_t address);
  void OnServerRecord(const CNetChannelPtr& channel, RECORD_HEADER* record);
  void OnConnected(const CNetChannelPtr& channel);
  void OnConnectionClosed(const CNetChannelPtr& channel);
  void OnLogonReply(const MSG_LOGON_REPLY_RECORD& reply);
  void OnStatus(const MSG_STATUS_RECORD& record);
  void OnUserRecord(const MSG_USER_DETAILS_RECORD& record);
  void OnInstantMessage(MSG_INSTANT_MESSAGE_RECORD* record);
  void OnVideoMail(MSG_VIDEO_MAIL_RECORD* record);
  void OnQuickLinks(const MSG_QUICK_LINKS_RECORD& record);
  void OnSystemMessage(const MSG_SYSTEM_MESSAGE_RECORD& record);
  void DeleteStaleFiles();
  void SendUserDetailsRequest(uint32_t userId);
  void SendUserList(const std::vector<uint32_t>& ids);
  void SendSessionState(uint32_t flags, int state, bool broadcast);
  bool IsIgnored(uint32_t userId) const;
  void StartMediaHelper();
  void StopMediaHelper();
  void ConnectAgain();
  void FreeContactList();

  // Windows (MasterChildren.cpp).
  void ReopenChildWindow(int kind, HWND window, LPARAM lParam);
  void RemoveChildWindow(HWND window);
  void RouteTransferFromServer(MSG_FILE_TRANSFER_RECORD* record);
  void ReplaceTransferDialog(size_t index, IFileTransferDialog* replacement);
  void DropTransferDialog(size_t index);
  void ReleaseDroppedDialogs();
  void ShowTransferDialog(IFileTransferDialog* dialog);

  // The idle clock (MasterPresence.cpp).
  void StartIdleClock();
  void OnIdleTick();

  HWND m_mainWindow = nullptr;
  IContactListView* m_contactListView = nullptr;
  HWND m_connectedView = nullptr;

  // Session.
  uint32_t m_ownUserId = 0;
  std::string m_email;
  std::string m_password;
  uint8_t m_ownStatusByte = 0;
  CNetConnectionPtr m_connection;
  HANDLE m_lookupTask = nullptr;
  std::vector<char> m_lookupBuffer;
  int m_attempts = 0;
  int m_logonRepliesDue = 0;  // MSG_LOGON records sent and not yet answered
  bool m_helperStarted = false;
  bool m_closingByUser = false;  // a user disconnect waits for MSG_CLOSED
  std::unique_ptr<CContactList> m_contactList;
  std::unique_ptr<CContactList> m_ignoreList;
  std::vector<std::unique_ptr<CContactList>> m_retiredLists;  // replaced lists, kept to the end
  int m_unreadVideoMail = 0;
  std::string m_videoMailUrl;
  CTrayIcon m_tray;
  CQuickRefLinkList m_quickLinks;

  // Windows.
  std::vector<CHILD_WINDOW> m_children;
  std::vector<IFileTransferDialog*> m_transfers;
  std::vector<IFileTransferDialog*> m_droppedTransfers;
  std::map<int, ChildWindowFactory> m_factories;
  SystemMessageFactory m_systemMessageFactory;
  IFileTransferFactory* m_transferFactory = nullptr;
  ILoginPrompt* m_loginPrompt = nullptr;
  ICallHook* m_callHook = nullptr;

  // Presence.
  CPresence m_presence;
  CIdleClock m_idleClock;
  ITickSource* m_ticks = nullptr;
  MASTER_TIMINGS m_timings;
};
