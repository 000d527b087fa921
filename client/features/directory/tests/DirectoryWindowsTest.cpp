// The directory search and the White Pages in a signed-in client (alice, 12)
// against the test server with the directory fixture (thirty "a" users,
// fifty-four in Springfield). The search dialog's modal loop is replaced by a
// runner that fills it in.
#include "FeatureTestSupport.h"
#include "FeatureWindows.h"
#include "directory/DirectoryIds.h"
#include "directory/DirectoryWindows.h"

using namespace featuretest;

sessiontest::CTestApp theApp;

namespace {

// 0x5F0 lies above WM_USER (0x400), in the range a window may use for its own messages.
constexpr UINT kTestAction = 0x5F0;  // posted to the helper window: run `action`

// A test scripts the dialog with AnswerSearch, opens the frame through the master window and pumps
// messages until the request has ended. The helper window runs a step from the message loop, when
// the runner has already returned.
class DirectoryTest : public FeatureTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on the loaded
  // users, the registered windows and the session.
  void SetUp() override {
    FeatureTest::SetUp();
    // rfind from position 0 tests the prefix only: it gives 0 when the answer begins with "ok",
    // whatever follows.
    ASSERT_EQ(server.Command(std::string("load ") + LM_DIRECTORY_USERS).rfind("ok", 0), 0u);
    RegisterFeatureWindows(Master());
    ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
    helper = std::make_unique<sessiontest::CRecorderWindow>(nullptr);
    helper->answer = [this](UINT message, WPARAM, LPARAM, LRESULT&) {
      if (message == kTestAction && action) action();
      return message == kTestAction;
    };
  }
  // The runner is global and its lambda may hold this fixture, so it is removed before the
  // fixture's members go.
  void TearDown() override {
    SetCriteriaRunner(nullptr);
    helper.reset();
    FeatureTest::TearDown();
  }
  // The dialog's answer: OK with the criteria; `then` runs after the search
  // was sent and before any reply is handled.
  void AnswerSearch(const dir::CRITERIA& criteria, int onlineOnly, std::function<void()> then = {}) {
    // The arguments are captured by value because the runner is called after this function has
    // returned. It stays installed and answers each later search until another replaces it.
    SetCriteriaRunner([this, criteria, onlineOnly, then](CCriteriaDlg& dialog) {
      dialog.m_criteria = criteria;
      dialog.m_onlineOnly = onlineOnly;
      // IsSearching is also false before the dialog has run, so the tests wait for this count as
      // well; otherwise their wait could end before the search began.
      ++dialogs;
      action = then;
      // Posted, not called: the action waits in the queue while the runner returns IDOK and the
      // frame goes on to send its request.
      if (then) PostMessageA(helper->hwnd, kTestAction, 0, 0);
      return static_cast<INT_PTR>(IDOK);
    });
  }
  CDirectoryFrame* OpenDirectory() {
    HWND window = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_DIRECTORY, 0));
    // FromHandlePermanent finds only an object already attached to the handle. FromHandle could
    // make a temporary CWnd, for which this downcast would be wrong.
    return window ? static_cast<CDirectoryFrame*>(CWnd::FromHandlePermanent(window)) : nullptr;
  }
  static std::string Cell(mfc::CFlatListCtrl& list, int row, int column) {
    // The pointer leads into a temporary CString; the std::string copies the text before that
    // temporary dies.
    return static_cast<const char*>(list.GetItemText(row, column));
  }
  static bool ButtonEnabled(CUserListFrame* frame, UINT id) {
    CWnd* button = frame->GetButtonBar().GetDlgItem(static_cast<int>(id));
    return button && button->IsWindowEnabled();
  }
  static bool ButtonVisible(CUserListFrame* frame, UINT id) {
    CWnd* button = frame->GetButtonBar().GetDlgItem(static_cast<int>(id));
    // The button's own style bit is read, since IsWindowVisible would also depend on its parents
    // being shown.
    return button && (button->GetStyle() & WS_VISIBLE);
  }

  std::unique_ptr<sessiontest::CRecorderWindow> helper;
  std::function<void()> action;
  int dialogs = 0;
};

