/*
 * Sets up both ends of a test call on one machine. SelectStandInDevices writes the devices and two
 * free ports to the profile, and a Peer built with those ports hands them to its master. The
 * peer's window passes transport records and timer messages to its engine, so the test's thread
 * must dispatch messages for the call to advance.
 */
#include "ConferenceTestSupport.h"

#include <afxwin.h>

#include "lmtest/LoopbackPort.h"

namespace conferencetest {

uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

uint16_t FreeUdpPort() { return lmtest::UnusedLoopbackPort(SOCK_DGRAM); }

MEDIA_PORTS SelectStandInDevices() {
  CWinApp* app = AfxGetApp();
  app->WriteProfileString("Devices", "Video", kCamera);
  app->WriteProfileString("Devices", "Audio", kMicrophone);
  app->WriteProfileString("Devices", "AudioOut", kSpeakers);
  const MEDIA_PORTS ports{FreeUdpPort(), FreeUdpPort()};
  WriteProfileStringA("LmTestNetSource", "VideoPort", std::to_string(ports.video).c_str());
  WriteProfileStringA("LmTestNetSource", "AudioPort", std::to_string(ports.audio).c_str());
  return ports;
}

MessageWindow::MessageWindow(Handler handler) : m_handler(std::move(handler)) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Proc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "LmConferenceTestWindow";
  // The result is not checked: for a second window the class already exists and creation uses it.
  RegisterClassA(&windowClass);
  window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 160, 120, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
  // Messages sent during creation find no object yet and go to DefWindowProc.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() { DestroyWindow(window); }

LRESULT CALLBACK MessageWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  LRESULT result = 0;
  if (self && self->m_handler(message, wParam, lParam, result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

// The transport and the timers need the window's handle, so the window is built first. Its handler
// uses the engine, which is made last.
Peer::Peer(uint32_t own, const MEDIA_PORTS& receivePorts)
    : window([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (message == WM_TRANSPORT_RECORD) {
          engine->OnChannelRecord(static_cast<CallChannel>(lParam));
          return true;
        }
        if (message == WM_TIMER) return engine->OnTimer(static_cast<unsigned>(wParam));
        return false;
      }),
      transport(window.window),
      timers(window.window) {
  // The stand-in camera's picture.
  media.captureWidth = 160;
  media.captureHeight = 120;
  master.videoPort = receivePorts.video;
  master.audioPort = receivePorts.audio;
  CALL_TIMINGS timings;
  // With port 0 the system picks a free one, which Listen reads back from the transport.
  timings.listenPort = 0;
  engine = std::make_unique<CCallEngine>(CALL_PORTS{&transport, &media, &timers, &master, &view, &environment},
                                         timings);
  engine->SetOwnUserId(own);
}

// Runs while the transport, timers and fakes that the engine points to still exist.
Peer::~Peer() { engine->OnDestroy(); }

uint16_t Peer::Listen(uint32_t caller, uint32_t callType) {
  if (engine->OnStartCall(CALL_START_INFO{caller, callType, 0, 0}) != 1) return 0;
  return transport.ListenPort();
}

// A session can exist before it has started, so both are tested.
bool Peer::InSession() const { return engine->Session() && engine->Session()->started; }

STREAM_STATISTICS Statistics(CDShowHelperAbstr& helper, int kind) {
  STREAM_STATISTICS s{};
  helper.GetStatistics(s, kind);
  return s;
}

}  // namespace conferencetest
