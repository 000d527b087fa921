// The call half of the signed-in view: the mirror and statistics mini
// windows that follow the main window, the hidden call window, the media
// helper started with the self view, stream failures shown through the
// notifier, the bar's Call and Hang Up, call settings changed during a call,
// and the call commands of the main window with their states.
#pragma once

// The call window's transport needs Winsock's header before the system's.
#include <winsock2.h>

#include <string>

#include "app/ConnectedView.h"
#include "conference/ConferenceFrm.h"
#include "conference/MiniWindows.h"

class CConnectedViewCalls : public CConnectedViewCallHalf, public IConferenceHost {
 public:
  CConnectedViewCalls();
  ~CConnectedViewCalls() override;

  bool Start(KZConnectedView& view) override;
  // Switches the call streams and the self view off before the call window
  // and the mini windows go, so that no renderer stays owned by a destroyed
  // window.
  void Stop() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnMainWindowSized() override;
  void OnMainWindowMoved() override;
  CCustomUIFrameWnd* GetCallFrame() override { return m_callWindow; }

  // IConferenceHost
  HWND GetHostWindow() override;
  uint32_t GetOwnUserId() override;
  CContactItem* GetSelectedContact() override;
  HWND GetSelfViewWindow() override;
  std::string GetHomePage() override;

  void ShowMirror(bool show);
  void ShowStatistics(bool show);
  bool IsMirrorShown() const { return m_bShowMirror; }
  bool IsStatisticsShown() const { return m_bShowStatistics; }
  CMirrorFrame* GetMirror() const { return m_mirror; }
  CStatisticsFrame* GetStatisticsWindow() const { return m_statistics; }
  KZConferenceView* GetCallView() const { return m_callWindow ? m_callWindow->GetView() : nullptr; }

 protected:
  CWnd* MainWindow() const;
  bool IsViewVisible() const;
  // The mirror counts as hidden for the camera while a video message records.
  bool SelfViewWanted() const;
  // Mini windows without a saved placement start beside the main window.
  void PlaceNewMiniWindows();
  void OnMiniWindowMoved(HWND window);
  // Switches the call's four streams (the camera's self view with them) off
  // and waits until their renderers have left this thread's windows.
  void SwitchCallStreamsOff();
  // A mini window is being destroyed while this half still holds it.
  template <class Window>
  void OnMiniWindowGoing(Window*& window);
  void OnConferenceState(WPARAM states, LPARAM code);
  void OnSettingsChanged();
  void ToggleProfileFlag(const char* name);
  bool IsAudioOnlyCall() const;

  afx_msg void OnCall();
  afx_msg void OnMirror();
  afx_msg void OnStatistics();
  afx_msg void OnZoom();
  afx_msg void OnAdjustCamera();
  afx_msg void OnAdjustAudio();
  afx_msg void OnVideoIn();
  afx_msg void OnVideoOut();
  afx_msg void OnAudioIn();
  afx_msg void OnAudioOut();
  afx_msg void OnUpdateAlways(CCmdUI* ui);
  afx_msg void OnUpdateMirror(CCmdUI* ui);
  afx_msg void OnUpdateStatistics(CCmdUI* ui);
  afx_msg void OnUpdateZoom(CCmdUI* ui);
  afx_msg void OnUpdateVideoIn(CCmdUI* ui);
  afx_msg void OnUpdateVideoOut(CCmdUI* ui);
  afx_msg void OnUpdateAudioIn(CCmdUI* ui);
  afx_msg void OnUpdateAudioOut(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

  KZConnectedView* m_view = nullptr;
  CMirrorFrame* m_mirror = nullptr;
  KZConferenceFrm* m_callWindow = nullptr;
  CStatisticsFrame* m_statistics = nullptr;
  bool m_bShowMirror = true;
  bool m_bShowStatistics = true;
  bool m_bFirstShow = false;
  bool m_bMovingMiniWindows = false;
  CPoint m_mirrorOffset;
  CPoint m_statisticsOffset;
};

// Makes every signed-in view carry the call half.
void RegisterConnectedViewCalls();