dir::CRITERIA Criteria(int field, const char* text) {
  dir::CRITERIA criteria;
  criteria[static_cast<size_t>(field)] = text;
  return criteria;
}

TEST_F(DirectoryTest, ASearchSendsItsCriteriaAndShowsTheUsers) {
  dir::CRITERIA criteria;
  criteria[dir::USER_NAME] = "bob";
  criteria[dir::FIRST_NAME] = "Bob";
  criteria[dir::CITY] = "Spring";
  AnswerSearch(criteria, 0);
  // Taken before the window opens, so that the wait below matches only a request sent from here
  // on.
  const long long seq = LastSeq();
  CDirectoryFrame* frame = OpenDirectory();
  ASSERT_TRUE(frame);
  LOGGED request = WaitFromClient(29, seq);
  ASSERT_TRUE(request.Found());
  EXPECT_EQ(request.Int("userId"), 0);
  EXPECT_EQ(request.Int("replyCode"), 0);
  // The first request of this window: kDirectoryTagBase 0x10000 plus a counter of 1.
  EXPECT_EQ(request.Int("tag"), 0x10001);
  EXPECT_EQ(request.Int("status"), 0);
  EXPECT_EQ(request.Text("userName"), "bob");
  EXPECT_EQ(request.Text("firstName"), "Bob");
  EXPECT_EQ(request.Text("city"), "Spring");
  EXPECT_EQ(request.Text("lastName"), "");
  EXPECT_EQ(request.Int("countryCode") + request.Int("secondCode") + request.Int("thirdCode"), 0);

  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !frame->IsSearching(); }));
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(frame->GetStatusText(), "Search completed. 1 user(s) found.");
  mfc::CFlatListCtrl& list = frame->GetList();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemData(0), 57u);
  const char* const row[] = {"bob", "Bob", "Baker", "Springfield", "MA", "United States", "bob@example.test"};
  // The columns do not follow the order of CRITERION: e-mail is the fourth criterion but the last
  // column.
  for (int column = 0; column < 7; ++column) EXPECT_EQ(Cell(list, 0, column), row[column]) << column;
  EXPECT_TRUE(ButtonVisible(frame, ID_NEW_SEARCH));
  EXPECT_FALSE(ButtonVisible(frame, ID_STOP_SEARCH));

  // Bob is a contact: with his row selected, Message and User Profile but
  // not Add Contact.
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(ButtonEnabled(frame, ID_SEND_MESSAGE_TO_USER));
  EXPECT_TRUE(ButtonEnabled(frame, ID_VIEW_USER_PROFILE));
  EXPECT_FALSE(ButtonEnabled(frame, ID_ADD_USER_CONTACT));

  // Online users only, for the next search.
  AnswerSearch(Criteria(dir::LAST_NAME, "Adams"), 1);
  const long long seq2 = LastSeq();
  frame->SendMessage(WM_COMMAND, ID_NEW_SEARCH);
  LOGGED second = WaitFromClient(29, seq2);
  ASSERT_TRUE(second.Found());
  EXPECT_EQ(second.Int("tag"), 0x10002);
  EXPECT_EQ(second.Int("status"), 1);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !frame->IsSearching(); }));
  // Zero rows also show that the new request removed Bob's row from the first search.
  EXPECT_EQ(list.GetItemCount(), 0);  // none of them is online
}

TEST_F(DirectoryTest, NoUserEndsWithZeroAndAFlash) {
  // Captured by reference because the pointer is still null here; OpenDirectory's result is
  // assigned before the wait below runs the posted action.
  CDirectoryFrame* frame = nullptr;
  // Minimised before the answer arrives, the frame flashes when it ends.
  AnswerSearch(Criteria(dir::CITY, "Nowhere"), 0, [&] { frame->ShowWindow(SW_SHOWMINNOACTIVE); });
  frame = OpenDirectory();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return dialogs == 1 && !frame->IsSearching(); }));
  EXPECT_EQ(frame->GetStatusText(), "Search completed. 0 user(s) found.");
  EXPECT_TRUE(frame->IsFlashing());
  EXPECT_EQ(frame->GetList().GetItemCount(), 0);
}

