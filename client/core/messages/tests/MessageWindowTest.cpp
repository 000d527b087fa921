// The instant message window under the master window, signed in as alice on
// the test server (bob's messages pushed through the server's control): how
// it opens for a message, its title, information bar and buttons by contact
// and connection state, sending, the history files, the format and split
// kept in the profile, the contact buttons and the Call button.
#include <gtest/gtest.h>

#include <string>

#include "MasterTestSupport.h"
#include "MessagesTestSupport.h"
#include "messages/ConferenceType.h"
#include "messages/MessageFrame.h"
#include "messages/MessageResources.h"
#include "messages/MessageText.h"
#include "messages/MessageWindows.h"
#include "session/ClientHelpers.h"
#include "session/HistoryManager.h"

using namespace sessiontest;

// The MFC application object has to exist before a test creates its first window, so it is a
// global rather than a part of the fixture.
CTestApp theApp;

namespace {

using messagestest::CBeepCounter;
using messagestest::ControlText;
using messagestest::TypeText;
using std::string;

// Fixture with the real message window under the master, while the other windows its buttons open
// are recorders. Alice is user 12 and bob, one of her contacts, is user 57. The static helpers
// read what a window shows straight from its controls, so the tests compare what the user would
// see.
class MessageWindowTest : public MasterTest {
 protected:
  // OLE and the rich edit class must be ready before a message window is created, because its
  // views are rich edits that hold smileys as embedded objects. The factories come after the base
  // SetUp, which provides the master.
  void SetUp() override {
    MasterTest::SetUp();
    ::OleInitialize(nullptr);
    ASSERT_TRUE(mfc::AfxInitRichEditEx());
    RegisterMessageWindowFactories(Master());
    // These kinds get a recorder in place of their real window. The request is kept in requests
    // and the recorder in frames, which owns it, so a test can check what was asked for and which
    // messages the new window received.
    for (int kind : {CHILD_USER_PROFILE, CHILD_HISTORY, CHILD_INVITATIONS, CHILD_VMAIL_SEND}) {
      Master().SetChildWindowFactory(kind, [this](const CHILD_WINDOW_REQUEST& request) {
        requests.push_back(request);
        frames.push_back(std::make_unique<CRecorderWindow>(request.masterWindow));
        return frames.back()->hwnd;
      });
    }
  }
  // The windows close first and the pump lets their pending messages run while the session and OLE
  // are still there. The call hook is cleared before the base class tears down, so the master
  // keeps no pointer to a member of the fixture.
  void TearDown() override {
    Master().CloseAllChildWindows();
    PumpFor(50);
    Master().SetCallHook(nullptr);
    MasterTest::TearDown();
    ::OleUninitialize();
  }

  // FromHandlePermanent returns the C++ object that belongs to the handle and never makes a
  // temporary wrapper, which the cast to CMessageFrame depends on. Null means that no message
  // window is open for this user.
  CMessageFrame* Window(uint32_t user) {
    HWND window = Master().FindChildWindow(CHILD_MESSAGE, user);
    return window ? static_cast<CMessageFrame*>(CWnd::FromHandlePermanent(window)) : nullptr;
  }
  // The open request is sent, not posted, so the window can be looked up as soon as the call
  // returns. The result is null if none was created.
  CMessageFrame* Open(uint32_t user) {
    Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, user);
    return Window(user);
  }
  static string Title(CWnd* window) {
    CString text;
    window->GetWindowText(text);
    return text.GetString();
  }
  // Reads the button's own style bit instead of IsWindowVisible, which would also be false while a
  // parent is hidden or the frame is minimized.
  static bool Visible(CMessageFrame* frame, UINT button) {
    CWnd* item = frame->GetButtonBar().GetDlgItem(static_cast<int>(button));
    return item && (item->GetStyle() & WS_VISIBLE);
  }
  // Tells nothing about visibility: a hidden button can still count as enabled here.
  static bool Enabled(CMessageFrame* frame, UINT button) {
    CWnd* item = frame->GetButtonBar().GetDlgItem(static_cast<int>(button));
    return item && item->IsWindowEnabled();
  }
  // The buttons shown, in the bar's order, with a "-" after a disabled one.
  static string Buttons(CMessageFrame* frame) {
    // Hidden buttons are left out. For example "21033 21035 21036- 21037 21038" has no 21034 (Add
    // Contact) and a disabled 21036 (Call).
    string shown;
    for (UINT id : {ID_MESSAGE_BAR_USER_PROFILE, ID_MESSAGE_BAR_ADD_CONTACT, ID_MESSAGE_BAR_ARCHIVE, ID_MESSAGE_BAR_CALL,
                    ID_MESSAGE_BAR_VIDEO_MAIL, ID_MESSAGE_BAR_ADD_IGNORE}) {
      if (!Visible(frame, id)) continue;
      if (!shown.empty()) shown += " ";
      shown += std::to_string(id) + (Enabled(frame, id) ? "" : "-");
    }
    return shown;
  }
  bool InfoShown(CMessageFrame* frame) { return (frame->GetInfoBar().GetStyle() & WS_VISIBLE) != 0; }
  // The record goes to alice's connection whatever the from and to values are, which is how a test
  // delivers her own message from another place. The text is put into the JSON unescaped, so it
  // must hold no quotes or backslashes.
  bool PushMessage(uint32_t from, uint32_t to, uint32_t time, const string& text, uint32_t variant = 0) {
    return Push(12, "{\"type\":25,\"variant\":" + std::to_string(variant) + ",\"from\":" + std::to_string(from) +
                        ",\"to\":" + std::to_string(to) + ",\"time\":" + std::to_string(time) + ",\"text\":\"" + text +
                        "\"}");
  }
  // History files lie in a folder per signed-in user, one pair per contact: bob's are
  // Data/12/57.hst and Data/12/57.idx.
  std::filesystem::path Hst(uint32_t contact) { return folder / "Data" / "12" / (std::to_string(contact) + ".hst"); }
  std::filesystem::path Idx(uint32_t contact) { return folder / "Data" / "12" / (std::to_string(contact) + ".idx"); }
};

