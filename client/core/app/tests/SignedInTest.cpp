// The client tried as a new user would, against the test server: alice signs
// in, sees bob come online, renames, deletes and re-adds a contact, goes N/A
// and back, disconnects, reconnects and exits.
#include "AppTestSupport.h"

#include "app/ContactListView.h"
#include "app/StatePanes.h"
#include "app/resource.h"
#include "session/AppProfile.h"

using namespace apptest;
using testserver::JsonValue;

namespace {

double N(const JsonValue& record, const char* name) {
  const JsonValue* value = record.Find(name);
  return value ? value->number() : -1;
}

class SignedInTest : public ClientTest {
 protected:
  void Select(uint32_t userId) {
    List()->SetCurSel(RowOf(userId));
    List()->SendMessage(WM_COMMAND, MAKEWPARAM(List()->GetDlgCtrlID(), LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(List()->m_hWnd));
  }
  // Renames the selected contact through the in-place edit, ended by Enter.
  void RenameSelected(const char* text) {
    Command(ID_RENAME_CONTACT);
    CEdit* edit = List()->GetRenameEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(text);
    uitest::PressKey(edit->m_hWnd, VK_RETURN);
    ASSERT_FALSE(List()->IsRenaming());
  }
  std::string Name(uint32_t userId) { return Contact(userId) ? Contact(userId)->details.displayName : "<none>"; }
  bool StatusShown(const char* text) {
    return uitest::PumpUntil([&] { return StatusBarText() == text; }, 10000);
  }
};

TEST_F(SignedInTest, AliceUsesTheClient) {
  ASSERT_TRUE(SignInAsAlice());
  EXPECT_TRUE(StatusShown("Connected (Online)"));
  UINT id = 0;
  EXPECT_EQ(PhoneCommandText(&id), "Disconnect");
  EXPECT_EQ(id, static_cast<UINT>(ID_DISCONNECT));
  EXPECT_EQ(frame->GetShownIconId(), static_cast<UINT>(IDI_STATUS_ONLINE));
  EXPECT_TRUE(uitest::PumpUntil([&] {
    char title[128] = {};
    frame->GetWindowText(title, sizeof title);
    return std::string(title) == "alice - Tarvo Lumaro";
  }));
  ASSERT_TRUE(uitest::PumpUntil([&] { return Name(57) == "bob" && Name(90) == "carol"; }));
  // The welcome account is online first; bob and carol are offline.
  CContactListView* list = List();
  const CContactRows& rows = list->Rows();
  EXPECT_EQ(RowOf(1), 1);
  EXPECT_EQ(Contact(1)->details.status, 200u);
  EXPECT_EQ(rows.OfflineCaptionIndex(), 2);
  EXPECT_EQ(RowOf(57), 3);
  EXPECT_EQ(RowOf(90), 4);

  // Bob comes online: his row moves into the Online section, and an alert says so.
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":200})"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return RowOf(57) == 2; }));
  EXPECT_EQ(rows.OfflineCaptionIndex(), 3);
  ASSERT_FALSE(presenter.alerts.empty());
  EXPECT_EQ(presenter.alerts.back().text, L"bob is Online");

  // Rename: another name, back to empty (the user name), the user name itself.
  Select(57);
  RenameSelected("Bobby");
  EXPECT_EQ(Name(57), "Bobby");
  EXPECT_TRUE(Contact(57)->details.renamed);
  RenameSelected("");
  EXPECT_EQ(Name(57), "bob");
  EXPECT_FALSE(Contact(57)->details.renamed);
  RenameSelected("Bobby");
  RenameSelected("bob");
  EXPECT_FALSE(Contact(57)->details.renamed);

  // Delete carol after the question, then add her again.
  Select(90);
  answerer.answers = {IDYES};
  Command(ID_DELETE_CONTACT);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "Are you sure you want to delete the contact from your Address Book?");
  EXPECT_EQ(answerer.asked[0].caption, "Confirmation");
  const JsonValue edit = WaitIn(MSG_CONTACT_EDIT);
  EXPECT_EQ(N(edit, "userId"), 90);
  EXPECT_EQ(N(edit, "action"), 0);
  EXPECT_EQ(RowOf(90), -1);
  EXPECT_EQ(Contact(90), nullptr);
  Send(WM_MASTER_EDIT_CONTACT, CONTACT_ADD, 90);
  ASSERT_TRUE(uitest::PumpUntil([&] { return RowOf(90) == 4 && Name(90) == "carol"; }));

  // The welcome account is never deleted: nothing is asked.
  Select(1);
  Command(ID_DELETE_CONTACT);
  EXPECT_EQ(answerer.asked.size(), 1u);

  // N/A and back.
  Command(ID_STATUS_NA);
  EXPECT_TRUE(StatusShown("Connected (N/A)"));
  EXPECT_EQ(frame->GetShownIconId(), static_cast<UINT>(IDI_STATUS_NA));
  Command(ID_STATUS_ONLINE);
  EXPECT_TRUE(StatusShown("Connected (Online)"));

  // Disconnect, and sign in again.
  Command(ID_DISCONNECT);
  ASSERT_TRUE(StatusShown("Disconnected"));
  EXPECT_NE(dynamic_cast<CDisconnectedView*>(frame->GetPane()), nullptr);
  EXPECT_EQ(CRecordingCallHalf::stops, 1);
  EXPECT_EQ(master->GetContactListView(), nullptr);
  ASSERT_TRUE(SignInAsAlice());
  EXPECT_TRUE(StatusShown("Connected (Online)"));
  EXPECT_EQ(master->GetContactListView(), List());

  // Exit waits for the connection to go, then the window goes.
  Command(ID_APP_EXIT);
  EXPECT_TRUE(uitest::PumpUntil([&] { return !::IsWindow(frameWindow); }, 10000));
  EXPECT_FALSE(master->HasConnection());
  EXPECT_EQ(GetAppProfile().GetInt("ContactList", "State", -1), 0);
}

