// The receive window ("View Video Message"): one video message with who sent
// it to whom, its subject, bandwidth class, size and length, played by the
// media helper in the window's video window. A message not yet on the disk is
// downloaded first; a message someone else sent is reported read once it has
// been played. Reply and forward open the send window and close this one.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <cstdint>

#include <lmshell/Buttons.h>
#include <lmshell/RichEditViewEx.h>

#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"
#include "videomail/VMailThreads.h"
#include "videomail/VideoMailModel.h"

class CDShowHelperAbstr;

class CVideoMessageRecvView : public CCustomUIFormView {
 public:
  CVideoMessageRecvView();
  void OnInitialUpdate() override;
  // The commands of the subject's context menu reach the subject first.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler) override;
  // The subject's background follows the button face colour.
  void UpdateSubjectColours();

  mfc::CVideoWnd m_video;
  mfc::CTextAndImageButton m_play, m_reply, m_forward, m_close;
  mfc::CRichEditViewEx* m_subject = nullptr;  // deleted with its window
  CProgressCtrl m_progress;

 protected:
  void PostNcDestroy() override;
  afx_msg void OnSysColorChange();
  DECLARE_MESSAGE_MAP()
};

class CVideoMessageRecvFrame : public CCustomUIFrameWnd {
 public:
  CVideoMessageRecvFrame(HWND master, uint32_t ownUserId, const VIDEOMSG_PROPS& message);
  ~CVideoMessageRecvFrame() override;

  const VIDEOMSG_PROPS& Message() const { return m_message; }
  bool IsPlaying() const { return m_playing; }
  bool IsDownloading() const { return m_downloading; }
  CVideoMessageRecvView* View() const { return m_view; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPlay();
  afx_msg void OnReply();
  afx_msg void OnForward();
  afx_msg void OnCloseButton();
  afx_msg LRESULT OnOpenMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlaybackState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUserDetails(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnoredNotice(WPARAM wParam, LPARAM lParam);
  // The new normal font for every control, then the bold labels again.
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyOwnFonts() override;
  void ShowMessage(const VIDEOMSG_PROPS& message);
  void StartPlayback();
  void StopPlayback();
  void StartDownload();
  void SendReadNotice();
  void OpenSendWindow(uint32_t mode);
  void UpdateControls();

  HWND m_master;
  uint32_t m_ownUserId;
  VIDEOMSG_PROPS m_message;
  int m_connection = 0;
  uint32_t m_ownStatus = 0;
  bool m_playing = false;
  bool m_downloading = false;
  CVMailThread* m_download = nullptr;
  CVideoMessageRecvView* m_view = nullptr;
  CCustomUIStatusBar m_statusBar;
};