TEST_F(DirectoryTest, TheServersLimitAndALateReplyAfterStop) {
  AnswerSearch(Criteria(dir::CITY, "Springfield"), 0);
  CDirectoryFrame* frame = OpenDirectory();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return dialogs == 1 && !frame->IsSearching(); }));
  // Fifty of the fifty-four are kept. That is far below kMaxResults, so the limit text comes from
  // the server's code 2 and not from the client's own cut.
  EXPECT_EQ(frame->GetStatusText(),
            "Search completed. 50 user(s) found. Search limit reached, be more specific.");
  EXPECT_EQ(frame->GetList().GetItemCount(), 50);

  // Stopped before its answer: the answer adds nothing.
  AnswerSearch(Criteria(dir::CITY, "Springfield"), 0, [&] { frame->SendMessage(WM_COMMAND, ID_STOP_SEARCH); });
  // Without this fresh mark the log scan below would already be satisfied by the first search's
  // closing reply, which has code 2 too.
  const long long seq = LastSeq();
  frame->SendMessage(WM_COMMAND, ID_NEW_SEARCH);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return dialogs == 2 && !frame->IsSearching(); }));
  // The server answers (its last reply is logged) and the window drops it.
  ASSERT_TRUE(sessiontest::PumpUntil([&] {
    std::vector<std::string> lines;
    server.CommandLines("log after=" + std::to_string(seq), lines);
    for (const std::string& line : lines) {
      // Both marks must stand in the same line: a record sent by the server, and the code that
      // closes a limited search.
      if (line.find("\"dir\":\"out\"") != std::string::npos && line.find("\"replyCode\":2") != std::string::npos)
        return true;
    }
    return false;
  }));
  // The log shows that the reply was sent, not that the window handled it. The extra time lets it
  // arrive before the test claims that nothing changed.
  sessiontest::PumpFor(300);
  EXPECT_EQ(frame->GetStatusText(), "Search stopped. 0 user(s) found.");
  EXPECT_EQ(frame->GetList().GetItemCount(), 0);
}

// Dispatches the messages waiting on this thread.
void PumpWaiting() {
  MSG msg;
  // PeekMessage returns at once when the queue is empty, where GetMessage would block between two
  // pushes.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A server that floods a search with replies (the test pushes them; the
// server's own answer is held back): the window keeps at most 1,000 users,
// one row per user, and says when it cut the list.
TEST_F(DirectoryTest, AFloodOfRepliesIsCutAtTheLimit) {
  ASSERT_EQ(server.Command("silent 29"), "ok");
  // In the first case reply n = 300 carries user 1 again, and the last, n = 1199, carries user
  // 300. In the third, n = 1000 brings user 1001 and ends the request with the limit; the nine
  // replies after it find no running request and are dropped.
  const struct {
    const char* what;
    uint32_t replies;  // reply n carries user 1 + n % users
    uint32_t users;
    uint8_t lastCode;
    int rows;
    const char* status;
  } cases[] = {
      {"the same users again and again", 1200, 300, 1, 300, "Search completed. 300 user(s) found."},
      {"as many users as are kept", 1000, 1000, 1, 1000, "Search completed. 1000 user(s) found."},
      {"more users than are kept", 1010, 1010, 1, 1000,
       "Search completed. 1000 user(s) found. Search limit reached, be more specific."},
  };
  // One frame serves all cases, so the later ones also check that a new search starts from an
  // empty list.
  CDirectoryFrame* frame = nullptr;
  for (const auto& c : cases) {
    AnswerSearch(Criteria(dir::CITY, "Anywhere"), 0);
    const long long seq = LastSeq();
    if (frame)
      frame->SendMessage(WM_COMMAND, ID_NEW_SEARCH);
    else
      frame = OpenDirectory();
    ASSERT_TRUE(frame);
    const LOGGED request = WaitFromClient(29, seq);
    ASSERT_TRUE(request.Found()) << c.what;
    // Read from the request because the tag grows with each case; replies under an older tag would
    // be ignored.
    const std::string tag = std::to_string(request.Int("tag"));
    for (uint32_t n = 0; n < c.replies; ++n) {
      const std::string id = std::to_string(1 + n % c.users);
      // Only the last reply carries the closing code; 0 says that more follow.
      const int code = n + 1 == c.replies ? c.lastCode : 0;
      ASSERT_TRUE(Push(12, R"({"type":29,"userId":)" + id + R"(,"replyCode":)" + std::to_string(code) +
                               R"(,"tag":)" + tag + R"(,"userName":"u)" + id + R"("})"))
          << c.what;
      // Handling messages after each push keeps the replies from piling up while the test is still
      // sending.
      PumpWaiting();
    }
    // A user record that is no search reply, sent last: once its row shows
    // it, every reply before it has been handled.
    ASSERT_TRUE(Push(12, R"({"type":29,"userId":1,"replyCode":1,"tag":0,"userName":"last"})"));
    // User 1 came first and so holds row 0. Tag 0 belongs to no search, so the record can only
    // refresh that row. The new search cleared the "last" of the case before, which therefore
    // cannot end this wait early.
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return Cell(frame->GetList(), 0, 0) == "last"; }, 60000)) << c.what;
    EXPECT_FALSE(frame->IsSearching()) << c.what;
    EXPECT_EQ(frame->GetList().GetItemCount(), c.rows) << c.what;
    EXPECT_EQ(frame->GetSearch().Count(), static_cast<size_t>(c.rows)) << c.what;
    EXPECT_EQ(frame->GetStatusText(), c.status) << c.what;
    // New users arrive with rising ids, so the last row names the last one kept: u1000 even when
    // 1010 were sent.
    EXPECT_EQ(Cell(frame->GetList(), c.rows - 1, 0), "u" + std::to_string(c.rows)) << c.what;
  }
}

