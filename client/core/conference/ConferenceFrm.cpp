/*
 * Runs the frame around the call view and passes the call hook's requests on to that view. The
 * base OnCreate has the view made in OnCreateClient, so OnCreate can attach it next and set the
 * hook last; destruction clears the hook first. Closing hides the window and ends the call, and
 * the same view then serves the next one. The forwarding methods do nothing while there is no
 * view.
 */
#include "conference/ConferenceFrm.h"

#include <lmshell/RichEditViewEx.h>

#include "conference/ConferenceResource.h"
#include "conference/MediaBinding.h"
#include "session/MasterWindow.h"

BEGIN_MESSAGE_MAP(KZConferenceFrm, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SYSCOMMAND()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

KZConferenceFrm::KZConferenceFrm(HWND master, IConferenceHost* host) : m_master(master), m_host(host) {}

KZConferenceFrm::~KZConferenceFrm() = default;

BOOL KZConferenceFrm::Create(CWnd* owner) {
  // The chat panes of the form are rich edits.
  mfc::AfxInitRichEditEx();
  return LoadFrame(IDR_CONFERENCE, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, owner, nullptr);
}

BOOL KZConferenceFrm::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  // No resizing border: the view changes the frame's height itself when the video is zoomed.
  cs.style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  LPCTSTR icon = MAKEINTRESOURCEA(IDR_CONFERENCE);
  cs.lpszClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), nullptr,
                                     ::LoadIconA(AfxFindResourceHandle(icon, RT_GROUP_ICON), icon));
  return TRUE;
}

BOOL KZConferenceFrm::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  m_view = new KZConferenceView;
  if (!m_view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST)) {
    m_view = nullptr;  // a view that fails to create deletes itself
    return FALSE;
  }
  SetActiveView(m_view, FALSE);
  return TRUE;
}

int KZConferenceFrm::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  if (!GetMediaHelper() || !m_view) return -1;
  m_view->Attach(m_master, m_host);
  PushFontToDescendants(this);
  SetHook(this);
  return 0;
}

void KZConferenceFrm::OnDestroy() {
  // Windows sends WM_DESTROY to a parent before its children, so the hook is gone before the view
  // shuts its engine down.
  SetHook(nullptr);
  CCustomUIFrameWnd::OnDestroy();
}

void KZConferenceFrm::PostNcDestroy() {
  m_view = nullptr;
  CCustomUIFrameWnd::PostNcDestroy();
}

void KZConferenceFrm::SetHook(ICallHook* hook) {
  // FromHandlePermanent gives null for a handle without an MFC object, so a master that is already
  // gone is left alone.
  auto* master = dynamic_cast<CMasterWindow*>(CWnd::FromHandlePermanent(m_master));
  if (!master) return;
  // Only the hook this window set is cleared.
  if (hook || master->GetCallHook() == this) master->SetCallHook(hook);
}

void KZConferenceFrm::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits itself: 0xF063 masked is 0xF060, SC_CLOSE.
  if ((id & 0xFFF0) == SC_CLOSE) {
    HideAndHangUp();
    return;
  }
  CCustomUIFrameWnd::OnSysCommand(id, lParam);
}

// The window lives as long as the signed-in view: a close request from
// elsewhere (another program, the system) does what its close box does.
void KZConferenceFrm::OnClose() { HideAndHangUp(); }

void KZConferenceFrm::ApplyOwnFonts() {
  if (m_view) m_view->ApplyLinkFont();
}

void KZConferenceFrm::HideAndHangUp() {
  ShowWindow(SW_HIDE);
  if (m_view) m_view->HangUp();
}

void KZConferenceFrm::PlaceCall(uint32_t ownId) {
  if (m_view) m_view->PlaceCall(ownId, false);
}

void KZConferenceFrm::BringCallWindowForward() {
  // SW_SHOW alone would leave a minimized window minimized.
  if (IsIconic()) ShowWindow(SW_RESTORE);
  ShowWindow(SW_SHOW);
  SetForegroundWindow();
}

void KZConferenceFrm::HangUpAndHide() {
  if (m_view) m_view->HangUpByUser();
  ShowWindow(SW_HIDE);
}

void KZConferenceFrm::SetAudioOnly(bool audioOnly) {
  if (m_view) m_view->Engine().SetAudioOnly(audioOnly);
}

bool KZConferenceFrm::IsSessionStarted() { return m_view && m_view->IsStarted(); }
