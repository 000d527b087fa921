/*
 * Runs the login dialog on a private copy of the credentials. OnInitDialog puts the copy into the
 * controls, OnOK reads them back, and CLoginPrompt hands the result to the caller only after OK.
 * The two links are plain static controls, made to look and act like links by an underlined font,
 * a text colour, a hand cursor and click handlers.
 */
#include "app/ConnectDlg.h"

#include "app/ClientServices.h"
#include "app/resource.h"
#include "model/ExternalLinks.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "ui/CustomUIFrame.h"

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);
constexpr UINT kLinks[] = {IDC_CONNECT_SIGN_UP, IDC_CONNECT_FORGOT};

}  // namespace

BEGIN_MESSAGE_MAP(CConnectDlg, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
  ON_WM_FONTCHANGE()
  ON_STN_CLICKED(IDC_CONNECT_SIGN_UP, &CConnectDlg::OnSignUp)
  ON_STN_CLICKED(IDC_CONNECT_FORGOT, &CConnectDlg::OnForgotPassword)
END_MESSAGE_MAP()

CConnectDlg::CConnectDlg(const LOGIN_CREDENTIALS& credentials, CWnd* parent)
    : CDialog(IDD_CONNECT, parent), m_credentials(credentials) {}

std::string CConnectDlg::SignUpAddress() { return GetSignUpPage(); }

std::string CConnectDlg::PasswordAddress() {
  // The address comes from the profile, not from the edit, so one typed just now does not reach
  // the link.
  const std::string email = GetAppProfile().GetString("Connect3", "Eml", "");
  const std::string page = GetPasswordPage();
  return email.empty() ? page : AppendEmailQuery(page, email);
}

BOOL CConnectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The dialog template has created the edits by now; they are subclassed first so that the member
  // objects can set their text.
  m_email.SubclassDlgItem(IDC_CONNECT_EMAIL, this);
  m_password.SubclassDlgItem(IDC_CONNECT_PASSWORD, this);
  m_email.SetWindowText(m_credentials.email.c_str());
  m_password.SetWindowText(m_credentials.password.c_str());
  CheckDlgButton(IDC_CONNECT_REMEMBER, m_credentials.remember ? BST_CHECKED : BST_UNCHECKED);
  SetUpLinks();
  return TRUE;
}

void CConnectDlg::SetUpLinks() {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  for (UINT id : kLinks) {
    if (CWnd* link = GetDlgItem(static_cast<int>(id)))
      link->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(look.hFontUnderline), TRUE);
  }
}

void CConnectDlg::OnFontChange() {
  // Sends the links the look's current underlined font again, since the handle given at start-up
  // may no longer be the right one.
  CDialog::OnFontChange();
  SetUpLinks();
}

bool CConnectDlg::IsLink(HWND window) const {
  // A null window gets id 0, which matches neither link.
  const int id = window ? ::GetDlgCtrlID(window) : 0;
  return id == IDC_CONNECT_SIGN_UP || id == IDC_CONNECT_FORGOT;
}

HBRUSH CConnectDlg::OnCtlColor(CDC* dc, CWnd* window, UINT type) {
  // The base class picks the brush and default colours first; setting the link colour before this
  // call could be undone by it.
  HBRUSH brush = CDialog::OnCtlColor(dc, window, type);
  if (type == CTLCOLOR_STATIC && window && IsLink(window->m_hWnd))
    dc->SetTextColor(kLinkColour);
  return brush;
}

BOOL CConnectDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  HCURSOR hand = GetCustomUIData().hCursor;
  // Without a loaded hand cursor the links keep the default one. TRUE stops further handling,
  // which would otherwise set the cursor back.
  if (window && hand && IsLink(window->m_hWnd)) {
    ::SetCursor(hand);
    return TRUE;
  }
  return CDialog::OnSetCursor(window, hitTest, message);
}

void CConnectDlg::OnSignUp() { OpenExternalLink(SignUpAddress(), LINK_FROM_SERVER, m_hWnd); }

void CConnectDlg::OnForgotPassword() { OpenExternalLink(PasswordAddress(), LINK_FROM_SERVER, m_hWnd); }

void CConnectDlg::OnOK() {
  // The edits are read before the base call, which ends the dialog.
  CString email, password;
  m_email.GetWindowText(email);
  m_password.GetWindowText(password);
  m_credentials.email = email.GetString();
  m_credentials.password = password.GetString();
  m_credentials.remember = IsDlgButtonChecked(IDC_CONNECT_REMEMBER) == BST_CHECKED;
  CDialog::OnOK();
}

bool CLoginPrompt::AskCredentials(HWND owner, LOGIN_CREDENTIALS& credentials) {
  CConnectDlg dialog(credentials, owner ? CWnd::FromHandle(owner) : nullptr);
  // On cancel the caller's credentials stay untouched, whatever was typed.
  if (dialog.DoModal() != IDOK)
    return false;
  credentials = dialog.Credentials();
  return true;
}
