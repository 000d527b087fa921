// The send window ("Send Video Message"): records a message with camera and
// microphone through the media helper (the record graph runs as a camera
// mirror while nothing is being recorded), previews it, and sends it to a
// contact or an e-mail address: an upload (or, for a forward, a copy on the
// server) by a worker, then the registration of the new message through the
// session. It serves new messages, replies and forwards.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <cstdint>
#include <string>

#include <lmshell/Buttons.h>
#include <lmshell/RichEditViewEx.h>

#include "model/MasterMessages.h"
#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"
#include "videomail/SendRules.h"
#include "videomail/VMailThreads.h"
#include "videomail/VideoMailModel.h"

// The view tells its frame that a drag of the slider ended (wParam the position).
constexpr UINT WM_VMAIL_SLIDER_END = 0x856;

// The recipients' combo: contacts by user id, drawn with their status icon
// and name, ordered by name.
class CContactsCombo : public CComboBox {
 public:
  HWND m_master = nullptr;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  int CompareItem(LPCOMPAREITEMSTRUCT compare) override;
  int FindUser(uint32_t userId) const;
};

class CVideoMessageSendView : public CCustomUIFormView {
 public:
  CVideoMessageSendView();
  void OnInitialUpdate() override;
  // The commands of the subject's context menu reach the subject first.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler) override;

  mfc::CVideoWnd m_video;
  mfc::CTextAndImageButton m_record, m_preview, m_send;
  CContactsCombo m_contacts;
  CComboBox m_email, m_type, m_quality;
  CSliderCtrl m_slider;
  CProgressCtrl m_progress;
  mfc::CRichEditViewEx* m_subject = nullptr;  // deleted with its window

 protected:
  void PostNcDestroy() override;
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()
};

class CVideoMessageSendFrame : public CCustomUIFrameWnd {
 public:
  enum MEDIA_STATE { MEDIA_NONE = 0, MEDIA_RECORDING = 1, MEDIA_MIRROR = 2 };

  CVideoMessageSendFrame(HWND master, uint32_t ownUserId);
  ~CVideoMessageSendFrame() override;

  CVideoMessageSendView* View() const { return m_view; }
  const GUID& Uid() const { return m_uid; }
  uint32_t Mode() const { return m_mode; }
  int Media() const { return m_media; }
  bool IsSending() const { return m_sending; }
  bool IsRecorded() const { return !m_nothingRecorded; }
  bool HasInitializingDialog() const { return m_initializing != nullptr; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnRecord();
  afx_msg void OnPreview();
  afx_msg void OnSend();
  afx_msg void OnSettingsControl();
  afx_msg void OnRecipientControl();
  afx_msg void OnEmailChosen();
  afx_msg LRESULT OnSliderEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetSendMode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRecordState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlaybackState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatistics(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionRecord(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnContactsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnContactNotice(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnoredNotice(WPARAM wParam, LPARAM lParam);
  // The new normal font for every control, then the bold labels again.
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyOwnFonts() override;
  SEND_STATE State() const;
  void UpdateControls();
  void FillContacts();
  void PreselectRecipient(uint32_t userId);
  void SetSubject(const std::basic_string<WideChar>& subject);
  std::basic_string<WideChar> Subject() const;
  std::string EmailText() const;
  void RememberEmail(const std::string& address);
  void TakeFreshUidIfDue();
  void StartRecording();
  void StopRecording();
  void StartMirror(int enable);
  void StopMedia();
  void ShowInitializing();
  void RemoveInitializing();
  void SettingsChanged();
  void RegisterMessage();
  std::string MessagePath() const;

  HWND m_master;
  uint32_t m_ownUserId;
  CVMailThread* m_upload = nullptr;
  int m_connection = 0;
  uint32_t m_ownStatus = 0;
  // The message settings in force.
  int m_bandwidth = 3;
  int m_preference = 1;
  int m_type = 0;  // 0 audio and video, 1 audio only
  GUID m_uid{};
  CMessageUid m_uidState;
  uint32_t m_mode = 0;
  VIDEOMSG_PROPS m_forwarded;
  uint32_t m_recipient = 0;  // as the controls show it
  // The recipient and address taken at "Send": the upload and the
  // registration use them, whatever the controls show meanwhile.
  uint32_t m_sendTo = 0;
  std::string m_sendAddress;
  int m_media = MEDIA_NONE;
  uint32_t m_recordedSize = 0;
  uint32_t m_recordedLength = 0;
  bool m_sending = false;
  bool m_previewing = false;
  bool m_nothingRecorded = true;
  bool m_selfViewOff = false;
  // A stopped recording's file graph has not yet reported state 0 (or 4).
  bool m_fileClosing = false;
  uint16_t m_sequence = 0;
  CDialog* m_initializing = nullptr;
  CVideoMessageSendView* m_view = nullptr;
  CCustomUIStatusBar m_statusBar;
};
