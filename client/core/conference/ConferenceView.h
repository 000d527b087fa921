// KZConferenceView, the form of the call window: the received video, the
// call controls (Call/Hang up, Send Video Mail, zoom), the audio controls,
// the caption, country and call-clock texts and the chat pane. It hosts the
// call engine and is the engine's view, master and environment; the engine's
// transport is the client's, its media side LmCore's helper.
#pragma once

#include <winsock2.h>

#include <afxwin.h>
#include <afxcmn.h>
#include <afxext.h>

#include <lmshell/Buttons.h>
#include <lmshell/Progress.h>

#include <memory>
#include <string>

#include "call/CallEngine.h"
#include "call/CallNetTransport.h"
#include "conference/MediaBinding.h"
#include "messages/FormatTools.h"
#include "messages/RichViews.h"
#include "ui/CustomUIViews.h"

class CContactItem;
class CHistoryManager;

// What the call window needs of the signed-in view around it.
class IConferenceHost {
 public:
  virtual ~IConferenceHost() = default;
  // The window the call view sends the media notifications on to.
  virtual HWND GetHostWindow() = 0;
  // The signed-in user's id.
  virtual uint32_t GetOwnUserId() = 0;
  // The contact list's selection when it is a real contact (not a caption
  // row, not the own entry), else null.
  virtual CContactItem* GetSelectedContact() = 0;
  // The mirror while the self view is shown there, else null.
  virtual HWND GetSelfViewWindow() = 0;
  // The service's home page, behind the link label.
  virtual std::string GetHomePage() = 0;
};

// The dialogs that placing a call from the call window opens: by default
// the call type dialog and the Place a Call dialog. Tests bind their own.
class ICallDialogs {
 public:
  virtual ~ICallDialogs() = default;
  // "Select meeting type": false when cancelled.
  virtual bool ChooseCallType(HWND owner, bool& audioOnly) = 0;
  // The Place a Call dialog with a preselected contact: false when cancelled.
  virtual bool ChooseContact(HWND owner, HWND master, uint32_t ownId, uint32_t preselected, uint32_t& chosen) = 0;
};
// Binding (null restores the default).
void SetCallDialogs(ICallDialogs* dialogs);

// The received-video window: the peer's video renderer lives in it; while no
// video shows, a placeholder picture is drawn in its middle.
class CConnectedViewVideoWnd : public mfc::CVideoWnd {
 public:
  static constexpr COLORREF kBackground = RGB(174, 178, 182);
  static constexpr int kPlaceholderWidth = 160;
  static constexpr int kPlaceholderHeight = 120;

