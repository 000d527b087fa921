/*
 * Joins the call engine to the call window: window messages and clicks go into the engine, which
 * calls back here to set texts, open dialogs, write history and reach the master window. Create
 * binds the controls and builds the engine, Attach then supplies master, host and media, and
 * OnInitialUpdate finishes the look and the layout. Volume controls and zoom follow the engine's
 * session. Sent and received chat messages share the output pane and the one open history writer.
 * OnDestroy shuts the engine down before its transport goes.
 */
#include "conference/ConferenceView.h"

#include <lmshell/CustomUI.h>

#include <utility>
#include <vector>

#include "call/CallDlg.h"
#include "conference/ConferenceResource.h"
#include "messages/MessageResources.h"
#include "conference/ConferenceRules.h"
#include "messages/ConferenceType.h"
#include "messages/Conversation.h"
#include "messages/MessageFrame.h"
#include "model/MasterMessages.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "session/ContactList.h"
#include "session/HistoryManager.h"
#include "session/Notifier.h"
#include "ui/CustomUIFrame.h"

namespace {

constexpr char kSessionClosedCaption[] = "Session Closed";
constexpr char kCountryIdle[] = "Country: United States";
constexpr char kZoomedText[] = "Set to normal size";
constexpr char kZoomText[] = "Enlarge video     ";
constexpr COLORREF kButtonBorderLight = RGB(126, 88, 159);
constexpr COLORREF kButtonBorderDark = RGB(20, 10, 33);
constexpr COLORREF kSendFace = RGB(207, 207, 255);
constexpr COLORREF kSendBorder = RGB(158, 158, 207);
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
// The low end of the indicator's range -100..0, so an idle bar shows empty.
constexpr int kIndicatorIdle = -100;

constexpr WORD kMainEnterFlags = 28;  // the main Enter key's scan code, no other key flag
constexpr long kInputLimit = 4096;
constexpr DWORD kChatEvents = ENM_KEYEVENTS | ENM_LINK;
constexpr WideChar kWelcomeText[] =
    L"Welcome to Tarvo Lumaro - the fastest way to connect to your friends and family!";
constexpr char kWelcomeSender[] = "Lumaro";

// The call type dialog and the Place a Call dialog.
class CDefaultCallDialogs : public ICallDialogs {
 public:
  // Cancelling returns false and leaves audioOnly as the caller had it.
  bool ChooseCallType(HWND owner, bool& audioOnly) override {
    KZConferenceType dialog(CWnd::FromHandle(owner));
    if (dialog.DoModal() != IDOK) return false;
    audioOnly = dialog.GetAudioOnly() != 0;
    return true;
  }
  // OK with a user id of 0 also counts as no choice, although chosen has been written by then.
  bool ChooseContact(HWND owner, HWND master, uint32_t ownId, uint32_t preselected, uint32_t& chosen) override {
    CCallDlg dialog(CWnd::FromHandle(owner), master, ownId, preselected);
    if (dialog.DoModal() != IDOK) return false;
    chosen = dialog.GetChosenUserId();
    return chosen != 0;
  }
};

CDefaultCallDialogs g_defaultCallDialogs;
ICallDialogs* g_callDialogs = &g_defaultCallDialogs;

// "V3_AVR_PROTOCOL_SIGNAL": wParam 0 asks the peer for a video key frame.
const UINT g_protocolSignal = ::RegisterWindowMessageA("V3_AVR_PROTOCOL_SIGNAL");

}  // namespace

// Replaces the dialogs for every call view at once; null brings the built-in ones back. The
// pointer is not owned, so the object has to live until it is replaced.
void SetCallDialogs(ICallDialogs* dialogs) { g_callDialogs = dialogs ? dialogs : &g_defaultCallDialogs; }

/////////////////////////////////////////////////////////////////////////////
// CConnectedViewVideoWnd

BEGIN_MESSAGE_MAP(CConnectedViewVideoWnd, mfc::CVideoWnd)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CConnectedViewVideoWnd::CConnectedViewVideoWnd() {
  LPCTSTR name = MAKEINTRESOURCEA(IDB_VIDEO_PLACEHOLDER);
  // Null when the resource cannot be loaded, in which case OnEraseBkgnd leaves the background to
  // the base class. This window owns the bitmap and deletes it in its destructor.
  m_placeholder = ::LoadBitmapA(AfxFindResourceHandle(name, RT_BITMAP), name);
}

CConnectedViewVideoWnd::~CConnectedViewVideoWnd() {
  if (m_placeholder) ::DeleteObject(m_placeholder);
}

void CConnectedViewVideoWnd::SetVideoShowing(bool showing) {
  m_showing = showing;
  // Before the window exists the flag is just remembered, as there is nothing to repaint.
  if (m_hWnd) Invalidate();
}

