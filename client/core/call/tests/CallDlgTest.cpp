// The Place a Call dialog, modal on alice's master window: its contacts and
// buttons, searches through the test server, and its relay window.
#include "CallWindowsTestSupport.h"
#include "call/CallDlg.h"
#include "call/CallWindowsRes.h"

#include <algorithm>

using namespace calltest;
using namespace sessiontest;

namespace {

constexpr uint32_t kStranger = 4711;  // no contact of alice's

// The helpers read and work the dialog through its own controls. DoModal blocks the test, so each
// test puts its actions into a script of steps made beforehand; a step returns false while what it
// waits for has not come yet.
class CallDlgTest : public CallWindowsTest {
 protected:
  // The contacts' names have come (they start as "New User").
  bool ContactsKnown() {
    return PumpUntil([&] {
      CContactList* list = Master().GetContactList();
      return list && list->FindContact(1)->details.displayName == "TarvoWelcome" &&
             list->FindContact(kBob)->details.displayName == "bob" &&
             list->FindContact(kCarol)->details.displayName == "carol";
    });
  }
  static std::vector<uint32_t> Order(CCallDlg& dialog) {
    std::vector<uint32_t> ids;
    // The user id of a row is its item data, so the order can be checked without reading the drawn
    // names.
    for (int i = 0; i < dialog.Contacts().GetCount(); ++i)
      ids.push_back(static_cast<uint32_t>(dialog.Contacts().GetItemData(i)));
    return ids;
  }
  static uint32_t Selected(CCallDlg& dialog) {
    const int index = dialog.Contacts().GetCurSel();
    // GetCurSel is negative when no row is selected; 0 stands for that here.
    return index < 0 ? 0 : static_cast<uint32_t>(dialog.Contacts().GetItemData(index));
  }
  static void Choose(CCallDlg& dialog, uint32_t userId) {
    CComboBox& contacts = dialog.Contacts();
    for (int i = 0; i < contacts.GetCount(); ++i) {
      if (contacts.GetItemData(i) == userId) contacts.SetCurSel(i);
    }
    // Setting the selection from code sends no CBN_SELCHANGE, so the notification is sent by hand;
    // without it the dialog would not learn of the choice.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CALL_CONTACTS, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(contacts.m_hWnd));
  }
  static bool Enabled(CCallDlg& dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, id)) != 0; }
  static void TypeEmail(CCallDlg& dialog, const char* text) { ::SetDlgItemTextA(dialog.m_hWnd, IDC_CALL_EMAIL, text); }
  static std::string SearchText() {
    HWND search = FindDialog("Search");
    return search ? WindowText(::GetDlgItem(search, IDC_CALL_SEARCH_TEXT)) : std::string();
  }
  // Searches for the e-mail and waits for the Search dialog's answer; then
  // closes the Search dialog.
  std::vector<CModalScript::Step> SearchAndRead(CCallDlg& dialog, const char* email, std::string& answer) {
    // The steps keep references to the dialog and the answer, so both must outlive the script. The
    // e-mail is kept as a bare pointer, which the string literals of the callers allow.
    return {[&dialog, email] {
              TypeEmail(dialog, email);
              PostClick(dialog.m_hWnd, IDOK);
              return true;
            },
            [&answer] {
              HWND search = FindDialog("Search");
              // The button's caption turns to Close once the answer is shown; reading the text
              // earlier would catch the search still running.
              if (!search || WindowText(::GetDlgItem(search, IDCANCEL)) != "Close") return false;
              answer = SearchText();
              PostClick(search, IDCANCEL);
              return true;
            },
            [] { return FindDialog("Search") == nullptr; }};
  }
  // The dialog's searches that reached the server: "counter e-mail".
  std::vector<std::string> SearchesAtServer() {
    std::vector<std::string> searches;
    for (const testserver::JsonValue& record : ServerRecords("in")) {
      const testserver::JsonValue* type = record.Find("type");
      const testserver::JsonValue* tag = record.Find("tag");
      if (type && static_cast<int>(type->number()) == MSG_USER_DETAILS && tag && tag->number() >= 0x30000)
        searches.push_back(std::to_string(static_cast<long long>(tag->number()) - 0x30000) + " " +
                           record.Find("email")->string());
    }
    return searches;
  }
  // ASSERT_TRUE needs a void function, and when it fails it leaves just this helper, not the test
  // that called it.
  void PushStatus(uint32_t userId, uint32_t status) {
    ASSERT_TRUE(Push(kAlice, "{\"type\":26,\"userId\":" + std::to_string(userId) +
                                 ",\"status\":" + std::to_string(status) + "}"));
  }
};

