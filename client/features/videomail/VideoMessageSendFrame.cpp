/*
 * Records a video message, or takes one to forward, and sends it to a contact or an e-mail
 * address. WM_VMAIL_SET_SEND_MODE prepares the window, OnRecord fills the file named by m_uid, and
 * OnSend starts an upload or a forward. When that reports VMAIL_DONE, RegisterMessage announces
 * the message to the server, whose answer ends the sending. Notices from the media helper, the
 * transfer and the session change the state members and then call UpdateControls, which recomputes
 * the buttons, labels and recipient from them and from the controls.
 */
#include "videomail/VideoMessageSendFrame.h"

#include <lmcore/DShowHelper.h>
#include <lmcore/DeviceControl.h>
#include <lmshell/CustomUI.h>

#include <vector>

#include "messages/RichViews.h"
#include "model/Lookup.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "shared/FeatureFrames.h"
#include "session/ClientSeams.h"
#include "session/ContactList.h"
#include "session/Notifier.h"
#include "ui/ContactRows.h"
#include "videomail/VideoMailIds.h"
#include "videomail/VideoMailUid.h"
#include "videomail/VideoMailWindows.h"

namespace {

constexpr const char* kSection = "VideoMsgSend";
constexpr const char* kSettings = "VideoMail";
constexpr const char* kCaption = "Video Message";
constexpr int kBoldLabels[] = {IDC_VMAIL_LABEL_SIZE, IDC_VMAIL_LABEL_LENGTH, IDC_VMAIL_LABEL_1239,
                               IDC_VMAIL_LABEL_1243, IDC_VMAIL_LABEL_1245, IDC_VMAIL_LABEL_1259};
constexpr int kInformation[] = {IDC_VMAIL_LABEL_SIZE, IDC_VMAIL_LABEL_LENGTH, IDC_VMAIL_SIZE, IDC_VMAIL_LENGTH};
constexpr size_t kEmailChars = 256;
constexpr size_t kRememberedAddresses = 10;
constexpr int kAudioRate = 2400;
constexpr int kIconLeft = 2;
// The 16 pixel icon spans 2 to 18, so names start at 20 with a gap of 2.
constexpr int kNameLeft = kIconLeft + 18;

uint16_t g_sequence = 0;  // the send windows' request numbers


// Called back for the contacts while FillContacts is waiting in SendMessage; context is the combo.
// The combo holds no strings: the user id itself is passed in place of the text pointer and
// becomes the item data, which FindUser, CompareItem and DrawItem read back. An id already listed
// is not added again.
void AddContact(uint32_t userId, uint32_t, CContactItem*, intptr_t context) {
  auto* combo = reinterpret_cast<CContactsCombo*>(context);
  if (combo->FindUser(userId) < 0) combo->AddString(reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(userId)));
}

std::string Text(LPARAM text) { return text ? reinterpret_cast<const char*>(text) : ""; }

}  // namespace

// --- the contacts combo -------------------------------------------------------

int CContactsCombo::FindUser(uint32_t userId) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (static_cast<uint32_t>(GetItemData(i)) == userId) return i;
  }
  return -1;
}

// 18 pixels leave one above and one below the 16 pixel icon that DrawItem centres.
void CContactsCombo::MeasureItem(LPMEASUREITEMSTRUCT measure) { measure->itemHeight = 18; }

