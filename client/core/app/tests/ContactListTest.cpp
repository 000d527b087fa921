// The contact list view signed in as alice: the context menu's items per
// contact, clicks beside the text, Delete while renaming, collapsed sections,
// the tooltip's bound, the contact commands' states, the button bar.
#include "AppTestSupport.h"

#include "app/AppMessages.h"
#include "app/ContactListView.h"
#include "app/resource.h"
#include "session/AppProfile.h"

using namespace apptest;

namespace {

std::vector<UINT> Commands(HMENU menu) {
  std::vector<UINT> ids;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
    ids.push_back(::GetMenuItemID(menu, i));
  return ids;
}

class ContactListTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterFrameFactories();
    ASSERT_TRUE(SignInAsAlice());
    ASSERT_TRUE(uitest::PumpUntil([&] { return Contact(57)->details.displayName == "bob"; }));
  }
  CPoint RowPoint(uint32_t userId, int dx) {
    const CRect rect = List()->GetRowRect(RowOf(userId));
    return CPoint(rect.right + dx, rect.CenterPoint().y);
  }
  void Click(CPoint point) { List()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y)); }
};

TEST_F(ContactListTest, MenuItemsFollowTheContact) {
  // Bob online: every item, the title first.
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":8})"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return RowOf(57) == 2; }));
  HMENU menu = List()->BuildContextMenu(Contact(57));
  const UINT sep = 0;
  EXPECT_EQ(Commands(menu), (std::vector<UINT>{0, ID_CALL, sep, ID_SEND_MESSAGE, ID_SEND_VIDEO_MAIL,
                                                ID_EMAIL_CONTACT, sep, ID_MESSAGE_ARCHIVE, ID_USER_PROFILE, sep,
                                                ID_RENAME_CONTACT, ID_DELETE_CONTACT, ID_ADD_TO_IGNORE_LIST, sep,
                                                ID_SEND_FILE}));
  char title[128] = {};
  ::GetMenuStringA(menu, 0, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "[bob] - bob@example.test");
  EXPECT_TRUE(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
  ::DestroyMenu(menu);

  // Carol offline: neither Call nor Send File, nor their separators.
  menu = List()->BuildContextMenu(Contact(90));
  EXPECT_EQ(Commands(menu), (std::vector<UINT>{0, ID_SEND_MESSAGE, ID_SEND_VIDEO_MAIL, ID_EMAIL_CONTACT, sep,
                                                ID_MESSAGE_ARCHIVE, ID_USER_PROFILE, sep, ID_RENAME_CONTACT,
                                                ID_DELETE_CONTACT, ID_ADD_TO_IGNORE_LIST}));
  ::DestroyMenu(menu);

  // The welcome account: no Delete.
  menu = List()->BuildContextMenu(Contact(1));
  const std::vector<UINT> welcome = Commands(menu);
  EXPECT_EQ(std::count(welcome.begin(), welcome.end(), static_cast<UINT>(ID_DELETE_CONTACT)), 0);
  EXPECT_EQ(std::count(welcome.begin(), welcome.end(), static_cast<UINT>(ID_CALL)), 1);
  ::DestroyMenu(menu);
}

TEST_F(ContactListTest, TheShownMenuSendsTheChosenCommandForTheContact) {
  HMENU built = List()->BuildContextMenu(Contact(90));
  const std::vector<UINT> expected = Commands(built);
  ::DestroyMenu(built);
  // A right click on carol's name selects her and shows her menu; "Send a
  // &Message" is typed.
  const CPoint point = RowPoint(90, -2);
  const std::vector<UINT> items =
      ChooseFromMenu([&] { List()->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y)); }, 'm');
  EXPECT_EQ(items, expected);
  EXPECT_EQ(List()->GetCurSel(), RowOf(90));
  requests.clear();
  ASSERT_TRUE(uitest::PumpUntil([&] { return !requests.empty(); }));
  EXPECT_EQ(requests.back().kind, CHILD_MESSAGE);
  EXPECT_EQ(requests.back().key, 90u);
  // Over a caption row no menu shows.
  const CRect caption = List()->GetRowRect(0);
  EXPECT_TRUE(ChooseFromMenu([&] { List()->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(caption.left + 20, caption.CenterPoint().y)); }, 'm').empty());
}

