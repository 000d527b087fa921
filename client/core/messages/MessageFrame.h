// CMessageFrame: the window in which the user chats with one other user. A
// conversation pane above an input pane in a flat splitter, a bar of contact
// buttons, an information bar about the peer's reachability and a status
// bar. The master window opens it (in the background for an incoming
// message), hands it every instant message of that user and keeps it told of
// the connection, the peer's status and details and contact-list changes.
// The peer's history is held open for appending while the window lives.
#pragma once

#include <afxext.h>

#include <lmshell/Buttons.h>
#include <lmshell/Progress.h>

#include <cstdint>

#include "messages/MessagePanes.h"
#include "model/UserDetails.h"
#include "ui/CustomUIFrame.h"

class CHistoryManager;

// The bar under the buttons: a text and a 16 x 16 icon.
class CMessageInfoBar : public CControlBar {
  DECLARE_DYNAMIC(CMessageInfoBar)
 public:
  CMessageInfoBar();
  ~CMessageInfoBar() override;

  BOOL Create(CWnd* parent, DWORD style, UINT id);
  void SetInfo(LPCTSTR text, UINT iconId);
  void SetInfoId(UINT stringId, UINT iconId);
  const CString& GetText() const { return m_text; }
  UINT GetIconId() const { return m_iconId; }

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  CString m_text;
  UINT m_iconId;
  HICON m_icon;
};

class CMessageFrame : public CCustomUIFrameWnd {
  DECLARE_DYNAMIC(CMessageFrame)
 public:
  CMessageFrame(HWND master, uint32_t ownId, const USER_DETAILS& peer);
  ~CMessageFrame() override;

  void Send();
  void UpdateButtons();
  void RefreshPeerState();
  void LoadInputFormat();
  void SaveSettings();

  const USER_DETAILS& GetPeer() const { return m_peer; }
  bool IsPeerContact() const { return m_inContactList; }
  bool IsConnected() const { return m_connection == 0; }
  CMessageViewInput* GetInputPane() const { return m_pInputPane; }
  CMessageViewOutput* GetOutputPane() const { return m_pOutputPane; }
  CRichViewInputImpl* GetInput() const { return m_pInputPane ? m_pInputPane->GetInput() : nullptr; }
  CRichViewOutput* GetOutput() const { return m_pOutputPane ? m_pOutputPane->GetOutput() : nullptr; }
  mfc::CFlatSplitterEx& GetSplitter() { return m_splitter; }
  mfc::CButtonBar& GetButtonBar() { return m_buttonBar; }
  CMessageInfoBar& GetInfoBar() { return m_infoBar; }
  CCustomUIStatusBar& GetStatusBar() { return m_statusBar; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg LRESULT OnSizing(WPARAM edge, LPARAM rect);
  afx_msg LRESULT OnSessionState(WPARAM flags, LPARAM state);
  afx_msg LRESULT OnContactStatus(WPARAM flags, LPARAM userId);
  afx_msg LRESULT OnSessionRecord(WPARAM record, LPARAM);
  afx_msg LRESULT OnUserDetails(WPARAM details, LPARAM replyCode);
  afx_msg LRESULT OnContactsChanged(WPARAM, LPARAM userId);
  afx_msg LRESULT OnFindMessageWindow(WPARAM, LPARAM userId);
  afx_msg void OnSendCommand();
  afx_msg void OnUserProfile();
  afx_msg void OnAddContact();
  afx_msg void OnArchive();
  afx_msg void OnCall();
  afx_msg void OnVideoMail();
  afx_msg void OnAddIgnore();
  afx_msg void OnOutputFocus();
  afx_msg void OnInputFocus();
  DECLARE_MESSAGE_MAP()

  // Asks the master window whether the peer is a contact.
  bool FindPeerContact() const;
  // A button's action runs only while connected; otherwise it beeps.
  bool CheckConnected();
  // Row 0 gets "Split" as its ideal height; both rows the input pane's
  // preferred height as their minimum.
  void SetRowMinimums();
  bool IsServiceAccount() const { return m_peer.userId == 1 || m_peer.userId == 2; }

  HWND m_master;
  uint32_t m_ownId;
  USER_DETAILS m_peer;
  bool m_inContactList;
  int m_connection;       // 0 connected, else not
  uint32_t m_ownStatus;   // kStatusUnknown until told
  CHistoryManager* m_history;
  bool m_created;         // creation went through; settings are saved at the end
  mfc::CFlatSplitterEx m_splitter;
  CMessageViewOutput* m_pOutputPane;
  CMessageViewInput* m_pInputPane;
  mfc::CButtonBar m_buttonBar;
  CMessageInfoBar m_infoBar;
  CCustomUIStatusBar m_statusBar;
};
