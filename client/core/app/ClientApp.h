// CClientApp: the client program's application object. Start-up keeps one
// client per Windows session (a second start brings the first forward and
// ends), starts sockets, OLE and COM, places the profile, creates the hidden
// master window and the main window; the message loop runs under the crash
// reporter's filter; shut-down releases them in reverse.
#pragma once

#include <winsock2.h>

#include <afxwin.h>

#include <memory>

#include "session/MasterWindow.h"

class CClientApp : public CWinApp {
 public:
  CClientApp();
  ~CClientApp() override;

  BOOL InitInstance() override;
  int Run() override;
  int ExitInstance() override;

  CMasterWindow* GetMaster() const { return m_master.get(); }

  // The single-instance mutex and window message name.
  static const char* const kInstanceName;

 protected:
  // Brings the running client's main window forward; false when no window
  // answered.
  static bool ActivateRunningInstance();

  HANDLE m_mutex;
  bool m_socketsStarted;
  bool m_comStarted;
  std::unique_ptr<CMasterWindow> m_master;
};

// The window enumeration callback of the single-instance rule: asks the
// window with the registered message (200 ms, blocking, skipping hung
// windows) and stops at the first that answers with the message's number,
// storing it in *reinterpret_cast<HWND*>(found).
BOOL CALLBACK FindRunningInstance(HWND window, LPARAM found);
