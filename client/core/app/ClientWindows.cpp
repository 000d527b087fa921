#include "app/ClientWindows.h"

#include "app/ClientServices.h"
#include "app/ConnectDlg.h"
#include "app/MediaSource.h"
#include "FeatureWindows.h"
#include "call/CallWindows.h"
#include "messages/MessageWindows.h"
#include "options/OptionsWindow.h"
#include "videomail/VideoMailWindows.h"

namespace {

CLoginPrompt g_loginPrompt;

}  // namespace

void RegisterClientWindows(CMasterWindow& master) {
  master.SetLoginPrompt(&g_loginPrompt);
  SetMediaSource(&GetLmCoreMediaSource());
  RegisterFeatureWindows(master);
  RegisterMessageWindowFactories(master);
  RegisterCallChildWindows(master);
  RegisterOptionsWindow(master, &RunTuningWizard);
  RegisterVideoMailWindows(master, [] { return GetLmCoreMediaSource().GetHelper(); });
  // The signed-in view's call half registers here as its module joins the
  // program (SetConnectedViewCallHalf).
}
