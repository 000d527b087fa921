// The master window's registry of child windows with test frames, its
// broadcasts, closing and asking windows, and the routing of file-transfer
// records with test dialogs.
#include "MasterTestSupport.h"

using namespace sessiontest;

// Drives a logged-on master window through messages sent to it and records pushed by a test
// server, then checks which child window was opened, reused, told something or left alone. The
// fixture keeps what the checks read: the open requests, the recorder frames behind the window
// handles, the answers to questions and the transfer dialogs made. Sent messages act before Send
// returns, while pushed records and posted messages need the message loop, so such effects are
// awaited with PumpUntil. To show that a record had no effect, tests push a later marker record or
// pump for a fixed time. Most tests register the frame factories first, because without a factory
// a kind opens nothing.
CTestApp theApp;

namespace {

using ChildrenTest = MasterTest;

// Runs in two halves: first real kinds before any factory is registered, then numbers that open
// nothing even when the frame factories are there. In both cases the message answers 0 and the
// registry stays empty.
TEST_F(ChildrenTest, KindsWithoutAFactoryOrNumberOpenNothing) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  for (int kind : {1, 3, 7, 9, 16, 22}) EXPECT_EQ(Send(WM_MASTER_OPEN_WINDOW, kind, 57), 0) << kind;
  RegisterFrameFactories();
  // The factories are registered now, so a 0 here comes from the number itself. The list covers
  // zero, gaps inside the range, 23 and a negative value, so the kind has to be checked before it
  // selects anything.
  for (int kind : {0, 10, 11, 12, 14, 23, -3}) EXPECT_EQ(Send(WM_MASTER_OPEN_WINDOW, kind, 57), 0) << kind;
  // A factory that cannot make its window: nothing registered.
  Master().SetChildWindowFactory(CHILD_ABOUT, [](const CHILD_WINDOW_REQUEST&) { return HWND(nullptr); });
  // The null handle from the factory must come back as 0 and must not be registered. Otherwise a
  // later open of this kind would find a dead entry instead of calling the factory again.
  EXPECT_EQ(Send(WM_MASTER_OPEN_WINDOW, CHILD_ABOUT), 0);
  EXPECT_TRUE(Master().GetChildWindows().empty());
}

TEST_F(ChildrenTest, MessageWindowsPerUser) {
  RegisterFrameFactories();
  // Without the contact list, message windows do not open.
  EXPECT_EQ(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, 57), 0);
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // The logon reply creates the contact and the details follow in a later record. Waiting for the
  // name here makes the displayName check on the request below independent of timing.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetContactList()->FindContact(57)->details.displayName == "bob"; }));

  const HWND bob = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, 57));
  ASSERT_NE(bob, nullptr);
  EXPECT_TRUE(IsWindowVisible(bob));
  // One factory call so far. The count is checked again after the two repeated opens, where it
  // must still be 1, which shows that an existing window is found by kind and key without asking
  // the factory.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].registeredKind, CHILD_MESSAGE);
  EXPECT_EQ(requests[0].key, 57u);
  EXPECT_EQ(requests[0].user->displayName, "bob");
  EXPECT_EQ(requests[0].ownUserId, 12u);
  // Minimised, then asked for again: restored, the same window.
  ShowWindow(bob, SW_MINIMIZE);
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, 57)), bob);
  EXPECT_FALSE(IsIconic(bob));
  // In the background when open: unchanged.
  ShowWindow(bob, SW_MINIMIZE);
  // The background kind finds the window registered as CHILD_MESSAGE, so both kinds share one
  // registration per user. They differ in what happens to the window found: the plain kind
  // restores it, this one leaves it minimised.
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE_BACKGROUND, 57)), bob);
  EXPECT_TRUE(IsIconic(bob));
  EXPECT_EQ(requests.size(), 1u);

  // Another user: a new record, and the server is asked for the details.
  const long long after = LastSeq();
  const HWND stranger = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_HISTORY, 4711));
  ASSERT_NE(stranger, nullptr);
  // User 4711 is not a contact, so the request carries a placeholder name with the right id until
  // the server's details arrive.
  EXPECT_EQ(requests.back().user->displayName, "New User");
  EXPECT_EQ(requests.back().user->userId, 4711u);
  const testserver::JsonValue request = WaitIn(MSG_USER_DETAILS, after);
  ASSERT_FALSE(request.IsNull());
  EXPECT_EQ(request.Find("userId")->number(), 4711);
  // The window closes: it leaves the registry.
  DestroyWindow(stranger);
  EXPECT_EQ(Master().FindChildWindow(CHILD_HISTORY, 4711), nullptr);
  // Bob's message window is still open, so exactly one entry remains of the two.
  EXPECT_EQ(Master().GetChildWindows().size(), 1u);
}

