// CMasterWindow, the session side: logon, name resolution, connection,
// disconnection, reconnection and the records of the server.
#include <winsock2.h>

#include "session/MasterWindow.h"

#include "com/format.h"
#include "model/SessionRules.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "session/ClientSeams.h"
#include "session/Notifier.h"

namespace {

constexpr const char* kConnect3 = "Connect3";
constexpr int kDefaultPort = 1972;
constexpr int kDefaultRetryDelay = 30;
constexpr uint32_t kAllUsers = 0x7FFF;

constexpr const char* kDifferentUserQuestion =
    "You are connecting to Tarvo Video Network as different user.\n"
    "All instant message, conference, WebCam, etc. windows will be closed.";
constexpr const char* kDisconnectQuestion =
    "You are disconnecting from Tarvo Video Network.\n"
    "All instant message, conference, WebCam, etc. windows will be closed.";

// The error part of an asynchronous lookup's result that marks our own
// cancel (no system error has this value).
constexpr WORD kLookupCancelled = 0xFFFF;

// Record texts may be null, and a std::string must not be built from a null pointer.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

// False without a connection, so callers need no check of their own. OnConnected relies on the
// result to count the logons that were sent.
bool CMasterWindow::SendRecord(const RECORD_HEADER& record) { return m_connection && m_connection->SendRecord(record); }

// The main window gets the state in either case, the child windows only with broadcast. The main
// window's SendMessageA returns after it has handled the state, which lets OnConnectionClosed free
// the contact list afterwards.
void CMasterWindow::SendSessionState(uint32_t flags, int state, bool broadcast) {
  if (m_mainWindow) ::SendMessageA(m_mainWindow, WM_SESSION_STATE, flags, state);
  if (broadcast) Broadcast(WM_SESSION_STATE, flags, state);
}

void CMasterWindow::StartMediaHelper() {
  if (IMediaSource* source = GetMediaSource()) {
    source->CreateHelper();
    m_helperStarted = true;
  }
}

// The flag makes a repeated stop harmless: a disconnect by the user stops the helper in Disconnect
// and again in OnConnectionClosed.
void CMasterWindow::StopMediaHelper() {
  IMediaSource* source = GetMediaSource();
  if (source && m_helperStarted) source->StopHelper();
  m_helperStarted = false;
}

// Returns 1 when an attempt was begun, which does not mean that the server accepted the logon, and
// 0 when the prompt is missing or cancelled or the user declines the question. Credentials passed
// in are used without a dialog and are not written to the profile.
LRESULT CMasterWindow::Logon(const char* email, const char* password, bool forceDialog) {
  IProfileStore& profile = GetAppProfile();
  if (email) {
    m_email = email;
    m_password = Text(password);
  } else {
    LOGIN_CREDENTIALS credentials;
    credentials.email = profile.GetString(kConnect3, "Eml", "");
    const bool hasPassword = ReadRememberedPassword(credentials.password);
    // The dialog is skipped only when both the email and the password are remembered and the
    // caller does not force it.
    if (!credentials.email.empty() && hasPassword && !forceDialog) {
      m_email = credentials.email;
      m_password = credentials.password;
    } else {
      credentials.remember = profile.GetInt(kConnect3, "SaveSettings", 1) != 0;
      if (!m_loginPrompt || !m_loginPrompt->AskCredentials(m_mainWindow, credentials)) return 0;
      // m_email still holds the previous user here, so the question comes only on a change of user
      // with windows open. It must be answered before the assignments below: a refusal then leaves
      // the old credentials in place for reconnecting.
      if (!m_email.empty() && m_email != credentials.email && HasUserWindows()) {
        if (!ShowConfirmation(m_mainWindow, kDifferentUserQuestion)) return 0;
        CloseChildWindows();
      }
      m_email = credentials.email;
      m_password = credentials.password;
      profile.WriteInt(kConnect3, "SaveSettings", credentials.remember ? 1 : 0);
      if (credentials.remember) {
        profile.WriteString(kConnect3, "Eml", m_email.c_str());
        WriteRememberedPassword(m_password);
      } else {
        profile.WriteString(kConnect3, "Eml", nullptr);
        profile.WriteString(kConnect3, "Pwd", nullptr);
      }
    }
  }
  Connect();
  StartMediaHelper();
  return 1;
}

// Does nothing while a connection or a lookup exists, so repeated calls cannot start two. Callers
// that want a new connection must have cleared m_connection first, as OnConnectionClosed does
// before ConnectAgain.
void CMasterWindow::Connect() {
  if (m_connection || m_lookupTask) return;
  // Disconnect leaves -1 and a logon reply 0, so the first attempt after a disconnect counts as 0
  // and the first after a lost session as 1. OnConnectionClosed passes the count to the reconnect
  // decision.
  ++m_attempts;
  SendSessionState(0, SESSION_CONNECTING, true);
  const std::string server = GetAppProfile().GetString(kConnect3, "Server", kDefaultServerHost);
  // This lookup blocks the thread until it ends; the asynchronous one below serves only the
  // address 255.255.255.255.
  hostent* host = server.empty() ? nullptr : ::gethostbyname(server.c_str());
  if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) {
    ResolutionEnded(false);
    return;
  }
  uint32_t address;
  memcpy(&address, host->h_addr_list[0], sizeof address);
  if (address == INADDR_NONE) {
    // The conversion cannot tell this address from an error: ask again.
    m_lookupBuffer.assign(MAXGETHOSTSTRUCT, 0);
    // Winsock fills the buffer after this call has returned, so it is a member and must not be
    // resized or freed until OnHostResolved runs or the request is cancelled.
    m_lookupTask = ::WSAAsyncGetHostByName(m_hWnd, WM_MASTER_HOST_RESOLVED, server.c_str(), m_lookupBuffer.data(),
                                           static_cast<int>(m_lookupBuffer.size()));
    if (!m_lookupTask) ResolutionEnded(false);
    return;
  }
  CreateConnection(address);
}

