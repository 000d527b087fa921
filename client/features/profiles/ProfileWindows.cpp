/*
 * Builds the profile windows and the About window, each a fixed-size frame around one form view. A
 * profile frame asks the master window for a user's record and receives it later as
 * WM_SESSION_USER_DETAILS, which fills the view. m_pending links the two steps: a request sets it,
 * an end reply or a lost session clears it, and the update button and header animation follow it.
 * The two derived frames give the shared action button its meaning. Every frame reports its end to
 * the master from OnDestroy.
 */
#include "profiles/ProfileWindows.h"

#include <cstdio>

#include "profiles/ProfileIds.h"
#include "session/ClientHelpers.h"
#include "shared/FeatureFrames.h"
#include "system/SystemIds.h"

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Codes 3 and 4 leave the title and fields as they are, though OnUserDetails still lets them end a
// pending request. Any other code, 0 included, brings values to show.
bool IsUserReply(LPARAM code) { return code != 3 && code != 4; }

}  // namespace

// --- the view ----------------------------------------------------------------

CUserDetailsView::CUserDetailsView() : CCustomUIFormView(IDD_USER_DETAILS_VIEW) {}

void CUserDetailsView::DoDataExchange(CDataExchange* dx) {
  CCustomUIFormView::DoDataExchange(dx);
  DDX_Text(dx, IDC_FIRST_NAME, m_firstName);
  DDX_Text(dx, IDC_LAST_NAME, m_lastName);
  DDX_Text(dx, IDC_USER_NAME, m_userName);
  DDX_Text(dx, IDC_CITY, m_city);
  DDX_Text(dx, IDC_STATE, m_state);
  DDX_Text(dx, IDC_COUNTRY, m_country);
  DDX_Text(dx, IDC_EMAIL, m_email);
}

// The strings are copied into the members, so the record need not outlive the call.
// UpdateData(FALSE) then moves them into the controls, which must exist by now.
void CUserDetailsView::Show(const USER_DETAILS& details) {
  m_userName = details.userName.c_str();
  m_firstName = details.firstName.c_str();
  m_lastName = details.lastName.c_str();
  m_city = details.city.c_str();
  m_state = details.state.c_str();
  m_country = details.country.c_str();
  m_email = details.email.c_str();
  UpdateData(FALSE);
}

// --- the base frame ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CUserDetailsBaseFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_PROFILE_CLOSE, &CUserDetailsBaseFrame::OnCloseButton)
  ON_COMMAND(IDC_UPDATE_FROM_SERVER, &CUserDetailsBaseFrame::OnRequestDetails)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &CUserDetailsBaseFrame::OnUserDetails)
  ON_MESSAGE(WM_SESSION_STATE, &CUserDetailsBaseFrame::OnSessionState)
  ON_MESSAGE(WM_MASTER_REQUEST_USER, &CUserDetailsBaseFrame::OnRequestUser)
END_MESSAGE_MAP()

CUserDetailsBaseFrame::CUserDetailsBaseFrame(uint32_t userId, HWND master) : m_userId(userId), m_master(master) {
  m_bWithHeaderBar = TRUE;
  m_bRememberPlacement = FALSE;
  m_bEscCloses = TRUE;
}

BOOL CUserDetailsBaseFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Comes after the base class, so that it also removes sizing styles the base has put into cs.
  RemoveSizing(cs);
  return TRUE;
}

int CUserDetailsBaseFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  m_view = new CUserDetailsView;
  // A result of -1 from WM_CREATE makes the creation of the whole frame fail, so no frame is left
  // without its view.
  return CreateFormViewPane(this, m_view) ? 0 : -1;
}