// Gives the sorted combo its order when AddString places an id. Names are looked up through the
// master and compared without regard to case. An id the master does not know sorts in front of one
// it knows.
int CContactsCombo::CompareItem(LPCOMPAREITEMSTRUCT compare) {
  const CContactItem* first = FindMasterContact(m_master, static_cast<uint32_t>(compare->itemData1));
  const CContactItem* second = FindMasterContact(m_master, static_cast<uint32_t>(compare->itemData2));
  if (!first) return -1;
  if (!second) return 1;
  const int order = CompareNamesNoCase(first->details.displayName, second->details.displayName);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Name and status are looked up at each drawing and not stored in the row, so invalidating the
// combo is enough to show a change. The background is filled before the early returns, so a row
// without a contact still comes out blank and not with old pixels.
void CContactsCombo::DrawItem(LPDRAWITEMSTRUCT draw) {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  CDC* dc = CDC::FromHandle(draw->hDC);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  COLORREF back = look.crWindow;
  if (!IsWindowEnabled())
    back = look.crBtnFace;
  else if (selected)
    back = look.crHighlight;
  CRect rect(draw->rcItem);
  dc->FillSolidRect(&rect, back);
  // Windows passes -1 when there is no item to draw, as in the closed part of a combo without a
  // selection.
  if (draw->itemID == static_cast<UINT>(-1)) return;
  const CContactItem* contact = FindMasterContact(m_master, static_cast<uint32_t>(draw->itemData));
  if (!contact) return;
  if (HICON icon = mfc::LoadIcon16x16(static_cast<UINT>(GetStatusIconId(contact->details.status)), TRUE))
    ::DrawIconEx(draw->hDC, rect.left + kIconLeft, rect.top + (rect.Height() - 16) / 2, icon, 16, 16, 0, nullptr,
                 DI_NORMAL);
  // The device context belongs to the control, so the font, colour and mode set below are undone
  // by RestoreDC.
  const int saved = dc->SaveDC();
  dc->SelectObject(CFont::FromHandle(look.hFont));
  dc->SetTextColor(selected ? look.crHighlightText : look.crWindowText);
  dc->SetBkMode(TRANSPARENT);
  CRect text(rect.left + kNameLeft, rect.top, rect.right, rect.bottom);
  dc->DrawText(contact->details.displayName.c_str(), -1, &text,
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  dc->RestoreDC(saved);
}

// --- view ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVideoMessageSendView, CCustomUIFormView)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CVideoMessageSendView::CVideoMessageSendView() : CCustomUIFormView(IDD_VMAIL_SEND) { mfc::AfxInitRichEditEx(); }

// The view was created with new and deletes itself once its window is gone, so the frame must not
// delete m_view.
void CVideoMessageSendView::PostNcDestroy() { delete this; }

BOOL CVideoMessageSendView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler) {
  // Edit commands go to the subject first. The pointer is null until OnInitialUpdate has attached
  // the control.
  if (m_subject && m_subject->m_hWnd && m_subject->OnCmdMsg(id, code, extra, handler)) return TRUE;
  return CCustomUIFormView::OnCmdMsg(id, code, extra, handler);
}

void CVideoMessageSendView::OnInitialUpdate() {
  // The video window's handle serves as the mark that the controls are attached, so a repeated
  // call neither subclasses them again nor adds the list entries twice.
  if (!m_video.m_hWnd) {
    m_video.SubclassDlgItem(IDC_VMAIL_VIDEO, this);
    videomail::SubclassButton(m_record, this, IDC_VMAIL_RECORD);
    videomail::SubclassButton(m_preview, this, IDC_VMAIL_PREVIEW);
    videomail::SubclassButton(m_send, this, IDC_VMAIL_SEND);
    m_contacts.SubclassDlgItem(IDC_VMAIL_CONTACTS, this);
    m_email.SubclassDlgItem(IDC_VMAIL_EMAIL, this);
    m_email.LimitText(static_cast<int>(kEmailChars));
    m_type.SubclassDlgItem(IDC_VMAIL_TYPE, this);
    // The index is the stored setting: 0 is audio and video, 1 is audio only. State,
    // StartRecording and RegisterMessage compare with these numbers, so the order must stay.
    m_type.AddString("Audio and Video");
    m_type.AddString("Audio only");
    m_quality.SubclassDlgItem(IDC_VMAIL_QUALITY, this);
    m_quality.AddString("Image quality");
    m_quality.AddString("Balance");
    m_quality.AddString("Framerate");
    m_slider.SubclassDlgItem(IDC_VMAIL_SLIDER, this);
    // The five positions 0 to 4 are the bandwidth setting, which is why OnCreate clamps the stored
    // value with 4.
    m_slider.SetRange(0, 4, TRUE);
    m_slider.SetTicFreq(1);
    m_progress.SubclassDlgItem(IDC_VMAIL_PROGRESS, this);
    m_subject = videomail::SubclassSubject(this, IDC_VMAIL_SUBJECT, new CRichViewInput);
    // Lets in one character more than is sent; Subject() cuts the text to kSubjectChars.
    if (m_subject) m_subject->GetRichEditCtrl().LimitText(static_cast<long>(kSubjectChars + 1));
  }
  CCustomUIFormView::OnInitialUpdate();
}

void CVideoMessageSendView::OnHScroll(UINT code, UINT, CScrollBar* bar) {
  // Waits for the end of a slider movement. SettingsChanged may ask a question, which must not
  // appear for every position passed while dragging.
  if (code == TB_ENDTRACK && bar && bar->m_hWnd == m_slider.m_hWnd)
    GetParent()->SendMessage(WM_VMAIL_SLIDER_END, static_cast<WPARAM>(m_slider.GetPos()), 0);
}

// --- frame --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVideoMessageSendFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_VMAIL_RECORD, &CVideoMessageSendFrame::OnRecord)
  ON_BN_CLICKED(IDC_VMAIL_PREVIEW, &CVideoMessageSendFrame::OnPreview)
  ON_BN_CLICKED(IDC_VMAIL_SEND, &CVideoMessageSendFrame::OnSend)
  ON_BN_CLICKED(IDC_VMAIL_BY_CONTACT, &CVideoMessageSendFrame::OnRecipientControl)
  ON_BN_CLICKED(IDC_VMAIL_BY_EMAIL, &CVideoMessageSendFrame::OnRecipientControl)
  ON_CBN_SELCHANGE(IDC_VMAIL_CONTACTS, &CVideoMessageSendFrame::OnRecipientControl)
  ON_CBN_SELCHANGE(IDC_VMAIL_EMAIL, &CVideoMessageSendFrame::OnEmailChosen)
  ON_CBN_EDITCHANGE(IDC_VMAIL_EMAIL, &CVideoMessageSendFrame::OnRecipientControl)
  ON_CBN_SELCHANGE(IDC_VMAIL_TYPE, &CVideoMessageSendFrame::OnSettingsControl)
  ON_CBN_SELCHANGE(IDC_VMAIL_QUALITY, &CVideoMessageSendFrame::OnSettingsControl)
  ON_MESSAGE(WM_VMAIL_SLIDER_END, &CVideoMessageSendFrame::OnSliderEnd)
  ON_MESSAGE(WM_VMAIL_SET_SEND_MODE, &CVideoMessageSendFrame::OnSetSendMode)
  ON_MESSAGE(CORE_NOTIFY_RECORD_STATE, &CVideoMessageSendFrame::OnRecordState)
  ON_MESSAGE(CORE_NOTIFY_PLAYBACK_STATE, &CVideoMessageSendFrame::OnPlaybackState)
  ON_MESSAGE(CORE_NOTIFY_STATISTICS, &CVideoMessageSendFrame::OnStatistics)
  ON_MESSAGE(WM_VMAIL_SEND_PROGRESS, &CVideoMessageSendFrame::OnSendProgress)
  ON_MESSAGE(WM_VMAIL_SEND_STATUS, &CVideoMessageSendFrame::OnSendStatus)
  ON_MESSAGE(WM_VMAIL_RECV_PROGRESS, &CVideoMessageSendFrame::OnIgnoredNotice)
  ON_MESSAGE(WM_SESSION_RECORD, &CVideoMessageSendFrame::OnSessionRecord)
  ON_MESSAGE(WM_SESSION_STATE, &CVideoMessageSendFrame::OnSessionState)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, &CVideoMessageSendFrame::OnContactsChanged)
  ON_MESSAGE(WM_SESSION_CONTACT_STATUS, &CVideoMessageSendFrame::OnContactNotice)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &CVideoMessageSendFrame::OnContactNotice)