TEST_F(ChildrenTest, TheCallPeersMessagesGoToTheCallWindow) {
  RegisterFrameFactories();
  CTestCallHook& hook = callHook;
  Master().SetCallHook(&hook);
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // Marks the user as being in a call with user 57. From here on, opening a message window for 57
  // answers with the main window's handle and makes no frame.
  Send(WM_MASTER_SET_BUSY, 1, 57);
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, 57)), mainWindow->hwnd);
  EXPECT_EQ(hook.broughtForward, 1);
  ASSERT_TRUE(Push(12, R"({"type":25,"from":57,"to":12,"time":1,"text":"in the call"})"));
  ASSERT_TRUE(PumpUntil([&] { return !mainWindow->Of(WM_SESSION_RECORD).empty(); }));
  EXPECT_EQ(mainWindow->Of(WM_SESSION_RECORD)[0].text, "25 from=57 to=12 in the call");
  // Neither the open request nor the pushed message may have made a message window, since the
  // conversation with the call's peer belongs to the call window.
  EXPECT_TRUE(Master().GetChildWindows().empty());
  Send(WM_MASTER_SET_CALL_AUDIO_ONLY, 1);
  EXPECT_EQ(hook.audioOnly, 1);

  // Video mail during the call: asked first; No opens nothing.
  VMAIL_SEND_MODE mode{VMAIL_MODE_NEW, 57, nullptr};
  // Used up in order, one per question: the first open gets No and returns 0, the second gets Yes,
  // hangs up the call and opens the window.
  answerer.answers = {IDNO, IDYES};
  EXPECT_EQ(Send(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_SEND, reinterpret_cast<LPARAM>(&mode)), 0);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].caption, "Video Message");
  EXPECT_EQ(answerer.asked[0].text,
            "Before you can send Video Mail, you must close the current conference session. Would you like to "
            "proceed?");
  EXPECT_EQ(answerer.asked[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  // Declining must leave the call running. The count goes to 1 only after the Yes below.
  EXPECT_EQ(hook.hungUp, 0);
  const HWND send = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_SEND, reinterpret_cast<LPARAM>(&mode)));
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(hook.hungUp, 1);
  ASSERT_EQ(FrameOf(send)->Of(WM_VMAIL_SET_SEND_MODE).size(), 1u);
  EXPECT_EQ(FrameOf(send)->Of(WM_VMAIL_SET_SEND_MODE)[0].wParam, reinterpret_cast<WPARAM>(&mode));
  // The call ended: bob's messages open his window again.
  Send(WM_MASTER_SET_BUSY, 0, 1);
  EXPECT_NE(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, 57)), mainWindow->hwnd);
  // The master was given a pointer to the hook, so it is taken back before the test ends and
  // teardown cannot call through it.
  Master().SetCallHook(nullptr);
}

// Until the call's session has started its chat takes nothing: the peer's
// messages meanwhile open the message window, whose conversation the session
// takes over when it starts (or which keeps them when it never does).
TEST_F(ChildrenTest, TheCallPeersMessagesBeforeTheSessionStartsGoToTheMessageWindow) {
  RegisterFrameFactories();
  // Set before the call begins, so that the first message arrives while the hook still reports a
  // session that has not started.
  callHook.started = false;
  Master().SetCallHook(&callHook);
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  Send(WM_MASTER_SET_BUSY, 1, 57);
  ASSERT_TRUE(Push(12, R"({"type":25,"from":57,"to":12,"time":1,"text":"while connecting"})"));
  ASSERT_TRUE(PumpUntil([&] { return Master().FindChildWindow(CHILD_MESSAGE, 57) != nullptr; }));
  const HWND window = Master().FindChildWindow(CHILD_MESSAGE, 57);
  // The record that caused the window to open must also be delivered to it, and once. Opening the
  // window without passing the record on would lose the first message.
  ASSERT_EQ(FrameOf(window)->Of(WM_SESSION_RECORD).size(), 1u);
  EXPECT_EQ(FrameOf(window)->Of(WM_SESSION_RECORD)[0].text, "25 from=57 to=12 while connecting");
  // Opened by an incoming message and not by the user, so it comes up minimised and does not take
  // the screen from the call.
  EXPECT_TRUE(IsIconic(window));
  EXPECT_TRUE(mainWindow->Of(WM_SESSION_RECORD).empty());
  // An incoming message does not bring the call window forward. The user's own request a few lines
  // down does, which raises the count to 1.
  EXPECT_EQ(callHook.broughtForward, 0);
  // The user asking for the peer's window still gets the call window.
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, 57)), mainWindow->hwnd);
  EXPECT_EQ(callHook.broughtForward, 1);

  // Started: the call window's chat takes them.
  callHook.started = true;
  ASSERT_TRUE(Push(12, R"({"type":25,"from":57,"to":12,"time":2,"text":"in the call"})"));
  ASSERT_TRUE(PumpUntil([&] { return !mainWindow->Of(WM_SESSION_RECORD).empty(); }));
  EXPECT_EQ(mainWindow->Of(WM_SESSION_RECORD)[0].text, "25 from=57 to=12 in the call");
  // The message window is still open and registered, yet the second message passes it by. Its
  // count stays at 1 because the started call takes precedence over an existing window.
  EXPECT_EQ(FrameOf(window)->Of(WM_SESSION_RECORD).size(), 1u);
  Master().SetCallHook(nullptr);
}

