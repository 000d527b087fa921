#include "app/ClientWindows.h"

#include "app/ConnectDlg.h"
#include "app/MediaSource.h"
#include "videomail/VideoMailWindows.h"

namespace {

CLoginPrompt g_loginPrompt;

}  // namespace

void RegisterClientWindows(CMasterWindow& master) {
  master.SetLoginPrompt(&g_loginPrompt);
  SetMediaSource(&GetLmCoreMediaSource());
  RegisterVideoMailWindows(master, [] { return GetLmCoreMediaSource().GetHelper(); });
  // The feature windows, the message and history windows, the invitations
  // window and the signed-in view's call half register here as their
  // modules join the program (SetChildWindowFactory, SetSystemMessageFactory,
  // SetFileTransferFactory, SetConnectedViewCallHalf).
}
