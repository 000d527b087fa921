// The signed-in view's call half under Wine with LmCore, the real filters and
// the stand-in devices: alice signs in with the real main window, sees
// herself in the mirror, takes a call from a peer that runs in this process,
// changes settings during it, hangs up from the bar and disconnects.
#include "AppTestSupport.h"

#include "ConferenceTestSupport.h"
#include "app/AppMessages.h"
#include "app/ConnectedViewCalls.h"
#include "app/resource.h"
#include "conference/ConferenceResource.h"
#include "conference/MediaBinding.h"

using namespace apptest;
using namespace conferencetest;

namespace {

constexpr uint32_t kAlice = 12;
constexpr uint32_t kBob = 57;

std::string Text(CWnd* window, UINT id) {
  CString text;
  window->GetDlgItem(id)->GetWindowText(text);
  return std::string(text);
}

bool HasChild(HWND window) { return ::GetWindow(window, GW_CHILD) != nullptr; }

// Windows that still had child windows when a watched top-level window was
// destroyed (the system reports the destruction of top-level windows).
struct DestroyWatch {
  DestroyWatch() {
    s_self = this;
    m_hook = ::SetWindowsHookExA(WH_CBT, Proc, nullptr, ::GetCurrentThreadId());
  }
  ~DestroyWatch() {
    ::UnhookWindowsHookEx(m_hook);
    s_self = nullptr;
  }
  // A top-level window and the window whose children are checked then.
  std::vector<std::pair<HWND, HWND>> watched;
  std::vector<HWND> destroyed;
  std::vector<HWND> withChildren;

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND && s_self) {
      const HWND window = reinterpret_cast<HWND>(wParam);
      for (const auto& [topLevel, checked] : s_self->watched) {
        if (topLevel != window) continue;
        s_self->destroyed.push_back(window);
        if (HasChild(checked)) s_self->withChildren.push_back(checked);
      }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline DestroyWatch* s_self = nullptr;
  HHOOK m_hook;
};

// The call type and Place a Call dialogs: they count how often they were
// opened and answer as told.
struct TestCallDialogs : ICallDialogs {
  bool ChooseCallType(HWND, bool& audioOnly) override {
    ++typeAsked;
    audioOnly = chooseAudioOnly;
    return !cancelType;
  }
  bool ChooseContact(HWND, HWND, uint32_t, uint32_t preselectedId, uint32_t& chosenId) override {
    ++contactAsked;
    preselected = preselectedId;
    chosenId = chosen;
    return chosen != 0;
  }
  bool chooseAudioOnly = true;
  bool cancelType = false;
  uint32_t chosen = kBob;
  int typeAsked = 0;
  int contactAsked = 0;
  uint32_t preselected = 0xFFFFFFFF;
};

// Whether a window still had child windows when its own WM_DESTROY handling
// was done (the system destroys the children after that).
struct DestroyReturnWatch {
  explicit DestroyReturnWatch(HWND window) : watched(window) {
    s_self = this;
    m_hook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, Proc, nullptr, ::GetCurrentThreadId());
  }
  ~DestroyReturnWatch() {
    ::UnhookWindowsHookEx(m_hook);
    s_self = nullptr;
  }
  HWND watched;
  bool destroyed = false;
  bool hadChildren = false;

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && s_self && call->message == WM_DESTROY && call->hwnd == s_self->watched) {
      s_self->destroyed = true;
      s_self->hadChildren = HasChild(call->hwnd);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline DestroyReturnWatch* s_self = nullptr;
  HHOOK m_hook;
};

class CallHalfTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    if (HasFatalFailure()) return;
    ports = SelectStandInDevices();
    SetMediaSource(&GetLmCoreMediaSource());
    RegisterConnectedViewCalls();
  }

  void TearDown() override {
    SetCallDialogs(nullptr);
    peer.reset();
    ClientTest::TearDown();
    GetLmCoreMediaSource().StopHelper();
    SetMediaSource(nullptr);
  }

  CConnectedViewCalls* Calls() const {
    return View() ? dynamic_cast<CConnectedViewCalls*>(View()->GetCallHalf()) : nullptr;
  }

  // Signs in as alice and shows the main window.
  void SignIn() {
    ASSERT_TRUE(SignInAsAlice());
    ASSERT_NE(Calls(), nullptr);
    frame->ShowWindow(SW_SHOW);
  }

  // Bob calls: his invitation was accepted, and the master window starts
  // the call, which connects to bob's engine.
  void CallFromBob(uint32_t callType = CALL_AUDIO_VIDEO) {
    peer = std::make_unique<Peer>(kBob, ports);
    const uint16_t port = peer->Listen(kAlice, callType);
    ASSERT_NE(port, 0);
    CALL_START_INFO start{kBob, callType, Loopback(), port};
    ASSERT_EQ(Send(WM_START_CALL, 0, reinterpret_cast<LPARAM>(&start)), 1);
    EXPECT_TRUE(Calls()->GetCallFrame()->IsWindowVisible());
    ASSERT_TRUE(uitest::PumpUntil([&] { return Calls()->GetCallView()->IsStarted() && peer->InSession(); }, 20000));
  }

  MEDIA_PORTS ports{};
  std::unique_ptr<Peer> peer;
};

TEST_F(CallHalfTest, WithoutMediaHelperTheStartEndsQuietly) {
  SetMediaSource(nullptr);
  ASSERT_TRUE(SignInAsAlice());
  CConnectedViewCalls* calls = Calls();
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(calls->GetCallFrame(), nullptr);
  EXPECT_EQ(calls->GetMirror(), nullptr);
  EXPECT_EQ(Master().GetCallHook(), nullptr);
  EXPECT_FALSE(IsCommandEnabled(ID_ZOOM));
  Command(ID_CALL);
  Command(ID_MIRROR);
  CALL_START_INFO start{kBob, CALL_AUDIO_VIDEO, Loopback(), 1};
  EXPECT_EQ(Send(WM_START_CALL, 0, reinterpret_cast<LPARAM>(&start)), 0);
}

TEST_F(CallHalfTest, MirrorShowsTheSelfViewUntilItsCloseBoxClearsTheFlag) {
  SignIn();
  CConnectedViewCalls* calls = Calls();
  CMirrorFrame* mirror = calls->GetMirror();
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(Master().GetCallHook(), dynamic_cast<ICallHook*>(calls->GetCallFrame()));
  EXPECT_FALSE(calls->GetCallFrame()->IsWindowVisible());
  ASSERT_TRUE(uitest::PumpUntil([&] { return mirror->IsWindowVisible(); }));
  EXPECT_TRUE(calls->GetStatisticsWindow()->IsWindowVisible());
  // The camera's self view draws into the mirror.
  ASSERT_TRUE(uitest::PumpUntil([&] { return HasChild(mirror->m_hWnd); }, 20000));

  mirror->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(mirror->IsWindowVisible());
  EXPECT_FALSE(calls->IsMirrorShown());
  EXPECT_EQ(App()->GetProfileInt("ContactList", "ShowMirror", 7), 0u);
  EXPECT_TRUE(uitest::PumpUntil([&] { return !HasChild(mirror->m_hWnd); }, 20000));
  // Without a call, nothing is left for the camera to feed.
  EXPECT_TRUE(uitest::PumpUntil(
      [&] { return GetMediaHelper()->GetStreamState(STREAM_VIDEO_SEND) == CORE_STATE_OFF; }, 20000));

  // The View menu's Mirror brings it back.
  Command(ID_MIRROR);
  EXPECT_TRUE(mirror->IsWindowVisible());
  EXPECT_EQ(App()->GetProfileInt("ContactList", "ShowMirror", 7), 1u);
  EXPECT_TRUE(uitest::PumpUntil([&] { return HasChild(mirror->m_hWnd); }, 20000));

  // The statistics window's close box clears its flag too.
  calls->GetStatisticsWindow()->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(calls->IsStatisticsShown());
  EXPECT_EQ(App()->GetProfileInt("ContactList", "ShowStatistics", 7), 0u);
}