void CMasterWindow::OnHostResolved(HANDLE task, LPARAM result) {
  // A result counts only for the lookup now pending. The test for null matters because
  // m_lookupTask is null when none is, and a null task would match it.
  if (!task || task != m_lookupTask) return;
  m_lookupTask = nullptr;
  const WORD error = WSAGETASYNCERROR(result);
  if (error == 0) {
    const hostent* host = reinterpret_cast<const hostent*>(m_lookupBuffer.data());
    uint32_t address = 0;
    const bool found = host->h_addrtype == AF_INET && host->h_addr_list && host->h_addr_list[0];
    // The host entry and the addresses it points to lie inside m_lookupBuffer, so the address is
    // copied out before the buffer is cleared.
    if (found) memcpy(&address, host->h_addr_list[0], sizeof address);
    m_lookupBuffer.clear();
    if (found) {
      CreateConnection(address);
      return;
    }
    ResolutionEnded(false);
    return;
  }
  m_lookupBuffer.clear();
  ResolutionEnded(error == kLookupCancelled);
}

// Ends an attempt that never got an address. The reconnect decision in OnConnectionClosed is not
// reached from here, so no retry timer is set; a cancel by Disconnect shows no error.
void CMasterWindow::ResolutionEnded(bool cancelled) {
  if (!cancelled) g_notifier.NotifyError(m_mainWindow, "Could not resolve server host name.");
  SendSessionState(0, SESSION_DISCONNECTED, false);
}

// Takes the address in network byte order, as the host entry holds it. A failure goes through
// OnConnectionClosed like a lost connection, so the same reconnect rules apply and Connect may be
// entered again before this returns.
void CMasterWindow::CreateConnection(uint32_t address) {
  const int port = GetAppProfile().GetInt(kConnect3, "Port", kDefaultPort);
  CNetConnectionPtr connection = CNetConnection::Create();
  if (connection) {
    connection->SetOwner(m_hWnd);
    connection->SetPeerAddress(address, static_cast<uint16_t>(port));
  }
  // A port outside the TCP range is a connection that cannot be made.
  if (!connection || port <= 0 || port > 0xFFFF || !connection->Connect()) {
    LogLine("The server connection could not be started.");
    m_connection.reset();
    OnConnectionClosed(nullptr);
    return;
  }
  // Stored only once the connection has started; OnServerRecord accepts records of this channel
  // alone.
  m_connection = connection;
}

