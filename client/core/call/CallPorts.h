// The call engine's view of the world: the transport that carries the
// call-control records, the media helper, the timers and clock of the call
// view, the master window, the call view itself and the profile. The client
// binds them to its windows and libraries; tests bind them to fakes.
#pragma once

#include <cstdint>
#include <string>

#include "call/CallSession.h"
#include "model/ProfileStore.h"
#include "model/UserDetails.h"
#include "wire/Records.h"

// A transport channel's handle, as the transport's notification names it; 0 none.
using CallChannel = uintptr_t;
// A host window, opaque to the engine; 0 none.
using CallWindow = uintptr_t;

enum class CallListenResult { Opened, CreateFailed, OpenFailed };

// Connections and the listener of the call view. Every channel reports its
// records to the call view's window; the engine takes them one per notice.
class ICallTransport {
 public:
  virtual ~ICallTransport() = default;
  // A new outgoing connection to address (network byte order) and port,
  // started; 0 when it cannot be made or started.
  virtual CallChannel Connect(uint32_t address, uint16_t port) = 0;
  // Opens the listener on the port (0: the system chooses). Each accepted
  // connection reports MSG_ACCEPTED on its own channel.
  virtual CallListenResult Listen(uint16_t port) = 0;
  // Deletes the listener, if any.
  virtual void CloseListener() = 0;
  // The next record of the channel, freed by the caller with FreeRecord;
  // false when there is none or the channel is gone or let go of.
  virtual bool TakeRecord(CallChannel channel, RECORD_HEADER*& record) = 0;
  virtual bool SendRecord(CallChannel channel, const RECORD_HEADER& record) = 0;
  // Graceful close: queued records go out first.
  virtual void Close(CallChannel channel) = 0;
  virtual void Abort(CallChannel channel) = 0;
  // The engine takes the connection as its own (owner-attached flag set).
  virtual void Attach(CallChannel channel) = 0;
  // The engine lets go: no record of the channel is taken any more.
  virtual void Detach(CallChannel channel) = 0;
  // The peer's IPv4 address in network byte order (an accepted connection's
  // remote address).
  virtual uint32_t GetPeerAddress(CallChannel channel) = 0;
  virtual bool IsOutgoing(CallChannel channel) = 0;
  // The first IPv4 address of a host name, in host byte order.
  virtual bool ResolveHost(const std::string& name, uint32_t& hostOrderAddress) = 0;
};

// Stream parameter blocks as the media helper's setters take them; the mask
// names the fields given (bits as the helper defines them).
struct CALL_VIDEO_SEND_PARAMS {
  uint32_t mask = 0;
  int enable = 0;
  std::string camera;
  CallWindow selfView = 0;
  int preference = 0;
  int bandwidth = 0;
  uint16_t port = 0;
  uint32_t address = 0;
  int replyWait = 0;
  uint32_t relayId = 0;
};

struct CALL_VIDEO_RECEIVE_PARAMS {
  uint32_t mask = 0;
  int enable = 0;
  CallWindow window = 0;
  int codecMode = 0;
  int replyWait = 0;
  uint32_t address = 0;
  int width = 0;
  int height = 0;
  uint16_t port = 0;
  uint32_t relayId = 0;
};

struct CALL_AUDIO_SEND_PARAMS {
  uint32_t mask = 0;
  int enable = 0;
  std::string device;
  int audioRate = 0;
  int replyWait = 0;
  uint16_t port = 0;
  uint32_t address = 0;
  int autoVolume = 0;
  int speechDetector = 0;
  uint32_t relayId = 0;
};

struct CALL_AUDIO_RECEIVE_PARAMS {
  uint32_t mask = 0;
  int enable = 0;
  std::string device;
  int audioRate = 0;
  int replyWait = 0;
  uint32_t address = 0;
  uint16_t port = 0;
  uint32_t relayId = 0;
};

// The stream kind of the video-mail record stream.
constexpr int kStreamMailRecord = 5;

// The media helper's operations that the call uses, and the selected devices.
class ICallMedia {
 public:
  virtual ~ICallMedia() = default;
  virtual int GetStreamState(int kind) = 0;
  virtual bool GetCaptureSize(int& width, int& height) = 0;
  virtual void RequestKeyFrame(int code) = 0;
  virtual void SetCaptureMute(bool mute) = 0;
  virtual int GetCodecMode(int bandwidth, int preference) = 0;
  virtual void SetPlaybackMute(bool mute) = 0;
  virtual void SetVideoSendParams(const CALL_VIDEO_SEND_PARAMS& params) = 0;
  virtual void SetVideoReceiveParams(const CALL_VIDEO_RECEIVE_PARAMS& params) = 0;
  virtual void SetAudioSendParams(const CALL_AUDIO_SEND_PARAMS& params) = 0;
  virtual void SetAudioReceiveParams(const CALL_AUDIO_RECEIVE_PARAMS& params) = 0;
  virtual void SetPeerVersion(int version) = 0;
  virtual std::string CameraName() = 0;
  virtual std::string MicrophoneName() = 0;
  virtual std::string PlaybackDeviceName() = 0;
};

