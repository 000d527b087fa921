// CMasterWindow, the windows' side: the registry of opened windows, opening
// and closing them, broadcasts, user requests, contact edits, invitations and
// the routing of file transfers.
#include "session/MasterWindow.h"

#include "model/SessionRules.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "session/ClientSeams.h"

namespace {

constexpr const char* kVideoMailCallQuestion =
    "Before you can send Video Mail, you must close the current conference session. Would you like to proceed?";

// The foreground call picks the active window, the second raises it in the Z order.
void BringToFront(HWND window) {
  ::SetForegroundWindow(window);
  ::BringWindowToTop(window);
}

}  // namespace

// Looks for the kind a window is registered as, which several requested kinds can share. Entries
// whose window no longer exists are passed over.
HWND CMasterWindow::FindChildWindow(int registeredKind, uint32_t key) const {
  for (const CHILD_WINDOW& child : m_children) {
    if (child.kind == registeredKind && child.key == key && ::IsWindow(child.hWnd)) return child.hWnd;
  }
  return nullptr;
}

void CMasterWindow::RemoveChildWindow(HWND window) {
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    if (it->hWnd == window) {
      m_children.erase(it);
      return;
    }
  }
}

// Delivery is synchronous, so wParam and lParam may point to data that lives only as long as this
// call. Windows opened during the broadcast are not in the copied list and do not get the message.
void CMasterWindow::Broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  // A window may close itself (and so leave the registry) while it handles
  // the message: each one is looked up again before it gets it.
  std::vector<HWND> windows;
  for (const CHILD_WINDOW& child : m_children) windows.push_back(child.hWnd);
  for (HWND window : windows) {
    bool registered = false;
    for (const CHILD_WINDOW& child : m_children) registered = registered || child.hWnd == window;
    if (registered && ::IsWindow(window)) ::SendMessageA(window, message, wParam, lParam);
  }
}