TEST_F(ChildrenTest, WhatEachKindIsToldWhenItOpens) {
  RegisterFrameFactories();
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // The own profile opened further down is filled from these details, so they have to be there
  // first.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetContactList()->OwnItem()->details.displayName == "alice"; }));

  const HWND profile = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_USER_PROFILE_BY_ID, 57));
  ASSERT_NE(profile, nullptr);
  // User 57's details are already known, so the window gets them during the open itself and no
  // pumping is needed before this check.
  ASSERT_EQ(FrameOf(profile)->Of(WM_SESSION_USER_DETAILS).size(), 1u);
  EXPECT_EQ(FrameOf(profile)->Of(WM_SESSION_USER_DETAILS)[0].value, 57u);
  // Registered as kind 5 with the user's key: the details form finds it.
  USER_DETAILS bob(57);
  bob.displayName = "Bob B.";
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_USER_PROFILE, reinterpret_cast<LPARAM>(&bob))),
            profile);
  EXPECT_EQ(FrameOf(profile)->Of(WM_SESSION_USER_DETAILS).back().text, "Bob B.");

  const HWND stranger = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_USER_PROFILE_BY_ID, 4711));
  ASSERT_NE(stranger, nullptr);
  // Nothing is known about 4711 yet, so no details are sent. What the window gets instead, once
  // messages are pumped, is a request message that leads to asking for them.
  EXPECT_TRUE(FrameOf(stranger)->Of(WM_SESSION_USER_DETAILS).empty());
  ASSERT_TRUE(PumpUntil([&] { return !FrameOf(stranger)->Of(WM_MASTER_REQUEST_USER).empty(); }));

  const HWND mine = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MY_PROFILE));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(FrameOf(mine)->Of(WM_SESSION_USER_DETAILS)[0].text, "alice");

  const HWND options = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_OPTIONS, 3));
  // On the first open the page number 3 is left to the creation request. A refresh is sent to a
  // window that already exists, and it carries the newly asked page: 5 in the second open.
  EXPECT_TRUE(FrameOf(options)->Of(WM_CHILD_REFRESH).empty());
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_OPTIONS, 5)), options);
  ASSERT_EQ(FrameOf(options)->Of(WM_CHILD_REFRESH).size(), 1u);
  EXPECT_EQ(FrameOf(options)->Of(WM_CHILD_REFRESH)[0].wParam, 5u);

  // The directory shows itself; asked again while visible it is posted Stop
  // and New Search.
  const HWND directory = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_DIRECTORY));
  ASSERT_NE(directory, nullptr);
  EXPECT_FALSE(IsWindowVisible(directory));
  Send(WM_MASTER_OPEN_WINDOW, CHILD_DIRECTORY);
  // A posted command would arrive during this time. Without the pumping, the empty check below
  // would pass even if the master had posted to the hidden window.
  PumpFor(50);
  EXPECT_TRUE(FrameOf(directory)->Of(WM_COMMAND).empty());
  ShowWindow(directory, SW_SHOWNOACTIVATE);
  Send(WM_MASTER_OPEN_WINDOW, CHILD_DIRECTORY);
  // The commands are posted and not sent, so they are awaited. Their order counts: 21021 has to
  // come before 21020, so that a running search is ended before a new one begins.
  ASSERT_TRUE(PumpUntil([&] { return FrameOf(directory)->Of(WM_COMMAND).size() == 2; }));
  EXPECT_EQ(FrameOf(directory)->Of(WM_COMMAND)[0].wParam, 21021u);
  EXPECT_EQ(FrameOf(directory)->Of(WM_COMMAND)[1].wParam, 21020u);

  // The invitations window shows itself; an invitation goes there.
  Send(WM_MASTER_INVITE, 1, CALL_AUDIO_VIDEO);  // user 1 is never invited
  // The refused invitation must not even open the window. That is why user 1 is tried first, while
  // no invitations window exists.
  EXPECT_EQ(Master().FindChildWindow(CHILD_INVITATIONS, 0), nullptr);
  Send(WM_MASTER_INVITE, 57, CALL_AUDIO_ONLY);
  const HWND invitations = Master().FindChildWindow(CHILD_INVITATIONS, 0);
  ASSERT_NE(invitations, nullptr);
  EXPECT_FALSE(IsWindowVisible(invitations));
  ASSERT_EQ(FrameOf(invitations)->Of(WM_SESSION_INVITATION).size(), 1u);
  // An invitation made here arrives with wParam 1, whereas one pushed by the server arrives with
  // 0, as the next test shows. The window tells the two directions apart by this value.
  EXPECT_EQ(FrameOf(invitations)->Of(WM_SESSION_INVITATION)[0].wParam, 1u);
  EXPECT_EQ(FrameOf(invitations)->Of(WM_SESSION_INVITATION)[0].text, "41 to=57 type=4");

  // The mailbox in the background, and a tray click brings the same one.
  const HWND mailbox = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_BACKGROUND));
  ASSERT_NE(mailbox, nullptr);
  EXPECT_TRUE(IsIconic(mailbox));
  // The click leads to the mailbox registered by the background open. The window is restored and
  // no second one is made, because both kinds share an entry.
  Send(WM_MASTER_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
  EXPECT_FALSE(IsIconic(mailbox));
}

