// The call engine driven record by record through fake ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FakeCallPorts.h"

using namespace calltest;

namespace {

constexpr uint32_t kAlice = 12;
constexpr uint32_t kBob = 57;
// The two letters as bytes, the first one low: 0x55 is U and 0x53 is S.
constexpr uint16_t kCountryUS = 0x5355;
const uint32_t kBobAddress = Ip(10, 0, 0, 2);

// The default version 4 equals the one the engine sends in its own hello; tests that look at the
// peer's version pass another.
MSG_CALL_HELLO_RECORD Hello(uint32_t user, uint32_t version = 4) {
  MSG_CALL_HELLO_RECORD r{};
  r.type = MSG_CALL_HELLO;
  r.version = version;
  r.userId = user;
  return r;
}

RECORD_HEADER Bare(uint32_t type) { return RECORD_HEADER{type, 0}; }

// What a channel reports when its TCP connect fails. The cast is there because the record's text
// is a plain char pointer; nothing may write to the literal.
MSG_ERROR_RECORD ConnectError() {
  MSG_ERROR_RECORD r{};
  r.type = MSG_ERROR;
  r.code = 1;
  r.local = 1;
  r.text = const_cast<char*>("Failed to connect to another peer");
  return r;
}

MSG_CLOSE_TEXT_RECORD CloseText(const char* text) {
  MSG_CLOSE_TEXT_RECORD r{};
  r.type = MSG_CLOSE_TEXT;
  r.text = const_cast<char*>(text);
  return r;
}

// A peer's MSG_PEER_DATA; the blob is the block encoded, or raw bytes.
struct PeerData {
  MSG_PEER_DATA_RECORD record{};
  // The record points into this buffer, so the object must live until the record was delivered. A
  // copy would still point at the buffer of the object it was copied from.
  std::vector<uint8_t> blob;

  PeerData(const MEDIA_PARAMS& params, uint32_t audioRate, uint16_t videoPort, uint16_t audioPort) {
    uint8_t bytes[kMediaParamsSize];
    EncodeMediaParams(params, bytes);
    blob.assign(bytes, bytes + kMediaParamsSize);
    Fill(audioRate, videoPort, audioPort);
  }
  // Raw bytes allow blocks of a wrong size; rate and ports are valid so that the size alone can be
  // the reason for a refusal.
  explicit PeerData(std::vector<uint8_t> raw) : blob(std::move(raw)) { Fill(2400, 1976, 1977); }
  void Fill(uint32_t audioRate, uint16_t videoPort, uint16_t audioPort) {
    record.type = MSG_PEER_DATA;
    record.audioRate = audioRate;
    // The video port is in the low half and the audio port in the high half: 1976 and 1977 give
    // 0x07B907B8.
    record.ports = videoPort | (static_cast<uint32_t>(audioPort) << 16);
    record.subtype = 2;
    record.dataLength = static_cast<uint32_t>(blob.size());
    record.data = blob.data();
  }
};

// A valid block that sends and wants both media. Phase 1 is an offer and phase 2 its answer. The
// default bandwidth 3 and preference 1 lie below the profile's 4 and 2, so tests can tell the
// peer's values from the own ones.
MEDIA_PARAMS Block(uint8_t phase, uint8_t bandwidth = 3, uint8_t preference = 1) {
  MEDIA_PARAMS p{};
  p.bandwidth = bandwidth;
  p.processing = 1;
  p.preference = preference;
  p.phase = phase;
  p.videoSend = 1;
  p.audioSend = 1;
  p.videoReceive = 1;
  p.audioReceive = 1;
  p.width = 160;
  p.height = 120;
  return p;
}

class CallEngineTest : public ::testing::Test {
 protected:
  // Bob is a known contact who is online, and the profile holds the highest bandwidth and
  // preference that the engine keeps without clamping. Tests that need other values write them
  // before they start a call.
  CallEngineTest()
      : engine(CALL_PORTS{&transport, &media, &timers, &master, &view, &environment}) {
    engine.SetOwnUserId(kAlice);
    USER_DETAILS bob(kBob);
    bob.displayName = "Bob";
    bob.countryCode = kCountryUS;
    bob.status = 8;
    master.contacts[kBob] = bob;
    environment.profile.WriteInt("VideoOptions", "Bandwidth", 4);
    environment.profile.WriteInt("VideoOptions", "CompressionQuality", 2);
  }

  // Queues the record at the transport and then tells the engine that the channel has one; the
  // engine fetches it from there. The result is 0 when the engine no longer takes records from the
  // channel.
  int Deliver(CallChannel channel, const RECORD_HEADER& record) {
    transport.Push(channel, record);
    return engine.OnChannelRecord(channel);
  }

  // The address chooses the side: 0 makes the engine listen, another one makes it connect. The
  // start info's fifth field, the announced address, keeps its default here.
  int Start(uint32_t address, uint32_t callType = CALL_AUDIO_VIDEO, uint32_t port = 1972, uint32_t peer = kBob) {
    return engine.OnStartCall(CALL_START_INFO{peer, callType, address, port});
  }

  // This side connects; returns the call connection, run up to the step.
  enum ConnectStep { kConnected, kHelloReceived, kStarted };
  // The steps are compared by their order in the enum, so a new step has to be put at its place in
  // the handshake. Checks are EXPECT, since ASSERT cannot be used in a function that returns a
  // value.
  CallChannel RunConnecting(ConnectStep upTo, uint32_t callType = CALL_AUDIO_VIDEO) {
    EXPECT_EQ(Start(kBobAddress, callType), 1);
    const CallChannel c = transport.lastConnect;
    Deliver(c, Bare(MSG_CONNECTED));
    if (upTo >= kHelloReceived) Deliver(c, Hello(kBob));
    if (upTo >= kStarted) Deliver(c, Bare(MSG_CALL_START));
    return c;
  }

  // This side listens; returns the adopted connection, run up to the step.
  enum ListenStep { kAccepted, kStartSent, kAcknowledged };
  // Listening mirrors the connecting side: here the peer's hello makes the engine send the start,
  // and the peer's acknowledgement opens the session.
  CallChannel RunListening(ListenStep upTo, uint32_t callType = CALL_AUDIO_VIDEO) {
    EXPECT_EQ(Start(0, callType), 1);
    const CallChannel a = transport.Accept(kBobAddress);
    Deliver(a, Bare(MSG_ACCEPTED));
    if (upTo >= kStartSent) Deliver(a, Hello(kBob));
    if (upTo >= kAcknowledged) Deliver(a, Bare(MSG_CALL_START_ACK));
    return a;
  }

  // What each way of ending a call must leave behind: no timer armed, no listener, the idle texts,
  // the master told that the user is free, and the audio-only mark gone. The master's log must not
  // be empty.
  void ExpectIdleAfterEnd() {
    EXPECT_EQ(engine.GetState(), CCallEngine::State::Idle);
    EXPECT_TRUE(timers.armed.empty());
    EXPECT_FALSE(transport.listening);
    EXPECT_EQ(view.caption, "Welcome to Tarvo Lumaro");
    EXPECT_EQ(view.callButton, "Call");
    EXPECT_EQ(view.callIcon, 255);
    EXPECT_FALSE(view.chatEnabled);
    EXPECT_EQ(master.log.back(), "busy 0 1");
    EXPECT_FALSE(engine.IsAudioOnly());
  }

