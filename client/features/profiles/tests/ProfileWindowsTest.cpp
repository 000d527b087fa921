// The profile windows and the About window in a signed-in client (alice, 12,
// whose contacts are bob 57 and carol 90; dave 33 is no contact), opened
// through the master window.
#include "FeatureTestSupport.h"
#include "FeatureWindows.h"
#include "profiles/ProfileIds.h"
#include "profiles/ProfileWindows.h"

using namespace featuretest;

sessiontest::CTestApp theApp;

namespace {

constexpr uint32_t kBob = 57;
constexpr uint32_t kDave = 33;

// CreateFormViewPane gives the form view this id, so the fields and buttons are looked up in it
// and not in the frame.
HWND View(HWND frame) { return GetDlgItem(frame, AFX_IDW_PANE_FIRST); }

class ProfileTest : public FeatureTest {
 protected:
  void SetUp() override {
    FeatureTest::SetUp();
    // Starts every test with an empty record, so that waiting for one link means a link of this
    // test.
    ClearRecordedLinks();
    // The makers must be known to the master before a test asks it to open a window.
    RegisterFeatureWindows(Master());
    ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  }
  // What lParam holds depends on the kind: a user id for CHILD_USER_PROFILE_BY_ID, a pointer to a
  // record for CHILD_USER_PROFILE, and 0 for the owner's profile and About.
  HWND Open(int kind, LPARAM lParam) { return reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, kind, lParam)); }
  // The cast is unchecked, so this may be used only on profile windows. The About tests cast to
  // their own frame class.
  static CUserDetailsBaseFrame* Profile(HWND window) {
    return static_cast<CUserDetailsBaseFrame*>(CWnd::FromHandlePermanent(window));
  }
  static bool Animating(HWND window) { return Profile(window)->GetHeaderBar()->Animation().IsRunning() != FALSE; }
};

TEST_F(ProfileTest, AContactsProfileAndItsRequest) {
  HWND window = Open(CHILD_USER_PROFILE_BY_ID, kBob);
  ASSERT_TRUE(window);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(WindowText(window), "bob - User Profile");
  EXPECT_EQ(Profile(window)->GetHeaderBar()->GetTitle(), "View User Profile");
  EXPECT_EQ(Profile(window)->GetHeaderBar()->GetSubtitle(), "Click the Update button to retrieve the most recent data.");
  EXPECT_FALSE(GetWindowLongA(window, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX));
  struct Field {
    int id;
    const char* text;
  };
  for (const Field& f : {Field{IDC_FIRST_NAME, "Bob"}, Field{IDC_LAST_NAME, "Baker"}, Field{IDC_USER_NAME, "bob"},
                         Field{IDC_CITY, "Boston"}, Field{IDC_STATE, "MA"}, Field{IDC_COUNTRY, "United States"}}) {
    EXPECT_EQ(ItemText(View(window), f.id), f.text) << f.id;
  }
  // A contact: no "Add to Address Book".
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(View(window), IDC_PROFILE_ACTION)));

  // "Update from Server": a request by id, pending until an end reply.
  const long long seq = LastSeq();
  Click(View(window), IDC_UPDATE_FROM_SERVER);
  EXPECT_TRUE(Profile(window)->IsRequestPending());
  EXPECT_TRUE(Animating(window));
  EXPECT_FALSE(ItemEnabled(View(window), IDC_UPDATE_FROM_SERVER));
  // Before the server's answer: a record of another user changes nothing,
  // code 0 fills the fields and keeps the request, code 1 ends it.
  USER_DETAILS other(kDave);
  other.userName = other.displayName = "dave";
  other.firstName = "Dave";
  // Code 1 would end the request if the id matched. It must stay pending, which shows that the id
  // is checked before the code.
  SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&other), 1);
  EXPECT_EQ(ItemText(View(window), IDC_FIRST_NAME), "Bob");
  EXPECT_TRUE(Profile(window)->IsRequestPending());
  USER_DETAILS fresh(kBob);
  fresh.userName = "bob";
  fresh.displayName = "Bobby";
  // Differs from the server's "Bob" on purpose: when the field returns to "Bob" below, only the
  // server's answer can have done it.
  fresh.firstName = "Robert";
  SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&fresh), 0);
  EXPECT_EQ(ItemText(View(window), IDC_FIRST_NAME), "Robert");
  EXPECT_EQ(WindowText(window), "Bobby - User Profile");
  EXPECT_TRUE(Profile(window)->IsRequestPending());
  EXPECT_TRUE(Animating(window));
  // The same record again, now with code 1. Only the code differs from the send before, so it
  // alone ends the request.
  SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&fresh), 1);
  EXPECT_FALSE(Profile(window)->IsRequestPending());
  EXPECT_FALSE(Animating(window));
  EXPECT_TRUE(ItemEnabled(View(window), IDC_UPDATE_FROM_SERVER));
  LOGGED request = WaitFromClient(29, seq);
  ASSERT_TRUE(request.Found());
  EXPECT_EQ(request.Int("userId"), kBob);

  // The server's answer refreshes the fields again.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return ItemText(View(window), IDC_FIRST_NAME) == "Bob"; }));

  // Opening it again brings the same window.
  EXPECT_EQ(Open(CHILD_USER_PROFILE_BY_ID, kBob), window);
}