// Covers both ways a message can arrive. While the user works elsewhere, the window opens
// minimized and flashes, with a sound and an alert; with the focus already in the window, there is
// just the sound.
TEST_F(MessageWindowTest, AnIncomingMessageOpensTheWindowInTheBackground) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // The user works in another window.
  ::SetWindowLongPtrA(mainWindow->hwnd, GWL_EXSTYLE, 0);
  ::ShowWindow(mainWindow->hwnd, SW_SHOW);
  ::SetForegroundWindow(mainWindow->hwnd);
  // Without this wait the later check that the main window is still active could fail merely
  // because it never became active.
  ASSERT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == mainWindow->hwnd; }));
  // The logon's own notice (alice has unread video mail) comes first.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetUnreadVideoMail() == 2 && !presenter.alerts.empty(); }));
  // Counts are taken after the logon's notice has arrived, so the checks below measure only what
  // the message adds.
  const size_t sounds = sound.played.size(), alerts = presenter.alerts.size();

  // 86400 + 37056 seconds is one day plus 10 h 17 min 36 s, thus 1/2/1970, 10:17:36 AM in the
  // caption. Variant 2 is the bold flag, checked further down on the text.
  ASSERT_TRUE(PushMessage(57, 12, 86400 + 37056, "hello :)", 2));
  ASSERT_TRUE(PumpUntil([&] { return Window(57) != nullptr && presenter.alerts.size() > alerts; }));
  CMessageFrame* bob = Window(57);
  EXPECT_TRUE(bob->IsIconic());
  EXPECT_EQ(::GetActiveWindow(), mainWindow->hwnd);
  EXPECT_TRUE(bob->IsFlashing());
  EXPECT_EQ(sound.played.size(), sounds + 1);
  ASSERT_EQ(presenter.alerts.size(), alerts + 1);
  EXPECT_EQ(presenter.alerts.back().text, L"Message from bob:\r\nhello :)");
  const std::wstring shown = ControlText(bob->GetOutput()->m_hWnd);
  // The caption with its paragraph end is 33 characters long, so the message starts at 33 and
  // position 34 is the "e" of "hello".
  EXPECT_EQ(shown.substr(0, 33), L"1/2/1970, 10:17:36 AM  bob says:\r");
  EXPECT_EQ(shown.substr(33, 7), L"hello  ");  // the smiley reads as a space
  // Position 34 lies inside the message, so this shows that the sender's format reached the text
  // itself.
  EXPECT_TRUE(messagestest::CharFormatAt(bob->GetOutput()->m_hWnd, 34).dwEffects & CFE_BOLD);

  // With the focus in the window: a sound only.
  bob->ShowWindow(SW_RESTORE);
  ::SetForegroundWindow(bob->m_hWnd);
  bob->GetInput()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return IsFocusInTopLevel(bob->m_hWnd); }));
  ASSERT_TRUE(PushMessage(57, 12, 86400 + 37100, "again"));
  // The sound is the one visible sign of the second message, so it is what the test waits for
  // before checking that no alert was added.
  ASSERT_TRUE(PumpUntil([&] { return sound.played.size() == sounds + 2; }));
  EXPECT_EQ(presenter.alerts.size(), alerts + 1);
  // The master finds the window by its user.
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_FIND_MESSAGE_WINDOW, 0, 57)), bob->m_hWnd);
}

