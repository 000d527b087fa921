// The call window under Wine with LmCore, the real filters and the stand-in
// devices: alice, signed in to the test server, calls a peer whose engine
// runs in this process on the real transport with fake media. The peer
// announces this process's own network source as its receive ports, so the
// media alice sends come back to her as the peer's.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FakeCallPorts.h"
#include "MasterTestSupport.h"
#include "call/CallNetTransport.h"
#include "conference/ConferenceFrm.h"
#include "conference/ConferenceResource.h"
#include "conference/ConferenceRules.h"
#include "session/ContactList.h"

using namespace sessiontest;

sessiontest::CTestApp theApp;

namespace {

constexpr uint32_t kAlice = 12;
constexpr uint32_t kBob = 57;
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);
constexpr char kCamera[] = "Lumaro Test Camera";
constexpr char kMicrophone[] = "Lumaro Test Microphone";
constexpr char kSpeakers[] = "Lumaro Test Speakers";

// A UDP port that the system hands out now, for a filter that binds it later.
uint16_t FreeUdpPort() {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  closesocket(s);
  return ntohs(address.sin_port);
}

// A plain window of the test's thread that hands its messages to a handler.
class MessageWindow {
 public:
  using Handler = std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>;
  explicit MessageWindow(Handler handler) : m_handler(std::move(handler)) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "LmCallWindowTestHost";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 160, 120, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~MessageWindow() { DestroyWindow(window); }
  HWND window;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->m_handler(message, wParam, lParam, result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  Handler m_handler;
};

// The signed-in view as the call window sees it: a window that counts the
// notifications passed on to it, the selection, and a visible mirror.
class TestHost : public IConferenceHost {
 public:
  explicit TestHost(CMasterWindow& master)
      : m_master(master), window([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
          if (message == CORE_NOTIFY_STATISTICS) {
            ++statistics;
            statisticsHelper = reinterpret_cast<CDShowHelperAbstr*>(wParam);
          } else if (message == CORE_NOTIFY_CONFERENCE_STATE) {
            states.push_back(static_cast<uint32_t>(wParam));
          }
          return false;
        }) {}
  HWND GetHostWindow() override { return window.window; }
  uint32_t GetOwnUserId() override { return m_master.GetContactList()->OwnerId(); }
  CContactItem* GetSelectedContact() override {
    return selected ? m_master.GetContactList()->FindContact(selected) : nullptr;
  }
  HWND GetSelfViewWindow() override { return window.window; }

  uint32_t selected = 0;
  int statistics = 0;
  CDShowHelperAbstr* statisticsHelper = nullptr;
  std::vector<uint32_t> states;

 private:
  CMasterWindow& m_master;

 public:
  MessageWindow window;
};

// The other party: the call engine with fake media, view and master on a
// window of its own, over the real transport.
struct Peer {
  Peer(uint32_t own, uint16_t videoPort, uint16_t audioPort)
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
    media.captureWidth = 160;
    media.captureHeight = 120;
    master.videoPort = videoPort;
    master.audioPort = audioPort;
    CALL_TIMINGS timings;
    timings.listenPort = 0;
    engine = std::make_unique<CCallEngine>(
        CALL_PORTS{&transport, &media, &timers, &master, &view, &environment}, timings);
    engine->SetOwnUserId(own);
  }
  ~Peer() { engine->OnDestroy(); }

  MessageWindow window;
  CCallNetTransport transport;
  CCallWindowTimers timers;
  calltest::FakeMedia media;
  calltest::FakeMaster master;
  calltest::FakeView view;
  calltest::FakeEnvironment environment;
  std::unique_ptr<CCallEngine> engine;
};

std::string Text(CWnd* window) {
  CString text;
  window->GetWindowText(text);
  return std::string(text);
}

CRect ChildRect(CWnd* child) {
  CRect rect;
  child->GetWindowRect(&rect);
  child->GetParent()->ScreenToClient(&rect);
  return rect;
}