  FakeTransport transport;
  FakeMedia media;
  FakeTimers timers;
  FakeMaster master;
  FakeView view;
  FakeEnvironment environment;
  // Declared after the fakes because it holds pointers to them: it is built last and destroyed
  // first, so its destructor can still reach them.
  CCallEngine engine;
};

TEST_F(CallEngineTest, ConnectingSideRunsTheHandshakeStepByStep) {
  // A port other than the usual 1972 shows that the start info's port is used for the connect.
  ASSERT_EQ(Start(kBobAddress, CALL_AUDIO_VIDEO, 2001), 1);
  const CallChannel c = transport.lastConnect;
  EXPECT_EQ(transport.channels[c].address, kBobAddress);
  EXPECT_EQ(transport.channels[c].port, 2001);
  EXPECT_EQ(master.log, std::vector<std::string>{"busy 1 57"});
  EXPECT_EQ(view.caption, "Calling...");
  EXPECT_EQ(view.callButton, "Hang up");
  EXPECT_EQ(view.callIcon, 266);
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Connecting);
  EXPECT_TRUE(timers.armed.empty()) << "no timer while the TCP connect runs";

  EXPECT_EQ(Deliver(c, Bare(MSG_CONNECTED)), 1);
  ASSERT_EQ(transport.SentTypes(c), std::vector<uint32_t>{MSG_CALL_HELLO});
  EXPECT_EQ(transport.Sent<MSG_CALL_HELLO_RECORD>(c, 0).version, 4u);
  EXPECT_EQ(transport.Sent<MSG_CALL_HELLO_RECORD>(c, 0).userId, kAlice);
  EXPECT_EQ(transport.Sent<MSG_CALL_HELLO_RECORD>(c, 0).variant, 0u);
  EXPECT_TRUE(timers.IsArmed(2, 30000));
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Handshake);

  // Emptying the fake's list makes the next check meaningful: the timer can be found only if the
  // hello arms it afresh.
  timers.armed.clear();
  // The peer speaks version 3 while this side sent 4; the session and the media helper must get
  // the peer's number.
  Deliver(c, Hello(kBob, 3));
  EXPECT_EQ(media.peerVersions, std::vector<int>{3});
  EXPECT_EQ(engine.Session()->peerVersion, 3u);
  EXPECT_TRUE(timers.IsArmed(2, 30000)) << "waits on for the start";
  EXPECT_EQ(transport.SentTypes(c).size(), 1u);

  // The start completes this side's handshake: it acknowledges, drops the 30-second limit and arms
  // timer 3, the call clock, at 200 ms. No media has been sent yet, as the offer comes from the
  // other side.
  Deliver(c, Bare(MSG_CALL_START));
  EXPECT_EQ(transport.SentTypes(c), (std::vector<uint32_t>{MSG_CALL_HELLO, MSG_CALL_START_ACK}));
  EXPECT_EQ(engine.GetState(), CCallEngine::State::InSession);
  EXPECT_FALSE(timers.armed.count(2));
  EXPECT_TRUE(timers.IsArmed(3, 200));
  EXPECT_EQ(view.caption, "Conference session with Bob");
  EXPECT_EQ(view.confStarts, std::vector<std::string>{"Bob"});
  EXPECT_EQ(view.country, "Country: United States");
  EXPECT_TRUE(view.chatEnabled);
  EXPECT_EQ(view.historyOpened, (std::vector<std::pair<uint32_t, uint32_t>>{{kAlice, kBob}}));
  EXPECT_EQ(view.panes, std::vector<std::string>{"call"});
  EXPECT_EQ(engine.Session()->startTime, timers.now);
  EXPECT_EQ(engine.Session()->ownBandwidth, 4u);
  EXPECT_EQ(engine.Session()->ownVideoPort, 1976);

  // The listening side offers its media first; this side answers.
  PeerData offer(Block(1), 2400, 1976, 1977);
  Deliver(c, offer.record);
  // The whole log is compared, so the order counts too: the streams are set up first and the mutes
  // follow.
  EXPECT_EQ(media.log, (std::vector<std::string>{"video-send", "audio-send", "video-receive", "audio-receive",
                                                 "capture-mute 0", "playback-mute 1"}));
  ASSERT_EQ(transport.SentTypes(c).back(), MSG_PEER_DATA);
  // Index 2 is the third record on this channel, after the hello and the acknowledgement.
  const auto& answer = transport.Sent<MSG_PEER_DATA_RECORD>(c, 2);
  EXPECT_EQ(answer.audioRate, 2400u);
  EXPECT_EQ(answer.ports, 1976u | (1977u << 16));
  EXPECT_EQ(answer.subtype, 2u);
  ASSERT_EQ(answer.dataLength, 28u);
  // Bandwidth 4, processing 1, preference 2, phase 2; sends and wants
  // everything; the camera's 176 x 144.
  const uint8_t expected[28] = {4, 1, 2, 2, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                1, 0, 0, 0, 0xB0, 0, 0x90, 0, 0, 0, 0, 0};
  // After four single bytes each media flag takes four bytes, beginning at offsets 4, 8, 12 and
  // 16. Width and height follow at 20 and 22 with the low byte first, so 0xB0, 0 is 176 and 0x90,
  // 0 is 144.
  EXPECT_EQ(std::vector<uint8_t>(answer.data, answer.data + 28), std::vector<uint8_t>(expected, expected + 28));
}

TEST_F(CallEngineTest, ListeningSideRunsTheHandshakeStepByStep) {
  ASSERT_EQ(Start(0), 1);
  EXPECT_EQ(transport.listens, 1);
  EXPECT_EQ(transport.listenPort, 1972);
  // Listening has a limit from the start, unlike an outgoing call, where the limit begins once the
  // connection stands.
  EXPECT_TRUE(timers.IsArmed(2, 30000));
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Listening);

  const CallChannel a = transport.Accept(kBobAddress);
  // Cleared so that a timer armed by the accepted connection would show up.
  timers.armed.clear();
  EXPECT_EQ(Deliver(a, Bare(MSG_ACCEPTED)), 1);
  EXPECT_TRUE(timers.armed.empty()) << "an accepted connection is provisional";
  EXPECT_TRUE(transport.SentTypes(a).empty());

  // The hello names the expected peer, which makes the provisional connection the call's. Hello
  // and start go out together, without waiting for another record.
  Deliver(a, Hello(kBob));
  EXPECT_EQ(engine.Connection(), a);
  EXPECT_EQ(transport.SentTypes(a), (std::vector<uint32_t>{MSG_CALL_HELLO, MSG_CALL_START}));
  EXPECT_EQ(transport.Sent<MSG_CALL_HELLO_RECORD>(a, 0).userId, kAlice);
  EXPECT_TRUE(timers.IsArmed(2, 30000));
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Handshake);
  EXPECT_TRUE(transport.listening) << "the listener lives until the call ends";

  Deliver(a, Bare(MSG_CALL_START_ACK));
  EXPECT_EQ(engine.GetState(), CCallEngine::State::InSession);
  EXPECT_FALSE(timers.armed.count(2));
  // The acknowledgement opens the session, and this side at once sends its media block as the
  // offer.
  ASSERT_EQ(transport.SentTypes(a),
            (std::vector<uint32_t>{MSG_CALL_HELLO, MSG_CALL_START, MSG_PEER_DATA}));
  const auto& offer = transport.Sent<MSG_PEER_DATA_RECORD>(a, 2);
  ASSERT_EQ(offer.dataLength, 28u);
  EXPECT_EQ(offer.data[3], 1) << "phase 1";

  PeerData answer(Block(2), 2400, 1976, 1977);
  Deliver(a, answer.record);
  // The listening side sets up its streams when the answer comes, not when it sends the offer.
  EXPECT_EQ(media.videoSend.size(), 1u);
  EXPECT_EQ(transport.SentTypes(a).size(), 3u) << "an answer is not answered";

  engine.HangUp();
  EXPECT_FALSE(transport.listening);
  ExpectIdleAfterEnd();
}

