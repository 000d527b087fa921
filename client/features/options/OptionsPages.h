// The pages of the options window. Each reads its settings from the client's
// profile when first shown and writes them on Apply.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <lmshell/Buttons.h>
#include <lmshell/Edits.h>

#include <string>

#include "options/OptionsSection.h"

// Connection: server, port, automatic logon and reconnect.
class COptionsConnectionSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsConnectionSection)
 public:
  COptionsConnectionSection();
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  BOOL Validate(CString& message, HWND& focusControl) override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  afx_msg void OnReset();
  afx_msg void UpdateRetryControls();
  DECLARE_MESSAGE_MAP()

  mfc::CSeparator m_heading;
  mfc::CFlatEdit m_host, m_port, m_retryDelay;
  UINT m_portValue;
};

// Firewalls: how the client is reachable for calls, with mapped ports.
class COptionsFirewallSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsFirewallSection)
 public:
  COptionsFirewallSection();
  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  BOOL Validate(CString& message, HWND& focusControl) override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  afx_msg void UpdatePortControls();
  afx_msg void OnReset();
  DECLARE_MESSAGE_MAP()

  mfc::CSeparator m_heading;
  mfc::CFlatComboBox m_method;
  mfc::CFlatEdit m_externalIp, m_videoPort, m_audioPort, m_callControlPort;
  UINT m_videoPortValue, m_audioPortValue, m_callControlPortValue;
  CString m_externalIpText;
};

// Firewall video: the media relay ("replicated server").
class COptionsReplicatedSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsReplicatedSection)
 public:
  COptionsReplicatedSection();
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  afx_msg void UpdateHostControls();
  afx_msg void OnReset();
  DECLARE_MESSAGE_MAP()

  mfc::CSeparator m_heading;
};

// Address Book: the main window's behaviour, start with Windows, updates.
class COptionsContactListSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsContactListSection)
 public:
  COptionsContactListSection();
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  mfc::CSeparator m_interfaceHeading, m_behaviourHeading;
  BOOL m_hideOnClose, m_hideOnMinimize, m_showCaps, m_autostart, m_autoUpdate;
};

// Status Mode: automatic presence.
class COptionsStatusSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsStatusSection)
 public:
  COptionsStatusSection();
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  afx_msg void UpdateAutoControls();
  DECLARE_MESSAGE_MAP()

  mfc::CFlatEdit m_minutes;
  int m_keptStatus;
};