TEST_F(ProfileTest, ADisconnectDisablesTheButtonsAndForgetsTheRequest) {
  // Only the id and the names are filled in. Dave is no contact, so his record is handed over by
  // pointer and the button to add him is visible.
  USER_DETAILS dave(kDave);
  dave.userName = dave.displayName = "dave";
  HWND window = Open(CHILD_USER_PROFILE, reinterpret_cast<LPARAM>(&dave));
  ASSERT_TRUE(window);
  HWND action = GetDlgItem(View(window), IDC_PROFILE_ACTION);
  EXPECT_TRUE(IsWindowVisible(action));
  EXPECT_EQ(WindowText(action), "Add to Address Book");
  Click(View(window), IDC_UPDATE_FROM_SERVER);
  // Asserted first, because the checks after the disconnect prove nothing unless a request was
  // really pending.
  ASSERT_TRUE(Profile(window)->IsRequestPending());
  // Sent straight to the window, so only its own handling of the state is tested and not a real
  // loss of the connection.
  SendMessageA(window, WM_SESSION_STATE, 0, SESSION_DISCONNECTED);
  EXPECT_FALSE(Profile(window)->IsRequestPending());
  EXPECT_FALSE(Animating(window));
  EXPECT_FALSE(ItemEnabled(View(window), IDC_UPDATE_FROM_SERVER));
  EXPECT_FALSE(ItemEnabled(View(window), IDC_PROFILE_ACTION));
  SendMessageA(window, WM_SESSION_STATE, 0, SESSION_CONNECTED);
  // The frame enables this button on a connect only when nothing is pending, so this also proves
  // that the disconnect cleared the request.
  EXPECT_TRUE(ItemEnabled(View(window), IDC_UPDATE_FROM_SERVER));
  EXPECT_TRUE(ItemEnabled(View(window), IDC_PROFILE_ACTION));
}

TEST_F(ProfileTest, AddingTheUserHidesTheButtonAndRemovingShowsIt) {
  USER_DETAILS dave(kDave);
  dave.userName = dave.displayName = "dave";
  HWND window = Open(CHILD_USER_PROFILE, reinterpret_cast<LPARAM>(&dave));
  ASSERT_TRUE(window);
  HWND action = GetDlgItem(View(window), IDC_PROFILE_ACTION);
  // Read before the click, so that an earlier entry in the log is not taken for the one this click
  // causes.
  const long long seq = LastSeq();
  Click(View(window), IDC_PROFILE_ACTION);
  LOGGED edit = WaitFromClient(27, seq);
  ASSERT_TRUE(edit.Found());
  EXPECT_EQ(edit.Int("userId"), kDave);
  EXPECT_EQ(edit.Int("action"), 1);
  // The click handler does not hide the button itself, so this shows that the notice about the
  // changed list has reached the window.
  EXPECT_FALSE(IsWindowVisible(action));
  // The removal goes through the master and not through this window, which must follow it all the
  // same. Nothing is pumped before the check, so the notice has to arrive during the send.
  Send(WM_MASTER_EDIT_CONTACT, CONTACT_REMOVE, kDave);
  EXPECT_TRUE(IsWindowVisible(action));
}