// Each entry brings the engine to one point where it waits for the peer, and then the limit's
// timer fires. The entries share one engine, so each depends on the previous one having left it
// idle.
TEST_F(CallEngineTest, EveryHandshakeWaitEndsAfterThirtySeconds) {
  const std::vector<std::pair<const char*, std::function<void()>>> waits = {
      {"listening, nobody connects", [&] { Start(0); }},
      {"listening, a silent connection", [&] { RunListening(kAccepted); }},
      {"listening, start sent", [&] { RunListening(kStartSent); }},
      {"connecting, connected", [&] { RunConnecting(kConnected); }},
      {"connecting, hello received", [&] { RunConnecting(kHelloReceived); }},
  };
  for (const auto& [name, reach] : waits) {
    SCOPED_TRACE(name);
    // The fake collects message boxes over the whole test; without this the second round would
    // find two.
    view.boxes.clear();
    reach();
    ASSERT_TRUE(timers.IsArmed(2, 30000));
    EXPECT_TRUE(engine.OnTimer(2));
    EXPECT_EQ(view.boxes, std::vector<std::string>{"There was no answer from the remote party."});
    ExpectIdleAfterEnd();
  }
}

// The first attempt and five retries make six connects; the sixth failure ends the call.
TEST_F(CallEngineTest, FiveRetriesEveryFiveSecondsThenFailure) {
  ASSERT_EQ(Start(kBobAddress), 1);
  for (int failure = 1; failure <= 5; ++failure) {
    // Each retry opens a new channel, so the latest one has to be read again in each round.
    const CallChannel c = transport.lastConnect;
    Deliver(c, ConnectError());
    EXPECT_TRUE(transport.channels[c].detached);
    ASSERT_TRUE(timers.IsArmed(1, 5000)) << failure;
    EXPECT_EQ(engine.GetState(), CCallEngine::State::Connecting);
    // Timer 1 is meant to fire once: the engine has to disarm it and connect anew.
    engine.OnTimer(1);
    EXPECT_FALSE(timers.armed.count(1));
    EXPECT_EQ(transport.connects, failure + 1);
  }
  Deliver(transport.lastConnect, ConnectError());
  EXPECT_EQ(transport.connects, 6);
  EXPECT_EQ(view.boxes, std::vector<std::string>{"Unable to establish connection with the remote computer."});
  ExpectIdleAfterEnd();
}

// A start that fails at once returns 0, shows one box and leaves the engine as after an ended
// call. The calls are audio-only so that the idle check also proves that this mark is taken back.
TEST_F(CallEngineTest, ConnectionThatCannotBeMadeOrListenerThatCannotOpen) {
  struct Case {
    const char* name;
    uint32_t address;
    bool failConnect;
    CallListenResult listen;
    const char* text;
  };
  const Case cases[] = {
      {"connection not made", kBobAddress, true, CallListenResult::Opened,
       "Could not start session due to the lack of system resources."},
      {"listener not created", 0, false, CallListenResult::CreateFailed,
       "Could not start session due to the lack of system resources."},
      {"listener not opened", 0, false, CallListenResult::OpenFailed,
       "Could not start session due to the failure to create listening socket."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.boxes.clear();
    transport.failConnect = c.failConnect;
    transport.listenResult = c.listen;
    EXPECT_EQ(Start(c.address, CALL_AUDIO_ONLY), 0);
    EXPECT_EQ(view.boxes, std::vector<std::string>{c.text});
    ExpectIdleAfterEnd();
  }
}

TEST_F(CallEngineTest, SecondConnectionDuringTheCallIsToldOfTheCollision) {
  // The outgoing call comes first to get its channel; the last check compares it with the
  // listening call's one, so that the two calls are known to have used different channels.
  const CallChannel c = RunConnecting(kStarted);
  // A stray listener of ours cannot exist while connecting; listen instead.
  engine.HangUp();
  const CallChannel a = RunListening(kAcknowledged);
  // The listener stays open during the call, which is why a second connection can arrive at all.
  const CallChannel late = transport.Accept(Ip(10, 0, 0, 9));
  Deliver(late, Bare(MSG_ACCEPTED));
  ASSERT_EQ(transport.SentTypes(late), std::vector<uint32_t>{MSG_CLOSE_TEXT});
  EXPECT_STREQ(transport.Sent<MSG_CLOSE_TEXT_RECORD>(late, 0).text,
               "Network collision. Other party closed connection");
  // A graceful close, since an abort could discard the text that was just sent.
  EXPECT_TRUE(transport.channels[late].closed);
  EXPECT_FALSE(transport.channels[late].aborted);
  EXPECT_FALSE(transport.channels[late].detached) << "let go of at its MSG_CLOSED";
  EXPECT_EQ(engine.GetState(), CCallEngine::State::InSession);
  EXPECT_EQ(engine.Connection(), a);

  // The end of the refused connection must not be taken for the end of the call, so the state
  // stays and no box appears.
  Deliver(late, Bare(MSG_CLOSED));
  EXPECT_TRUE(transport.channels[late].detached);
  EXPECT_EQ(engine.GetState(), CCallEngine::State::InSession);
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_NE(c, a);
}

// An accepted connection belongs to the call only after its hello names the expected user. Until
// then neither its records nor its end may change the call.
TEST_F(CallEngineTest, ListenerAdoptsOnlyTheConnectionThatNamesThePeer) {
  ASSERT_EQ(Start(0), 1);
  // A stranger that never speaks, one that names someone else, then the peer.
  const CallChannel silent = transport.Accept(Ip(10, 0, 0, 7));
  const CallChannel impostor = transport.Accept(Ip(10, 0, 0, 8));
  const CallChannel peer = transport.Accept(kBobAddress);
  for (CallChannel ch : {silent, impostor, peer}) Deliver(ch, Bare(MSG_ACCEPTED));

  // A wrong name gets an abort without any text, and listening goes on. On an outgoing connection
  // the same hello ends the call.
  Deliver(impostor, Hello(99));
  EXPECT_TRUE(transport.channels[impostor].aborted);
  EXPECT_TRUE(transport.channels[impostor].detached);
  EXPECT_TRUE(transport.SentTypes(impostor).empty());
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Listening);
  EXPECT_TRUE(timers.IsArmed(2, 30000)) << "the listening limit stands";
  EXPECT_TRUE(view.boxes.empty());

  // Records of a connection not yet identified are not the call's.
  Deliver(silent, CloseText("bye"));
  Deliver(silent, Bare(MSG_CALL_START_ACK));
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Listening);
  EXPECT_TRUE(view.boxes.empty());

  Deliver(peer, Hello(kBob));
  EXPECT_EQ(engine.Connection(), peer);
  EXPECT_EQ(transport.SentTypes(peer), (std::vector<uint32_t>{MSG_CALL_HELLO, MSG_CALL_START}));
  // Once the peer is found, the others still waiting are told of the collision and closed.
  ASSERT_EQ(transport.SentTypes(silent), std::vector<uint32_t>{MSG_CLOSE_TEXT});
  EXPECT_STREQ(transport.Sent<MSG_CLOSE_TEXT_RECORD>(silent, 0).text,
               "Network collision. Other party closed connection");
  EXPECT_TRUE(transport.channels[silent].closed);

  Deliver(peer, Bare(MSG_CALL_START_ACK));
  EXPECT_EQ(engine.GetState(), CCallEngine::State::InSession);
}

// The limit keeps a crowd of silent connections from piling up: four wait, the fifth is refused at
// once with the collision text.
TEST_F(CallEngineTest, AtMostFourConnectionsWaitForTheirIdentification) {
  ASSERT_EQ(Start(0), 1);
  std::vector<CallChannel> channels;
  for (int i = 0; i < 5; ++i) {
    channels.push_back(transport.Accept(Ip(10, 0, 1, static_cast<uint8_t>(i + 1))));
    Deliver(channels.back(), Bare(MSG_ACCEPTED));
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(transport.SentTypes(channels[i]).empty()) << i;
  EXPECT_EQ(transport.SentTypes(channels[4]), std::vector<uint32_t>{MSG_CLOSE_TEXT});
  EXPECT_TRUE(transport.channels[channels[4]].closed);

  // A waiting one that goes away frees its place.
  Deliver(channels[0], Bare(MSG_CLOSED));
  EXPECT_TRUE(transport.channels[channels[0]].detached);
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Listening);
  const CallChannel next = transport.Accept(kBobAddress);
  Deliver(next, Bare(MSG_ACCEPTED));
  EXPECT_TRUE(transport.SentTypes(next).empty());
  Deliver(next, Hello(kBob));
  EXPECT_EQ(engine.Connection(), next);
  // Connections 1 to 3 were still waiting when the peer identified itself, so they are refused
  // now. Number 0 had left already and number 4 was refused before.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(transport.SentTypes(channels[i]), std::vector<uint32_t>{MSG_CLOSE_TEXT});
}