TEST_F(CallDlgTest, ContactsOnlineFirstInCaseInsensitiveOrderAndButtonsFollow) {
  ASSERT_TRUE(ContactsKnown());
  CPeerSession bob;
  ASSERT_TRUE(bob.LogOn(server, kBob, "bob@example.test", "bob-pw"));
  // Bob must be online in the master's list before the dialog opens, since the first step checks
  // the order at once.
  ASSERT_TRUE(PumpUntil([&] { return OnlineState(Master().GetContactList()->FindContact(kBob)->details.status); }));

  CCallDlg dialog(nullptr, MasterWnd(), kAlice, kCarol);
  HWND relay = nullptr;
  CModalScript script({
      [&] {
        if (!dialog.m_hWnd || !dialog.IsWindowVisible()) return false;
        relay = Master().FindChildWindow(CHILD_CALL_RELAY, 0);
        EXPECT_NE(relay, nullptr);
        EXPECT_FALSE(::IsWindowVisible(relay));
        // Bob online first; carol before TarvoWelcome, case aside.
        EXPECT_EQ(Order(dialog), (std::vector<uint32_t>{kBob, kCarol, 1}));
        EXPECT_EQ(Selected(dialog), kCarol);
        EXPECT_FALSE(Enabled(dialog, IDOK));  // carol is offline
        EXPECT_TRUE(Enabled(dialog, IDC_CALL_MESSAGE));
        // TarvoWelcome is chosen while still offline and then reported online, so that the next
        // steps see a selected row move.
        Choose(dialog, 1);
        PushStatus(1, 8);
        return true;
      },
      [&] { return Order(dialog) == std::vector<uint32_t>{kBob, 1, kCarol}; },
      [&] {
        // The moved item stays selected, and now it can be called.
        EXPECT_EQ(Selected(dialog), 1u);
        EXPECT_TRUE(Enabled(dialog, IDOK));
        // Typing an address clears the selection, and choosing clears the address.
        TypeEmail(dialog, "somebody@example.test");
        EXPECT_EQ(Selected(dialog), 0u);
        EXPECT_TRUE(Enabled(dialog, IDOK));
        EXPECT_FALSE(Enabled(dialog, IDC_CALL_MESSAGE));
        Choose(dialog, kBob);
        EXPECT_EQ(::GetWindowTextLengthA(::GetDlgItem(dialog.m_hWnd, IDC_CALL_EMAIL)), 0);
        // Emptying the field is an edit too, so bob is chosen once more; the click then works on
        // him whatever the edit did to the selection.
        TypeEmail(dialog, "");
        Choose(dialog, kBob);
        PostClick(dialog.m_hWnd, IDOK);
        return true;
      }});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(dialog.GetChosenUserId(), kBob);
  // The relay window went with the dialog.
  EXPECT_FALSE(::IsWindow(relay));
  EXPECT_EQ(Master().FindChildWindow(CHILD_CALL_RELAY, 0), nullptr);
}

