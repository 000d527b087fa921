/*
 * Runs one call at a time as a state machine on m_step: a caller goes through Connecting,
 * AwaitHello and AwaitStart to Started, a listener through Listening and AwaitAck. Records enter
 * by OnChannelRecord and ticks by OnTimer, and both either advance the step or end the call. Once
 * started, the two sides exchange media blocks, from which ConfigureStreams sets up the helper.
 * m_session exists from OnStartCall until ReleaseSession, and m_call is the channel of the call.
 * Other channels are tracked as waiting, held or refused, and released ones are ignored from then
 * on.
 */
#include "call/CallEngine.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "model/Lookup.h"
#include "wire/RecordCodec.h"

namespace {

// Media-helper change masks.
constexpr uint32_t kMaskAll = 0xFF;
constexpr uint32_t kMaskEnable = 0x01;
constexpr uint32_t kMaskVideoSendAddress = 0x40;

// The format must hold exactly one %s. The argument is not read as a format, so a percent sign in
// a user's name is copied as it is. Results longer than 511 characters are cut.
std::string Printf(const char* format, const std::string& argument) {
  char text[512];
  std::snprintf(text, sizeof(text), format, argument.c_str());
  return text;
}

}  // namespace

// Needs a media helper, a named camera and a kStreamMailRecord stream in state 0.
bool CanSendVideo(ICallMedia* media) {
  return media && !media->CameraName().empty() && media->GetStreamState(kStreamMailRecord) == 0;
}

bool CanSendAudio(ICallMedia* media) {
  return media && !media->MicrophoneName().empty() && media->GetStreamState(kStreamMailRecord) == 0;
}

// Reads the saved wishes and joins the two send wishes with what the devices allow. With no
// microphone, for example, audioSend is off even when the profile says 1, while receiving follows
// the profile alone.
CALL_OPTIONS ReadCallOptions(IProfileStore& profile, ICallMedia* media) {
  CALL_OPTIONS options{};
  options.audioRate = AudioRateFromCompression(profile.GetInt("AudioOptions", "Compression", 1));
  options.videoSend = profile.GetInt("Conference", "VideoSend", 1) != 0 && CanSendVideo(media);
  options.audioSend = profile.GetInt("Conference", "AudioSend", 1) != 0 && CanSendAudio(media);
  options.videoReceive = profile.GetInt("Conference", "VideoRecv", 1) != 0;
  options.audioReceive = profile.GetInt("Conference", "AudioRecv", 1) != 0;
  // Both index the encoder's preset table.
  options.bandwidth = static_cast<uint32_t>(std::clamp(profile.GetInt("VideoOptions", "Bandwidth", 1), 0, 4));
  options.preference =
      static_cast<uint32_t>(std::clamp(profile.GetInt("VideoOptions", "CompressionQuality", 1), 0, 2));
  options.processing = static_cast<uint32_t>(profile.GetInt("VideoOptions", "Processing", 1));
  options.autoVolume = profile.GetInt("Devices", "AudioAutoVolume", 0) != 0;
  options.speechDetector = static_cast<uint32_t>(profile.GetInt("AudioOptions", "SpeechDetector", 2));
  return options;
}

CCallEngine::CCallEngine(const CALL_PORTS& ports, const CALL_TIMINGS& timings)
    : m_transport(*ports.transport),
      m_media(ports.media),
      m_timers(*ports.timers),
      m_master(*ports.master),
      m_view(*ports.view),
      m_environment(*ports.environment),
      m_timings(timings) {}

CCallEngine::~CCallEngine() = default;

// The steps between an open connection and the started session, AwaitHello, AwaitStart and
// AwaitAck, all show as Handshake.
CCallEngine::State CCallEngine::GetState() const {
  if (!m_session) return State::Idle;
  switch (m_step) {
    case Step::Connecting: return State::Connecting;
    case Step::Listening: return State::Listening;
    case Step::Started: return State::InSession;
    default: return State::Handshake;
  }
}

// ---------------------------------------------------------------------------
// Starting

