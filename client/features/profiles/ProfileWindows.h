// The profile windows (another user's, with "Add to Address Book"; the
// owner's own, with "Modify") and the About window. They show what the master
// window hands them and ask it for the newest record.
#pragma once

#include <winsock2.h>

#include <afxwin.h>

#include <string>

#include <lmshell/Buttons.h>

#include "session/MasterWindow.h"
#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"

// The seven values of a user record, read-only.
class CUserDetailsView : public CCustomUIFormView {
 public:
  CUserDetailsView();
  void Show(const USER_DETAILS& details);

  CString m_firstName, m_lastName, m_userName, m_city, m_state, m_country, m_email;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

class CUserDetailsBaseFrame : public CCustomUIFrameWnd {
 public:
  CUserDetailsBaseFrame(uint32_t userId, HWND master);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  uint32_t GetUserId() const { return m_userId; }
  bool IsRequestPending() const { return m_pending != 0; }
  CUserDetailsView* GetView() const { return m_view; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnCloseButton();
  afx_msg void OnRequestDetails();
  afx_msg LRESULT OnUserDetails(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRequestUser(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CWnd* Item(int id) const { return m_view->GetDlgItem(id); }

  uint32_t m_userId;
  HWND m_master;
  int m_pending = 0;
  CUserDetailsView* m_view = nullptr;
};

// "View User Profile": another user's record.
class CUserDetailsFrame : public CUserDetailsBaseFrame {
 public:
  using CUserDetailsBaseFrame::CUserDetailsBaseFrame;
  bool IsContact() const { return m_isContact != 0; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnAddContact();
  afx_msg LRESULT OnContactsChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  int m_isContact = 0;
};

// "View My Profile": the owner's record; "Modify" opens the profile page.
class CMyDetailsFrame : public CUserDetailsBaseFrame {
 public:
  using CUserDetailsBaseFrame::CUserDetailsBaseFrame;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnModify();
  DECLARE_MESSAGE_MAP()
};

// The maker's link of the About window: the home page, opened as a server
// link.
class CHomePageLink : public mfc::CStaticEx {
 public:
  void Execute() override;
};

class CAboutView : public CCustomUIFormView {
 public:
  CAboutView();
  void OnInitialUpdate() override;

  CString m_version;
  CHomePageLink m_link;
  mfc::CAnimateStatic m_animation;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

// The program's name, version and the maker's link.
class CAboutFrame : public CCustomUIFrameWnd {
 public:
  explicit CAboutFrame(HWND master);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CAboutView* GetView() const { return m_view; }

  // "Version %u.%u.%u (Build %u)" of the four parts of a file version.
  static std::string FormatProgramVersion(uint32_t fileVersionMS, uint32_t fileVersionLS);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnOk();
  // The link's underlined font over the new normal font.
  void ApplyOwnFonts() override;
  DECLARE_MESSAGE_MAP()

  HWND m_master;
  CAboutView* m_view = nullptr;
};

// The master window's makers of these windows (kinds 5 and 6, 7, 8).
HWND CreateUserProfileWindow(const CHILD_WINDOW_REQUEST& request);
HWND CreateMyProfileWindow(const CHILD_WINDOW_REQUEST& request);
HWND CreateAboutWindow(const CHILD_WINDOW_REQUEST& request);