// The notice is sent, not posted, so the master handles it while the handle in wParam still names
// an existing window.
void CUserDetailsBaseFrame::OnDestroy() {
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

// Posted, so that the window is destroyed only after the button's command has returned.
void CUserDetailsBaseFrame::OnCloseButton() { PostMessage(WM_CLOSE); }

void CUserDetailsBaseFrame::OnRequestDetails() {
  // A nonzero result means a request is under way: the button is disabled against a second one
  // until the reply. With zero nothing starts and the button stays as it was.
  m_pending = static_cast<int>(::SendMessageA(m_master, WM_MASTER_REQUEST_USER, 1, m_userId));
  if (m_pending) {
    EnableHeaderAnimation(TRUE);
    Item(IDC_UPDATE_FROM_SERVER)->EnableWindow(FALSE);
  }
}

// The master's own request message, sent to this frame, starts the same request as the button.
LRESULT CUserDetailsBaseFrame::OnRequestUser(WPARAM, LPARAM) {
  OnRequestDetails();
  return 0;
}

LRESULT CUserDetailsBaseFrame::OnUserDetails(WPARAM wParam, LPARAM code) {
  const auto* details = reinterpret_cast<const USER_DETAILS*>(wParam);
  // A notice without a record or about another user changes nothing, so it cannot end this
  // window's request either.
  if (!details || details->userId != m_userId) return 0;
  if (IsUserReply(code)) {
    SetWindowText(FormatWindowTitle(static_cast<const char*>(LoadText(IDR_USER_PROFILE)), details->displayName)
                      .c_str());
    m_view->Show(*details);
  }
  // Any code but 0 ends the request. Code 0 fills the fields and keeps waiting, 1 fills them and
  // ends it, 3 ends it and leaves the old values.
  if (code != 0 && m_pending) {
    EnableHeaderAnimation(FALSE);
    m_pending = 0;
    Item(IDC_UPDATE_FROM_SERVER)->EnableWindow(TRUE);
  }
  return 0;
}

LRESULT CUserDetailsBaseFrame::OnSessionState(WPARAM, LPARAM state) {
  if (state != SESSION_CONNECTED) {
    // A reply cannot be counted on once the session is gone. Without this reset the button would
    // stay disabled after the next sign-in, since the branch below enables it only when nothing is
    // pending.
    m_pending = 0;
    EnableHeaderAnimation(FALSE);
    Item(IDC_UPDATE_FROM_SERVER)->EnableWindow(FALSE);
    Item(IDC_PROFILE_ACTION)->EnableWindow(FALSE);
  } else {
    Item(IDC_UPDATE_FROM_SERVER)->EnableWindow(!m_pending);
    Item(IDC_PROFILE_ACTION)->EnableWindow(TRUE);
  }
  return 0;
}

// --- another user's profile ----------------------------------------------------

BEGIN_MESSAGE_MAP(CUserDetailsFrame, CUserDetailsBaseFrame)
  ON_WM_CREATE()
  ON_COMMAND(IDC_PROFILE_ACTION, &CUserDetailsFrame::OnAddContact)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, &CUserDetailsFrame::OnContactsChanged)
END_MESSAGE_MAP()

int CUserDetailsFrame::OnCreate(LPCREATESTRUCT cs) {
  // This class's ON_WM_CREATE entry replaces the base's, so the base must be called by hand. It
  // also creates m_view, which Item() needs in the lines below.
  if (CUserDetailsBaseFrame::OnCreate(cs) == -1) return -1;
  LoadHeaderSubtitle(IDS_VIEW_USER_PROFILE_HINT);
  LoadHeaderTitle(IDS_VIEW_USER_PROFILE);
  // Only the starting state; OnContactsChanged keeps it current from then on.
  m_isContact = FindMasterContact(m_master, m_userId) != nullptr;
  Item(IDC_PROFILE_ACTION)->SetWindowText(LoadText(IDS_ADD_TO_ADDRESS_BOOK));
  Item(IDC_PROFILE_ACTION)->ShowWindow(m_isContact ? SW_HIDE : SW_SHOW);
  return 0;
}

// The button is not hidden here. That waits for the notice that the contact list has really
// changed.
void CUserDetailsFrame::OnAddContact() { ::SendMessageA(m_master, WM_MASTER_EDIT_CONTACT, CONTACT_ADD, m_userId); }

// wParam tells whether the user is a contact now: nonzero hides the button, zero shows it again.
// Notices about other users are passed over.
LRESULT CUserDetailsFrame::OnContactsChanged(WPARAM wParam, LPARAM userId) {
  if (static_cast<uint32_t>(userId) == m_userId) {
    m_isContact = wParam != 0;
    Item(IDC_PROFILE_ACTION)->ShowWindow(wParam == 0 ? SW_SHOW : SW_HIDE);
  }
  return 1;
}

// --- the owner's profile ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyDetailsFrame, CUserDetailsBaseFrame)
  ON_WM_CREATE()
  ON_COMMAND(IDC_PROFILE_ACTION, &CMyDetailsFrame::OnModify)
END_MESSAGE_MAP()

int CMyDetailsFrame::OnCreate(LPCREATESTRUCT cs) {
  // The base creates the view whose action button is renamed below. Unlike in the other profile
  // window, the button is never hidden here.
  if (CUserDetailsBaseFrame::OnCreate(cs) == -1) return -1;
  LoadHeaderSubtitle(IDS_VIEW_MY_PROFILE_HINT);
  LoadHeaderTitle(IDS_VIEW_MY_PROFILE);
  Item(IDC_PROFILE_ACTION)->SetWindowText(LoadText(IDS_MODIFY));
  return 0;
}

void CMyDetailsFrame::OnModify() { OpenExternalLink(GetWebSitePage("profile.aspx"), LINK_FROM_SERVER, m_hWnd); }

// --- About ----------------------------------------------------------------------------

void CHomePageLink::Execute() { OpenExternalLink(GetHomePage(), LINK_FROM_SERVER, m_hWnd); }

CAboutView::CAboutView() : CCustomUIFormView(IDD_ABOUT_VIEW) {
  m_animation.SetCustomUIData(&GetCustomUIData(), IDI_ANIMATION_LARGE, IDI_ANIMATION_SMALL);
}