// Follows a short conversation into the output and the files, and makes sure that records for
// other windows leave both untouched.
TEST_F(MessageWindowTest, TheConversationGoesToTheHistoryFiles) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_TRUE(PushMessage(57, 12, 1000, "hi"));
  // An own message sent from another place: "You say:", stored as outgoing.
  ASSERT_TRUE(PushMessage(12, 57, 2000, "yo"));
  // Messages of other pairs are not this window's.
  ASSERT_TRUE(PumpUntil([&] { return Window(57) && ControlText(Window(57)->GetOutput()->m_hWnd).find(L"yo") != std::wstring::npos; }));
  CMessageFrame* bob = Window(57);
  // This record is handed to the window directly, past any routing in the master, so the window's
  // own check of from and to must reject it. It may live on the stack because SendMessage returns
  // after the record was handled.
  MSG_INSTANT_MESSAGE_RECORD other{};
  other.type = MSG_INSTANT_MESSAGE;
  other.from = 90;
  other.to = 12;
  other.text = const_cast<WideChar*>(L"not for bob");
  bob->SendMessage(WM_SESSION_RECORD, reinterpret_cast<WPARAM>(&other), 0);
  // A record of another type must be ignored as well, not read as a message.
  MSG_STATUS_RECORD status{};
  status.type = MSG_STATUS;
  bob->SendMessage(WM_SESSION_RECORD, reinterpret_cast<WPARAM>(&status), 0);

  const std::wstring shown = ControlText(bob->GetOutput()->m_hWnd);
  EXPECT_NE(shown.find(L"bob says:\rhi\r"), std::wstring::npos);
  EXPECT_NE(shown.find(L"You say:\ryo\r"), std::wstring::npos);
  EXPECT_EQ(shown.find(L"not for bob"), std::wstring::npos);
  // The window is destroyed before the files are read, which also shows that closing it keeps a
  // contact's history. A stranger's files are deleted at this point.
  bob->DestroyWindow();
  EXPECT_EQ(Window(57), nullptr);
  // Bob is a contact: the files stay, in the history's format.
  EXPECT_EQ(ReadFileBytes(Hst(57)),
            Zeros(64) + LE32(1000) + string("\0\0h\0i\0\0\0", 8) + LE32(2000) + string("\x01\0y\0o\0\0\0", 8));
  // The index holds the number of records in its own 64-byte header, then the offset of each
  // record in the .hst file: 64 for the first and 64 + 12 = 76 for the second.
  EXPECT_EQ(ReadFileBytes(Idx(57)), LE32(2) + Zeros(60) + LE32(64) + LE32(76));
}

