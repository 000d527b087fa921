/*
 * Shows one received video message and takes it from file to playback. ShowMessage fills the
 * labels and then either plays the file already on disk or starts a download thread, whose status
 * messages lead on to playback. The flags m_downloading and m_playing change when messages reach
 * the window, not when the work is requested, and UpdateControls derives the buttons from them.
 * When playback ends, a read notice may go out through the master window. Reply and forward hand a
 * copy of the message to a send window and then close this one.
 */
#include "videomail/VideoMessageRecvFrame.h"

#include <lmcore/DShowHelper.h>
#include <lmcore/DeviceControl.h>

#include <string>

#include "messages/RichViews.h"
#include "model/MasterMessages.h"
#include "session/ClientHelpers.h"
#include "shared/FeatureFrames.h"
#include "session/Notifier.h"
#include "videomail/VideoMailIds.h"
#include "videomail/VideoMailUid.h"
#include "videomail/VideoMailWindows.h"

namespace {

constexpr const char* kSection = "VideoMsgRecv";
constexpr int kBoldLabels[] = {IDC_VMAIL_LABEL_SIZE, IDC_VMAIL_LABEL_LENGTH, IDC_VMAIL_LABEL_1239,
                               IDC_VMAIL_LABEL_1240, IDC_VMAIL_LABEL_1259, IDC_VMAIL_LABEL_1260};

uint16_t g_sequence = 0;  // the receive windows' request numbers


}  // namespace

// --- view ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVideoMessageRecvView, CCustomUIFormView)
  ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CVideoMessageRecvView::CVideoMessageRecvView() : CCustomUIFormView(IDD_VMAIL_RECV) { mfc::AfxInitRichEditEx(); }

// The frame creates the view with new, and the view deletes itself as the last step of its
// window's destruction, so the frame must not delete m_view.
void CVideoMessageRecvView::PostNcDestroy() { delete this; }

BOOL CVideoMessageRecvView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler) {
  // m_subject is null until OnInitialUpdate has run, and commands can be routed through the view
  // before that.
  if (m_subject && m_subject->m_hWnd && m_subject->OnCmdMsg(id, code, extra, handler)) return TRUE;
  return CCustomUIFormView::OnCmdMsg(id, code, extra, handler);
}

void CVideoMessageRecvView::OnInitialUpdate() {
  // The video window's handle tells whether the controls are already attached. A control must not
  // be subclassed twice, so a repeated call skips the block.
  if (!m_video.m_hWnd) {
    m_video.SubclassDlgItem(IDC_VMAIL_VIDEO, this);
    videomail::SubclassButton(m_play, this, IDC_VMAIL_PLAY);
    videomail::SubclassButton(m_reply, this, IDC_VMAIL_REPLY);
    videomail::SubclassButton(m_forward, this, IDC_VMAIL_FORWARD);
    videomail::SubclassButton(m_close, this, IDC_VMAIL_CLOSE);
    m_progress.SubclassDlgItem(IDC_VMAIL_PROGRESS, this);
    m_subject = videomail::SubclassSubject(this, IDC_VMAIL_SUBJECT, new CRichViewOutput);
    UpdateSubjectColours();
  }
  CCustomUIFormView::OnInitialUpdate();
}

void CVideoMessageRecvView::UpdateSubjectColours() {
  if (m_subject && m_subject->m_hWnd)
    m_subject->SendMessage(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(GetCustomUIData().crBtnFace));
}

void CVideoMessageRecvView::OnSysColorChange() {
  // A rich edit control keeps the background colour it was given, so the subject needs the new
  // face colour after the base class has handled the change.
  CCustomUIFormView::OnSysColorChange();
  UpdateSubjectColours();
}

