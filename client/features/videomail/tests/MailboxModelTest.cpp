// The mailbox model: which replies it takes in which state, what it hides,
// the flags its deletions send, the unread count and the column layouts.
#include "videomail/MailboxModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ids differ in data1 alone, which is why the tests compare and record data1 for a whole uid. The
// fixed last byte keeps even Uid(0) from being all zeros.
WIRE_GUID Uid(uint32_t n) {
  WIRE_GUID uid{};
  uid.data1 = n;
  uid.data4[7] = 0x5A;
  return uid;
}

// The attribute follows the number, so Item(2) carries 102. A test can then tell whether a request
// pairs an attribute with the right uid.
VIDEO_MAIL_ITEM Item(uint32_t n, uint8_t flags = 0) {
  VIDEO_MAIL_ITEM item{};
  item.from = 57;
  item.to = 12;
  item.uid = Uid(n);
  item.attribute = 100 + n;
  item.flags = flags;
  return item;
}

// A record together with the items it points to. The record's pointer leads into this object's own
// vector, so the Reply has to live until OnRecord returns. A temporary in the call does that; the
// record of a copied Reply would still point into the source's items.
struct Reply {
  std::vector<VIDEO_MAIL_ITEM> items;
  MSG_VIDEO_MAIL_RECORD record{};
  // The body reads the member, not the parameter, because list has been moved from by then.
  Reply(uint16_t subtype, uint32_t requestNumber, std::vector<VIDEO_MAIL_ITEM> list) : items(std::move(list)) {
    record.type = MSG_VIDEO_MAIL;
    record.requestNumber = requestNumber;
    record.subtype = subtype;
    record.count = static_cast<uint16_t>(items.size());
    // data() of an empty vector may or may not be null, so null is set outright. The test with a
    // count but no items relies on it.
    record.messages = items.empty() ? nullptr : items.data();
  }
};

// Stands in for the window and the connection. It logs what the model sends and reports, and keeps
// rows as a list view would, so a test can compare the rows on show with the model's own list.
class Events : public IMailboxEvents {
 public:
  // The items are copied during the call because the record merely points to them and that memory
  // belongs to the caller. Later checks therefore read sentItems and leave the messages pointer in
  // sent alone. A refused request is logged too, so sent.back() may be one that was not queued.
  bool SendRecord(const MSG_VIDEO_MAIL_RECORD& record) override {
    sent.push_back(record);
    sentItems.emplace_back(record.messages, record.messages + record.count);
    return queue;
  }
  void RowAppended(const VIDEOMSG_PROPS& message) override { rows.push_back(message.uid.data1); }
  // Takes out the first row with this id and returns at once, since erase makes the iterator
  // invalid. An id without a row changes nothing.
  void RowRemoved(const VIDEOMSG_PROPS& message) override {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      if (*it == message.uid.data1) {
        rows.erase(it);
        return;
      }
    }
  }
  void RowChanged(const VIDEOMSG_PROPS& message) override { changed.push_back(message.uid.data1); }
  void BusyChanged() override { ++busyChanges; }
  void RequestFailed() override { ++failures; }
  void ReportUnread(int count) override { unread.push_back(count); }

  // What SendRecord answers. False plays a request that could not be queued.
  bool queue = true;
  std::vector<MSG_VIDEO_MAIL_RECORD> sent;
  // Runs parallel to sent: entry i holds the items of request i.
  std::vector<std::vector<VIDEO_MAIL_ITEM>> sentItems;
  std::vector<uint32_t> rows, changed;
  std::vector<int> unread;
  int busyChanges = 0, failures = 0;
};

// The model keeps reporting to events, so events is declared first: it is built before the model
// and destroyed after it.
class MailboxModelTest : public testing::Test {
 protected:
  // The model showing the folder with its list delivered.
  void Show(int folder, std::vector<VIDEO_MAIL_ITEM> items = {}) {
    // The answer repeats the subtype and number of the request just sent, without which the model
    // would not take it. The reference into sent is read before OnRecord starts, so a request sent
    // from there could not spoil it.
    model.ShowFolder(folder);
    const MSG_VIDEO_MAIL_RECORD& request = events.sent.back();
    model.OnRecord(Reply(request.subtype, request.requestNumber, std::move(items)).record);
  }
  uint32_t LastNumber() const { return events.sent.back().requestNumber; }

  Events events;
  CMailboxModel model{events};
};

