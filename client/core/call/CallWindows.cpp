/*
 * Gives the master window a factory for each of two window kinds; each opens its window for the
 * requesting master and returns the handle, or null when opening fails.
 */
#include <winsock2.h>

#include "call/CallWindows.h"

#include "call/CallDlg.h"
#include "call/InviteFrame.h"
#include "session/MasterWindow.h"

void RegisterCallChildWindows(CMasterWindow& master) {
  master.SetChildWindowFactory(CHILD_INVITATIONS, [](const CHILD_WINDOW_REQUEST& request) -> HWND {
    CInviteFrame* frame = CInviteFrame::Open(request.masterWindow);
    return frame ? frame->m_hWnd : nullptr;
  });
  master.SetChildWindowFactory(CHILD_CALL_RELAY, [](const CHILD_WINDOW_REQUEST& request) -> HWND {
    CCallDlgChildWnd* relay = CCallDlgChildWnd::Open(request.masterWindow);
    return relay ? relay->m_hWnd : nullptr;
  });
}