// A peer's message is not held to the input's 4096 characters: one full of
// smiley codes shows only its first codes as pictures, the others as text,
// and the window and the history keep every character.
TEST_F(MessageWindowTest, AMessageFullOfSmileyCodesKeepsItsTextAndFewPictures) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  const struct {
    const char* prefix;  // a part of the message is the prefix and the code
    const char* code;
    int parts;
    size_t pictures;
  } cases[] = {
      {"", ":)", 8000, kMaxSmileyPictures},  // 32 KB, the largest a frame carries
      {"x", ":-D", 4000, kMaxSmileyPictures},
      {"ab", ":(", 10, 10},
  };
  // Raised before each push, so the messages carry 5001, 5002 and 5003 and the stored time proves
  // that the newest record was read.
  uint32_t time = 5000;
  size_t pictures = 0;
  for (const auto& c : cases) {
    string text;
    std::wstring shown;
    for (int i = 0; i < c.parts; ++i) {
      text += string(c.prefix) + c.code;
      // A picture reads back as one space, so the expected text has a space for the codes within
      // the limit and the code itself after that.
      const string code = static_cast<size_t>(i) < c.pictures ? string(" ") : string(c.code);
      shown += std::wstring(c.prefix, c.prefix + strlen(c.prefix)) + std::wstring(code.begin(), code.end());
    }
    ASSERT_TRUE(PushMessage(57, 12, ++time, text)) << c.code;
    ASSERT_TRUE(PumpUntil([&] {
      CMessageFrame* bob = Window(57);
      // The paragraph end belongs to the search: it makes sure the message is shown to its last
      // character and not just in part.
      return bob && ControlText(bob->GetOutput()->m_hWnd).find(shown + L"\r") != std::wstring::npos;
    })) << c.code;
    // The cases share one window, so the objects add up over the loop: the last case brings 10
    // more to those of the first two.
    pictures += c.pictures;
    EXPECT_EQ(messagestest::EmbeddedObjects(Window(57)->GetOutput()->m_hWnd).size(), pictures) << c.code;

    CHistoryManager* history = OpenHistoryViewer(12, 57, Window(57)->m_hWnd);
    ASSERT_NE(history, nullptr);
    const WideChar* stored = nullptr;
    uint32_t storedTime = 0;
    // Starts as 1 so that the 0 expected for an incoming message must have been written by the
    // call.
    int direction = 1;
    // Indexes start at 0, so the newest record is at the count minus one.
    const int read = history->GetHistoryRecord(57, history->GetHistoryCount(57) - 1, stored, storedTime, direction);
    const std::wstring kept = read ? std::wstring(stored) : std::wstring();  // the text lies in the viewer's map
    // The viewer is released before the assertion on read, because a failed ASSERT leaves the test
    // at once and would keep the viewer open.
    history->ReleaseHistoryViewer(57, false);
    ASSERT_EQ(read, 1) << c.code;
    EXPECT_EQ(kept, std::wstring(text.begin(), text.end())) << c.code;
    EXPECT_EQ(storedTime, time);
    EXPECT_EQ(direction, 0);
  }
}

// Checks a send that works and the cases that are refused: empty input and no connection. A
// refusal beeps, a send does not, so the counter stays at 1 until the connection is gone.
TEST_F(MessageWindowTest, SendingAndTheBeepOfARefusedSend) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CMessageFrame* bob = Open(57);
  ASSERT_NE(bob, nullptr);
  CBeepCounter beeps;
  // Ctrl+Enter on an empty input: a beep.
  messagestest::PressKey(bob->GetInput()->m_hWnd, VK_RETURN, messagestest::kEnterScanCode, 0, true);
  EXPECT_EQ(CBeepCounter::count, 1);

  // The sequence number is taken before the send, so that WaitIn considers just the records the
  // server receives from here on.
  const long long after = LastSeq();
  TypeText(bob->GetInput()->m_hWnd, "hello bob");
  bob->SendMessage(WM_COMMAND, IDC_MESSAGE_SEND);
  const testserver::JsonValue sent = WaitIn(MSG_INSTANT_MESSAGE, after);
  ASSERT_FALSE(sent.IsNull());
  EXPECT_EQ(sent.Find("text")->string(), "hello bob");
  EXPECT_EQ(sent.Find("to")->number(), 57);
  EXPECT_EQ(ControlText(bob->GetInput()->m_hWnd), L"");
  EXPECT_NE(ControlText(bob->GetOutput()->m_hWnd).find(L"You say:\rhello bob\r"), std::wstring::npos);
  EXPECT_EQ(CBeepCounter::count, 1);

  // The input takes at most 4096 characters.
  bob->GetInput()->SetTextW(std::wstring(4096, L'x').c_str());
  TypeText(bob->GetInput()->m_hWnd, "y");
  EXPECT_EQ(ControlText(bob->GetInput()->m_hWnd), std::wstring(4096, L'x'));

  // The connection goes: the window stays, tells so, refuses and keeps the text.
  bob->GetInput()->SetTextW(L"still here");
  // Drops alice's own connection, not bob's. The window learns of it through messages, hence the
  // wait.
  ASSERT_EQ(server.Command("drop u12").rfind("ok", 0), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !bob->IsConnected(); }));
  EXPECT_EQ(Title(bob), "bob (Unknown status) - Instant Message");
  EXPECT_TRUE(InfoShown(bob));
  EXPECT_EQ(string(bob->GetInfoBar().GetText()), "You are not connected.");
  EXPECT_EQ(bob->GetInfoBar().GetIconId(), 21077u);
  // The buttons stay visible but are disabled. 21034 is missing because bob is still a contact.
  EXPECT_EQ(Buttons(bob), "21033- 21035- 21036- 21037- 21038-");
  bob->SendMessage(WM_COMMAND, IDC_MESSAGE_SEND);
  EXPECT_EQ(CBeepCounter::count, 2);
  EXPECT_EQ(ControlText(bob->GetInput()->m_hWnd), L"still here");
}