TEST_F(MailboxModelTest, RequestsTakeTheNextNumberAndANotQueuedRequestLeavesTheWindowIdle) {
  // Both tables are indexed by folder. The busy values skip 3, which stands for a deletion in
  // progress.
  const uint16_t subtypes[] = {1, 2, 6, 7};
  const int busy[] = {1, 2, 4, 5};
  for (int folder = 0; folder < MAIL_FOLDER_COUNT; ++folder) {
    model.ShowFolder(folder);
    EXPECT_EQ(events.sent.back().subtype, subtypes[folder]);
    EXPECT_EQ(events.sent.back().count, 0);
    EXPECT_EQ(model.Busy(), busy[folder]);
    if (folder > 0) {
      // The cast makes the step count modulo 65536, so going from 65535 to 0 is also a step of 1.
      // The index folder - 1 fits because one pass logs one request; the refused RequestList below
      // must not reach SendRecord or the entries would shift.
      EXPECT_EQ(static_cast<uint16_t>(LastNumber() - events.sent[folder - 1].requestNumber), 1);
    }
    EXPECT_FALSE(model.RequestList());  // one request at a time
    model.OnRecord(Reply(subtypes[folder], LastNumber(), {}).record);
    EXPECT_EQ(model.Busy(), MAILBOX_IDLE);
  }
  // With the request refused no answer can come, so the model has to fall back to idle by itself
  // or it would turn down later requests.
  events.queue = false;
  EXPECT_FALSE(model.RequestList());
  EXPECT_EQ(model.Busy(), MAILBOX_IDLE);
}

