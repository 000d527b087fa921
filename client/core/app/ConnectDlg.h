// CConnectDlg: the login dialog, with the e-mail and password in flat edits,
// the "remember" check box, and the links to the sign-up and password pages.
// CLoginPrompt shows it for the master window's logon.
#pragma once

#include <afxwin.h>

#include <lmshell/Edits.h>

#include "session/MasterSeams.h"

class CConnectDlg : public CDialog {
 public:
  CConnectDlg(const LOGIN_CREDENTIALS& credentials, CWnd* parent);

  const LOGIN_CREDENTIALS& Credentials() const { return m_credentials; }
  // The pages the links open: the sign-up page, and the password page with
  // "?email=" and the remembered address when there is one.
  static std::string SignUpAddress();
  static std::string PasswordAddress();

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void SetUpLinks();
  bool IsLink(HWND window) const;
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnFontChange();
  afx_msg void OnSignUp();
  afx_msg void OnForgotPassword();
  DECLARE_MESSAGE_MAP()

  LOGIN_CREDENTIALS m_credentials;
  mfc::CFlatEdit m_email;
  mfc::CFlatEdit m_password;
};

class CLoginPrompt : public ILoginPrompt {
 public:
  bool AskCredentials(HWND owner, LOGIN_CREDENTIALS& credentials) override;
};