TEST_F(CallDlgTest, SearchByEmailThroughTheServer) {
  CPeerSession bob;
  ASSERT_TRUE(bob.LogOn(server, kBob, "bob@example.test", "bob-pw"));
  CCallDlg dialog(nullptr, MasterWnd(), kAlice, 0);
  std::string yourself, offline;
  // The first step waits for the window, as the later ones send to its controls.
  std::vector<CModalScript::Step> steps = {[&] { return dialog.m_hWnd && dialog.IsWindowVisible(); }};
  for (auto& step : SearchAndRead(dialog, "alice@example.test", yourself)) steps.push_back(step);
  for (auto& step : SearchAndRead(dialog, "carol@example.test", offline)) steps.push_back(step);
  steps.push_back([&] {
    // No step reads an answer here: finding an online user ends the dialog with IDOK and that user
    // as the choice. The capitals show that the server finds bob's address without regard to case.
    TypeEmail(dialog, "BOB@example.test");
    PostClick(dialog.m_hWnd, IDOK);
    return true;
  });
  CModalScript script(steps);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(yourself, "Sorry, but you can not place calls to yourself.");
  EXPECT_EQ(offline, "User with specified e-mail is not online now.");
  EXPECT_EQ(dialog.GetChosenUserId(), kBob);
  // Each search went out with its own tag and the address as typed.
  EXPECT_EQ(SearchesAtServer(), (std::vector<std::string>{"1 alice@example.test", "2 carol@example.test",
                                                          "3 BOB@example.test"}));
}

// Both searches end without a user to call, so the dialog is still open when the two made-up
// replies arrive. Tag 196609 is 0x30001, the first search, and 196610 is 0x30002, the second.
TEST_F(CallDlgTest, OnlyTheReplyToTheLatestSearchCounts) {
  CCallDlg dialog(nullptr, MasterWnd(), kAlice, 0);
  std::string offline, missing;
  std::vector<CModalScript::Step> steps = {[&] { return dialog.m_hWnd && dialog.IsWindowVisible(); }};
  for (auto& step : SearchAndRead(dialog, "carol@example.test", offline)) steps.push_back(step);
  steps.push_back([&] {
    TypeEmail(dialog, "nobody@example.test");
    PostClick(dialog.m_hWnd, IDOK);
    return true;
  });
  steps.push_back([&] {
    // Waiting for the second answer makes sure that the counter stands at 2 before the replies are
    // pushed.
    if (SearchText() != "User with specified e-mail not found.") return false;
    // A late answer to the first search names dave online: ignored. The
    // answer with the current tag names carol online: she is chosen.
    EXPECT_TRUE(Push(kAlice, R"({"type":29,"userId":33,"replyCode":1,"userName":"dave","status":8,"tag":196609})"));
    EXPECT_TRUE(Push(kAlice, R"({"type":29,"userId":90,"replyCode":1,"userName":"carol","status":8,"tag":196610})"));
    return true;
  });
  CModalScript script(steps);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(offline, "User with specified e-mail is not online now.");
  // Had the reply with the old tag counted, the choice would be dave, id 33.
  EXPECT_EQ(dialog.GetChosenUserId(), kCarol);
}

