/*
 * Takes the process from start to end. InitInstance claims a named mutex; if that is already
 * taken, it looks for the running client's window and quits, otherwise it brings up sockets, OLE
 * and COM, then the master window, then the frame that receives the master's pointer. MFC calls
 * ExitInstance even after InitInstance has returned FALSE, so members record what was started and
 * ExitInstance undoes just that.
 */
#include "app/ClientApp.h"

#include <winsock2.h>

#include <afxdisp.h>

#include <clocale>
#include <exception>

#include "app/ClientServices.h"
#include "app/ClientWindows.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "com/crash.h"

const char* const CClientApp::kInstanceName = "Velmorith-C9760B25-A136-4ec8-928C-DDD7B8203B54";

namespace {

constexpr UINT kInstanceTimeoutMs = 200;

}  // namespace

// A window that does not know the message normally answers 0, so only an answer equal to the
// message's own number counts. Returning FALSE ends the enumeration.
BOOL CALLBACK FindRunningInstance(HWND window, LPARAM found) {
  const UINT message = CMainFrame::GetInstanceMessage();
  DWORD_PTR answer = 0;
  if (::SendMessageTimeoutA(window, message, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kInstanceTimeoutMs, &answer) &&
      answer == message) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

CClientApp::CClientApp() : m_mutex(nullptr), m_socketsStarted(false), m_comStarted(false) {}

CClientApp::~CClientApp() = default;

bool CClientApp::ActivateRunningInstance() {
  HWND found = nullptr;
  ::EnumWindows(&FindRunningInstance, reinterpret_cast<LPARAM>(&found));
  if (!found)
    return false;
  if (::IsIconic(found))
    ::ShowWindow(found, SW_RESTORE);
  else if (!::IsWindowVisible(found))
    ::ShowWindow(found, SW_SHOW);
  ::SetForegroundWindow(found);
  ::UpdateWindow(found);
  return true;
}

BOOL CClientApp::InitInstance() {
  m_mutex = ::CreateMutexA(nullptr, FALSE, kInstanceName);
  // Read at once, because a later API call may overwrite it. An existing mutex still yields a
  // valid handle, so the error code is what tells the second start from the first.
  const DWORD error = ::GetLastError();
  if (!m_mutex || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
    ActivateRunningInstance();
    return FALSE;
  }

  std::setlocale(LC_CTYPE, "");

  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    AfxMessageBox("Windows sockets initialization failed.", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  m_socketsStarted = true;

  AfxOleInit();
  AfxEnableControlContainer();
  // S_FALSE, COM being already initialized on this thread, counts as success here and needs its
  // own CoUninitialize all the same.
  m_comStarted = SUCCEEDED(::CoInitialize(nullptr));

  SetRegistryKey(IDS_COMPANY);
  BindClientServices();

  m_master = std::make_unique<CMasterWindow>();
  // The factories are registered before the master's window is created, so it can open child
  // windows from its first message on.
  RegisterClientWindows(*m_master);
  if (!m_master->Create()) {
    AfxMessageBox("Program general initialization failed.", MB_OK | MB_ICONSTOP);
    return FALSE;
  }

  auto* frame = new CMainFrame(m_master.get());
  // A frame that cannot be created deletes itself.
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr))
    return FALSE;
  m_pMainWnd = frame;
  return TRUE;
}

int CClientApp::Run() {
  com::RemoveCrashHandler();
  ::SetUnhandledExceptionFilter(&com::DefaultCrashHandlerFilter);
  std::set_terminate(&com::CrashTerminateHandler);
  return CWinApp::Run();
}

int CClientApp::ExitInstance() {
  if (m_comStarted)
    ::CoUninitialize();
  m_comStarted = false;
  if (m_mutex)
    ::CloseHandle(m_mutex);
  m_mutex = nullptr;
  if (m_master) {
    // The window is destroyed while its C++ object still exists to handle the closing messages;
    // the object goes after it.
    if (m_master->m_hWnd)
      m_master->DestroyWindow();
    m_master.reset();
  }
  // Unbound after the master window has gone, so that windows closing with it still find the media
  // source.
  SetMediaSource(nullptr);
  if (m_socketsStarted)
    ::WSACleanup();
  m_socketsStarted = false;
  return CWinApp::ExitInstance();
}