// Tries in turn the call window, an already open window and the kind's factory. What lParam means
// depends on the kind: a USER_DETAILS pointer for CHILD_USER_PROFILE, a user id for kinds keyed by
// user, otherwise a value handed on to the window. Returns the main window when the call window
// took the request, and null when nothing was opened.
HWND CMasterWindow::OpenChildWindow(int kind, LPARAM lParam) {
  const CHILD_KIND_RULE* rule = FindChildKindRule(kind);
  if (!rule) return nullptr;
  // Kinds not keyed by user keep key 0 and so share a single window per registered kind.
  uint32_t key = 0;
  const USER_DETAILS* user = nullptr;
  if (kind == CHILD_USER_PROFILE) {
    user = reinterpret_cast<const USER_DETAILS*>(lParam);
    if (!user) return nullptr;
    key = user->userId;
  } else if (rule->keyedByUser) {
    key = static_cast<uint32_t>(lParam);
  }
  if ((rule->registeredAs == CHILD_MESSAGE || kind == CHILD_MY_PROFILE) && !m_contactList) return nullptr;

  // A message for the running call's peer goes to the call window; one that
  // arrives before the call's session has started goes to the message window
  // (which the session takes over when it starts), so that none is lost.
  if (rule->registeredAs == CHILD_MESSAGE && key != 0 && key == m_presence.ConferencePeer() && m_callHook &&
      (kind != CHILD_MESSAGE_BACKGROUND || m_callHook->IsSessionStarted())) {
    m_callHook->BringCallWindowForward();
    return m_mainWindow;
  }

  // An open window is reused. A profile gets the new details before it is shown again.
  if (HWND open = FindChildWindow(rule->registeredAs, key)) {
    if (kind == CHILD_USER_PROFILE)
      ::SendMessageA(open, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(user), 0);
    ReopenChildWindow(kind, open, lParam);
    return open;
  }

  // Checked before the user is asked anything, so no call is hung up for a window that cannot be
  // made.
  auto factory = m_factories.find(rule->registeredAs);
  if (factory == m_factories.end() || !factory->second) return nullptr;

  USER_DETAILS newUser;
  bool askForUser = false;
  if (kind == CHILD_MESSAGE_BACKGROUND || kind == CHILD_MESSAGE || kind == CHILD_HISTORY) {
    CContactItem* contact = m_contactList ? m_contactList->FindContact(key) : nullptr;
    if (contact) {
      user = &contact->details;
    } else {
      // For a user outside the contact list the details hold just the id. They live on this stack
      // frame, so the pointer in the request is good only until this function returns.
      newUser = USER_DETAILS(key);
      user = &newUser;
      askForUser = true;
    }
  }

  // Any answer but Yes leaves the call running and opens nothing.
  if (kind == CHILD_VMAIL_SEND && m_presence.ConferencePeer() != 0) {
    if (GetMessageAnswerer().Ask(m_mainWindow, kVideoMailCallQuestion, "Video Message", MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
      return nullptr;
    if (m_callHook) m_callHook->HangUpAndHide();
  }

  CHILD_WINDOW_REQUEST request{this,    m_hWnd, kind, rule->registeredAs, lParam, m_ownUserId,
                               key,     user,   &m_quickLinks};
  HWND window = factory->second(request);
  if (!window || !::IsWindow(window)) return nullptr;
  // Registration comes after creation, so a broadcast sent while the factory runs does not reach
  // the new window. It comes before the request below, so that a broadcast of the answer can find
  // it.
  m_children.push_back({window, rule->registeredAs, key});
  if (askForUser) RequestUser(true, key);

  switch (rule->show) {
    case CHILD_SHOW_FRONT:
      ::ShowWindow(window, SW_SHOW);
      BringToFront(window);
      break;
    // Shown minimized without taking the focus from the window the user is working in.
    case CHILD_SHOW_BACKGROUND:
      ::ShowWindow(window, SW_SHOWMINNOACTIVE);
      break;
    case CHILD_SHOW_SELF:
      break;
  }

  // The first data goes to the window only now, when it is registered and its show state is set.
  switch (kind) {
    case CHILD_USER_PROFILE:
      ::SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(user), 0);
      break;
    // A known contact fills the profile at once. Otherwise the window is posted a message to
    // request the user, which it handles from the message loop after this call has returned.
    case CHILD_USER_PROFILE_BY_ID:
      if (CContactItem* contact = m_contactList ? m_contactList->FindContact(key) : nullptr)
        ::SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&contact->details), 0);
      else
        ::PostMessageA(window, WM_MASTER_REQUEST_USER, 0, 0);
      break;
    case CHILD_MY_PROFILE:
      if (m_contactList)
        ::SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&m_contactList->OwnItem()->details),
                       0);
      break;
    case CHILD_VMAIL_SEND:
      ::SendMessageA(window, WM_VMAIL_SET_SEND_MODE, static_cast<WPARAM>(lParam), 0);
      break;
    default:
      break;
  }
  return window;
}

// The kind must have a rule, since the result of the lookup is used unchecked; OpenChildWindow has
// made sure of that. The first switch deals with visibility, the second hands over the new lParam.
void CMasterWindow::ReopenChildWindow(int kind, HWND window, LPARAM lParam) {
  const CHILD_KIND_RULE* rule = FindChildKindRule(kind);
  switch (rule->reopen) {
    case CHILD_REOPEN_UNCHANGED:
      break;
    // Leaves a hidden window hidden, as it only restores a minimized one; CHILD_REOPEN_SHOW also
    // makes a hidden one visible.
    case CHILD_REOPEN_RESTORE:
      if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
      BringToFront(window);
      break;
    case CHILD_REOPEN_SHOW:
      ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
      BringToFront(window);
      break;
    case CHILD_REOPEN_RESTORE_IF_VISIBLE:
      if (::IsWindowVisible(window)) {
        if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
        BringToFront(window);
      }
      break;
    // Both commands are posted, and the queue keeps their order: the running search stops before
    // the new one begins.
    case CHILD_REOPEN_DIRECTORY:
      if (::IsWindowVisible(window)) {
        ::PostMessageA(window, WM_COMMAND, kDirectoryStopCommand, 0);
        ::PostMessageA(window, WM_COMMAND, kDirectoryNewSearchCommand, 0);
      }
      break;
  }
  switch (kind) {
    case CHILD_OPTIONS:
      ::SendMessageA(window, WM_CHILD_REFRESH, static_cast<WPARAM>(lParam), 0);
      break;
    case CHILD_AUTO_UPDATE:
      ::SendMessageA(window, WM_SESSION_RECORD, static_cast<WPARAM>(lParam), 0);
      break;
    case CHILD_VMAIL_SEND:
      ::SendMessageA(window, WM_VMAIL_SET_SEND_MODE, static_cast<WPARAM>(lParam), 0);
      break;
    // Needed only for a window that is already open; a new one has received lParam in its factory
    // request.
    case CHILD_VMAIL_RECV:
      ::SendMessageA(window, WM_VMAIL_OPEN_MESSAGE, static_cast<WPARAM>(lParam), 0);
      break;
    default:
      break;
  }
}