TEST_F(DirectoryTest, CancelClosesAndDisconnectingStops) {
  SetCriteriaRunner([](CCriteriaDlg&) { return static_cast<INT_PTR>(IDCANCEL); });
  CDirectoryFrame* frame = OpenDirectory();
  ASSERT_TRUE(frame);
  // An MFC frame by default deletes itself with its window, so only the handle is used after the
  // close.
  HWND window = frame->m_hWnd;
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !IsWindow(window); }));
  // The master must have dropped the closed window, or the next open request could not make a new
  // one.
  EXPECT_EQ(Master().FindChildWindow(CHILD_DIRECTORY, 0), nullptr);

  AnswerSearch(Criteria(dir::CITY, "Springfield"), 0,
               [&] { frame->SendMessage(WM_SESSION_STATE, 8, SESSION_DISCONNECTED); });
  frame = OpenDirectory();
  ASSERT_TRUE(frame);
  // The count is 1, not 2, because the cancelling runner above does not increase it.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return dialogs == 1 && !frame->IsSearching(); }));
  EXPECT_EQ(frame->GetStatusText(), "Search stopped. 0 user(s) found.");
}

TEST_F(DirectoryTest, TheSearchDialogsButtons) {
  // Created modeless, so the test can drive the controls itself without a modal loop blocking it.
  CCriteriaDlg dialog(MasterWnd(), nullptr);
  ASSERT_TRUE(dialog.Create(IDD_CRITERIA, nullptr));
  EXPECT_EQ(WindowText(dialog.m_hWnd), "Search");
  EXPECT_FALSE(ItemEnabled(dialog.m_hWnd, IDOK));
  // Blanks in the user name are trimmed away, so the criteria still count as empty.
  SetDlgItemTextA(dialog.m_hWnd, IDC_CRIT_USER_NAME, "   ");
  EXPECT_FALSE(ItemEnabled(dialog.m_hWnd, IDOK));
  SetDlgItemTextA(dialog.m_hWnd, IDC_CRIT_CITY, "Bos");
  EXPECT_TRUE(ItemEnabled(dialog.m_hWnd, IDOK));
  EXPECT_TRUE(ItemEnabled(dialog.m_hWnd, IDC_CRIT_CLEAR_ALL));
  EXPECT_EQ(SendDlgItemMessageA(dialog.m_hWnd, IDC_CRIT_USER_NAME, EM_GETLIMITTEXT, 0, 0), 30);
  EXPECT_EQ(SendDlgItemMessageA(dialog.m_hWnd, IDC_CRIT_FIRST_NAME, EM_GETLIMITTEXT, 0, 0), 50);
  // CheckDlgButton sets the mark without a click notification, so the click that follows is needed
  // before m_onlineOnly is read.
  CheckDlgButton(dialog.m_hWnd, IDC_CRIT_ONLINE_ONLY, BST_CHECKED);
  Click(dialog.m_hWnd, IDC_CRIT_ONLINE_ONLY);
  EXPECT_EQ(dialog.m_onlineOnly, 1);
  Click(dialog.m_hWnd, IDC_CRIT_CLEAR_ALL);
  EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_CRIT_CITY), "");
  EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, IDC_CRIT_ONLINE_ONLY), 0u);
  EXPECT_FALSE(ItemEnabled(dialog.m_hWnd, IDOK));
  EXPECT_FALSE(ItemEnabled(dialog.m_hWnd, IDC_CRIT_CLEAR_ALL));
  // "White Pages" opens that window.
  Click(dialog.m_hWnd, IDC_CRIT_WHITE_PAGES);
  EXPECT_NE(Master().FindChildWindow(CHILD_WHITE_PAGES, 0), nullptr);
  dialog.DestroyWindow();
}