void CAboutView::DoDataExchange(CDataExchange* dx) {
  CCustomUIFormView::DoDataExchange(dx);
  DDX_Text(dx, IDC_ABOUT_VERSION, m_version);
}

void CAboutView::OnInitialUpdate() {
  CCustomUIFormView::OnInitialUpdate();
  // The handle checks let this method run again, since a control object that is already attached
  // must not be subclassed a second time.
  if (!m_link.m_hWnd) m_link.SubclassDlgItem(IDC_ABOUT_LINK, this);
  if (!m_animation.m_hWnd) m_animation.SubclassDlgItem(IDC_ABOUT_ANIMATION, this);
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  m_link.SetHoverCursor(look.hCursor);
  // Holds only until CreateFormViewPane pushes the normal font to the controls, so
  // CAboutFrame::OnCreate sets it again.
  m_link.SetFont(CFont::FromHandle(look.hFontUnderline));
  m_link.SetTextColor(kLinkColour);
  m_link.SetURL(GetHomePage().c_str());
}

BEGIN_MESSAGE_MAP(CAboutFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_ABOUT_OK, &CAboutFrame::OnOk)
END_MESSAGE_MAP()

CAboutFrame::CAboutFrame(HWND master) : m_master(master) {
  m_bWithHeaderBar = TRUE;
  m_bRememberPlacement = FALSE;
  m_bEscCloses = TRUE;
}

// Each argument packs two 16-bit parts, the high one first. 0x00040000 and 0x000C0159 give
// "Version 4.0.12 (Build 345)". The longest result has 39 characters, so the buffer is large
// enough.
std::string CAboutFrame::FormatProgramVersion(uint32_t fileVersionMS, uint32_t fileVersionLS) {
  char text[64];
  std::snprintf(text, sizeof text, "Version %u.%u.%u (Build %u)", fileVersionMS >> 16, fileVersionMS & 0xFFFF,
                fileVersionLS >> 16, fileVersionLS & 0xFFFF);
  return text;
}

BOOL CAboutFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  RemoveSizing(cs);
  return TRUE;
}

int CAboutFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  SetFrameIcons(this, IDI_FEATURE_ABOUT);
  LoadHeaderTitle(IDS_ABOUT_HEADER);
  m_view = new CAboutView;
  if (!CreateFormViewPane(this, m_view)) return -1;
  // The link keeps its underlined font after the push of the normal one.
  m_view->m_link.SetFont(CFont::FromHandle(GetCustomUIData().hFontUnderline));
  // The frame has been sized to its form by now, so its final size is what gets centred.
  CenterWindow(CWnd::GetDesktopWindow());
  m_view->m_animation.EnableAnimation(TRUE, FALSE);
  m_view->m_animation.SetBkColor(::GetSysColor(COLOR_BTNFACE), TRUE);
  VS_FIXEDFILEINFO version{};
  // If no version can be read, m_version stays empty and the field is blank; the window opens all
  // the same.
  if (GetComponentVersion(nullptr, version))
    m_view->m_version = FormatProgramVersion(version.dwFileVersionMS, version.dwFileVersionLS).c_str();
  // Needed because the view was initialised before m_version had its text.
  m_view->UpdateData(FALSE);
  m_view->GetDlgItem(IDC_ABOUT_OK)->SetFocus();
  return 0;
}

void CAboutFrame::OnDestroy() {
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

void CAboutFrame::OnOk() { PostMessage(WM_CLOSE); }

void CAboutFrame::ApplyOwnFonts() {
  // The view is null until OnCreate makes it, and the link has no handle until the view subclasses
  // it, so both are checked first.
  if (m_view && m_view->m_link.m_hWnd) m_view->m_link.SetFont(CFont::FromHandle(GetCustomUIData().hFontUnderline));
}

// --- makers -------------------------------------------------------------------------------

namespace {

template <class Frame>
HWND Load(Frame* frame, UINT resource) {
  // An MFC frame normally deletes itself once its window is gone, a failed creation included. So
  // the pointer is not freed here and must not be used after a failure.
  if (!frame->LoadFrame(resource, kFixedFrameStyle, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}

}  // namespace

HWND CreateUserProfileWindow(const CHILD_WINDOW_REQUEST& request) {
  // For this kind of window the request's key is the id of the user to show.
  return Load(new CUserDetailsFrame(request.key, request.masterWindow), IDR_USER_PROFILE);
}

HWND CreateMyProfileWindow(const CHILD_WINDOW_REQUEST& request) {
  return Load(new CMyDetailsFrame(request.ownUserId, request.masterWindow), IDR_USER_PROFILE);
}

HWND CreateAboutWindow(const CHILD_WINDOW_REQUEST& request) {
  return Load(new CAboutFrame(request.masterWindow), IDR_ABOUT);
}