// --- frame --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVideoMessageRecvFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_VMAIL_PLAY, &CVideoMessageRecvFrame::OnPlay)
  ON_BN_CLICKED(IDC_VMAIL_REPLY, &CVideoMessageRecvFrame::OnReply)
  ON_BN_CLICKED(IDC_VMAIL_FORWARD, &CVideoMessageRecvFrame::OnForward)
  ON_BN_CLICKED(IDC_VMAIL_CLOSE, &CVideoMessageRecvFrame::OnCloseButton)
  ON_MESSAGE(WM_VMAIL_OPEN_MESSAGE, &CVideoMessageRecvFrame::OnOpenMessage)
  ON_MESSAGE(WM_VMAIL_RECV_STATUS, &CVideoMessageRecvFrame::OnDownloadStatus)
  ON_MESSAGE(WM_VMAIL_RECV_PROGRESS, &CVideoMessageRecvFrame::OnDownloadProgress)
  ON_MESSAGE(CORE_NOTIFY_PLAYBACK_STATE, &CVideoMessageRecvFrame::OnPlaybackState)
  ON_MESSAGE(WM_SESSION_STATE, &CVideoMessageRecvFrame::OnSessionState)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &CVideoMessageRecvFrame::OnUserDetails)
  ON_MESSAGE(WM_SESSION_CONTACT_STATUS, &CVideoMessageRecvFrame::OnIgnoredNotice)
  ON_MESSAGE(WM_SESSION_RECORD, &CVideoMessageRecvFrame::OnIgnoredNotice)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, &CVideoMessageRecvFrame::OnIgnoredNotice)
  ON_MESSAGE(WM_VMAIL_SEND_PROGRESS, &CVideoMessageRecvFrame::OnIgnoredNotice)
END_MESSAGE_MAP()

CVideoMessageRecvFrame::CVideoMessageRecvFrame(HWND master, uint32_t ownUserId, const VIDEOMSG_PROPS& message)
    : m_master(master), m_ownUserId(ownUserId), m_message(message) {
  m_bWithHeaderBar = FALSE;
  m_bTabNavigation = TRUE;
  m_bRememberPlacement = TRUE;
  m_strPlacementSection = kSection;
}

// A download still running is cancelled; it deletes itself when it ends.
CVideoMessageRecvFrame::~CVideoMessageRecvFrame() { CVMailThread::Release(m_download); }

BOOL CVideoMessageRecvFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  RemoveSizing(cs);
  return TRUE;
}

// Returning -1 makes window creation fail, and CreateReceiveWindow then returns null. The view has
// to exist before ApplyOwnFonts and ShowMessage, which work on its controls. The notify window is
// registered before ShowMessage because that call may start playback at once.
int CVideoMessageRecvFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_statusBar.CreateOnePane(this)) return -1;
  m_view = new CVideoMessageRecvView;
  if (!CreateFormViewPane(this, m_view)) return -1;
  ApplyOwnFonts();
  CDShowHelperAbstr* helper = GetVideoMailHelper();
  if (!helper) return -1;
  helper->SetPlaybackNotifyWindow(m_hWnd);
  // ShowMessage assigns its argument to m_message, so it is given a copy and not a reference to
  // the member itself.
  const VIDEOMSG_PROPS first = m_message;
  ShowMessage(first);
  return 0;
}