// The picture beside "Online only" goes with the dialog.
TEST_F(DirectoryTest, TheSearchDialogFreesItsPicture) {
  // Kept outside the block so that the handle can still be queried after the dialog object is
  // gone.
  HBITMAP shown = nullptr;
  {
    CCriteriaDlg dialog(MasterWnd(), nullptr);
    ASSERT_TRUE(dialog.Create(IDD_CRITERIA, nullptr));
    // STM_GETIMAGE hands out the handle without passing ownership, so reading it does not affect
    // who frees the bitmap.
    shown = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(dialog.m_hWnd, IDC_CRIT_ONLINE_BITMAP, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(GetObjectType(shown), static_cast<DWORD>(OBJ_BITMAP));
    dialog.DestroyWindow();
  }
  // GetObjectType gives 0 for a handle that no longer names a GDI object. The bitmap is a member
  // of the dialog, so the check comes after its destructor and not just after DestroyWindow.
  EXPECT_EQ(GetObjectType(shown), 0u);
}

// These tests need no criteria runner: opening the window itself requests the first page of "A".
class WhitePagesTest : public DirectoryTest {
 protected:
  CWhitePagesFrame* OpenWhitePages() {
    HWND window = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_WHITE_PAGES, 0));
    return window ? static_cast<CWhitePagesFrame*>(CWnd::FromHandlePermanent(window)) : nullptr;
  }
  // The next page request alice sends after the sequence number.
  LOGGED PageRequest(long long after) { return WaitFromClient(51, after); }
};