// Moves one window through bob's states and then opens windows for a stranger and a service
// account, whose buttons follow other rules.
TEST_F(MessageWindowTest, TitleInformationAndButtonsFollowThePeer) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // The contact list arrives after the logon; opening the window sooner could show a title without
  // bob's name.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetContactList()->FindContact(57)->details.displayName == "bob"; }));
  CMessageFrame* bob = Open(57);
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(Title(bob), "bob (Offline) - Instant Message");
  EXPECT_TRUE(InfoShown(bob));
  EXPECT_EQ(string(bob->GetInfoBar().GetText()), "bob may not reply because his or her status is set to Offline.");
  EXPECT_EQ(bob->GetInfoBar().GetIconId(), 21015u);
  EXPECT_EQ(Buttons(bob), "21033 21035 21036- 21037 21038");
  EXPECT_EQ(bob->GetStatusBar().GetShownText(), "To send message click on \"Send\" button or Ctrl+Enter");

  // Record 26 reports a user's status: 8 is shown as Online and 16 as N/A. Online hides the
  // information bar and enables Call (21036), which was disabled while bob was offline.
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":8})"));
  ASSERT_TRUE(PumpUntil([&] { return Title(bob) == "bob (Online) - Instant Message"; }));
  EXPECT_FALSE(InfoShown(bob));
  EXPECT_EQ(Buttons(bob), "21033 21035 21036 21037 21038");
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":16})"));
  ASSERT_TRUE(PumpUntil([&] { return Title(bob) == "bob (N/A) - Instant Message"; }));
  EXPECT_EQ(string(bob->GetInfoBar().GetText()), "bob may not reply because his or her status is set to N/A.");
  EXPECT_EQ(bob->GetInfoBar().GetIconId(), 21005u);

  // Someone who is no contact: "Add Contact"; the history goes with the window.
  CMessageFrame* stranger = Open(4711);
  ASSERT_NE(stranger, nullptr);
  EXPECT_EQ(Title(stranger), "New User (Unknown status) - Instant Message");
  EXPECT_EQ(string(stranger->GetInfoBar().GetText()), "To view user status add him or her to your Address Book.");
  EXPECT_EQ(Buttons(stranger), "21033 21034");
  EXPECT_TRUE(std::filesystem::exists(Hst(4711)));
  stranger->DestroyWindow();
  EXPECT_FALSE(std::filesystem::exists(Hst(4711)));
  EXPECT_FALSE(std::filesystem::exists(Idx(4711)));

  // The service's own accounts are never ignored.
  CMessageFrame* service = Open(1);
  ASSERT_NE(service, nullptr);
  EXPECT_FALSE(Enabled(service, ID_MESSAGE_BAR_ADD_IGNORE));
}