END_MESSAGE_MAP()

CVideoMessageSendFrame::CVideoMessageSendFrame(HWND master, uint32_t ownUserId)
    : m_master(master), m_ownUserId(ownUserId) {
  m_bWithHeaderBar = FALSE;
  m_bTabNavigation = TRUE;
  m_bRememberPlacement = TRUE;
  m_strPlacementSection = kSection;
  ::CoCreateGuid(&m_uid);
}

// A running upload is cancelled; it deletes itself when it ends.
CVideoMessageSendFrame::~CVideoMessageSendFrame() { CVMailThread::Release(m_upload); }

BOOL CVideoMessageSendFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  RemoveSizing(cs);
  return TRUE;
}

// The file name comes from m_uid, so a new uid also means a new file. TakeFreshUidIfDue must
// therefore run before the path for a recording is taken.
std::string CVideoMessageSendFrame::MessagePath() const { return GetVideoMessagePath(m_uid); }

// Builds the window, then the mirror, then the stored settings. The combo gets its master before
// the pane is created, because comparing and drawing rows look contacts up there. UpdateControls
// comes last, when the controls it reads hold their initial values. m_mode is still 0 at the end
// and is set by the first WM_VMAIL_SET_SEND_MODE.
int CVideoMessageSendFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  CDShowHelperAbstr* helper = GetVideoMailHelper();
  if (!helper) return -1;
  if (!m_statusBar.CreateOnePane(this)) return -1;
  m_view = new CVideoMessageSendView;
  m_view->m_contacts.m_master = m_master;
  if (!CreateFormViewPane(this, m_view)) return -1;
  ApplyOwnFonts();

  helper->SetRecordNotifyWindow(m_hWnd);
  helper->SetPlaybackNotifyWindow(m_hWnd);
  // A helper that is running just a preview has it switched off here. m_selfViewOff remembers
  // this, so that OnDestroy switches it on again.
  if (helper->IsPreviewOnly()) {
    helper->SetVideoSendParams(0x01, 0, "", nullptr, 0, 0, 0, 0, 0, 0);
    m_selfViewOff = true;
  }
  // The mirror runs if the preview was just switched off or no video is being sent. Otherwise a
  // conference is using the video, and the user is told.
  if (m_selfViewOff || helper->GetStreamState(STREAM_VIDEO_SEND) == CORE_STATE_OFF) {
    m_media = MEDIA_MIRROR;
    StartMirror(1);
  } else {
    g_notifier.NotifyError(m_hWnd, "Unable to display mirror while conference is in progress");
    StartMirror(0);
  }
  ::SendMessageA(m_master, WM_SETTINGS_CHANGED, 0, 0);
  FillContacts();

  IProfileStore& profile = GetAppProfile();
  // The limits 4, 2 and 1 match the slider's last position and the last index of the quality and
  // type lists. Controls and members start out equal, as SettingsChanged detects a change by
  // comparing them.
  m_bandwidth = ClampSetting(profile.GetInt(kSettings, "Bandwidth", 3), 4);
  m_preference = ClampSetting(profile.GetInt(kSettings, "CompressionQuality", 1), 2);
  m_type = ClampSetting(profile.GetInt(kSettings, "Type", 0), 1);
  m_view->m_slider.SetPos(m_bandwidth);
  m_view->m_quality.SetCurSel(m_preference);
  m_view->m_type.SetCurSel(m_type);
  // The addresses are stored under MRU0 to MRU9; entries without a value are left out of the list.
  for (unsigned i = 0; i < kRememberedAddresses; ++i) {
    const std::string address = profile.GetString(kSettings, ("MRU" + std::to_string(i)).c_str(), "");
    if (!address.empty()) m_view->m_email.AddString(address.c_str());
  }
  UpdateControls();
  return 0;
}