// Forced, or without a connection, it aborts at once and asks nothing. Otherwise it asks when user
// windows are open, closes them and starts an orderly close, whose MSG_CLOSED later brings
// OnConnectionClosed. Returns 0 only when the user declines, with nothing changed.
LRESULT CMasterWindow::Disconnect(bool force) {
  if (force || !m_connection) {
    m_attempts = -1;
    KillTimer(kReconnectTimer);
    if (m_connection) m_connection->Abort();
    if (m_lookupTask) {
      HANDLE task = m_lookupTask;
      // A cancelled request posts no result, so its end is reported by hand with our own error
      // code, which clears the task and the buffer without an error message. If the cancel fails,
      // the task stays set and a result already posted is handled in the usual way.
      if (::WSACancelAsyncRequest(task) == 0) OnHostResolved(task, WSAMAKEASYNCREPLY(0, kLookupCancelled));
    }
  } else {
    if (HasUserWindows() && !ShowConfirmation(m_mainWindow, kDisconnectQuestion)) return 0;
    SendSessionState(0, SESSION_DISCONNECTING, true);
    SetUnreadVideoMail(0);
    g_notifier.SetStatus(0);
    CloseChildWindows();
    // This is the count OnConnectionClosed will pass to the reconnect decision for this close.
    m_attempts = -1;
    KillTimer(kReconnectTimer);
    // Set before Close so that OnServerRecord already drops late records; OnConnectionClosed
    // clears it.
    m_closingByUser = true;
    m_connection->Close();
  }
  StopMediaHelper();
  return 1;
}

// Uses the credentials the last Logon left in m_email and m_password, which OnConnected sends.
void CMasterWindow::ConnectAgain() {
  Connect();
  StartMediaHelper();
}

// Takes the record over from the channel and frees it after the dispatch. Handlers and the windows
// they send it to must copy what they keep, and it must be passed on with SendMessage, never
// posted.
void CMasterWindow::OnTransportRecord(LPARAM handle) {
  CNetChannelPtr channel = CNetChannel::FromHandle(handle);
  RECORD_HEADER* record = nullptr;
  if (!channel || !channel->TakeRecord(record)) return;
  OnServerRecord(channel, record);
  FreeRecord(record);
}