// The first three buttons open windows, recorded by the fixture's factories; the last two change
// the contact list while the window stays open.
TEST_F(MessageWindowTest, ContactButtons) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CMessageFrame* bob = Open(57);
  ASSERT_NE(bob, nullptr);

  bob->SendMessage(WM_COMMAND, ID_MESSAGE_BAR_USER_PROFILE);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, CHILD_USER_PROFILE);
  EXPECT_EQ(requests[0].user->userId, 57u);
  bob->SendMessage(WM_COMMAND, ID_MESSAGE_BAR_ARCHIVE);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].kind, CHILD_HISTORY);
  EXPECT_EQ(requests[1].key, 57u);
  bob->SendMessage(WM_COMMAND, ID_MESSAGE_BAR_VIDEO_MAIL);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].kind, CHILD_VMAIL_SEND);
  // The newest recorder is the video mail window. It must also have been told its send mode, not
  // just been opened.
  const CRecorderWindow* sendWindow = frames.back().get();
  ASSERT_EQ(sendWindow->Of(WM_VMAIL_SET_SEND_MODE).size(), 1u);

  // Add Ignore: the edits 2 and then 0; the window stays and offers "Add Contact".
  const long long after = LastSeq();
  bob->SendMessage(WM_COMMAND, ID_MESSAGE_BAR_ADD_IGNORE);
  const testserver::JsonValue ignore = WaitIn(MSG_CONTACT_EDIT, after);
  ASSERT_FALSE(ignore.IsNull());
  EXPECT_EQ(ignore.Find("action")->number(), 2);
  EXPECT_EQ(ignore.Find("userId")->number(), 57);
  const testserver::JsonValue removal = WaitIn(MSG_CONTACT_EDIT, static_cast<long long>(LastSeq() - 1));
  // Collects the contact edits the server received, in order of arrival. The ignore (2) must come
  // before the removal (0).
  std::vector<double> actions;
  for (const testserver::JsonValue& record : ServerRecords("in"))
    if (record.Find("type")->number() == static_cast<double>(MSG_CONTACT_EDIT))
      actions.push_back(record.Find("action")->number());
  EXPECT_EQ(actions, (std::vector<double>{2, 0}));
  ASSERT_EQ(Window(57), bob);
  EXPECT_FALSE(bob->IsPeerContact());
  EXPECT_EQ(Buttons(bob), "21033 21034");
  ASSERT_NE(Master().GetIgnoreList()->FindContact(57), nullptr);
  EXPECT_EQ(Master().GetIgnoreList()->FindContact(57)->details.status, 0u);
  (void)removal;

  // Add Contact: a contact again.
  bob->SendMessage(WM_COMMAND, ID_MESSAGE_BAR_ADD_CONTACT);
  EXPECT_TRUE(bob->IsPeerContact());
  // Compares the first 11 characters, the first two buttons: 21035 right after 21033 means that
  // Add Contact (21034) is gone. The state of the other buttons is left open.
  EXPECT_EQ(Buttons(bob).substr(0, 11), "21033 21035");
}

TEST_F(MessageWindowTest, EditCommandsGoToTheFocusedViewAndCtrlEnterSendsFromEither) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_TRUE(PushMessage(57, 12, 1000, "hi there"));
  ASSERT_TRUE(PumpUntil([&] { return Window(57) != nullptr; }));
  CMessageFrame* bob = Window(57);
  bob->ShowWindow(SW_RESTORE);
  ::SetForegroundWindow(bob->m_hWnd);
  TypeText(bob->GetInput()->m_hWnd, "typed");

  CHARRANGE selection = {};
  bob->GetOutput()->SetFocus();
  bob->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
  bob->GetOutput()->GetRichEditCtrl().GetSel(selection);
  // More than 10 characters selected means the conversation took the command; the input must still
  // have an empty selection, a mere caret.
  EXPECT_GT(selection.cpMax, 10);
  bob->GetInput()->GetRichEditCtrl().GetSel(selection);
  EXPECT_EQ(selection.cpMin, selection.cpMax);
  bob->GetInput()->SetFocus();
  bob->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
  bob->GetInput()->GetRichEditCtrl().GetSel(selection);
  EXPECT_EQ(selection.cpMin, 0);
  // "typed" has 5 characters, but a rich edit may count its final paragraph mark in a select-all,
  // so 5 is the lower bound.
  EXPECT_GE(selection.cpMax, 5);

  // Ctrl+Enter in the conversation sends the input too.
  const long long after = LastSeq();
  messagestest::PressKey(bob->GetOutput()->m_hWnd, VK_RETURN, messagestest::kEnterScanCode, 0, true);
  const testserver::JsonValue sent = WaitIn(MSG_INSTANT_MESSAGE, after);
  ASSERT_FALSE(sent.IsNull());
  EXPECT_EQ(sent.Find("text")->string(), "typed");
}

// Clicks the text position of the rich edit the way the mouse would.
void ClickAt(HWND richEdit, LONG position) {
  POINTL point = {};
  ::SendMessageA(richEdit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), position);
  // The position is the character's top left corner. A few pixels right and down put the click
  // inside the character instead of on the edge it shares with its neighbour.
  const LPARAM at = MAKELPARAM(point.x + 2, point.y + 3);
  ::SendMessageA(richEdit, WM_MOUSEMOVE, 0, at);
  ::SendMessageA(richEdit, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(richEdit, WM_LBUTTONUP, 0, at);
}