int CCallEngine::OnStartCall(const CALL_START_INFO& info) {
  // The type is checked before anything is touched, so a start with an unknown type leaves a
  // running call as it is. The result is 1 when connecting or listening has begun, otherwise 0.
  bool audioOnly;
  if (info.callType == CALL_AUDIO_VIDEO) {
    audioOnly = false;
  } else if (info.callType == CALL_AUDIO_ONLY) {
    audioOnly = true;
  } else {
    return 0;
  }
  // Ending the old call clears the flag; the new call's type holds.
  if (m_session) HangUpByUser();
  m_audioOnly = audioOnly;

  m_master.SetBusy(true, info.peerId);
  m_session.reset(new (std::nothrow) CALL_SESSION{});
  if (!m_session) {
    // Cleaned up by hand: HangUp returns at once when there is no session and would leave the busy
    // mark set.
    m_view.ShowSessionClosed(kTextNoResources);
    m_audioOnly = false;
    m_master.SetBusy(false, 1);
    return 0;
  }
  m_view.UpdateZoomButton();
  m_session->peerId = info.peerId;
  m_session->peerAddress = info.peerAddress;
  m_session->peerPort = static_cast<uint16_t>(info.peerPort);
  // Kept just when this side listens and the address is usable; 0 means that callers from every
  // address are treated alike.
  m_announced = info.peerAddress == 0 && IsUsableNetworkOrderAddress(info.announcedAddress) ? info.announcedAddress : 0;

  bool started;
  if (info.peerAddress != 0) {
    // A peer address means that this side connects, and 0 means that it listens. A target that
    // fails the check ends the call before a connection is tried.
    if (!IsConnectableTarget(info.peerAddress, info.peerPort)) {
      m_environment.Trace("call: refused to connect to " + FormatNetworkAddress(info.peerAddress) + ":" +
                          std::to_string(info.peerPort));
      CloseWithText(kTextUnableToConnect);
      return 0;
    }
    started = Connect();
  } else {
    started = Listen();
  }
  // Connect and Listen have ended the session themselves by now, so m_session must not be used
  // here, and the idle caption they left must not be replaced.
  if (!started) return 0;
  m_view.SetCaption(kCaptionCalling);
  m_view.SetCallButton(kButtonHangUp, kIconHangUp);
  return 1;
}

// Success means just that the attempt is under way; the outcome arrives later as MSG_CONNECTED or
// MSG_ERROR. The retry timer calls this again for the same session.
bool CCallEngine::Connect() {
  const CallChannel channel = m_transport.Connect(m_session->peerAddress, m_session->peerPort);
  if (!channel) {
    CloseWithText(kTextNoResources);
    return false;
  }
  m_call = channel;
  m_step = Step::Connecting;
  return true;
}

bool CCallEngine::Listen() {
  switch (m_transport.Listen(m_timings.listenPort)) {
    case CallListenResult::Opened:
      m_listening = true;
      m_step = Step::Listening;
      // One limit covers both the wait for a connection and the wait for its hello. It runs on
      // until Adopt starts a new one.
      m_timers.SetTimer(kTimerNoAnswer, m_timings.noAnswerMs);
      return true;
    case CallListenResult::OpenFailed:
      CloseWithText(kTextListenFailed);
      return false;
    case CallListenResult::CreateFailed:
      // Leads to the no-resources text below the switch.
      break;
  }
  CloseWithText(kTextNoResources);
  return false;
}

// Both sides come here when the handshake is complete, the caller on MSG_CALL_START and the
// listener on MSG_CALL_START_ACK. It sets up the view and fills the session's own media settings,
// so it has to run before media blocks are sent or applied.
void CCallEngine::StartSession() {
  CALL_SESSION& session = *m_session;
  session.started = true;
  m_step = Step::Started;
  m_view.ResetPanes(false);
  m_view.ShowZoomButton(!m_audioOnly);

  USER_DETAILS contact;
  // A peer outside the contact list still gets a session, under kUnknownUser, without a message
  // window to take over and with an unknown location.
  const bool isContact = m_master.FindContact(session.peerId, contact);
  const std::string name = isContact ? contact.displayName : kUnknownUser;
  if (isContact) {
    if (const CallWindow window = m_master.FindMessageWindow(session.peerId)) m_view.TakeOverMessageWindow(window);
  }
  session.history = m_view.OpenHistoryWriter(m_ownId, session.peerId);

  m_view.SetCaption(Printf("Conference session with %s", name));
  m_view.NotifyConfStart(name);
  m_view.EnableChat(true);

  const char* country = isContact ? GetCountryName(contact.countryCode) : nullptr;
  m_view.SetCountry(country ? Printf("Country: %s", country) : std::string("Country: Unknown Location"));

  const CALL_OPTIONS options = ReadCallOptions(m_environment.Profile(), m_media);
  // The options are copied once per call. SendMediaParams and ConfigureStreams read these copies,
  // not the profile.
  session.ownAudioRate = options.audioRate;
  session.ownVideoSend = options.videoSend;
  session.ownAudioSend = options.audioSend;
  session.ownVideoReceive = options.videoReceive;
  session.ownAudioReceive = options.audioReceive;
  session.ownBandwidth = options.bandwidth;
  session.ownPreference = options.preference;
  session.ownProcessing = options.processing;
  session.ownVideoPort = m_master.GetPort(1);
  session.ownAudioPort = m_master.GetPort(2);
  session.autoVolume = options.autoVolume ? 1 : 0;
  session.speechDetector = options.speechDetector;

  m_view.UpdateVolumeControls();
  // Set before the clock timer starts, because each tick measures the elapsed time from it.
  session.startTime = m_timers.Now();
  m_keyFrames.Reset();
  m_view.Layout();
  m_timers.SetTimer(kTimerCallClock, m_timings.clockMs);
}

// ---------------------------------------------------------------------------
// Records

int CCallEngine::OnChannelRecord(CallChannel channel) {
  // A released channel may still have notices on their way; they are dropped here without being
  // taken.
  if (!channel || m_released.count(channel)) return 0;
  RECORD_HEADER* record = nullptr;
  if (!m_transport.TakeRecord(channel, record) || !record) return 0;
  HandleRecord(channel, *record);
  // The record belongs to this method and is freed once it is handled, so handlers must copy
  // whatever they want to keep, as OnHello does with the version of a held peer.
  FreeRecord(record);
  return 1;
}