void CMasterWindow::OnServerRecord(const CNetChannelPtr& channel, RECORD_HEADER* record) {
  // Records of an older connection can still arrive after m_connection was reset or replaced; they
  // must not touch the present session.
  if (channel != m_connection) {
    // A connection that is no longer the session's: let it go at its end.
    if (record->type == MSG_CLOSED) channel->Detach();
    return;
  }
  // Records that were on their way when the user disconnected would bring
  // back what the disconnect cleared: only the close itself goes on.
  if (m_closingByUser && record->type != MSG_CLOSED && record->type != MSG_CLOSE_TEXT && record->type != MSG_ERROR)
    return;
  HWND main = m_mainWindow;
  switch (record->type) {
    case MSG_CONNECTED:
      OnConnected(channel);
      break;
    case MSG_CLOSE_TEXT:
      g_notifier.NotifyError(main, "Disconnect: " + Text(static_cast<MSG_CLOSE_TEXT_RECORD*>(record)->text));
      break;
    case MSG_CLOSED:
      OnConnectionClosed(channel);
      break;
    case MSG_ERROR: {
      auto* error = static_cast<MSG_ERROR_RECORD*>(record);
      g_notifier.NotifyError(main, std::string("Error (") + std::to_string(error->code) +
                                       (error->local ? ", local" : "") + "): " + Text(error->text));
      break;
    }
    case MSG_LOGON_REPLY:
      OnLogonReply(*static_cast<MSG_LOGON_REPLY_RECORD*>(record));
      break;
    case MSG_INSTANT_MESSAGE:
      OnInstantMessage(static_cast<MSG_INSTANT_MESSAGE_RECORD*>(record));
      break;
    case MSG_STATUS:
      OnStatus(*static_cast<MSG_STATUS_RECORD*>(record));
      break;
    case MSG_INVITATION_NOTICE:
    case MSG_INVITATION: {
      // The sender lies in a different record type for each of the two messages, so the type picks
      // the cast. The ignore check comes before the window is opened, so an ignored user cannot
      // make it appear.
      const uint32_t from = record->type == MSG_INVITATION ? static_cast<MSG_INVITATION_RECORD*>(record)->from
                                                           : static_cast<MSG_INVITATION_NOTICE_RECORD*>(record)->from;
      if (IsIgnored(from)) {
        LogLine("Invitation from ignored user " + std::to_string(from) + " dropped.");
        break;
      }
      if (HWND invitations = OpenChildWindow(CHILD_INVITATIONS, 0))
        ::SendMessageA(invitations, WM_SESSION_INVITATION, 0, reinterpret_cast<LPARAM>(record));
      break;
    }
    // Both types are read through the same record layout; OnUserRecord tells the replies apart by
    // their reply code and tag.
    case MSG_USER_DETAILS:
    case MSG_USER_LIST:
      OnUserRecord(*static_cast<MSG_USER_DETAILS_RECORD*>(record));
      break;
    case MSG_SYSTEM_MESSAGE:
      OnSystemMessage(*static_cast<MSG_SYSTEM_MESSAGE_RECORD*>(record));
      break;
    case MSG_QUICK_LINKS:
      OnQuickLinks(*static_cast<MSG_QUICK_LINKS_RECORD*>(record));
      break;
    case MSG_UPDATE_AVAILABLE:
      if (GetAppProfile().GetInt("ContactList", "AutoUpdate", 1))
        OpenChildWindow(CHILD_AUTO_UPDATE, reinterpret_cast<LPARAM>(record));
      break;
    case MSG_VIDEO_MAIL:
      OnVideoMail(static_cast<MSG_VIDEO_MAIL_RECORD*>(record));
      break;
    case MSG_VIDEO_MAIL_URL:
      m_videoMailUrl = Text(static_cast<MSG_VIDEO_MAIL_URL_RECORD*>(record)->url);
      break;
    case MSG_VIDEO_MAIL_COUNT: {
      // The header's variant carries the count. OnLogonReply asks for it with a bare header of the
      // same type.
      const int count = static_cast<int>(record->variant);
      SetUnreadVideoMail(count);
      if (count > 0) g_notifier.NotifyUnreadVMessages(count);
      break;
    }
    case MSG_FILE_TRANSFER:
      RouteTransferFromServer(static_cast<MSG_FILE_TRANSFER_RECORD*>(record));
      break;
    default:
      break;
  }
}

// Sends the logon on the new connection. The record only borrows the text of m_email and
// m_password, which is why the casts are needed for its non-const fields.
void CMasterWindow::OnConnected(const CNetChannelPtr& channel) {
  channel->Attach();
  MSG_LOGON_RECORD logon{};
  logon.type = MSG_LOGON;
  logon.variant = 1;
  logon.constant = kLogonConstant;
  logon.email = const_cast<char*>(m_email.c_str());
  logon.password = const_cast<char*>(m_password.c_str());
  VS_FIXEDFILEINFO version{};
  if (GetComponentVersion(nullptr, version)) {
    // Guards the raw copy below: a change in the size of either structure stops the build. Without
    // version information the field stays zero and the logon is sent all the same.
    static_assert(sizeof version == sizeof logon.version);
    memcpy(logon.version, &version, sizeof logon.version);
  }
  // Only a logon that was really sent entitles the session to a reply; OnLogonReply drops any
  // beyond this count.
  if (SendRecord(logon)) ++m_logonRepliesDue;
}

void CMasterWindow::FreeContactList() {
  // The main window has switched its pane by now; the master lets go of the
  // view as well before the items go.
  m_contactListView = nullptr;
  m_contactList.reset();
}