TEST_F(CallDlgTest, DisconnectedPlaceCallOnlyBeepsAndOtherButtonsOpenWindows) {
  ASSERT_TRUE(ContactsKnown());
  // The requests and the recorder windows are declared before the dialogs, because the factories
  // write to them while a dialog runs. Holding the windows here keeps their handles valid for the
  // master.
  std::vector<CHILD_WINDOW_REQUEST> opened;
  std::vector<std::unique_ptr<CRecorderWindow>> windows;
  for (int kind : {CHILD_DIRECTORY, CHILD_MESSAGE}) {
    Master().SetChildWindowFactory(kind, [&](const CHILD_WINDOW_REQUEST& request) {
      opened.push_back(request);
      windows.push_back(std::make_unique<CRecorderWindow>(request.masterWindow));
      return windows.back()->hwnd;
    });
  }
  CCallDlg dialog(nullptr, MasterWnd(), kAlice, 0);
  CModalScript script({[&] {
                         if (!dialog.m_hWnd || !dialog.IsWindowVisible()) return false;
                         EXPECT_FALSE(Enabled(dialog, IDOK));  // nothing chosen, nothing typed
                         TypeEmail(dialog, "bob@example.test");
                         EXPECT_TRUE(Enabled(dialog, IDOK));
                         // The state is broadcast by hand while the real session stays up, so the
                         // same dialog can be told that it is connected again further down.
                         Master().Broadcast(WM_SESSION_STATE, 0, SESSION_DISCONNECTED);
                         EXPECT_FALSE(Enabled(dialog, IDOK));
                         // A disabled button takes no click, so the command goes straight to the
                         // dialog. SendMessage returns after it was handled, and the check for a
                         // Search dialog can follow at once.
                         dialog.SendMessage(WM_COMMAND, IDOK);  // pressed anyway: a beep
                         EXPECT_EQ(FindDialog("Search"), nullptr);
                         Master().Broadcast(WM_SESSION_STATE, 8, SESSION_CONNECTED);
                         TypeEmail(dialog, "");
                         Choose(dialog, kCarol);
                         EXPECT_TRUE(Enabled(dialog, IDC_CALL_MESSAGE));
                         PostClick(dialog.m_hWnd, IDC_CALL_MESSAGE);
                         return true;
                       }});
  // The message button closes the dialog without a chosen user, hence IDCANCEL.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.Finished());
  // This has to stop the test on failure, as the next lines index into the list.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].registeredKind, CHILD_MESSAGE);
  EXPECT_EQ(opened[0].key, kCarol);
  EXPECT_TRUE(SearchesAtServer().empty());

  // The first dialog has closed, so the Add Friend button needs a second one. Its request is the
  // second in the same list.
  CCallDlg again(nullptr, MasterWnd(), kAlice, 0);
  CModalScript addFriend({[&] {
    if (!again.m_hWnd || !again.IsWindowVisible()) return false;
    PostClick(again.m_hWnd, IDC_CALL_ADD_FRIEND);
    return true;
  }});
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].registeredKind, CHILD_DIRECTORY);
}

TEST_F(CallDlgTest, TheListFollowsTheContactListNotTheIgnoreList) {
  ASSERT_TRUE(ContactsKnown());
  CCallDlg dialog(nullptr, MasterWnd(), kAlice, 0);
  CModalScript script({[&] {
    if (!dialog.m_hWnd || !dialog.IsWindowVisible()) return false;
    // The master is told by messages that are handled before Send returns, so the rows can be
    // compared directly after each one without waiting for another step.
    const size_t before = Order(dialog).size();
    // Ignoring a stranger is announced like an addition: no row for him.
    Send(WM_MASTER_EDIT_CONTACT, CONTACT_IGNORE, kStranger);
    EXPECT_EQ(Order(dialog).size(), before);
    // The same stranger as before, now as a contact: this shows that the missing row was due to
    // the ignore list and not to the unknown id.
    Send(WM_MASTER_EDIT_CONTACT, CONTACT_ADD, kStranger);
    const std::vector<uint32_t> order = Order(dialog);
    EXPECT_NE(std::find(order.begin(), order.end(), kStranger), order.end());
    Send(WM_MASTER_EDIT_CONTACT, CONTACT_REMOVE, kCarol);
    const std::vector<uint32_t> after = Order(dialog);
    EXPECT_EQ(std::find(after.begin(), after.end(), kCarol), after.end());
    PostClick(dialog.m_hWnd, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.Finished());
}

TEST_F(CallDlgTest, WithoutARelayWindowTheDialogCancelsAtOnce) {
  // The factory gives no window, as if its creation had failed. No script is needed, because
  // DoModal has to return by itself; were the dialog to stay open, this test would hang.
  Master().SetChildWindowFactory(CHILD_CALL_RELAY, [](const CHILD_WINDOW_REQUEST&) { return HWND(nullptr); });
  CCallDlg dialog(nullptr, MasterWnd(), kAlice, kBob);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

}  // namespace
