// The options window as a real window under Wine with a fake master window:
// the tree of pages, preselection and WM_CHILD_REFRESH, Apply, OK and Cancel,
// the tree that does not collapse, and the broadcasts passed to the pages.
#include "OptionsTestSupport.h"

#include <string>
#include <vector>

#include "model/MasterMessages.h"
#include "options/OptionsIds.h"
#include "options/OptionsRules.h"

sessiontest::CTestApp theApp;

namespace optionstest {
namespace {

using sessiontest::PumpFor;
using sessiontest::PumpUntil;

// The order counts: the array is compared as a whole with a walk through the open tree, so each
// child stands right after its parent or sibling, such as Firewalls and Firewall video after
// Connection.
const char* const kPageNames[] = {"Connection",   "Firewalls",          "Firewall video", "Address Book",
                                  "Status Mode",  "Notifications",      "Sounds",         "Alert Windows",
                                  "Video",        "Audio/Video Tuning", "Conference",     "File Transfer",
                                  "Ignore List"};

CString HeaderTitle(COptionsFrame* frame) { return frame->GetHeaderBar()->GetTitle(); }
CString HeaderSubtitle(COptionsFrame* frame) { return frame->GetHeaderBar()->GetSubtitle(); }

TEST_F(OptionsTest, TreeOfThirteenPagesInTableOrder) {
  ASSERT_TRUE(Open());
  CTreeCtrl& tree = frame->GetOptionsView()->Tree();
  std::vector<std::string> names;
  int index = 0;
  // TVGN_NEXTVISIBLE skips items under a collapsed parent, so the walk meets all thirteen pages
  // only while both parents are expanded. The index advances with the item: the page at place n
  // must use image n, selected or not.
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item, TVGN_NEXTVISIBLE), ++index) {
    names.push_back(tree.GetItemText(item).GetString());
    int image = -1, selectedImage = -1;
    tree.GetItemImage(item, image, selectedImage);
    EXPECT_EQ(image, index);
    EXPECT_EQ(selectedImage, index);
    EXPECT_TRUE(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
  }
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kPageNames), std::end(kPageNames)));
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL)->GetImageCount(), 13);
  // Firewalls and Firewall video under Connection, Sounds and Alert Windows
  // under Notifications.
  const auto parentName = [&](int templateId) {
    return std::string(tree.GetItemText(tree.GetParentItem(frame->FindSection(templateId)->GetTreeItem())));
  };
  EXPECT_EQ(parentName(IDD_OPTIONS_FIREWALL), "Connection");
  EXPECT_EQ(parentName(IDD_OPTIONS_REPLICATED), "Connection");
  EXPECT_EQ(parentName(IDD_OPTIONS_SOUNDS), "Notifications");
  EXPECT_EQ(parentName(IDD_OPTIONS_ALERTS), "Notifications");
  // A root item has no parent, so Ignore List yields null here.
  EXPECT_EQ(tree.GetParentItem(frame->FindSection(IDD_OPTIONS_IGNORE_LIST)->GetTreeItem()), nullptr);

  // Only the shown page has been read; the others stay hidden.
  for (const char* name : kPageNames) {
    COptionsSection* page = nullptr;
    // Finds the page through its tree text. This works because the names in kPageNames are unique.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item, TVGN_NEXTVISIBLE))
      if (tree.GetItemText(item) == name) page = frame->SectionOf(item);
    ASSERT_NE(page, nullptr) << name;
    // The BOOL is turned into a bool first, since a nonzero value other than 1 would not compare
    // equal to the bool on the right.
    EXPECT_EQ(page->IsLoaded() != FALSE, page == Selected()) << name;
    EXPECT_EQ(page->IsWindowVisible() != FALSE, page == Selected()) << name;
  }
  // The frame has a fixed size.
  EXPECT_FALSE(frame->GetStyle() & (WS_THICKFRAME | WS_MAXIMIZEBOX));
  EXPECT_EQ(TextOf(frameWindow), "Options");
}

TEST_F(OptionsTest, PreselectionByTemplateId) {
  struct Case {
    int page;
    const char* name;
    const char* description;
  } cases[] = {
      {0, "Connection", "Customize connection settings"},
      {4711, "Connection", "Customize connection settings"},
      {IDD_OPTIONS_STATUS, "Status Mode", "Customize my status settings"},
      {IDD_OPTIONS_IGNORE_LIST, "Ignore List", "Customize ignore list"},
  };
  // 0 and 4711 belong to no page and fall back to Connection; the other two ids pick their own
  // page. Each round opens a fresh window, so no selection carries over from the round before.
  for (const Case& c : cases) {
    ASSERT_TRUE(Open(c.page)) << c.page;
    ASSERT_NE(Selected(), nullptr) << c.page;
    EXPECT_EQ(Selected()->GetName(), c.name);
    EXPECT_EQ(HeaderTitle(frame), c.name);
    EXPECT_EQ(HeaderSubtitle(frame), c.description);
    ::DestroyWindow(frameWindow);
    PumpFor(0);
  }
}

