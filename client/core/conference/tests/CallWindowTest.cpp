// The call window under Wine with LmCore, the real filters and the stand-in
// devices: alice, signed in to the test server, calls a peer whose engine
// runs in this process on the real transport with fake media. The peer
// announces this process's own network source as its receive ports, so the
// media alice sends come back to her as the peer's.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ConferenceTestSupport.h"
#include "MasterTestSupport.h"
#include "conference/ConferenceFrm.h"
#include "conference/ConferenceResource.h"
#include "messages/MessageResources.h"
#include "conference/ConferenceRules.h"
#include "messages/Conversation.h"
#include "messages/MessageFrame.h"
#include "messages/MessageWindows.h"
#include "session/ClientHelpers.h"
#include "session/ContactList.h"

using namespace sessiontest;

sessiontest::CTestApp theApp;

namespace {

using namespace conferencetest;

constexpr uint32_t kAlice = 12;
constexpr uint32_t kBob = 57;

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
  std::string GetHomePage() override { return "http://home.test/"; }

  uint32_t selected = 0;
  int statistics = 0;
  CDShowHelperAbstr* statisticsHelper = nullptr;
  std::vector<uint32_t> states;

 private:
  CMasterWindow& m_master;

 public:
  MessageWindow window;
};

std::string Text(CWnd* window) {
  CString text;
  window->GetWindowText(text);
  return std::string(text);
}

// A rich view's text with its line breaks as "\n".
std::string PaneText(mfc::CRichEditViewEx* pane) {
  CString text;
  pane->GetWindowText(text);
  std::string result(text);
  result.erase(std::remove(result.begin(), result.end(), '\r'), result.end());
  return result;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An instant message record as the master window hands it on.
struct Message {
  Message(uint32_t from, uint32_t to, const wchar_t* text, uint32_t flags = 0) : text(text) {
    record.type = MSG_INSTANT_MESSAGE;
    record.variant = flags;
    record.from = from;
    record.to = to;
    record.time = 1700000000;
    record.text = this->text.data();
  }
  LPARAM Record() { return reinterpret_cast<LPARAM>(&record); }
  std::wstring text;
  MSG_INSTANT_MESSAGE_RECORD record{};
};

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
    ports = SelectStandInDevices();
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
    peer = std::make_unique<Peer>(peerId, ports);
    const uint16_t port = peer->Listen(kAlice, callType);
    ASSERT_NE(port, 0);
    CALL_START_INFO start{peerId, callType, Loopback(), port};
    ASSERT_EQ(view->SendMessage(WM_START_CALL, 0, reinterpret_cast<LPARAM>(&start)), 1);
    EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CAPTION)), "Calling...");
    EXPECT_EQ(Text(view->GetDlgItem(IDC_CONF_CALL)), "Hang up");
  }

  bool InSession() {
    return PumpUntil([&] { return view->IsStarted() && peer->InSession(); }, 20000);
  }

  // The received bytes of the kind grow within the time.
  bool Grows(int kind) {
    const DWORD first = Statistics(*GetMediaHelper(), kind).bytes;
    return PumpUntil([&] { return Statistics(*GetMediaHelper(), kind).bytes > first + 1000; }, 30000);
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

  MEDIA_PORTS ports{};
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

  // The link label opens the home page by the client's link rules.
  CRecordingShell shell;
  view->GetDlgItem(IDC_CONF_LINK)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(shell.opened, std::vector<std::string>{"http://home.test/"});
  // After a system font change the link is underlined again over the new font.
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  GetCustomUIData().UpdateFonts();
  frame->SendMessage(WM_CUSTOMUI_FONT);
  EXPECT_EQ(reinterpret_cast<HFONT>(view->GetDlgItem(IDC_CONF_LINK)->SendMessage(WM_GETFONT)), look.hFontUnderline);
  EXPECT_EQ(reinterpret_cast<HFONT>(view->GetDlgItem(IDC_CONF_CAPTION)->SendMessage(WM_GETFONT)), look.hFont);

  // Send Video Mail without a selected contact addresses the welcome account.
  VMAIL_SEND_MODE mode{};
  CRecorderWindow sendWindow(MasterWnd());
  sendWindow.answer = [&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
    if (message == WM_VMAIL_SET_SEND_MODE) mode = *reinterpret_cast<const VMAIL_SEND_MODE*>(wParam);
    return false;
  };
  Master().SetChildWindowFactory(CHILD_VMAIL_SEND, [&](const CHILD_WINDOW_REQUEST&) { return sendWindow.hwnd; });
  view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONF_VMAIL, BN_CLICKED));
  EXPECT_EQ(mode.mode, VMAIL_MODE_NEW);
  EXPECT_EQ(mode.recipient, kServiceUserId);
  EXPECT_EQ(mode.message, nullptr);
  host->selected = kBob;
  view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONF_VMAIL, BN_CLICKED));
  EXPECT_EQ(mode.recipient, kBob);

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
  // The close box, and a close request from elsewhere, which must not
  // destroy the window the signed-in view holds.
  for (const auto& [message, wParam] : {std::pair<UINT, WPARAM>{WM_SYSCOMMAND, SC_CLOSE}, {WM_CLOSE, 0}}) {
    frame->ShowWindow(SW_SHOW);
    Call(kBob);
    ASSERT_TRUE(InSession());
    frame->SendMessage(message, wParam, 0);
    ASSERT_TRUE(::IsWindow(frameWindow)) << message;
    EXPECT_FALSE(frame->IsWindowVisible()) << message;
    EXPECT_FALSE(view->HasCall()) << message;
    ASSERT_TRUE(PumpUntil([&] { return !peer->view.boxes.empty(); })) << message;
    EXPECT_EQ(peer->view.boxes[0], "Connection with the remote computer was lost.") << message;
  }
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