  CConnectedViewVideoWnd();
  ~CConnectedViewVideoWnd() override;
  void SetVideoShowing(bool showing);
  bool IsVideoShowing() const { return m_showing; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  bool m_showing = false;
  HBITMAP m_placeholder = nullptr;
};

// The link label under the chat: the service's home page, opened by the
// client's link rules.
class CConferenceLink : public mfc::CStaticEx {
 public:
  void Execute() override;
};

class KZConferenceView : public CCustomUIFormView,
                         private ICallView,
                         private ICallMaster,
                         private ICallEnvironment {
 public:
  static constexpr COLORREF kButtonFace = RGB(85, 42, 127);
  static constexpr COLORREF kThumb = RGB(174, 178, 182);

  KZConferenceView();
  ~KZConferenceView() override;

  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  void OnInitialUpdate() override;
  void Layout() override;
  // The home-page link's underlined font (again after a font change).
  void ApplyLinkFont();
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDraw(CDC*) override {}

  // From the call window's creation: the master window and the signed-in
  // view; the controls take their idle look and the helper's levels.
  void Attach(HWND master, IConferenceHost* host);

  CCallEngine& Engine() { return *m_engine; }
  bool HasCall() const { return m_engine->HasCall(); }
  bool IsStarted() const { return m_engine->Session() && m_engine->Session()->started; }
  void HangUp();
  void HangUpByUser();
  void PlaceCall(uint32_t ownId, bool audioOnly);
  void SendMediaParams(int phase);

  // The zoom flag (Conference\Zoom).
  bool IsZoomed() const { return m_bZoom; }
  void SetZoom(bool zoomed) { m_bZoom = zoomed; }
  // During a call the zoom flag flips; the button and the layout follow.
  void ToggleZoom();
  void UpdateZoomButton();
  // The call settings of the profile changed: a started call takes them
  // (the streams they touch, the media parameters to the peer); the volume
  // controls follow in any case. Devices that cannot send are reported
  // through the notifier for the window.
  void ApplySettings(HWND notifyWindow);
  void UpdateVolumeControls() override;

  // The automatic microphone volume: 1 when the hint was taken.
  LRESULT OnLevelHint(int step);

  CConnectedViewVideoWnd& VideoWindow() { return m_videoWnd; }

  // The chat pane.
  CRichViewInput* GetInput() const { return m_pInput; }
  CRichViewOutput* GetOutput() const { return m_pOutput; }
  CInputFormatTools& GetFormatTools() { return m_tools; }
  // The formatting buttons: enabled at a session's start, disabled at its end.
  void EnableFormatButtons(bool on);
  void SyncFormatButtons();
  void LoadFontSettings();
  void SaveFontSettings();
  // The conversation (with formats) and the unsent input (without, its
  // selection kept) of the peer's open message window come into the chat;
  // that window then closes.
  void TakeOverMessageFrame(HWND window);
  // Replaces the target's content by the source's text, smileys as their
  // codes; with formats, line by line the character and paragraph formats.
  static void CopyRichText(mfc::CRichEditViewEx& source, mfc::CRichEditViewEx& target, bool withFormats);

 protected:
  // ICallView
  void SetCaption(const std::string& text) override;
  void SetCallButton(const std::string& text, int icon) override;
  void SetClock(const std::string& text) override;
  void SetCountry(const std::string& text) override;
  void EnableChat(bool enable) override;
  void ShowZoomButton(bool show) override;
  // UpdateZoomButton, UpdateVolumeControls and Layout are public.
  void ResetPanes(bool idle) override;
  void ResetAudioIndicator() override;
  void ShowSessionClosed(const std::string& text) override;
  void NotifyConfStart(const std::string& peerName) override;
  void NotifyError(const std::string& text) override;
  void TakeOverMessageWindow(CallWindow window) override { TakeOverMessageFrame(reinterpret_cast<HWND>(window)); }
  CallHistory OpenHistoryWriter(uint32_t ownId, uint32_t peerId) override;
  void ReleaseHistoryWriter(CallHistory history, bool deleteFiles) override;
  CallWindow SelfViewWindow() override;
  CallWindow ReceivedVideoWindow() override;
  bool MicrophoneOn() override { return m_bMicrophoneOn; }
  bool SpeakerOn() override { return m_bSpeakerOn; }
  void SyncFormattingButtons() override;
  bool SelectedContact(uint32_t& userId, uint32_t& status) override;
  bool ChooseCallType(bool& audioOnly) override;
  bool ChooseContact(uint32_t preselected, uint32_t& chosen) override;
  void ShowCallWindow() override;
  void HideCallWindow() override;

  // ICallMaster
  void SetBusy(bool on, uint32_t peer) override;
  uint16_t GetPort(int which) override;
  bool FindContact(uint32_t userId, USER_DETAILS& contact) override;
  CallWindow FindMessageWindow(uint32_t userId) override;
  void Invite(uint32_t peer, uint32_t callType) override;

  // ICallEnvironment
  IProfileStore& Profile() override;
  void Trace(const std::string& text) override;

  // The engine's media side while a helper exists, else none.
  void SyncMedia();
  void SetUpButtons();
  void SetUpChat();
  void ShowZoomState();
  void AddWelcomeEntry();
  void SendChat();
  CFrameWnd* Frame() const { return GetParentFrame(); }

  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnSpeakerBox();
  afx_msg void OnMicrophoneBox();
  afx_msg void OnZoomButton();
  afx_msg void OnSendVideoMail();
  afx_msg void OnCallButton();
  afx_msg void OnUpdateCallButton(CCmdUI* ui);
  afx_msg LRESULT OnStartCall(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransportRecord(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProtocolSignal(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLevelHintMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatistics(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConferenceState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPreviewState(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSendButton();
  afx_msg LRESULT OnInputChar(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionRecord(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBold();
  afx_msg void OnItalic();
  afx_msg void OnUnderline();
  afx_msg void OnTextColor();
  afx_msg void OnSmiley();
  afx_msg void OnFont();
  afx_msg LRESULT OnColorEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnColorCancel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSmileyEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSmileyCancel(WPARAM wParam, LPARAM lParam);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

  HWND m_master = nullptr;
  IConferenceHost* m_host = nullptr;

  std::unique_ptr<CCallNetTransport> m_transport;
  std::unique_ptr<CCallWindowTimers> m_timers;
  CLmCoreCallMedia m_media;
  std::unique_ptr<CCallEngine> m_engine;
  CHistoryManager* m_history = nullptr;
  uint32_t m_historyPeer = 0;

  CConnectedViewVideoWnd m_videoWnd;
  mfc::CTextAndImageButton m_btnCall;
  mfc::CTextAndImageButton m_btnVideoMail;
  mfc::CTextAndImageButton m_btnZoom;
  mfc::CTextAndImageButton m_btnSend;
  mfc::CSliderCtrlEx m_playbackSlider;
  mfc::CSliderCtrlEx m_captureSlider;
  mfc::CMacProgressCtrl m_indicator;
  CConferenceLink m_link;
  CButton m_speakerBox;
  CButton m_microphoneBox;
  CToolTipCtrl m_tooltips;
  CRichViewInput* m_pInput = nullptr;    // deleted with its window
  CRichViewOutput* m_pOutput = nullptr;  // deleted with its window
  CInputFormatTools m_tools;

  bool m_bControlsBound = false;
  bool m_bLayoutReady = false;
  bool m_bZoom = true;
  bool m_bSpeakerOn = true;
  bool m_bMicrophoneOn = true;
};