// Handshake records count just in the step that waits for them, so a repeated or early one changes
// nothing. The record type decides which structure the header is cast to.
void CCallEngine::HandleRecord(CallChannel channel, const RECORD_HEADER& record) {
  const bool ours = m_call != 0 && channel == m_call;
  switch (record.type) {
    case MSG_CONNECTED:
      // The caller speaks first: it sends its hello and then waits for the listener's. The
      // no-answer limit starts here, not with the connection attempt.
      if (ours && m_step == Step::Connecting && m_transport.IsOutgoing(channel)) {
        m_transport.Attach(channel);
        m_step = Step::AwaitHello;
        SendHello(channel);
        m_timers.SetTimer(kTimerNoAnswer, m_timings.noAnswerMs);
      }
      break;
    case MSG_ACCEPTED:
      OnAccepted(channel);
      break;
    case MSG_CALL_HELLO:
      OnHello(channel, static_cast<const MSG_CALL_HELLO_RECORD&>(record));
      break;
    case MSG_CALL_START:
      if (ours && m_step == Step::AwaitStart) {
        m_timers.KillTimer(kTimerNoAnswer);
        // The acknowledgement lets the listener start its session too, after which it sends the
        // first media block.
        SendBare(channel, MSG_CALL_START_ACK);
        StartSession();
      }
      break;
    case MSG_CALL_START_ACK:
      if (ours && m_step == Step::AwaitAck) {
        m_timers.KillTimer(kTimerNoAnswer);
        // The session must be started first, since SendMediaParams reads the settings that
        // StartSession stores. The listener makes the offer and the caller answers it.
        StartSession();
        SendMediaParams(kPhaseOffer);
      }
      break;
    case MSG_PEER_DATA:
      if (ours && m_step == Step::Started) ApplyMediaParams(static_cast<const MSG_PEER_DATA_RECORD&>(record));
      break;
    case MSG_CLOSE_TEXT:
      if (ours) {
        const char* text = static_cast<const MSG_CLOSE_TEXT_RECORD&>(record).text;
        // A missing or empty text is replaced by the standard one, so the user still sees a
        // reason.
        CloseWithText(text && *text ? text : kTextPeerClosed);
      }
      break;
    case MSG_CALL_SIGNAL:
      if (ours && m_media) {
        // Code 0 asks for a key frame, at most one a second; the helper does
        // nothing for the other codes.
        const int code = static_cast<int>(static_cast<const MSG_CALL_SIGNAL_RECORD&>(record).value);
        if (code != 0 || m_keyFrames.Request(m_timers.SteadyMs())) m_media->RequestKeyFrame(code);
      }
      break;
    case MSG_CLOSED:
      OnClosed(channel);
      break;
    case MSG_ERROR:
      if (ours) OnConnectError(channel, static_cast<const MSG_ERROR_RECORD&>(record));
      break;
    default:
      break;
  }
}

void CCallEngine::OnAccepted(CallChannel channel) {
  // The channel is known already, so a repeated notice must neither list it twice nor refuse the
  // running call.
  if (IsWaiting(channel) || IsRefused(channel) || channel == m_call || channel == m_held) return;
  if (!m_session || !m_listening) {
    // Nobody waits for it: a late connection after the call ended.
    m_transport.Abort(channel);
    Release(channel);
    return;
  }
  // Once a peer is adopted the listener stays open, and later callers end here with the collision
  // text. A held channel has left m_waiting and does not count towards the limit.
  if (m_call || m_waiting.size() >= kMaxWaitingConnections) {
    Refuse(channel);
    return;
  }
  // Provisional until its hello names the expected peer; the listening
  // time limit stands meanwhile.
  m_transport.Attach(channel);
  m_waiting.push_back(channel);
}

