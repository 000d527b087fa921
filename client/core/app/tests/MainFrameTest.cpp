// The main window over a real master window: a pane per connection state,
// the Phone command, status text, icons and tray, hiding on close, the
// bandwidth commands, the wizard, and closing while a connection remains.
#include "AppTestSupport.h"

#include "app/StatePanes.h"
#include "app/resource.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"

using namespace apptest;

namespace {

template <class Pane>
bool PaneIs(CMainFrame* frame) {
  return dynamic_cast<Pane*>(frame->GetPane()) != nullptr;
}

using MainFrameTest = ClientTest;

TEST_F(MainFrameTest, FirstStartHasTheMinimumWidthAndHeight293) {
  CRect rect;
  frame->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), CMainFrame::kFirstHeight);
  EXPECT_EQ(rect.Width(), ::GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_FALSE(frame->GetStyle() & WS_MAXIMIZEBOX);
}

TEST_F(MainFrameTest, PaneCommandAndTextsFollowTheState) {
  struct Expected {
    int state;
    UINT command;
    const char* phone;
    const char* status;
    UINT icon;
  };
  // Disconnected at creation.
  UINT id = 0;
  EXPECT_EQ(PhoneCommandText(&id), "Connect...");
  EXPECT_EQ(id, static_cast<UINT>(ID_CONNECT));
  EXPECT_TRUE(PaneIs<CDisconnectedView>(frame));
  EXPECT_EQ(StatusBarText(), "Disconnected");
  EXPECT_EQ(frame->GetShownIconId(), static_cast<UINT>(IDI_DISCONNECTED));
  EXPECT_EQ(frame->GetTray()->GetTip(), "Tarvo Lumaro - Disconnected");

  frame->SendMessage(WM_SESSION_STATE, 0, SESSION_CONNECTING);
  EXPECT_TRUE(PaneIs<CConnectingView>(frame));
  EXPECT_EQ(PhoneCommandText(&id), "Cancel Connecting Progress");
  EXPECT_EQ(id, static_cast<UINT>(ID_CANCEL_CONNECTING));
  EXPECT_EQ(StatusBarText(), "Connecting");
  EXPECT_EQ(frame->GetTray()->GetTip(), "Tarvo Lumaro - Connecting");
  // The tray and window icon step between the two connecting icons.
  std::set<UINT> shown;
  EXPECT_TRUE(uitest::PumpUntil([&] {
    shown.insert(frame->GetShownIconId());
    return shown.size() == 2;
  }, 5000));
  EXPECT_EQ(shown, (std::set<UINT>{IDI_CONNECTING_1, IDI_CONNECTING_2}));

  frame->SendMessage(WM_SESSION_STATE, 0, SESSION_DISCONNECTING);
  EXPECT_TRUE(PaneIs<CDisconnectingView>(frame));
  EXPECT_EQ(PhoneCommandText(&id), "Force Disconnect");
  EXPECT_EQ(id, static_cast<UINT>(ID_FORCE_DISCONNECT));
  EXPECT_EQ(StatusBarText(), "Disconnecting");
  uitest::PumpFor(1000);  // the stepping has stopped
  EXPECT_EQ(frame->GetShownIconId(), static_cast<UINT>(IDI_DISCONNECTED));

  // A state outside 0 to 3 changes nothing but the enabling of My Status.
  CWnd* pane = frame->GetPane();
  frame->SendMessage(WM_SESSION_STATE, 0, 7);
  EXPECT_EQ(frame->GetPane(), pane);
  EXPECT_EQ(PhoneCommandText(), "Force Disconnect");
  EXPECT_EQ(StatusBarText(), "Disconnecting");
  EXPECT_EQ(frame->GetConnectionState(), SESSION_DISCONNECTING);
  EXPECT_TRUE(::GetMenuState(frame->GetPhoneMenu(), 1, MF_BYPOSITION) & MF_GRAYED);

  // The panes' commands reach the master window.
  frame->SendMessage(WM_SESSION_STATE, 0, SESSION_DISCONNECTED);
  char title[64] = {};
  frame->GetWindowText(title, sizeof title);
  EXPECT_STREQ(title, "Tarvo Lumaro");
  EXPECT_TRUE(IsCommandEnabled(ID_CONNECT));
  EXPECT_FALSE(IsCommandEnabled(ID_DISCONNECT));
  EXPECT_FALSE(IsCommandEnabled(ID_SEND_MESSAGE));
  Command(ID_CONNECT);  // the login dialog, cancelled by the test prompt
  EXPECT_EQ(login.offered.size(), 1u);
}

