// Fakes of the call engine's ports that record what the engine asks of them.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "call/CallEngine.h"
#include "wire/RecordCodec.h"

namespace calltest {

// Records made by the codec go back through FreeRecord, not delete.
struct RecordDeleter {
  void operator()(RECORD_HEADER* record) const { FreeRecord(record); }
};
using RecordPtr = std::unique_ptr<RECORD_HEADER, RecordDeleter>;

// A deep copy through the codec, as the real transport delivers records.
inline RecordPtr CopyRecord(const RECORD_HEADER& record) {
  // The copy shares no memory with the source, so a caller may pass a temporary record. The result
  // is null when the record cannot be encoded or decoded.
  WIRE_FRAME frame;
  if (!EncodeRecord(record, frame)) return nullptr;
  RECORD_HEADER* copy = nullptr;
  if (DecodeRecord(frame.bytes.get(), frame.length, copy) == 0) return nullptr;
  return RecordPtr(copy);
}

// IPv4 a.b.c.d in network byte order.
inline uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  // Octets laid out in memory order are network order on any host. Ip(127, 0, 0, 1) read as a
  // little-endian integer is 0x0100007F.
  const uint8_t octets[4] = {a, b, c, d};
  uint32_t value;
  std::memcpy(&value, octets, 4);
  return value;
}

// What happened to one connection. The closed, aborted and detached flags are never reset by the
// transport, so detached stays true even if the channel is attached again.
struct FakeChannel {
  bool outgoing = false;
  uint32_t address = 0;  // connect target, or the accepted peer's address
  uint16_t port = 0;
  std::deque<RecordPtr> inbox;
  std::vector<RecordPtr> sent;
  bool attached = false;
  bool detached = false;
  bool closed = false;
  bool aborted = false;
};

// Outgoing and accepted connections share one map and one number counter, and entries are never
// removed, so a test can still inspect a channel after it was closed. Nothing here notifies the
// engine: after Accept or Push the test itself has to call the engine's handler for that channel.
class FakeTransport : public ICallTransport {
 public:
  CallChannel Connect(uint32_t address, uint16_t port) override {
    // Counted before the failure check, so refused attempts show up in connects too, while
    // lastConnect keeps the last channel that was really made.
    ++connects;
    // 0 means no channel; real numbers begin at 101, because m_next starts at 100 and is
    // incremented first.
    if (failConnect) return 0;
    const CallChannel channel = ++m_next;
    FakeChannel& c = channels[channel];
    c.outgoing = true;
    c.address = address;
    c.port = port;
    c.attached = true;
    lastConnect = channel;
    return channel;
  }
  CallListenResult Listen(uint16_t port) override {
    ++listens;
    listenPort = port;
    // Any result but Opened leaves listening false, even if an earlier Listen had succeeded; the
    // attempt and its port are recorded either way.
    listening = listenResult == CallListenResult::Opened;
    return listenResult;
  }
  void CloseListener() override { listening = false; }
  // On true the caller owns the record and must free it with FreeRecord. For an unknown channel or
  // an empty inbox the output is left untouched.
  bool TakeRecord(CallChannel channel, RECORD_HEADER*& record) override {
    auto it = channels.find(channel);
    if (it == channels.end()) return false;
    // Counted even when the inbox is empty, and the record is still handed out, so a test can tell
    // whether the engine went on reading a channel it had let go.
    if (it->second.detached) ++takesAfterDetach;
    if (it->second.inbox.empty()) return false;
    record = it->second.inbox.front().release();
    it->second.inbox.pop_front();
    return true;
  }
  // Refuses unknown, closed and aborted channels. Detaching does not stop sending.
  bool SendRecord(CallChannel channel, const RECORD_HEADER& record) override {
    auto it = channels.find(channel);
    if (it == channels.end() || it->second.closed || it->second.aborted) return false;
    it->second.sent.push_back(CopyRecord(record));
    return true;
  }
  // Indexing creates an entry for an unknown number, after which TakeRecord and SendRecord treat
  // it as known. Records already in the inbox can still be taken after a close.
  void Close(CallChannel channel) override { channels[channel].closed = true; }
  void Abort(CallChannel channel) override { channels[channel].aborted = true; }
  void Attach(CallChannel channel) override { channels[channel].attached = true; }
  void Detach(CallChannel channel) override {
    channels[channel].attached = false;
    channels[channel].detached = true;
  }
  uint32_t GetPeerAddress(CallChannel channel) override { return channels[channel].address; }
  bool IsOutgoing(CallChannel channel) override { return channels[channel].outgoing; }
  bool ResolveHost(const std::string& name, uint32_t& address) override {
    // Noted before the lookup, so names that fail to resolve are listed as well.
    resolved.push_back(name);
    auto it = hosts.find(name);
    if (it == hosts.end()) return false;
    address = it->second;
    return true;
  }