TEST_F(MessageWindowTest, ClickedLinksOpenThroughTheLinkRules) {
  CRecordingShell shell;
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_TRUE(PushMessage(57, 12, 1000, "see www.example.test now"));
  ASSERT_TRUE(PumpUntil([&] { return Window(57) != nullptr; }));
  CMessageFrame* bob = Window(57);
  // The window opened minimized for the message; it has to be restored so that the text has
  // positions to click on.
  bob->ShowWindow(SW_RESTORE);
  PumpFor(50);
  HWND output = bob->GetOutput()->m_hWnd;
  const std::wstring shown = ControlText(output);
  ClickAt(output, static_cast<LONG>(shown.find(L"www.") + 2));
  ASSERT_TRUE(PumpUntil([&] { return !shell.opened.empty(); }, 3000));
  EXPECT_EQ(shell.opened, std::vector<std::string>{"http://www.example.test"});

  HWND input = bob->GetInput()->m_hWnd;
  bob->GetInput()->SetTextW(L"ftp://files.example.test/x and file://c:/windows/notepad.exe ");
  PumpFor(50);
  ClickAt(input, 3);
  // The ftp address fills positions 0 to 25 and the file address starts at 31, so 3 and 35 hit one
  // link each.
  ClickAt(input, 35);
  PumpFor(100);
  EXPECT_EQ(shell.opened, (std::vector<std::string>{"http://www.example.test", "ftp://files.example.test/x"}));
}

// Goes both ways: closing a window writes its settings to the profile, and the next window reads
// values that the test has put there.
TEST_F(MessageWindowTest, InputFormatAndSplitLiveInTheProfile) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CMessageFrame* bob = Open(57);
  ASSERT_NE(bob, nullptr);
  bob->GetInputPane()->SendMessage(WM_COMMAND, ID_FORMAT_BOLD);
  bob->GetInputPane()->SendMessage(WM_COMMAND, ID_FORMAT_UNDERLINE);
  bob->GetInputPane()->SendMessage(mfc::WM_COLOR_SELENDOK, RGB(0, 0, 255), 0);
  int split = 0, minimum = 0;
  bob->GetSplitter().GetRowInfo(0, split, minimum);
  // A height of 0 would equal the default passed to GetProfileInt below, and the check would pass
  // even if nothing had been saved.
  ASSERT_GT(split, 0);
  bob->DestroyWindow();
  // Bold is 2 and underline is 8, together 10. Italic is 4, the value written for the second
  // window.
  EXPECT_EQ(App()->GetProfileInt("Message", "MessageFontEffects", 0), 10u);
  EXPECT_EQ(App()->GetProfileInt("Message", "MessageFontColor", 0), static_cast<UINT>(RGB(0, 0, 255)));
  EXPECT_EQ(static_cast<int>(App()->GetProfileInt("Message", "Split", 0)), split);

  SetProfileInt("Message", "MessageFontEffects", 4);
  // 0xFF000000 stands for the automatic colour, so the new input must not report a custom one.
  SetProfileInt("Message", "MessageFontColor", static_cast<int>(0xFF000000));
  SetProfileInt("Message", "Split", 100);
  // The first frame is gone after DestroyWindow, so the pointer has to be taken anew.
  bob = Open(57);
  ASSERT_NE(bob, nullptr);
  EXPECT_TRUE(bob->GetInput()->IsItalic());
  EXPECT_FALSE(bob->GetInput()->IsBold());
  EXPECT_FALSE(bob->GetInput()->IsCustomColor());
  bob->GetSplitter().GetRowInfo(0, split, minimum);
  EXPECT_EQ(split, 100);
  EXPECT_EQ(minimum, bob->GetInputPane()->GetPreferredSize().cy);
}

// Extra or lost height must go to the conversation (row 0), while the input (row 1) stays as it
// was.
TEST_F(MessageWindowTest, ResizingKeepsTheInputRowsHeight) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CMessageFrame* bob = Open(57);
  ASSERT_NE(bob, nullptr);
  bob->SetWindowPos(nullptr, 10, 10, 600, 400, SWP_NOZORDER);
  // A sizing without change turns "as large as possible" into a height.
  CRect start;
  bob->GetWindowRect(&start);
  bob->SendMessage(WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&start));
  bob->GetSplitter().RecalcLayout();
  PumpFor(20);
  int conversation = 0, input = 0, minimum = 0;
  bob->GetSplitter().GetRowInfo(0, conversation, minimum);
  bob->GetSplitter().GetRowInfo(1, input, minimum);
  // The window goes from 400 to 480 and then to 360 pixels high, which stays above the minimum of
  // 270.
  for (int change : {80, -120}) {
    CRect window;
    bob->GetWindowRect(&window);
    window.bottom += change;
    // WM_SIZING comes before the new size is set, the same order as when the user drags the
    // border.
    bob->SendMessage(WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&window));
    bob->SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(20);
    int conversationNow = 0, inputNow = 0;
    bob->GetSplitter().GetRowInfo(0, conversationNow, minimum);
    bob->GetSplitter().GetRowInfo(1, inputNow, minimum);
    EXPECT_EQ(inputNow, input) << change;
    EXPECT_EQ(conversationNow, conversation + change) << change;
    // The next change applies to the height reached now, not to the one at the start.
    conversation = conversationNow;
  }
  // Never below the minimum tracking size.
  MINMAXINFO info = {};
  bob->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 550);
  EXPECT_EQ(info.ptMinTrackSize.y, 270);
}