TEST_F(CallHalfTest, MiniWindowsFollowTheMainWindow) {
  SignIn();
  CMirrorFrame* mirror = Calls()->GetMirror();
  mirror->SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect main;
  frame->GetWindowRect(&main);
  frame->SetWindowPos(nullptr, main.left + 20, main.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CRect rect;
  mirror->GetWindowRect(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(320, 210));
}

// A fresh profile has no place for the mini windows: they start beside the
// main window instead of over it, and follow it from there. A saved place is
// kept.
TEST_F(CallHalfTest, MiniWindowsWithoutASavedPlaceStartBesideTheMainWindow) {
  App()->WriteProfileInt("Mirror", "PlacementX", 500);
  App()->WriteProfileInt("Mirror", "PlacementY", 400);
  SignIn();
  CMirrorFrame* mirror = Calls()->GetMirror();
  CStatisticsFrame* statistics = Calls()->GetStatisticsWindow();
  CRect main, mirrorRect, statisticsRect, work, overlap;
  frame->GetWindowRect(&main);
  mirror->GetWindowRect(&mirrorRect);
  statistics->GetWindowRect(&statisticsRect);
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  ASSERT_LE(main.right + statisticsRect.Width(), work.right) << "room beside the main window";
  EXPECT_EQ(mirrorRect.TopLeft(), CPoint(500, 400));
  EXPECT_EQ(statisticsRect.TopLeft(), CPoint(main.right, main.top + mirrorRect.Height()));
  EXPECT_FALSE(overlap.IntersectRect(&main, &statisticsRect));

  // Both follow the main window from where they started.
  frame->SetWindowPos(nullptr, main.left + 20, main.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CRect moved;
  mirror->GetWindowRect(&moved);
  EXPECT_EQ(moved.TopLeft(), CPoint(520, 410));
  statistics->GetWindowRect(&moved);
  EXPECT_EQ(moved.TopLeft(), statisticsRect.TopLeft() + CPoint(20, 10));
}

// The visible windows other than the main window that overlap it.
struct CoveringSearch {
  HWND main;
  CRect mainRect;
  std::vector<HWND> covering;
};

BOOL CALLBACK CollectCovering(HWND window, LPARAM context) {
  auto* s = reinterpret_cast<CoveringSearch*>(context);
  CRect rect, overlap;
  if (window != s->main && ::IsWindowVisible(window) && ::GetWindowRect(window, &rect) &&
      overlap.IntersectRect(&rect, &s->mainRect))
    s->covering.push_back(window);
  return TRUE;
}

TEST_F(CallHalfTest, AtFirstSignInNoWindowCoversTheMainWindow) {
  SignIn();
  CMirrorFrame* mirror = Calls()->GetMirror();
  ASSERT_TRUE(uitest::PumpUntil([&] { return mirror->IsWindowVisible(); }));
  CRect main, mirrorRect, statisticsRect;
  frame->GetWindowRect(&main);
  mirror->GetWindowRect(&mirrorRect);
  Calls()->GetStatisticsWindow()->GetWindowRect(&statisticsRect);
  EXPECT_EQ(mirrorRect.TopLeft(), CPoint(main.right, main.top));
  EXPECT_EQ(statisticsRect.TopLeft(), CPoint(main.right, mirrorRect.bottom));
  // Every visible window of this thread but the main window stays off it.
  CoveringSearch search{frame->m_hWnd, main, {}};
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectCovering, reinterpret_cast<LPARAM>(&search));
  EXPECT_TRUE(search.covering.empty());
}

TEST_F(CallHalfTest, AFailedCameraIsReportedThroughTheNotifier) {
  App()->WriteProfileString("Devices", "Video", "Missing Camera");
  SignIn();
  EXPECT_TRUE(uitest::PumpUntil(
      [&] {
        for (const auto& alert : presenter.alerts)
          if (alert.text == L"Failed to initialize video capture device.") return true;
        return false;
      },
      20000));
}

TEST_F(CallHalfTest, ACallFillsTheStatisticsTakesChangedSettingsAndEndsFromTheBar) {
  SignIn();
  CConnectedViewCalls* calls = Calls();
  // The bar's Hang Up does nothing while the call window is hidden.
  View()->SendMessage(WM_BAR_HANG_UP, 1);
  EXPECT_FALSE(IsCommandEnabled(ID_ZOOM));

  CallFromBob();
  KZConferenceView* callView = calls->GetCallView();
  EXPECT_EQ(Text(callView, IDC_CONF_CAPTION), "Conference session with bob");
  EXPECT_TRUE(IsCommandEnabled(ID_ZOOM));
  CStatisticsView* statistics = calls->GetStatisticsWindow()->GetView();
  EXPECT_TRUE(uitest::PumpUntil(
      [&] {
        return Text(statistics, IDC_STAT_IN_VIDEO_BYTES) != "0.0 Kb" &&
               Text(statistics, IDC_STAT_IN_AUDIO_BYTES) != "0.0 Kb" &&
               Text(statistics, IDC_STAT_OUT_VIDEO_BYTES) != "0.0 Kb" &&
               Text(statistics, IDC_STAT_IN_VIDEO_FPS) != "0 fps";
      },
      30000));

  // An instant message of the peer reaches the call window's chat.
  ASSERT_TRUE(Push(kAlice, R"({"type":25,"from":57,"to":12,"time":1700000000,"text":"Hi from bob"})"));
  EXPECT_TRUE(uitest::PumpUntil([&] {
    CString text;
    callView->GetOutput()->GetWindowText(text);
    return std::string(text).find("bob says:\r\nHi from bob") != std::string::npos;
  }));

  // Video In off: the media parameters go out again (phase 1); bob stops
  // sending, so the received video stops.
  Command(ID_VIDEO_IN);
  EXPECT_EQ(App()->GetProfileInt("Conference", "VideoRecv", 7), 0u);
  EXPECT_TRUE(uitest::PumpUntil([&] { return peer->engine->Session()->peerVideoReceive == 0; }));
  EXPECT_TRUE(uitest::PumpUntil(
      [&] { return GetMediaHelper()->GetStreamState(STREAM_VIDEO_RECEIVE) == CORE_STATE_OFF; }, 20000));
  // The audio rate alone goes out as an update (phase 4).
  SetProfileInt("AudioOptions", "Compression", 2);
  frame->SendMessage(WM_SETTINGS_CHANGED);
  EXPECT_TRUE(uitest::PumpUntil([&] { return peer->engine->Session()->peerAudioRate == 3600; }));

  // The bar's Hang Up ends the call and hides the window; bob is told.
  View()->SendMessage(WM_BAR_HANG_UP, 1);
  EXPECT_FALSE(calls->GetCallFrame()->IsWindowVisible());
  EXPECT_FALSE(callView->HasCall());
  ASSERT_TRUE(uitest::PumpUntil([&] { return !peer->view.boxes.empty(); }));
  EXPECT_EQ(peer->view.boxes[0], "Other party closed the session.");
  EXPECT_FALSE(IsCommandEnabled(ID_ZOOM));
}

TEST_F(CallHalfTest, TheBarsCallWithoutAContactAsksForTheCallTypeAndTheContact) {
  SignIn();
  TestCallDialogs dialogs;
  SetCallDialogs(&dialogs);
  std::vector<std::pair<uint32_t, uint32_t>> invited;  // (to, call type)
  sessiontest::CRecorderWindow invitations(MasterWnd());
  invitations.answer = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
    if (message == WM_SESSION_INVITATION && wParam == 1) {
      const auto* record = reinterpret_cast<const MSG_INVITATION_RECORD*>(lParam);
      invited.emplace_back(record->to, record->callType);
    }
    return false;
  };
  Master().SetChildWindowFactory(CHILD_INVITATIONS, [&](const CHILD_WINDOW_REQUEST&) { return invitations.hwnd; });

  // No contact selected: the call type, then the contact; bob is invited to
  // an audio-only call and the call window stays hidden.
  View()->SendMessage(WM_BAR_CALL, 1);
  EXPECT_EQ(dialogs.typeAsked, 1);
  EXPECT_EQ(dialogs.contactAsked, 1);
  EXPECT_EQ(dialogs.preselected, 0u);
  ASSERT_EQ(invited.size(), 1u);
  EXPECT_EQ(invited[0], std::make_pair(kBob, static_cast<uint32_t>(CALL_AUDIO_ONLY)));
  EXPECT_TRUE(Calls()->GetCallView()->Engine().IsAudioOnly());
  EXPECT_FALSE(Calls()->GetCallFrame()->IsWindowVisible());

  // The menu's Call with the call type cancelled invites nobody; so does a
  // Place a Call dialog closed without a contact.
  dialogs.cancelType = true;
  Command(ID_CALL);
  EXPECT_EQ(dialogs.typeAsked, 2);
  EXPECT_EQ(dialogs.contactAsked, 1);
  dialogs.cancelType = false;
  dialogs.chosen = 0;
  Command(ID_CALL);
  EXPECT_EQ(dialogs.contactAsked, 2);
  EXPECT_EQ(invited.size(), 1u);
}