TEST_F(CallWindowTest, ChatPaneStartsWithTheWelcomeEntryAndTheSavedFormat) {
  SetProfileInt("Message", "MessageFontEffects", 2 | 8);
  OpenCallWindow();
  const std::string text = PaneText(view->GetOutput());
  EXPECT_TRUE(Contains(text, "Lumaro says:\nWelcome to Tarvo Lumaro - the fastest way to connect to your friends "
                             "and family!"))
      << text;
  CRichViewInput* input = view->GetInput();
  EXPECT_EQ(input->GetRichEditCtrl().GetLimitText(), 4096);
  EXPECT_TRUE(input->IsBold());
  EXPECT_FALSE(input->IsItalic());
  EXPECT_TRUE(input->IsUnderline());
  CToolBarCtrl& bar = view->GetFormatTools().GetToolBar().GetToolBarCtrl();
  EXPECT_TRUE(bar.IsButtonChecked(ID_FORMAT_BOLD));
  EXPECT_FALSE(bar.IsButtonEnabled(ID_FORMAT_BOLD));  // no call
  // Outside a call nothing is sent or shown.
  input->SetTextW(L"nobody hears this");
  view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONF_SEND, BN_CLICKED));
  view->SendMessage(WM_CHAR, 13, 28);
  Message incoming(kBob, kAlice, L"lost");
  EXPECT_EQ(view->SendMessage(WM_SESSION_RECORD, incoming.Record()), 0);
  EXPECT_EQ(PaneText(view->GetOutput()), text);
  // The format goes back to the profile with the window.
  view->SendMessage(WM_COMMAND, ID_FORMAT_ITALIC);
  frame->DestroyWindow();
  EXPECT_EQ(theApp.GetProfileInt("Message", "MessageFontEffects", 0), 2u | 4u | 8u);
}

