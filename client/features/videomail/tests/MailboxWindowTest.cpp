// The mailbox window under Wine with a stand-in master window: its requests,
// rows, buttons, deletions, column layouts and connection changes.
#include "VideoMailFakes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "session/ClientHelpers.h"
#include "videomail/VideoMailIds.h"
#include "videomail/VideoMailUid.h"
#include "videomail/VideoMailWindows.h"
#include "videomail/VideoMessageFrame.h"

using sessiontest::PumpFor;
using sessiontest::PumpUntil;
using vmailtest::MAIL_RECORD;
using vmailtest::TestMessage;

namespace {

class MailboxWindowTest : public vmailtest::VideoMailWindowTest {
 protected:
  // A failed assertion here keeps the test body from running, so the tests use frame without
  // checking it.
  void SetUp() override {
    VideoMailWindowTest::SetUp();
    frame = static_cast<CVideoMessageFrame*>(OpenWindow(&CreateMailboxWindow, CHILD_VMAIL));
    ASSERT_NE(frame, nullptr);
    ::ShowWindow(window, SW_SHOW);
  }

  // The server answers the window's last request with these messages.
  void Answer(std::vector<VIDEOMSG_PROPS> messages, uint16_t bits = 0) {
    // Repeats the subtype and number of the newest request, so calling it after a time-out yields
    // a late answer. The bits are merged into the subtype; VMAIL_FAILED_BIT turns the answer into
    // a failure. At least one request must have been sent.
    const vmailtest::SENT_MAIL& request = master.sent.back();
    MAIL_RECORD reply(static_cast<uint16_t>(request.subtype | bits), request.requestNumber, messages);
    Deliver(reply);
  }
  // SendMessage returns after the window has handled the record, so a local record is enough and
  // checks can follow at once.
  void Deliver(MAIL_RECORD& record) { ::SendMessageA(window, WM_SESSION_RECORD, record.Param(), 0); }
  void SelectFolder(int folder) {
    // SetCurSel does not notify the parent, so the change message a user's choice would cause is
    // sent by hand.
    frame->View()->m_folders.SetCurSel(folder);
    frame->View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VMAIL_FOLDER, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(frame->View()->m_folders.m_hWnd));
  }
  mfc::CFlatListCtrl& List() { return frame->View()->m_list; }
  std::string Cell(int row, int column) { return static_cast<LPCTSTR>(List().GetItemText(row, column)); }
  void Select(std::initializer_list<int> rows) {
    // Row -1 addresses every row. Clearing first makes the given rows the whole selection; an
    // empty list selects nothing.
    List().SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : rows) List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  // The buttons are children of the toolbar, not of the window, hence the two lookups.
  HWND Button(UINT id) { return ::GetDlgItem(::GetDlgItem(window, AFX_IDW_TOOLBAR), static_cast<int>(id)); }
  bool Enabled(UINT id) { return ::IsWindowEnabled(Button(id)) != FALSE; }
  // Sends the command past the button, so it arrives even when the button is disabled. This also
  // tests that the command itself is refused.
  void Press(UINT id) { ::SendMessageA(window, WM_COMMAND, id, 0); }
  // Image 0 marks an unread message and 1 a read one.
  int RowImage(int row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    List().GetItem(&item);
    return item.iImage;
  }
  std::string Status() { return static_cast<LPCTSTR>(frame->GetStatusText()); }
  // A missing entry reads as an empty string.
  std::string Profile(const char* entry) {
    return static_cast<LPCTSTR>(AfxGetApp()->GetProfileString("VideoMsg", entry, ""));
  }

  CVideoMessageFrame* frame = nullptr;
};

