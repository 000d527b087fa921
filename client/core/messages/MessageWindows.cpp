/*
 * Hands the master window two factory functions, each of which turns a request into a loaded but
 * still hidden frame and returns its window handle, or null when the request carries no user or
 * the frame does not load.
 */
#include "session/MasterWindow.h"

#include "messages/MessageWindows.h"

#include "messages/HistoryFrame.h"
#include "messages/MessageFrame.h"
#include "messages/MessageResources.h"

HWND CreateMessageWindow(const CHILD_WINDOW_REQUEST& request) {
  if (!request.user) return nullptr;
  // A frame that fails to load deletes itself.
  auto* frame = new CMessageFrame(request.masterWindow, request.ownUserId, *request.user);
  if (!frame->LoadFrame(IDR_MESSAGE_FRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}

HWND CreateHistoryWindow(const CHILD_WINDOW_REQUEST& request) {
  if (!request.user) return nullptr;
  auto* frame = new CHistoryFrame(request.masterWindow, request.ownUserId, *request.user);
  // As above, a failed load has already deleted the frame, so it must not be touched afterwards.
  if (!frame->LoadFrame(IDR_HISTORY_FRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}

void RegisterMessageWindowFactories(CMasterWindow& master) {
  master.SetChildWindowFactory(CHILD_MESSAGE, &CreateMessageWindow);
  master.SetChildWindowFactory(CHILD_HISTORY, &CreateHistoryWindow);
}