TEST_F(CallWindowTest, ChatDuringACallGoesThroughTheServerIntoTheHistory) {
  OpenCallWindow();
  Call(kBob);
  ASSERT_TRUE(InSession());
  CToolBarCtrl& bar = view->GetFormatTools().GetToolBar().GetToolBarCtrl();
  EXPECT_TRUE(bar.IsButtonEnabled(ID_FORMAT_SMILEY));
  EXPECT_FALSE(Contains(PaneText(view->GetOutput()), "Welcome"));

  // Sending: the Send button, the main Enter key; not the keypad's.
  const long long after = LastSeq();
  view->GetInput()->SetTextW(L"Hello bob");
  view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONF_SEND, BN_CLICKED));
  const testserver::JsonValue sent = WaitIn(MSG_INSTANT_MESSAGE, after);
  ASSERT_FALSE(sent.IsNull());
  EXPECT_EQ(sent.Find("to")->number(), kBob);
  EXPECT_EQ(sent.Find("text")->string(), "Hello bob");
  EXPECT_EQ(PaneText(view->GetInput()), "");
  view->GetInput()->SetTextW(L"keypad");
  view->SendMessage(WM_CHAR, 13, 0x11C);
  EXPECT_EQ(PaneText(view->GetInput()), "keypad");
  view->SendMessage(WM_CHAR, 13, 28);
  EXPECT_EQ(PaneText(view->GetInput()), "");

  // Receiving: the peer's message and an echo of alice's own; not a message
  // of the peer to somebody else.
  Message fromBob(kBob, kAlice, L"Hello alice");
  Message echo(kAlice, kBob, L"From my other place");
  Message elsewhere(kBob, 90, L"Not for alice");
  for (Message* m : {&fromBob, &echo, &elsewhere}) EXPECT_EQ(view->SendMessage(WM_SESSION_RECORD, m->Record()), 0);
  const std::string text = PaneText(view->GetOutput());
  EXPECT_TRUE(Contains(text, "You say:\nHello bob\n")) << text;
  EXPECT_TRUE(Contains(text, "bob says:\nHello alice\n")) << text;
  EXPECT_TRUE(Contains(text, "You say:\nFrom my other place\n")) << text;
  EXPECT_FALSE(Contains(text, "Not for alice"));

  // A smiley chosen goes into the input; the bitmap the picker hands over is
  // freed, also when the picker closes without a choice.
  for (bool chosen : {true, false}) {
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 18, 18);
    ::ReleaseDC(nullptr, screen);
    view->SendMessage(chosen ? mfc::WM_SMILEY_SELENDOK : mfc::WM_SMILEY_SELENDCANCEL, 3,
                      reinterpret_cast<LPARAM>(bitmap));
    EXPECT_EQ(::GetObjectType(bitmap), 0u) << chosen;
  }
  EXPECT_EQ(view->GetInput()->GetRichEditCtrl().GetTextLength(), 1);  // the one picture
  view->GetInput()->SetTextW(L"");

  // All of it is in bob's history, read back after the call.
  view->HangUpByUser();
  std::string history = ReadFileBytes(GetHistoryDataPath(kAlice, kBob));
  for (const wchar_t* line : {L"Hello bob", L"keypad", L"Hello alice", L"From my other place"}) {
    const std::string bytes(reinterpret_cast<const char*>(line), wcslen(line) * sizeof(wchar_t));
    EXPECT_NE(history.find(bytes), std::string::npos);
  }
  const std::string other(reinterpret_cast<const char*>(L"Not for alice"), 13 * sizeof(wchar_t));
  EXPECT_EQ(history.find(other), std::string::npos);
}

TEST_F(CallWindowTest, AnOpenMessageWindowMovesIntoTheCallWindow) {
  RegisterMessageWindowFactories(Master());
  HWND messageWindow = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, kBob));
  ASSERT_NE(messageWindow, nullptr);
  auto* messageFrame = dynamic_cast<CMessageFrame*>(CWnd::FromHandlePermanent(messageWindow));
  ASSERT_NE(messageFrame, nullptr);
  AddConversationEntry(messageFrame->GetOutput(), kBob, L"Earlier words", 2, 1700000000, nullptr, false, "bob", true);
  messageFrame->GetInput()->SetTextW(L"half a draft");
  messageFrame->GetInput()->GetRichEditCtrl().SetSel(5, 7);

  OpenCallWindow();
  Call(kBob);
  ASSERT_TRUE(InSession());
  EXPECT_FALSE(::IsWindow(messageWindow));
  const std::string text = PaneText(view->GetOutput());
  EXPECT_TRUE(Contains(text, "bob says:\nEarlier words")) << text;
  EXPECT_EQ(PaneText(view->GetInput()), "half a draft");
  CHARRANGE selection{};
  view->GetInput()->GetRichEditCtrl().GetSel(selection);
  EXPECT_EQ(selection.cpMin, 5);
  EXPECT_EQ(selection.cpMax, 7);
  // The conversation kept its format: the text line is bold.
  CRichEditCtrl& output = view->GetOutput()->GetRichEditCtrl();
  const std::string all = PaneText(view->GetOutput());
  const long at = static_cast<long>(all.find("Earlier words"));
  output.SetSel(at, at + 7);
  CHARFORMATA format{};
  format.cbSize = sizeof format;
  output.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  EXPECT_TRUE(format.dwEffects & CFE_BOLD);
}

TEST_F(CallWindowTest, ChatLinksOpenByTheClientsRules) {
  CRecordingShell shell;
  OpenCallWindow();
  CRichViewOutput* output = view->GetOutput();
  output->SetTextW(L"see http://example.test/page now");
  ENLINK link{};
  link.nmhdr.hwndFrom = output->m_hWnd;
  link.nmhdr.idFrom = IDC_CONF_OUTPUT;
  link.nmhdr.code = EN_LINK;
  link.msg = WM_LBUTTONDOWN;
  link.chrg = {4, 28};
  view->SendMessage(WM_NOTIFY, IDC_CONF_OUTPUT, reinterpret_cast<LPARAM>(&link));
  EXPECT_EQ(shell.opened, std::vector<std::string>{"http://example.test/page"});
}

}  // namespace