// The call view's timers (a timer armed again restarts), the wall clock and
// a steady clock.
class ICallTimers {
 public:
  virtual ~ICallTimers() = default;
  virtual void SetTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void KillTimer(unsigned id) = 0;
  virtual int64_t Now() = 0;       // seconds since 1970
  virtual int64_t SteadyMs() = 0;  // milliseconds since some start, never going back
};

// The master window's messages that the call sends.
class ICallMaster {
 public:
  virtual ~ICallMaster() = default;
  // On with the peer at a call's start; off with 1 at its end.
  virtual void SetBusy(bool on, uint32_t peer) = 0;
  // 0 call control, 1 video receive, 2 audio receive.
  virtual uint16_t GetPort(int which) = 0;
  // A copy of the contact's details; false when the user is no contact.
  virtual bool FindContact(uint32_t userId, USER_DETAILS& contact) = 0;
  // The user's open message window, or 0.
  virtual CallWindow FindMessageWindow(uint32_t userId) = 0;
  virtual void Invite(uint32_t peer, uint32_t callType) = 0;
};

// The call view's controls and the services it reaches for the call. The
// view reads the engine's own state (call, session, audio-only) when it needs it.
class ICallView {
 public:
  virtual ~ICallView() = default;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetCallButton(const std::string& text, int icon) = 0;
  virtual void SetClock(const std::string& text) = 0;
  virtual void SetCountry(const std::string& text) = 0;
  // Chat input, Send button and formatting buttons.
  virtual void EnableChat(bool enable) = 0;
  virtual void ShowZoomButton(bool show) = 0;
  virtual void UpdateZoomButton() = 0;
  virtual void UpdateVolumeControls() = 0;
  virtual void Layout() = 0;
  // idle: after a call; else at a session's start.
  virtual void ResetPanes(bool idle) = 0;
  virtual void ResetAudioIndicator() = 0;
  // The "Session Closed" box (exclamation icon, OK).
  virtual void ShowSessionClosed(const std::string& text) = 0;
  virtual void NotifyConfStart(const std::string& peerName) = 0;
  virtual void NotifyError(const std::string& text) = 0;
  // Copies an open message window's conversation and input, then closes it.
  virtual void TakeOverMessageWindow(CallWindow window) = 0;
  virtual CallHistory OpenHistoryWriter(uint32_t ownId, uint32_t peerId) = 0;
  virtual void ReleaseHistoryWriter(CallHistory history, bool deleteFiles) = 0;
  virtual CallWindow SelfViewWindow() = 0;  // the mirror window when shown, else 0
  virtual CallWindow ReceivedVideoWindow() = 0;
  virtual bool MicrophoneOn() = 0;
  virtual bool SpeakerOn() = 0;
  // Placing a call from the call view.
  virtual void SyncFormattingButtons() = 0;
  // The contact selected in the contact list (not a caption row, not the own
  // entry); false when none.
  virtual bool SelectedContact(uint32_t& userId, uint32_t& status) = 0;
  // The call type dialog; false when cancelled.
  virtual bool ChooseCallType(bool& audioOnly) = 0;
  // The Place a Call dialog; false when cancelled.
  virtual bool ChooseContact(uint32_t preselected, uint32_t& chosen) = 0;
  virtual void ShowCallWindow() = 0;
  virtual void HideCallWindow() = 0;
};

// The application profile and the log.
class ICallEnvironment {
 public:
  virtual ~ICallEnvironment() = default;
  virtual IProfileStore& Profile() = 0;
  virtual void Trace(const std::string& text) = 0;
};

struct CALL_PORTS {
  ICallTransport* transport;
  ICallMedia* media;  // may be null: no media helper
  ICallTimers* timers;
  ICallMaster* master;
  ICallView* view;
  ICallEnvironment* environment;
};

// Periods and the listening port, overridable for tests.
struct CALL_TIMINGS {
  unsigned connectRetryMs = 5000;
  unsigned noAnswerMs = 30000;
  unsigned clockMs = 200;
  // How long a listening call waits for the announced address after the
  // peer's identification came from another one (a router that changes
  // addresses), before it takes that connection.
  unsigned heldPeerGraceMs = 2000;
  uint16_t listenPort = kCallListenPort;
};

// Whether a camera / microphone can send: one is selected and the video-mail
// record stream is off.
bool CanSendVideo(ICallMedia* media);
bool CanSendAudio(ICallMedia* media);

// The call options of the profile (the devices through the media helper).
CALL_OPTIONS ReadCallOptions(IProfileStore& profile, ICallMedia* media);
