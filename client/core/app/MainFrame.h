// CMainFrame: the client's main window, created at start-up and alive until
// the program ends. It carries the main menu, the status bar and the tray
// icon, and shows one pane per connection state that the master window
// reports: disconnected, connecting, disconnecting, or the signed-in view
// with the contact list. It asks the master window to log on, disconnect and
// open windows, keeps running hidden in the tray when its window is closed,
// and starts the tuning wizard.
#pragma once

#include <winsock2.h>

#include <afxwin.h>
#include <afxext.h>

#include <memory>

#include "session/MasterWindow.h"
#include "session/TrayIcon.h"
#include "ui/CustomUIFrame.h"

class KZConnectedView;

class CMainFrame : public CCustomUIFrameWnd {
 public:
  enum : UINT_PTR { kCloseTimer = 1, kTrayTimer = 2 };
  static constexpr UINT kTrayStepMs = 800;
  static constexpr UINT kCloseCheckMs = 50;
  static constexpr UINT kPaneId = 1;
  static constexpr UINT kStatusBarId = 59393;
  static constexpr int kFirstHeight = 293;

  explicit CMainFrame(CMasterWindow* master);
  ~CMainFrame() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler) override;
  // The control bars, then the pane (id 1) over the rest.
  void RecalcLayout(BOOL notify = TRUE) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int GetConnectionState() const { return m_state; }
  CWnd* GetPane() const { return m_pane; }
  KZConnectedView* GetConnectedView() const;
  CCustomUIStatusBar& GetStatusBar() { return m_statusBar; }
  const CTrayIcon* GetTray() const { return m_tray.get(); }
  CMasterWindow* GetMaster() const { return m_master; }
  // The small icon that the window and the tray icon show.
  UINT GetShownIconId() const { return m_iconId; }
  // The popups of the main menu: "&Phone" and its "My Status".
  HMENU GetPhoneMenu() const;
  HMENU GetStatusMenu() const;
  // The tray menu as it would open now (the caller destroys it).
  HMENU BuildTrayMenu() const;

  // WM_SESSION_STATE.
  LRESULT OnConnectionState(WPARAM flags, LPARAM state);
  void RunTuningWizard();

  // The registered single-instance message.
  static UINT GetInstanceMessage();

 protected:
  void SwitchPane(int state);
  void LayOutPane();
  void SetShownIcon(UINT id);
  void SetShownIcon(HICON icon, UINT id);
  void ShowTrayMenu();
  void Restore();
  void CloseNow();
  bool HasConnection() const;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUserDetails(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartCall(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSettingsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionRecord(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAutoLogon(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRestore();
  afx_msg void OnCloseWindow();
  afx_msg void OnExit();
  afx_msg void OnOptions();
  afx_msg void OnAbout();
  afx_msg void OnVideoMessagesFrame();
  afx_msg void OnFindPeople();
  afx_msg void OnFaq();
  afx_msg void OnHomePage();
  afx_msg void OnTuningWizard();
  afx_msg void OnBandwidth(UINT id);
  DECLARE_MESSAGE_MAP()

  CMasterWindow* m_master;
  CCustomUIStatusBar m_statusBar;
  std::unique_ptr<CTrayIcon> m_tray;
  CWnd* m_pane;
  int m_state;
  UINT m_iconId;
  HICON m_smallIcon;  // owned: the window's current small icon
  HMODULE m_msimg32;
  bool m_defaultPlacement;
};