  // A connection accepted by the listener from a peer at address.
  CallChannel Accept(uint32_t address) {
    const CallChannel channel = ++m_next;
    FakeChannel& c = channels[channel];
    c.address = address;
    c.attached = true;
    return channel;
  }
  // Queues a copy in arrival order; the engine sees it only once it calls TakeRecord.
  void Push(CallChannel channel, const RECORD_HEADER& record) { channels[channel].inbox.push_back(CopyRecord(record)); }
  std::vector<uint32_t> SentTypes(CallChannel channel) {
    std::vector<uint32_t> types;
    for (const RecordPtr& r : channels[channel].sent) types.push_back(r->type);
    return types;
  }
  // The cast is unchecked: T must be the struct that belongs to the record's type, which SentTypes
  // can confirm first. An index past the end throws, and the reference lasts until ClearSent.
  template <class T>
  const T& Sent(CallChannel channel, size_t index) {
    return static_cast<const T&>(*channels[channel].sent.at(index));
  }
  // Later sends are indexed from 0 again; the inbox and flags stay as they were.
  void ClearSent(CallChannel channel) { channels[channel].sent.clear(); }

  std::map<CallChannel, FakeChannel> channels;
  std::map<std::string, uint32_t> hosts;
  std::vector<std::string> resolved;
  bool failConnect = false;
  CallListenResult listenResult = CallListenResult::Opened;
  bool listening = false;
  uint16_t listenPort = 0;
  int listens = 0;
  int connects = 0;
  int takesAfterDetach = 0;
  CallChannel lastConnect = 0;

 private:
  CallChannel m_next = 100;
};

// Parameters are kept per stream, while log holds the order of the calls across streams and mutes.
// Key-frame requests and peer versions go to their own lists and not to log.
class FakeMedia : public ICallMedia {
 public:
  int GetStreamState(int kind) override { return kind == kStreamMailRecord ? mailRecordState : 0; }
  bool GetCaptureSize(int& width, int& height) override {
    if (!captureSizeOk) return false;
    width = captureWidth;
    height = captureHeight;
    return true;
  }
  void RequestKeyFrame(int code) override { keyFrames.push_back(code); }
  void SetCaptureMute(bool mute) override { log.push_back(mute ? "capture-mute 1" : "capture-mute 0"); }
  int GetCodecMode(int bandwidth, int preference) override {
    codecModeArgs.push_back({bandwidth, preference});
    // Bandwidth 2 with preference 0 gives 20, the codec mode the loopback test expects. Results
    // stay distinct while the preference is a single digit from 0 to 9.
    return bandwidth * 10 + preference;  // a value that shows its arguments
  }
  void SetPlaybackMute(bool mute) override { log.push_back(mute ? "playback-mute 1" : "playback-mute 0"); }
  void SetVideoSendParams(const CALL_VIDEO_SEND_PARAMS& p) override {
    videoSend.push_back(p);
    log.push_back("video-send");
  }
  void SetVideoReceiveParams(const CALL_VIDEO_RECEIVE_PARAMS& p) override {
    videoReceive.push_back(p);
    log.push_back("video-receive");
  }
  void SetAudioSendParams(const CALL_AUDIO_SEND_PARAMS& p) override {
    audioSend.push_back(p);
    log.push_back("audio-send");
  }
  void SetAudioReceiveParams(const CALL_AUDIO_RECEIVE_PARAMS& p) override {
    audioReceive.push_back(p);
    log.push_back("audio-receive");
  }
  void SetPeerVersion(int version) override { peerVersions.push_back(version); }
  std::string CameraName() override { return camera; }
  std::string MicrophoneName() override { return microphone; }
  std::string PlaybackDeviceName() override { return speakers; }