BOOL CConnectedViewVideoWnd::OnEraseBkgnd(CDC* dc) {
  // Done before SaveDC below, so that RestoreDC returns to a clip region that still leaves the
  // children out.
  ExcludeChildWindows(this, dc);
  if (m_showing || !m_placeholder) return mfc::CVideoWnd::OnEraseBkgnd(dc);
  CRect client;
  GetClientRect(&client);
  // Centred: a client area 40 pixels wider than the picture leaves 20 on each side. In a smaller
  // one the offset turns negative and the picture is cut evenly at both edges.
  const CRect picture(CPoint(client.left + (client.Width() - kPlaceholderWidth) / 2,
                             client.top + (client.Height() - kPlaceholderHeight) / 2),
                      CSize(kPlaceholderWidth, kPlaceholderHeight));
  const int saved = dc->SaveDC();
  // The fill goes around the picture and the picture is drawn afterwards, so no pixel is painted
  // twice and nothing flickers. RestoreDC must come before DrawBitmap, because the picture's area
  // is clipped out until then.
  dc->ExcludeClipRect(&picture);
  dc->FillSolidRect(&client, kBackground);
  dc->RestoreDC(saved);
  DrawBitmap(dc->m_hDC, picture.left, picture.top, m_placeholder, kPlaceholderWidth, kPlaceholderHeight);
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CConferenceLink

void CConferenceLink::Execute() { OpenExternalLink(std::string(GetURL()), LINK_FROM_SERVER, m_hWnd); }

/////////////////////////////////////////////////////////////////////////////
// KZConferenceView

BEGIN_MESSAGE_MAP(KZConferenceView, CCustomUIFormView)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_BN_CLICKED(IDC_CONF_SPEAKER_BOX, &KZConferenceView::OnSpeakerBox)
  ON_BN_CLICKED(IDC_CONF_MICROPHONE_BOX, &KZConferenceView::OnMicrophoneBox)
  ON_BN_CLICKED(IDC_CONF_ZOOM, &KZConferenceView::OnZoomButton)
  ON_BN_CLICKED(IDC_CONF_VMAIL, &KZConferenceView::OnSendVideoMail)
  ON_BN_CLICKED(IDC_CONF_CALL, &KZConferenceView::OnCallButton)
  ON_UPDATE_COMMAND_UI(IDC_CONF_CALL, &KZConferenceView::OnUpdateCallButton)
  ON_MESSAGE(WM_START_CALL, &KZConferenceView::OnStartCall)
  ON_MESSAGE(WM_TRANSPORT_RECORD, &KZConferenceView::OnTransportRecord)
  ON_REGISTERED_MESSAGE(g_protocolSignal, &KZConferenceView::OnProtocolSignal)
  ON_MESSAGE(CORE_NOTIFY_LEVEL_HINT, &KZConferenceView::OnLevelHintMessage)
  ON_MESSAGE(CORE_NOTIFY_STATISTICS, &KZConferenceView::OnStatistics)
  ON_MESSAGE(CORE_NOTIFY_CONFERENCE_STATE, &KZConferenceView::OnConferenceState)
  ON_MESSAGE(CORE_NOTIFY_PREVIEW_STATE, &KZConferenceView::OnPreviewState)
  ON_BN_CLICKED(IDC_CONF_SEND, &KZConferenceView::OnSendButton)
  ON_MESSAGE(WM_CHAR, &KZConferenceView::OnInputChar)
  ON_MESSAGE(WM_SESSION_RECORD, &KZConferenceView::OnSessionRecord)
  ON_COMMAND(ID_FORMAT_BOLD, &KZConferenceView::OnBold)
  ON_COMMAND(ID_FORMAT_ITALIC, &KZConferenceView::OnItalic)
  ON_COMMAND(ID_FORMAT_UNDERLINE, &KZConferenceView::OnUnderline)
  ON_COMMAND(ID_FORMAT_COLOR, &KZConferenceView::OnTextColor)
  ON_COMMAND(ID_FORMAT_SMILEY, &KZConferenceView::OnSmiley)
  ON_COMMAND(ID_FORMAT_FONT, &KZConferenceView::OnFont)
  ON_MESSAGE(mfc::WM_COLOR_SELENDOK, &KZConferenceView::OnColorEnd)
  ON_MESSAGE(mfc::WM_COLOR_SELENDCANCEL, &KZConferenceView::OnColorCancel)
  ON_MESSAGE(mfc::WM_SMILEY_SELENDOK, &KZConferenceView::OnSmileyEnd)
  ON_MESSAGE(mfc::WM_SMILEY_SELENDCANCEL, &KZConferenceView::OnSmileyCancel)
END_MESSAGE_MAP()

KZConferenceView::KZConferenceView() : CCustomUIFormView(IDD_CONFERENCE_VIEW) {}

KZConferenceView::~KZConferenceView() = default;

// Window first, then controls and chat panes, then the engine: its transport and timers take the
// window handle, and its calls back into the view work on the controls bound before it.
BOOL KZConferenceView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                              UINT id, CCreateContext* context) {
  if (!CCustomUIFormView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
  // The controls are the view's members from the start: Attach, which runs
  // before the initial update, sets them.
  const struct {
    CWnd* control;
    UINT id;
  } controls[] = {
      {&m_videoWnd, IDC_CONF_VIDEO},          {&m_btnCall, IDC_CONF_CALL},
      {&m_btnVideoMail, IDC_CONF_VMAIL},      {&m_btnZoom, IDC_CONF_ZOOM},
      {&m_btnSend, IDC_CONF_SEND},            {&m_playbackSlider, IDC_CONF_PLAYBACK_SLIDER},
      {&m_captureSlider, IDC_CONF_CAPTURE_SLIDER}, {&m_indicator, IDC_CONF_INDICATOR},
      {&m_link, IDC_CONF_LINK},               {&m_speakerBox, IDC_CONF_SPEAKER_BOX},
      {&m_microphoneBox, IDC_CONF_MICROPHONE_BOX},
  };
  for (const auto& c : controls) {
    // Fails when the form's template has no control with this id.
    if (!c.control->SubclassDlgItem(c.id, this)) return FALSE;
  }
  // The chat panes take over their controls as views of their own.
  m_pOutput = new CRichViewOutput;
  if (!m_pOutput->SubclassDlgItem(IDC_CONF_OUTPUT, this)) {
    // A pane that got no window receives no PostNcDestroy, the place where a view normally deletes
    // itself, so it is deleted here.
    delete m_pOutput;
    m_pOutput = nullptr;
    return FALSE;
  }
  m_pInput = new CRichViewInput;
  if (!m_pInput->SubclassDlgItem(IDC_CONF_INPUT, this)) {
    delete m_pInput;
    m_pInput = nullptr;
    return FALSE;
  }
  SetUpChat();
  m_playbackSlider.SetRange(kPlaybackSliderMin, 0);
  m_captureSlider.SetRange(0, kCaptureSliderMax);
  m_indicator.SetRange32(kPlaybackSliderMin, 0);
  m_indicator.SetPos(kIndicatorIdle);
  m_bControlsBound = true;

  m_transport = std::make_unique<CCallNetTransport>(m_hWnd);
  m_timers = std::make_unique<CCallWindowTimers>(m_hWnd);
  // The null port is the media, which SyncMedia fills in later. The engine gets plain pointers:
  // transport and timers stay owned by the view. The view itself is passed as three interfaces,
  // each with its own cast, since every base of a class can sit at a different address.
  m_engine = std::make_unique<CCallEngine>(CALL_PORTS{m_transport.get(), nullptr, m_timers.get(),
                                                      static_cast<ICallMaster*>(this), static_cast<ICallView*>(this),
                                                      static_cast<ICallEnvironment*>(this)});
  return TRUE;
}

// Needs a completed Create, because it uses the engine and the bound controls. A null host is
// accepted; the engine is then given no own user id.
void KZConferenceView::Attach(HWND master, IConferenceHost* host) {
  m_master = master;
  m_host = host;
  if (m_host) m_engine->SetOwnUserId(m_host->GetOwnUserId());
  SyncMedia();
  m_videoWnd.SetVideoShowing(false);
  SetClock("");
  SetCountry(kCountryIdle);
  ResetPanes(true);
  // Without a media helper the sliders stay where they are, and the boxes below show the flags as
  // they stand.
  if (CDShowHelperAbstr* helper = GetMediaHelper()) {
    const long playback = PlaybackLevelFromSlider(helper->GetPlaybackVolume());
    m_playbackSlider.SetPos(playback);
    m_indicator.SetPos(playback);
    m_captureSlider.SetPos(CaptureSliderFromLevel(helper->GetCaptureVolume()));
    // The helper counts mute, the boxes count sound: mute 0 gives a ticked box. OnSpeakerBox and
    // OnMicrophoneBox turn it round again when they write back.
    m_bSpeakerOn = helper->GetPlaybackMute() == 0;
    m_bMicrophoneOn = helper->GetCaptureMute() == 0;
  }
  m_speakerBox.SetCheck(m_bSpeakerOn ? BST_CHECKED : BST_UNCHECKED);
  m_microphoneBox.SetCheck(m_bMicrophoneOn ? BST_CHECKED : BST_UNCHECKED);
}

void KZConferenceView::OnInitialUpdate() {
  // A repeated initial update ends here, so the tool bar and the tooltips are not created twice.
  if (IsInitialized()) return;
  if (m_tools.Create(this)) m_tools.SetInput(m_pInput);
  SetUpButtons();
  m_playbackSlider.SetColorThumb(kThumb);
  m_captureSlider.SetColorThumb(kThumb);
  if (HICON icon = ::LoadIconA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDI_CONF_MICROPHONE), RT_GROUP_ICON),
                               MAKEINTRESOURCEA(IDI_CONF_MICROPHONE)))
    static_cast<CStatic*>(GetDlgItem(IDC_CONF_MICROPHONE_ICON))->SetIcon(icon);
  if (HICON icon = ::LoadIconA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDI_CONF_SPEAKER), RT_GROUP_ICON),
                               MAKEINTRESOURCEA(IDI_CONF_SPEAKER)))
    static_cast<CStatic*>(GetDlgItem(IDC_CONF_SPEAKER_ICON))->SetIcon(icon);
  m_indicator.SetRange32(kPlaybackSliderMin, 0);
  m_indicator.SetPos(kIndicatorIdle);
  m_indicator.SetColor(RGB(255, 0, 0));
  m_indicator.SetBkgndColor(RGB(0, 255, 0));
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  m_link.SetHoverCursor(reinterpret_cast<HICON>(look.hCursor));
  ApplyLinkFont();
  m_link.SetTextColor(kLinkColor);
  if (m_host) m_link.SetURL(m_host->GetHomePage().c_str());

  CCustomUIFormView::OnInitialUpdate();
  // The frame takes the form's size; the layout then changes its height by
  // what the video window gains or loses.
  if (auto* frame = dynamic_cast<CCustomUIFrameWnd*>(Frame())) frame->SizeToFormView(this);
  // Layout returns at once until this is set. It changes the frame's height by a difference, which
  // is right only after the frame has taken the form's size. UpdateZoomButton then runs the first
  // real layout.
  m_bLayoutReady = true;
  UpdateZoomButton();
  LoadFontSettings();
  // The format buttons start disabled; EnableChat later switches them together with the input pane
  // and the send button.
  EnableFormatButtons(false);
}

