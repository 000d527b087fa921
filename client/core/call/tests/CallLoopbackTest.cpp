// Two call engines in one process, each on a window of its own, over the real
// transport on loopback; media, view and master are fakes.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FakeCallPorts.h"
#include "call/CallNetTransport.h"
#include "lmtest/MessagePump.h"
#include "transport/TransportSettings.h"
#include "wire/FrameBuffer.h"
#include "wire/StreamCipher.h"

using namespace calltest;

namespace {

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);
constexpr uint32_t kAlice = 12;
constexpr uint32_t kBob = 57;

class Winsock {
 public:
  Winsock() {
    WSADATA data;
    ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~Winsock() { WSACleanup(); }
  bool ok;
};

// The window's timers; the steady clock can be made to stand still.
struct SideTimers : CCallWindowTimers {
  using CCallWindowTimers::CCallWindowTimers;
  int64_t SteadyMs() override { return frozen ? 0 : CCallWindowTimers::SteadyMs(); }
  bool frozen = false;
};

// One user's call view: a window, the real transport and the engine.
struct Side {
  Side(uint32_t own, uint16_t videoPort, uint16_t audioPort, const CALL_TIMINGS& timings)
      : window([this](UINT message, WPARAM wParam, LPARAM lParam) {
          if (message == WM_TRANSPORT_RECORD) {
            engine->OnChannelRecord(static_cast<CallChannel>(lParam));
          } else if (message == WM_TIMER) {
            engine->OnTimer(static_cast<unsigned>(wParam));
          } else {
            return false;
          }
          return true;
        }),
        transport(window.handle()),
        timers(window.handle()) {
    master.videoPort = videoPort;
    master.audioPort = audioPort;
    engine = std::make_unique<CCallEngine>(CALL_PORTS{&transport, &media, &timers, &master, &view, &environment},
                                           timings);
    engine->SetOwnUserId(own);
  }
  ~Side() { engine->OnDestroy(); }

  lmtest::MessageWindow window;
  CCallNetTransport transport;
  SideTimers timers;
  FakeMedia media;
  FakeMaster master;
  FakeView view;
  FakeEnvironment environment;
  std::unique_ptr<CCallEngine> engine;
};

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
  return lmtest::PumpUntil(done, timeoutMs);
}

// A peer written by hand: a TCP connection from a loopback source address
// of its own (127.0.0.x), speaking the enciphered call-control protocol.
class RawPeer {
 public:
  RawPeer(uint32_t source, uint16_t port) {
    const TRANSPORT_CIPHER_SETTINGS settings = ReadTransportCipherSettings();
    m_out.Setup(settings);
    m_in.Setup(settings);
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = source;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    remote.sin_port = htons(port);
    connected = m_socket != INVALID_SOCKET &&
                ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                ::connect(m_socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
  }
  ~RawPeer() {
    if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
  }

  bool Send(const RECORD_HEADER& record) {
    WIRE_FRAME frame;
    if (!EncodeRecord(record, frame)) return false;
    m_out.Encrypt(frame.bytes.get(), frame.bytes.get(), frame.length);
    return ::send(m_socket, reinterpret_cast<const char*>(frame.bytes.get()), static_cast<int>(frame.length), 0) ==
           static_cast<int>(frame.length);
  }

  // Takes what has arrived without waiting; the types of the records so far.
  const std::vector<uint32_t>& Received() {
    for (;;) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(m_socket, &readable);
      timeval now{0, 0};
      if (closed || ::select(0, &readable, nullptr, nullptr, &now) != 1) break;
      char bytes[1024];
      const int n = ::recv(m_socket, bytes, sizeof bytes, 0);
      if (n <= 0) {
        closed = true;
        break;
      }
      m_in.Decrypt(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes), static_cast<size_t>(n));
      m_buffer.Append(reinterpret_cast<uint8_t*>(bytes), static_cast<size_t>(n));
      RECORD_HEADER* record = nullptr;
      while (m_buffer.ExtractRecord(record) == FrameResult::Complete) {
        types.push_back(record->type);
        if (record->type == MSG_CLOSE_TEXT) closeText = static_cast<MSG_CLOSE_TEXT_RECORD*>(record)->text;
        FreeRecord(record);
      }
    }
    return types;
  }

  bool connected = false;
  bool closed = false;
  std::vector<uint32_t> types;
  std::string closeText;

 private:
  SOCKET m_socket = INVALID_SOCKET;
  CStreamCipher m_out;
  CStreamCipher m_in;
  CFrameBuffer m_buffer;
};