// Serves both roles. While listening, a hello identifies one of the waiting connections; for the
// caller it is the listener's reply on m_call. A hello that fits neither case is ignored.
void CCallEngine::OnHello(CallChannel channel, const MSG_CALL_HELLO_RECORD& hello) {
  if (m_step == Step::Listening && IsWaiting(channel)) {
    // Taken off the list first, because Adopt refuses everything still in m_waiting and would
    // otherwise turn away the channel it adopts.
    ForgetWaiting(channel);
    const uint32_t address = m_transport.GetPeerAddress(channel);
    const std::string from = FormatNetworkAddress(address);
    if (hello.userId != m_session->peerId) {
      m_environment.Trace("call: identification of user " + std::to_string(hello.userId) + " from " + from +
                          " refused");
      // Just this connection goes. The listener and its time limit carry on, so the expected peer
      // can still get through.
      m_transport.Abort(channel);
      Release(channel);
      return;
    }
    // User ids are public: when the invitation gave the peer's address, a
    // connection from it wins over one from elsewhere, which gets the call
    // only when nothing came from that address within the grace.
    if (m_announced != 0 && address != m_announced) {
      const std::string announced = FormatNetworkAddress(m_announced);
      // One connection is held at a time, and the first one keeps the place.
      if (m_held) {
        m_environment.Trace("call: identification of user " + std::to_string(hello.userId) + " from " + from +
                            " refused: one from another address than " + announced + " is held already");
        Refuse(channel);
        return;
      }
      m_environment.Trace("call: identification of user " + std::to_string(hello.userId) + " from " + from +
                          " held: the invitation announced " + announced);
      // Say A was announced and a matching hello comes from B: B is held. If A identifies itself
      // within the grace, Adopt takes A and refuses B; if not, OnHeldPeerGraceOver takes B. The
      // version is stored as the hello is freed by then.
      m_held = channel;
      m_heldVersion = hello.version;
      m_timers.SetTimer(kTimerHeldPeer, m_timings.heldPeerGraceMs);
      return;
    }
    if (m_held) {
      m_environment.Trace("call: the connection from the announced " + from + " wins over the one held from " +
                          FormatNetworkAddress(m_transport.GetPeerAddress(m_held)));
    }
    Adopt(channel, hello.version);
    return;
  }
  // From here on this is the caller, who has sent its own hello and waits for the one in return.
  if (channel != m_call || m_step != Step::AwaitHello) return;
  m_timers.KillTimer(kTimerNoAnswer);
  if (hello.userId != m_session->peerId) {
    m_transport.Abort(channel);
    Release(channel);
    // Cleared before the close, so that DropConnections does not abort the same channel a second
    // time. Unlike a listener, the caller has no other connection to wait for, so the call ends.
    m_call = 0;
    CloseWithText(kTextConnectionLost);
    return;
  }
  m_session->peerVersion = hello.version;
  if (m_media) m_media->SetPeerVersion(static_cast<int>(hello.version));
  m_step = Step::AwaitStart;
  // Every handshake step gets the full time limit anew.
  m_timers.SetTimer(kTimerNoAnswer, m_timings.noAnswerMs);
}

// Makes an identified connection the call. The others are refused, the peer's version is handed to
// the media helper, and the handshake moves on to the wait for the acknowledgement.
void CCallEngine::Adopt(CallChannel channel, uint32_t peerVersion) {
  m_call = channel;
  // After the grace the adopted channel is the held one itself and must not be refused.
  if (m_held && m_held != channel) Refuse(m_held);
  m_held = 0;
  m_timers.KillTimer(kTimerHeldPeer);
  // Walks a copy, because ForgetWaiting erases from m_waiting inside the loop.
  for (const CallChannel other : std::vector<CallChannel>(m_waiting)) {
    ForgetWaiting(other);
    Refuse(other);
  }
  m_timers.KillTimer(kTimerNoAnswer);
  m_session->peerVersion = peerVersion;
  if (m_media) m_media->SetPeerVersion(static_cast<int>(peerVersion));
  // The hello must go before the start: the caller accepts MSG_CALL_START just in AwaitStart,
  // which it reaches through this hello.
  SendHello(channel);
  SendBare(channel, MSG_CALL_START);
  m_step = Step::AwaitAck;
  m_timers.SetTimer(kTimerNoAnswer, m_timings.noAnswerMs);
}

void CCallEngine::OnHeldPeerGraceOver() {
  // The call may have ended, been adopted or lost its held connection since the timer was set.
  if (!m_session || m_step != Step::Listening || !m_held) return;
  m_environment.Trace("call: nothing came from the announced " + FormatNetworkAddress(m_announced) + " within " +
                      std::to_string(m_timings.heldPeerGraceMs) + " ms: the connection from " +
                      FormatNetworkAddress(m_transport.GetPeerAddress(m_held)) + " is taken");
  Adopt(m_held, m_heldVersion);
}

void CCallEngine::OnClosed(CallChannel channel) {
  // The channel is closed already, so it is released and forgotten before CloseWithText, which
  // would otherwise abort it again.
  Release(channel);
  if (channel == m_call) {
    m_call = 0;
    CloseWithText(kTextConnectionLost);
    return;
  }
  // Losing the held connection puts the call back to plain listening under the limit that still
  // runs.
  if (channel == m_held) {
    m_held = 0;
    m_timers.KillTimer(kTimerHeldPeer);
  }
  ForgetWaiting(channel);
  m_refused.erase(std::remove(m_refused.begin(), m_refused.end(), channel), m_refused.end());
}

// Just error code 1 during the connection attempt is handled here.
void CCallEngine::OnConnectError(CallChannel channel, const MSG_ERROR_RECORD& error) {
  if (error.code != 1 || m_step != Step::Connecting) return;
  Release(channel);
  // With m_call at 0 and the step still Connecting, the retry timer knows that it may connect
  // again.
  m_call = 0;
  ++m_session->connectFailures;
  // For a limit of N, failures 1 to N-1 set the retry timer and failure N ends the call.
  if (m_session->connectFailures < kMaxConnectAttempts) {
    m_timers.SetTimer(kTimerConnectRetry, m_timings.connectRetryMs);
  } else {
    CloseWithText(kTextUnableToConnect);
  }
}

// ---------------------------------------------------------------------------
// Sending and letting go

