/*
 * Connects the signed-in pane to the call window, the mirror and statistics windows and the media
 * helper. Start builds them in that order; from then on, messages the pane passes on arrive in
 * OnMessage and commands through the message map, and both end mostly in the call view or the
 * helper. Call switches live in the profile: a command writes the flag and posts a settings
 * message, which makes the call view apply it. A non-null m_callWindow marks a completed call
 * window, and the stream and self view requests depend on it. On the way out the streams are
 * stopped before any window is destroyed.
 */
#include "app/ConnectedViewCalls.h"

#include <lmcore/DeviceControl.h>

#include <algorithm>
#include <memory>

#include "app/AppMessages.h"
#include "app/ClientServices.h"
#include "app/resource.h"
#include "conference/ConferenceRules.h"
#include "conference/MediaBinding.h"
#include "model/MasterMessages.h"
#include "session/AppProfile.h"
#include "session/ContactList.h"
#include "session/Notifier.h"
#include "ui/WindowGeometry.h"

namespace {

constexpr char kContactList[] = "ContactList";
constexpr char kConference[] = "Conference";
// The longest wait for the graph thread to release the call's renderers.
constexpr DWORD kStreamsOffTimeoutMs = 10000;

// A flag missing from the profile reads as 1, so everything is on until the user switches it off.
bool ProfileFlag(const char* section, const char* name) { return GetAppProfile().GetInt(section, name, 1) != 0; }

// Dispatches the messages other threads send to this one (the renderers'
// windows are owned by this thread's windows) until the call's four streams
// have no graph, or the time is up.
void WaitForCallStreamsOff(CDShowHelperAbstr& helper) {
  // The unsigned difference of tick counts stays right when the counter wraps: from 0xFFFFFF00 to
  // 0x00000100 it gives 0x200, that is 512 ms.
  const DWORD start = ::GetTickCount();
  auto off = [&] {
    for (int kind : {STREAM_VIDEO_RECEIVE, STREAM_AUDIO_RECEIVE, STREAM_VIDEO_SEND, STREAM_AUDIO_SEND}) {
      const int state = helper.GetStreamState(kind);
      // A failed stream counts as off; waiting for it to change state would use up the whole
      // timeout.
      if (state != CORE_STATE_OFF && state != CORE_STATE_FAILED) return false;
    }
    return true;
  };
  // Each round sleeps at most 20 ms, so the states are polled again even if no message arrives.
  // The peek removes no posted message; it is there because peeking delivers messages sent from
  // other threads, without which a thread sending to these windows would block. When the time is
  // up the function simply returns, and the caller goes on with its teardown.
  while (!off() && ::GetTickCount() - start < kStreamsOffTimeoutMs) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Takes the pointer by reference so that the caller's member itself is cleared, which makes a
// second call do nothing.
template <class Window>
void DestroyMiniWindow(Window*& window) {
  if (window && window->m_hWnd) window->DestroyWindow();  // the frame deletes itself
  window = nullptr;
}

}  // namespace

void RegisterConnectedViewCalls() {
  SetConnectedViewCallHalf([] { return std::make_unique<CConnectedViewCalls>(); });
}

BEGIN_MESSAGE_MAP(CConnectedViewCalls, CConnectedViewCallHalf)
  ON_COMMAND(ID_CALL, &CConnectedViewCalls::OnCall)
  ON_COMMAND(ID_MIRROR, &CConnectedViewCalls::OnMirror)
  ON_COMMAND(ID_STATISTICS, &CConnectedViewCalls::OnStatistics)
  ON_COMMAND(ID_ZOOM, &CConnectedViewCalls::OnZoom)
  ON_COMMAND(ID_ADJUST_CAMERA, &CConnectedViewCalls::OnAdjustCamera)
  ON_COMMAND(ID_ADJUST_AUDIO, &CConnectedViewCalls::OnAdjustAudio)
  ON_COMMAND(ID_VIDEO_IN, &CConnectedViewCalls::OnVideoIn)
  ON_COMMAND(ID_VIDEO_OUT, &CConnectedViewCalls::OnVideoOut)
  ON_COMMAND(ID_AUDIO_IN, &CConnectedViewCalls::OnAudioIn)
  ON_COMMAND(ID_AUDIO_OUT, &CConnectedViewCalls::OnAudioOut)
  ON_UPDATE_COMMAND_UI(ID_CALL, &CConnectedViewCalls::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_ADJUST_CAMERA, &CConnectedViewCalls::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_ADJUST_AUDIO, &CConnectedViewCalls::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_MIRROR, &CConnectedViewCalls::OnUpdateMirror)
  ON_UPDATE_COMMAND_UI(ID_STATISTICS, &CConnectedViewCalls::OnUpdateStatistics)
  ON_UPDATE_COMMAND_UI(ID_ZOOM, &CConnectedViewCalls::OnUpdateZoom)
  ON_UPDATE_COMMAND_UI(ID_VIDEO_IN, &CConnectedViewCalls::OnUpdateVideoIn)
  ON_UPDATE_COMMAND_UI(ID_VIDEO_OUT, &CConnectedViewCalls::OnUpdateVideoOut)
  ON_UPDATE_COMMAND_UI(ID_AUDIO_IN, &CConnectedViewCalls::OnUpdateAudioIn)
  ON_UPDATE_COMMAND_UI(ID_AUDIO_OUT, &CConnectedViewCalls::OnUpdateAudioOut)
END_MESSAGE_MAP()

CConnectedViewCalls::CConnectedViewCalls() = default;

// The pane may already have called Stop; a second run finds null pointers and does nothing.
CConnectedViewCalls::~CConnectedViewCalls() { Stop(); }

/////////////////////////////////////////////////////////////////////////////
// Start and end

bool CConnectedViewCalls::Start(KZConnectedView& view) {
  // Set before anything else, because MainWindow, IsViewVisible and the host queries of the call
  // window all answer null, zero or false without it.
  m_view = &view;
  m_mirror = new CMirrorFrame;
  if (!m_mirror->Create(&view)) {
    m_mirror = nullptr;  // deleted with its failed window
    AfxThrowMemoryException();
  }
  // The handler is set only after Create succeeded, so a failed creation cannot reach it. It
  // captures this object and clears the member, which keeps m_mirror from pointing at a frame that
  // has deleted itself.
  m_mirror->SetDestroyHandler([this] { OnMiniWindowGoing(m_mirror); });
  m_statistics = new CStatisticsFrame;
  if (!m_statistics->Create(&view)) {
    m_statistics = nullptr;
    AfxThrowMemoryException();
  }
  m_statistics->SetDestroyHandler([this] { OnMiniWindowGoing(m_statistics); });
  m_bShowMirror = ProfileFlag(kContactList, "ShowMirror");
  m_bShowStatistics = ProfileFlag(kContactList, "ShowStatistics");
  // Position first, then record: the offsets taken by the next two calls must describe the final
  // places, or the first move of the main window would pull the mini windows back to where they
  // were created.
  PlaceNewMiniWindows();
  OnMiniWindowMoved(m_mirror->m_hWnd);
  OnMiniWindowMoved(m_statistics->m_hWnd);

  auto* callWindow = new KZConferenceFrm(view.GetMaster(), this);
  // The member is assigned only after success, so while Create runs, and after it fails,
  // GetCallView returns null and the handlers skip the call window. On failure the mini windows
  // stay created but are not shown.
  if (!callWindow->Create()) return false;  // no media helper: the object is gone
  m_callWindow = callWindow;
  KZConferenceView* callView = callWindow->GetView();
  callView->SetZoom(GetAppProfile().GetInt(kConference, "Zoom", 1) != 0);

  // The camera runs from now on for the self view.
  CDShowHelperAbstr* helper = GetMediaHelper();
  helper->Start(callView->m_hWnd);
  helper->SetVideoSendParams(0x03, 1, core::CVideoDeviceControl().GetSelectedDevice(), nullptr, 0, 0, 0, 0, 0, 0);

  // Has to follow the assignment of m_callWindow, since ShowMirror gives the helper the self view
  // window only when there is a call window.
  ShowMirror(m_bShowMirror);
  ShowStatistics(m_bShowStatistics);
  CWnd* main = MainWindow();
  // If the main window is not visible yet, the two calls above have left the mini windows hidden;
  // this flag lets OnMainWindowSized repeat them once it is.
  m_bFirstShow = !main || !main->IsWindowVisible();
  OnSettingsChanged();
  return true;
}

void CConnectedViewCalls::Stop() {
  // Must come first: with m_callWindow already null the switch-off would return without doing
  // anything. For the same reason a mini window's destroy handler that runs further down does not
  // wait again.
  SwitchCallStreamsOff();
  if (m_callWindow) {
    if (m_callWindow->m_hWnd) m_callWindow->DestroyWindow();
    m_callWindow = nullptr;
  }
  DestroyMiniWindow(m_mirror);
  DestroyMiniWindow(m_statistics);
}

void CConnectedViewCalls::SwitchCallStreamsOff() {
  // Without a call window there are no call streams to end, so the helper is not even asked for.
  CDShowHelperAbstr* helper = m_callWindow ? GetMediaHelper() : nullptr;
  if (!helper) return;
  helper->SetAudioReceiveParams(0x01, 0, "", 0, 0, 0, 0, 0);
  helper->SetVideoReceiveParams(0x01, 0, nullptr, 0, 0, 0, 0, 0, 0, 0);
  helper->SetAudioSendParams(0x01, 0, "", 0, 0, 0, 0, 0, 0, 0);
  helper->SetVideoSendParams(0x01, 0, "", nullptr, 0, 0, 0, 0, 0, 0);
  // The four calls above are only requests; the renderers are gone when the stream states say so.
  // This blocks the calling thread for up to 10 seconds.
  WaitForCallStreamsOff(*helper);
}

template <class Window>
void CConnectedViewCalls::OnMiniWindowGoing(Window*& window) {
  // Only the main window's end destroys a mini window before the signed-in
  // view: the call and the self view end first, and the window is forgotten.
  SwitchCallStreamsOff();
  window = nullptr;
}

/////////////////////////////////////////////////////////////////////////////
// Messages passed on by the signed-in view

bool CConnectedViewCalls::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Preset so that a handled message with no answer of its own returns 0. Call messages count as
  // handled even when there is no call view, and are then dropped.
  result = 0;
  KZConferenceView* callView = GetCallView();
  switch (message) {
    case WM_SESSION_RECORD:
      if (callView) result = callView->SendMessage(WM_SESSION_RECORD, wParam, lParam);
      return true;
    case WM_START_CALL:
      if (!callView) return true;
      // The window is shown before the view gets the message, so the call starts in a visible
      // window.
      m_callWindow->ShowWindow(SW_SHOW);
      result = callView->SendMessage(WM_START_CALL, wParam, lParam);
      return true;
    case CORE_NOTIFY_CONFERENCE_STATE:
      OnConferenceState(wParam, lParam);
      return true;
    case CORE_NOTIFY_STATISTICS:
      if (m_statistics && m_statistics->m_hWnd && GetMediaHelper())
        result = m_statistics->SendMessage(CORE_NOTIFY_STATISTICS, wParam, lParam);
      return true;
    case WM_MINIWND_MOVED:
      OnMiniWindowMoved(reinterpret_cast<HWND>(wParam));
      return true;
    case WM_SETTINGS_CHANGED:
      OnSettingsChanged();
      return true;
    case WM_BAR_CALL:
      // The bar's button runs the same handler as the menu command, so both place a call in the
      // same way.
      OnCall();
      return true;
    case WM_BAR_HANG_UP:
      // A hidden call window means there is nothing for the user to hang up, and the button is
      // ignored. The call ends before the window is hidden.
      if (callView && m_callWindow->IsWindowVisible()) {
        callView->HangUpByUser();
        m_callWindow->ShowWindow(SW_HIDE);
      }
      return true;
    default:
      return false;
  }
}

