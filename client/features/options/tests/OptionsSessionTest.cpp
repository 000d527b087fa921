// The options window opened by the real master window, signed in to the test
// server: it stays open across a change of user, and the Ignore List page then
// acts on the list of the new logon.
#include "MasterTestSupport.h"

#include "options/OptionsIds.h"
#include "options/OptionsWindow.h"

#include <string>

using namespace sessiontest;

CTestApp theApp;

namespace {

class OptionsSessionTest : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    RegisterOptionsWindow(Master(), nullptr);
  }
  COptionsFrame* FrameOf(HWND window) { return static_cast<COptionsFrame*>(CWnd::FromHandlePermanent(window)); }
  COptionsSection* Selected(HWND window) {
    COptionsFrame* frame = FrameOf(window);
    return frame->SectionOf(frame->GetOptionsView()->Tree().GetSelectedItem());
  }
  bool Shows(HWND window, int templateId) {
    return PumpUntil([&] {
      COptionsSection* page = Selected(window);
      return page && page->GetTemplateId() == templateId && page->IsLoaded() && page->IsWindowVisible();
    });
  }
  int Rows(COptionsSection* page) { return static_cast<int>(page->SendDlgItemMessage(IDC_IGN_USERS, LVM_GETITEMCOUNT)); }
  std::string RowText(COptionsSection* page, int row) {
    char text[64] = {};
    LVITEMA item = {};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    page->SendDlgItemMessage(IDC_IGN_USERS, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
};

TEST_F(OptionsSessionTest, TheWindowOutlivesALogonAndRemovesFromTheNewList) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_TRUE(PumpUntil([&] { return Master().GetIgnoreList()->FindContact(33)->details.userName == "dave"; }));
  const HWND options = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_OPTIONS, IDD_OPTIONS_IGNORE_LIST));
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(IsWindowVisible(options));
  ASSERT_TRUE(Shows(options, IDD_OPTIONS_IGNORE_LIST));
  COptionsSection* page = Selected(options);
  // Asked for again: the same window, the page of the request selected.
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_OPTIONS, IDD_OPTIONS_SOUNDS)), options);
  ASSERT_TRUE(Shows(options, IDD_OPTIONS_SOUNDS));
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_OPTIONS, IDD_OPTIONS_IGNORE_LIST)), options);
  ASSERT_TRUE(Shows(options, IDD_OPTIONS_IGNORE_LIST));
  ASSERT_EQ(Rows(page), 1);
  EXPECT_EQ(RowText(page, 0), "dave");
  CContactList* firstList = Master().GetIgnoreList();

  // Bob signs in, then alice again: every logon makes new lists.
  for (const char* user : {"bob", "alice"}) {
    Send(WM_MASTER_DISCONNECT, 1);
    ASSERT_TRUE(PumpUntil([&] { return !Master().HasConnection(); }));
    ASSERT_TRUE(LogOn((std::string(user) + "@example.test").c_str(), (std::string(user) + "-pw").c_str()));
    ASSERT_TRUE(IsWindow(options)) << user;
  }
  CContactList* list = Master().GetIgnoreList();
  ASSERT_NE(list, firstList);
  ASSERT_NE(list->FindContact(33), nullptr);

  // The row filled from the first list acts on the list of now.
  const long long after = LastSeq();
  LVITEMA state = {};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  page->SendDlgItemMessage(IDC_IGN_USERS, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  answerer.answers = {IDYES};
  page->SendDlgItemMessage(IDC_IGN_REMOVE, BM_CLICK);
  const testserver::JsonValue unignore = WaitIn(MSG_CONTACT_EDIT, after);
  ASSERT_FALSE(unignore.IsNull());
  EXPECT_EQ(unignore.Find("action")->number(), 3);
  EXPECT_EQ(unignore.Find("userId")->number(), 33);
  std::vector<testserver::JsonValue> edits;
  for (const testserver::JsonValue& record : ServerRecords("in"))
    if (record.Find("type")->number() == static_cast<double>(MSG_CONTACT_EDIT)) edits.push_back(record);
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[1].Find("action")->number(), 1);
  EXPECT_EQ(edits[1].Find("userId")->number(), 33);
  EXPECT_EQ(list->FindContact(33), nullptr);
  EXPECT_NE(firstList->FindContact(33), nullptr);
  EXPECT_NE(Master().GetContactList()->FindContact(33), nullptr);
  EXPECT_EQ(Rows(page), 0);
  DestroyWindow(options);
}

}  // namespace
