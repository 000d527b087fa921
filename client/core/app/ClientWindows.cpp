#include "app/ClientWindows.h"

#include "FeatureWindows.h"
#include "app/ConnectDlg.h"
#include "app/ConnectedViewCalls.h"
#include "conference/MediaBinding.h"
#include "messages/MessageWindows.h"

namespace {

CLoginPrompt g_loginPrompt;

}  // namespace

void RegisterClientWindows(CMasterWindow& master) {
  master.SetLoginPrompt(&g_loginPrompt);
  SetMediaSource(&GetLmCoreMediaSource());
  RegisterFeatureWindows(master);
  RegisterMessageWindowFactories(master);
  RegisterConnectedViewCalls();
  // The invitations window registers here as its module joins the program
  // (SetChildWindowFactory).
}