void CCallEngine::SendHello(CallChannel channel) {
  MSG_CALL_HELLO_RECORD hello{};
  hello.type = MSG_CALL_HELLO;
  hello.version = kCallProtocolVersion;
  hello.userId = m_ownId;
  m_transport.SendRecord(channel, hello);
}

void CCallEngine::SendBare(CallChannel channel, uint32_t type) {
  const RECORD_HEADER record{type, 0};
  m_transport.SendRecord(channel, record);
}

void CCallEngine::SendCloseText(CallChannel channel, const char* text) {
  MSG_CLOSE_TEXT_RECORD record{};
  record.type = MSG_CLOSE_TEXT;
  record.text = const_cast<char*>(text);
  m_transport.SendRecord(channel, record);
}

// Tells the caller why before closing. A channel may come here straight from OnAccepted and is
// attached first for that reason. It stays in m_refused until its close is reported or the session
// ends.
void CCallEngine::Refuse(CallChannel channel) {
  m_transport.Attach(channel);
  SendCloseText(channel, kTextCollision);
  m_transport.Close(channel);
  m_refused.push_back(channel);
}

// Lets go of a channel without closing it; aborting or closing is up to the caller. Its id goes
// into m_released, which makes OnChannelRecord ignore later notices. A channel of 0 is skipped.
void CCallEngine::Release(CallChannel channel) {
  if (!channel) return;
  m_transport.Detach(channel);
  m_released.insert(channel);
}

bool CCallEngine::IsWaiting(CallChannel channel) const {
  return std::find(m_waiting.begin(), m_waiting.end(), channel) != m_waiting.end();
}

void CCallEngine::ForgetWaiting(CallChannel channel) {
  m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), channel), m_waiting.end());
}

bool CCallEngine::IsRefused(CallChannel channel) const {
  return std::find(m_refused.begin(), m_refused.end(), channel) != m_refused.end();
}

// Aborts the call, the held connection and the waiting ones. Release does not change m_waiting, so
// the list can be walked directly here.
void CCallEngine::DropConnections() {
  if (m_call) {
    m_transport.Abort(m_call);
    Release(m_call);
    m_call = 0;
  }
  if (m_held) {
    m_transport.Abort(m_held);
    Release(m_held);
    m_held = 0;
  }
  for (const CallChannel channel : m_waiting) {
    m_transport.Abort(channel);
    Release(channel);
  }
  m_waiting.clear();
  // Their close goes on without us.
  for (const CallChannel channel : m_refused) Release(channel);
  m_refused.clear();
}

// ---------------------------------------------------------------------------
// Ending

void CCallEngine::ReleaseSession() {
  // Needs a session, which HangUp and OnDestroy check. The timers go first, so that none of them
  // fires for a call that no longer exists.
  m_timers.KillTimer(kTimerConnectRetry);
  m_timers.KillTimer(kTimerNoAnswer);
  m_timers.KillTimer(kTimerCallClock);
  m_timers.KillTimer(kTimerHeldPeer);
  DropConnections();
  m_transport.CloseListener();
  m_listening = false;
  m_announced = 0;
  // The writer is handed back while the session still holds it and the peer's id. The flag is true
  // for a peer who is not in the contact list.
  if (m_session->history) {
    USER_DETAILS contact;
    const bool isContact = m_master.FindContact(m_session->peerId, contact);
    m_view.ReleaseHistoryWriter(m_session->history, !isContact);
  }
  m_session.reset();
  m_step = Step::None;
}

// Needs a media helper, which the callers check. Each mask marks a single field as changed, and
// the field keeps the default of its structure.
void CCallEngine::StreamsOff() {
  CALL_AUDIO_RECEIVE_PARAMS audioReceive;
  audioReceive.mask = kMaskEnable;
  m_media->SetAudioReceiveParams(audioReceive);
  CALL_VIDEO_RECEIVE_PARAMS videoReceive;
  videoReceive.mask = kMaskEnable;
  m_media->SetVideoReceiveParams(videoReceive);
  CALL_AUDIO_SEND_PARAMS audioSend;
  audioSend.mask = kMaskEnable;
  m_media->SetAudioSendParams(audioSend);
  // No destination: the camera keeps feeding the self view.
  CALL_VIDEO_SEND_PARAMS videoSend;
  videoSend.mask = kMaskVideoSendAddress;
  m_media->SetVideoSendParams(videoSend);
}

// Brings the engine and the window back to idle; without a session it does nothing, so a second
// call does no harm. The session is released before the caption, button and layout are updated, so
// GetState tells Idle by then.
void CCallEngine::HangUp() {
  if (!m_session) return;
  m_view.SetClock("");
  ReleaseSession();
  if (m_media) StreamsOff();
  m_view.SetCaption(kCaptionIdle);
  m_view.SetCallButton(kButtonCall, kIconCall);
  m_view.EnableChat(false);
  m_view.UpdateVolumeControls();
  m_view.Layout();
  m_view.ResetPanes(true);
  m_master.SetBusy(false, 1);
}

