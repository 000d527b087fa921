// Shared by the tests of the call's windows: alice's master window on the
// test server with the call's windows registered and a main window that
// keeps the call starts it is passed, a second user's session at the same
// server, and steps run from a timer while a modal dialog has the thread.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MasterTestSupport.h"
#include "call/CallWindows.h"
#include "lmtest/WindowText.h"
#include "transport/NetChannel.h"

namespace calltest {

constexpr uint32_t kAlice = 12;
constexpr uint32_t kBob = 57;
constexpr uint32_t kCarol = 90;
constexpr uint32_t kDave = 33;  // on alice's ignore list
constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network byte order

// Alice signed in at the test server, the call's windows registered with her
// master window.
class CallWindowsTest : public sessiontest::MasterTest {
 protected:
  void SetUp() override;
  // Destroys the windows that the master opened before the master goes.
  void TearDown() override;
  // The call starts that reached the main window.
  std::vector<CALL_START_INFO> starts;
};

// Another user's own session at the server (so that the server counts the
// user as online), with a hidden window as the connection's owner.
class CPeerSession {
 public:
  CPeerSession() = default;
  ~CPeerSession();
  CPeerSession(const CPeerSession&) = delete;
  CPeerSession& operator=(const CPeerSession&) = delete;
  // Connects and logs on as the user; true once the server has answered.
  bool LogOn(lmtest::CTestServer& server, uint32_t userId, const char* email, const char* password);

 private:
  HWND m_owner = nullptr;
  CNetConnectionPtr m_connection;
};

// Runs steps from a thread timer, so that they also run inside modal loops:
// each step is called every 20 ms until it returns true, then the next one.
// When the time is up the test fails and every dialog of the thread is told
// to cancel, so no modal loop is left waiting.
class CModalScript {
 public:
  using Step = std::function<bool()>;
  explicit CModalScript(std::vector<Step> steps, DWORD timeoutMs = 30000);
  ~CModalScript();
  CModalScript(const CModalScript&) = delete;
  CModalScript& operator=(const CModalScript&) = delete;
  bool Finished() const { return m_next == m_steps.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
  void Run();

  std::vector<Step> m_steps;
  size_t m_next = 0;
  DWORD m_deadline;
  UINT_PTR m_timer;
  bool m_running = false;
  bool m_timedOut = false;
};

// A visible dialog of this thread with the caption, or null.
HWND FindDialog(const char* caption);
using lmtest::WindowText;
// Posts a button's click to its dialog (a click that may open a modal loop
// must not run inside the step that makes it).
void PostClick(HWND dialog, int id);

}  // namespace calltest