TEST_F(ChildrenTest, ServerRecordsReachTheirWindows) {
  RegisterFrameFactories();
  std::vector<std::string> systemMessages;
  std::unique_ptr<CRecorderWindow> systemWindow;
  // The test keeps ownership of the window and hands back the bare handle. The factory does not
  // show it, so the visibility check below proves that the master does.
  Master().SetSystemMessageFactory([&](CMasterWindow& master, const MSG_SYSTEM_MESSAGE_RECORD& record) {
    systemMessages.push_back(record.message);
    systemWindow = std::make_unique<CRecorderWindow>(nullptr);
    return systemWindow->hwnd;
  });
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  const HWND directory = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_DIRECTORY));
  const HWND sender = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_SEND, 0));
  const HWND mailbox = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL));

  ASSERT_TRUE(Push(12, R"({"type":40,"time":0,"message":"Maintenance tonight","subtitle":"News","link":""})"));
  ASSERT_TRUE(Push(12, R"({"type":28,"from":57,"to":12,"address":1,"callType":1,"port":1972})"));
  ASSERT_TRUE(Push(12, R"({"type":52,"subtype":3,"messages":[]})"));
  ASSERT_TRUE(Push(12, R"({"type":52,"subtype":8,"messages":[]})"));
  ASSERT_TRUE(Push(12, R"({"type":29,"userId":90,"replyCode":1,"userName":"carol","tag":65537})"));
  ASSERT_TRUE(Push(12, R"({"type":53,"url":"http://127.0.0.1/vmail/other.aspx"})"));
  // The new address is in the last record pushed. Records are handled in the order they arrive, so
  // once it shows up all the earlier ones have been dealt with and every check below can run
  // without waiting.
  ASSERT_TRUE(PumpUntil([&] {
    return std::string(reinterpret_cast<const char*>(Send(WM_MASTER_GET_VMAIL_URL))) ==
           "http://127.0.0.1/vmail/other.aspx";
  }));

  EXPECT_EQ(systemMessages, std::vector<std::string>{"Maintenance tonight"});
  ASSERT_NE(systemWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(systemWindow->hwnd));
  EXPECT_EQ(Master().FindChildWindow(CHILD_INVITATIONS, 0) != nullptr, true);
  // Copied out of the frame's list, so the checks do not depend on that list staying as it is.
  const SEEN invitation = FrameOf(Master().FindChildWindow(CHILD_INVITATIONS, 0))->Of(WM_SESSION_INVITATION)[0];
  EXPECT_EQ(invitation.wParam, 0u);
  EXPECT_EQ(invitation.text, "28");
  // Subtype 3: the send window first, then the mailbox; subtype 8 nowhere.
  ASSERT_EQ(FrameOf(sender)->Of(WM_SESSION_RECORD).size(), 1u);
  ASSERT_EQ(FrameOf(mailbox)->Of(WM_SESSION_RECORD).size(), 1u);
  EXPECT_EQ(FrameOf(mailbox)->Of(WM_SESSION_RECORD)[0].text, "52 subtype=3");
  // The directory's tag: the search reply after the broadcast.
  ASSERT_EQ(FrameOf(directory)->Of(WM_SESSION_SEARCH_REPLY).size(), 1u);
  EXPECT_EQ(FrameOf(directory)->Of(WM_SESSION_SEARCH_REPLY)[0].value, 90u);

  // An update opens its window unless ContactList\AutoUpdate is off.
  SetProfileInt("ContactList", "AutoUpdate", 0);
  ASSERT_TRUE(Push(12, R"({"type":49,"version":7,"argU":"u","argD":"d","whatsNew":"w","argO":"o","argP":""})"));
  ASSERT_TRUE(Push(12, R"({"type":53,"url":"marker"})"));
  // Shows that the update record before the marker has been handled, so the missing window below
  // means it was suppressed and not merely late.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetVideoMailUrl() == "marker"; }));
  EXPECT_EQ(Master().FindChildWindow(CHILD_AUTO_UPDATE, 0), nullptr);
  SetProfileInt("ContactList", "AutoUpdate", 1);
  ASSERT_TRUE(Push(12, R"({"type":49,"version":8,"argU":"u","argD":"d","whatsNew":"w","argO":"o","argP":""})"));
  ASSERT_TRUE(PumpUntil([&] { return Master().FindChildWindow(CHILD_AUTO_UPDATE, 0) != nullptr; }));
  // Pushed only after the window exists, so this one has to be delivered to the open window.
  ASSERT_TRUE(Push(12, R"({"type":49,"version":9,"argU":"u","argD":"d","whatsNew":"w","argO":"o","argP":""})"));
  CRecorderWindow* update = FrameOf(Master().FindChildWindow(CHILD_AUTO_UPDATE, 0));
  ASSERT_TRUE(PumpUntil([&] { return update->Of(WM_SESSION_RECORD).size() == 1; }));
  EXPECT_EQ(update->Of(WM_SESSION_RECORD)[0].text, "49");
  systemWindow.reset();
}

TEST_F(ChildrenTest, BroadcastsGoInOpeningOrderAndSurviveAWindowThatCloses) {
  RegisterFrameFactories();
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  std::vector<HWND> order;
  const HWND about = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_ABOUT));
  const HWND quick = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_QUICK_REF));
  const HWND mail = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL));
  // Each frame gets a handler that notes its own handle when the broadcast arrives. Returning
  // false leaves the message to the frame's normal handling, even in the window that has just
  // destroyed itself.
  for (HWND w : {about, quick, mail}) {
    FrameOf(w)->answer = [&order, w](UINT message, WPARAM, LPARAM, LRESULT&) {
      if (message == WM_SETTINGS_CHANGED) {
        order.push_back(w);
        // The first closes itself while it handles the broadcast.
        if (order.size() == 1) DestroyWindow(w);
      }
      return false;
    };
  }
  Send(WM_SETTINGS_CHANGED);
  // Destroying the first window removes its entry while the master is still going through the
  // registry. A plain walk by index would then skip the second window, so all three must appear,
  // in opening order.
  EXPECT_EQ(order, (std::vector<HWND>{about, quick, mail}));
  EXPECT_EQ(Master().GetChildWindows().size(), 2u);
  // The main window is not in the registry, but it gets the broadcast too, and once.
  EXPECT_EQ(mainWindow->Of(WM_SETTINGS_CHANGED).size(), 1u);

  // Quick links refill the master's list and refresh the window.
  ASSERT_TRUE(Push(12, R"({"type":48,"links":[{"title":"Help","address":"http://example.test/help"}]})"));
  ASSERT_TRUE(PumpUntil([&] { return !FrameOf(quick)->Of(WM_CHILD_REFRESH).empty(); }));
  ASSERT_EQ(Master().GetQuickRefLinks().GetCount(), 1u);
  EXPECT_EQ(Master().GetQuickRefLinks().GetAt(0).address, "http://example.test/help");
  // The request points at the master's own list and not at a copy, so a window reads refilled
  // links through the pointer it got when it opened.
  EXPECT_EQ(requests.back().quickLinks, &Master().GetQuickRefLinks());
}

TEST_F(ChildrenTest, UserWindowsCloseAndEndingTheSessionAsksEveryWindow) {
  RegisterFrameFactories();
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  const HWND about = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_ABOUT));
  const HWND options = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_OPTIONS, 0));
  // About and options do not count, while the message window for user 90 does. The answer depends
  // on the kind of window, not on whether the registry is empty.
  EXPECT_FALSE(Master().HasUserWindows());
  const HWND message = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, 90));
  EXPECT_TRUE(Master().HasUserWindows());
  // A box owned by the message window goes with it.
  const HWND box = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 5, 5, message, nullptr, nullptr, nullptr);

  EXPECT_TRUE(Master().QueryEndSession());
  // Returning true means the handler has dealt with the message and result is the answer. Other
  // messages fall through, so this window refuses the end of the session but can still be closed
  // later.
  FrameOf(options)->answer = [](UINT m, WPARAM, LPARAM, LRESULT& result) {
    result = FALSE;
    return m == WM_QUERYENDSESSION;
  };
  // One refusal is enough, although the other windows agree. The same answer must come from the
  // method and from the window message that calls for it.
  EXPECT_FALSE(Master().QueryEndSession());
  EXPECT_EQ(Send(WM_QUERYENDSESSION), 0);

  Master().CloseChildWindows();
  // The box has to be gone when the call returns, while the message window may need the message
  // loop to finish closing and is awaited.
  EXPECT_FALSE(IsWindow(box));
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(message); }));
  // Windows that are not tied to a user survive this call. It takes CloseAllChildWindows below to
  // empty the registry.
  EXPECT_TRUE(IsWindow(about));
  EXPECT_TRUE(IsWindow(options));
  Master().CloseAllChildWindows();
  ASSERT_TRUE(PumpUntil([&] { return Master().GetChildWindows().empty(); }));
}