void CCallEngine::HangUpByUser() {
  if (m_call) {
    // The peer gets the reason and an orderly close. Clearing m_call afterwards keeps
    // DropConnections from aborting the channel whose close has just begun.
    SendCloseText(m_call, kTextPeerClosed);
    m_transport.Close(m_call);
    Release(m_call);
    m_call = 0;
  }
  HangUp();
  m_audioOnly = false;
}

// Ends the call from this side's point of view and tells the user why. The text is shown after
// HangUp has reset the panes.
void CCallEngine::CloseWithText(const std::string& text) {
  HangUp();
  m_view.ShowSessionClosed(text);
  m_audioOnly = false;
}

// The window is going, so the session and the streams are let go without the caption, button and
// layout updates of HangUp.
void CCallEngine::OnDestroy() {
  if (!m_session) return;
  ReleaseSession();
  if (m_media) {
    StreamsOff();
    m_master.SetBusy(false, 1);
  }
}

// ---------------------------------------------------------------------------
// Timers and commands

bool CCallEngine::OnTimer(unsigned id) {
  // The timers repeat, so the one-time ones are killed on their first tick, and before their
  // action, since the action may set a timer again: the held-peer case leads to Adopt, which
  // starts the no-answer limit. The result is false for ids that are not the engine's.
  switch (id) {
    case kTimerConnectRetry:
      m_timers.KillTimer(kTimerConnectRetry);
      // Retries just while the failed attempt is still the latest state; a call that ended
      // meanwhile stays ended.
      if (m_session && m_step == Step::Connecting && !m_call) Connect();
      return true;
    case kTimerNoAnswer:
      m_timers.KillTimer(kTimerNoAnswer);
      if (m_session) CloseWithText(kTextNoAnswer);
      return true;
    case kTimerHeldPeer:
      m_timers.KillTimer(kTimerHeldPeer);
      OnHeldPeerGraceOver();
      return true;
    case kTimerCallClock:
      if (m_session && m_media) {
        if (m_keyFrames.Due(m_timers.SteadyMs())) m_media->RequestKeyFrame(0);
        m_view.ResetAudioIndicator();
        const int64_t elapsed = m_timers.Now() - m_session->startTime;
        // A time earlier than the start counts as 0, because a negative difference cast to
        // unsigned would show as an enormous duration.
        m_view.SetClock(FormatCallClock(elapsed > 0 ? static_cast<uint64_t>(elapsed) : 0));
      }
      return true;
    default:
      return false;
  }
}

// Passes code 0 on to the peer, whose HandleRecord takes it as a request for a key frame. Other
// codes, and signals without a call, are dropped.
void CCallEngine::OnProtocolSignal(uintptr_t code) {
  if (code != 0 || !m_call) return;
  MSG_CALL_SIGNAL_RECORD signal{};
  signal.type = MSG_CALL_SIGNAL;
  signal.value = 0;
  m_transport.SendRecord(m_call, signal);
}

// Acts like a press of the call button, so it hangs up when a session exists. Otherwise the type
// the user chooses in ChooseAndInvite replaces audioOnly.
void CCallEngine::PlaceCall(uint32_t ownId, bool audioOnly) {
  m_ownId = ownId;
  m_audioOnly = audioOnly;
  OnCallButton();
}

void CCallEngine::OnCallButton() {
  m_view.SyncFormattingButtons();
  if (m_session) {
    HangUpByUser();
  } else {
    uint32_t peer = 0;
    uint32_t status = 0;
    // No selection counts as peer 0, which is treated like an offline contact and leads to the
    // contact chooser.
    if (!m_view.SelectedContact(peer, status)) peer = 0;
    const bool offline = peer == 0 || OnlineState(status) == STATUS_OFFLINE;
    // 1 means that the user backed out of choosing the call type; the call window is hidden and
    // the button updates are skipped.
    if (ChooseAndInvite(offline, peer) == 1) {
      m_view.HideCallWindow();
      return;
    }
  }
  m_view.ResetAudioIndicator();
  m_view.UpdateZoomButton();
}

// Asks for the type of call and, if need be, for the contact, then sends the invitation. No
// session is created here; that happens in OnStartCall. Backing out of the contact choice gives 0,
// not 1.
int CCallEngine::ChooseAndInvite(bool offline, uint32_t peer) {
  if (m_session) return 0;
  bool audioOnly = false;
  if (!m_view.ChooseCallType(audioOnly)) return 1;
  const uint32_t callType = audioOnly ? CALL_AUDIO_ONLY : CALL_AUDIO_VIDEO;
  if (offline || peer == 0) {
    uint32_t chosen = 0;
    if (!m_view.ChooseContact(peer, chosen)) return 0;
    // Set after the contact is chosen, so that a cancelled choice leaves the flag unchanged.
    m_audioOnly = audioOnly;
    m_master.Invite(chosen, callType);
    return 0;
  }
  m_view.ShowCallWindow();
  m_audioOnly = audioOnly;
  m_master.Invite(peer, callType);
  return 0;
}

// ---------------------------------------------------------------------------
// Media parameters