class CallWindowTest : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    if (HasFatalFailure()) return;
    App()->WriteProfileString("Devices", "Video", kCamera);
    App()->WriteProfileString("Devices", "Audio", kMicrophone);
    App()->WriteProfileString("Devices", "AudioOut", kSpeakers);
    videoPort = FreeUdpPort();
    audioPort = FreeUdpPort();
    WriteProfileStringA("LmTestNetSource", "VideoPort", std::to_string(videoPort).c_str());
    WriteProfileStringA("LmTestNetSource", "AudioPort", std::to_string(audioPort).c_str());
    SetMediaSource(&GetLmCoreMediaSource());
    ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
    ASSERT_NE(GetMediaHelper(), nullptr);
    host = std::make_unique<TestHost>(Master());
  }

  void TearDown() override {
    if (frame && ::IsWindow(frameWindow)) frame->DestroyWindow();
    peer.reset();
    GetLmCoreMediaSource().StopHelper();
    SetMediaSource(nullptr);
    host.reset();
    MasterTest::TearDown();
  }

  // The call window, with the helper started for it and the camera running
  // for the self view, as the signed-in view does.
  void OpenCallWindow() {
    frame = new KZConferenceFrm(MasterWnd(), host.get());
    ASSERT_TRUE(frame->Create());
    frameWindow = frame->m_hWnd;
    view = frame->GetView();
    ASSERT_NE(view, nullptr);
    CDShowHelperAbstr* helper = GetMediaHelper();
    ASSERT_EQ(helper->Start(view->m_hWnd), 1);
    helper->SetVideoSendParams(0x03, 1, kCamera, nullptr, 0, 0, 0, 0, 0, 0);
  }

  // The peer listens, the call window connects to it.
  void Call(uint32_t peerId, uint32_t callType = CALL_AUDIO_VIDEO) {
    peer = std::make_unique<Peer>(peerId, videoPort, audioPort);
    ASSERT_EQ(peer->engine->OnStartCall(CALL_START_INFO{kAlice, callType, 0, 0}), 1);
    const uint16_t port = peer->transport.ListenPort();
    ASSERT_NE(port, 0);
    CALL_START_INFO start{peerId, callType, kLoopback, port};
    ASSERT_EQ(view->SendMessage(WM_START_CALL, 0, reinterpret_cast<LPARAM>(&start)), 1);
    EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CAPTION)), "Calling...");
    EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CALL)), "Hang up");
  }

  bool InSession() {
    return PumpUntil([&] { return view->IsStarted() && peer->engine->Session() && peer->engine->Session()->started; },
                     20000);
  }

  STREAM_STATISTICS Statistics(int kind) {
    STREAM_STATISTICS s{};
    GetMediaHelper()->GetStatistics(s, kind);
    return s;
  }

  // The received bytes of the kind grow within the time.
  bool Grows(int kind) {
    const DWORD first = Statistics(kind).bytes;
    return PumpUntil([&] { return Statistics(kind).bytes > first + 1000; }, 30000);
  }

  bool Running(int kind) {
    return PumpUntil([&] { return GetMediaHelper()->GetStreamState(kind) == CORE_STATE_RUNNING; }, 30000);
  }

  int VideoHeightUnits() {
    CRect video = ChildRect(view->GetDlgItem(IDC_CONF_VIDEO));
    SIZE unit;
    mfc::ConvertDialogUnitsToPixels(GetCustomUIData().hFont, 0, 600, &unit);
    return video.Height() * 600 / unit.cy;
  }

  int FrameHeight() {
    CRect rect;
    frame->GetWindowRect(&rect);
    return rect.Height();
  }

  uint16_t videoPort = 0;
  uint16_t audioPort = 0;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<Peer> peer;
  KZConferenceFrm* frame = nullptr;
  HWND frameWindow = nullptr;
  KZConferenceView* view = nullptr;
};

TEST_F(CallWindowTest, WithoutMediaHelperTheWindowIsNotMade) {
  GetLmCoreMediaSource().StopHelper();
  ASSERT_EQ(GetMediaHelper(), nullptr);
  auto* window = new KZConferenceFrm(MasterWnd(), host.get());
  EXPECT_FALSE(window->Create());  // the object is gone with its window
  EXPECT_EQ(Master().GetCallHook(), nullptr);
}