TEST_F(ChildrenTest, ContactEditsAndUserRequests) {
  RegisterFrameFactories();
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  Master().SetContactListView(&view);
  const HWND about = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_ABOUT));

  // Adding a user without a cache: one details request.
  long long after = LastSeq();
  EXPECT_EQ(Send(WM_MASTER_EDIT_CONTACT, CONTACT_ADD, 2), 1);
  const testserver::JsonValue edit = WaitIn(MSG_CONTACT_EDIT, after);
  ASSERT_FALSE(edit.IsNull());
  EXPECT_EQ(edit.Find("action")->number(), 1);
  EXPECT_EQ(edit.Find("ownId")->number(), 12);
  ASSERT_NE(Master().GetContactList()->FindContact(2), nullptr);
  EXPECT_EQ(view.placed.back(), 2u);
  // A local counter that hides the fixture's vector of the same name for the rest of this test.
  int requests = 0;
  // Leaves time for a second, unwanted request to reach the server. The loop then counts the
  // requests for user 2 in the whole log, and a duplicate would show as 2.
  PumpFor(300);
  for (const testserver::JsonValue& r : ServerRecords("in"))
    if (r.Find("type")->number() == 29 && r.Find("userId")->number() == 2) ++requests;
  EXPECT_EQ(requests, 1);
  ASSERT_FALSE(FrameOf(about)->Of(WM_SESSION_CONTACTS_CHANGED).empty());
  // The flag is 1 after an addition and 0 after a removal, as the check further down shows.
  EXPECT_EQ(FrameOf(about)->Of(WM_SESSION_CONTACTS_CHANGED).back().wParam, 1u);

  // Removing: the view's row and the item go; user 1 is never removed.
  Send(WM_MASTER_EDIT_CONTACT, CONTACT_REMOVE, 90);
  EXPECT_EQ(Master().GetContactList()->FindContact(90), nullptr);
  EXPECT_EQ(view.removed, std::vector<uint32_t>{90});
  EXPECT_EQ(FrameOf(about)->Of(WM_SESSION_CONTACTS_CHANGED).back().wParam, 0u);
  Send(WM_MASTER_EDIT_CONTACT, CONTACT_REMOVE, 1);
  EXPECT_NE(Master().GetContactList()->FindContact(1), nullptr);
  EXPECT_EQ(view.removed, std::vector<uint32_t>{90});

  // A cached record: broadcast, nothing asked of the server.
  after = LastSeq();
  // Details from the logon may already have reached this window, so the checks count from here:
  // seen + 1 after the cached answer, seen + 2 after the server's.
  const size_t seen = FrameOf(about)->Of(WM_SESSION_USER_DETAILS).size();
  Send(WM_MASTER_REQUEST_USER, 0, 57);
  // Holds without pumping: a cached record is broadcast inside the Send itself.
  EXPECT_EQ(FrameOf(about)->Of(WM_SESSION_USER_DETAILS).size(), seen + 1);
  EXPECT_TRUE(WaitIn(MSG_USER_DETAILS, after, 500).IsNull());
  // Asking the server: the reply is broadcast.
  Send(WM_MASTER_REQUEST_USER, 1, 57);
  ASSERT_FALSE(WaitIn(MSG_USER_DETAILS, after).IsNull());
  ASSERT_TRUE(PumpUntil([&] { return FrameOf(about)->Of(WM_SESSION_USER_DETAILS).size() == seen + 2; }));
  Master().SetContactListView(nullptr);
}

