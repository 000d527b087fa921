// CInviteFrame: the invitations window (child-window kind 16). It keeps the
// user's invitations in a CInviteMachine, shows them in a CInviteList, turns
// the master window's invitation records and the list's actions into calls
// on the model, and sends what the model answers through the master window.
// It opens hidden, shows itself with its first invitation and closes itself
// when the last one is gone. CInviteReasonDlg asks for the subject of a
// cancellation.
#pragma once

#include <afxwin.h>

#include <memory>
#include <string>

#include "call/InviteList.h"
#include "call/InviteMachine.h"
#include "ui/CustomUIFrame.h"

class CInviteFrame : public CCustomUIFrameWnd, private IInviteHost {
 public:
  static constexpr int kMinTrackWidth = 500;
  static constexpr int kMaxRowsShown = 5;

  explicit CInviteFrame(HWND master);

  // Loads the frame (resource 240) hidden; the object deletes itself when
  // its window is destroyed. Null when the window cannot be created.
  static CInviteFrame* Open(HWND master);

  const CInviteMachine* Model() const { return m_model.get(); }
  CInviteList& List() { return m_list; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnClose();
  afx_msg LRESULT OnSessionInvitation(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInviteAction(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionUserDetails(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionContactStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionContactsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransportRecord(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Sizes the window to its invitations (the list's client height is
  // min(n, 5) x 30 + 50), selects the first when none is, and shows and
  // flashes the window; without invitations the window closes itself.
  void Refresh();
  // The list follows the model, then the window repaints.
  void Update();

  // IInviteHost
  bool SendRecord(const MSG_INVITATION_RECORD& record) override;
  void StartCall(const CALL_START_INFO& info) override;
  void RequestUser(uint32_t userId) override;
  void NotifyConfInv(const std::string& userName) override;
  uint32_t CallControlPort() override;
  bool IsReachable() override;
  bool AskCancelReason(std::string& reason) override;
  std::string FormatLocalTime(int64_t time) override;
  int64_t Now() override;

  HWND m_master;
  std::unique_ptr<CInviteMachine> m_model;  // made at creation, with the own address
  CCustomUIStatusBar m_statusBar;
  CInviteList m_list;
  int m_actionDepth = 0;       // actions running (the cancellation dialog's loop)
  bool m_closeDeferred = false;  // WM_CLOSE arrived meanwhile
};

// The dialog that asks for the subject of a cancelled invitation (template
// 262): an editable combo box with three subjects, the first selected.
class CInviteReasonDlg : public CDialog {
 public:
  // The longest subject the combo box takes.
  static constexpr int kMaxReasonLength = 255;

  explicit CInviteReasonDlg(CWnd* parent);
  const std::string& GetReason() const { return m_reason; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::string m_reason;
};
