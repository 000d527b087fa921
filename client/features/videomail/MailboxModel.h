// The mailbox without its window: the four folder lists the server sent,
// the folder shown, the busy state of the window's one outstanding request,
// which replies it accepts, the flag changes it applies and sends, and the
// unread count. The window shows the rows the model reports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "videomail/VideoMailModel.h"

enum MAIL_FOLDER : int {
  MAIL_INBOX = 0,
  MAIL_SENT = 1,
  MAIL_DRAFT = 2,
  MAIL_DELETED = 3,
  MAIL_FOLDER_COUNT = 4,
};

enum MAILBOX_BUSY : int {
  MAILBOX_IDLE = 0,
  MAILBOX_LISTING_INBOX = 1,
  MAILBOX_LISTING_SENT = 2,
  MAILBOX_DELETING = 3,
  MAILBOX_LISTING_DRAFT = 4,
  MAILBOX_LISTING_DELETED = 5,
};

// What the window does for the model.
class IMailboxEvents {
 public:
  virtual ~IMailboxEvents() = default;
  // Queues a request with the master window: false when there is no connection.
  virtual bool SendRecord(const MSG_VIDEO_MAIL_RECORD& record) = 0;
  // A message appended to the folder shown, one removed from it (before it
  // is freed), one of any folder changed (its read flag).
  virtual void RowAppended(const VIDEOMSG_PROPS& message) = 0;
  virtual void RowRemoved(const VIDEOMSG_PROPS& message) = 0;
  virtual void RowChanged(const VIDEOMSG_PROPS& message) = 0;
  virtual void BusyChanged() = 0;
  // "Requested operation failed!"
  virtual void RequestFailed() = 0;
  virtual void ReportUnread(int count) = 0;
};

// The columns of a folder switch: the profile value to save the shown
// layout under (null: none), the first column's title and the profile value
// of the new folder's layout.
struct MAILBOX_COLUMNS {
  const char* saveAs;
  const char* firstColumn;
  const char* profileValue;
};
MAILBOX_COLUMNS ColumnsForSwitch(int currentFolder, int newFolder);
// The profile value the shown layout is saved under when the window closes
// (null: not saved).
const char* ColumnsToSaveAtClose(int folder);

class CMailboxModel {
 public:
  explicit CMailboxModel(IMailboxEvents& events) : m_events(events) {}

  int Folder() const { return m_folder; }
  int Busy() const { return m_busy; }
  const std::vector<std::unique_ptr<VIDEOMSG_PROPS>>& List(int folder) const { return m_lists[folder]; }
  // The peer of a row: the sender in "Inbox" and "Deleted", else the recipient.
  static bool ShowsSender(int folder) { return folder == MAIL_INBOX || folder == MAIL_DELETED; }

  // Makes the folder current and requests its list (its rows are gone).
  void ShowFolder(int folder);
  // Requests the current folder's list: false while busy or not queued.
  bool RequestList();
  void OnRecord(const MSG_VIDEO_MAIL_RECORD& record);
  // Asks the server to delete the messages (rows of the folder shown, in
  // list order): false while busy, without messages or when not queued.
  bool Delete(const std::vector<const VIDEOMSG_PROPS*>& messages);
  // The connection was lost: not busy, the "Inbox" and "Sent" lists freed
  // (the window has removed every row).
  void Disconnected();
  // The outstanding request got no answer in time: the model is idle again
  // and remembers it until the next request; a late answer to that request
  // is still taken.
  void TimedOut();
  bool HasTimedOut() const { return m_timedOut != MAILBOX_IDLE; }
  int UnreadCount() const;

  // The flag bit a deletion in the folder sets on a message with these flags.
  static uint8_t DeleteFlag(int folder, uint8_t flags);
  // Every request of the window class takes the next 16-bit number.
  static uint16_t NextSequence();

 private:
  void Add(int folder, const VIDEO_MAIL_ITEM& item);
  void Remove(int folder, const WIRE_GUID& uid);
  void ApplyFlags(const MSG_VIDEO_MAIL_RECORD& record);
  void SetBusy(int busy);
  bool Matches(const MSG_VIDEO_MAIL_RECORD& record) const;
  // The reply answers the outstanding request of that busy state, or the
  // one that timed out.
  bool Answers(const MSG_VIDEO_MAIL_RECORD& record, int busy) const;

  IMailboxEvents& m_events;
  int m_folder = -1;
  int m_busy = MAILBOX_IDLE;
  int m_timedOut = MAILBOX_IDLE;  // the busy state of the request that timed out
  uint16_t m_sequence = 0;  // the number of the window's latest request
  std::vector<std::unique_ptr<VIDEOMSG_PROPS>> m_lists[MAIL_FOLDER_COUNT];
};