// Who becomes the call while this side listens: ids are public, so with the
// address the invitation announced, a connection from it wins; a peer's
// identification from elsewhere is held and taken only after the grace.
TEST_F(CallEngineTest, ListenerPrefersTheAnnouncedAddress) {
  const uint32_t kOther = Ip(203, 0, 113, 9);
  const uint32_t kThird = Ip(203, 0, 113, 10);
  // One thing that happens to the connection from a given address. Addresses tell the connections
  // apart, so a case can have one connection from each.
  struct Event {
    enum Kind { kHello, kClosed, kGraceOver } kind;
    uint32_t from;  // the connection's address; a new one is accepted first
  };
  struct Case {
    const char* name;
    uint32_t announced;
    std::vector<Event> events;
    uint32_t callFrom;  // 0: still listening
    std::vector<uint32_t> refused;
    bool held;  // the grace runs at the end
    // Parts of the expected trace lines in their order, one entry for each line; a short entry
    // such as "held" is enough where another case has the full text.
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {"the announced address first", kBobAddress, {{Event::kHello, kBobAddress}}, kBobAddress, {}, false, {}},
      {"another address is held",
       kBobAddress,
       {{Event::kHello, kOther}},
       0,
       {},
       true,
       {"call: identification of user 57 from 203.0.113.9 held: the invitation announced 10.0.0.2"}},
      {"the announced address wins over the held one",
       kBobAddress,
       {{Event::kHello, kOther}, {Event::kHello, kBobAddress}},
       kBobAddress,
       {kOther},
       false,
       {"held", "call: the connection from the announced 10.0.0.2 wins over the one held from 203.0.113.9"}},
      {"after the grace the held one is the call",
       kBobAddress,
       {{Event::kHello, kOther}, {Event::kGraceOver, 0}},
       kOther,
       {},
       false,
       {"held",
        "call: nothing came from the announced 10.0.0.2 within 2000 ms: the connection from 203.0.113.9 is "
        "taken"}},
      {"a second one from elsewhere is refused while one is held",
       kBobAddress,
       {{Event::kHello, kOther}, {Event::kHello, kThird}, {Event::kGraceOver, 0}},
       kOther,
       {kThird},
       false,
       {"held",
        "call: identification of user 57 from 203.0.113.10 refused: one from another address than 10.0.0.2 is "
        "held already",
        "taken"}},
      {"a held connection that goes ends its grace",
       kBobAddress,
       {{Event::kHello, kOther}, {Event::kClosed, kOther}, {Event::kGraceOver, 0}},
       0,
       {},
       false,
       {"held"}},
      {"without an announced address the first one wins", 0, {{Event::kHello, kOther}}, kOther, {}, false, {}},
      {"an unusable announced address counts as none",
       Ip(255, 255, 255, 255),
       {{Event::kHello, kOther}},
       kOther,
       {},
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the call that the previous case left running. The traces are emptied after it, so that
    // nothing the ending writes counts for the new case.
    engine.HangUp();
    environment.traces.clear();
    // The connect address is 0, so the engine listens; the fifth value is the address that the
    // invitation announced.
    ASSERT_EQ(engine.OnStartCall(CALL_START_INFO{kBob, CALL_AUDIO_VIDEO, 0, 0, c.announced}), 1);
    std::map<uint32_t, CallChannel> connections;
    for (const Event& e : c.events) {
      if (e.kind == Event::kGraceOver) {
        // Timer 4 is the grace for a held connection. It is also fired in the case whose held
        // connection has closed, where it must find nothing to take.
        engine.OnTimer(4);
        continue;
      }
      // A later event from the same address meets the connection that exists already; this is how
      // the held one can be closed.
      if (!connections.count(e.from)) {
        connections[e.from] = transport.Accept(e.from);
        Deliver(connections[e.from], Bare(MSG_ACCEPTED));
      }
      if (e.kind == Event::kHello) {
        Deliver(connections[e.from], Hello(kBob));
      } else {
        Deliver(connections[e.from], Bare(MSG_CLOSED));
      }
    }
    if (c.callFrom) {
      ASSERT_NE(engine.Connection(), 0u);
      EXPECT_EQ(transport.channels[engine.Connection()].address, c.callFrom);
      // The chosen connection gets hello and start just once, whether it was taken at its hello or
      // after the grace.
      EXPECT_EQ(transport.SentTypes(engine.Connection()), (std::vector<uint32_t>{MSG_CALL_HELLO, MSG_CALL_START}));
      EXPECT_EQ(engine.GetState(), CCallEngine::State::Handshake);
    } else {
      EXPECT_EQ(engine.Connection(), 0u);
      EXPECT_EQ(engine.GetState(), CCallEngine::State::Listening);
    }
    for (const auto& [from, channel] : connections) {
      const bool refused = std::count(c.refused.begin(), c.refused.end(), from) != 0;
      if (from == c.callFrom) continue;
      // Of the others, a refused one was closed with the collision text. A held one was neither
      // closed nor sent anything, so its side cannot tell yet that it is waiting.
      EXPECT_EQ(transport.channels[channel].closed, refused) << FormatNetworkAddress(from);
      EXPECT_EQ(transport.SentTypes(channel), refused ? std::vector<uint32_t>{MSG_CLOSE_TEXT} : std::vector<uint32_t>{})
          << FormatNetworkAddress(from);
    }
    // The grace is armed exactly while a connection is held: when that one wins, loses or closes,
    // the timer has to be gone.
    EXPECT_EQ(timers.IsArmed(4, 2000), c.held);
    EXPECT_TRUE(timers.IsArmed(2, 30000)) << "the listening or handshake limit stands";
    // The count has to match before the loop, which reads the traces by the index of the expected
    // parts.
    ASSERT_EQ(environment.traces.size(), c.logged.size());
    for (size_t i = 0; i < c.logged.size(); ++i) {
      EXPECT_NE(environment.traces[i].find(c.logged[i]), std::string::npos) << environment.traces[i];
    }
    EXPECT_TRUE(view.boxes.empty());
  }
  // An ending forgets the held connection and its grace.
  engine.HangUp();
  // One more start, now to end the call while a connection is held. That connection is not the
  // call's yet, so the ending has to let go of it separately.
  ASSERT_EQ(engine.OnStartCall(CALL_START_INFO{kBob, CALL_AUDIO_VIDEO, 0, 0, kBobAddress}), 1);
  const CallChannel held = transport.Accept(kOther);
  Deliver(held, Bare(MSG_ACCEPTED));
  Deliver(held, Hello(kBob));
  engine.HangUp();
  EXPECT_TRUE(transport.channels[held].aborted);
  EXPECT_TRUE(transport.channels[held].detached);
  // A grace timer left armed could fire during the next call.
  EXPECT_FALSE(timers.armed.count(4));
}

TEST_F(CallEngineTest, HelloFromAnotherUserOnTheOutgoingConnectionEndsTheCall) {
  const CallChannel c = RunConnecting(kConnected);
  // There is no other connection to wait for here, so a hello from the wrong user ends the call as
  // a lost connection, and the abort tells that user nothing.
  Deliver(c, Hello(99));
  EXPECT_TRUE(transport.channels[c].aborted);
  EXPECT_TRUE(transport.channels[c].detached);
  EXPECT_EQ(view.boxes, std::vector<std::string>{"Connection with the remote computer was lost."});
  ExpectIdleAfterEnd();
}

// Each handshake record works at one step and is ignored before and after it. Otherwise a peer
// could skip its identification, or open the session twice.
TEST_F(CallEngineTest, HandshakeRecordsCountOnlyAtTheirStep) {
  const CallChannel c = RunConnecting(kConnected);
  // Out of step: start before hello, an acknowledgement on the connecting
  // side, media before the session.
  Deliver(c, Bare(MSG_CALL_START));
  Deliver(c, Bare(MSG_CALL_START_ACK));
  PeerData early(Block(1), 2400, 1976, 1977);
  Deliver(c, early.record);
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Handshake);
  EXPECT_TRUE(media.log.empty());
  // Still the own hello alone: neither an acknowledgement nor a media answer went out.
  EXPECT_EQ(transport.SentTypes(c), std::vector<uint32_t>{MSG_CALL_HELLO});

  Deliver(c, Hello(kBob));
  Deliver(c, Bare(MSG_CALL_START));
  // Repeats change nothing.
  Deliver(c, Bare(MSG_CONNECTED));
  Deliver(c, Hello(kBob));
  // The user was checked at the first hello, so even a wrong name does no harm to the running
  // session.
  Deliver(c, Hello(99));
  Deliver(c, Bare(MSG_CALL_START));
  EXPECT_EQ(engine.GetState(), CCallEngine::State::InSession);
  EXPECT_EQ(transport.SentTypes(c), (std::vector<uint32_t>{MSG_CALL_HELLO, MSG_CALL_START_ACK}));
  // These counters rise when a session opens, so a second opening would show as 2.
  EXPECT_EQ(view.historyOpened.size(), 1u);
  EXPECT_EQ(view.confStarts.size(), 1u);
  EXPECT_EQ(view.panes.size(), 1u);
  EXPECT_EQ(media.peerVersions.size(), 1u);

  // The listening side: a repeated acknowledgement.
  engine.HangUp();
  const CallChannel a = RunListening(kAcknowledged);
  const size_t sent = transport.SentTypes(a).size();
  Deliver(a, Bare(MSG_CALL_START_ACK));
  Deliver(a, Hello(kBob));
  EXPECT_EQ(transport.SentTypes(a).size(), sent);
  // Two calls ran in this test and each opened its history once.
  EXPECT_EQ(view.historyOpened.size(), 2u);
}

