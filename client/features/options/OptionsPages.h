// The thirteen pages of the options window. Each reads its settings from the
// client's profile when first shown and writes them on Apply; the Ignore List
// page instead acts at once through the master window.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <lmshell/Buttons.h>
#include <lmshell/Edits.h>
#include <lmshell/FlatListCtrl.h>

#include <string>
#include <vector>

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

// Notifications: switches of the event sounds, alert windows and the
// "I want to" pop-up.
class COptionsNotifySection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsNotifySection)
 public:
  COptionsNotifySection();
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  afx_msg void UpdateNaControls();
  DECLARE_MESSAGE_MAP()

  mfc::CSeparator m_soundHeading, m_alertHeading, m_iWantHeading;
};

// Sounds: one sound file per event, chosen from the client's Sounds folder
// or anywhere else.
class COptionsSoundSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsSoundSection)
 public:
  COptionsSoundSection();
  ~COptionsSoundSection() override;
  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  // Commits a name typed or browsed into the selector and not yet committed;
  // a name that is no file refuses the Apply.
  BOOL Validate(CString& message, HWND& focusControl) override;
  CString GetName() override;
  CString GetDescription() override;

  // Lists the folder's sound files in the selector after "(None)".
  void FillSoundFolder(const std::string& folder);
  const std::string& GetListedFolder() const { return m_folder; }
  const std::vector<std::string>& GetPaths() const { return m_paths; }
  // Takes the selector's selected item (or its text) as the current event's
  // sound; false when the name was refused, the user told when asked.
  bool CommitSelection(bool fromSelection, bool withMessages);

 protected:
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnSelectorKillFocus();
  afx_msg void OnSelectorSelChange();
  afx_msg void OnPlay();
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()

  // An event's path and the mark of its row (shown when it has a sound).
  void SetPath(int row, const std::string& path);
  void ShowPathInSelector(const std::string& path);
  // The selector holds a name that the page did not put there and that was
  // not committed yet (typed, or chosen with Browse...).
  bool IsNamePending() const;

  mfc::CSeparator m_heading;
  CListCtrl m_events;
  mfc::CFlatComboBox m_selector;
  CButton m_play;
  CImageList m_images;
  HICON m_playIcon;
  std::vector<std::string> m_paths;  // per row (event): its sound file, empty for none
  std::string m_folder;              // the listed folder
  int m_current;                     // the current event's row, -1 for none
  bool m_busy;                       // the page itself is changing the selector
  CString m_settledText;             // the selector's text after the page's last show or commit
};

// Alert Windows: placement, display time and per-event switches.
class COptionsAlertSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsAlertSection)
 public:
  COptionsAlertSection();
  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  afx_msg void OnDeltaPos(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  mfc::CSeparator m_heading;
  mfc::CFlatComboBox m_place;
  mfc::CFlatEdit m_delay;
  CListCtrl m_events;
};

// Video: the compressor settings of calls (the CPU-usage slider is hidden
// but still written).
class COptionsVideoSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsVideoSection)
 public:
  COptionsVideoSection();
  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  mfc::CSeparator m_heading;
  CSliderCtrl m_compression, m_processing;
};

// Audio/Video Tuning: starts the tuning wizard.
class COptionsDevicesSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsDevicesSection)
 public:
  COptionsDevicesSection();
  void DoDataExchange(CDataExchange* pDX) override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  afx_msg void OnRunWizard();
  DECLARE_MESSAGE_MAP()

  mfc::CSeparator m_heading;
};

// Conference: the network bandwidth class.
class COptionsConferenceSection : public COptionsSection {
  DECLARE_DYNCREATE(COptionsConferenceSection)
 public:
  COptionsConferenceSection();
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  mfc::CSeparator m_heading;
  mfc::CFlatComboBox m_bandwidth;
};

// File Transfer: folder and behaviour for received files.
class COptionsFileTransfer : public COptionsSection {
  DECLARE_DYNCREATE(COptionsFileTransfer)
 public:
  COptionsFileTransfer();
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  void SaveSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  mfc::CSeparator m_heading;
  mfc::CSearchEdit m_folder;
};

// Ignore List: the users the owner ignores, and taking one back as a
// contact. Rows keep user ids; the entry is looked up in the master window's
// current ignore list when the page acts (a logon replaces the list).
class COptionsIgnoreList : public COptionsSection {
  DECLARE_DYNCREATE(COptionsIgnoreList)
 public:
  COptionsIgnoreList();
  void DoDataExchange(CDataExchange* pDX) override;
  void LoadSettings() override;
  CString GetName() override;
  CString GetDescription() override;

 protected:
  afx_msg void OnRemove();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  mfc::CSeparator m_heading;
  mfc::CFlatListCtrl m_users;
  bool m_columnsInserted;
  int m_focusedRow;
};