TEST_F(ContactListTest, ClicksSelectOnlyOnTheText) {
  Click(RowPoint(90, -2));
  EXPECT_EQ(List()->GetCurSel(), RowOf(90));
  EXPECT_EQ(List()->GetSelectedKey(), reinterpret_cast<ULONG_PTR>(Contact(90)));
  // The selection reaches the button bar: an offline contact disables Call.
  EXPECT_FALSE(View()->GetButtonBar()->CallButton().IsWindowEnabled());
  Click(RowPoint(90, 20));
  EXPECT_EQ(List()->GetCurSel(), -1);
  EXPECT_EQ(List()->GetSelectedKey(), 0u);

  // Bob online and selected: both bar buttons on; a caption row leaves them so.
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":8})"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return RowOf(57) == 2; }));
  Click(RowPoint(57, -2));
  EXPECT_TRUE(View()->GetButtonBar()->CallButton().IsWindowEnabled());
  EXPECT_TRUE(View()->GetButtonBar()->HangUpButton().IsWindowEnabled());
  const CRect caption = List()->GetRowRect(0);
  Click(CPoint(caption.left + 20, caption.CenterPoint().y));
  EXPECT_EQ(List()->GetCurSel(), 0);
  EXPECT_TRUE(View()->GetButtonBar()->CallButton().IsWindowEnabled());
  EXPECT_EQ(View()->GetButtonBar()->GetTarget(), View()->m_hWnd);

  // A double click on a contact opens its message window.
  const CPoint bob = RowPoint(57, -2);
  List()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(bob.x, bob.y));
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().kind, CHILD_MESSAGE);
  EXPECT_EQ(requests.back().key, 57u);
}

TEST_F(ContactListTest, DeleteWhileRenamingDeletesNothing) {
  List()->SetCurSel(RowOf(90));
  List()->BeginRename();
  CEdit* edit = List()->GetRenameEdit();
  ASSERT_NE(edit, nullptr);
  answerer.answers = {IDYES};
  uitest::PressKey(edit->m_hWnd, VK_DELETE);
  List()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_TRUE(answerer.asked.empty());
  EXPECT_NE(Contact(90), nullptr);
  EXPECT_TRUE(List()->IsRenaming());
  // Escape cancels: the name stays.
  uitest::PressKey(edit->m_hWnd, VK_ESCAPE);
  EXPECT_FALSE(List()->IsRenaming());
  EXPECT_EQ(Contact(90)->details.displayName, "carol");
  EXPECT_TRUE(::IsWindow(frameWindow));

  // Without a rename, Delete asks.
  List()->SetCurSel(RowOf(90));
  List()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(answerer.asked.size(), 1u);
}

TEST_F(ContactListTest, CollapsedSectionsHideTheirRows) {
  List()->SendMessage(WM_CONTACTLIST_SHOW_SECTION, 0, 0);
  EXPECT_FALSE(List()->IsSectionShown(false));
  EXPECT_EQ(RowOf(57), -1);
  EXPECT_EQ(List()->GetCount(), 3);  // captions and the welcome account
  EXPECT_EQ(GetAppProfile().GetInt("ContactList", "ShowOffline", -1), 0);
  // Bob going online shows him; going offline again hides him.
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":8})"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return RowOf(57) == 2; }));
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":0})"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return RowOf(57) == -1; }));
  // A click on the caption's box expands it again.
  const CRect caption = List()->GetRowRect(List()->Rows().OfflineCaptionIndex());
  Click(CPoint(CContactListView::kMargin + 4, caption.CenterPoint().y));
  EXPECT_TRUE(List()->IsSectionShown(false));
  EXPECT_GE(RowOf(57), 0);
  EXPECT_EQ(GetAppProfile().GetInt("ContactList", "ShowOffline", -1), 1);
}