TEST_F(CallEngineTest, MediaBlockOfAnotherSizeIsIgnored) {
  const CallChannel c = RunConnecting(kStarted);
  // Nothing, one byte less and one byte more than the 28 bytes of an encoded block.
  for (size_t size : {0u, 27u, 29u}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> raw(size, 0);
    // Offset 3 is the phase. Marked as an offer, the block would be answered if it were accepted,
    // so the missing answer proves the refusal.
    if (size > 3) raw[3] = 1;  // phase 1
    PeerData data(raw);
    Deliver(c, data.record);
    EXPECT_TRUE(media.log.empty());
    // The two records are the hello and the acknowledgement of the handshake.
    EXPECT_EQ(transport.SentTypes(c).size(), 2u) << "not answered";
  }
}

// Each side takes the smaller of both values, so the two come to the same result without another
// exchange. For own 4 and 2 against the peer's 1 and 0 that is 1 and 0.
TEST_F(CallEngineTest, BothSidesAgreeOnTheSmallerClassAndPreference) {
  struct Case {
    int ownBandwidth, ownPreference, peerBandwidth, peerPreference, bandwidth, preference;
  };
  const Case cases[] = {
      {4, 2, 1, 0, 1, 0},
      {0, 2, 4, 1, 0, 1},
      {2, 1, 2, 1, 2, 1},
      {9, 7, 200, 200, 4, 2},  // own values out of range are clamped first
      {-3, -1, 3, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.ownBandwidth << "/" << k.ownPreference << " vs " << k.peerBandwidth
                                    << "/" << k.peerPreference);
    // Written before the call starts, because the own values are read from the profile for the
    // session.
    environment.profile.WriteInt("VideoOptions", "Bandwidth", k.ownBandwidth);
    environment.profile.WriteInt("VideoOptions", "CompressionQuality", k.ownPreference);
    const CallChannel c = RunConnecting(kStarted);
    // Removes what the previous call's end logged, so that index 0 below is this call's stream.
    media.Clear();
    PeerData offer(Block(1, static_cast<uint8_t>(k.peerBandwidth), static_cast<uint8_t>(k.peerPreference)), 2400,
                   1976, 1977);
    Deliver(c, offer.record);
    ASSERT_EQ(media.videoSend.size(), 1u);
    EXPECT_EQ(media.videoSend[0].bandwidth, k.bandwidth);
    EXPECT_EQ(media.videoSend[0].preference, k.preference);
    EXPECT_EQ(media.codecModeArgs, (std::vector<std::pair<int, int>>{{k.bandwidth, k.preference}}));
    // The fake builds its codec mode from both arguments: bandwidth 4 and preference 2 give 42.
    EXPECT_EQ(media.videoReceive[0].codecMode, k.bandwidth * 10 + k.preference);
    // The own block carries the own (clamped) values, not the agreed ones.
    const auto& answer = transport.Sent<MSG_PEER_DATA_RECORD>(c, 2);
    // Each side needs the other's own values to work out the same minimum. For own 9 and 7 the
    // block must hold at most 4 and 2.
    EXPECT_LE(answer.data[0], 4);
    EXPECT_LE(answer.data[2], 2);
    engine.HangUp();
  }
}