// Replies by subtype, the window's state and the number they carry.
TEST_F(MailboxModelTest, RepliesAreTakenOnlyInTheirStateWithTheLatestNumber) {
  // DeletingInbox differs from the others in that the Inbox already holds message 7 and a deletion
  // of it is waiting for its reply.
  enum Setup { ListingInbox, ListingSent, IdleInbox, IdleSent, DeletingInbox };
  struct Case {
    const char* name;
    Setup setup;
    uint16_t subtype;
    // False sends the reply with the last request's number plus one.
    bool sameNumber;
    size_t rowsAfter;   // rows of the shown folder
    int busyAfter;
    int failures;
  };
  // Subtypes with 0x80 added are failures. List replies need both the matching state and the
  // number; registrations and new messages are taken under another number, but not while their
  // folder is being listed. For "new message while deleting", message 1 joins message 7, giving 2
  // rows, and the state stays 3. "Flag reply, other number" removes row 7 yet leaves the deletion
  // waiting, as the number is not its own.
  const Case cases[] = {
      {"inbox list", ListingInbox, 1, true, 1, 0, 0},
      {"inbox list, other number", ListingInbox, 1, false, 0, 1, 0},
      {"inbox list while listing Sent", ListingSent, 1, true, 0, 2, 0},
      {"inbox list, failed", ListingInbox, 0x81, true, 1, 0, 1},
      {"sent list", ListingSent, 2, true, 1, 0, 0},
      {"sent list while idle", IdleSent, 2, true, 0, 0, 0},
      {"draft list in Sent", ListingSent, 6, true, 0, 2, 0},
      {"registered while Sent is listed", ListingSent, 3, false, 0, 2, 0},
      {"registered", IdleSent, 3, false, 1, 0, 0},
      {"registration failed", IdleSent, 0x83, false, 0, 0, 0},
      {"new message while Inbox is listed", ListingInbox, 4, false, 0, 1, 0},
      {"new message", IdleInbox, 4, false, 1, 0, 0},
      {"new message while deleting", DeletingInbox, 4, false, 2, 3, 0},
      {"flag reply to the deletion", DeletingInbox, 5, true, 0, 0, 0},
      {"flag reply, other number", DeletingInbox, 5, false, 0, 3, 0},
      {"flag reply failed", DeletingInbox, 0x85, true, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // A fresh pair for each case, so rows and failures count from zero.
    Events e;
    CMailboxModel m(e);
    const bool sent = c.setup == ListingSent || c.setup == IdleSent;
    m.ShowFolder(sent ? MAIL_SENT : MAIL_INBOX);
    // An empty list reply ends the first request. The deleting setup needs this as well, because a
    // busy model refuses to delete.
    if (c.setup != ListingInbox && c.setup != ListingSent)
      m.OnRecord(Reply(sent ? 2 : 1, e.sent.back().requestNumber, {}).record);
    if (c.setup == DeletingInbox) {
      // Message 7 arrives as a new message under number 0, which the idle Inbox accepts. Delete
      // then sends the request whose number is used below.
      m.OnRecord(Reply(4, 0, {Item(7)}).record);
      ASSERT_TRUE(m.Delete({m.List(MAIL_INBOX)[0].get()}));
    }
    // Read after the setup, so in the deleting cases this is the deletion's number and not the
    // listing's.
    const uint32_t number = e.sent.back().requestNumber + (c.sameNumber ? 0 : 1);
    // The remainder drops the failure bit: 0x85 % 0x40 is 5, just like 5 itself. Flag replies thus
    // name message 7 as deleted, while the other replies bring the new message 1.
    VIDEO_MAIL_ITEM item = Item(1, c.subtype % 0x40 == 5 ? VMAIL_DELETED_INBOX : 0);
    item.uid = c.subtype % 0x40 == 5 ? Uid(7) : Uid(1);
    m.OnRecord(Reply(c.subtype, number, {item}).record);
    EXPECT_EQ(e.rows.size(), c.rowsAfter) << c.name;
    EXPECT_EQ(m.Busy(), c.busyAfter) << c.name;
    EXPECT_EQ(e.failures, c.failures) << c.name;
  }
}

TEST_F(MailboxModelTest, ListsHideWhatTheirFolderDeletedAndRepliesWithoutItemsAddNothing) {
  struct Case {
    int folder;
    uint8_t flags;
    bool shown;
  };
  // A folder heeds its own deletion flag: a message deleted from Sent still shows in the Inbox,
  // and the other way round. Draft and Deleted show what the server lists, even with every flag
  // bit set.
  const Case cases[] = {
      {MAIL_INBOX, 0, true},    {MAIL_INBOX, VMAIL_DELETED_INBOX, false}, {MAIL_INBOX, VMAIL_DELETED_SENT, true},
      {MAIL_SENT, 0, true},     {MAIL_SENT, VMAIL_DELETED_SENT, false},   {MAIL_SENT, VMAIL_DELETED_INBOX, true},
      {MAIL_DRAFT, 0xFF, true}, {MAIL_DELETED, 0xFF, true},
  };
  for (const Case& c : cases) {
    Events e;
    CMailboxModel m(e);
    m.ShowFolder(c.folder);
    m.OnRecord(Reply(e.sent.back().subtype, e.sent.back().requestNumber, {Item(1, c.flags)}).record);
    EXPECT_EQ(e.rows.size(), c.shown ? 1u : 0u) << c.folder << " flags " << int(c.flags);
    EXPECT_EQ(m.List(c.folder).size(), c.shown ? 1u : 0u);
  }
  Show(MAIL_INBOX);
  // Copying the record out of the temporary is sound here because an empty Reply holds a null
  // pointer, so nothing is left dangling. The model must go by that null and not by the count of
  // 3.
  MSG_VIDEO_MAIL_RECORD empty = Reply(4, 0, {}).record;
  empty.count = 3;  // a count without items
  model.OnRecord(empty);
  EXPECT_TRUE(events.rows.empty());
}

TEST_F(MailboxModelTest, DeletionSendsEachMessagesFolderFlagWithItsUidAndAttribute) {
  struct Case {
    int folder;
    uint8_t flags;
    uint8_t sent;
  };
  // In Deleted the result depends on the message's own flags: 0x04 gives 0x08 and 0x01 gives 0x02.
  // With both set (0x05) the 0x04 decides, and with neither there is no flag to send, hence 0.
  const Case cases[] = {
      {MAIL_INBOX, 0, 0x04},   {MAIL_SENT, 0, 0x01},    {MAIL_DRAFT, 0x10, 0x02},  {MAIL_DELETED, 0x04, 0x08},
      {MAIL_DELETED, 0x05, 0x08}, {MAIL_DELETED, 0x01, 0x02}, {MAIL_DELETED, 0x00, 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(CMailboxModel::DeleteFlag(c.folder, c.flags), c.sent) << c.folder;

  Show(MAIL_DELETED, {Item(1, 0x04), Item(2, 0x01)});
  const auto& list = model.List(MAIL_DELETED);
  // The refused deletion must leave nothing behind: the same two messages are deleted again right
  // after, through pointers that are still in the list.
  events.queue = false;
  EXPECT_FALSE(model.Delete({list[1].get(), list[0].get()}));
  EXPECT_EQ(model.Busy(), MAILBOX_IDLE);
  events.queue = true;
  // Passed in reverse on purpose: the items must follow the caller's order, so message 2 comes
  // first with flag 0x02 and message 1 second with 0x08.
  ASSERT_TRUE(model.Delete({list[1].get(), list[0].get()}));
  EXPECT_EQ(model.Busy(), MAILBOX_DELETING);
  EXPECT_EQ(events.sent.back().subtype, VMAIL_CHANGE_FLAGS);
  const std::vector<VIDEO_MAIL_ITEM>& items = events.sentItems.back();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].uid.data1, 2u);
  EXPECT_EQ(items[0].attribute, 102u);
  EXPECT_EQ(items[0].flags, 0x02);
  // The listed message has 57 here. A deletion fills in uid, attribute and flags and leaves the
  // sender at zero.
  EXPECT_EQ(items[0].from, 0u);
  EXPECT_EQ(items[1].uid.data1, 1u);
  EXPECT_EQ(items[1].flags, 0x08);
  EXPECT_EQ(events.rows.size(), 2u);  // the rows stay until the reply
  EXPECT_FALSE(model.Delete({list[0].get()}));  // busy
  // An empty selection is tried on a new, idle model, since the shared one is busy and would
  // refuse for that reason.
  EXPECT_FALSE(CMailboxModel(events).Delete({}));
}

TEST_F(MailboxModelTest, FlagRepliesRemoveFromTheirFoldersMarkReadAndReportTheUnreadCount) {
  Show(MAIL_INBOX, {Item(1), Item(2, VMAIL_READ), Item(3), Item(4, VMAIL_DELETED_INBOX)});
  ASSERT_FALSE(events.unread.empty());
  EXPECT_EQ(events.unread.back(), 2);  // 1 and 3; 4 is hidden
  EXPECT_EQ(events.rows, (std::vector<uint32_t>{1, 2, 3}));

  // Another window's flag change: applied, whatever its number.
  model.OnRecord(Reply(5, 999, {Item(1, VMAIL_READ), Item(2, VMAIL_READ)}).record);
  EXPECT_EQ(events.changed, std::vector<uint32_t>{1});  // 2 was read already
  EXPECT_EQ(events.unread.back(), 1);
  // Message 3 was the last unread one, so its removal takes the count from 1 to 0.
  model.OnRecord(Reply(5, 999, {Item(3, VMAIL_DELETED_INBOX | VMAIL_READ)}).record);
  EXPECT_EQ(events.rows, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(events.unread.back(), 0);
  // A failed flag reply changes nothing.
  model.OnRecord(Reply(0x85, 999, {Item(1, VMAIL_DELETED_INBOX)}).record);
  EXPECT_EQ(events.rows.size(), 2u);

  struct Case {
    int folder;
    uint8_t flags;
    bool removed;
  };
  // A flag that empties one folder leaves the others alone: 0x01 removes from Sent but not from
  // Deleted, where 0x02 and 0x08 do, the two flags a deletion there sends.
  const Case cases[] = {
      {MAIL_SENT, 0x01, true},     {MAIL_SENT, 0x04, false},   {MAIL_DRAFT, 0x20, true}, {MAIL_DRAFT, 0x02, false},
      {MAIL_DELETED, 0x02, true},  {MAIL_DELETED, 0x08, true}, {MAIL_DELETED, 0x01, false},
  };
  for (const Case& c : cases) {
    Events e;
    CMailboxModel m(e);
    m.ShowFolder(c.folder);
    m.OnRecord(Reply(e.sent.back().subtype, e.sent.back().requestNumber, {Item(1)}).record);
    m.OnRecord(Reply(5, 0, {Item(1, c.flags)}).record);
    EXPECT_EQ(m.List(c.folder).empty(), c.removed) << c.folder << " flags " << int(c.flags);
    EXPECT_EQ(e.rows.empty(), c.removed);
  }
}

TEST_F(MailboxModelTest, ALostConnectionEndsTheRequestAndFreesInboxAndSent) {
  Show(MAIL_INBOX, {Item(1)});
  model.ShowFolder(MAIL_SENT);
  model.OnRecord(Reply(2, LastNumber(), {Item(2)}).record);
  model.ShowFolder(MAIL_DRAFT);
  model.OnRecord(Reply(6, LastNumber(), {Item(3)}).record);
  // Going back to the Inbox asks for its list again although it holds a message. This leaves a
  // request open for the lost connection to end.
  model.ShowFolder(MAIL_INBOX);
  EXPECT_EQ(model.Busy(), MAILBOX_LISTING_INBOX);
  model.Disconnected();
  EXPECT_EQ(model.Busy(), MAILBOX_IDLE);
  EXPECT_TRUE(model.List(MAIL_INBOX).empty());
  EXPECT_TRUE(model.List(MAIL_SENT).empty());
  // Drafts outlive the disconnection, unlike the two folders above.
  EXPECT_EQ(model.List(MAIL_DRAFT).size(), 1u);
}

TEST_F(MailboxModelTest, AnUnansweredRequestTimesOutToIdleAndItsLateAnswerIsStillTaken) {
  model.TimedOut();  // idle: nothing to end
  EXPECT_FALSE(model.HasTimedOut());

  model.ShowFolder(MAIL_INBOX);
  // Kept now, as later requests change what LastNumber returns.
  const uint32_t listing = LastNumber();
  model.TimedOut();
  EXPECT_EQ(model.Busy(), MAILBOX_IDLE);
  EXPECT_TRUE(model.HasTimedOut());
  // Being idle is not enough: the late answer is known by its number.
  model.OnRecord(Reply(1, listing + 1, {Item(1)}).record);  // not the request's answer
  EXPECT_TRUE(events.rows.empty());
  model.OnRecord(Reply(1, listing, {Item(1)}).record);
  EXPECT_EQ(events.rows, std::vector<uint32_t>{1});
  EXPECT_FALSE(model.HasTimedOut());
  model.OnRecord(Reply(1, listing, {Item(2)}).record);  // answered once
  EXPECT_EQ(events.rows.size(), 1u);

  ASSERT_TRUE(model.Delete({model.List(MAIL_INBOX)[0].get()}));
  model.TimedOut();
  EXPECT_EQ(model.Busy(), MAILBOX_IDLE);
  // One timed-out request is remembered at a time, so this listing drops the deletion from memory
  // and clears the time-out mark.
  ASSERT_TRUE(model.RequestList());  // a new request forgets the old one
  EXPECT_FALSE(model.HasTimedOut());
  model.TimedOut();
  // The listing took the number after the deletion's, so the deletion's is one less. Its failure
  // goes unreported, and the mark stays because it belongs to the listing.
  model.OnRecord(Reply(0x85, LastNumber() - 1, {}).record);  // the deletion's late answer
  EXPECT_EQ(events.failures, 0);
  EXPECT_TRUE(model.HasTimedOut());
  model.Disconnected();
  EXPECT_FALSE(model.HasTimedOut());
}

TEST(MailboxColumnsTest, SwitchingSavesTheShownLayoutAndLoadsTheNewFoldersOne) {
  struct Case {
    // A from of -1 means that no folder was shown before, so there is no layout to save.
    int from, to;
    const char* saveAs;
    const char* firstColumn;
    const char* load;
  };
  // Draft borrows the layout of Sent, and Deleted that of the Inbox, but neither saves on leaving.
  // Going from Draft to Sent therefore loads "ColumnsSent" as it was last saved, without widths
  // changed in Draft.
  const Case cases[] = {
      {-1, MAIL_INBOX, nullptr, "From", "ColumnsRecv"},
      {MAIL_INBOX, MAIL_DRAFT, "ColumnsRecv", "To", "ColumnsSent"},
      {MAIL_INBOX, MAIL_SENT, "ColumnsRecv", "To", "ColumnsSent"},
      {MAIL_SENT, MAIL_INBOX, "ColumnsSent", "From", "ColumnsRecv"},
      {MAIL_SENT, MAIL_DELETED, "ColumnsSent", "From", "ColumnsRecv"},
      {MAIL_DRAFT, MAIL_SENT, nullptr, "To", "ColumnsSent"},
      {MAIL_DELETED, MAIL_INBOX, nullptr, "From", "ColumnsRecv"},
  };
  for (const Case& c : cases) {
    const MAILBOX_COLUMNS columns = ColumnsForSwitch(c.from, c.to);
    // EXPECT_STREQ takes null pointers: two nulls are equal, and null differs from any string,
    // even an empty one.
    EXPECT_STREQ(columns.saveAs, c.saveAs) << c.from << " to " << c.to;
    EXPECT_STREQ(columns.firstColumn, c.firstColumn);
    EXPECT_STREQ(columns.profileValue, c.load);
  }
  EXPECT_STREQ(ColumnsToSaveAtClose(MAIL_INBOX), "ColumnsRecv");
  EXPECT_STREQ(ColumnsToSaveAtClose(MAIL_SENT), "ColumnsSent");
  EXPECT_EQ(ColumnsToSaveAtClose(MAIL_DRAFT), nullptr);
  EXPECT_EQ(ColumnsToSaveAtClose(MAIL_DELETED), nullptr);
}

}  // namespace