void CCallEngine::SendMediaParams(int phase) {
  m_view.ShowZoomButton(!m_audioOnly);
  // The zoom button is brought up to date even when there is no call to send to.
  if (!m_session || !m_call) return;
  const CALL_SESSION& session = *m_session;
  MEDIA_PARAMS params{};
  params.bandwidth = static_cast<uint8_t>(session.ownBandwidth);
  params.processing = static_cast<uint8_t>(session.ownProcessing);
  params.preference = static_cast<uint8_t>(session.ownPreference);
  params.phase = static_cast<uint8_t>(phase);
  // An audio-only call switches video off in the block in both directions, while the session keeps
  // the user's own settings.
  params.videoSend = !m_audioOnly && session.ownVideoSend;
  params.audioSend = session.ownAudioSend;
  params.videoReceive = !m_audioOnly && session.ownVideoReceive;
  params.audioReceive = session.ownAudioReceive;
  // The peer checks the picture size before showing video, so video is not offered when the helper
  // cannot tell its capture size.
  if (params.videoSend) {
    int width = 0;
    int height = 0;
    if (m_media && m_media->GetCaptureSize(width, height)) {
      params.width = static_cast<uint16_t>(width);
      params.height = static_cast<uint16_t>(height);
    } else {
      params.videoSend = 0;
    }
  }
  uint8_t block[kMediaParamsSize];
  EncodeMediaParams(params, block);

  MSG_PEER_DATA_RECORD record{};
  record.type = MSG_PEER_DATA;
  record.audioRate = session.ownAudioRate;
  // The video port fills the low 16 bits and the audio port the high 16: ports 5000 and 5002 give
  // 0x138A1388. ApplyMediaParams takes them apart the same way.
  record.ports = static_cast<uint32_t>(session.ownVideoPort) | (static_cast<uint32_t>(session.ownAudioPort) << 16);
  record.subtype = kPeerDataSubtype;
  record.dataLength = kMediaParamsSize;
  record.data = block;
  m_transport.SendRecord(m_call, record);
}

void CCallEngine::ApplyMediaParams(const MSG_PEER_DATA_RECORD& record) {
  m_view.ShowZoomButton(!m_audioOnly);
  MEDIA_PARAMS params;
  // A block that cannot be decoded changes neither the session nor the streams, and gets no
  // answer.
  if (!m_session || !DecodeMediaParams(record.data, record.dataLength, params)) return;
  CALL_SESSION& session = *m_session;
  // In an audio-only call the peer's video wishes are dropped, so ConfigureStreams neither sends
  // nor shows video whatever the peer asks for.
  session.peerVideoSend = m_audioOnly ? 0 : params.videoSend;
  session.peerAudioSend = params.audioSend;
  session.peerVideoReceive = m_audioOnly ? 0 : params.videoReceive;
  session.peerAudioReceive = params.audioReceive;
  session.peerPreference = params.preference;
  session.peerBandwidth = params.bandwidth;
  session.peerProcessing = params.processing;
  // Sides above 32767 turn negative here, for example 65535 into -1; ConfigureStreams checks both
  // sides before it enables the received video.
  session.peerWidth = static_cast<int16_t>(params.width);
  session.peerHeight = static_cast<int16_t>(params.height);
  session.peerAudioRate = record.audioRate;
  session.peerVideoPort = static_cast<uint16_t>(record.ports & 0xFFFF);
  session.peerAudioPort = static_cast<uint16_t>(record.ports >> 16);

  // Both sides take the lower of the two presets and so arrive at the same value: with 3 here and
  // 1 at the peer, both use 1.
  const int bandwidth = static_cast<int>(std::min(session.ownBandwidth, session.peerBandwidth));
  const int preference = static_cast<int>(std::min(session.ownPreference, session.peerPreference));

  const bool relay = m_environment.Profile().GetInt("Firewall", "UseReplicatedIP1", 0) != 0;
  uint32_t relayAddress = 0;
  if (relay) {
    const std::string host = m_environment.Profile().GetString("Firewall", "ReplicatedIP", kDefaultRelayHost);
    // The relay is resolved before a stream is touched, so a failure cannot leave some streams on
    // the relay and others direct. Returning here also skips the answer to an offer.
    if (!m_transport.ResolveHost(host, relayAddress) || !IsUsableHostOrderAddress(relayAddress)) {
      // The call stays up; its streams stay as they are.
      m_environment.Trace("call: relay host \"" + host + "\" did not resolve");
      m_view.NotifyError(kTextRelayUnresolved);
      return;
    }
  }
  if (m_media) {
    ConfigureStreams(relay, relayAddress, bandwidth, preference);
    m_media->SetCaptureMute(!m_view.MicrophoneOn());
    m_media->SetPlaybackMute(!m_view.SpeakerOn());
  }
  // Just an offer is answered, which ends the exchange after two blocks. Without the test, each
  // answer would call for another one.
  if (params.phase == kPhaseOffer) SendMediaParams(kPhaseAnswer);
}

