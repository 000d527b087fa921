// KZConferenceFrm, the call window: a fixed-size frame around the call view,
// created hidden once per signed-in session, shown when a call is placed or
// arrives and hidden again by its close box (which ends a call locally).
// While it exists it is the master window's call hook.
#pragma once

#include "conference/ConferenceView.h"
#include "session/MasterSeams.h"
#include "ui/CustomUIFrame.h"

class KZConferenceFrm : public CCustomUIFrameWnd, public ICallHook {
 public:
  KZConferenceFrm(HWND master, IConferenceHost* host);
  ~KZConferenceFrm() override;

  // Loads the frame (resource 274), hidden. False when it cannot be made,
  // for instance without a media helper; the object is then deleted.
  BOOL Create(CWnd* owner = nullptr);

  KZConferenceView* GetView() const { return m_view; }
  // The signed-in view's Call commands.
  void PlaceCall(uint32_t ownId);

  // ICallHook
  void BringCallWindowForward() override;
  void HangUpAndHide() override;
  void SetAudioOnly(bool audioOnly) override;
  bool IsSessionStarted() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnClose();
  void ApplyOwnFonts() override;
  DECLARE_MESSAGE_MAP()

  void SetHook(ICallHook* hook);
  // The close box: hidden, a call ended locally (no close text to the peer).
  void HideAndHangUp();

  HWND m_master;
  IConferenceHost* m_host;
  KZConferenceView* m_view = nullptr;
};