// Answers the call type dialog: "audio only" and OK, or Cancel.
bool g_chooseAudioOnly = true;
bool g_cancelCallType = false;
// Runs from a timer because the command that opens the modal dialog does not return until the
// dialog closes; the dialog's own message loop fires the timer. If the dialog is not there yet,
// the timer keeps running and tries again 50 ms later.
void CALLBACK AnswerCallType(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = ::FindWindowA("#32770", "Select meeting type");
  if (!dialog) return;
  ::KillTimer(nullptr, timer);
  if (g_cancelCallType) {
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  HWND combo = ::GetDlgItem(dialog, IDC_CONFERENCE_TYPE_COMBO);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  char text[32] = {};
  ::SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "audio only");
  // CB_SETCURSEL does not notify the dialog, so CBN_SELCHANGE is sent by hand as a user's choice
  // would cause it. Otherwise the preselected row 0 stays. OK is posted, so this callback returns
  // before the dialog ends.
  if (g_chooseAudioOnly) {
    ::SendMessageA(combo, CB_SETCURSEL, 1, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONFERENCE_TYPE_COMBO, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
  }
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// Presses Call three times: cancelled, audio only and with the preselected type. The hook shows
// the choice and the invitations recorder shows what was sent.
TEST_F(MessageWindowTest, TheCallButtonAsksTheCallTypeAndInvites) {
  Master().SetCallHook(&callHook);
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CMessageFrame* bob = Open(57);
  ASSERT_NE(bob, nullptr);
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":8})"));
  // Call is disabled while bob is offline, so the test waits until his new status has reached the
  // button.
  ASSERT_TRUE(PumpUntil([&] { return Enabled(bob, ID_MESSAGE_BAR_CALL); }));

  g_cancelCallType = true;
  ::SetTimer(nullptr, 0, 50, &AnswerCallType);
  bob->SendMessage(WM_COMMAND, ID_MESSAGE_BAR_CALL);
  // Still -1: after Cancel the hook was not called, and no invitations window was opened either.
  EXPECT_EQ(callHook.audioOnly, -1);
  EXPECT_EQ(Master().FindChildWindow(CHILD_INVITATIONS, 0), nullptr);

  g_cancelCallType = false;
  g_chooseAudioOnly = true;
  ::SetTimer(nullptr, 0, 50, &AnswerCallType);
  bob->SendMessage(WM_COMMAND, ID_MESSAGE_BAR_CALL);
  EXPECT_EQ(callHook.audioOnly, 1);
  HWND invitations = Master().FindChildWindow(CHILD_INVITATIONS, 0);
  ASSERT_NE(invitations, nullptr);
  ASSERT_EQ(FrameOf(invitations)->Of(WM_SESSION_INVITATION).size(), 1u);
  // Audio only is sent as type 4, the preselected choice below as type 1.
  EXPECT_EQ(FrameOf(invitations)->Of(WM_SESSION_INVITATION)[0].text, "41 to=57 type=4");

  g_chooseAudioOnly = false;
  ::SetTimer(nullptr, 0, 50, &AnswerCallType);
  bob->SendMessage(WM_COMMAND, ID_MESSAGE_BAR_CALL);
  EXPECT_EQ(callHook.audioOnly, 0);
  // The second invitation goes to the window that is already open, so the same recorder now holds
  // two.
  ASSERT_EQ(FrameOf(invitations)->Of(WM_SESSION_INVITATION).size(), 2u);
  EXPECT_EQ(FrameOf(invitations)->Of(WM_SESSION_INVITATION)[1].text, "41 to=57 type=1");
}

}  // namespace