  // Keeps keyFrames and peerVersions as well as the configured device names, states and sizes, so
  // a second call in the same test still sees the earlier requests.
  void Clear() {
    log.clear();
    videoSend.clear();
    videoReceive.clear();
    audioSend.clear();
    audioReceive.clear();
    codecModeArgs.clear();
  }

  std::string camera = "Camera";
  std::string microphone = "Microphone";
  std::string speakers = "Speakers";
  int mailRecordState = 0;
  bool captureSizeOk = true;
  int captureWidth = 176;
  int captureHeight = 144;
  std::vector<std::string> log;
  std::vector<CALL_VIDEO_SEND_PARAMS> videoSend;
  std::vector<CALL_VIDEO_RECEIVE_PARAMS> videoReceive;
  std::vector<CALL_AUDIO_SEND_PARAMS> audioSend;
  std::vector<CALL_AUDIO_RECEIVE_PARAMS> audioReceive;
  std::vector<std::pair<int, int>> codecModeArgs;
  std::vector<int> keyFrames;
  std::vector<int> peerVersions;
};

// No timer ever fires by itself: a test looks at armed and calls the engine's OnTimer. Both clocks
// stand still until the test changes them, independently of each other.
class FakeTimers : public ICallTimers {
 public:
  // Setting an armed id again replaces its interval, as with a window timer.
  void SetTimer(unsigned id, unsigned ms) override { armed[id] = ms; }
  void KillTimer(unsigned id) override { armed.erase(id); }
  int64_t Now() override { return now; }
  int64_t SteadyMs() override { return steadyMs; }
  // True only if the timer is armed with exactly this interval; the lookup adds no entry for an id
  // that is not armed.
  bool IsArmed(unsigned id, unsigned ms) const {
    auto it = armed.find(id);
    return it != armed.end() && it->second == ms;
  }

  std::map<unsigned, unsigned> armed;
  int64_t now = 1000000;
  int64_t steadyMs = 5000;
};

class FakeMaster : public ICallMaster {
 public:
  // The flag is written as a digit: SetBusy(true, 57) logs "busy 1 57".
  void SetBusy(bool on, uint32_t peer) override { log.push_back("busy " + std::to_string(on) + " " + std::to_string(peer)); }
  // 1 selects video and 2 audio; any other value yields the control port.
  uint16_t GetPort(int which) override { return which == 1 ? videoPort : which == 2 ? audioPort : controlPort; }
  bool FindContact(uint32_t user, USER_DETAILS& contact) override {
    auto it = contacts.find(user);
    if (it == contacts.end()) return false;
    contact = it->second;
    return true;
  }
  CallWindow FindMessageWindow(uint32_t user) override {
    auto it = messageWindows.find(user);
    // 0 stands for no message window.
    return it == messageWindows.end() ? 0 : it->second;
  }
  void Invite(uint32_t peer, uint32_t callType) override {
    log.push_back("invite " + std::to_string(peer) + " " + std::to_string(callType));
  }

  std::map<uint32_t, USER_DETAILS> contacts;
  std::map<uint32_t, CallWindow> messageWindows;
  uint16_t controlPort = 1972;
  uint16_t videoPort = 1976;
  uint16_t audioPort = 1977;
  std::vector<std::string> log;
};