MSG_CALL_HELLO_RECORD Hello(uint32_t user) {
  MSG_CALL_HELLO_RECORD hello{};
  hello.type = MSG_CALL_HELLO;
  hello.version = kCallProtocolVersion;
  hello.userId = user;
  return hello;
}

CALL_TIMINGS ListenAnyPort(unsigned noAnswerMs = 30000) {
  CALL_TIMINGS timings;
  timings.listenPort = 0;
  timings.noAnswerMs = noAnswerMs;
  return timings;
}

class CallLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(winsock.ok); }

  // One side listens on a port the system chooses, the other connects to it.
  void StartCall(Side& listening, Side& connecting, uint32_t callType = CALL_AUDIO_VIDEO) {
    const uint32_t listeningId = listening.engine->OwnUserId();
    const uint32_t connectingId = connecting.engine->OwnUserId();
    ASSERT_EQ(listening.engine->OnStartCall(CALL_START_INFO{connectingId, callType, 0, 0}), 1);
    const uint16_t port = listening.transport.ListenPort();
    ASSERT_NE(port, 0);
    ASSERT_EQ(connecting.engine->OnStartCall(CALL_START_INFO{listeningId, callType, kLoopback, port}), 1);
    ASSERT_TRUE(
        PumpUntil([&] { return !listening.media.audioSend.empty() && !connecting.media.audioSend.empty(); }))
        << "both sides configure their streams";
  }

  Winsock winsock;
};

TEST_F(CallLoopbackTest, TwoEnginesAgreeAndConfigureTheirStreams) {
  Side alice(kAlice, 6001, 6002, ListenAnyPort());
  Side bob(kBob, 6101, 6102, ListenAnyPort());
  alice.environment.profile.WriteInt("VideoOptions", "Bandwidth", 4);
  bob.environment.profile.WriteInt("VideoOptions", "Bandwidth", 2);
  alice.environment.profile.WriteInt("VideoOptions", "CompressionQuality", 0);
  StartCall(alice, bob);

  for (Side* side : {&alice, &bob}) {
    EXPECT_EQ(side->engine->GetState(), CCallEngine::State::InSession);
    EXPECT_EQ(side->engine->Session()->peerVersion, 4u);
    EXPECT_EQ(side->view.confStarts.size(), 1u);
    ASSERT_EQ(side->media.videoSend.size(), 1u);
    EXPECT_EQ(side->media.videoSend[0].address, kLoopback);
    EXPECT_EQ(side->media.videoSend[0].bandwidth, 2);
    EXPECT_EQ(side->media.videoSend[0].preference, 0);
    EXPECT_EQ(side->media.videoReceive[0].enable, 1);
    EXPECT_EQ(side->media.videoReceive[0].codecMode, 20);
    EXPECT_EQ(side->media.videoReceive[0].width, 176);
  }
  EXPECT_EQ(bob.media.videoSend[0].port, 6001);
  EXPECT_EQ(bob.media.audioSend[0].port, 6002);
  EXPECT_EQ(alice.media.videoSend[0].port, 6101);
  EXPECT_EQ(alice.media.audioSend[0].port, 6102);
  EXPECT_TRUE(alice.view.boxes.empty());
  EXPECT_TRUE(bob.view.boxes.empty());

  // A key-frame request crosses to the peer's media helper.
  alice.engine->OnProtocolSignal(0);
  ASSERT_TRUE(PumpUntil([&] { return !bob.media.keyFrames.empty(); }));
  EXPECT_EQ(bob.media.keyFrames[0], 0);

  // Bob hangs up: Alice is told why.
  bob.engine->HangUpByUser();
  ASSERT_TRUE(PumpUntil([&] { return !alice.view.boxes.empty(); }));
  EXPECT_EQ(alice.view.boxes, std::vector<std::string>{"Other party closed the session."});
  EXPECT_EQ(alice.engine->GetState(), CCallEngine::State::Idle);
  EXPECT_TRUE(bob.view.boxes.empty());
}