TEST_F(CallWindowTest, IdleWindowIsTheHookAndLooksIdle) {
  OpenCallWindow();
  EXPECT_EQ(Master().GetCallHook(), static_cast<ICallHook*>(frame));
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_EQ(Text(frame), "Conference");
  EXPECT_FALSE(frame->GetStyle() & (WS_THICKFRAME | WS_MAXIMIZEBOX));
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CAPTION)), "Welcome to Tarvo Lumaro");
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_COUNTRY)), "Country: United States");
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CLOCK)), "");
  for (UINT id : {IDC_CONF_ZOOM, IDC_CONF_PLAYBACK_SLIDER, IDC_CONF_CAPTURE_SLIDER, IDC_CONF_SPEAKER_BOX,
                  IDC_CONF_MICROPHONE_BOX, IDC_CONF_SEND, IDC_CONF_INPUT})
    EXPECT_FALSE(view->GetDlgItem(id)->IsWindowEnabled()) << id;
  // Idle, the video window has its normal height, whatever the zoom flag.
  EXPECT_TRUE(view->IsZoomed());
  EXPECT_NEAR(VideoHeightUnits(), kVideoHeightNormal, 1);
  // The client area is the form's, less what the video window lost.
  CRect client;
  view->GetClientRect(&client);
  CRect form(0, 0, 0, 87);
  ::MapDialogRect(view->m_hWnd, &form);
  const CRect video = ChildRect(view->GetDlgItem(IDC_CONF_VIDEO));
  EXPECT_EQ(client.Height(), view->GetFormSize().cy - (form.Height() - video.Height()));

  // The master's audio-only message reaches the engine through the hook.
  Send(WM_MASTER_SET_CALL_AUDIO_ONLY, 1);
  EXPECT_TRUE(view->Engine().IsAudioOnly());
  // Hang Up on an idle window hides it.
  frame->ShowWindow(SW_SHOW);
  Master().GetCallHook()->HangUpAndHide();
  EXPECT_FALSE(frame->IsWindowVisible());

  frame->DestroyWindow();
  EXPECT_EQ(Master().GetCallHook(), nullptr);
}

TEST_F(CallWindowTest, CallCarriesMediaBothWaysAndThePeersHangUpEndsIt) {
  OpenCallWindow();
  Call(kBob);
  ASSERT_TRUE(InSession());
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CAPTION)), "Conference session with bob");
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_COUNTRY)), "Country: United States");
  // The peer's block came: the streams run to and from the peer's ports,
  // which are this process's own network source.
  for (int kind : {STREAM_VIDEO_SEND, STREAM_AUDIO_SEND, STREAM_VIDEO_RECEIVE, STREAM_AUDIO_RECEIVE})
    EXPECT_TRUE(Running(kind)) << kind;
  EXPECT_TRUE(Grows(STREAM_VIDEO_RECEIVE));
  EXPECT_TRUE(Grows(STREAM_AUDIO_RECEIVE));
  EXPECT_TRUE(view->VideoWindow().IsVideoShowing());
  EXPECT_TRUE(PumpUntil([&] { return host->statistics > 0; }));
  EXPECT_EQ(host->statisticsHelper, GetMediaHelper());
  EXPECT_TRUE(PumpUntil([&] { return Text(view->GetDlgItem(IDC_CONF_CLOCK)).rfind("Time on Call: 00:00:", 0) == 0; }));

  // In a call the controls are live and the zoomed video is taller.
  for (UINT id : {IDC_CONF_ZOOM, IDC_CONF_PLAYBACK_SLIDER, IDC_CONF_CAPTURE_SLIDER, IDC_CONF_SPEAKER_BOX,
                  IDC_CONF_MICROPHONE_BOX})
    EXPECT_TRUE(view->GetDlgItem(id)->IsWindowEnabled()) << id;
  EXPECT_NEAR(VideoHeightUnits(), kVideoHeightZoomed, 1);
  const int zoomedHeight = FrameHeight();
  const int zoomedVideo = ChildRect(view->GetDlgItem(IDC_CONF_VIDEO)).Height();
  view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONF_ZOOM, BN_CLICKED),
                    reinterpret_cast<LPARAM>(view->GetDlgItem(IDC_CONF_ZOOM)->m_hWnd));
  EXPECT_FALSE(view->IsZoomed());
  EXPECT_EQ(theApp.GetProfileInt("Conference", "Zoom", 7), 0u);
  EXPECT_NEAR(VideoHeightUnits(), kVideoHeightNormal, 1);
  EXPECT_EQ(FrameHeight(), zoomedHeight - (zoomedVideo - ChildRect(view->GetDlgItem(IDC_CONF_VIDEO)).Height()));
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_ZOOM)), "Enlarge video     ");

  // The peer hangs up: the box tells why, the window goes idle and the
  // camera goes on feeding the self view.
  peer->engine->HangUpByUser();
  ASSERT_TRUE(PumpUntil([&] { return !view->HasCall(); }));
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "Other party closed the session.");
  EXPECT_EQ(answerer.asked[0].caption, "Session Closed");
  EXPECT_EQ(answerer.asked[0].owner, frameWindow);
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CAPTION)), "Welcome to Tarvo Lumaro");
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CALL)), "Call");
  EXPECT_FALSE(view->GetDlgItem(IDC_CONF_ZOOM)->IsWindowEnabled());
  EXPECT_TRUE(PumpUntil([&] {
    CDShowHelperAbstr* helper = GetMediaHelper();
    return helper->GetStreamState(STREAM_VIDEO_RECEIVE) == 0 && helper->GetStreamState(STREAM_AUDIO_RECEIVE) == 0 &&
           helper->GetStreamState(STREAM_AUDIO_SEND) == 0;
  }, 20000));
  EXPECT_TRUE(Running(STREAM_VIDEO_SEND));
  EXPECT_FALSE(view->VideoWindow().IsVideoShowing());
}

