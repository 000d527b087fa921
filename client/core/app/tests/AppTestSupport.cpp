/*
 * Drives the real main window from tests: it is built over the test master window, signed in, and
 * read back through its list, menu, status bar and command routing. SetUp installs the recording
 * call half before the frame exists, and TearDown destroys the window before removing it. Popup
 * menus are answered from a thread timer that shares one global record with ChooseFromMenu.
 */
#include "AppTestSupport.h"

#include "app/resource.h"

#include <commctrl.h>

sessiontest::CTestApp theApp;

namespace apptest {

std::vector<CRecordingCallHalf::PASSED> CRecordingCallHalf::passed;
int CRecordingCallHalf::stops = 0;
bool CRecordingCallHalf::startResult = true;

bool CRecordingCallHalf::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  passed.push_back({message, wParam, lParam});
  result = 0;
  return true;
}

namespace {

struct MENU_CHOICE {
  char key = 0;
  std::vector<UINT> items;
};
MENU_CHOICE g_choice;

// A tick that finds no visible menu leaves the timer running, so it polls every 50 ms; the first
// that finds one stops it, so the key is posted once.
void CALLBACK ChooseInShownMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menu = ::FindWindowA("BitmapMenu", nullptr);
  if (!menu || !::IsWindowVisible(menu))
    return;
  ::KillTimer(nullptr, timer);
  HWND toolBar = ::FindWindowExA(menu, nullptr, TOOLBARCLASSNAMEA, nullptr);
  const int count = toolBar ? static_cast<int>(::SendMessageA(toolBar, TB_BUTTONCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON button = {};
    ::SendMessageA(toolBar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
    g_choice.items.push_back(static_cast<UINT>(button.idCommand));
  }
  ::PostMessageA(menu, WM_CHAR, static_cast<WPARAM>(g_choice.key), 1);
}

}  // namespace

std::vector<UINT> ChooseFromMenu(const std::function<void()>& open, char key) {
  g_choice = MENU_CHOICE();
  g_choice.key = key;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &ChooseInShownMenu);
  // Blocks while the menu is up; the callback runs from the menu's message loop. The kill
  // afterwards covers the case where no menu showed.
  open();
  ::KillTimer(nullptr, timer);
  return g_choice.items;
}

void ClientTest::SetUp() {
  MasterTest::SetUp();
  // A failed ASSERT in the base SetUp only returns from that function, so this one must stop
  // itself.
  if (HasFatalFailure())
    return;
  SetProfileInt("Connect3", "AutoLogon", 0);
  SetProfileInt("Answers", "Hide", IDOK);
  master->SetLoginPrompt(&login);
  CRecordingCallHalf::passed.clear();
  CRecordingCallHalf::stops = 0;
  CRecordingCallHalf::startResult = true;
  SetConnectedViewCallHalf([] { return std::make_unique<CRecordingCallHalf>(); });
  frame = new CMainFrame(master.get());
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
  frameWindow = frame->m_hWnd;
  uitest::PumpFor(20);
}

void ClientTest::TearDown() {
  // A test may have destroyed the window already, so the saved handle is checked, not the frame
  // pointer.
  if (::IsWindow(frameWindow))
    ::DestroyWindow(frameWindow);
  frame = nullptr;
  SetConnectedViewCallHalf(nullptr);
  MasterTest::TearDown();
}

bool ClientTest::SignInAsAlice() {
  if (!LogOn("alice@example.test", "alice-pw"))
    return false;
  return uitest::PumpUntil([&] { return View() && List() && RowOf(57) >= 0; }, 10000);
}

CContactListView* ClientTest::List() const {
  KZConnectedView* view = View();
  return view ? view->GetContactListView() : nullptr;
}

CContactItem* ClientTest::Contact(uint32_t userId) const {
  CContactList* list = master->GetContactList();
  return list ? list->FindContact(userId) : nullptr;
}

int ClientTest::RowOf(uint32_t userId) const {
  CContactItem* item = Contact(userId);
  return item && List() ? List()->Rows().Find(reinterpret_cast<ULONG_PTR>(item)) : -1;
}

std::string ClientTest::StatusBarText() const {
  char text[256] = {};
  ::GetWindowTextA(frame->GetStatusBar().m_hWnd, text, sizeof text);
  return text;
}

std::string ClientTest::PhoneCommandText(UINT* id) const {
  HMENU phone = frame->GetPhoneMenu();
  char text[128] = {};
  ::GetMenuStringA(phone, 0, text, sizeof text, MF_BYPOSITION);
  if (id)
    *id = ::GetMenuItemID(phone, 0);
  return text;
}

bool ClientTest::IsCommandEnabled(UINT id) const {
  struct CProbe : CCmdUI {
    void Enable(BOOL on) override {
      enabled = on != FALSE;
      // Without this flag DoUpdate would call Enable again, with whether a command handler exists,
      // and turn a command its update handler disabled back on.
      m_bEnableChanged = TRUE;
    }
    bool enabled = true;
  } probe;
  probe.m_nID = id;
  probe.DoUpdate(frame, TRUE);
  return probe.enabled;
}

}  // namespace apptest
