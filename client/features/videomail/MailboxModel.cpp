/*
 * Keeps one message list per folder and allows one request at a time. RequestList and Delete take
 * a new number, send the request and make the model busy; OnRecord ends that state when a reply
 * with the same number arrives. Records nobody asked for, such as new mail or flag changes, update
 * the lists without ending a request. After TimedOut the model is idle but still takes the late
 * reply until the next request starts. Each change to the shown rows is reported through the
 * events object, except when a whole list is cleared.
 */
#include "videomail/MailboxModel.h"

namespace {

// Per folder: the list request's subtype and the busy state while it runs.
struct FOLDER_REQUEST {
  uint16_t subtype;
  int busy;
};
// Indexed by folder number, so the rows must keep the order of MAIL_FOLDER. The busy values do not
// follow that order.
constexpr FOLDER_REQUEST kFolderRequests[MAIL_FOLDER_COUNT] = {
    {VMAIL_LIST_INBOX, MAILBOX_LISTING_INBOX},
    {VMAIL_LIST_SENT, MAILBOX_LISTING_SENT},
    {VMAIL_LIST_DRAFT, MAILBOX_LISTING_DRAFT},
    {VMAIL_LIST_DELETED, MAILBOX_LISTING_DELETED},
};

// The folder whose list reply a subtype is, or -1.
int FolderOfListReply(int subtype) {
  for (int folder = 0; folder < MAIL_FOLDER_COUNT; ++folder) {
    if (kFolderRequests[folder].subtype == subtype) return folder;
  }
  return -1;
}

// Shared by all models, so two of them do not wait on the same number. It wraps from 65535 to 0.
uint16_t g_sequence = 0;

}  // namespace

// Only "Inbox" and "Sent" save their layout; "Draft" and "Deleted" borrow one without changing it.
// Inbox to Draft saves "ColumnsRecv" and loads "ColumnsSent"; Draft to Inbox saves nothing.
MAILBOX_COLUMNS ColumnsForSwitch(int currentFolder, int newFolder) {
  if (newFolder == MAIL_SENT || newFolder == MAIL_DRAFT)
    return {currentFolder == MAIL_INBOX ? "ColumnsRecv" : nullptr, "To", "ColumnsSent"};
  return {currentFolder == MAIL_SENT ? "ColumnsSent" : nullptr, "From", "ColumnsRecv"};
}

const char* ColumnsToSaveAtClose(int folder) {
  return folder == MAIL_SENT ? "ColumnsSent" : folder == MAIL_INBOX ? "ColumnsRecv" : nullptr;
}

uint16_t CMailboxModel::NextSequence() { return ++g_sequence; }

uint8_t CMailboxModel::DeleteFlag(int folder, uint8_t flags) {
  switch (folder) {
    case MAIL_INBOX: return VMAIL_DELETED_INBOX;
    case MAIL_SENT: return VMAIL_DELETED_SENT;
    case MAIL_DRAFT: return VMAIL_DELETED_DRAFT;
    case MAIL_DELETED:
      // In "Deleted" the bit depends on where the message came from, and the inbox is tested first
      // if both flags are set. ApplyFlags takes either result as removal from this folder.
      if (flags & VMAIL_DELETED_INBOX) return VMAIL_DELETED_DELETED;
      if (flags & VMAIL_DELETED_SENT) return VMAIL_DELETED_DRAFT;
      return 0;
    default: return 0;
  }
}

void CMailboxModel::SetBusy(int busy) {
  m_busy = busy;
  m_events.BusyChanged();
}

bool CMailboxModel::Matches(const MSG_VIDEO_MAIL_RECORD& record) const {
  return static_cast<uint16_t>(record.requestNumber) == m_sequence;
}

bool CMailboxModel::Answers(const MSG_VIDEO_MAIL_RECORD& record, int busy) const {
  // The second case takes a late reply, but only while idle: a new request clears m_timedOut and
  // changes the number.
  return Matches(record) && (m_busy == busy || (m_busy == MAILBOX_IDLE && m_timedOut == busy));
}

void CMailboxModel::ShowFolder(int folder) {
  if (folder < 0 || folder >= MAIL_FOLDER_COUNT) return;
  m_folder = folder;
  RequestList();
}

bool CMailboxModel::RequestList() {
  if (m_busy != MAILBOX_IDLE || m_folder < 0) return false;
  m_timedOut = MAILBOX_IDLE;
  // Frees the messages without RowRemoved, so pointers to the old rows are invalid from here on.
  m_lists[m_folder].clear();
  m_sequence = NextSequence();
  MSG_VIDEO_MAIL_RECORD request{};
  request.type = MSG_VIDEO_MAIL;
  request.requestNumber = m_sequence;
  request.subtype = kFolderRequests[m_folder].subtype;
  // Set before sending and taken back on failure, so BusyChanged is reported only for a request
  // that was queued.
  m_busy = kFolderRequests[m_folder].busy;
  if (!m_events.SendRecord(request)) {
    m_busy = MAILBOX_IDLE;
    return false;
  }
  m_events.BusyChanged();
  return true;
}

void CMailboxModel::Add(int folder, const VIDEO_MAIL_ITEM& item) {
  if ((folder == MAIL_INBOX && (item.flags & VMAIL_DELETED_INBOX)) ||
      (folder == MAIL_SENT && (item.flags & VMAIL_DELETED_SENT)))
    return;
  // Each message has its own allocation, so its address stays valid while the list grows.
  m_lists[folder].push_back(std::make_unique<VIDEOMSG_PROPS>(PropsFromItem(item)));
  if (folder == m_folder) m_events.RowAppended(*m_lists[folder].back());
}

