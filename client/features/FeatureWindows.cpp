#include "FeatureWindows.h"

#include "filetransfer/FileTransferDialogs.h"
#include "system/SystemWindows.h"

void RegisterFeatureWindows(CMasterWindow& master) {
  master.SetFileTransferFactory(&GetFileTransferFactory());
  master.SetSystemMessageFactory(&CreateSystemMessageWindow);
  master.SetChildWindowFactory(CHILD_AUTO_UPDATE, &CreateAutoUpdateWindow);
  master.SetChildWindowFactory(CHILD_QUICK_REF, &CreateQuickRefWindow);
}