TEST_F(MailboxWindowTest, InboxIsListedWithNamesHiddenDeletionsAndTheUnreadCount) {
  EXPECT_EQ(Title(), "Your Video Messages");
  ASSERT_EQ(master.sent.size(), 1u);
  EXPECT_EQ(master.sent[0].subtype, VMAIL_LIST_INBOX);
  EXPECT_EQ(Status(), "Checking...");
  // No other folder can be chosen while a list is awaited, but writing a new message needs no
  // list.
  EXPECT_FALSE(::IsWindowEnabled(frame->View()->m_folders.m_hWnd));
  EXPECT_TRUE(Enabled(ID_VMAIL_NEW));

  // User 90 has no known name yet, so the row shows "New User" until the user record arrives. With
  // this message read and the next one hidden, the three give two rows and an unread count of 1.
  VIDEOMSG_PROPS unknown = TestMessage(2, 90, 12, "From a stranger");
  unknown.flags = VMAIL_READ;
  VIDEOMSG_PROPS deleted = TestMessage(3, 57, 12, "Deleted");
  deleted.flags = VMAIL_DELETED_INBOX;
  Answer({TestMessage(1, 57, 12, "Hello"), unknown, deleted});
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(Cell(0, 0), "bob");
  EXPECT_EQ(Cell(0, 1), "Hello");
  EXPECT_FALSE(Cell(0, 2).empty());
  EXPECT_EQ(Cell(1, 0), "New User");
  EXPECT_EQ(RowImage(0), 0);  // unread
  EXPECT_EQ(RowImage(1), 1);
  EXPECT_EQ(ImageList_GetImageCount(ListView_GetImageList(List().m_hWnd, LVSIL_SMALL)), 2);  // both icons loaded
  ASSERT_FALSE(master.unread.empty());
  EXPECT_EQ(master.unread.back(), 1);
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(::IsWindowEnabled(frame->View()->m_folders.m_hWnd));

  // The user record renames the sender's rows; end replies do not.
  USER_DETAILS stranger(90);
  stranger.displayName = "carol";
  ::SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&stranger), 3);
  EXPECT_EQ(Cell(1, 0), "New User");
  ::SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&stranger), 1);
  EXPECT_EQ(Cell(1, 0), "carol");

  // Read elsewhere: the row turns read and the count falls.
  MAIL_RECORD read(VMAIL_CHANGE_FLAGS, 999, {TestMessage(1, 57, 12, "")});
  read.items[0].flags = VMAIL_READ;
  Deliver(read);
  EXPECT_EQ(RowImage(0), 1);
  EXPECT_EQ(master.unread.back(), 0);

  // A new message while idle is appended; a failed list reply is reported.
  MAIL_RECORD added(VMAIL_ADDED, 0, {TestMessage(4, 57, 12, "New one")});
  Deliver(added);
  EXPECT_EQ(List().GetItemCount(), 3);
  SelectFolder(MAIL_INBOX);  // the shown folder: nothing happens
  EXPECT_EQ(master.sent.size(), 1u);
  ::SendMessageA(window, WM_SESSION_STATE, 8, SESSION_DISCONNECTED);
  ::SendMessageA(window, WM_SESSION_STATE, 8, SESSION_CONNECTED);
  // Reconnecting lists the folder again by itself. The answer below carries this second request's
  // number and therefore counts as its failure.
  ASSERT_EQ(master.sent.size(), 2u);
  Answer({}, VMAIL_FAILED_BIT);
  ASSERT_EQ(presenter.alerts.size(), 1u);
  EXPECT_EQ(presenter.alerts[0].text, L"Requested operation failed!");
}

TEST_F(MailboxWindowTest, FoldersSwitchTheirColumnLayoutsAndPeers) {
  // Written before the switch, since the layout is read when the folder changes. The entry starts
  // with the number of columns and their widths: 3 columns of 40, 50 and 60.
  AfxGetApp()->WriteProfileString("VideoMsg", "ColumnsSent", "3 40 50 60 0 1 2");
  Answer({});
  List().SetColumnWidth(0, 77);
  SelectFolder(MAIL_DRAFT);
  // rfind with position 0 tests for a prefix. The new width 77 must be stored on leaving the
  // Inbox, before Draft's columns replace it.
  EXPECT_EQ(Profile("ColumnsRecv").rfind("3 77 ", 0), 0u);
  ASSERT_EQ(master.sent.size(), 2u);
  EXPECT_EQ(master.sent[1].subtype, VMAIL_LIST_DRAFT);
  LVCOLUMN column{};
  char title[32] = {};
  column.mask = LVCF_TEXT;
  column.pszText = title;
  column.cchTextMax = sizeof title;
  List().GetColumn(0, &column);
  EXPECT_STREQ(title, "To");
  EXPECT_EQ(List().GetColumnWidth(0), 40);
  EXPECT_EQ(List().GetColumnWidth(2), 60);

  // The open request has to be answered first, because the model takes one request at a time.
  Answer({});
  SelectFolder(MAIL_SENT);
  // A recipient number of 0 goes with a mail address, which is shown in place of a user name.
  VIDEOMSG_PROPS byMail = TestMessage(5, 12, 0, "To a mailbox");
  byMail.address = "x@y.test";
  Answer({byMail, TestMessage(6, 12, 57, "To bob")});
  EXPECT_EQ(Cell(0, 0), "x@y.test");
  EXPECT_EQ(Cell(1, 0), "bob");
  Select({1});
  EXPECT_FALSE(Enabled(ID_VMAIL_REPLY));  // only in "Inbox"
  EXPECT_TRUE(Enabled(ID_VMAIL_FORWARD));
  List().SetColumnWidth(1, 99);
  ::DestroyWindow(window);
  // Closing the window saves Sent's layout as well: 40 is the loaded width, 99 the one just set.
  EXPECT_EQ(Profile("ColumnsSent").rfind("3 40 99 ", 0), 0u);
  EXPECT_EQ(master.closed.size(), 1u);
}