TEST_F(CallEngineTest, DirectAndRelayStreamsFollowTheTable) {
  transport.hosts["relay.example"] = 0xC0A80A05;  // 192.168.10.5 in host byte order
  environment.profile.WriteString("Firewall", "ReplicatedIP", "relay.example");
  environment.profile.WriteInt("Devices", "AudioAutoVolume", 1);
  environment.profile.WriteInt("AudioOptions", "SpeechDetector", 3);
  // This setting gives the 1200 expected for the audio that is sent, while the rate of the
  // received audio is the 3600 from the peer's block.
  environment.profile.WriteInt("AudioOptions", "Compression", 0);
  for (int relay = 0; relay <= 1; ++relay) {
    SCOPED_TRACE(relay ? "relay" : "direct");
    // The second round changes this one setting, so the differences below come from the relay
    // alone.
    environment.profile.WriteInt("Firewall", "UseReplicatedIP1", relay);
    const CallChannel a = RunListening(kAcknowledged);
    media.Clear();
    PeerData answer(Block(2), 3600, 5000, 5001);
    Deliver(a, answer.record);

    // Through the relay both directions use the relay's address; a direct call uses the peer's.
    const uint32_t address = relay ? 0xC0A80A05 : kBobAddress;
    ASSERT_EQ(media.videoSend.size(), 1u);
    const CALL_VIDEO_SEND_PARAMS& vs = media.videoSend[0];
    EXPECT_EQ(vs.mask, 0xFFu);
    EXPECT_EQ(vs.enable, 1);
    EXPECT_EQ(vs.camera, "Camera");
    EXPECT_EQ(vs.selfView, view.selfView);
    // A direct stream goes to the port from the peer's block. Through the relay video and audio
    // share port 1973 for sending and 1974 for receiving, and the relay ids tell them apart.
    EXPECT_EQ(vs.port, relay ? 1973 : 5000);
    EXPECT_EQ(vs.address, address);
    EXPECT_EQ(vs.replyWait, relay ? 0 : 1);
    // A stream's relay id is twice the sender's user id, plus 1 for audio. Alice, 12, sends 24 and
    // 25 and receives bob's 114 and 115, so what one side sends is what the other asks for.
    EXPECT_EQ(vs.relayId, relay ? 2 * kAlice : 0u);

    const CALL_AUDIO_SEND_PARAMS& as = media.audioSend[0];
    EXPECT_EQ(as.enable, 1);
    EXPECT_EQ(as.device, "Microphone");
    EXPECT_EQ(as.audioRate, 1200);
    EXPECT_EQ(as.replyWait, relay ? 0 : 1);
    EXPECT_EQ(as.port, relay ? 1973 : 5001);
    EXPECT_EQ(as.address, address);
    EXPECT_EQ(as.autoVolume, 1);
    EXPECT_EQ(as.speechDetector, 3);
    EXPECT_EQ(as.relayId, relay ? 2 * kAlice + 1 : 0u);

    const CALL_VIDEO_RECEIVE_PARAMS& vr = media.videoReceive[0];
    EXPECT_EQ(vr.enable, 1);
    EXPECT_EQ(vr.window, view.videoWindow);
    EXPECT_EQ(vr.replyWait, relay ? 0 : 1);
    EXPECT_EQ(vr.address, address);
    // The size of the received video comes from the peer's block, not from the own camera.
    EXPECT_EQ(vr.width, 160);
    EXPECT_EQ(vr.height, 120);
    EXPECT_EQ(vr.port, 1974);
    EXPECT_EQ(vr.relayId, relay ? 2 * kBob : 0u);

    const CALL_AUDIO_RECEIVE_PARAMS& ar = media.audioReceive[0];
    EXPECT_EQ(ar.enable, 1);
    EXPECT_EQ(ar.device, "Speakers");
    EXPECT_EQ(ar.audioRate, 3600);
    EXPECT_EQ(ar.replyWait, relay ? 0 : 1);
    EXPECT_EQ(ar.address, address);
    EXPECT_EQ(ar.port, 1974);
    EXPECT_EQ(ar.relayId, relay ? 2 * kBob + 1 : 0u);
    engine.HangUp();
  }
  // One entry for two calls: the direct call must not look the relay up.
  EXPECT_EQ(transport.resolved, std::vector<std::string>{"relay.example"});
}

TEST_F(CallEngineTest, OnlyAnOfferIsAnswered) {
  const CallChannel c = RunConnecting(kStarted);
  // The offer comes last, after two phases that must be applied without an answer.
  for (uint8_t phase : {2, 4, 1}) {
    SCOPED_TRACE(static_cast<int>(phase));
    // With the earlier records gone, an answer can be found at index 0.
    transport.ClearSent(c);
    media.Clear();
    PeerData data(Block(phase), 2400, 1976, 1977);
    Deliver(c, data.record);
    EXPECT_EQ(media.videoSend.size(), 1u) << "applied";
    if (phase == 1) {
      ASSERT_EQ(transport.SentTypes(c), std::vector<uint32_t>{MSG_PEER_DATA});
      // The answer carries phase 2, which the other side does not answer in turn, so the exchange
      // ends here.
      EXPECT_EQ(transport.Sent<MSG_PEER_DATA_RECORD>(c, 0).data[3], 2);
    } else {
      EXPECT_TRUE(transport.SentTypes(c).empty());
    }
  }
}

TEST_F(CallEngineTest, AudioOnlyCallCarriesAndEnablesNoVideo) {
  const CallChannel a = RunListening(kAcknowledged, CALL_AUDIO_ONLY);
  EXPECT_TRUE(engine.IsAudioOnly());
  // The block of an audio-only call clears both video flags and leaves the size at 0.
  const auto& offer = transport.Sent<MSG_PEER_DATA_RECORD>(a, 2);
  const uint8_t expected[28] = {4, 1, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(offer.data, offer.data + 28), std::vector<uint8_t>(expected, expected + 28));
  EXPECT_FALSE(view.zoomShown);

  // Even a peer that claims video gets none.
  PeerData answer(Block(2), 2400, 1976, 1977);
  // The block claims video in both directions with a valid size and port, so what stops the video
  // is the call's own type.
  Deliver(a, answer.record);
  EXPECT_EQ(media.videoSend[0].enable, 1) << "the self view keeps running";
  // Without a destination the camera feeds just the own picture.
  EXPECT_EQ(media.videoSend[0].address, 0u);
  EXPECT_EQ(media.videoReceive[0].enable, 0);
  EXPECT_EQ(media.audioSend[0].enable, 1);
  EXPECT_EQ(media.audioReceive[0].enable, 1);
  EXPECT_FALSE(view.zoomShown);
}

// Each case takes away one thing that sending video needs. The call itself is a video call, so the
// peer's video is still wanted.
TEST_F(CallEngineTest, NoCameraOrNoCaptureSizeSendsNoVideo) {
  struct Case {
    const char* name;
    std::string camera;
    int mailRecord;
    bool captureSize;
  };
  const Case cases[] = {{"no camera", "", 0, true},
                        {"recording video mail", "Camera", 2, true},
                        {"no capture size", "Camera", 0, false}};
  for (const Case& k : cases) {
    // The three fields are set anew in each round; otherwise the missing camera of the first case
    // would spoil the second.
    SCOPED_TRACE(k.name);
    media.camera = k.camera;
    media.mailRecordState = k.mailRecord;
    media.captureSizeOk = k.captureSize;
    const CallChannel a = RunListening(kAcknowledged);
    const auto& offer = transport.Sent<MSG_PEER_DATA_RECORD>(a, 2);
    EXPECT_EQ(offer.data[4], 0) << "video send";
    EXPECT_EQ(offer.data[12], 1) << "video receive";
    // The four size bytes are joined, so one comparison shows that width and height are both 0.
    EXPECT_EQ(offer.data[20] | offer.data[21] | offer.data[22] | offer.data[23], 0) << "no size";
    engine.HangUp();
  }
}