TEST_F(WhitePagesTest, PagesOfTwentyFive) {
  const long long seq = LastSeq();
  CWhitePagesFrame* frame = OpenWhitePages();
  ASSERT_TRUE(frame);
  EXPECT_EQ(WindowText(frame->m_hWnd), "Find a Friend in the White Pages");
  // Checked before any pumping, while the first page is still awaited; the bar is enabled again
  // once that page ends.
  EXPECT_FALSE(frame->GetLetterBar().IsWindowEnabled());
  LOGGED first = PageRequest(seq);
  ASSERT_TRUE(first.Found());
  EXPECT_EQ(first.Text("userName"), "A");
  EXPECT_EQ(first.Text("list"), "A");
  EXPECT_EQ(first.Int("startId"), 0);
  EXPECT_EQ(first.Int("maxCount"), 25);
  EXPECT_EQ(first.Int("tag"), 0x20001);
  EXPECT_EQ(first.Int("userId"), 0);
  EXPECT_EQ(first.Int("status"), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !frame->IsBusy(); }));
  EXPECT_TRUE(frame->GetLetterBar().IsWindowEnabled());
  EXPECT_EQ(frame->GetList().GetItemCount(), 25);
  EXPECT_FALSE(frame->IsLastPage());  // a full page ends with code 2
  EXPECT_TRUE(ButtonEnabled(frame, ID_NEXT_PAGE));
  EXPECT_FALSE(ButtonEnabled(frame, ID_PREVIOUS_PAGE));
  EXPECT_EQ(frame->GetStatusText(), "");

  const long long seq2 = LastSeq();
  frame->SendMessage(WM_COMMAND, ID_NEXT_PAGE);
  LOGGED next = PageRequest(seq2);
  ASSERT_TRUE(next.Found());
  // The first index moves on by one page, 0 + 25. Of the thirty "a" users five remain, and that
  // short page is the last.
  EXPECT_EQ(next.Int("startId"), 25);
  EXPECT_EQ(next.Int("tag"), 0x20002);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !frame->IsBusy(); }));
  EXPECT_EQ(frame->GetList().GetItemCount(), 5);
  EXPECT_TRUE(frame->IsLastPage());
  EXPECT_FALSE(ButtonEnabled(frame, ID_NEXT_PAGE));
  EXPECT_TRUE(ButtonEnabled(frame, ID_PREVIOUS_PAGE));

  const long long seq3 = LastSeq();
  frame->SendMessage(WM_COMMAND, ID_PREVIOUS_PAGE);
  LOGGED previous = PageRequest(seq3);
  ASSERT_TRUE(previous.Found());
  // Back by one page, 25 - 25 = 0, with the full first page requested anew instead of kept.
  EXPECT_EQ(previous.Int("startId"), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !frame->IsBusy(); }));
  EXPECT_EQ(frame->GetList().GetItemCount(), 25);
}

TEST_F(WhitePagesTest, TheLetterBar) {
  CWhitePagesFrame* frame = OpenWhitePages();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !frame->IsBusy() && frame->GetList().GetItemCount() == 25; }));
  CWhitePagesBar& bar = frame->GetLetterBar();
  // From "A", 25 presses reach "Z"; the 26th shows that the focus stops there and does not wrap to
  // "A".
  for (int i = 0; i < 26; ++i) bar.SendMessage(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(bar.GetFocusedIndex(), 25);
  // The arrow keys move only the focus; the selection, and with it the page, waits for Enter or a
  // click.
  EXPECT_EQ(bar.GetSelectedLetter(), 'A');
  // The areas run left to right with a gap between neighbours, so no point can hit two letters.
  for (int i = 1; i < 26; ++i) EXPECT_GT(bar.GetLetterRect(i).left, bar.GetLetterRect(i - 1).right) << i;

  // Enter on the selected letter asks nothing; a click on it asks again.
  for (int i = 0; i < 25; ++i) bar.SendMessage(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(bar.GetFocusedIndex(), 0);
  long long seq = LastSeq();
  bar.SendMessage(WM_KEYDOWN, VK_RETURN);
  // A page request would make the window busy, so this shows that Enter sent none.
  EXPECT_FALSE(frame->IsBusy());
  const CPoint a = bar.GetLetterRect(0).CenterPoint();
  bar.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(a.x, a.y));
  LOGGED again = PageRequest(seq);
  ASSERT_TRUE(again.Found());
  EXPECT_EQ(again.Text("userName"), "A");
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !frame->IsBusy(); }));

  // Another letter: Right to "M", Enter; its first page.
  bar.SendMessage(WM_KEYDOWN, VK_DOWN);
  seq = LastSeq();
  // Down has already moved the focus from 0 to 1, just as Right does. Eleven more steps give 12,
  // and 'A' + 12 is 'M'.
  for (int i = 1; i < 12; ++i) bar.SendMessage(WM_KEYDOWN, VK_RIGHT);
  bar.SendMessage(WM_KEYDOWN, VK_RETURN);
  LOGGED m = PageRequest(seq);
  ASSERT_TRUE(m.Found());
  EXPECT_EQ(m.Text("list"), "M");
  EXPECT_EQ(m.Int("startId"), 0);
  EXPECT_EQ(bar.GetSelectedLetter(), 'M');
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !frame->IsBusy(); }));
  // One user short of a full page, so the server closes it as the last page and not with the
  // full-page code.
  EXPECT_EQ(frame->GetList().GetItemCount(), 24);
  EXPECT_TRUE(frame->IsLastPage());
}

}  // namespace