TEST_F(MailboxWindowTest, ButtonsOpenTheOtherWindowsWithTheFirstSelectedMessage) {
  EXPECT_FALSE(Enabled(ID_VMAIL_PLAY));
  Press(ID_VMAIL_PLAY);  // busy: nothing
  Answer({TestMessage(1, 57, 12, "One"), TestMessage(2, 57, 12, "Two")});
  EXPECT_FALSE(Enabled(ID_VMAIL_PLAY));
  Select({1});
  EXPECT_TRUE(Enabled(ID_VMAIL_PLAY));
  EXPECT_TRUE(Enabled(ID_VMAIL_REPLY));
  Press(ID_VMAIL_PLAY);
  Press(ID_VMAIL_REPLY);
  Press(ID_VMAIL_FORWARD);
  Press(ID_VMAIL_NEW);
  ::SendMessageA(List().m_hWnd, WM_KEYDOWN, VK_RETURN, 0);  // Enter plays
  // Play, Reply, Forward, New and Enter make five. The press during the listing would have made it
  // six and moved the entries checked below.
  ASSERT_EQ(master.opened.size(), 5u);
  EXPECT_EQ(master.opened[0].kind, CHILD_VMAIL_RECV);
  EXPECT_TRUE(SameUid(master.opened[0].message.uid, vmailtest::TestUid(2)));
  const uint32_t modes[] = {VMAIL_MODE_REPLY, VMAIL_MODE_FORWARD, VMAIL_MODE_NEW};
  // Reply and Forward hand over the selected message; New opens without one.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(master.opened[1 + i].kind, CHILD_VMAIL_SEND);
    EXPECT_EQ(master.opened[1 + i].mode, modes[i]);
    EXPECT_EQ(master.opened[1 + i].hasMessage, i < 2);
  }
  EXPECT_EQ(master.opened[4].kind, CHILD_VMAIL_RECV);
  // Deletion is the command that accepts several messages; playing needs exactly one.
  Select({0, 1});
  EXPECT_FALSE(Enabled(ID_VMAIL_PLAY));
  EXPECT_TRUE(Enabled(ID_VMAIL_DELETE));
}

TEST_F(MailboxWindowTest, DeletionAsksFirstDeletesTheLocalFilesAndWaitsForTheFlagReply) {
  Answer({TestMessage(1, 57, 12, "One"), TestMessage(2, 57, 12, "Two"), TestMessage(3, 57, 12, "Three")});
  // Message 1 alone has a local file. Message 3 has none and must be deleted just the same.
  const std::string file = GetVideoMessagePath(ToGuid(vmailtest::TestUid(1)));
  sessiontest::WriteFileBytes(file, "recorded");
  Select({0, 2});
  // Used in order: No for the Delete key, then Yes for the button.
  answerer.answers = {IDNO, IDYES};
  ::SendMessageA(List().m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "Are you sure you want to permanently delete these message(s)?");
  EXPECT_EQ(master.sent.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(file));

  Press(ID_VMAIL_DELETE);
  // The local file goes as soon as the user agrees, while the row waits for the server's reply.
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(master.sent.size(), 2u);
  const vmailtest::SENT_MAIL& request = master.sent[1];
  EXPECT_EQ(request.subtype, VMAIL_CHANGE_FLAGS);
  ASSERT_EQ(request.items.size(), 2u);
  EXPECT_TRUE(SameUid(request.items[0].uid, vmailtest::TestUid(1)));
  EXPECT_TRUE(SameUid(request.items[1].uid, vmailtest::TestUid(3)));
  EXPECT_EQ(request.items[1].attribute, 103u);
  EXPECT_EQ(request.items[1].flags, VMAIL_DELETED_INBOX);
  EXPECT_EQ(Status(), "Deleting...");
  EXPECT_FALSE(Enabled(ID_VMAIL_DELETE));
  EXPECT_EQ(List().GetItemCount(), 3);

  std::vector<VIDEOMSG_PROPS> gone = {TestMessage(1, 57, 12, ""), TestMessage(3, 57, 12, "")};
  // The flags in the reply are what removes the rows; a reply without them would leave the list as
  // it is.
  for (auto& message : gone) message.flags = VMAIL_DELETED_INBOX;
  Answer(gone);
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(Cell(0, 1), "Two");
  EXPECT_EQ(Status(), "");

  // Not connected: the request is not queued and the window stays idle.
  master.queue = false;
  Select({0});
  answerer.answers = {IDYES};
  Press(ID_VMAIL_DELETE);
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(Enabled(ID_VMAIL_DELETE));
}