// The common end of a session, whether closed by the server, by the user or never started; in the
// last case the channel is null. The connection is reset first, so windows that try to send while
// handling the news get false, and so that ConnectAgain can connect.
void CMasterWindow::OnConnectionClosed(const CNetChannelPtr& channel) {
  if (channel) channel->Detach();
  m_connection.reset();
  m_closingByUser = false;
  m_logonRepliesDue = 0;
  // The media helper goes before the pane that uses it.
  StopMediaHelper();
  // Must come before FreeContactList: the main window has to leave the pane that shows the items
  // before they are destroyed.
  SendSessionState(0, SESSION_DISCONNECTED, true);
  g_notifier.SetStatus(0);
  SetUnreadVideoMail(0);
  FreeContactList();
  switch (OnServerConnectionClosed(m_attempts, GetAppProfile().GetInt(kConnect3, "Reconnect", 0) != 0)) {
    case RECONNECT_NOW:
      ConnectAgain();
      break;
    case RECONNECT_LATER: {
      int delay = GetAppProfile().GetInt(kConnect3, "RetryDelay", kDefaultRetryDelay);
      if (delay < 1) delay = 1;  // never a loop of attempts without a pause
      // With the defaults this is 30 * 1000 = 30000 ms.
      SetTimer(kReconnectTimer, static_cast<UINT>(delay) * m_timings.retrySecondMs, nullptr);
      break;
    }
    case RECONNECT_NONE:
      break;
  }
}

void CMasterWindow::SendUserDetailsRequest(uint32_t userId) {
  MSG_USER_DETAILS_RECORD request{};
  request.type = MSG_USER_DETAILS;
  request.userId = userId;
  SendRecord(request);
}

void CMasterWindow::SendUserList(const std::vector<uint32_t>& ids) {
  // Needs a name of its own, because the request only points into the text and SendRecord must
  // find it alive.
  const std::string list = FormatUserIdList(ids);
  MSG_USER_LIST_RECORD request{};
  request.type = MSG_USER_LIST;
  request.list = const_cast<char*>(list.c_str());
  request.startId = 0;
  request.maxCount = kAllUsers;
  request.tag = 0;
  SendRecord(request);
}

// Starts the session's data afresh: new lists, then the connected state, the contacts and ignored
// users, and last the requests for details, own status and video mail count.
void CMasterWindow::OnLogonReply(const MSG_LOGON_REPLY_RECORD& reply) {
  if (m_logonRepliesDue <= 0) {
    LogLine("A logon reply without a logon dropped.");
    return;
  }
  --m_logonRepliesDue;
  KillTimer(kReconnectTimer);
  m_attempts = 0;
  m_ownUserId = reply.ownId;
  // New lists; replaced ones stay alive for windows that may still hold them.
  if (m_contactList) {
    // The view's rows are keyed by items of the list being retired, so it must not be used with
    // the new one.
    m_contactListView = nullptr;
    m_retiredLists.push_back(std::move(m_contactList));
  }
  if (m_ignoreList) m_retiredLists.push_back(std::move(m_ignoreList));
  m_contactList = std::make_unique<CContactList>(m_ownUserId);
  m_ignoreList = std::make_unique<CContactList>(m_ownUserId);
  // Sent when the new lists exist, so handlers can use them, and before the contacts are added, so
  // a view set meanwhile gets each of them placed below.
  SendSessionState(0, SESSION_CONNECTED, false);
  m_ownStatusByte = static_cast<uint8_t>(reply.ownStatus | kStatusReceivedBit);

  std::vector<uint32_t> missing, ignored;
  bool anyContact = false;
  // A count with a null array is treated as an empty list.
  for (uint32_t i = 0; i < reply.contactCount && reply.contacts; ++i) {
    const uint32_t userId = reply.contacts[i].userId;
    const uint32_t status = reply.contacts[i].status | kStatusReceivedBit;
    if (userId == 0) continue;
    anyContact = true;
    // False means that the contact's details still have to be fetched; those ids go out together
    // in one request below.
    if (!m_contactList->AddContact(userId, status)) missing.push_back(userId);
    if (m_contactListView) m_contactListView->PlaceContact(m_contactList->FindContact(userId));
    Broadcast(WM_SESSION_CONTACT_STATUS, status, userId);
  }
  // The ignore fields are read for this variant only; otherwise the new ignore list gets no users
  // from the reply.
  if (reply.variant == 1) {
    for (uint32_t i = 0; i < reply.ignoreCount && reply.ignoreList; ++i) {
      if (reply.ignoreList[i] == 0) continue;
      m_ignoreList->AddContact(reply.ignoreList[i], 0);
      // Unlike contacts, ignored users are asked for whatever AddContact returned.
      ignored.push_back(reply.ignoreList[i]);
    }
  }
  // A reply without contacts deletes nothing: a lost list must not wipe the
  // history of every contact.
  if (anyContact) DeleteStaleFiles();
  CContactItem* own = m_contactList->OwnItem();
  if (own->loaded) {
    if (m_mainWindow)
      ::SendMessageA(m_mainWindow, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&own->details), 0);
  } else {
    missing.push_back(m_ownUserId);
  }
  if (!missing.empty()) SendUserList(missing);
  // SetMyStatus sends nothing when the computed status equals the one in this field, so the field
  // is reset just before the call.
  own->details.status = kStatusUnknown;
  SetMyStatus(false, 0);
  RECORD_HEADER count{MSG_VIDEO_MAIL_COUNT, 0};
  SendRecord(count);
  if (!ignored.empty()) SendUserList(ignored);
}

