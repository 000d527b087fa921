#include "app/ClientWindows.h"

#include "FeatureWindows.h"
#include "app/ConnectDlg.h"
#include "app/ConnectedViewCalls.h"
#include "conference/MediaBinding.h"

namespace {

CLoginPrompt g_loginPrompt;

}  // namespace

void RegisterClientWindows(CMasterWindow& master) {
  master.SetLoginPrompt(&g_loginPrompt);
  SetMediaSource(&GetLmCoreMediaSource());
  RegisterFeatureWindows(master);
  RegisterConnectedViewCalls();
  // The message and history windows and the invitations window register
  // here as their modules join the program (SetChildWindowFactory).
}