void CConnectedViewCalls::OnConferenceState(WPARAM states, LPARAM code) {
  // The message's lParam carries a character pointer. An empty text means that these states give
  // nothing to report.
  const std::string text = StreamFailureText(static_cast<uint32_t>(states), reinterpret_cast<const char*>(code));
  if (text.empty()) return;
  CWnd* main = MainWindow();
  g_notifier.NotifyError(main ? main->m_hWnd : nullptr, text);
}

// Runs at the end of Start and again for each WM_SETTINGS_CHANGED, which is how a switch changed
// during a call reaches the call view.
void CConnectedViewCalls::OnSettingsChanged() {
  KZConferenceView* callView = GetCallView();
  CWnd* main = MainWindow();
  if (callView) callView->ApplySettings(main ? main->m_hWnd : nullptr);
}

/////////////////////////////////////////////////////////////////////////////
// Mini windows

CWnd* CConnectedViewCalls::MainWindow() const { return m_view ? m_view->GetParentFrame() : nullptr; }

bool CConnectedViewCalls::IsViewVisible() const { return m_view && m_view->m_hWnd && m_view->IsWindowVisible(); }

// Follows the user's choice, not whether the mirror is on screen at the moment. A failed recording
// counts as ended, and without a helper there is none, so neither holds the self view back.
bool CConnectedViewCalls::SelfViewWanted() const {
  CDShowHelperAbstr* helper = GetMediaHelper();
  const int recording = helper ? helper->GetStreamState(STREAM_MAIL_RECORD) : CORE_STATE_OFF;
  return m_bShowMirror && (recording == CORE_STATE_OFF || recording == CORE_STATE_FAILED);
}