// The panes are controls of the form that were subclassed, not views made by a frame, so each is
// sent its initial update here. Events, font and the input's text format are set after it.
void KZConferenceView::SetUpChat() {
  for (mfc::CRichEditViewEx* pane : {static_cast<mfc::CRichEditViewEx*>(m_pOutput),
                                     static_cast<mfc::CRichEditViewEx*>(m_pInput)}) {
    pane->SetCustomUIData(&GetCustomUIData());
    pane->SendMessage(WM_INITIALUPDATE, 1);
    CRichEditCtrl& control = pane->GetRichEditCtrl();
    // The mask is extended, not replaced, so that events the pane already asked for keep coming. A
    // rich edit sends EN_LINK only with ENM_LINK set; URL detection marks the links, and OnNotify
    // opens the one clicked.
    control.SetEventMask(control.GetEventMask() | kChatEvents);
    control.SetAutoURLDetect(TRUE);
    pane->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetCustomUIData().hFont), TRUE);
  }
  // Caps what the user can type or paste at 4096 characters.
  m_pInput->GetRichEditCtrl().LimitText(kInputLimit);
  m_pInput->SetColor(kAutomaticColor);
  m_pInput->SetBold(FALSE);
  m_pInput->SetItalic(FALSE);
  m_pInput->SetUnderline(FALSE);
}

void KZConferenceView::SetUpButtons() {
  const struct {
    mfc::CTextAndImageButton* button;
    const char* tip;
    int icon;
  } purple[] = {{&m_btnCall, "Place a Call", IDI_CONF_CALL}, {&m_btnVideoMail, "Send Video Mail", IDI_CONF_VMAIL}};
  // Has to exist before the first AddTool. PreTranslateMessage tests its window, so messages that
  // arrive before this point are not relayed.
  m_tooltips.Create(this);
  for (const auto& b : purple) {
    b.button->SetColors(RGB(255, 255, 255), kButtonFace);
    b.button->SetBorderColors(kButtonBorderLight, kButtonBorderDark, kButtonBorderLight, kButtonBorderDark);
    b.button->SetIcon(b.icon);
    b.button->SetImageAlign(mfc::CTextAndImageButton::imgLeft);
    m_tooltips.AddTool(b.button, b.tip);
  }
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  m_btnZoom.SetColors(look.crBtnText, look.crBtnFace);
  m_btnZoom.SetBorderColors(look.crBtnFace, look.crBtnFace, look.crBtnFace, look.crBtnFace);
  m_btnZoom.SetIcon(IDI_CONF_ZOOM);
  m_btnZoom.SetImageAlign(mfc::CTextAndImageButton::imgLeft);
  m_tooltips.AddTool(&m_btnZoom, "Zoom Video");
  m_tooltips.Activate(TRUE);

  m_btnSend.SetColors(RGB(0, 0, 0), kSendFace);
  m_btnSend.SetBorderColors(RGB(255, 255, 255), kSendBorder, RGB(255, 255, 255), kSendBorder);
  m_btnSend.ShowFrame(TRUE);
  m_btnSend.SetIcon(IDI_CONF_SEND);
  m_btnSend.SetImageAlign(mfc::CTextAndImageButton::imgRight);
}

