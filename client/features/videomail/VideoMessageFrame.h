// The mailbox ("Your Video Messages"): the signed-in user's video messages in
// the server's four folders, from which the user plays, writes, answers,
// forwards and deletes them. The lists, requests and flag rules are the
// model's (MailboxModel.h); the window shows the rows, draws them and passes
// the server's records and the user's commands on.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <cstdint>

#include <lmshell/Buttons.h>
#include <lmshell/FlatListCtrl.h>

#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"
#include "videomail/MailboxModel.h"

class CVideoMessageView : public CCustomUIFormView {
 public:
  CVideoMessageView();
  void OnInitialUpdate() override;
  void Layout() override;
  // Keys aimed at the list reach it before dialog navigation.
  BOOL PreTranslateMessage(MSG* msg) override;

  CComboBox m_folders;
  mfc::CFlatListCtrl m_list;

 protected:
  void PostNcDestroy() override;
};

class CVideoMessageFrame : public CCustomUIFrameWnd, private IMailboxEvents {
 public:
  CVideoMessageFrame(HWND master, uint32_t ownUserId);
  ~CVideoMessageFrame() override;

  CVideoMessageView* View() const { return m_view; }
  const CMailboxModel& Model() const { return m_model; }
  bool IsConnected() const { return m_connection == 0; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // How long a request may go unanswered before the window is idle again
  // (kRequestTimeoutMs; tests shorten it).
  static void SetRequestTimeout(UINT ms);
  static constexpr UINT kRequestTimeoutMs = 30000;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPlay();
  afx_msg void OnNew();
  afx_msg void OnReply();
  afx_msg void OnForward();
  afx_msg void OnDelete();
  afx_msg void OnFolderChange();
  afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionRecord(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUserDetails(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnoredNotice(WPARAM wParam, LPARAM lParam);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  // IMailboxEvents
  bool SendRecord(const MSG_VIDEO_MAIL_RECORD& record) override;
  void RowAppended(const VIDEOMSG_PROPS& message) override;
  void RowRemoved(const VIDEOMSG_PROPS& message) override;
  void RowChanged(const VIDEOMSG_PROPS& message) override;
  void BusyChanged() override;
  void RequestFailed() override;
  void ReportUnread(int count) override;

  void SwitchFolder(int folder);
  void UpdateButtons();
  int FindRow(const VIDEOMSG_PROPS& message) const;
  const VIDEOMSG_PROPS* RowMessage(int row) const;
  const VIDEOMSG_PROPS* FirstSelected() const;
  void OpenSendWindow(uint32_t mode, const VIDEOMSG_PROPS* message);
  void SetRowTexts(int row, const VIDEOMSG_PROPS& message);
  LRESULT DrawRow(NMLVCUSTOMDRAW* draw);

  HWND m_master;
  uint32_t m_ownUserId;
  int m_connection = 0;  // 0 connected, else not
  uint32_t m_ownStatus = 0;
  CMailboxModel m_model;
  CVideoMessageView* m_view = nullptr;
  mfc::CButtonBar m_buttons;
  CCustomUIStatusBar m_statusBar;
  CImageList m_images;
};