// A request the server never answers ends after the time-out (shortened
// here): the window is idle again and says so; a late answer still counts.
TEST_F(MailboxWindowTest, AnUnansweredRequestEndsAfterTheTimeOut) {
  // The time-out is shared by the whole class. The destructor restores it even when an assertion
  // leaves the test early, so later tests do not run with 300 ms.
  struct SHORT_TIMEOUT {
    SHORT_TIMEOUT() { CVideoMessageFrame::SetRequestTimeout(300); }
    ~SHORT_TIMEOUT() { CVideoMessageFrame::SetRequestTimeout(CVideoMessageFrame::kRequestTimeoutMs); }
  } shortTimeout;
  Answer({TestMessage(1, 57, 12, "One")});
  SelectFolder(MAIL_SENT);
  ASSERT_EQ(master.sent.size(), 2u);
  EXPECT_EQ(Status(), "Checking...");
  // The 20 seconds are an upper limit; the wait ends as soon as the window is idle.
  EXPECT_TRUE(PumpUntil([&] { return frame->Model().Busy() == MAILBOX_IDLE; }, 20000));
  EXPECT_EQ(Status(), "No answer from the server.");
  EXPECT_TRUE(::IsWindowEnabled(frame->View()->m_folders.m_hWnd));
  // No request followed the timed-out one, so this carries its number and is accepted late.
  // Filling the list also clears the time-out text.
  Answer({TestMessage(2, 12, 57, "Late")});
  EXPECT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(Status(), "");

  Select({0});
  answerer.answers = {IDYES};
  Press(ID_VMAIL_DELETE);
  EXPECT_EQ(Status(), "Deleting...");
  EXPECT_FALSE(Enabled(ID_VMAIL_DELETE));
  EXPECT_TRUE(PumpUntil([&] { return frame->Model().Busy() == MAILBOX_IDLE; }, 20000));
  EXPECT_EQ(Status(), "No answer from the server.");
  EXPECT_TRUE(Enabled(ID_VMAIL_DELETE));
}

TEST_F(MailboxWindowTest, ALostConnectionEmptiesTheListAndDisablesTheWindow) {
  Answer({TestMessage(1, 57, 12, "One")});
  Select({0});
  ::SendMessageA(window, WM_SESSION_STATE, 0, SESSION_DISCONNECTED);
  EXPECT_EQ(List().GetItemCount(), 0);
  // New is in the list too: it works while a list is awaited but not without a connection.
  for (UINT id : {ID_VMAIL_PLAY, ID_VMAIL_NEW, ID_VMAIL_REPLY, ID_VMAIL_FORWARD, ID_VMAIL_DELETE})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(::IsWindowEnabled(frame->View()->m_folders.m_hWnd));
  ::SendMessageA(window, WM_SESSION_STATE, 8, SESSION_CONNECTED);
  // The folder on show is requested again without the user's doing, and New comes back before the
  // answer arrives.
  ASSERT_EQ(master.sent.size(), 2u);
  EXPECT_EQ(master.sent[1].subtype, VMAIL_LIST_INBOX);
  EXPECT_TRUE(Enabled(ID_VMAIL_NEW));
}

}  // namespace