// Turns the wishes of both sides into settings for the four streams. It needs a session, a call
// channel and a media helper; ApplyMediaParams has seen to them.
void CCallEngine::ConfigureStreams(bool relay, uint32_t relayAddress, int bandwidth, int preference) {
  const CALL_SESSION& session = *m_session;
  const uint32_t peerAddress = m_transport.GetPeerAddress(m_call);
  if (!relay && session.peerAddress != 0 && session.peerAddress != peerAddress) {
    m_environment.Trace("call: peer announced " + FormatNetworkAddress(session.peerAddress) + ", connection is from " +
                        FormatNetworkAddress(peerAddress));
  }
  // Without a relay, media goes to the address the connection really comes from. An announced
  // address that differs is traced above and not used.
  const uint32_t address = relay ? relayAddress : peerAddress;
  const int replyWait = relay ? 0 : 1;

  // What the peer's block allows: a destination port for each stream sent
  // directly, a picture size for the video shown, a known audio rate.
  const bool peerVideoPortOk = relay || session.peerVideoPort != 0;
  // Over a relay the fixed kRelaySendPort is used, so a peer port of 0 does not matter there.
  const bool peerAudioPortOk = relay || session.peerAudioPort != 0;
  const bool pictureOk = IsValidPictureSide(session.peerWidth) && IsValidPictureSide(session.peerHeight);
  const bool audioRateOk = IsValidAudioRate(session.peerAudioRate);

  // A stream runs when one side wants to send it and the other wants to receive it. If the peer
  // receives video but ownVideoSend is 0, no video is sent.
  const bool sendVideo = session.peerVideoReceive && session.ownVideoSend && peerVideoPortOk;
  const bool sendAudio = session.peerAudioReceive && session.ownAudioSend && peerAudioPortOk;
  const bool receiveVideo = session.peerVideoSend && session.ownVideoReceive;
  const bool receiveAudio = session.peerAudioSend && session.ownAudioReceive;
  // A bad picture size switches off the received video alone; the call and its other streams go
  // on.
  if (receiveVideo && !pictureOk) {
    m_environment.Trace("call: peer picture " + std::to_string(session.peerWidth) + "x" +
                        std::to_string(session.peerHeight) + " refused");
  }
  if (receiveAudio && !audioRateOk) {
    m_environment.Trace("call: peer audio rate " + std::to_string(session.peerAudioRate) + " refused");
  }

  CALL_VIDEO_SEND_PARAMS videoSend;
  videoSend.mask = kMaskAll;
  videoSend.enable = 1;  // the send graph also feeds the self view
  videoSend.camera = m_media->CameraName();
  videoSend.selfView = m_view.SelfViewWindow();
  videoSend.preference = preference;
  videoSend.bandwidth = bandwidth;
  videoSend.port = relay ? kRelaySendPort : session.peerVideoPort;
  // Video sending is switched off by the address of 0, because enable has to stay 1.
  videoSend.address = sendVideo ? address : 0;
  videoSend.replyWait = replyWait;
  // Each user has two relay ids, twice the user id for video and one more for audio: user 57 sends
  // as 114 and 115. The receiving side works out the same numbers from peerId below, so the two
  // ends match.
  videoSend.relayId = relay ? m_ownId * 2 : 0;
  m_media->SetVideoSendParams(videoSend);

  CALL_AUDIO_SEND_PARAMS audioSend;
  audioSend.mask = kMaskAll;
  audioSend.enable = sendAudio ? 1 : 0;
  audioSend.device = m_media->MicrophoneName();
  // The sender decides the audio rate: this stream uses our own rate, and the received one uses
  // the rate the peer announced.
  audioSend.audioRate = static_cast<int>(session.ownAudioRate);
  audioSend.replyWait = replyWait;
  audioSend.port = relay ? kRelaySendPort : session.peerAudioPort;
  audioSend.address = address;
  audioSend.autoVolume = session.autoVolume;
  audioSend.speechDetector = static_cast<int>(session.speechDetector);
  audioSend.relayId = relay ? m_ownId * 2 + 1 : 0;
  m_media->SetAudioSendParams(audioSend);

  CALL_VIDEO_RECEIVE_PARAMS videoReceive;
  videoReceive.mask = kMaskAll;
  videoReceive.enable = receiveVideo && pictureOk ? 1 : 0;
  videoReceive.window = m_view.ReceivedVideoWindow();
  videoReceive.codecMode = m_media->GetCodecMode(bandwidth, preference);
  videoReceive.replyWait = replyWait;
  videoReceive.address = address;
  videoReceive.width = session.peerWidth;
  videoReceive.height = session.peerHeight;
  videoReceive.port = kRelayReceivePort;
  videoReceive.relayId = relay ? session.peerId * 2 : 0;
  m_media->SetVideoReceiveParams(videoReceive);

  CALL_AUDIO_RECEIVE_PARAMS audioReceive;
  audioReceive.mask = kMaskAll;
  // An unknown rate from the peer mutes just the received audio; our own audio is still sent.
  audioReceive.enable = receiveAudio && audioRateOk ? 1 : 0;
  audioReceive.device = m_media->PlaybackDeviceName();
  audioReceive.audioRate = static_cast<int>(session.peerAudioRate);
  audioReceive.replyWait = replyWait;
  audioReceive.address = address;
  audioReceive.port = kRelayReceivePort;
  audioReceive.relayId = relay ? session.peerId * 2 + 1 : 0;
  m_media->SetAudioReceiveParams(audioReceive);
}