// The master is told while m_hWnd is still valid, since the handle is what identifies the closing
// window to it.
void CVideoMessageRecvFrame::OnDestroy() {
  StopPlayback();
  if (CDShowHelperAbstr* helper = GetVideoMailHelper()) helper->SetPlaybackNotifyWindow(nullptr);
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

void CVideoMessageRecvFrame::ShowMessage(const VIDEOMSG_PROPS& message) {
  // A message that arrives during a download is dropped, so the running thread's status messages
  // still belong to m_message.
  if (m_downloading) return;
  if (!SameUid(message.uid, m_message.uid) && m_playing) StopPlayback();
  m_message = message;
  m_view->SetDlgItemText(IDC_VMAIL_SIZE, FormatKilobytes(message.size).c_str());
  m_view->SetDlgItemText(IDC_VMAIL_LENGTH, FormatMinutesSeconds(message.length).c_str());
  if (m_view->m_subject) {
    // The length is passed explicitly, so the text need not end in a zero character.
    const std::wstring subject(message.subject, SubjectLength(message));
    m_view->m_subject->SetTextW(subject.c_str());
  }
  m_view->SetDlgItemText(IDC_VMAIL_BITRATE, BandwidthClassName(InfoBandwidthClass(message.info)));
  m_view->SetDlgItemText(IDC_VMAIL_FROM, videomail::PeerName(m_master, message.from, true).c_str());
  // A recipient id of 0 marks a message sent to an e-mail address, which is then shown in place of
  // a contact's name.
  m_view->SetDlgItemText(IDC_VMAIL_TO, message.to == 0 ? message.address.c_str()
                                                        : videomail::PeerName(m_master, message.to, true).c_str());
  // The path is built from the uid, so a message fetched earlier is found again and plays without
  // a second download.
  if (IsPlainFile(GetVideoMessagePath(ToGuid(message.uid))))
    StartPlayback();
  else
    StartDownload();
  UpdateControls();
}

// Only asks the media helper to play. m_playing turns true later, when CORE_STATE_STARTING reaches
// OnPlaybackState.
void CVideoMessageRecvFrame::StartPlayback() {
  CDShowHelperAbstr* helper = GetVideoMailHelper();
  if (!helper) return;
  helper->SetMailPlaybackParams(0xFF, 1, GetVideoMessagePath(ToGuid(m_message.uid)), m_view->m_video.m_hWnd,
                                core::CAudioOutDeviceControl().GetSelectedDevice());
}

void CVideoMessageRecvFrame::StopPlayback() {
  if (CDShowHelperAbstr* helper = GetVideoMailHelper()) helper->SetMailPlaybackParams(0x01, 0, "", nullptr, "");
}

// A thread left from an earlier message is released before m_download is overwritten. A failed
// start is reported with the same VMAIL_FAILED status that OnDownloadStatus handles. It is posted,
// not sent, so ShowMessage, and OnCreate on the first call, finish before the error is shown and
// the window closes. The text is a literal and therefore still valid when the posted message is
// handled.
void CVideoMessageRecvFrame::StartDownload() {
  CVMailThread::Release(m_download);
  const char* url = reinterpret_cast<const char*>(::SendMessageA(m_master, WM_MASTER_GET_VMAIL_URL, 0, 0));
  m_download = new CVMailRecvThread(m_hWnd, m_message.to, ToGuid(m_message.uid), url ? url : "", m_message.size);
  if (!m_download->Start()) {
    CVMailThread::Release(m_download);
    PostMessage(WM_VMAIL_RECV_STATUS, VMAIL_FAILED, reinterpret_cast<LPARAM>("Failed to download message data!"));
  }
}

void CVideoMessageRecvFrame::SendReadNotice() {
  // The bit is set in m_message first, so the flags copied below carry it and NeedsReadNotice sees
  // it when the same message is played again.
  m_message.flags |= VMAIL_READ;
  VIDEO_MAIL_ITEM item{};
  item.from = m_message.from;
  item.to = m_message.to;
  item.uid = m_message.uid;
  item.attribute = m_message.attribute;
  item.flags = m_message.flags;
  MSG_VIDEO_MAIL_RECORD record{};
  record.type = MSG_VIDEO_MAIL;
  // The counter has sixteen bits, so the number after 65535 is 0.
  record.requestNumber = ++g_sequence;
  record.subtype = VMAIL_CHANGE_FLAGS;
  record.count = 1;
  // The record points at a local item. SendMessage returns after the master has handled the
  // record, so both outlive their use.
  record.messages = &item;
  ::SendMessageA(m_master, WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&record), 0);
}

// Play stays enabled during playback because it then works as Stop. Reply and Forward need both
// flags to be false, the same condition that OpenSendWindow tests.
void CVideoMessageRecvFrame::UpdateControls() {
  videomail::EnableItem(m_view, IDC_VMAIL_CLOSE, !m_downloading);
  videomail::EnableItem(m_view, IDC_VMAIL_PLAY, !m_downloading);
  videomail::EnableItem(m_view, IDC_VMAIL_REPLY, !m_downloading && !m_playing);
  videomail::EnableItem(m_view, IDC_VMAIL_FORWARD, !m_downloading && !m_playing);
  videomail::ShowItem(m_view, IDC_VMAIL_STATUS, m_downloading);
  videomail::ShowItem(m_view, IDC_VMAIL_PROGRESS, m_downloading);
  m_view->SetDlgItemText(IDC_VMAIL_PLAY, m_playing ? "Stop" : "Play");
  SetStatusText(m_downloading ? "Downloading..." : "");
}

void CVideoMessageRecvFrame::OpenSendWindow(uint32_t mode) {
  // Repeated here because a command can arrive without a click on an enabled button.
  if (m_downloading || m_playing) return;
  // The copy keeps the message stable while SendMessage runs the master's code; its address in
  // sendMode is valid for just that long.
  const VIDEOMSG_PROPS message = m_message;
  VMAIL_SEND_MODE sendMode{mode, 0, &message};
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_SEND, reinterpret_cast<LPARAM>(&sendMode));
  // Posted, so the window is destroyed after the command handler has returned.
  PostMessage(WM_CLOSE);
}

void CVideoMessageRecvFrame::OnPlay() {
  if (m_playing)
    StopPlayback();
  else
    StartPlayback();
}

void CVideoMessageRecvFrame::OnReply() { OpenSendWindow(VMAIL_MODE_REPLY); }

void CVideoMessageRecvFrame::OnForward() { OpenSendWindow(VMAIL_MODE_FORWARD); }

