// The client program with a fault that only tests have: once the message
// loop runs, a message to a window of its own writes to address 0 inside
// the window procedure. The process tests start it to see the crash report
// and the exit code -1.
#include <winsock2.h>

#include "app/ClientApp.h"
#include "com/crash.h"
#include "ui/CustomUIFrame.h"

namespace {

constexpr UINT kFaultMessage = WM_APP + 1;

class CFaultWindow : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kFaultMessage)
      com::CrashTest();
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CCrashingClientApp : public CClientApp {
 public:
  BOOL InitInstance() override {
    if (!CClientApp::InitInstance())
      return FALSE;
    if (!m_fault.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr))
      return FALSE;
    m_fault.PostMessage(kFaultMessage);
    return TRUE;
  }
  int ExitInstance() override {
    if (m_fault.m_hWnd)
      m_fault.DestroyWindow();
    return CClientApp::ExitInstance();
  }

 private:
  CFaultWindow m_fault;
};

[[maybe_unused]] mfc::CUSTOM_UI_DATA& g_look = GetCustomUIData();

}  // namespace

CCrashingClientApp theApp;