// The initializing dialog goes first, since it is a child object of this frame and has the frame
// disabled. Media is stopped before the preview that OnCreate switched off is restored.
void CVideoMessageSendFrame::OnDestroy() {
  RemoveInitializing();
  if (CDShowHelperAbstr* helper = GetVideoMailHelper()) {
    StopMedia();
    if (m_selfViewOff) helper->SetVideoSendParams(0x01, 1, "", nullptr, 0, 0, 0, 0, 0, 0);
    ::SendMessageA(m_master, WM_SETTINGS_CHANGED, 0, 0);
  }
  IProfileStore& profile = GetAppProfile();
  // Saves the accepted settings held in the members, not the positions of the controls. The
  // addresses are not written here because RememberEmail stores them at each send.
  profile.WriteInt(kSettings, "Bandwidth", m_bandwidth);
  profile.WriteInt(kSettings, "CompressionQuality", m_preference);
  profile.WriteInt(kSettings, "Type", m_type);
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

// --- media ----------------------------------------------------------------------

void CVideoMessageSendFrame::StartMirror(int enable) {
  if (CDShowHelperAbstr* helper = GetVideoMailHelper())
    helper->SetMailRecordParams(0x1F, enable, "", m_view->m_video.m_hWnd, "",
                                core::CVideoDeviceControl().GetSelectedDevice(), 0, 0, 0);
}

// Ends recording, mirror and playback and withdraws both notify windows. No closing notices arrive
// after that, so a caller that keeps the window open has to reset m_previewing and m_fileClosing
// itself, and the windows must be registered again, as OnSessionState does on reconnection.
void CVideoMessageSendFrame::StopMedia() {
  if (CDShowHelperAbstr* helper = GetVideoMailHelper()) {
    helper->SetMailRecordParams(0x01, 0, "", nullptr, "", "", 0, 0, 0);
    helper->SetMailPlaybackParams(0x01, 0, "", nullptr, "");
    helper->SetRecordNotifyWindow(nullptr);
    helper->SetPlaybackNotifyWindow(nullptr);
  }
  m_media = MEDIA_NONE;
}

// The uid is kept until the server has registered the message, so a failed send can be repeated
// with the same uid and file. After a registration the next message needs another, or it would
// share the file and identity of the one already sent.
void CVideoMessageSendFrame::TakeFreshUidIfDue() {
  if (m_uidState.TakeFresh()) ::CoCreateGuid(&m_uid);
}

// The uid is settled before MessagePath uses it. m_media is set before the helper is called,
// because OnRecordState uses it to tell the start or failure of a recording from that of the
// mirror.
void CVideoMessageSendFrame::StartRecording() {
  CDShowHelperAbstr* helper = GetVideoMailHelper();
  if (!helper) return;
  TakeFreshUidIfDue();
  m_media = MEDIA_RECORDING;
  // Audio only (type 1) records without a camera.
  const std::string camera = m_type == 1 ? std::string() : core::CVideoDeviceControl().GetSelectedDevice();
  helper->SetMailRecordParams(0xFF, 1, MessagePath(), m_view->m_video.m_hWnd,
                              core::CAudioInDeviceControl().GetSelectedDevice(), camera, kAudioRate,
                              m_view->m_quality.GetCurSel(), m_view->m_slider.GetPos());
}

// Reads the final figures before the helper is switched from the recording back to the mirror. The
// size is the sum of both streams: 40000 audio and 260000 video bytes give 300000. The length is
// taken from the audio stream, in whole seconds, so 65400 milliseconds become 65. RegisterMessage
// sends both values later.
void CVideoMessageSendFrame::StopRecording() {
  CDShowHelperAbstr* helper = GetVideoMailHelper();
  if (!helper) return;
  STREAM_STATISTICS audio{}, video{};
  helper->GetStatistics(audio, 5);
  helper->GetStatistics(video, 7);
  m_recordedSize = audio.bytes + video.bytes;
  m_recordedLength = audio.elapsed / 1000;
  m_media = MEDIA_MIRROR;
  m_nothingRecorded = false;
  // Stays set until OnRecordState hears that recording is off or has failed. It is set before the
  // helper call, so a notice that comes during the call is not overwritten.
  m_fileClosing = true;
  UpdateControls();
  helper->SetMailRecordParams(0x1B, 1, "", nullptr, "", core::CVideoDeviceControl().GetSelectedDevice(), 0, 0, 0);
}

// Shows a modeless dialog and disables the frame, which gives the effect of a modal one while
// messages keep flowing. UpdateControls calls this on each statistics notice, so an existing
// dialog is left alone.
void CVideoMessageSendFrame::ShowInitializing() {
  if (m_initializing) return;
  m_initializing = new CDialog;
  if (!m_initializing->Create(IDD_VMAIL_INITIALIZING, this)) {
    delete m_initializing;
    m_initializing = nullptr;
    return;
  }
  EnableWindow(FALSE);
  m_initializing->ShowWindow(SW_SHOW);
}

void CVideoMessageSendFrame::RemoveInitializing() {
  if (!m_initializing) return;
  // The frame is enabled before the dialog is destroyed. Otherwise Windows would find the owner
  // disabled and activate some other window.
  EnableWindow(TRUE);
  SetFocus();
  m_initializing->DestroyWindow();
  delete m_initializing;
  m_initializing = nullptr;
}

// --- controls -------------------------------------------------------------------

SEND_STATE CVideoMessageSendFrame::State() const {
  SEND_STATE s;
  s.connected = m_connection == 0;
  s.sending = m_sending;
  s.recording = m_media == MEDIA_RECORDING;
  s.previewing = m_previewing;
  s.nothingRecorded = m_nothingRecorded;
  s.forward = m_mode == VMAIL_MODE_FORWARD;
  s.audioOnly = m_view->m_type.GetCurSel() == 1;
  s.fileClosing = m_fileClosing;
  s.byContact = m_view->IsDlgButtonChecked(IDC_VMAIL_BY_CONTACT) == BST_CHECKED;
  s.byEmail = m_view->IsDlgButtonChecked(IDC_VMAIL_BY_EMAIL) == BST_CHECKED;
  s.contactSelected = m_view->m_contacts.GetCurSel() >= 0;
  s.emailEntered = !EmailText().empty();
  return s;
}

std::string CVideoMessageSendFrame::EmailText() const {
  CString text;
  m_view->m_email.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

// Brings the whole window into line with the current state. It can be called at any time and as
// often as wanted, as it recomputes everything and returns at once while there is no view.
void CVideoMessageSendFrame::UpdateControls() {
  if (!m_view || !m_view->m_hWnd) return;
  const SEND_STATE state = State();
  // Recomputed on each call. It stays 0 unless the contact option is chosen and a contact is
  // selected, and OnSend takes 0 to mean the e-mail address.
  m_recipient = 0;
  if (state.byContact && state.contactSelected)
    m_recipient = static_cast<uint32_t>(m_view->m_contacts.GetItemData(m_view->m_contacts.GetCurSel()));
  const SEND_CONTROLS enabled = SendControls(state);
  const std::pair<int, bool> controls[] = {
      {IDC_VMAIL_RECORD, enabled.record},        {IDC_VMAIL_SEND, enabled.send},
      {IDC_VMAIL_PREVIEW, enabled.preview},      {IDC_VMAIL_SLIDER, enabled.slider},
      {IDC_VMAIL_QUALITY, enabled.quality},      {IDC_VMAIL_TYPE, enabled.type},
      {IDC_VMAIL_BY_CONTACT, enabled.radios},    {IDC_VMAIL_BY_EMAIL, enabled.radios},
      {IDC_VMAIL_SUBJECT, enabled.subject},      {IDC_VMAIL_CONTACTS, enabled.contacts},
      {IDC_VMAIL_EMAIL, enabled.email},
  };
  for (const auto& [id, on] : controls) videomail::EnableItem(m_view, id, on);
  m_view->SetDlgItemText(IDC_VMAIL_RECORD, enabled.recordShowsStop ? "Stop" : "Record");
  m_view->SetDlgItemText(IDC_VMAIL_PREVIEW, enabled.previewShowsStop ? "Stop" : "Preview");
  videomail::ShowItem(m_view, IDC_VMAIL_STATUS, enabled.showProgress);
  videomail::ShowItem(m_view, IDC_VMAIL_PROGRESS, enabled.showProgress);
  // While disconnected, the figures below are left alone and no recording can be starting, so a
  // waiting dialog must not keep the frame disabled.
  if (!state.connected) {
    RemoveInitializing();
    SetStatusText("");
    return;
  }
  const std::string estimate =
      std::to_string(EstimatedKbPerMinute(state.audioOnly, m_view->m_slider.GetPos())) + " kb/min";
  m_view->SetDlgItemText(IDC_VMAIL_ESTIMATE, estimate.c_str());
  // A forward shows the length and size of the original message. No recording is awaited, so the
  // dialog is removed.
  if (state.forward) {
    m_view->SetDlgItemText(IDC_VMAIL_LENGTH, FormatMinutesSeconds(m_forwarded.length).c_str());
    m_view->SetDlgItemText(IDC_VMAIL_SIZE, FormatKbytes(m_forwarded.size).c_str());
    for (int id : kInformation) videomail::ShowItem(m_view, id, true);
    RemoveInitializing();
  }
  CDShowHelperAbstr* helper = GetVideoMailHelper();
  if (state.recording && helper) {
    STREAM_STATISTICS audio{}, video{};
    helper->GetStatistics(audio, 5);
    helper->GetStatistics(video, 7);
    const uint32_t bytes = audio.bytes + video.bytes;
    m_view->SetDlgItemText(IDC_VMAIL_LENGTH, FormatMinutesSeconds(audio.elapsed / 1000).c_str());
    m_view->SetDlgItemText(IDC_VMAIL_SIZE, FormatKbytes(bytes).c_str());
    for (int id : kInformation) videomail::ShowItem(m_view, id, bytes > 0);
    // The dialog stays until the first bytes are recorded. With 0 bytes the size and length are
    // hidden and the dialog is up; at the first notice with more, the figures appear and the frame
    // can be used again.
    if (bytes == 0) {
      ShowInitializing();
    } else {
      RemoveInitializing();
      helper->UpdateRecordPreviewWindow();
    }
  }
  SetStatusText(state.sending ? "Sending..." : "");
}

// The enumeration runs inside SendMessage, so the combo's address is needed just for this call.
void CVideoMessageSendFrame::FillContacts() {
  m_view->m_contacts.ResetContent();
  ::SendMessageA(m_master, WM_MASTER_ENUM_CONTACTS, reinterpret_cast<WPARAM>(&AddContact),
                 reinterpret_cast<LPARAM>(&m_view->m_contacts));
}

// Selects the contact and the contact option. With id 0 or a user who is not in the list the item
// is -1, which clears the selection and switches to the e-mail option.
void CVideoMessageSendFrame::PreselectRecipient(uint32_t userId) {
  const int item = userId ? m_view->m_contacts.FindUser(userId) : -1;
  m_view->m_contacts.SetCurSel(item);
  m_view->CheckRadioButton(IDC_VMAIL_BY_CONTACT, IDC_VMAIL_BY_EMAIL,
                           item >= 0 ? IDC_VMAIL_BY_CONTACT : IDC_VMAIL_BY_EMAIL);
}

void CVideoMessageSendFrame::SetSubject(const std::basic_string<WideChar>& subject) {
  if (m_view->m_subject) m_view->m_subject->SetTextW(subject.c_str());
}

std::basic_string<WideChar> CVideoMessageSendFrame::Subject() const {
  if (!m_view->m_subject) return {};
  WideChar text[kSubjectChars * 2 + 2] = {};
  // GetTextW's result is treated as a number of bytes: it is divided by the character size, and a
  // negative result counts as an empty subject.
  const int bytes = m_view->m_subject->GetTextW(text, static_cast<int>(sizeof text - sizeof(WideChar)));
  std::basic_string<WideChar> subject(text, static_cast<size_t>(bytes > 0 ? bytes : 0) / sizeof(WideChar));
  if (subject.size() > kSubjectChars) subject.resize(kSubjectChars);
  return subject;
}

// --- the mode ---------------------------------------------------------------------

LRESULT CVideoMessageSendFrame::OnSetSendMode(WPARAM wParam, LPARAM) {
  const auto* request = reinterpret_cast<const VMAIL_SEND_MODE*>(wParam);
  if (!request || m_sending) return 0;
  // The first request, with m_mode still 0, is never questioned. Later ones are accepted silently
  // just when nothing is recorded and the mode stays the same; on any answer but yes the current
  // message is kept.
  if (m_mode != 0 && (!m_nothingRecorded || request->mode != m_mode)) {
    if (GetMessageAnswerer().Ask(m_hWnd, "Current message was not sent and will be lost. Would you like to continue?",
                                 kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return 0;
  }
  // StopRecording marks a recording as present, so it has to run before the cases below set
  // m_nothingRecorded.
  if (m_media == MEDIA_RECORDING) StopRecording();
  TakeFreshUidIfDue();
  switch (request->mode) {
    case VMAIL_MODE_NEW:
      m_mode = VMAIL_MODE_NEW;
      m_nothingRecorded = true;
      PreselectRecipient(request->recipient);
      break;
    case VMAIL_MODE_REPLY:
      if (!request->message) return 0;
      m_mode = VMAIL_MODE_REPLY;
      m_nothingRecorded = true;
      PreselectRecipient(request->message->from);
      SetSubject(PrefixedSubject("Re: ", *request->message));
      break;
    case VMAIL_MODE_FORWARD:
      if (!request->message) return 0;
      m_mode = VMAIL_MODE_FORWARD;
      // Copied, because the sender's message need not outlive this call; the receive window passes
      // the address of a local.
      m_forwarded = *request->message;
      // The original counts as the recorded content, so it can be sent without recording, and
      // SettingsChanged asks before giving it up.
      m_nothingRecorded = false;
      PreselectRecipient(request->recipient);
      SetSubject(PrefixedSubject("Fwd: ", *request->message));
      break;
    default:
      return 0;
  }
  UpdateControls();
  return 0;
}

// --- buttons ------------------------------------------------------------------------

void CVideoMessageSendFrame::OnRecord() {
  if (m_media == MEDIA_RECORDING) {
    StopRecording();
    return;
  }
  CDShowHelperAbstr* helper = GetVideoMailHelper();
  if (!helper) return;
  // A recording of one's own replaces the forwarded message. In forward mode UpdateControls would
  // remove the initializing dialog and OnSend would forward the original.
  if (m_mode == VMAIL_MODE_FORWARD) m_mode = VMAIL_MODE_NEW;
  if (helper->GetStreamState(STREAM_VIDEO_SEND) != CORE_STATE_OFF ||
      helper->GetStreamState(STREAM_AUDIO_SEND) != CORE_STATE_OFF) {
    g_notifier.NotifyError(m_hWnd, "Unable to start message recording while conference is in progress");
    return;
  }
  // Shown before the recorder starts, to cover the time until the first bytes arrive.
  ShowInitializing();
  StartRecording();
  UpdateControls();
}

void CVideoMessageSendFrame::OnPreview() {
  CDShowHelperAbstr* helper = GetVideoMailHelper();
  if (!helper) return;
  // m_previewing follows the helper's notices in OnPlaybackState, so stopping just asks the helper
  // and leaves the flag to the notice.
  if (m_previewing) {
    helper->SetMailPlaybackParams(0x01, 0, "", nullptr, "");
    return;
  }
  // A command while "Preview" is disabled (posted, keyboard) does nothing.
  if (!SendControls(State()).preview) return;
  helper->SetMailPlaybackParams(0xFF, 1, MessagePath(), m_view->m_video.m_hWnd,
                                core::CAudioOutDeviceControl().GetSelectedDevice());
}

// Merges the address into the list with RememberAddress, stores the result as MRU0, MRU1 and so
// on, and reloads the combo. Emptying a combo also clears its edit part, so the address is put
// back at the end.
void CVideoMessageSendFrame::RememberEmail(const std::string& address) {
  std::vector<std::string> entries;
  for (int i = 0; i < m_view->m_email.GetCount(); ++i) {
    CString entry;
    m_view->m_email.GetLBText(i, entry);
    entries.emplace_back(static_cast<LPCTSTR>(entry));
  }
  const std::vector<std::string> remembered = RememberAddress(address, entries);
  IProfileStore& profile = GetAppProfile();
  for (size_t i = 0; i < remembered.size(); ++i)
    profile.WriteString(kSettings, ("MRU" + std::to_string(i)).c_str(), remembered[i].c_str());
  m_view->m_email.ResetContent();
  for (const std::string& entry : remembered) m_view->m_email.AddString(entry.c_str());
  m_view->m_email.SetWindowText(address.c_str());
}

void CVideoMessageSendFrame::OnSend() {
  // Also a command while "Send" is disabled (posted, keyboard) does nothing.
  if (m_sending || !SendControls(State()).send) return;
  const char* url = reinterpret_cast<const char*>(::SendMessageA(m_master, WM_MASTER_GET_VMAIL_URL, 0, 0));
  // Read before RememberEmail, which rebuilds the combo.
  const std::string address = EmailText();
  if (m_view->IsDlgButtonChecked(IDC_VMAIL_BY_EMAIL) == BST_CHECKED && !address.empty()) RememberEmail(address);
  // The target is fixed here because RegisterMessage needs it after the transfer, when the
  // selection may have changed. An address is kept only if there is no contact id.
  m_sendTo = m_recipient;
  m_sendAddress = m_sendTo == 0 ? address : std::string();
  if (m_mode == VMAIL_MODE_FORWARD) {
    // A forward uploads nothing from this window: the job names the original by its recipient and
    // uid and the copy by the new recipient and m_uid. It is passed to StartForward and not
    // touched again here.
    auto* job = new VMAIL_FORWARD_JOB;
    job->notify = m_hWnd;
    job->sourceTo = m_forwarded.to;
    job->sourceUid = ToGuid(m_forwarded.uid);
    job->targetTo = m_sendTo;
    job->targetUid = m_uid;
    job->url = url ? url : "";
    if (!StartForward(job)) g_notifier.NotifyError(m_hWnd, "Failed to forward message!");
    return;
  }
  // The thread of an earlier send is released before m_upload is overwritten. The new one reports
  // through messages, and OnSendStatus sets m_sending when it has started.
  CVMailThread::Release(m_upload);
  m_upload = new CVMailSendThread(m_hWnd, m_sendTo, m_uid, url ? url : "");
  if (!m_upload->Start()) {
    CVMailThread::Release(m_upload);
    g_notifier.NotifyError(m_hWnd, "Failed to post data!");
  }
}

void CVideoMessageSendFrame::OnRecipientControl() { UpdateControls(); }

// The edit part takes the chosen address only after this notice: take it now.
void CVideoMessageSendFrame::OnEmailChosen() {
  const int item = m_view->m_email.GetCurSel();
  if (item >= 0) {
    CString address;
    m_view->m_email.GetLBText(item, address);
    m_view->m_email.SetWindowText(address);
  }
  UpdateControls();
}

void CVideoMessageSendFrame::OnSettingsControl() { SettingsChanged(); }

LRESULT CVideoMessageSendFrame::OnSliderEnd(WPARAM, LPARAM) {
  SettingsChanged();
  return 0;
}

// Accepts changed settings at once while nothing is recorded. Otherwise the members still describe
// the recording, so a difference leads to a question: with a recording made at bandwidth 3 and the
// slider moved to 4, a refusal puts the slider back to 3 and keeps the recording. The mouse
// capture is released first so that the question can receive the mouse.
void CVideoMessageSendFrame::SettingsChanged() {
  const int type = m_view->m_type.GetCurSel();
  const int preference = m_view->m_quality.GetCurSel();
  const int bandwidth = m_view->m_slider.GetPos();
  if (m_nothingRecorded) {
    UpdateControls();
  } else if (type != m_type || preference != m_preference || bandwidth != m_bandwidth) {
    ::ReleaseCapture();
    if (GetMessageAnswerer().Ask(m_hWnd,
                                 "Recorded message will be lost because you have changed message settings. Do "
                                 "you want to continue?",
                                 kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      // Setting controls from code sends no selection or end-of-track notice, so this does not
      // lead back here. The return skips the assignments below.
      m_view->m_type.SetCurSel(m_type);
      m_view->m_quality.SetCurSel(m_preference);
      m_view->m_slider.SetPos(m_bandwidth);
      return;
    }
    // Dropping the content of a forward leaves an ordinary new message.
    if (m_mode == VMAIL_MODE_FORWARD) m_mode = VMAIL_MODE_NEW;
    m_nothingRecorded = true;
    UpdateControls();
  }
  m_type = type;
  m_preference = preference;
  m_bandwidth = bandwidth;
}

// --- media states ---------------------------------------------------------------------

LRESULT CVideoMessageSendFrame::OnRecordState(WPARAM wParam, LPARAM lParam) {
  const int state = static_cast<int>(wParam);
  switch (state) {
    case CORE_STATE_OFF:
      // The recording's file is finished, so the controls that waited for it can be released.
      m_fileClosing = false;
      UpdateControls();
      break;
    case CORE_STATE_STARTING:
      // The mirror reports its start as well, so the notice counts as a recording only if one was
      // requested.
      if (m_media == MEDIA_RECORDING) m_nothingRecorded = false;
      UpdateControls();
      break;
    case CORE_STATE_FAILED:
      m_fileClosing = false;
      if (m_media == MEDIA_RECORDING) {
        RemoveInitializing();
        g_notifier.NotifyError(m_hWnd, "Failed to record with code:\n" + Text(lParam));
        m_nothingRecorded = true;
        // Set before the mirror starts. If the mirror fails too, its notice takes the other
        // branch, which switches media off, and no endless restart follows.
        m_media = MEDIA_MIRROR;
        StartMirror(1);
        UpdateControls();
      } else if (m_media == MEDIA_MIRROR) {
        g_notifier.NotifyError(m_hWnd, "Failed to start mirror with code:\n" + Text(lParam));
        m_media = MEDIA_NONE;
        if (CDShowHelperAbstr* helper = GetVideoMailHelper())
          helper->SetMailRecordParams(0x01, 0, "", nullptr, "", "", 0, 0, 0);
        UpdateControls();
      }
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CVideoMessageSendFrame::OnPlaybackState(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case CORE_STATE_OFF:
    case CORE_STATE_STARTING:
      m_previewing = wParam != CORE_STATE_OFF;
      UpdateControls();
      break;
    case CORE_STATE_FAILED:
      g_notifier.NotifyError(m_hWnd, "Failed to playback with code:\n" + Text(lParam));
      if (CDShowHelperAbstr* helper = GetVideoMailHelper()) helper->SetMailPlaybackParams(0x01, 0, "", nullptr, "");
      m_previewing = false;
      UpdateControls();
      break;
    default:
      break;
  }
  return 0;
}

// These notices drive the display during recording: UpdateControls reads the new figures and
// removes the initializing dialog once there are bytes.
LRESULT CVideoMessageSendFrame::OnStatistics(WPARAM, LPARAM) {
  UpdateControls();
  return 0;
}

// --- sending --------------------------------------------------------------------------

LRESULT CVideoMessageSendFrame::OnSendProgress(WPARAM wParam, LPARAM lParam) {
  // The range is set before the position, which the control limits to it. With lParam 2000 and
  // wParam 500 the bar stands at a quarter.
  m_view->m_progress.SetRange32(0, static_cast<int>(lParam));
  m_view->m_progress.SetPos(static_cast<int>(wParam));
  return 0;
}

// Announces the message after its data has arrived. Length, size and info come from the original
// for a forward and from the last recording otherwise. The item points into the local subject and
// m_sendAddress, which works because SendMessage returns after the master has handled the record.
void CVideoMessageSendFrame::RegisterMessage() {
  const std::basic_string<WideChar> subject = Subject();
  VIDEO_MAIL_ITEM item{};
  item.from = m_ownUserId;
  item.to = m_sendTo;
  item.address = const_cast<char*>(m_sendAddress.c_str());
  item.uid = ToWireGuid(m_uid);
  item.subject = const_cast<WideChar*>(subject.c_str());
  item.time = GetUnixTime();
  if (m_mode == VMAIL_MODE_FORWARD) {
    item.length = m_forwarded.length;
    item.size = m_forwarded.size;
    item.info = m_forwarded.info;
  } else {
    item.length = m_recordedLength;
    item.size = m_recordedSize;
    item.info = RecordingInfo(m_bandwidth, m_type == 0);
  }
  // The counter is shared by the send windows, so each keeps its own number to recognise its
  // answer. After 65535 it goes on with 0.
  m_sequence = ++g_sequence;
  MSG_VIDEO_MAIL_RECORD record{};
  record.type = MSG_VIDEO_MAIL;
  record.requestNumber = m_sequence;
  record.subtype = VMAIL_REGISTER;
  record.count = 1;
  record.messages = &item;
  ::SendMessageA(m_master, WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&record), 0);
}

LRESULT CVideoMessageSendFrame::OnSendStatus(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case VMAIL_STARTED:
      m_sending = true;
      UpdateControls();
      break;
    case VMAIL_DONE:
      // m_sending stays true until the server answers the registration. If a lost connection has
      // cleared it meanwhile, a late notice registers nothing.
      if (m_sending) RegisterMessage();
      break;
    case VMAIL_FAILED:
      m_sending = false;
      UpdateControls();
      g_notifier.NotifyError(m_hWnd, Text(lParam));
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CVideoMessageSendFrame::OnSessionRecord(WPARAM wParam, LPARAM) {
  const auto* header = reinterpret_cast<const RECORD_HEADER*>(wParam);
  if (!header || header->type != MSG_VIDEO_MAIL) return 0;
  const auto& record = *static_cast<const MSG_VIDEO_MAIL_RECORD*>(header);
  // Accepts just the answer to this window's own registration. The number is cut to sixteen bits
  // to match m_sequence. The subtype is masked because it also carries the failure and close bits
  // tested below.
  if ((record.subtype & VMAIL_SUBTYPE_MASK) != VMAIL_REGISTER || !m_sending ||
      static_cast<uint16_t>(record.requestNumber) != m_sequence)
    return 0;
  m_sending = false;
  // Registered: the next message takes a uid of its own.
  if (!(record.subtype & VMAIL_FAILED_BIT)) m_uidState.Registered();
  UpdateControls();
  if (record.subtype & VMAIL_CLOSE_WINDOW) PostMessage(WM_CLOSE);
  return 0;
}

// --- session --------------------------------------------------------------------------

LRESULT CVideoMessageSendFrame::OnSessionState(WPARAM wParam, LPARAM lParam) {
  m_ownStatus = static_cast<uint32_t>(wParam);
  const int previous = m_connection;
  m_connection = static_cast<int>(lParam);
  if (previous != 0 && m_connection == 0) {
    FillContacts();
    if (CDShowHelperAbstr* helper = GetVideoMailHelper()) {
      helper->SetRecordNotifyWindow(m_hWnd);
      helper->SetPlaybackNotifyWindow(m_hWnd);
    }
    UpdateControls();
  } else if (previous == 0 && m_connection != 0) {
    m_view->m_contacts.ResetContent();
    StopMedia();
    // StopMedia has withdrawn the notify windows, so no closing notice will clear these flags, and
    // an answer from the server can no longer be awaited.
    m_previewing = false;
    m_sending = false;
    m_fileClosing = false;
    UpdateControls();
  }
  return 0;
}

// Applies a single change without refilling: wParam 0 removes the user and 1 adds one. The user's
// own id is left out, and so is an id the master cannot find, since its row would have no name to
// sort or draw. UpdateControls then recomputes the recipient, which may have been the removed
// contact.
LRESULT CVideoMessageSendFrame::OnContactsChanged(WPARAM wParam, LPARAM lParam) {
  const auto userId = static_cast<uint32_t>(lParam);
  CContactsCombo& contacts = m_view->m_contacts;
  const int item = contacts.FindUser(userId);
  if (wParam == 0 && item >= 0) {
    contacts.DeleteString(static_cast<UINT>(item));
  } else if (wParam == 1 && item < 0 && userId != m_ownUserId && FindMasterContact(m_master, userId)) {
    contacts.AddString(reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(userId)));
  }
  UpdateControls();
  return 0;
}

LRESULT CVideoMessageSendFrame::OnContactNotice(WPARAM, LPARAM) {
  // DrawItem looks up name and status afresh, so a repaint is enough.
  m_view->m_contacts.Invalidate();
  return 0;
}

LRESULT CVideoMessageSendFrame::OnIgnoredNotice(WPARAM, LPARAM) { return 0; }

void CVideoMessageSendFrame::ApplyOwnFonts() {
  // The test allows for a call before OnCreate has made the view.
  if (m_view) videomail::SetBoldLabels(m_view, kBoldLabels, sizeof kBoldLabels / sizeof kBoldLabels[0]);
}

// Returns null if the window cannot be created, for example when OnCreate finds no media helper.
// The mode, recipient and message are not part of the creation; they come with
// WM_VMAIL_SET_SEND_MODE.
HWND CreateSendWindow(const CHILD_WINDOW_REQUEST& request) {
  auto* frame = new CVideoMessageSendFrame(request.masterWindow, request.ownUserId);
  if (!frame->LoadFrame(IDR_VMAIL_SEND, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}