void CVideoMessageRecvFrame::OnCloseButton() {
  if (!m_downloading) PostMessage(WM_CLOSE);
}

LRESULT CVideoMessageRecvFrame::OnOpenMessage(WPARAM wParam, LPARAM) {
  if (const auto* message = reinterpret_cast<const VIDEOMSG_PROPS*>(wParam)) ShowMessage(*message);
  return 0;
}

LRESULT CVideoMessageRecvFrame::OnDownloadStatus(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case VMAIL_STARTED:
      m_downloading = true;
      UpdateControls();
      break;
    case VMAIL_DONE:
      m_downloading = false;
      UpdateControls();
      StartPlayback();
      break;
    // A failed download leaves nothing to play, so the window closes after the report.
    case VMAIL_FAILED:
      m_downloading = false;
      UpdateControls();
      g_notifier.NotifyError(m_hWnd, lParam ? reinterpret_cast<const char*>(lParam) : "");
      PostMessage(WM_CLOSE);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CVideoMessageRecvFrame::OnDownloadProgress(WPARAM wParam, LPARAM lParam) {
  // The range comes first because the control limits the position to its current range. With
  // lParam 500 and wParam 125 the bar stands at a quarter.
  m_view->m_progress.SetRange32(0, static_cast<int>(lParam));
  m_view->m_progress.SetPos(static_cast<int>(wParam));
  return 0;
}

LRESULT CVideoMessageRecvFrame::OnPlaybackState(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case CORE_STATE_OFF:
      // NeedsReadNotice has to see m_playing as it was during playback, so the flag is cleared
      // afterwards.
      if (NeedsReadNotice(m_playing, m_message.from, m_ownUserId, m_message.flags)) SendReadNotice();
      m_playing = false;
      UpdateControls();
      break;
    case CORE_STATE_STARTING:
      m_playing = true;
      UpdateControls();
      break;
    case CORE_STATE_FAILED: {
      const std::string text =
          std::string("Failed to playback with code:\n") + (lParam ? reinterpret_cast<const char*>(lParam) : "");
      g_notifier.NotifyError(m_hWnd, text);
      StopPlayback();
      m_playing = false;
      UpdateControls();
      break;
    }
    default:
      break;
  }
  return 0;
}

LRESULT CVideoMessageRecvFrame::OnSessionState(WPARAM wParam, LPARAM lParam) {
  m_ownStatus = static_cast<uint32_t>(wParam);
  const int previous = m_connection;
  m_connection = static_cast<int>(lParam);
  // Acts on the change from connected (0) to any other value, so repeated notices of a lost
  // connection do nothing more. With the notify window withdrawn, the end of playback no longer
  // reaches this window and cannot trigger a read notice while disconnected.
  if (previous == 0 && m_connection != 0) {
    if (CDShowHelperAbstr* helper = GetVideoMailHelper()) helper->SetPlaybackNotifyWindow(nullptr);
    PostMessage(WM_CLOSE);
  }
  return 0;
}

LRESULT CVideoMessageRecvFrame::OnUserDetails(WPARAM wParam, LPARAM lParam) {
  const auto* user = reinterpret_cast<const USER_DETAILS*>(wParam);
  if (!user || lParam == 3 || lParam == 4) return 0;
  if (user->userId == m_message.from) m_view->SetDlgItemText(IDC_VMAIL_FROM, user->displayName.c_str());
  // The test for 0 keeps an e-mail address in the To field from being overwritten.
  if (user->userId == m_message.to && m_message.to != 0)
    m_view->SetDlgItemText(IDC_VMAIL_TO, user->displayName.c_str());
  return 0;
}

LRESULT CVideoMessageRecvFrame::OnIgnoredNotice(WPARAM, LPARAM) { return 0; }

void CVideoMessageRecvFrame::ApplyOwnFonts() {
  // The test allows for a call before OnCreate has made the view.
  if (m_view) videomail::SetBoldLabels(m_view, kBoldLabels, sizeof kBoldLabels / sizeof kBoldLabels[0]);
}

// Returns null when the request carries no message or the window cannot be created. The frame's
// constructor copies the message, so the caller's pointer is not needed afterwards.
HWND CreateReceiveWindow(const CHILD_WINDOW_REQUEST& request) {
  const auto* message = reinterpret_cast<const VIDEOMSG_PROPS*>(request.lParam);
  if (!message) return nullptr;
  auto* frame = new CVideoMessageRecvFrame(request.masterWindow, request.ownUserId, *message);
  if (!frame->LoadFrame(IDR_VMAIL_RECV, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}