// Alice's side floods Bob with key-frame requests over the real connection,
// then hangs up: Bob's media helper is asked once. (Bob's steady clock stands
// still, so a slow run cannot let a second one through.)
TEST_F(CallLoopbackTest, AFloodOfKeyFrameRequestsIsAskedOnce) {
  Side alice(kAlice, 6001, 6002, ListenAnyPort());
  Side bob(kBob, 6101, 6102, ListenAnyPort());
  bob.timers.frozen = true;
  StartCall(alice, bob);
  for (int i = 0; i < 200; ++i) alice.engine->OnProtocolSignal(0);
  alice.engine->HangUpByUser();
  ASSERT_TRUE(PumpUntil([&] { return bob.engine->GetState() == CCallEngine::State::Idle; }));
  EXPECT_EQ(bob.media.keyFrames, std::vector<int>{0});
}

TEST_F(CallLoopbackTest, ClosingTheCallWindowLosesTheConnectionOnTheOtherSide) {
  Side alice(kAlice, 6001, 6002, ListenAnyPort());
  Side bob(kBob, 6101, 6102, ListenAnyPort());
  StartCall(alice, bob, CALL_AUDIO_ONLY);
  EXPECT_EQ(alice.media.videoReceive[0].enable, 0);
  EXPECT_EQ(bob.media.videoSend[0].address, 0u);

  alice.engine->HangUp();
  ASSERT_TRUE(PumpUntil([&] { return !bob.view.boxes.empty(); }));
  EXPECT_EQ(bob.view.boxes, std::vector<std::string>{"Connection with the remote computer was lost."});
  EXPECT_TRUE(alice.view.boxes.empty());

  // The same two can call again at once, the other way round.
  bob.media.Clear();
  alice.media.Clear();
  StartCall(bob, alice);
  EXPECT_EQ(bob.engine->GetState(), CCallEngine::State::InSession);
}

TEST_F(CallLoopbackTest, ThirdConnectionDuringTheCallIsTurnedAway) {
  Side alice(kAlice, 6001, 6002, ListenAnyPort());
  Side bob(kBob, 6101, 6102, ListenAnyPort());
  StartCall(alice, bob);

  std::vector<uint32_t> types;
  std::string text;
  CNetConnectionPtr stranger;
  lmtest::MessageWindow sink([&](UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_TRANSPORT_RECORD) return false;
    CNetChannelPtr channel = CNetChannel::FromHandle(lParam);
    RECORD_HEADER* record = nullptr;
    if (!channel || !channel->TakeRecord(record)) return true;
    types.push_back(record->type);
    if (record->type == MSG_CLOSE_TEXT) text = static_cast<MSG_CLOSE_TEXT_RECORD*>(record)->text;
    if (record->type == MSG_CLOSED) channel->Detach();
    FreeRecord(record);
    return true;
  });
  stranger = CNetConnection::Create();
  ASSERT_TRUE(stranger);
  stranger->SetOwner(sink.handle());
  stranger->SetPeerAddress(kLoopback, alice.transport.ListenPort());
  ASSERT_TRUE(stranger->Connect());
  ASSERT_TRUE(PumpUntil([&] { return !types.empty() && types.back() == MSG_CLOSED; }));
  EXPECT_EQ(types, (std::vector<uint32_t>{MSG_CONNECTED, MSG_CLOSE_TEXT, MSG_CLOSED}));
  EXPECT_EQ(text, "Network collision. Other party closed connection");
  EXPECT_EQ(alice.engine->GetState(), CCallEngine::State::InSession);
  EXPECT_TRUE(alice.view.boxes.empty());
}

