// Shared by the tests of the call window and of the signed-in view's calls:
// the stand-in devices and network-source ports in the profile, and the
// other party of a call, whose engine runs in the test's process on the real
// transport with fake media. The peer announces the test process's own
// network source as its receive ports, so what the test's helper sends comes
// back to it as the peer's media.
#pragma once

#include <winsock2.h>

#include <lmcore/DShowHelper.h>

#include <functional>
#include <memory>
#include <string>

#include "FakeCallPorts.h"
#include "call/CallNetTransport.h"

namespace conferencetest {

inline constexpr char kCamera[] = "Lumaro Test Camera";
inline constexpr char kMicrophone[] = "Lumaro Test Microphone";
inline constexpr char kSpeakers[] = "Lumaro Test Speakers";

// 127.0.0.1 in network byte order.
uint32_t Loopback();

// A UDP port that the system hands out now, for a filter that binds it later.
uint16_t FreeUdpPort();

// The stand-in devices selected in the application's profile, and the
// stand-in network source on free ports (WIN.INI); the two ports.
struct MEDIA_PORTS {
  uint16_t video;
  uint16_t audio;
};
MEDIA_PORTS SelectStandInDevices();

// A plain window of the test's thread that hands its messages to a handler
// (true: handled, with the result).
class MessageWindow {
 public:
  using Handler = std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>;
  explicit MessageWindow(Handler handler);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  HWND window;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  Handler m_handler;
};

// The other party: the call engine with fake media, view and master on a
// window of its own, over the real transport; it listens on a port the
// system chooses.
struct Peer {
  Peer(uint32_t own, const MEDIA_PORTS& receivePorts);
  ~Peer();
  // Listens for a call from the user; the port to connect to.
  uint16_t Listen(uint32_t caller, uint32_t callType);
  bool InSession() const;

  MessageWindow window;
  CCallNetTransport transport;
  CCallWindowTimers timers;
  calltest::FakeMedia media;
  calltest::FakeMaster master;
  calltest::FakeView view;
  calltest::FakeEnvironment environment;
  std::unique_ptr<CCallEngine> engine;
};

// The numbers of one statistics kind of the helper.
STREAM_STATISTICS Statistics(CDShowHelperAbstr& helper, int kind);

}  // namespace conferencetest
