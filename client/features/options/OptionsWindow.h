// Plugs the options window into the master window: WM_MASTER_OPEN_WINDOW
// with CHILD_OPTIONS opens it with the page of lParam selected (0 for the
// first). The Audio/Video Tuning page starts the wizard through the launcher.
#pragma once

#include "session/MasterWindow.h"  // first: it includes winsock2.h
#include "options/OptionsFrame.h"

void RegisterOptionsWindow(CMasterWindow& master, TuningWizardLauncher launcher);

// The options window of the request, loaded and not yet shown; null when it
// cannot be created.
HWND CreateOptionsWindow(HWND masterWindow, int pageToSelect);
