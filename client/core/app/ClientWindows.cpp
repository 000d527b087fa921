/*
 * Fills in the master window's login prompt, media source and child-window factories in one pass,
 * before that window is created.
 */
#include "app/ClientWindows.h"

#include "FeatureWindows.h"
#include "app/ClientServices.h"
#include "app/ConnectDlg.h"
#include "app/ConnectedViewCalls.h"
#include "call/CallWindows.h"
#include "conference/MediaBinding.h"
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
  // The helper is looked up when the callback runs, not at registration, so a helper that appears
  // later is still found.
  RegisterVideoMailWindows(master, [] { return GetLmCoreMediaSource().GetHelper(); });
  RegisterConnectedViewCalls();
}