TEST_F(ChildrenTest, ARenamedContactKeepsItsNameInEveryWindow) {
  RegisterFrameFactories();
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CContactItem* bob = Master().GetContactList()->FindContact(57);
  // The first details must be in before the rename, or their arrival would blur whether the later
  // reply kept the new name.
  ASSERT_TRUE(PumpUntil([&] { return bob->details.displayName == "bob"; }));
  bob->details.displayName = "Bobby";
  bob->details.renamed = true;
  const HWND about = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_ABOUT));
  Send(WM_MASTER_REQUEST_USER, 1, 57);
  ASSERT_TRUE(PumpUntil([&] { return !FrameOf(about)->Of(WM_SESSION_USER_DETAILS).empty(); }));
  EXPECT_EQ(FrameOf(about)->Of(WM_SESSION_USER_DETAILS)[0].text, "Bobby");
  EXPECT_EQ(bob->details.displayName, "Bobby");
  // The reply is still merged: the last name comes from the server while the renamed display name
  // stays. Ignoring the whole reply would also keep "Bobby", so this field is checked as well.
  EXPECT_EQ(bob->details.lastName, "Baker");
}

TEST_F(ChildrenTest, FileTransferRouting) {
  // The factory lists its dialogs in the order they are made, and the test refers to them by
  // index: 0 and 1 are the offers from bob and carol, 2 the receiver, 3 the offer to send, 4 the
  // sender.
  CTestTransferFactory& factory = transfers;
  Master().SetFileTransferFactory(&factory);
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  Master().SetContactListView(&view);

  // An offer from bob opens one offer dialog; the same offer again, or data
  // before the user accepted, reaches nothing.
  ASSERT_TRUE(Push(12, R"({"type":57,"from":57,"to":12,"state":0,"transferId":500,"name":"a.txt","size":10})"));
  ASSERT_TRUE(PumpUntil([&] { return factory.made.size() == 1; }));
  CTestTransferDialog* offer = factory.made[0];
  EXPECT_EQ(offer->kind, FT_INCOME_FILE);
  EXPECT_TRUE(IsWindowVisible(offer->GetDialogWindow()));
  ASSERT_TRUE(Push(12, R"({"type":57,"from":57,"to":12,"state":0,"transferId":500,"name":"a.txt"})"));
  ASSERT_TRUE(Push(12, R"({"type":57,"from":57,"to":12,"state":1,"transferId":500,"block":"41"})"));
  // Offers from ignored users are dropped.
  ASSERT_TRUE(Push(12, R"({"type":57,"from":33,"to":12,"state":0,"transferId":900,"name":"spam"})"));
  // A marker record opens a second offer.
  ASSERT_TRUE(Push(12, R"({"type":57,"from":90,"to":12,"state":0,"transferId":501,"name":"b.txt"})"));
  ASSERT_TRUE(PumpUntil([&] { return factory.made.size() == 2; }));
  PumpFor(100);
  EXPECT_EQ(factory.made.size(), 2u);
  // Neither the repeated offer nor the early block was passed on to the dialog, so both were
  // dropped and not just kept from opening another one.
  EXPECT_TRUE(offer->window->Of(WM_SESSION_RECORD).empty());

  // Accepted: the first block replaces the offer by a receiving transfer,
  // which gets the block; Carol's record with bob's id reaches nothing.
  offer->accepted = true;
  // Copied while the dialog is alive. The dialog is released when the receiver takes over, and
  // reading offer->destroyed after that would touch a freed object.
  bool* offerGone = offer->destroyed;
  ASSERT_TRUE(Push(12, R"({"type":57,"from":90,"to":12,"state":1,"transferId":500,"block":"42"})"));
  ASSERT_TRUE(Push(12, R"({"type":57,"from":57,"to":12,"state":1,"transferId":500,"block":"41"})"));
  ASSERT_TRUE(PumpUntil([&] { return factory.made.size() == 3; }));
  CTestTransferDialog* receiver = factory.made[2];
  EXPECT_EQ(receiver->direction, 1);
  EXPECT_EQ(receiver->path, "C:\\inbox");
  // The block records carry no name, so this one must have been kept from the offer.
  EXPECT_EQ(receiver->fileName, "a.txt");
  ASSERT_TRUE(PumpUntil([&] { return *offerGone; }));
  // Two blocks with id 500 were pushed and one arrived. A transfer is matched by id and peer
  // together, because each peer chooses ids of its own.
  ASSERT_EQ(receiver->window->Of(WM_SESSION_RECORD).size(), 1u);
  EXPECT_EQ(receiver->window->Of(WM_SESSION_RECORD)[0].text, "57 from=57 state=1 id=500");
  ASSERT_EQ(Master().GetFileTransferDialogs().size(), 2u);
  // The receiver takes the offer's slot, so the list still holds two entries: the receiver and
  // carol's open offer.
  EXPECT_EQ(Master().GetFileTransferDialogs()[0], receiver);

  // Sending to the selected contact; never to user 1 or a caption row.
  view.selected = kOnlineCaptionKey;
  Send(WM_MASTER_SEND_FILE);
  view.selected = reinterpret_cast<ULONG_PTR>(Master().GetContactList()->FindContact(1));
  Send(WM_MASTER_SEND_FILE);
  EXPECT_EQ(factory.made.size(), 3u);
  view.selected = reinterpret_cast<ULONG_PTR>(Master().GetContactList()->FindContact(57));
  Send(WM_MASTER_SEND_FILE);
  ASSERT_EQ(factory.made.size(), 4u);
  CTestTransferDialog* send = factory.made[3];
  EXPECT_EQ(send->kind, FT_SEND_FILE);
  EXPECT_EQ(send->peer, 57u);
  // The offer composed: a sending transfer with the chosen file takes its place.
  MSG_FILE_TRANSFER_RECORD composed{};
  composed.type = MSG_FILE_TRANSFER;
  composed.from = 12;
  composed.to = 57;
  composed.localCommand = 1;
  // The cast to the interface comes before the cast to an integer. The master can turn the number
  // back only into the pointer type it was made from, and a derived object's address may differ
  // from its interface's.
  Send(WM_MASTER_FILE_TRANSFER, reinterpret_cast<WPARAM>(static_cast<IFileTransferDialog*>(send)),
       reinterpret_cast<LPARAM>(&composed));
  ASSERT_EQ(factory.made.size(), 5u);
  CTestTransferDialog* sender = factory.made[4];
  EXPECT_EQ(sender->direction, 0);
  EXPECT_EQ(sender->path, "C:\\send\\file.bin");
  // Bob's acknowledgement of our transfer reaches it; the same from Carol not.
  ASSERT_TRUE(Push(12, R"({"type":57,"from":90,"to":12,"state":1,"transferId":700})"));
  ASSERT_TRUE(Push(12, R"({"type":57,"from":57,"to":12,"state":1,"transferId":700})"));
  ASSERT_TRUE(PumpUntil([&] { return sender->window->Of(WM_SESSION_RECORD).size() == 1; }));
  PumpFor(100);
  EXPECT_EQ(sender->window->Of(WM_SESSION_RECORD).size(), 1u);
  // Done (local command 2): dropped and released.
  bool* senderGone = sender->destroyed;
  composed.localCommand = 2;
  Send(WM_MASTER_FILE_TRANSFER, reinterpret_cast<WPARAM>(static_cast<IFileTransferDialog*>(sender)),
       reinterpret_cast<LPARAM>(&composed));
  ASSERT_TRUE(PumpUntil([&] { return *senderGone; }));
  // The sender had replaced the send offer, which made three entries. Dropping it leaves the
  // receiver and carol's offer.
  EXPECT_EQ(Master().GetFileTransferDialogs().size(), 2u);
  Master().SetContactListView(nullptr);
}

}  // namespace