// Windows that do not depend on the session are not counted, nor are entries whose window is gone.
bool CMasterWindow::HasUserWindows() const {
  for (const CHILD_WINDOW& child : m_children) {
    if (!IsSessionIndependentKind(child.kind) && ::IsWindow(child.hWnd)) return true;
  }
  return false;
}

void CMasterWindow::CloseChildWindows() {
  // Works on a copy, because a closing window can take itself out of m_children and invalidate the
  // iteration.
  const std::vector<CHILD_WINDOW> children = m_children;
  for (const CHILD_WINDOW& child : children) {
    if (!IsSessionIndependentKind(child.kind)) CloseWindowAndOwned(child.hWnd, true);
  }
}

// Unlike CloseChildWindows, this also closes the windows that outlive a session.
void CMasterWindow::CloseAllChildWindows() {
  const std::vector<CHILD_WINDOW> children = m_children;
  for (const CHILD_WINDOW& child : children) CloseWindowAndOwned(child.hWnd, true);
}

// Only asks and closes nothing. The first window that refuses ends the round, and those after it
// are not asked.
BOOL CMasterWindow::QueryEndSession() {
  if (!DefWindowProc(WM_QUERYENDSESSION, 0, 0)) return FALSE;
  const std::vector<CHILD_WINDOW> children = m_children;
  for (const CHILD_WINDOW& child : children) {
    if (::IsWindow(child.hWnd) && !::SendMessageA(child.hWnd, WM_QUERYENDSESSION, 0, 0)) return FALSE;
  }
  return TRUE;
}

// Without askServer, a contact is answered from memory alone. An ignored user is answered from
// memory and also requested from the server, and an unknown one is only requested.
void CMasterWindow::RequestUser(bool askServer, uint32_t userId) {
  if (!askServer) {
    if (CContactItem* contact = m_contactList ? m_contactList->FindContact(userId) : nullptr) {
      Broadcast(WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&contact->details), 0);
      return;
    }
    if (CContactItem* ignored = m_ignoreList ? m_ignoreList->FindContact(userId) : nullptr) {
      SendUserDetailsRequest(userId);
      Broadcast(WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&ignored->details), 0);
      return;
    }
  }
  SendUserDetailsRequest(userId);
}

// Changes the local list first, then sends the record and tells the windows. Without a contact
// list only the local part is left out.
void CMasterWindow::EditContact(int action, uint32_t userId) {
  MSG_CONTACT_EDIT_RECORD edit{};
  edit.type = MSG_CONTACT_EDIT;
  edit.ownId = m_ownUserId;
  edit.userId = userId;
  edit.action = static_cast<uint8_t>(action);
  if (m_contactList) {
    switch (action) {
      case CONTACT_ADD: {
        // A false result means the details are not loaded yet, so they are requested; the contact
        // gets its row without waiting for them.
        const bool loaded = m_contactList->AddContact(userId, kStatusUnknown);
        if (!loaded) SendUserDetailsRequest(userId);
        if (m_contactListView) m_contactListView->PlaceContact(m_contactList->FindContact(userId));
        break;
      }
      case CONTACT_IGNORE:
      case CONTACT_UNIGNORE:
        SendUserDetailsRequest(userId);
        break;
      case CONTACT_REMOVE: {
        CContactItem* contact = m_contactList->FindContact(userId);
        // The service's accounts and the own item are never removed.
        if (!contact || userId == 1 || userId == 2 || contact == m_contactList->OwnItem()) break;
        // The row goes first, while the contact it is looked up by is still in the list; row keys
        // are contact addresses, as SendFileToSelected shows.
        if (m_contactListView) m_contactListView->RemoveRow(contact);
        m_contactList->RemoveContact(userId);
        break;
      }
      default:
        break;
    }
  }
  SendRecord(edit);
  // The first parameter is 0 for a removal and 1 for the other actions, ignoring included.
  Broadcast(WM_SESSION_CONTACTS_CHANGED, action == CONTACT_REMOVE ? 0 : 1, userId);
}

