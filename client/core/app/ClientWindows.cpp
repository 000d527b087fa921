#include "app/ClientWindows.h"

#include "app/ClientServices.h"
#include "app/ConnectDlg.h"
#include "app/MediaSource.h"
#include "options/OptionsWindow.h"

namespace {

CLoginPrompt g_loginPrompt;

}  // namespace

void RegisterClientWindows(CMasterWindow& master) {
  master.SetLoginPrompt(&g_loginPrompt);
  SetMediaSource(&GetLmCoreMediaSource());
  RegisterOptionsWindow(master, &RunTuningWizard);
  // The feature windows, the message and history windows, the invitations
  // window and the signed-in view's call half register here as their
  // modules join the program (SetChildWindowFactory, SetSystemMessageFactory,
  // SetFileTransferFactory, SetConnectedViewCallHalf).
}
