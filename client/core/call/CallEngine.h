// The engine of a one-to-one call, hosted by the call view: it connects to the
// peer or listens for it, runs the call-control handshake, agrees the media
// with the peer and configures the four media streams, keeps the call clock
// and ends the call from either side or on any failure. It talks only to its
// ports (CallPorts.h); everything runs on the thread of the call view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "call/CallPorts.h"
#include "call/CallSession.h"
#include "call/KeyFrameRequests.h"

class CCallEngine {
 public:
  enum class State { Idle, Connecting, Listening, Handshake, InSession };

  // Accepted connections that may wait for their identification at once.
  static constexpr size_t kMaxWaitingConnections = 4;

  explicit CCallEngine(const CALL_PORTS& ports, const CALL_TIMINGS& timings = CALL_TIMINGS());
  ~CCallEngine();
  CCallEngine(const CCallEngine&) = delete;
  CCallEngine& operator=(const CCallEngine&) = delete;

  void SetOwnUserId(uint32_t id) { m_ownId = id; }
  uint32_t OwnUserId() const { return m_ownId; }
  // The media helper comes and goes with the signed-in session.
  void SetMedia(ICallMedia* media) { m_media = media; }
  ICallMedia* Media() const { return m_media; }
  bool IsAudioOnly() const { return m_audioOnly; }
  void SetAudioOnly(bool audioOnly) { m_audioOnly = audioOnly; }

  State GetState() const;
  bool HasCall() const { return m_session != nullptr; }
  const CALL_SESSION* Session() const { return m_session.get(); }
  CALL_SESSION* Session() { return m_session.get(); }
  CallChannel Connection() const { return m_call; }

  // A start request: 1 when the call was started, 0 otherwise.
  int OnStartCall(const CALL_START_INFO& info);
  // A channel has a record: takes and handles one. 1 when one was taken.
  int OnChannelRecord(CallChannel channel);
  // True for the call's timers 1 to 3.
  bool OnTimer(unsigned id);
  // The protocol signal message: 0 asks the peer for a video key frame.
  void OnProtocolSignal(uintptr_t code);

  // The Call/Hang up command.
  void OnCallButton();
  void PlaceCall(uint32_t ownId, bool audioOnly);
  // Asks for the call type (and a contact when offline or none) and invites;
  // 1 when the user cancelled the call type.
  int ChooseAndInvite(bool offline, uint32_t peer);

  // Local teardown; nothing without a call.
  void HangUp();
  // The user's Hang up: the peer is told.
  void HangUpByUser();
  void CloseWithText(const std::string& text);
  // The call view's window goes: the call ends without any text.
  void OnDestroy();

  void SendMediaParams(int phase);
  void ApplyMediaParams(const MSG_PEER_DATA_RECORD& record);

 private:
  // Handshake steps of the call connection.
  enum class Step { None, Connecting, Listening, AwaitHello, AwaitStart, AwaitAck, Started };

  bool Connect();
  bool Listen();
  void StartSession();
  void HandleRecord(CallChannel channel, const RECORD_HEADER& record);
  void OnAccepted(CallChannel channel);
  void OnHello(CallChannel channel, const MSG_CALL_HELLO_RECORD& hello);
  // A waiting connection identified as the peer becomes the call.
  void Adopt(CallChannel channel, uint32_t peerVersion);
  // The held connection's grace is over: nothing came from the announced address.
  void OnHeldPeerGraceOver();
  void OnClosed(CallChannel channel);
  void OnConnectError(CallChannel channel, const MSG_ERROR_RECORD& error);

  void SendHello(CallChannel channel);
  void SendBare(CallChannel channel, uint32_t type);
  void SendCloseText(CallChannel channel, const char* text);
  // Sends the collision text and closes the newcomer gracefully; it is let
  // go of when its MSG_CLOSED arrives.
  void Refuse(CallChannel channel);
  void Release(CallChannel channel);
  void DropConnections();
  void ReleaseSession();
  void StreamsOff();
  void ConfigureStreams(bool relay, uint32_t relayAddress, int bandwidth, int preference);

  bool IsWaiting(CallChannel channel) const;
  void ForgetWaiting(CallChannel channel);
  bool IsRefused(CallChannel channel) const;

  ICallTransport& m_transport;
  ICallMedia* m_media;
  ICallTimers& m_timers;
  ICallMaster& m_master;
  ICallView& m_view;
  ICallEnvironment& m_environment;
  CALL_TIMINGS m_timings;
  CKeyFrameRequests m_keyFrames;  // the peer's, at most one a second

  uint32_t m_ownId = 0;
  bool m_audioOnly = false;
  std::unique_ptr<CALL_SESSION> m_session;
  Step m_step = Step::None;
  CallChannel m_call = 0;
  bool m_listening = false;
  // While listening: the address the invitation announced (network byte
  // order, 0 none), whose connection is preferred.
  uint32_t m_announced = 0;
  // A connection that named the peer from another address, held for the
  // grace (at most one; 0 none), and the version its hello gave.
  CallChannel m_held = 0;
  uint32_t m_heldVersion = 0;
  std::vector<CallChannel> m_waiting;  // accepted, not yet identified
  std::vector<CallChannel> m_refused;  // told of the collision, closing
  std::unordered_set<CallChannel> m_released;
};
