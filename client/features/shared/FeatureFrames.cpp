/*
 * Helpers for fixed-size feature windows: they strip the sizing styles, set both icons and put a
 * form view into a frame.
 */
#include "shared/FeatureFrames.h"

#include <lmshell/CustomUI.h>

void RemoveSizing(CREATESTRUCT& cs) {
  cs.style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
}

void SetFrameIcons(CWnd* frame, UINT iconId) {
  if (HICON big = mfc::LoadIconA(iconId, TRUE, 32, 32, AfxGetResourceHandle())) frame->SetIcon(big, TRUE);
  if (HICON small = mfc::LoadIconA(iconId, TRUE, 16, 16, AfxGetResourceHandle())) frame->SetIcon(small, FALSE);
}

bool CreateFormViewPane(CCustomUIFrameWnd* frame, CCustomUIFormView* view) {
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST))
    return false;
  view->SendMessage(WM_INITIALUPDATE);
  frame->SetActiveView(view, FALSE);
  PushFontToDescendants(frame);
  frame->SizeToFormView(view);
  // Comes last, so that the view is laid out in the frame's final size.
  frame->RecalcLayout();
  return true;
}
