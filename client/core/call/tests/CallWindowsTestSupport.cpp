/*
 * Gives the call-window tests their signed-in fixture, a second user's session and timer-driven
 * steps for modal dialogs. The timer callback receives just a timer id, so a script enters itself
 * in a map under that id when it is constructed and leaves it when destroyed. Dialogs are found by
 * enumerating the calling thread's windows, so scripts and dialogs must share one thread.
 */
#include "CallWindowsTestSupport.h"

#include <map>

namespace calltest {

namespace {

std::map<UINT_PTR, CModalScript*>& Scripts() {
  static std::map<UINT_PTR, CModalScript*> scripts;
  return scripts;
}

struct DIALOG_SEARCH {
  const char* caption;
  HWND found;
};

// Posts the cancel, so no dialog closes in the middle of the enumeration, and returns TRUE to go
// on to nested dialogs. "#32770" is the window class of standard dialogs.
BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
  char className[32] = {};
  ::GetClassNameA(window, className, sizeof(className));
  if (std::string(className) == "#32770" && ::IsWindowVisible(window))
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

BOOL CALLBACK MatchDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DIALOG_SEARCH*>(param);
  char className[32] = {};
  ::GetClassNameA(window, className, sizeof(className));
  if (std::string(className) != "#32770" || !::IsWindowVisible(window)) return TRUE;
  if (search->caption && WindowText(window) != search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

void CallWindowsTest::SetUp() {
  MasterTest::SetUp();
  // A fatal assertion leaves only the function it is in, so a failed base set-up has to be noticed
  // here before Master() is used.
  if (HasFatalFailure()) return;
  RegisterCallChildWindows(Master());
  mainWindow->answer = [this](UINT message, WPARAM, LPARAM lParam, LRESULT&) {
    if (message == WM_START_CALL && lParam) starts.push_back(*reinterpret_cast<const CALL_START_INFO*>(lParam));
    return false;
  };
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
}

void CallWindowsTest::TearDown() {
  if (master) {
    std::vector<HWND> windows;
    // Handles are copied first, since destroying a window may change the master's list during the
    // loop.
    for (const CMasterWindow::CHILD_WINDOW& child : Master().GetChildWindows()) windows.push_back(child.hWnd);
    for (HWND window : windows) {
      if (::IsWindow(window)) ::DestroyWindow(window);
    }
  }
  MasterTest::TearDown();
}

// The connection lets go of its owner window before that window is destroyed.
CPeerSession::~CPeerSession() {
  if (m_connection) {
    m_connection->Abort();
    m_connection->Detach();
  }
  if (m_owner) ::DestroyWindow(m_owner);
}

bool CPeerSession::LogOn(lmtest::CTestServer& server, uint32_t userId, const char* email, const char* password) {
  m_owner = ::CreateWindowExA(0, "STATIC", "peer", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  m_connection = CNetConnection::Create();
  if (!m_owner || !m_connection) return false;
  m_connection->SetOwner(m_owner);
  m_connection->SetPeerAddress(kLoopback, server.Port());
  if (!m_connection->Connect()) return false;
  MSG_LOGON_RECORD logon{};
  logon.type = MSG_LOGON;
  logon.email = const_cast<char*>(email);
  logon.password = const_cast<char*>(password);
  if (!m_connection->SendRecord(logon)) return false;
  return !server.Wait("type=" + std::to_string(MSG_LOGON_REPLY) + " dir=out user=" + std::to_string(userId), 10000)
              .empty();
}

CModalScript::CModalScript(std::vector<Step> steps, DWORD timeoutMs)
    : m_steps(std::move(steps)), m_deadline(::GetTickCount() + timeoutMs) {
  // Without a window SetTimer ignores the id passed and returns a new one, which becomes the map
  // key.
  m_timer = ::SetTimer(nullptr, 0, 20, &Tick);
  Scripts()[m_timer] = this;
}

CModalScript::~CModalScript() {
  ::KillTimer(nullptr, m_timer);
  // KillTimer leaves queued WM_TIMER messages in place; a late tick then finds no entry and does
  // nothing.
  Scripts().erase(m_timer);
}

void CALLBACK CModalScript::Tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Scripts().find(id);
  if (it != Scripts().end()) it->second->Run();
}

void CModalScript::Run() {
  // A step may pump messages (a dialog's own loop): no second entry then.
  if (m_running || Finished() || m_timedOut) return;
  // One tick may complete several steps. A step that returns false is called again on the next
  // tick, so it must bear repeating.
  m_running = true;
  while (!Finished() && m_steps[m_next]()) ++m_next;
  // The signed difference survives the tick count's wrap: at 0xFFFFFFF0 with deadline 0x10 it is
  // -32, not yet due.
  if (!Finished() && static_cast<LONG>(::GetTickCount() - m_deadline) > 0) {
    m_timedOut = true;
    ADD_FAILURE() << "modal script timed out at step " << m_next;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CancelDialog, 0);
  }
  m_running = false;
}

HWND FindDialog(const char* caption) {
  DIALOG_SEARCH search{caption, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), &MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void PostClick(HWND dialog, int id) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

}  // namespace calltest