void CMasterWindow::DeleteStaleFiles() {
  const std::string folder = GetUserDataFolder(m_ownUserId);
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((folder + "\\*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  // Paths are gathered first and deleted after the search is closed, so that the deletions cannot
  // disturb the enumeration. Folders and names that do not parse as user data files are left
  // alone.
  std::vector<std::string> stale;
  do {
    uint32_t userId = 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && ParseUserDataFileName(found.cFileName, userId) &&
        !m_contactList->FindContact(userId))
      stale.push_back(folder + "\\" + found.cFileName);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  for (const std::string& path : stale) ::DeleteFileA(path.c_str());
}

void CMasterWindow::OnStatus(const MSG_STATUS_RECORD& record) {
  const uint32_t flags = record.status | kStatusReceivedBit;
  if (m_contactList) {
    if (CContactItem* item = m_contactList->FindContact(record.userId)) {
      // Announces only the step from offline to online, so the old status must be read before it
      // is overwritten below. A change between two online states is silent, and so are the
      // contacts already online in the logon reply, which do not pass through here.
      if (record.userId != m_ownUserId && OnlineState(flags) != 0 && OnlineState(item->details.status) == 0)
        g_notifier.NotifyOnline(record.userId, item->details.displayName, flags);
      item->details.status = flags;
      if (m_contactListView) m_contactListView->PlaceContact(item);
    }
  }
  if (record.userId == m_ownUserId) {
    // Keeps the low three bits of the status and the received mark; the full flags go to the
    // windows below.
    m_ownStatusByte = static_cast<uint8_t>((flags & 7) | kStatusReceivedBit);
    SendSessionState(flags, SESSION_CONNECTED, true);
    g_notifier.SetStatus(flags);
  } else {
    Broadcast(WM_SESSION_CONTACT_STATUS, flags, record.userId);
  }
}

// Updates and saves the stored contact and ignored user when the reply carries user data, and
// passes every reply on to the windows. These get a local copy of the details, valid only during
// the message.
void CMasterWindow::OnUserRecord(const MSG_USER_DETAILS_RECORD& record) {
  USER_DETAILS details(record);
  const bool userData = IsUserDataReply(record.replyCode);
  CContactItem* contact = m_contactList ? m_contactList->FindContact(record.userId) : nullptr;
  if (contact) {
    if (userData) {
      contact->details.UpdateFromRecord(record);
      contact->Save(m_ownUserId);
      if (m_contactListView) m_contactListView->PlaceContact(contact);
    }
    // The windows are to show the name held in the contact list, which may differ from the one in
    // the record.
    details.displayName = contact->details.displayName;
    details.renamed = contact->details.renamed;
    if (record.userId == m_ownUserId && m_mainWindow)
      ::SendMessageA(m_mainWindow, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&details), record.replyCode);
  }
  Broadcast(WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&details), record.replyCode);
  // Offer dialogs are no registered windows; they show their sender's name.
  const std::vector<IFileTransferDialog*> transfers = m_transfers;
  // Walks a copy of m_transfers, so a change to that list while a dialog handles the message does
  // not break the loop.
  for (IFileTransferDialog* dialog : transfers) {
    if (dialog->GetTransferKind() != FT_INCOME_FILE || dialog->GetPeerId() != record.userId) continue;
    if (HWND window = dialog->GetDialogWindow())
      ::SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&details), record.replyCode);
  }
  CContactItem* ignored = m_ignoreList ? m_ignoreList->FindContact(record.userId) : nullptr;
  // The ignore list also holds an item for the own user, which is not an ignored one.
  if (ignored && ignored != m_ignoreList->OwnItem()) {
    if (userData) {
      ignored->details.UpdateFromRecord(record);
      ignored->Save(m_ownUserId);
    }
    // The broadcast has gone out by now, so this name reaches only the search window below.
    details.displayName = ignored->details.displayName;
    details.renamed = ignored->details.renamed;
  }
  // A kind of 0 means that the tag belongs to no search. The reply goes to a search window that is
  // still open; none is opened for it.
  if (const int kind = SearchReplyWindowKind(record.tag)) {
    if (HWND window = FindChildWindow(kind, 0))
      ::SendMessageA(window, WM_SESSION_SEARCH_REPLY, reinterpret_cast<WPARAM>(&details),
                     reinterpret_cast<LPARAM>(&record));
  }
}