// A bad value switches off just the stream that depends on it. Sizes from 1 to 2048 pass and 2049
// does not; 0xFFFF is refused as a negative number; a missing port stops what would be sent to it.
TEST_F(CallEngineTest, PeerBlockEnablesOnlyValidStreams) {
  struct Case {
    const char* name;
    uint16_t width, height;
    uint32_t audioRate;
    uint16_t videoPort, audioPort;
    bool sendVideo, sendAudio, receiveVideo, receiveAudio;
  };
  const Case cases[] = {
      {"valid", 2048, 1, 1200, 1976, 1977, true, true, true, true},
      {"no width", 0, 120, 2400, 1976, 1977, true, true, false, true},
      {"too high", 160, 2049, 2400, 1976, 1977, true, true, false, true},
      {"negative", 0xFFFF, 120, 2400, 1976, 1977, true, true, false, true},
      {"odd audio rate", 160, 120, 8000, 1976, 1977, true, true, true, false},
      {"no video port", 160, 120, 2400, 0, 1977, false, true, true, true},
      {"no audio port", 160, 120, 2400, 1976, 0, true, false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const CallChannel c = RunConnecting(kStarted);
    media.Clear();
    // An answer, so that the engine applies the block without sending one of its own.
    MEDIA_PARAMS block = Block(2);
    block.width = k.width;
    block.height = k.height;
    PeerData data(block, k.audioRate, k.videoPort, k.audioPort);
    Deliver(c, data.record);
    ASSERT_EQ(media.videoSend.size(), 1u);
    // The enable flag stays set for the own picture, so the address is what shows whether video
    // goes to the peer.
    EXPECT_EQ(media.videoSend[0].address != 0, k.sendVideo);
    EXPECT_EQ(media.audioSend[0].enable, k.sendAudio ? 1 : 0);
    EXPECT_EQ(media.videoReceive[0].enable, k.receiveVideo ? 1 : 0);
    EXPECT_EQ(media.audioReceive[0].enable, k.receiveAudio ? 1 : 0);
    engine.HangUp();
  }
}

TEST_F(CallEngineTest, OnlyConnectableAddressesAreTried) {
  struct Case {
    uint32_t address;
    uint32_t port;
    bool connects;
  };
  const Case cases[] = {
      {Ip(127, 0, 0, 1), 1972, true},   {Ip(10, 1, 2, 3), 65535, true},  {Ip(223, 255, 255, 254), 1, true},
      {Ip(0, 1, 2, 3), 1972, false},    {Ip(255, 255, 255, 255), 1972, false},
      {Ip(224, 0, 0, 1), 1972, false},  {Ip(239, 255, 255, 255), 1972, false},
      {Ip(10, 1, 2, 3), 0, false},      {Ip(10, 1, 2, 3), 65536, false},
  };
  for (const Case& k : cases) {
    // The port is kept in 32 bits up to this check; cut to 16 bits, 65536 would become 0.
    SCOPED_TRACE(FormatNetworkAddress(k.address) + ":" + std::to_string(k.port));
    view.boxes.clear();
    // The fake counts connects over the whole test, so each case compares with the count before
    // it.
    const int connects = transport.connects;
    EXPECT_EQ(Start(k.address, CALL_AUDIO_VIDEO, k.port), k.connects ? 1 : 0);
    EXPECT_EQ(transport.connects, connects + (k.connects ? 1 : 0));
    if (k.connects) {
      EXPECT_EQ(transport.channels[transport.lastConnect].port, k.port);
      engine.HangUp();
    } else {
      // A refused address ends the start with the same text as the last failed retry, but at once.
      EXPECT_EQ(view.boxes, std::vector<std::string>{"Unable to establish connection with the remote computer."});
      EXPECT_FALSE(timers.armed.count(1)) << "no retry";
    }
    ExpectIdleAfterEnd();
  }
}

// The call was started with bob's address, but the streams follow the address that the connection
// itself reports. The mismatch goes into the trace.
TEST_F(CallEngineTest, AnnouncedAddressIsNotTheMediaDestination) {
  const CallChannel c = RunConnecting(kStarted);
  transport.channels[c].address = Ip(10, 9, 9, 9);  // what the connection reports
  PeerData offer(Block(1), 2400, 1976, 1977);
  Deliver(c, offer.record);
  EXPECT_EQ(media.videoSend[0].address, Ip(10, 9, 9, 9));
  EXPECT_EQ(media.audioReceive[0].address, Ip(10, 9, 9, 9));
  EXPECT_FALSE(environment.traces.empty());
}

TEST_F(CallEngineTest, UnresolvedRelayLeavesTheStreamsAndTellsTheUser) {
  // No host name is written to the profile, so the default one is looked up; the fake transport
  // does not know it, and the lookup fails.
  environment.profile.WriteInt("Firewall", "UseReplicatedIP1", 1);
  const CallChannel c = RunConnecting(kStarted);
  PeerData offer(Block(1), 2400, 1976, 1977);
  Deliver(c, offer.record);
  EXPECT_EQ(transport.resolved, std::vector<std::string>{"replicator.tarvo.invalid"});
  // The streams are left alone rather than set up directly, which would go round the relay that
  // the user chose.
  EXPECT_TRUE(media.log.empty());
  EXPECT_EQ(view.errors, std::vector<std::string>{"Could not resolve media relay host name."});
  // The failure concerns the media alone: the session stays open, and the text goes to the error
  // line instead of a box.
  EXPECT_EQ(engine.GetState(), CCallEngine::State::InSession);
  EXPECT_TRUE(view.boxes.empty());
}

TEST_F(CallEngineTest, CallClockCountsHoursMinutesAndSeconds) {
  // 3723 seconds are 1 hour (3600), 2 minutes (120) and 3 seconds.
  EXPECT_EQ(FormatCallClock(3723), "Time on Call: 01:02:03");
  EXPECT_EQ(FormatCallClock(0), "Time on Call: 00:00:00");
  EXPECT_EQ(FormatCallClock(59), "Time on Call: 00:00:59");
  // The hours do not wrap after a day and may take more than two digits: 360000 / 3600 is 100.
  EXPECT_EQ(FormatCallClock(360000), "Time on Call: 100:00:00");

  RunConnecting(kStarted);
  // The clock shows the time since the session's start, so moving the fake time forward is enough;
  // how often the timer fired does not matter.
  timers.now += 3723;
  EXPECT_TRUE(engine.OnTimer(3));
  EXPECT_EQ(view.clock, "Time on Call: 01:02:03");
  EXPECT_EQ(view.indicatorResets, 1);
  // The engine answers false for a timer that is not one of its own.
  EXPECT_FALSE(engine.OnTimer(5));

  engine.SetMedia(nullptr);
  view.clock.clear();
  engine.OnTimer(3);
  EXPECT_EQ(view.clock, "") << "only with a media helper";
}

// Four endings one after the other: by the user, by the close box, by the peer's text and by a
// dropped connection. They differ in what the peer is told and in what the user sees.
TEST_F(CallEngineTest, HangUpFormsAndWhatThePeerIsTold) {
  // The user's Hang up: close text, graceful close.
  CallChannel c = RunConnecting(kStarted);
  engine.HangUpByUser();
  ASSERT_EQ(transport.SentTypes(c).back(), MSG_CLOSE_TEXT);
  EXPECT_STREQ(transport.Sent<MSG_CLOSE_TEXT_RECORD>(c, 2).text, "Other party closed the session.");
  EXPECT_TRUE(transport.channels[c].closed);
  EXPECT_TRUE(transport.channels[c].detached);
  EXPECT_TRUE(view.boxes.empty());
  // The end stops the streams by changing single fields chosen by the mask: video sending loses
  // its destination, and audio receiving is switched off.
  EXPECT_EQ(media.videoSend.back().mask, 0x40u);
  EXPECT_EQ(media.videoSend.back().address, 0u);
  EXPECT_EQ(media.audioReceive.back().mask, 0x01u);
  EXPECT_EQ(media.audioReceive.back().enable, 0);
  // The flag says whether the history is to be dropped. Bob is a contact, so his is kept.
  EXPECT_EQ(view.historyReleased, (std::vector<std::pair<CallHistory, bool>>{{0x501, false}}));
  ExpectIdleAfterEnd();

  // The close box: abort, no text; a peer who is no contact loses its history.
  master.contacts.erase(kBob);
  c = RunConnecting(kStarted);
  engine.HangUp();
  // The last record is still the acknowledgement of the handshake, so no close text was sent.
  EXPECT_EQ(transport.SentTypes(c).back(), MSG_CALL_START_ACK);
  EXPECT_TRUE(transport.channels[c].aborted);
  EXPECT_EQ(view.historyReleased.back(), (std::pair<CallHistory, bool>{0x502, true}));
  EXPECT_EQ(view.confStarts.back(), "Unknown User");
  EXPECT_EQ(view.country, "Country: Unknown Location");
  EXPECT_EQ(view.panes.back(), "idle");

  // The peer's close text, then its connection's end.
  c = RunConnecting(kStarted);
  Deliver(c, CloseText("Other party closed the session."));
  EXPECT_EQ(view.boxes, std::vector<std::string>{"Other party closed the session."});
  ExpectIdleAfterEnd();
  // The connection's own end arrives after the call is over; were it taken, the user would see a
  // second box.
  EXPECT_EQ(Deliver(c, Bare(MSG_CLOSED)), 0) << "let go of: nothing more is taken";
  EXPECT_EQ(transport.takesAfterDetach, 0);

  // The connection dropped.
  view.boxes.clear();
  c = RunConnecting(kStarted);
  Deliver(c, Bare(MSG_CLOSED));
  EXPECT_EQ(view.boxes, std::vector<std::string>{"Connection with the remote computer was lost."});
  ExpectIdleAfterEnd();
}

// After letting go of a channel the engine must not fetch from it again, even when a late
// notification names it. The fake counts each such fetch.
TEST_F(CallEngineTest, NoRecordIsTakenFromAConnectionLetGoOf) {
  ASSERT_EQ(Start(kBobAddress), 1);
  const CallChannel c = transport.lastConnect;
  Deliver(c, ConnectError());
  ASSERT_TRUE(transport.channels[c].detached);
  EXPECT_EQ(Deliver(c, Bare(MSG_CLOSED)), 0);
  EXPECT_EQ(Deliver(c, Bare(MSG_CONNECTED)), 0);
  EXPECT_EQ(transport.takesAfterDetach, 0);
  // The late records change nothing about the call, which is waiting for its first retry.
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Connecting);

  // A connection accepted after the call ended is aborted and let go of.
  engine.HangUp();
  // No call exists any more, so this connection is dropped without a text.
  const CallChannel late = transport.Accept(kBobAddress);
  Deliver(late, Bare(MSG_ACCEPTED));
  EXPECT_TRUE(transport.channels[late].aborted);
  EXPECT_TRUE(transport.channels[late].detached);
  EXPECT_EQ(Deliver(late, Hello(kBob)), 0);
  EXPECT_EQ(transport.takesAfterDetach, 0);
}