void CMailboxModel::Remove(int folder, const WIRE_GUID& uid) {
  auto& list = m_lists[folder];
  for (auto it = list.begin(); it != list.end();) {
    if (SameUid((*it)->uid, uid)) {
      // Reported before the erase, which frees the message. The loop goes on after a match, so
      // duplicates of the uid are removed too.
      if (folder == m_folder) m_events.RowRemoved(**it);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

void CMailboxModel::ApplyFlags(const MSG_VIDEO_MAIL_RECORD& record) {
  for (uint16_t i = 0; i < record.count && record.messages; ++i) {
    const VIDEO_MAIL_ITEM& item = record.messages[i];
    if (item.flags & VMAIL_DELETED_INBOX) Remove(MAIL_INBOX, item.uid);
    if (item.flags & VMAIL_DELETED_SENT) Remove(MAIL_SENT, item.uid);
    if (item.flags & VMAIL_DRAFT_GONE) Remove(MAIL_DRAFT, item.uid);
    if (item.flags & (VMAIL_DELETED_DRAFT | VMAIL_DELETED_DELETED)) Remove(MAIL_DELETED, item.uid);
    // Removals come first, so a message that is both deleted and read raises no RowChanged for a
    // row already gone.
    if (!(item.flags & VMAIL_READ)) continue;
    for (auto& list : m_lists) {
      for (auto& message : list) {
        if (!SameUid(message->uid, item.uid) || (message->flags & VMAIL_READ)) continue;
        message->flags |= VMAIL_READ;
        m_events.RowChanged(*message);
      }
    }
  }
}

void CMailboxModel::OnRecord(const MSG_VIDEO_MAIL_RECORD& record) {
  const bool ok = !(record.subtype & VMAIL_FAILED_BIT);
  const int operation = record.subtype & VMAIL_SUBTYPE_MASK;
  const bool hasItem = record.count > 0 && record.messages;
  switch (operation) {
    case VMAIL_LIST_INBOX:
    case VMAIL_LIST_SENT:
    case VMAIL_LIST_DRAFT:
    case VMAIL_LIST_DELETED: {
      const int folder = FolderOfListReply(operation);
      // A reply for a folder no longer shown, or with an older number, is dropped whole.
      if (m_folder != folder || !Answers(record, kFolderRequests[folder].busy)) return;
      for (uint16_t i = 0; i < record.count && record.messages; ++i) Add(folder, record.messages[i]);
      // Cleared before SetBusy, so HasTimedOut is already false when BusyChanged is handled.
      m_timedOut = MAILBOX_IDLE;
      SetBusy(MAILBOX_IDLE);
      if (!ok) m_events.RequestFailed();
      if (folder == MAIL_INBOX) m_events.ReportUnread(UnreadCount());
      break;
    }
    case VMAIL_REGISTER:
      // Skipped while "Sent" is being listed, as the list reply may bring the same message.
      if (ok && hasItem && m_busy != MAILBOX_LISTING_SENT) Add(MAIL_SENT, record.messages[0]);
      break;
    case VMAIL_ADDED:
      if (hasItem && m_busy != MAILBOX_LISTING_INBOX) Add(MAIL_INBOX, record.messages[0]);
      break;
    case VMAIL_CHANGE_FLAGS:
      // Applied whatever request the record belongs to; only a matching number ends the deletion.
      if (ok) ApplyFlags(record);
      if (Answers(record, MAILBOX_DELETING)) {
        m_timedOut = MAILBOX_IDLE;
        SetBusy(MAILBOX_IDLE);
        if (!ok) m_events.RequestFailed();
      }
      m_events.ReportUnread(UnreadCount());
      break;
    default:
      break;
  }
}

bool CMailboxModel::Delete(const std::vector<const VIDEOMSG_PROPS*>& messages) {
  if (m_busy != MAILBOX_IDLE || messages.empty() || m_folder < 0) return false;
  m_timedOut = MAILBOX_IDLE;
  std::vector<VIDEO_MAIL_ITEM> items(messages.size());
  for (size_t i = 0; i < messages.size(); ++i) {
    items[i] = VIDEO_MAIL_ITEM{};
    items[i].uid = messages[i]->uid;
    items[i].attribute = messages[i]->attribute;
    items[i].flags = DeleteFlag(m_folder, messages[i]->flags);
  }
  m_sequence = NextSequence();
  MSG_VIDEO_MAIL_RECORD request{};
  request.type = MSG_VIDEO_MAIL;
  request.requestNumber = m_sequence;
  request.subtype = VMAIL_CHANGE_FLAGS;
  request.count = static_cast<uint16_t>(items.size());
  // Points into the local vector, so the items are valid only until Delete returns.
  request.messages = items.data();
  // The rows stay for now; they go when the server's reply passes through ApplyFlags.
  if (!m_events.SendRecord(request)) return false;
  SetBusy(MAILBOX_DELETING);
  return true;
}

void CMailboxModel::Disconnected() {
  m_busy = MAILBOX_IDLE;
  m_timedOut = MAILBOX_IDLE;
  m_lists[MAIL_INBOX].clear();
  m_lists[MAIL_SENT].clear();
  m_events.BusyChanged();
}

void CMailboxModel::TimedOut() {
  if (m_busy == MAILBOX_IDLE) return;
  // Must be copied before SetBusy overwrites m_busy.
  m_timedOut = m_busy;
  SetBusy(MAILBOX_IDLE);
}

int CMailboxModel::UnreadCount() const {
  int unread = 0;
  for (const auto& message : m_lists[MAIL_INBOX]) unread += !(message->flags & VMAIL_READ);
  return unread;
}