TEST_F(ContactListTest, TooltipTextIsBoundedToItsBuffer) {
  const auto* row = reinterpret_cast<const CContactListView::CONTACT_ROW*>(List()->GetItemData(RowOf(90)));
  // Both forms of the request hand over at most 79 characters of the text.
  for (int length : {150, 79, 78, 5}) {
    Contact(90)->details.firstName = std::string(static_cast<size_t>(length), 'f');
    Contact(90)->details.lastName.clear();
    // First and last name joined by a blank: 80 characters and more are cut.
    const std::string expected = (std::string(static_cast<size_t>(length), 'f') + " ").substr(0, 79);
    NMTTDISPINFOA narrow = {};
    narrow.hdr.hwndFrom = List()->GetTooltip();
    ASSERT_NE(narrow.hdr.hwndFrom, nullptr);
    narrow.hdr.idFrom = reinterpret_cast<UINT_PTR>(row);
    narrow.hdr.code = TTN_GETDISPINFOA;
    List()->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow));
    ASSERT_EQ(narrow.lpszText, narrow.szText) << length;
    EXPECT_EQ(std::string(narrow.szText), expected) << length;

    NMTTDISPINFOW wide = {};
    wide.hdr = narrow.hdr;
    wide.hdr.code = TTN_GETDISPINFOW;
    List()->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
    ASSERT_EQ(wide.lpszText, wide.szText) << length;
    EXPECT_EQ(std::wstring(wide.szText), std::wstring(expected.begin(), expected.end())) << length;
  }
  EXPECT_EQ(CContactListView::TooltipText(Contact(57)->details), "Bob Baker");
  Contact(57)->details.firstName.clear();
  Contact(57)->details.lastName.clear();
  EXPECT_EQ(CContactListView::TooltipText(Contact(57)->details), "bob");
}

TEST_F(ContactListTest, ContactCommandsNeedASelectedContact) {
  List()->SetCurSel(-1);
  for (UINT command : {ID_SEND_MESSAGE, ID_SEND_VIDEO_MAIL, ID_MESSAGE_ARCHIVE, ID_USER_PROFILE, ID_RENAME_CONTACT,
                       ID_DELETE_CONTACT, ID_ADD_TO_IGNORE_LIST, ID_EMAIL_CONTACT})
    EXPECT_FALSE(IsCommandEnabled(command)) << command;
  EXPECT_TRUE(IsCommandEnabled(ID_MY_PROFILE));
  EXPECT_TRUE(IsCommandEnabled(ID_VIDEO_MESSAGES));

  List()->SetCurSel(RowOf(90));
  EXPECT_TRUE(IsCommandEnabled(ID_SEND_MESSAGE));
  EXPECT_TRUE(IsCommandEnabled(ID_EMAIL_CONTACT));
  Contact(90)->details.email.clear();
  EXPECT_FALSE(IsCommandEnabled(ID_EMAIL_CONTACT));
  Contact(90)->details.email = "carol@example.test";

  // Video mail to the selected contact.
  VMAIL_SEND_MODE mode{};
  master->SetChildWindowFactory(CHILD_VMAIL_SEND, [&](const CHILD_WINDOW_REQUEST& request) {
    mode = *reinterpret_cast<const VMAIL_SEND_MODE*>(request.lParam);
    frames.push_back(std::make_unique<sessiontest::CRecorderWindow>(request.masterWindow));
    return frames.back()->hwnd;
  });
  List()->SetCurSel(RowOf(90));
  Command(ID_SEND_VIDEO_MAIL);
  EXPECT_EQ(mode.mode, static_cast<uint32_t>(VMAIL_MODE_NEW));
  EXPECT_EQ(mode.recipient, 90u);
  EXPECT_EQ(mode.message, nullptr);

  // The e-mail command opens a mailto link of the contact's address.
  List()->SetCurSel(RowOf(90));
  Command(ID_EMAIL_CONTACT);
  ASSERT_FALSE(shell.opened.empty());
  EXPECT_EQ(shell.opened.back(), "mailto:carol@example.test");
}

}  // namespace
