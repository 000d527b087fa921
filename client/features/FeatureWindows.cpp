/*
 * Opens no window itself: it passes CMasterWindow pointers to maker functions and the
 * file-transfer factory from the directory, filetransfer, profiles and system modules, most of
 * them keyed by a CHILD_ kind, so a further kind needs its own line in RegisterFeatureWindows.
 */
#include "FeatureWindows.h"

#include "directory/DirectoryWindows.h"
#include "filetransfer/FileTransferDialogs.h"
#include "profiles/ProfileWindows.h"
#include "system/SystemWindows.h"

void RegisterFeatureWindows(CMasterWindow& master) {
  master.SetFileTransferFactory(&GetFileTransferFactory());
  master.SetSystemMessageFactory(&CreateSystemMessageWindow);
  master.SetChildWindowFactory(CHILD_DIRECTORY, &CreateDirectoryWindow);
  master.SetChildWindowFactory(CHILD_WHITE_PAGES, &CreateWhitePagesWindow);
  master.SetChildWindowFactory(CHILD_USER_PROFILE, &CreateUserProfileWindow);  // also kind 6
  master.SetChildWindowFactory(CHILD_ABOUT, &CreateAboutWindow);
  master.SetChildWindowFactory(CHILD_MY_PROFILE, &CreateMyProfileWindow);
  master.SetChildWindowFactory(CHILD_AUTO_UPDATE, &CreateAutoUpdateWindow);
  master.SetChildWindowFactory(CHILD_QUICK_REF, &CreateQuickRefWindow);
}