TEST_F(MainFrameTest, TrayIconAndItsNotifications) {
  const NOTIFYICONDATAA& data = frame->GetTray()->Data();
  EXPECT_EQ(data.uCallbackMessage, 0x401u);
  EXPECT_EQ(data.uID, 1u);
  EXPECT_EQ(data.hWnd, frame->m_hWnd);
  EXPECT_TRUE(frame->GetTray()->IsShown());

  // The hide notice was answered before ("Answers"\"Hide"): no box, hidden.
  frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_TRUE(::IsWindow(frameWindow));
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_TRUE(answerer.asked.empty());

  // A double click on the tray icon brings the window back.
  frame->PostMessage(0x401, 1, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(uitest::PumpUntil([&] { return frame->IsWindowVisible() != FALSE; }));
  EXPECT_FALSE(frame->IsIconic());

  // The tray menu: Restore, separator, Exit while not signed in.
  HMENU menu = frame->BuildTrayMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(::GetMenuItemCount(menu), 3);
  EXPECT_EQ(::GetMenuItemID(menu, 0), static_cast<UINT>(ID_RESTORE));
  EXPECT_EQ(::GetMenuItemID(menu, 2), static_cast<UINT>(ID_APP_EXIT));
  EXPECT_EQ(::GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(ID_RESTORE));
  ::DestroyMenu(menu);
}

TEST_F(MainFrameTest, TheTrayMenusRestoreBringsTheWindowBack) {
  frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  ASSERT_FALSE(frame->IsWindowVisible());
  // A right click on the tray icon shows the menu; its Restore is typed.
  const std::vector<UINT> items = ChooseFromMenu([&] { frame->SendMessage(0x401, 1, WM_RBUTTONDOWN); }, 'r');
  EXPECT_EQ(items, (std::vector<UINT>{ID_RESTORE, 0, ID_APP_EXIT}));
  EXPECT_TRUE(uitest::PumpUntil([&] { return frame->IsWindowVisible() != FALSE; }));
  EXPECT_TRUE(::IsWindow(frameWindow));
}

TEST_F(MainFrameTest, CloseBoxQuitsWhenTheProgramMayNotHide) {
  SetProfileInt("ContactList", "HideOnClose", 0);
  frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(::IsWindow(frameWindow));
  EXPECT_EQ(GetAppProfile().GetInt("ContactList", "State", -1), 0);
  EXPECT_FALSE(master->GetMainWindow());
}

TEST_F(MainFrameTest, BandwidthCommandsAcceptOnlyTheFiveClasses) {
  Command(ID_BANDWIDTH_FIRST + 5);
  EXPECT_EQ(GetAppProfile().GetInt("VideoOptions", "Bandwidth", -7), -7);
  Command(ID_BANDWIDTH_FIRST + 3);
  EXPECT_EQ(GetAppProfile().GetInt("VideoOptions", "Bandwidth", -7), 3);
}

TEST_F(MainFrameTest, WizardStartsFromTheProgramsFolder) {
  Command(ID_TUNING_WIZARD);
  ASSERT_EQ(starter.started.size(), 1u);
  const std::string folder = GetExeFolder();
  EXPECT_EQ(starter.started[0].first, "\"" + folder + "\\TarvoTuning.exe\"");
  EXPECT_EQ(starter.started[0].second, folder);
  EXPECT_TRUE(answerer.asked.empty());

  starter.succeed = false;
  Command(ID_TUNING_WIZARD);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "Cannot find the tuning module. Please repair the program installation.");
  EXPECT_EQ(answerer.asked[0].caption, "Error");
  EXPECT_EQ(answerer.asked[0].owner, frameWindow);
}

TEST_F(MainFrameTest, WebPagesOpenThroughTheLinkRules) {
  Command(ID_FAQ);
  Command(ID_HOME_PAGE);
  ASSERT_EQ(shell.opened.size(), 2u);
  EXPECT_EQ(shell.opened[0], "http://www.tarvo.invalid/faq.aspx");
  EXPECT_EQ(shell.opened[1], "http://www.tarvo.invalid/");
}

}  // namespace