TEST_F(OptionsTest, ChildRefreshSelectsAPage) {
  ASSERT_TRUE(Open(IDD_OPTIONS_STATUS));
  // Kept before the switch, because Selected() names the new page afterwards and the old one must
  // be shown to be hidden.
  COptionsSection* status = Selected();
  EXPECT_EQ(::SendMessageA(frameWindow, WM_CHILD_REFRESH, IDD_OPTIONS_SOUNDS, 0), 0);
  // The new selection is waited for rather than expected as soon as the send returns.
  ASSERT_TRUE(PumpUntil([&] { return Selected() && Selected()->GetTemplateId() == IDD_OPTIONS_SOUNDS; }));
  EXPECT_TRUE(Selected()->IsWindowVisible());
  EXPECT_TRUE(Selected()->IsLoaded());
  EXPECT_FALSE(status->IsWindowVisible());
  EXPECT_EQ(HeaderTitle(frame), "Sounds");
  EXPECT_EQ(HeaderSubtitle(frame), "Customize sound events");
  // An id of no page changes nothing.
  ::SendMessageA(frameWindow, WM_CHILD_REFRESH, 4711, 0);
  // Pumping first gives a late selection time to happen; a check right after the send could pass
  // too early.
  PumpFor(100);
  EXPECT_EQ(Selected()->GetTemplateId(), IDD_OPTIONS_SOUNDS);
}

TEST_F(OptionsTest, ApplyRightAfterOpeningWritesTheConnectionPageOnly) {
  ASSERT_TRUE(Open());
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(StoredText("Connect3", "Server"), "server.tarvo.invalid");
  EXPECT_EQ(StoredInt("Connect3", "Port"), 1972);
  EXPECT_EQ(StoredInt("Connect3", "AutoLogon"), 1);
  EXPECT_EQ(StoredInt("Connect3", "RetryDelay"), 30);
  EXPECT_EQ(StoredInt("Connect3", "Reconnect"), 0);
  // The missing values prove that pages never shown write nothing, not even defaults. Only
  // Connection was read when the window opened.
  EXPECT_EQ(StoredInt("Firewall", "AccessMethod"), kMissing);
  EXPECT_EQ(StoredInt("ContactList", "LastStatus"), kMissing);
  EXPECT_EQ(StoredInt("Sound", "Enable"), kMissing);
  EXPECT_EQ(StoredText("Sound", "Online"), "<missing>");
  EXPECT_EQ(SettingsChangedCount(), 1);
  EXPECT_TRUE(answerer.asked.empty());
  EXPECT_TRUE(IsOpen());
  // Every Apply writes and tells again.
  ClickView(IDC_OPTIONS_APPLY);
  // The count runs on over the whole test, so 2 means one notice per Apply, although nothing was
  // changed between the clicks.
  EXPECT_EQ(SettingsChangedCount(), 2);
}

TEST_F(OptionsTest, AnEmptyServerRefusesApplyAndOk) {
  ASSERT_TRUE(Open());
  COptionsSection* connection = Selected();
  COptionsSection* status = Show(IDD_OPTIONS_STATUS);
  ASSERT_NE(status, nullptr);
  // Gives a second page a change of its own. Its value must still be missing at the end, which
  // shows that one refusing page holds back the others too.
  Click(status, IDC_ST_MANUAL);
  // The field is emptied while its page is hidden behind Status Mode, so the refusal has to bring
  // Connection back to the front.
  Type(connection, IDC_CONN_HOST, "");

  // Both buttons are tried in the same window. Connection is already shown in the second round, so
  // only the Apply round proves the switch back from another page.
  for (int button : {IDC_OPTIONS_APPLY, IDC_OPTIONS_OK}) {
    // Cleared for each button, so that the size of 1 counts the prompt of this click alone.
    answerer.asked.clear();
    ClickView(button);
    ASSERT_EQ(answerer.asked.size(), 1u) << button;
    EXPECT_EQ(answerer.asked[0].text, "Server Address cannot be empty.");
    EXPECT_EQ(answerer.asked[0].caption, "Error");
    EXPECT_EQ(answerer.asked[0].owner, frameWindow);
    EXPECT_EQ(Selected(), connection);
    EXPECT_TRUE(connection->IsWindowVisible());
    // The focus must land in the field at fault, not just on its page.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(connection->m_hWnd, IDC_CONN_HOST));
    // Lets a posted close arrive, so that the check after it shows the window really stays open
    // after OK.
    PumpFor(50);
    EXPECT_TRUE(IsOpen());
  }
  EXPECT_EQ(StoredText("Connect3", "Server"), "<missing>");
  EXPECT_EQ(StoredInt("ContactList", "LastStatus"), kMissing);
  EXPECT_EQ(SettingsChangedCount(), 0);
}