// Sends nothing to the server itself: the record goes to the invitations window, opened if need
// be. It lives on the stack, which works because SendMessageA returns only after the window has
// handled it.
void CMasterWindow::Invite(uint32_t peer, uint32_t callType) {
  if (peer == 1) return;
  MSG_INVITATION_RECORD invitation{};
  invitation.type = MSG_INVITATION;
  invitation.from = m_ownUserId;
  invitation.to = peer;
  invitation.callType = static_cast<uint8_t>(callType);
  if (HWND invitations = OpenChildWindow(CHILD_INVITATIONS, 0))
    ::SendMessageA(invitations, WM_SESSION_INVITATION, 1, reinterpret_cast<LPARAM>(&invitation));
}

uint32_t CMasterWindow::GetOwnAddress() const {
  if (!m_connection) return 0;
  switch (GetAppProfile().GetInt("Firewall", "AccessMethod", 0)) {
    case 0: return m_connection->GetLocalAddress();
    // The profile stores a signed int; the cast keeps its bits, so -1 becomes 0xFFFFFFFF.
    case 2: return static_cast<uint32_t>(GetAppProfile().GetInt("Firewall", "ExternalIP", 0));
    default: return 0;
  }
}

// Configured ports count only with access method 2. With method 0, which = 1 gives 1976 whatever
// VideoInPort says. An index outside 0 to 2 gives 0.
uint32_t CMasterWindow::GetPort(int which) const {
  static const char* const kEntries[] = {"CCPort", "VideoInPort", "AudioInPort"};
  static const int kDefaults[] = {1972, 1976, 1977};
  if (which < 0 || which > 2) return 0;
  if (GetAppProfile().GetInt("Firewall", "AccessMethod", 0) == 2)
    return static_cast<uint32_t>(GetAppProfile().GetInt("Firewall", kEntries[which], kDefaults[which]));
  return static_cast<uint32_t>(kDefaults[which]);
}

void CMasterWindow::SetUnreadVideoMail(int count) {
  m_unreadVideoMail = count;
  if (count > 0) {
    // The text is set before the icon is shown, so it does not appear with an old count.
    m_tray.SetTip(("You have " + std::to_string(count) + " unread video message(s).").c_str());
    m_tray.Show(true);
  } else {
    m_tray.Show(false);
  }
}

void CMasterWindow::ShowTransferDialog(IFileTransferDialog* dialog) {
  if (HWND window = dialog->GetDialogWindow()) ::ShowWindow(window, SW_SHOW);
}

// The old dialog may be the one whose code led here, so it is only queued and a message is posted.
// It stays alive until ReleaseDroppedDialogs runs.
void CMasterWindow::ReplaceTransferDialog(size_t index, IFileTransferDialog* replacement) {
  IFileTransferDialog* old = m_transfers[index];
  m_transfers[index] = replacement;
  m_droppedTransfers.push_back(old);
  PostMessage(kReleaseDialogsMessage);
}

// Later entries move down by one, so indexes taken before this call are stale.
void CMasterWindow::DropTransferDialog(size_t index) {
  m_droppedTransfers.push_back(m_transfers[index]);
  m_transfers.erase(m_transfers.begin() + static_cast<ptrdiff_t>(index));
  PostMessage(kReleaseDialogsMessage);
}

void CMasterWindow::ReleaseDroppedDialogs() {
  std::vector<IFileTransferDialog*> dropped;
  // Swapping empties the member first: a dialog dropped while these are destroyed joins a fresh
  // list and does not disturb the loop.
  dropped.swap(m_droppedTransfers);
  for (IFileTransferDialog* dialog : dropped) dialog->DestroyDialog();
}