TEST_F(CallHalfTest, AnAudioOnlyCallDisablesTheVideoCommands) {
  SignIn();
  EXPECT_TRUE(IsCommandEnabled(ID_VIDEO_IN));
  CallFromBob(CALL_AUDIO_ONLY);
  EXPECT_FALSE(IsCommandEnabled(ID_VIDEO_IN));
  EXPECT_FALSE(IsCommandEnabled(ID_VIDEO_OUT));
  EXPECT_TRUE(IsCommandEnabled(ID_AUDIO_IN));
  EXPECT_TRUE(IsCommandEnabled(ID_AUDIO_OUT));
  EXPECT_FALSE(Calls()->GetCallView()->GetDlgItem(IDC_CONF_ZOOM)->IsWindowVisible());
}

TEST_F(CallHalfTest, DisconnectingSwitchesTheStreamsOffBeforeTheirWindowsGo) {
  SignIn();
  CallFromBob();
  CConnectedViewCalls* calls = Calls();
  const HWND mirror = calls->GetMirror()->m_hWnd;
  const HWND video = calls->GetCallView()->GetDlgItem(IDC_CONF_VIDEO)->m_hWnd;
  ASSERT_TRUE(uitest::PumpUntil([&] { return HasChild(mirror) && HasChild(video); }, 20000));
  DestroyWatch watch;
  watch.watched = {{mirror, mirror}, {calls->GetCallFrame()->m_hWnd, video}};
  Command(ID_DISCONNECT);
  ASSERT_TRUE(uitest::PumpUntil([&] { return watch.destroyed.size() == 2; }, 20000));
  EXPECT_TRUE(watch.withChildren.empty());
  EXPECT_TRUE(uitest::PumpUntil([&] { return GetMediaHelper() == nullptr; }, 20000));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !peer->view.boxes.empty(); }));
  EXPECT_EQ(peer->view.boxes[0], "Connection with the remote computer was lost.");
}

TEST_F(CallHalfTest, DestroyingTheMainWindowInACallEndsTheStreamsBeforeTheMirrorGoes) {
  // The system destroys the mini windows (owned by the main window) before
  // the signed-in view hears of its end: the mirror ends the call and the
  // self view before its children go.
  SignIn();
  CallFromBob();
  CConnectedViewCalls* calls = Calls();
  const HWND mirror = calls->GetMirror()->m_hWnd;
  const HWND callWindow = calls->GetCallFrame()->m_hWnd;
  ASSERT_TRUE(uitest::PumpUntil([&] { return HasChild(mirror); }, 20000));
  DestroyReturnWatch watch(mirror);
  ::DestroyWindow(frameWindow);
  frame = nullptr;
  EXPECT_TRUE(watch.destroyed);
  EXPECT_FALSE(watch.hadChildren);
  EXPECT_FALSE(::IsWindow(callWindow));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !peer->view.boxes.empty(); }));
  EXPECT_EQ(peer->view.boxes[0], "Connection with the remote computer was lost.");
}

}  // namespace
