/*
 * Creates the options frame on request and registers that creation with the master window. The
 * wizard launcher is stored first, so it is in place before the factory can open a window.
 */
#include "options/OptionsWindow.h"

#include "options/OptionsIds.h"

HWND CreateOptionsWindow(HWND masterWindow, int pageToSelect) {
  auto* frame = new COptionsFrame(masterWindow, pageToSelect);
  // A frame whose window fails deletes itself.
  if (!frame->LoadFrame(IDR_OPTIONS_FRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}

void RegisterOptionsWindow(CMasterWindow& master, TuningWizardLauncher launcher) {
  COptionsFrame::SetTuningWizardLauncher(launcher);
  master.SetChildWindowFactory(CHILD_OPTIONS, [](const CHILD_WINDOW_REQUEST& request) {
    return CreateOptionsWindow(request.masterWindow, static_cast<int>(request.lParam));
  });
}