TEST_F(CallLoopbackTest, NobodyAnswersOrNobodyListens) {
  Side alice(kAlice, 6001, 6002, ListenAnyPort(200));
  ASSERT_EQ(alice.engine->OnStartCall(CALL_START_INFO{kBob, CALL_AUDIO_VIDEO, 0, 0}), 1);
  const uint16_t closedPort = alice.transport.ListenPort();
  ASSERT_TRUE(PumpUntil([&] { return !alice.view.boxes.empty(); }));
  EXPECT_EQ(alice.view.boxes, std::vector<std::string>{"There was no answer from the remote party."});
  EXPECT_EQ(alice.transport.ListenPort(), 0) << "the listener is gone";

  // Connecting to the port nobody listens on any more: six attempts.
  CALL_TIMINGS quick;
  quick.connectRetryMs = 20;
  Side bob(kBob, 6101, 6102, quick);
  ASSERT_EQ(bob.engine->OnStartCall(CALL_START_INFO{kAlice, CALL_AUDIO_VIDEO, kLoopback, closedPort}), 1);
  ASSERT_TRUE(PumpUntil([&] { return !bob.view.boxes.empty(); }, 60000));
  EXPECT_EQ(bob.view.boxes, std::vector<std::string>{"Unable to establish connection with the remote computer."});
  EXPECT_EQ(bob.engine->GetState(), CCallEngine::State::Idle);
}

// Hostile connections to a listening call: ids are public, so a stranger can
// name the peer. The invitation announced the peer at 127.0.0.1; strangers
// come from 127.0.0.2.
TEST_F(CallLoopbackTest, ListenerTakesTheAnnouncedAddressOverStrangersThatNameThePeer) {
  const uint32_t kStranger = htonl(0x7F000002);
  struct Case {
    const char* name;
    uint32_t named;        // the user the stranger's hello names
    bool peerConnects;     // the real peer connects from the announced address
    bool strangerIsCall;   // the stranger gets the call's hello and start
    unsigned graceMs;      // longer than the test when the peer is to come
  };
  const Case cases[] = {
      {"a stranger names the peer first, then the peer comes", kBob, true, false, 600000},
      {"only a peer from another address (a router that changes it) comes", kBob, false, true, 200},
      {"a stranger names another user", 99, true, false, 600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CALL_TIMINGS timings = ListenAnyPort();
    timings.heldPeerGraceMs = c.graceMs;
    Side alice(kAlice, 6001, 6002, timings);
    ASSERT_EQ(alice.engine->OnStartCall(CALL_START_INFO{kBob, CALL_AUDIO_VIDEO, 0, 0, kLoopback}), 1);
    RawPeer stranger(kStranger, alice.transport.ListenPort());
    ASSERT_TRUE(stranger.connected);
    ASSERT_TRUE(stranger.Send(Hello(c.named)));
    // The hello has been handled once the engine said what it did with it.
    ASSERT_TRUE(PumpUntil([&] { return !alice.environment.traces.empty() || !stranger.Received().empty(); }));

    std::unique_ptr<Side> bob;
    if (c.peerConnects) {
      bob = std::make_unique<Side>(kBob, 6101, 6102, ListenAnyPort());
      ASSERT_EQ(bob->engine->OnStartCall(CALL_START_INFO{kAlice, CALL_AUDIO_VIDEO, kLoopback,
                                                         alice.transport.ListenPort()}),
                1);
      ASSERT_TRUE(PumpUntil([&] {
        return alice.engine->GetState() == CCallEngine::State::InSession &&
               bob->engine->GetState() == CCallEngine::State::InSession;
      }));
      EXPECT_TRUE(bob->view.boxes.empty());
      // The stranger is turned away: told of the collision, or closed without
      // a word when it named someone else.
      ASSERT_TRUE(PumpUntil([&] {
        stranger.Received();
        return stranger.closed;
      }));
      if (c.named == kBob) {
        EXPECT_EQ(stranger.types, std::vector<uint32_t>{MSG_CLOSE_TEXT});
        EXPECT_EQ(stranger.closeText, "Network collision. Other party closed connection");
      } else {
        EXPECT_TRUE(stranger.types.empty());
      }
    }
    if (c.strangerIsCall) {
      ASSERT_TRUE(PumpUntil([&] { return stranger.Received().size() >= 2; }));
      EXPECT_EQ(stranger.types, (std::vector<uint32_t>{MSG_CALL_HELLO, MSG_CALL_START}));
      ASSERT_TRUE(stranger.Send(RECORD_HEADER{MSG_CALL_START_ACK, 0}));
      ASSERT_TRUE(PumpUntil([&] { return alice.engine->GetState() == CCallEngine::State::InSession; }));
    }
    EXPECT_TRUE(alice.view.boxes.empty());
    alice.engine->HangUp();
  }
}

}  // namespace