BOOL KZConferenceView::PreTranslateMessage(MSG* msg) {
  // A tooltip control sees no mouse messages of other windows by itself; they have to be relayed
  // to it before they are dispatched.
  if (m_tooltips.m_hWnd) m_tooltips.RelayEvent(msg);
  return CCustomUIFormView::PreTranslateMessage(msg);
}

// Gives the engine the media port only while a media helper exists, and null otherwise. Entry
// points such as OnStartCall, OnTimer and HangUp call this first, so that the engine notices a
// helper that has come or gone since the last message. A new entry point that can reach the media
// needs the same call.
void KZConferenceView::SyncMedia() { m_engine->SetMedia(GetMediaHelper() ? &m_media : nullptr); }

/////////////////////////////////////////////////////////////////////////////
// Layout

void KZConferenceView::ApplyLinkFont() {
  // Reached from the frame's ApplyOwnFonts as well as from OnInitialUpdate; the test covers a call
  // made before the link control is bound.
  if (m_link.m_hWnd) m_link.SetFont(CFont::FromHandle(GetCustomUIData().hFontUnderline));
}

// Gives the video window its height, moves what lies below it and changes the frame's height by
// the same amount. The shift is measured from the present rectangles: a video from 10 to 130 that
// becomes 216 high ends at 226, a shift of 96. Called again in the same state, the shift is 0 and
// the frame keeps its size, so repeated calls do not add up.
void KZConferenceView::Layout() {
  if (!m_bLayoutReady || !m_videoWnd.m_hWnd) return;
  SIZE height;
  mfc::ConvertDialogUnitsToPixels(GetCustomUIData().hFont, 0, VideoHeightDialogUnits(m_bZoom, HasCall()), &height);
  CRect video = ChildRect(m_videoWnd.m_hWnd);
  const int shift = VideoLayoutShift(video.top, video.bottom, height.cy);
  video.bottom = video.top + height.cy;

  CRect send = ChildRect(m_btnSend.m_hWnd);
  send.OffsetRect(0, shift);
  CWnd* output = GetDlgItem(IDC_CONF_OUTPUT);
  CWnd* input = GetDlgItem(IDC_CONF_INPUT);
  CRect outputRect = ChildRect(output->m_hWnd);
  outputRect.OffsetRect(0, shift);
  CRect inputRect = ChildRect(input->m_hWnd);
  // Follows the send button's top edge instead of the shift, so the two are level afterwards even
  // if they were not before.
  inputRect.OffsetRect(0, send.top - inputRect.top);

  std::vector<std::pair<HWND, CRect>> moves = {{m_videoWnd.m_hWnd, video},
                                               {m_btnSend.m_hWnd, send},
                                               {output->m_hWnd, outputRect},
                                               {input->m_hWnd, inputRect}};
  // Placed 3 pixels below the output pane rather than shifted, so it is also put right when the
  // shift is 0, as it can be in the first layout after the bar was made.
  if (CFormatToolBar& bar = m_tools.GetToolBar(); bar.m_hWnd) {
    moves.emplace_back(bar.m_hWnd, CRect(outputRect.left, outputRect.bottom + 3, outputRect.right,
                                         outputRect.bottom + 3 + m_tools.GetHeight()));
  }
  if (shift != 0) {
    for (UINT id : {IDC_CONF_INDICATOR, IDC_CONF_INDICATOR_LABEL, IDC_CONF_HINT, IDC_CONF_LINK}) {
      HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(id));
      CRect rect = ChildRect(control);
      rect.OffsetRect(0, shift);
      moves.emplace_back(control, rect);
    }
  }
  // All windows move in one step, without intermediate pictures. DeferWindowPos returns null on
  // failure and the batch is then lost, so the loop defers nothing more and EndDeferWindowPos is
  // skipped.
  HDWP positions = ::BeginDeferWindowPos(static_cast<int>(moves.size()));
  for (const auto& [window, rect] : moves) {
    if (positions)
      positions = ::DeferWindowPos(positions, window, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (positions) ::EndDeferWindowPos(positions);
  if (shift != 0) {
    if (CFrameWnd* frame = Frame()) {
      CRect window;
      frame->GetWindowRect(&window);
      // The borders and caption keep their size, so adding the shift to the outer height changes
      // the client area by exactly as much. SWP_NOMOVE makes the two zeros meaningless.
      frame->SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + shift,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

/////////////////////////////////////////////////////////////////////////////
// Zoom and volume controls

void KZConferenceView::UpdateZoomButton() {
  if (!m_btnZoom.m_hWnd) return;
  // Only during a call is the choice stored in the profile. Without one the video gets its normal
  // height whatever m_bZoom says, so the window shrinks when a call ends while the flag keeps the
  // choice.
  if (HasCall()) {
    m_btnZoom.EnableWindow(TRUE);
    GetAppProfile().WriteInt("Conference", "Zoom", m_bZoom ? 1 : 0);
    Layout();
    // After Layout, because the video window has its new size only then.
    if (CDShowHelperAbstr* helper = GetMediaHelper()) helper->UpdateReceiveVideoWindow();
  } else {
    m_btnZoom.EnableWindow(FALSE);
    Layout();
  }
  ShowZoomState();
}

void KZConferenceView::ShowZoomState() {
  m_btnZoom.SetIcon(m_bZoom ? IDI_CONF_ZOOMED : IDI_CONF_ZOOM);
  m_btnZoom.SetWindowText(m_bZoom ? kZoomedText : kZoomText);
  m_btnZoom.Invalidate();
}

void KZConferenceView::ToggleZoom() {
  // Without a call the flag stays as it is, and the update below merely refreshes the button and
  // the layout.
  if (HasCall()) m_bZoom = !m_bZoom;
  UpdateZoomButton();
}

void KZConferenceView::OnZoomButton() { ToggleZoom(); }

// Each pair of controls needs a call and the profile's send or receive setting, which counts as on
// when absent. The microphone's controls are also off in a call with the service user. Automatic
// volume disables just the capture slider, which OnLevelHint then moves, while the microphone box
// stays usable for muting.
void KZConferenceView::UpdateVolumeControls() {
  if (!m_bControlsBound) return;
  const bool send = GetAppProfile().GetInt("Conference", "AudioSend", 1) != 0;
  const bool receive = GetAppProfile().GetInt("Conference", "AudioRecv", 1) != 0;
  const CALL_SESSION* session = m_engine->Session();
  const bool call = session != nullptr;
  const bool serviceCall = call && session->peerId == kServiceUserId;
  const bool autoVolume = call && session->autoVolume != 0;
  m_playbackSlider.EnableWindow(receive && call);
  m_speakerBox.EnableWindow(receive && call);
  // The bar drops to idle on each update, even during a call; moving the playback slider sets it
  // again.
  m_indicator.SetPos(kIndicatorIdle);
  m_captureSlider.EnableWindow(send && call && !serviceCall && !autoVolume);
  m_microphoneBox.EnableWindow(send && call && !serviceCall);
}

void KZConferenceView::OnSpeakerBox() {
  m_bSpeakerOn = m_speakerBox.GetCheck() == BST_CHECKED;
  if (CDShowHelperAbstr* helper = GetMediaHelper()) helper->SetPlaybackMute(m_bSpeakerOn ? 0 : 1);
}

void KZConferenceView::OnMicrophoneBox() {
  m_bMicrophoneOn = m_microphoneBox.GetCheck() == BST_CHECKED;
  if (CDShowHelperAbstr* helper = GetMediaHelper()) helper->SetCaptureMute(m_bMicrophoneOn ? 0 : 1);
}

void KZConferenceView::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  CDShowHelperAbstr* helper = GetMediaHelper();
  // Both sliders report through their parent's WM_HSCROLL and are told apart by window. The level
  // is read from the slider itself, since the position argument is filled only for thumb movements
  // and not for keys or clicks on the channel.
  const HWND source = bar ? bar->m_hWnd : nullptr;
  if (helper && source == m_captureSlider.m_hWnd) {
    helper->SetCaptureVolume(CaptureLevelFromSlider(m_captureSlider.GetPos()));
  } else if (helper && source == m_playbackSlider.m_hWnd) {
    const long level = PlaybackLevelFromSlider(m_playbackSlider.GetPos());
    m_indicator.SetPos(level);
    helper->SetPlaybackVolume(level);
  } else {
    // Also taken for the two volume sliders while there is no media helper.
    CCustomUIFormView::OnHScroll(code, position, bar);
  }
}

LRESULT KZConferenceView::OnLevelHint(int step) {
  CDShowHelperAbstr* helper = GetMediaHelper();
  const CALL_SESSION* session = m_engine->Session();
  if (!helper || !session || !session->autoVolume) return 0;
  float level = 0.0f;
  if (AutoVolumeStep(helper->GetCaptureVolume(), step, level)) {
    helper->SetCaptureVolume(level);
    m_captureSlider.SetPos(CaptureSliderFromLevel(level));
  }
  return 1;
}

LRESULT KZConferenceView::OnLevelHintMessage(WPARAM, LPARAM lParam) {
  return OnLevelHint(static_cast<int>(lParam));
}

/////////////////////////////////////////////////////////////////////////////
// The call

LRESULT KZConferenceView::OnStartCall(WPARAM, LPARAM lParam) {
  // lParam is a pointer that is read during this call, so the sender must keep the structure alive
  // until the message returns, which a posted message would not ensure.
  if (!lParam) return 0;
  SyncMedia();
  return m_engine->OnStartCall(*reinterpret_cast<const CALL_START_INFO*>(lParam));
}

LRESULT KZConferenceView::OnTransportRecord(WPARAM, LPARAM lParam) {
  SyncMedia();
  return m_engine->OnChannelRecord(static_cast<CallChannel>(lParam));
}

void KZConferenceView::OnTimer(UINT_PTR id) {
  SyncMedia();
  // Timers that the engine does not claim go on to the base class.
  if (!m_engine->OnTimer(static_cast<unsigned>(id))) CCustomUIFormView::OnTimer(id);
}

LRESULT KZConferenceView::OnProtocolSignal(WPARAM wParam, LPARAM) {
  m_engine->OnProtocolSignal(wParam);
  return 0;
}

void KZConferenceView::OnCallButton() {
  SyncMedia();
  m_engine->OnCallButton();
}

void KZConferenceView::OnUpdateCallButton(CCmdUI* ui) { ui->SetText(HasCall() ? "Hangup" : "Call..."); }

void KZConferenceView::PlaceCall(uint32_t ownId, bool audioOnly) {
  SyncMedia();
  m_engine->PlaceCall(ownId, audioOnly);
}

void KZConferenceView::HangUp() {
  SyncMedia();
  m_engine->HangUp();
}

void KZConferenceView::HangUpByUser() {
  SyncMedia();
  m_engine->HangUpByUser();
}

void KZConferenceView::SendMediaParams(int phase) {
  SyncMedia();
  m_engine->SendMediaParams(phase);
}

void KZConferenceView::OnSendVideoMail() {
  const CContactItem* contact = m_host ? m_host->GetSelectedContact() : nullptr;
  // The structure lives on this stack, which is enough because SendMessageA returns only after the
  // master has handled the message. With no contact selected, the mail is addressed to the service
  // user.
  VMAIL_SEND_MODE mode = {VMAIL_MODE_NEW, contact ? contact->details.userId : kServiceUserId, nullptr};
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_SEND, reinterpret_cast<LPARAM>(&mode));
}

LRESULT KZConferenceView::OnStatistics(WPARAM, LPARAM lParam) {
  // The helper travels to the host in wParam, in place of the wParam received here. The answer is
  // 1 with or without a host window.
  CDShowHelperAbstr* helper = GetMediaHelper();
  if (m_host && m_host->GetHostWindow())
    ::SendMessageA(m_host->GetHostWindow(), CORE_NOTIFY_STATISTICS, reinterpret_cast<WPARAM>(helper), lParam);
  return 1;
}

LRESULT KZConferenceView::OnConferenceState(WPARAM wParam, LPARAM lParam) {
  // The host's answer goes back to the sender; without a host window it is 0.
  if (m_host && m_host->GetHostWindow())
    return ::SendMessageA(m_host->GetHostWindow(), CORE_NOTIFY_CONFERENCE_STATE, wParam, lParam);
  return 0;
}

LRESULT KZConferenceView::OnPreviewState(WPARAM, LPARAM) { return 0; }

// Calls the MFC form's handler directly and so passes over the one of CCustomUIFormView.
BOOL KZConferenceView::OnEraseBkgnd(CDC* dc) { return CFormView::OnEraseBkgnd(dc); }

void KZConferenceView::OnDestroy() {
  // Comes first, while the child windows still exist: a parent gets WM_DESTROY before its children
  // are destroyed.
  SaveFontSettings();
  SyncMedia();
  // The engine holds a plain pointer to the transport, so it has to finish its work before the
  // transport is released on the next line.
  m_engine->OnDestroy();
  m_transport.reset();
  CCustomUIFormView::OnDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// The engine's view

void KZConferenceView::SetCaption(const std::string& text) { SetDlgItemText(IDC_CONF_CAPTION, text.c_str()); }

void KZConferenceView::SetCallButton(const std::string& text, int icon) {
  m_btnCall.SetWindowText(text.c_str());
  m_btnCall.SetIcon(icon);
  m_btnCall.Invalidate();
}

void KZConferenceView::SetClock(const std::string& text) { SetDlgItemText(IDC_CONF_CLOCK, text.c_str()); }

void KZConferenceView::SetCountry(const std::string& text) { SetDlgItemText(IDC_CONF_COUNTRY, text.c_str()); }

void KZConferenceView::EnableChat(bool enable) {
  m_pInput->EnableWindow(enable);
  m_btnSend.EnableWindow(enable);
  EnableFormatButtons(enable);
}

void KZConferenceView::ShowZoomButton(bool show) { m_btnZoom.ShowWindow(show ? SW_SHOW : SW_HIDE); }

// The clock and both panes are emptied in either case. Idle also stops the video, names the
// default country and shows the welcome entry; for a call the video follows the audio-only choice
// and the country is cleared. A call with the service user shows the welcome entry too.
void KZConferenceView::ResetPanes(bool idle) {
  SetClock("");
  m_pInput->SetTextW(L"");
  m_pOutput->SetTextW(L"");
  if (idle) {
    m_btnZoom.EnableWindow(FALSE);
    m_videoWnd.SetVideoShowing(false);
    SetCountry(kCountryIdle);
    AddWelcomeEntry();
  } else {
    m_videoWnd.SetVideoShowing(!m_engine->IsAudioOnly());
    SetCountry("");
    // The session is tested before use, as the engine may have none here.
    if (m_engine->Session() && m_engine->Session()->peerId == kServiceUserId) AddWelcomeEntry();
  }
}

void KZConferenceView::AddWelcomeEntry() {
  AddConversationEntry(m_pOutput, 0, kWelcomeText, 0, kNoMessageTime, nullptr, false, kWelcomeSender, true);
}

void KZConferenceView::ResetAudioIndicator() { m_indicator.SetPos(kIndicatorIdle); }

void KZConferenceView::ShowSessionClosed(const std::string& text) {
  CFrameWnd* frame = Frame();
  GetMessageAnswerer().Ask(frame ? frame->m_hWnd : m_hWnd, text.c_str(), kSessionClosedCaption,
                           MB_OK | MB_ICONEXCLAMATION);
}

void KZConferenceView::NotifyConfStart(const std::string& peerName) {
  CFrameWnd* frame = Frame();
  g_notifier.NotifyConfStart(frame ? frame->m_hWnd : m_hWnd, peerName);
}

void KZConferenceView::NotifyError(const std::string& text) {
  CFrameWnd* frame = Frame();
  g_notifier.NotifyError(frame ? frame->m_hWnd : m_hWnd, text);
}

CallHistory KZConferenceView::OpenHistoryWriter(uint32_t ownId, uint32_t peerId) {
  // One writer is open at a time. An earlier one is released first, keeping its files, and for the
  // peer it was opened for, which is why that id is remembered. SendChat and OnSessionRecord write
  // through the same m_history.
  if (m_history) m_history->ReleaseHistoryWriter(m_historyPeer, false);
  m_history = ::OpenHistoryWriter(ownId, peerId);
  m_historyPeer = peerId;
  return reinterpret_cast<CallHistory>(m_history);
}

void KZConferenceView::ReleaseHistoryWriter(CallHistory history, bool deleteFiles) {
  // Only the writer now open is released. A null or outdated handle is ignored, so a late release
  // cannot close a writer opened since.
  if (!history || reinterpret_cast<CHistoryManager*>(history) != m_history) return;
  m_history->ReleaseHistoryWriter(m_historyPeer, deleteFiles);
  m_history = nullptr;
  m_historyPeer = 0;
}

CallWindow KZConferenceView::SelfViewWindow() {
  // Null without a host, so callers must allow for there being no self view.
  return reinterpret_cast<CallWindow>(m_host ? m_host->GetSelfViewWindow() : nullptr);
}

CallWindow KZConferenceView::ReceivedVideoWindow() { return reinterpret_cast<CallWindow>(m_videoWnd.m_hWnd); }

void KZConferenceView::SyncFormattingButtons() { SyncFormatButtons(); }

bool KZConferenceView::SelectedContact(uint32_t& userId, uint32_t& status) {
  const CContactItem* contact = m_host ? m_host->GetSelectedContact() : nullptr;
  if (!contact) return false;
  userId = contact->details.userId;
  status = contact->details.status;
  return true;
}

bool KZConferenceView::ChooseCallType(bool& audioOnly) {
  // The frame owns the dialog where there is one, and the view itself otherwise, so the dialog
  // stays above the call window.
  return g_callDialogs && g_callDialogs->ChooseCallType(Frame() ? Frame()->m_hWnd : m_hWnd, audioOnly);
}

bool KZConferenceView::ChooseContact(uint32_t preselected, uint32_t& chosen) {
  return g_callDialogs && g_callDialogs->ChooseContact(Frame() ? Frame()->m_hWnd : m_hWnd, m_master,
                                                       m_engine->OwnUserId(), preselected, chosen);
}

void KZConferenceView::ShowCallWindow() {
  CFrameWnd* frame = Frame();
  if (!frame) return;
  // SW_SHOW would show a minimized frame still minimized, so it is restored first.
  if (frame->IsIconic()) frame->ShowWindow(SW_RESTORE);
  frame->ShowWindow(SW_SHOW);
  frame->BringWindowToTop();
}

void KZConferenceView::HideCallWindow() {
  if (CFrameWnd* frame = Frame()) frame->ShowWindow(SW_HIDE);
}

/////////////////////////////////////////////////////////////////////////////
// The engine's master window and environment

void KZConferenceView::SetBusy(bool on, uint32_t peer) {
  ::SendMessageA(m_master, WM_MASTER_SET_BUSY, on ? 1 : 0, static_cast<LPARAM>(peer));
}

uint16_t KZConferenceView::GetPort(int which) {
  return static_cast<uint16_t>(::SendMessageA(m_master, WM_MASTER_GET_PORT, static_cast<WPARAM>(which), 0));
}

bool KZConferenceView::FindContact(uint32_t userId, USER_DETAILS& contact) {
  const auto* item = reinterpret_cast<const CContactItem*>(
      ::SendMessageA(m_master, WM_MASTER_FIND_CONTACT, 0, static_cast<LPARAM>(userId)));
  if (!item) return false;
  // The details are copied out, so the caller does not depend on how long the master keeps its
  // contact item. When nothing is found, contact is left untouched.
  contact = item->details;
  return true;
}

CallWindow KZConferenceView::FindMessageWindow(uint32_t userId) {
  return static_cast<CallWindow>(
      ::SendMessageA(m_master, WM_MASTER_FIND_MESSAGE_WINDOW, 0, static_cast<LPARAM>(userId)));
}

void KZConferenceView::Invite(uint32_t peer, uint32_t callType) {
  ::SendMessageA(m_master, WM_MASTER_INVITE, static_cast<WPARAM>(peer), static_cast<LPARAM>(callType));
}

IProfileStore& KZConferenceView::Profile() { return GetAppProfile(); }

void KZConferenceView::Trace(const std::string& text) { LogLine(text); }

/////////////////////////////////////////////////////////////////////////////
// Settings changed during a call

void KZConferenceView::ApplySettings(HWND notifyWindow) {
  // Takes changed call settings into a running call: read the options, report devices that cannot
  // be used, update the session, set the local streams, and finally tell the peer if the change
  // concerns it.
  SyncMedia();
  CALL_SESSION* session = m_engine->Session();
  // Without a started call there are no streams to change and no peer to tell; just the controls
  // are brought in line with the profile.
  if (!session || !session->started) {
    UpdateVolumeControls();
    return;
  }
  ICallMedia* media = m_engine->Media();
  IProfileStore& profile = GetAppProfile();
  const CALL_OPTIONS options = ReadCallOptions(profile, media);
  // Tests the stored wish, not the options read above, so the user hears why a stream that is
  // switched on cannot be sent. The update goes on regardless.
  if (profile.GetInt("Conference", "VideoSend", 1) != 0 && !CanSendVideo(media))
    g_notifier.NotifyError(notifyWindow, "Unable to send video: capture device is not available");
  if (profile.GetInt("Conference", "AudioSend", 1) != 0 && !CanSendAudio(media))
    g_notifier.NotifyError(notifyWindow, "Unable to send audio: capture device is not available");

  // From here on the session holds the new values. The blocks below read them from it and use the
  // change only to learn what differed.
  const SETTINGS_CHANGE change = ApplySettingsChange(*session, options);
  if (media) {
    CALL_AUDIO_SEND_PARAMS audio;
    audio.autoVolume = session->autoVolume;
    audio.speechDetector = static_cast<int>(session->speechDetector);
    audio.device = media->MicrophoneName();
    audio.audioRate = static_cast<int>(session->ownAudioRate);
    // One call for each item that changed, with the mask naming the fields that count; the others
    // are filled in but not meant. If only the speech detector changed, a single call with mask
    // 0x80 is made.
    for (const auto& [changed, mask] : {std::pair{change.autoVolume, 0x40u}, std::pair{change.speechDetector, 0x80u},
                                        std::pair{change.audioRate, 0x06u}}) {
      if (!changed) continue;
      audio.mask = mask;
      media->SetAudioSendParams(audio);
    }
  }
  // Automatic volume and speech detector concern only this side, so a change of just these two
  // ends here and sends the peer nothing.
  if (change.phase == 0) {
    UpdateVolumeControls();
    return;
  }
  // Set by a new preference or bandwidth, which are settled with the peer again. A change of only
  // the send and receive switches sends an offer too but leaves the streams running.
  if (change.restartVideo && media) {
    // No destination and no received video until the peer's answer.
    CALL_VIDEO_SEND_PARAMS videoSend;
    videoSend.mask = 0x40;
    media->SetVideoSendParams(videoSend);
    CALL_VIDEO_RECEIVE_PARAMS videoReceive;
    videoReceive.mask = 0x01;
    media->SetVideoReceiveParams(videoReceive);
  }
  // Last, after the local streams have been set.
  m_engine->SendMediaParams(change.phase);
  UpdateVolumeControls();
}

/////////////////////////////////////////////////////////////////////////////
// The chat pane

void KZConferenceView::EnableFormatButtons(bool on) { m_tools.EnableButtons(on); }

void KZConferenceView::SyncFormatButtons() { m_tools.UpdateButtons(); }

void KZConferenceView::LoadFontSettings() { m_tools.LoadFormat(); }

void KZConferenceView::SaveFontSettings() { m_tools.SaveFormat(); }

void KZConferenceView::OnBold() { m_tools.ToggleBold(); }
void KZConferenceView::OnItalic() { m_tools.ToggleItalic(); }
void KZConferenceView::OnUnderline() { m_tools.ToggleUnderline(); }
void KZConferenceView::OnTextColor() { m_tools.OpenColorPicker(this); }
void KZConferenceView::OnSmiley() { m_tools.OpenSmileyPicker(this); }
void KZConferenceView::OnFont() { m_tools.ChooseInputFont(m_hWnd, CF_SCREENFONTS | CF_EFFECTS); }

LRESULT KZConferenceView::OnColorEnd(WPARAM wParam, LPARAM) {
  m_tools.OnColorChosen(static_cast<COLORREF>(wParam));
  return 0;
}

LRESULT KZConferenceView::OnColorCancel(WPARAM, LPARAM) {
  m_tools.OnColorCancelled();
  return 0;
}

LRESULT KZConferenceView::OnSmileyEnd(WPARAM wParam, LPARAM lParam) {
  m_tools.OnSmileyChosen(static_cast<int>(wParam), reinterpret_cast<HBITMAP>(lParam));
  return 0;
}

LRESULT KZConferenceView::OnSmileyCancel(WPARAM, LPARAM lParam) {
  m_tools.OnSmileyCancelled(reinterpret_cast<HBITMAP>(lParam));
  return 0;
}

void KZConferenceView::SendChat() {
  // Outside a started call the text stays in the input pane and nothing is sent. The focus returns
  // to the input, so that after a click on the button the user can go on typing.
  if (IsStarted()) {
    SendInstantMessage(m_master, m_engine->Session()->peerId, m_engine->OwnUserId(), m_pInput, m_pOutput, m_history);
    m_pInput->SetFocus();
  }
}

void KZConferenceView::OnSendButton() { SendChat(); }

LRESULT KZConferenceView::OnInputChar(WPARAM wParam, LPARAM lParam) {
  if (wParam == 13 && LOWORD(lParam) == kMainEnterFlags) {
    SendChat();
    return 0;
  }
  return Default();
}

LRESULT KZConferenceView::OnSessionRecord(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const RECORD_HEADER*>(wParam);
  const CALL_SESSION* session = m_engine->Session();
  // The type is checked before the cast below, because only an instant message record has the
  // fields read there.
  if (!record || record->type != MSG_INSTANT_MESSAGE || !IsStarted()) return 0;
  const auto& message = static_cast<const MSG_INSTANT_MESSAGE_RECORD&>(*record);
  const uint32_t own = m_engine->OwnUserId();
  // Only messages between this user and the call's peer belong in the pane. With own id 5 and peer
  // 9, 5 to 9 is outgoing and 9 to 5 incoming; 7 to 5 is dropped, with a return of 0.
  const bool outgoing = message.from == own && message.to == session->peerId;
  if (!outgoing && !(message.from == session->peerId && message.to == own)) return 0;
  USER_DETAILS contact;
  // Looked up for each message, so a changed display name shows at once; someone not among the
  // contacts appears as kUnknownUser.
  const std::string name = FindContact(session->peerId, contact) ? contact.displayName : kUnknownUser;
  CFrameWnd* frame = Frame();
  // No alert while the user is already in this window. A minimized frame alerts even if it still
  // has the focus.
  const bool noAlert = IsFocusInTopLevel(m_hWnd) && !(frame && frame->IsIconic());
  static const WideChar kEmpty[1] = {0};
  // A record without text becomes an empty entry rather than passing a null pointer on.
  AddConversationEntry(m_pOutput, session->peerId, message.text ? message.text : kEmpty, message.variant, message.time,
                       m_history, outgoing, name, noAlert);
  return 0;
}

BOOL KZConferenceView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only link events of the two chat panes are handled here, and returning TRUE stops further
  // routing. Everything else, links of other controls included, goes to the base class.
  if (header && header->code == EN_LINK && (header->idFrom == IDC_CONF_OUTPUT || header->idFrom == IDC_CONF_INPUT)) {
    OpenClickedLink(reinterpret_cast<const ENLINK*>(lParam), header->hwndFrom, result);
    return TRUE;
  }
  return CCustomUIFormView::OnNotify(wParam, lParam, result);
}

void KZConferenceView::TakeOverMessageFrame(HWND window) {
  // Gives null for a handle that is no longer a window of this program or belongs to another kind
  // of window; nothing is copied or closed then.
  auto* frame = dynamic_cast<CMessageFrame*>(CWnd::FromHandlePermanent(window));
  if (!frame) return;
  if (CRichViewOutput* conversation = frame->GetOutput()) CopyRichText(*conversation, *m_pOutput, true);
  if (CRichViewInputImpl* input = frame->GetInput()) {
    // The selection is saved and set again on the copy, so the user can continue typing at the
    // same place in a half-written message. The positions fit because the same text is copied.
    CHARRANGE selection = {};
    input->GetRichEditCtrl().GetSel(selection);
    CopyRichText(*input, *m_pInput, false);
    m_pInput->GetRichEditCtrl().SetSel(selection);
  }
  // Last, since the frame and its panes may be gone when this returns; neither may be used after
  // it.
  frame->SendMessage(WM_CLOSE);
}

// Replaces the target's content with the source's text and, if asked, goes over it line by line to
// copy the formats. That second pass moves the selection in both panes and leaves it on the last
// line, while a copy of the text alone leaves the source's selection as it was.
void KZConferenceView::CopyRichText(mfc::CRichEditViewEx& source, mfc::CRichEditViewEx& target, bool withFormats) {
  // Drawing stays off during the copy, so that the selections and the growing text are not seen.
  source.SetRedraw(FALSE);
  target.SetRedraw(FALSE);
  // Remembered so that the style bit added below can be put back just as it was, set or clear.
  const DWORD sourceStyle = source.GetStyle();
  const DWORD targetStyle = target.GetStyle();
  if (withFormats) {
    source.ModifyStyle(0, ES_AUTOHSCROLL);
    target.ModifyStyle(0, ES_AUTOHSCROLL);
  }
  target.SetTextW(L"");
  // One element more than the length leaves room for the terminator, also when the pane is empty.
  std::vector<wchar_t> text(static_cast<size_t>(source.GetWindowTextLengthA()) + 1, L'\0');
  const int bytes = source.GetTextW(text.data(), static_cast<int>(text.size() * sizeof(wchar_t)));
  // GetTextW takes and returns sizes in bytes: a result of 10 leaves 5 characters of two bytes
  // each. Zero or a negative result leaves an empty text, and the terminator is added after the
  // cut.
  text.resize(static_cast<size_t>(bytes > 0 ? bytes : 0) / sizeof(wchar_t));
  text.push_back(L'\0');
  target.PutTextW(text.data());
  CRichEditCtrl& from = source.GetRichEditCtrl();
  CRichEditCtrl& to = target.GetRichEditCtrl();
  if (withFormats) {
    // Ranges are taken from the source and used unchanged in the target, which works because both
    // hold the same characters at the same positions.
    for (int line = 0, lines = from.GetLineCount(); line < lines; ++line) {
      const long start = from.LineIndex(line);
      // LineLength expects the index of a character in the line, not a line number, hence start.
      const long end = start + from.LineLength(start);
      from.SetSel(start, end);
      to.SetSel(start, end);
      CHARFORMAT2A character = {};
      character.cbSize = sizeof character;
      // The read also sets dwMask to the attributes that are uniform across the line, and only
      // these are written to the target. In a line that is partly bold, bold is therefore not
      // carried over, while a common font or color is.
      from.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&character));
      to.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&character));
      PARAFORMAT2 paragraph = {};
      paragraph.cbSize = sizeof paragraph;
      from.SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
      to.SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    }
  }
  target.ScrollDown(to.GetLineCount());
  if (withFormats) {
    // Removes the bit and adds it again only if the pane had it at the start, leaving the other
    // style bits alone.
    source.ModifyStyle(ES_AUTOHSCROLL, sourceStyle & ES_AUTOHSCROLL);
    target.ModifyStyle(ES_AUTOHSCROLL, targetStyle & ES_AUTOHSCROLL);
  }
  source.SetRedraw(TRUE);
  target.SetRedraw(TRUE);
  // Turning drawing on again does not repaint what changed meanwhile, so the target is invalidated
  // and painted at once.
  target.Invalidate();
  target.UpdateWindow();
}