TEST_F(CallEngineTest, NewStartEndsTheRunningCallFirstAndOtherTypesDoNothing) {
  // Types 2 and 0 start no call: they return 0 before a connection, a listener or a word to the
  // master.
  EXPECT_EQ(Start(kBobAddress, 2), 0);
  EXPECT_EQ(Start(0, 0), 0);
  EXPECT_EQ(transport.connects + transport.listens, 0);
  EXPECT_TRUE(master.log.empty());

  const CallChannel old = RunConnecting(kStarted);
  // The peer is another one, so that the log and the session show which call they belong to.
  ASSERT_EQ(Start(0, CALL_AUDIO_ONLY, 0, 77), 1);
  EXPECT_STREQ(transport.Sent<MSG_CLOSE_TEXT_RECORD>(old, 2).text, "Other party closed the session.");
  EXPECT_TRUE(transport.channels[old].closed);
  EXPECT_TRUE(engine.IsAudioOnly()) << "the new call's type survives the old call's end";
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Listening);
  EXPECT_EQ(engine.Session()->peerId, 77u);
  // The master has to hear that the old call ended before it hears of the new one; the other way
  // round it would take the user for free during the new call.
  EXPECT_EQ(master.log, (std::vector<std::string>{"busy 1 57", "busy 0 1", "busy 1 77"}));
}

// A peer that floods key-frame requests gets one key frame a second; the
// request that came too soon is carried out by the call clock afterwards.
TEST_F(CallEngineTest, AFloodOfKeyFrameRequestsMakesOneASecond) {
  const CallChannel c = RunConnecting(kStarted);
  MSG_CALL_SIGNAL_RECORD signal{};
  signal.type = MSG_CALL_SIGNAL;
  // The record was zeroed, so its value is 0, the request for a key frame. The first is carried
  // out at once, and the other 499 leave one request waiting.
  for (int i = 0; i < 500; ++i) Deliver(c, signal);
  EXPECT_EQ(media.keyFrames, std::vector<int>{0});
  // One millisecond short of the second, so the clock's tick may not release the waiting request
  // yet.
  timers.steadyMs += 999;
  engine.OnTimer(kTimerCallClock);
  EXPECT_EQ(media.keyFrames.size(), 1u);
  timers.steadyMs += 1;
  engine.OnTimer(kTimerCallClock);
  // A second tick right after the release finds nothing waiting, so the flood makes two key frames
  // and not three.
  engine.OnTimer(kTimerCallClock);
  EXPECT_EQ(media.keyFrames, (std::vector<int>{0, 0}));
  // Other codes ask the helper for nothing and pass as they are.
  signal.value = 7;
  Deliver(c, signal);
  EXPECT_EQ(media.keyFrames, (std::vector<int>{0, 0, 7}));
}

TEST_F(CallEngineTest, KeyFrameSignalsBothWays) {
  const CallChannel c = RunConnecting(kStarted);
  MSG_CALL_SIGNAL_RECORD signal{};
  signal.type = MSG_CALL_SIGNAL;
  signal.value = 0;
  Deliver(c, signal);
  EXPECT_EQ(media.keyFrames, std::vector<int>{0});

  // Code 1 sends nothing to the peer and code 0 does, so the third record after hello and
  // acknowledgement is the one for code 0.
  engine.OnProtocolSignal(1);
  engine.OnProtocolSignal(0);
  ASSERT_EQ(transport.SentTypes(c).back(), MSG_CALL_SIGNAL);
  EXPECT_EQ(transport.Sent<MSG_CALL_SIGNAL_RECORD>(c, 2).value, 0u);
  EXPECT_EQ(transport.SentTypes(c).size(), 3u);
}

TEST_F(CallEngineTest, DestroyEndsTheCallWithoutTexts) {
  const CallChannel c = RunConnecting(kStarted);
  // A mark that an ordinary ending would replace with the idle caption. While the window is being
  // destroyed its texts must be left alone.
  view.caption = "kept";
  engine.OnDestroy();
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Idle);
  EXPECT_TRUE(transport.channels[c].aborted);
  EXPECT_EQ(view.caption, "kept");
  EXPECT_TRUE(view.boxes.empty());
  // The master still has to learn that the call is over, and the streams still have to stop,
  // although nothing is shown.
  EXPECT_EQ(master.log.back(), "busy 0 1");
  EXPECT_EQ(media.videoSend.back().mask, 0x40u);
}

// An online contact is invited directly. Otherwise the dialog opens and its choice, 33 here, is
// invited instead. The log's second number is the call type: 1 with video, 4 for audio only.
TEST_F(CallEngineTest, CallButtonInvitesOrHangsUp) {
  struct Case {
    const char* name;
    uint32_t selected, status;
    bool typeOk, audioOnly;
    uint32_t dialogChoice;
    std::vector<std::string> invites;
    bool dialogShown, windowShown;
  };
  const Case cases[] = {
      {"online contact", kBob, 8, true, false, 0, {"invite 57 1"}, false, true},
      {"online contact, audio only", kBob, 8, true, true, 0, {"invite 57 4"}, false, true},
      {"offline contact", kBob, 0, true, false, 33, {"invite 33 1"}, true, false},
      {"nobody selected", 0, 0, true, true, 33, {"invite 33 4"}, true, false},
      {"dialog cancelled", 0, 0, true, false, 0, {}, true, false},
      {"call type cancelled", kBob, 8, false, false, 0, {}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The fakes keep their records from case to case, so what the checks look at is emptied first.
    master.log.clear();
    view.dialogPreselected.clear();
    view.windowShown = false;
    view.selected = k.selected;
    view.selectedStatus = k.status;
    view.callTypeOk = k.typeOk;
    view.chooseAudioOnly = k.audioOnly;
    view.dialogChoice = k.dialogChoice;
    engine.OnCallButton();
    EXPECT_EQ(master.log, k.invites);
    EXPECT_EQ(!view.dialogPreselected.empty(), k.dialogShown);
    EXPECT_EQ(view.windowShown, k.windowShown);
    // Without an invitation the type was not settled, so the mark is checked just for the cases
    // that sent one.
    if (!k.invites.empty()) {
      EXPECT_EQ(engine.IsAudioOnly(), k.audioOnly);
    }
  }
  // During a call the button hangs up.
  const CallChannel c = RunConnecting(kStarted);
  // The close is the graceful one, as with the user's own Hang up.
  engine.OnCallButton();
  EXPECT_TRUE(transport.channels[c].closed);
  EXPECT_EQ(engine.GetState(), CCallEngine::State::Idle);
}

}  // namespace