TEST_F(OptionsTest, OkWritesAndCloses) {
  ASSERT_TRUE(Open());
  // Turns the option on: Apply on an untouched page stores 0 for it, so the 1 expected below comes
  // from this click.
  Click(Selected(), IDC_CONN_RECONNECT);
  ClickView(IDC_OPTIONS_OK);
  ASSERT_TRUE(PumpUntil([&] { return !IsOpen(); }));
  EXPECT_EQ(StoredInt("Connect3", "Reconnect"), 1);
  EXPECT_EQ(SettingsChangedCount(), 1);
  const auto closed = master->Of(WM_MASTER_WINDOW_CLOSED);
  ASSERT_EQ(closed.size(), 1u);
  // The window is gone by now; its handle is only compared as a value with the one in the notice.
  EXPECT_EQ(reinterpret_cast<HWND>(closed[0].wParam), frameWindow);
}

TEST_F(OptionsTest, CancelAndCloseWriteNothingUnapplied) {
  // The first round uses the Cancel button, the second the close command of the system menu. Both
  // must drop the changed option.
  for (bool cancel : {true, false}) {
    ASSERT_TRUE(Open());
    Click(Selected(), IDC_CONN_RECONNECT);
    if (cancel)
      ClickView(IDC_OPTIONS_CANCEL);
    else
      ::SendMessageA(frameWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsOpen(); })) << cancel;
    // Missing is stricter than 0 here: a stored 0 would mean that the page had been written with
    // its old value.
    EXPECT_EQ(StoredInt("Connect3", "Reconnect"), kMissing) << cancel;
  }
  EXPECT_EQ(SettingsChangedCount(), 0);
  // One notice from each round, since the fake master collects them over the whole test.
  EXPECT_EQ(master->Of(WM_MASTER_WINDOW_CLOSED).size(), 2u);
  // The placement is kept under the window's own section.
  EXPECT_NE(StoredInt("Options", "PlacementX"), kMissing);
}

TEST_F(OptionsTest, DoubleClicksDoNotCollapseTheTree) {
  ASSERT_TRUE(Open());
  CTreeCtrl& tree = frame->GetOptionsView()->Tree();
  // The two pages that have children, and so the only ones that could collapse.
  for (int parent : {IDD_OPTIONS_CONNECTION, IDD_OPTIONS_NOTIFY}) {
    HTREEITEM item = frame->FindSection(parent)->GetTreeItem();
    CRect text;
    // TRUE asks for the rectangle of the text alone, so its centre lies on the label, where a
    // double click would normally toggle the item, and not on the expand button.
    ASSERT_TRUE(tree.GetItemRect(item, &text, TRUE));
    const LPARAM point = MAKELPARAM(text.CenterPoint().x, text.CenterPoint().y);
    // The sequence Windows delivers for a double click: the second press arrives as
    // WM_LBUTTONDBLCLK instead of another WM_LBUTTONDOWN. The releases carry no button flag, as
    // the button is already up.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
      tree.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, point);
    PumpFor(50);
    EXPECT_TRUE(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) << parent;
    // In an open parent the next visible item is its first child, so this checks what the tree
    // shows besides the state bit above.
    EXPECT_EQ(tree.GetNextItem(item, TVGN_NEXTVISIBLE), tree.GetChildItem(item)) << parent;
  }
}

// The windows that got a message, in order.
std::vector<std::pair<HWND, UINT>> g_delivered;
// Sees each sent message before its window procedure does. A hook procedure gets no context
// pointer, which is why the record is a global.
LRESULT CALLBACK RecordDelivery(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  // The structure is read only after the code is known to be HC_ACTION. The range keeps out the
  // ordinary window messages sent meanwhile.
  if (code == HC_ACTION && message->message >= WM_SESSION_STATE && message->message <= WM_SESSION_CONTACTS_CHANGED)
    g_delivered.emplace_back(message->hwnd, message->message);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(OptionsTest, SessionBroadcastsReachEveryPageInTreeOrder) {
  ASSERT_TRUE(Open());
  CTreeCtrl& tree = frame->GetOptionsView()->Tree();
  std::vector<std::pair<HWND, UINT>> expected;
  for (UINT message : {WM_SESSION_STATE, WM_SESSION_USER_DETAILS, WM_SESSION_CONTACTS_CHANGED}) {
    // The frame comes first because the hook sees the outer send before the frame's handler passes
    // it on. With thirteen pages this makes 14 entries per message and 42 in all.
    expected.emplace_back(frameWindow, message);
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextItem(item, TVGN_NEXTVISIBLE))
      expected.emplace_back(frame->SectionOf(item)->m_hWnd, message);
  }
  // Drops anything recorded earlier, so the list holds only what the three sends below cause.
  g_delivered.clear();
  // A hook for the current thread only, which needs no module handle. It is removed before the
  // comparison, so later messages cannot add to the list.
  HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, RecordDelivery, nullptr, ::GetCurrentThreadId());
  for (UINT message : {WM_SESSION_STATE, WM_SESSION_USER_DETAILS, WM_SESSION_CONTACTS_CHANGED})
    EXPECT_EQ(::SendMessageA(frameWindow, message, 8, 0), 0);
  ::UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_delivered, expected);
}

}  // namespace
}  // namespace optionstest