TEST_F(CallWindowTest, CloseBoxHidesTheWindowAndThePeerLosesTheConnection) {
  OpenCallWindow();
  frame->ShowWindow(SW_SHOW);
  Call(kBob);
  ASSERT_TRUE(InSession());
  frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_FALSE(view->HasCall());
  ASSERT_TRUE(PumpUntil([&] { return !peer->view.boxes.empty(); }));
  EXPECT_EQ(peer->view.boxes[0], "Connection with the remote computer was lost.");
  EXPECT_TRUE(answerer.asked.empty());
  // The hook's hang-up of a running call tells the (new) peer.
  Call(kBob);
  ASSERT_TRUE(InSession());
  Master().GetCallHook()->HangUpAndHide();
  ASSERT_TRUE(PumpUntil([&] { return !peer->view.boxes.empty(); }));
  EXPECT_EQ(peer->view.boxes[0], "Other party closed the session.");
}

TEST_F(CallWindowTest, WelcomeUserKeepsTheMicrophoneControlsDisabled) {
  OpenCallWindow();
  Call(kServiceUserId);
  ASSERT_TRUE(InSession());
  EXPECT_TRUE(view->GetDlgItem(IDC_CONF_PLAYBACK_SLIDER)->IsWindowEnabled());
  EXPECT_TRUE(view->GetDlgItem(IDC_CONF_SPEAKER_BOX)->IsWindowEnabled());
  EXPECT_FALSE(view->GetDlgItem(IDC_CONF_CAPTURE_SLIDER)->IsWindowEnabled());
  EXPECT_FALSE(view->GetDlgItem(IDC_CONF_MICROPHONE_BOX)->IsWindowEnabled());
  EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CAPTION)), "Conference session with TarvoWelcome");
}

TEST_F(CallWindowTest, AutomaticVolumeFollowsTheLevelHints) {
  SetProfileInt("Devices", "AudioAutoVolume", 1);
  OpenCallWindow();
  // Outside a call the hints are not taken.
  EXPECT_EQ(view->SendMessage(CORE_NOTIFY_LEVEL_HINT, 0, 4), 0);
  Call(kBob);
  ASSERT_TRUE(InSession());
  EXPECT_FALSE(view->GetDlgItem(IDC_CONF_CAPTURE_SLIDER)->IsWindowEnabled());
  EXPECT_TRUE(view->GetDlgItem(IDC_CONF_MICROPHONE_BOX)->IsWindowEnabled());
  CDShowHelperAbstr* helper = GetMediaHelper();
  helper->SetCaptureVolume(0.5f);
  EXPECT_EQ(view->SendMessage(CORE_NOTIFY_LEVEL_HINT, 0, 4), 1);
  EXPECT_NEAR(helper->GetCaptureVolume(), 0.52f, 0.001f);
  auto* slider = static_cast<mfc::CSliderCtrlEx*>(view->GetDlgItem(IDC_CONF_CAPTURE_SLIDER));
  EXPECT_EQ(slider->GetPos(), 16);
  helper->SetCaptureVolume(0.15f);
  EXPECT_EQ(view->SendMessage(CORE_NOTIFY_LEVEL_HINT, 0, -4), 1);
  EXPECT_NEAR(helper->GetCaptureVolume(), 0.15f, 0.001f);
}

}  // namespace