void CConnectedViewCalls::ShowMirror(bool show) {
  // Stored before the helper call, because GetSelfViewWindow reads it. With show true and the pane
  // not visible, the frame stays hidden but the helper still gets its handle; with show false the
  // helper gets null.
  m_bShowMirror = show;
  if (m_mirror && m_mirror->m_hWnd)
    m_mirror->ShowWindow(show && IsViewVisible() ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (CDShowHelperAbstr* helper = GetMediaHelper(); helper && m_callWindow)
    helper->SetVideoSendParams(0x04, 0, "", GetSelfViewWindow(), 0, 0, 0, 0, 0, 0);
}

void CConnectedViewCalls::ShowStatistics(bool show) {
  m_bShowStatistics = show;
  if (m_statistics && m_statistics->m_hWnd)
    m_statistics->ShowWindow(show && IsViewVisible() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CConnectedViewCalls::OnMainWindowSized() {
  if (!m_bFirstShow) return;
  CWnd* main = MainWindow();
  // The flag stays set here, so sizing messages that come before the main window is visible do not
  // use up the first show.
  if (!main || !main->IsWindowVisible()) return;
  m_bFirstShow = false;
  ShowMirror(m_bShowMirror);
  ShowStatistics(m_bShowStatistics);
}

void CConnectedViewCalls::PlaceNewMiniWindows() {
  CWnd* main = MainWindow();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!main || !main->GetWindowPlacement(&placement)) return;
  // The restored rectangle is used rather than the current one, so a minimized or maximized main
  // window still gives a useful reference. OnMiniWindowMoved and OnMainWindowMoved measure from
  // the same rectangle, and all three must agree.
  const RECT& normal = placement.rcNormalPosition;
  CRect mirror;
  CRect statistics;
  m_mirror->GetWindowRect(&mirror);
  m_statistics->GetWindowRect(&statistics);
  CRect work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const MINI_WINDOW_STARTS starts = PlaceMiniWindowsBeside(
      UI_RECT{normal.left, normal.top, normal.right, normal.bottom}, mirror.Width(), mirror.Height(),
      statistics.Width(), statistics.Height(), UI_RECT{work.left, work.top, work.right, work.bottom});
  for (const auto& [window, at] : {std::pair<CConferenceMiniWnd*, UI_POINT>{m_mirror, starts.mirror},
                                   std::pair<CConferenceMiniWnd*, UI_POINT>{m_statistics, starts.statistics}}) {
    // A place the user's saved settings supplied wins over the computed one.
    if (!window->HasSavedPlacement())
      window->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CConnectedViewCalls::OnMiniWindowMoved(HWND window) {
  CWnd* main = MainWindow();
  // Moves made by OnMainWindowMoved must not be recorded, since they may be clamped. Say the main
  // window is at 100 and the mirror at 900, offset 800. With the main window at 300, a work area
  // ending at 1280 and a mirror 200 wide, the mirror lands at 1080 instead of 1100. Recording that
  // would make the offset 780, and moving back would put the mirror at 880 rather than 900.
  if (m_bMovingMiniWindows || !main || !window) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!main->GetWindowPlacement(&placement)) return;
  CRect rect;
  ::GetWindowRect(window, &rect);
  const CPoint offset(rect.left - placement.rcNormalPosition.left, rect.top - placement.rcNormalPosition.top);
  if (m_mirror && window == m_mirror->m_hWnd) m_mirrorOffset = offset;
  if (m_statistics && window == m_statistics->m_hWnd) m_statisticsOffset = offset;
}

void CConnectedViewCalls::OnMainWindowMoved() {
  CWnd* main = MainWindow();
  if (!main) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!main->GetWindowPlacement(&placement)) return;
  CRect work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  m_bMovingMiniWindows = true;
  for (const auto& [window, offset] : {std::pair<CWnd*, CPoint>{m_mirror, m_mirrorOffset},
                                      std::pair<CWnd*, CPoint>{m_statistics, m_statisticsOffset}}) {
    if (!window || !window->m_hWnd) continue;
    CRect rect;
    window->GetWindowRect(&rect);
    // Keeps the window inside the work area. The right and bottom limits are applied last, so they
    // win when the window is larger than the area.
    const int x = std::min<int>(std::max<int>(work.left, placement.rcNormalPosition.left + offset.x),
                                work.right - rect.Width());
    const int y = std::min<int>(std::max<int>(work.top, placement.rcNormalPosition.top + offset.y),
                                work.bottom - rect.Height());
    window->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_bMovingMiniWindows = false;
}

/////////////////////////////////////////////////////////////////////////////
// IConferenceHost

HWND CConnectedViewCalls::GetHostWindow() { return m_view ? m_view->m_hWnd : nullptr; }

// Returns 0 as long as there is no view or no contact list.
uint32_t CConnectedViewCalls::GetOwnUserId() {
  return m_view && m_view->GetContactList() ? m_view->GetContactList()->OwnerId() : 0;
}

CContactItem* CConnectedViewCalls::GetSelectedContact() { return m_view ? m_view->GetSelectedContact() : nullptr; }

HWND CConnectedViewCalls::GetSelfViewWindow() {
  return SelfViewWanted() && m_mirror && m_mirror->m_hWnd ? m_mirror->m_hWnd : nullptr;
}

// The leading colons pick the global function; without them the method would call itself forever.
std::string CConnectedViewCalls::GetHomePage() { return ::GetHomePage(); }

/////////////////////////////////////////////////////////////////////////////
// Commands

bool CConnectedViewCalls::IsAudioOnlyCall() const {
  // The engine is asked only when a call exists, so with no call the video commands stay
  // available.
  KZConferenceView* callView = GetCallView();
  return callView && callView->HasCall() && callView->Engine().IsAudioOnly();
}

void CConnectedViewCalls::OnCall() {
  if (m_callWindow) m_callWindow->PlaceCall(GetOwnUserId());
}

void CConnectedViewCalls::OnMirror() {
  ShowMirror(!m_bShowMirror);
  // ShowMirror has already flipped the member, so this saves the new state.
  GetAppProfile().WriteInt(kContactList, "ShowMirror", m_bShowMirror ? 1 : 0);
}

void CConnectedViewCalls::OnStatistics() {
  ShowStatistics(!m_bShowStatistics);
  GetAppProfile().WriteInt(kContactList, "ShowStatistics", m_bShowStatistics ? 1 : 0);
}

void CConnectedViewCalls::OnZoom() {
  KZConferenceView* callView = GetCallView();
  if (callView && callView->HasCall()) callView->ToggleZoom();
}

void CConnectedViewCalls::OnAdjustCamera() {
  CDShowHelperAbstr* helper = GetMediaHelper();
  // A missing helper and a camera without a settings page give the user the same message.
  if (!helper || !helper->ShowCameraProperties()) {
    CWnd* main = MainWindow();
    g_notifier.NotifyError(main ? main->m_hWnd : nullptr, "Active camera does not support any settings.");
  }
}

void CConnectedViewCalls::OnAdjustAudio() { StartMixer(MainWindow() ? MainWindow()->m_hWnd : nullptr); }

void CConnectedViewCalls::ToggleProfileFlag(const char* name) {
  // As a missing flag reads as on, the first toggle writes 0.
  GetAppProfile().WriteInt(kConference, name, ProfileFlag(kConference, name) ? 0 : 1);
  // Posted to the pane rather than applied here, so the change takes the same way through
  // OnMessage as any other settings change, after this command has returned.
  if (m_view) m_view->PostMessage(WM_SETTINGS_CHANGED);
}

void CConnectedViewCalls::OnVideoIn() { ToggleProfileFlag("VideoRecv"); }
void CConnectedViewCalls::OnVideoOut() { ToggleProfileFlag("VideoSend"); }
void CConnectedViewCalls::OnAudioIn() { ToggleProfileFlag("AudioRecv"); }
void CConnectedViewCalls::OnAudioOut() { ToggleProfileFlag("AudioSend"); }

void CConnectedViewCalls::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

void CConnectedViewCalls::OnUpdateMirror(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(m_bShowMirror ? 1 : 0);
}

void CConnectedViewCalls::OnUpdateStatistics(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(m_bShowStatistics ? 1 : 0);
}

void CConnectedViewCalls::OnUpdateZoom(CCmdUI* ui) {
  KZConferenceView* callView = GetCallView();
  const bool call = callView && callView->HasCall();
  ui->Enable(call);
  ui->SetCheck(callView && callView->IsZoomed() ? 1 : 0);
  // The call view's own zoom button is refreshed along with the menu item, but only during a call.
  if (call) callView->UpdateZoomButton();
}

void CConnectedViewCalls::OnUpdateAudioIn(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(ProfileFlag(kConference, "AudioRecv") ? 1 : 0);
}

void CConnectedViewCalls::OnUpdateAudioOut(CCmdUI* ui) {
  CLmCoreCallMedia media;
  const bool possible = CanSendAudio(&media);
  ui->Enable(possible);
  // When sending is not possible the item shows unchecked even if the profile flag is 1; the flag
  // itself is left alone and counts again once sending is possible.
  ui->SetCheck(possible && ProfileFlag(kConference, "AudioSend") ? 1 : 0);
}

void CConnectedViewCalls::OnUpdateVideoIn(CCmdUI* ui) {
  if (IsAudioOnlyCall()) {
    ui->Enable(FALSE);
    return;
  }
  ui->Enable(TRUE);
  ui->SetCheck(ProfileFlag(kConference, "VideoRecv") ? 1 : 0);
}

void CConnectedViewCalls::OnUpdateVideoOut(CCmdUI* ui) {
  // Tested first, so an audio-only call greys the item without looking for a camera; its check
  // mark is left as it was.
  if (IsAudioOnlyCall()) {
    ui->Enable(FALSE);
    return;
  }
  CLmCoreCallMedia media;
  const bool possible = CanSendVideo(&media);
  ui->Enable(possible);
  ui->SetCheck(possible && ProfileFlag(kConference, "VideoSend") ? 1 : 0);
}