TEST_F(SignedInTest, InstantMessagesReachTheCallHalfOnlyWhileConnected) {
  WideChar text[] = {'h', 'i', 0};
  MSG_INSTANT_MESSAGE_RECORD message{};
  message.type = MSG_INSTANT_MESSAGE;
  message.from = 57;
  message.to = 12;
  message.text = text;
  frame->SendMessage(WM_SESSION_RECORD, reinterpret_cast<WPARAM>(&message));
  EXPECT_TRUE(CRecordingCallHalf::passed.empty());

  ASSERT_TRUE(SignInAsAlice());
  MSG_STATUS_RECORD status{};
  status.type = MSG_STATUS;
  frame->SendMessage(WM_SESSION_RECORD, reinterpret_cast<WPARAM>(&status));
  frame->SendMessage(WM_SESSION_RECORD, reinterpret_cast<WPARAM>(&message));
  std::vector<UINT> records;
  for (const auto& passed : CRecordingCallHalf::passed) {
    if (passed.message == WM_SESSION_RECORD)
      records.push_back(reinterpret_cast<const RECORD_HEADER*>(passed.wParam)->type);
  }
  EXPECT_EQ(records, std::vector<UINT>{MSG_INSTANT_MESSAGE});
}

TEST_F(SignedInTest, ConnectedViewStartsWithoutACallHalf) {
  SetConnectedViewCallHalf(nullptr);
  ASSERT_TRUE(SignInAsAlice());
  KZConnectedView* view = View();
  EXPECT_EQ(view->GetCallHalf(), nullptr);
  // The call commands are unhandled, and so greyed.
  for (UINT command : {ID_CALL, ID_MIRROR, ID_STATISTICS, ID_ZOOM, ID_ADJUST_CAMERA, ID_VIDEO_IN})
    EXPECT_FALSE(IsCommandEnabled(command)) << command;
  EXPECT_EQ(frame->SendMessage(WM_START_CALL, 0, 0), 0);
  // The signed-in view's own commands.
  EXPECT_TRUE(IsCommandEnabled(ID_ADD_FRIEND));
  // The status commands wait for the server to confirm the user's own status,
  // which may come after the contact list.
  EXPECT_TRUE(uitest::PumpUntil([&] { return IsCommandEnabled(ID_STATUS_NA); }, 10000));
  EXPECT_TRUE(IsCommandEnabled(ID_DISCONNECT));
  EXPECT_FALSE(IsCommandEnabled(ID_CONNECT));
}

}  // namespace
