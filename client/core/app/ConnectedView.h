// KZConnectedView: the main window's pane while the user is signed in, a
// form view with the contact list view above the button bar CBottonBar. It
// turns the main window's contact, status and connection commands into
// master-window requests and shows their states. Everything about calls
// (mini windows, the call window, the media helper's start, the call
// commands and messages) is its call half, which the call window's module
// supplies; without one those commands are unhandled, and so greyed.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include <lmshell/Buttons.h>

#include <functional>
#include <memory>

#include "app/ContactListView.h"
#include "session/ContactList.h"
#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"

class KZConnectedView;

// The call half of the signed-in view. It is a command target: the view
// routes the commands it does not handle through it.
class CConnectedViewCallHalf : public CCmdTarget {
 public:
  // The pane's start after the contact list view and the button bar exist:
  // the mini windows, the call window and the media helper. False ends the
  // start quietly (no media helper, hidden mini windows).
  virtual bool Start(KZConnectedView& view) = 0;
  // The pane goes: the call window object is deleted, the mini windows are
  // destroyed.
  virtual void Stop() = 0;
  // A message the pane passes on (WM_START_CALL, WM_SESSION_RECORD,
  // WM_SETTINGS_CHANGED, WM_BAR_CALL, WM_BAR_HANG_UP and the call window's
  // own); true when handled, with its result.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
  // The main window was sized (first show of the mini windows) or moved
  // (the mini windows follow it).
  virtual void OnMainWindowSized() {}
  virtual void OnMainWindowMoved() {}
  // The call window's frame, flashed when an instant message reaches it.
  virtual CCustomUIFrameWnd* GetCallFrame() { return nullptr; }
};

// Made once per signed-in pane; null without a call module.
using CallHalfFactory = std::function<std::unique_ptr<CConnectedViewCallHalf>()>;
void SetConnectedViewCallHalf(CallHalfFactory factory);

// The bar below the contact list with the Call and Hang Up buttons.
class CBottonBar : public CWnd {
 public:
  static constexpr int kButtonSize = 64;
  static constexpr int kInitialHeight = 80;

  CBottonBar();
  BOOL Create(CWnd* parent, UINT id);
  mfc::CTextAndImageButton& CallButton() { return m_call; }
  mfc::CTextAndImageButton& HangUpButton() { return m_hangUp; }
  HWND GetTarget() const { return m_target; }

 protected:
  void EnableButtons(bool enable);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnContactSelected(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCall();
  afx_msg void OnHangUp();
  DECLARE_MESSAGE_MAP()

  mfc::CTextAndImageButton m_call;
  mfc::CTextAndImageButton m_hangUp;
  HWND m_target;
  bool m_enabled;
};

class KZConnectedView : public CCustomUIFormView {
 public:
  static constexpr COLORREF kStaticText = RGB(90, 44, 138);

  KZConnectedView(CContactList* list, HWND master);
  ~KZConnectedView() override;

  void OnInitialUpdate() override;
  void Layout() override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(CDC*) override {}

  CContactListView* GetContactListView() const { return m_pContactListView; }
  CBottonBar* GetButtonBar() const { return m_pButtonBar; }
  CConnectedViewCallHalf* GetCallHalf() const { return m_callHalf.get(); }
  CContactList* GetContactList() const { return m_list; }
  HWND GetMaster() const { return m_master; }
  BOOL IsInitialized() const { return m_bViewInitialized; }
  // The selected row when it is a real contact (not a caption row, not the
  // own entry), else null.
  CContactItem* GetSelectedContact() const;
  // The main window's notices, passed to the call half.
  void OnMainWindowSized();
  void OnMainWindowMoved();
  CCustomUIFrameWnd* GetCallFrame() const;

  // The connection-class menu (31900 to 31904), at the cursor.
  void ShowBandwidthMenu();

 protected:
  void PostNcDestroy() override;
  LRESULT OpenWindow(int kind, LPARAM lParam) const;

  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
  afx_msg void OnSendMessage();
  afx_msg void OnSendVideoMail();
  afx_msg void OnEmailContact();
  afx_msg void OnMessageArchive();
  afx_msg void OnUserProfile();
  afx_msg void OnRenameContact();
  afx_msg void OnDeleteContact();
  afx_msg void OnAddToIgnoreList();
  afx_msg void OnSendFile();
  afx_msg void OnAddFriend();
  afx_msg void OnMyProfile();
  afx_msg void OnVideoMessages();
  afx_msg void OnQuickReference();
  afx_msg void OnSendInvite();
  afx_msg void OnStatus(UINT id);
  afx_msg void OnDisconnect();
  afx_msg void OnSetConnectionSpeed();
  afx_msg void OnBandwidth(UINT id);
  afx_msg void OnUpdateNeedsContact(CCmdUI* ui);
  afx_msg void OnUpdateEmail(CCmdUI* ui);
  afx_msg void OnUpdateAlways(CCmdUI* ui);
  afx_msg void OnUpdateStatus(CCmdUI* ui);
  afx_msg void OnUpdateBandwidth(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

  CContactList* m_list;
  HWND m_master;
  CContactListView* m_pContactListView;
  CBottonBar* m_pButtonBar;
  std::unique_ptr<CConnectedViewCallHalf> m_callHalf;
  BOOL m_bViewInitialized;
};