TEST_F(ProfileTest, MyProfileModifiesOnTheWebSite) {
  // Stored without a closing slash; the link expected below has one between the root and the page
  // name. Set before the click, which is when the address is read.
  App()->WriteProfileString("Connect3", "WebSite", "http://site.test/root");
  // No user is named: the window must show the record of the user who is signed in.
  HWND window = Open(CHILD_MY_PROFILE, 0);
  ASSERT_TRUE(window);
  EXPECT_EQ(WindowText(window), "alice - User Profile");
  EXPECT_EQ(Profile(window)->GetHeaderBar()->GetTitle(), "View My Profile");
  EXPECT_EQ(Profile(window)->GetHeaderBar()->GetSubtitle(), "Click the Modify button to edit your profile.");
  EXPECT_EQ(ItemText(View(window), IDC_EMAIL), "alice@example.test");
  HWND action = GetDlgItem(View(window), IDC_PROFILE_ACTION);
  EXPECT_EQ(WindowText(action), "Modify");
  Click(View(window), IDC_PROFILE_ACTION);
  // The link is waited for and not expected at once. Only then is the whole list compared, so a
  // second link in it would fail the test.
  ASSERT_TRUE(WaitForLinks(1));
  EXPECT_EQ(RecordedLinks(), std::vector<std::string>{"http://site.test/root/profile.aspx"});
  Click(View(window), IDC_PROFILE_CLOSE);
  // The button only posts WM_CLOSE, so the window is still there when the click returns and goes
  // once messages are pumped.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !IsWindow(window); }));
  // The master must have let go of the window too, which it learns from the notice sent in
  // OnDestroy.
  EXPECT_EQ(Master().FindChildWindow(CHILD_MY_PROFILE, 0), nullptr);
}

TEST_F(ProfileTest, AboutShowsTheProgramsVersionAndTheMakersLink) {
  App()->WriteProfileString("Connect3", "HomePage", "https://home.test/");
  HWND window = Open(CHILD_ABOUT, 0);
  ASSERT_TRUE(window);
  EXPECT_EQ(WindowText(window), "About");
  auto* frame = static_cast<CAboutFrame*>(CWnd::FromHandlePermanent(window));
  EXPECT_EQ(frame->GetHeaderBar()->GetTitle(), "About Lumaro");
  // Made by FormatProgramVersion from the file version: the high and low halves of the first
  // number give 4 and 0, those of the second give 12 and 345.
  EXPECT_EQ(ItemText(View(window), IDC_ABOUT_VERSION), "Version 4.0.12 (Build 345)");
  EXPECT_EQ(ItemText(View(window), IDC_ABOUT_SYSTEMS), "for Windows 9x/ME/2000/XP");
  EXPECT_TRUE(frame->GetView()->m_animation.IsRunning());
  // A press near the link's top left corner, with no release after it: the press alone has to open
  // the home page.
  frame->GetView()->m_link.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
  ASSERT_TRUE(WaitForLinks(1));
  EXPECT_EQ(RecordedLinks(), std::vector<std::string>{"https://home.test/"});
  Click(View(window), IDC_ABOUT_OK);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !IsWindow(window); }));
  EXPECT_EQ(Master().FindChildWindow(CHILD_ABOUT, 0), nullptr);
}

// A system font change gives every control the new normal font: the link
// takes the new underlined one again.
TEST_F(ProfileTest, TheAboutLinkStaysUnderlinedAfterAFontChange) {
  HWND window = Open(CHILD_ABOUT, 0);
  ASSERT_TRUE(window);
  auto* frame = static_cast<CAboutFrame*>(CWnd::FromHandlePermanent(window));
  // A reference and not a copy, so after UpdateFonts it holds the new font handles and the
  // comparisons below are made with those.
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  GetCustomUIData().UpdateFonts();  // the main frame's answer to a system change, then its notice
  ::SendMessageA(window, WM_CUSTOMUI_FONT, 0, 0);
  // Without ApplyOwnFonts the link would be left with the normal font that the change gives to
  // every control.
  EXPECT_EQ(reinterpret_cast<HFONT>(frame->GetView()->m_link.SendMessage(WM_GETFONT)), look.hFontUnderline);
  // An ordinary control must have the new normal font, which proves that the change really reached
  // the view's controls.
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(GetDlgItem(View(window), IDC_ABOUT_VERSION), WM_GETFONT, 0, 0)),
            look.hFont);
}

}  // namespace