// State setters keep only the latest value, redraw requests are counted, and events such as boxes
// and errors are listed in order. The dialog methods return at once with answers the test has set
// beforehand.
class FakeView : public ICallView {
 public:
  void SetCaption(const std::string& text) override { caption = text; }
  void SetCallButton(const std::string& text, int icon) override {
    callButton = text;
    callIcon = icon;
  }
  void SetClock(const std::string& text) override { clock = text; }
  void SetCountry(const std::string& text) override { country = text; }
  void EnableChat(bool enable) override { chatEnabled = enable; }
  void ShowZoomButton(bool show) override { zoomShown = show; }
  void UpdateZoomButton() override { ++zoomUpdates; }
  void UpdateVolumeControls() override { ++volumeUpdates; }
  void Layout() override { ++layouts; }
  void ResetPanes(bool idle) override { panes.push_back(idle ? "idle" : "call"); }
  void ResetAudioIndicator() override { ++indicatorResets; }
  void ShowSessionClosed(const std::string& text) override { boxes.push_back(text); }
  void NotifyConfStart(const std::string& name) override { confStarts.push_back(name); }
  void NotifyError(const std::string& text) override { errors.push_back(text); }
  void TakeOverMessageWindow(CallWindow window) override { takenOver.push_back(window); }
  CallHistory OpenHistoryWriter(uint32_t own, uint32_t peer) override {
    historyOpened.push_back({own, peer});
    // Each writer gets its own handle, 0x501 for the first and 0x502 for the second, so a release
    // can be matched to its opening.
    return 0x500 + historyOpened.size();
  }
  void ReleaseHistoryWriter(CallHistory history, bool deleteFiles) override {
    historyReleased.push_back({history, deleteFiles});
  }
  CallWindow SelfViewWindow() override { return selfView; }
  CallWindow ReceivedVideoWindow() override { return videoWindow; }
  bool MicrophoneOn() override { return microphoneOn; }
  bool SpeakerOn() override { return speakerOn; }
  void SyncFormattingButtons() override {}
  bool SelectedContact(uint32_t& user, uint32_t& status) override {
    // Both outputs are written even when nothing is selected and the result is false.
    user = selected;
    status = selectedStatus;
    return selected != 0;
  }
  bool ChooseCallType(bool& audioOnly) override {
    // Written also when callTypeOk is false, which plays a cancelled dialog.
    audioOnly = chooseAudioOnly;
    return callTypeOk;
  }
  bool ChooseContact(uint32_t preselected, uint32_t& chosen) override {
    dialogPreselected.push_back(preselected);
    chosen = dialogChoice;
    // A choice of 0 plays a cancelled dialog.
    return dialogChoice != 0;
  }
  void ShowCallWindow() override { windowShown = true; }
  void HideCallWindow() override { windowShown = false; }

  std::string caption;
  std::string callButton;
  int callIcon = 0;
  std::string clock;
  std::string country;
  bool chatEnabled = false;
  bool zoomShown = false;
  int zoomUpdates = 0;
  int volumeUpdates = 0;
  int layouts = 0;
  int indicatorResets = 0;
  std::vector<std::string> panes;
  std::vector<std::string> boxes;
  std::vector<std::string> confStarts;
  std::vector<std::string> errors;
  std::vector<CallWindow> takenOver;
  std::vector<std::pair<uint32_t, uint32_t>> historyOpened;
  std::vector<std::pair<CallHistory, bool>> historyReleased;
  // The two handles differ, so a mix-up of the panes shows in the parameters passed to the media.
  CallWindow selfView = 0x71;
  CallWindow videoWindow = 0x72;
  bool microphoneOn = true;
  bool speakerOn = false;
  uint32_t selected = 0;
  uint32_t selectedStatus = 0;
  bool chooseAudioOnly = false;
  bool callTypeOk = true;
  uint32_t dialogChoice = 0;
  std::vector<uint32_t> dialogPreselected;
  bool windowShown = false;
};

// Settings live in memory, so a test writes them to profile before it starts the call. The
// loopback test also watches traces to learn that the engine has dealt with a hello.
class FakeEnvironment : public ICallEnvironment {
 public:
  IProfileStore& Profile() override { return profile; }
  void Trace(const std::string& text) override { traces.push_back(text); }

  CMemoryProfileStore profile;
  std::vector<std::string> traces;
};

}  // namespace calltest