// Handles what a dialog reports about itself. A dialog not in m_transfers is ignored, and a null
// record means that the dialog is finished.
void CMasterWindow::RouteFileTransfer(IFileTransferDialog* dialog, MSG_FILE_TRANSFER_RECORD* record) {
  size_t index = 0;
  while (index < m_transfers.size() && m_transfers[index] != dialog) ++index;
  if (!dialog || index == m_transfers.size()) return;
  if (!record) {
    DropTransferDialog(index);
    return;
  }
  switch (record->localCommand) {
    case 1: {
      IFileTransferDialog* transfer =
          m_transferFactory ? m_transferFactory->CreateTransferFile(*this, *record, 0, *dialog) : nullptr;
      // When no transfer dialog can be made, the present one keeps its place.
      if (!transfer) return;
      ShowTransferDialog(transfer);
      ReplaceTransferDialog(index, transfer);
      break;
    }
    case 2:
      DropTransferDialog(index);
      break;
    default:
      if (HWND window = dialog->GetDialogWindow())
        ::SendMessageA(window, WM_SESSION_RECORD, reinterpret_cast<WPARAM>(record), 0);
      break;
  }
}

void CMasterWindow::RouteTransferFromServer(MSG_FILE_TRANSFER_RECORD* record) {
  // Only a new offer, state 0, is stopped here; records of later states from an ignored user are
  // still routed.
  if (record->state == 0 && IsIgnored(record->from)) {
    LogLine("File offer from ignored user " + std::to_string(record->from) + " dropped.");
    return;
  }
  // Built in the order of m_transfers, so the index in the decision is valid for both lists.
  std::vector<FT_DIALOG_STATE> states;
  for (IFileTransferDialog* dialog : m_transfers)
    states.push_back({dialog->GetTransferKind(), dialog->GetPeerId(), dialog->GetTransferId(), dialog->IsAccepted()});
  const FT_DECISION decision = ::RouteServerFileTransfer(states, record->from, record->transferId, record->state);
  switch (decision.route) {
    case FT_DELIVER:
      if (HWND window = m_transfers[decision.index]->GetDialogWindow())
        ::SendMessageA(window, WM_SESSION_RECORD, reinterpret_cast<WPARAM>(record), 0);
      break;
    case FT_REPLACE_WITH_RECEIVER: {
      IFileTransferDialog* offer = m_transfers[decision.index];
      IFileTransferDialog* transfer =
          m_transferFactory ? m_transferFactory->CreateTransferFile(*this, *record, 1, *offer) : nullptr;
      if (!transfer) break;
      ShowTransferDialog(transfer);
      // The replacement is registered before it gets the record, so if it reports back while
      // handling it, RouteFileTransfer finds it.
      ReplaceTransferDialog(decision.index, transfer);
      if (HWND window = transfer->GetDialogWindow())
        ::SendMessageA(window, WM_SESSION_RECORD, reinterpret_cast<WPARAM>(record), 0);
      break;
    }
    case FT_NEW_OFFER: {
      IFileTransferDialog* offer = m_transferFactory ? m_transferFactory->CreateIncomeFile(*this, *record) : nullptr;
      if (!offer) break;
      m_transfers.push_back(offer);
      ShowTransferDialog(offer);
      break;
    }
    case FT_DECLINE_OFFER: {
      // Too many offers open: the sender hears the refusal, the user sees nothing.
      MSG_FILE_TRANSFER_RECORD refusal{};
      refusal.type = MSG_FILE_TRANSFER;
      // Sender and receiver change places: an offer from 7 to 9 is refused by a record from 9 to
      // 7. The same transfer id lets the sender match it to the offer.
      refusal.from = record->to;
      refusal.to = record->from;
      refusal.state = kFileOfferRefused;
      refusal.size = record->size;
      refusal.transferId = record->transferId;
      SendRecord(refusal);
      LogLine("File offer " + std::to_string(record->transferId) + " from user " + std::to_string(record->from) +
              " declined: too many offers open.");
      break;
    }
    case FT_DROP:
      LogLine("File transfer record of no dialog dropped.");
      break;
  }
}

void CMasterWindow::SendFileToSelected() {
  if (!m_contactListView || !m_transferFactory) return;
  const ULONG_PTR key = m_contactListView->GetSelectedKey();
  // These keys are no contact addresses, so they must be ruled out before the cast below: 0 is no
  // selection, the other two are the caption rows.
  if (key == 0 || key == kOnlineCaptionKey || key == kOfflineCaptionKey) return;
  const auto* contact = reinterpret_cast<const CContactItem*>(key);
  // The two service accounts take no files.
  if (contact->details.userId == 1 || contact->details.userId == 2) return;
  IFileTransferDialog* dialog = m_transferFactory->CreateSendFile(*this, contact->details);
  if (!dialog) return;
  ShowTransferDialog(dialog);
  m_transfers.push_back(dialog);
}
