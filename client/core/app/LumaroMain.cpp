// The client program's global objects: the look object (with the hand cursor
// of its resources) and the application object.
#include "app/ClientApp.h"
#include "app/MainFrame.h"
#include "ui/CustomUIFrame.h"

namespace {

[[maybe_unused]] mfc::CUSTOM_UI_DATA& g_look = GetCustomUIData();
[[maybe_unused]] const UINT g_instanceMessage = CMainFrame::GetInstanceMessage();

}  // namespace

CClientApp theApp;