bool CMasterWindow::IsIgnored(uint32_t userId) const {
  // The own id is excluded because the ignore list has an own item that a lookup could find.
  if (!m_ignoreList || userId == m_ownUserId) return false;
  return m_ignoreList->FindContact(userId) != nullptr;
}

void CMasterWindow::OnInstantMessage(MSG_INSTANT_MESSAGE_RECORD* record) {
  if (IsIgnored(record->from)) {
    LogLine("Instant message from ignored user " + std::to_string(record->from) + " dropped.");
    return;
  }
  // The other party: an own message's echo belongs to its recipient's window.
  const uint32_t other = record->from == m_ownUserId ? record->to : record->from;
  // Opens the window in the background when there is none yet; if that fails, the message is not
  // shown.
  if (HWND window = OpenChildWindow(CHILD_MESSAGE_BACKGROUND, static_cast<LPARAM>(other)))
    ::SendMessageA(window, WM_SESSION_RECORD, reinterpret_cast<WPARAM>(record), 0);
}

void CMasterWindow::OnVideoMail(MSG_VIDEO_MAIL_RECORD* record) {
  const VIDEO_MAIL_TARGETS targets = VideoMailTargets(record->subtype);
  // Only windows already open get the record; none is created for it.
  for (int i = 0; i < targets.count; ++i) {
    if (HWND window = FindChildWindow(targets.kinds[i], 0))
      ::SendMessageA(window, WM_SESSION_RECORD, reinterpret_cast<WPARAM>(record), 0);
  }
  // Counting and notifying are for added mail alone. The tests for an empty count and a null array
  // also protect the access to the first message below.
  if ((record->subtype & kVideoMailSubtypeMask) != kVideoMailAdded || record->count == 0 || !record->messages) return;
  // With 2 unread and a record of 3, the count becomes 5, while the one notification names only
  // the first message.
  SetUnreadVideoMail(m_unreadVideoMail + record->count);
  const VIDEO_MAIL_ITEM& first = record->messages[0];
  CContactItem* sender = m_contactList ? m_contactList->FindContact(first.from) : nullptr;
  g_notifier.NotifyVMessage(sender ? sender->details.displayName : kNewUserName, first.subject);
}

void CMasterWindow::OnQuickLinks(const MSG_QUICK_LINKS_RECORD& record) {
  // Each record replaces the whole list, so an empty one clears it.
  m_quickLinks.RemoveAll();
  for (uint32_t i = 0; i < record.count && record.links; ++i)
    m_quickLinks.Add(Text(record.links[i].title), Text(record.links[i].address));
  if (HWND window = FindChildWindow(CHILD_QUICK_REF, 0)) ::SendMessageA(window, WM_CHILD_REFRESH, 0, 0);
}

void CMasterWindow::OnSystemMessage(const MSG_SYSTEM_MESSAGE_RECORD& record) {
  if (!m_systemMessageFactory) return;
  HWND window = m_systemMessageFactory(*this, record);
  // The handle is tested as well as null, since the window may have been destroyed before the
  // factory returned.
  if (!window || !::IsWindow(window)) return;
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  ::BringWindowToTop(window);
  ::UpdateWindow(window);
}
