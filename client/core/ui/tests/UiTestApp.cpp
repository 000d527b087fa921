// The framework tests' application object: the client's company and title,
// so the profile lies where the client's does.
#include <afxwin.h>

namespace {

class CUiTestApp : public CWinApp {
 public:
  CUiTestApp() : CWinApp("Tarvo Video Network Client") { SetRegistryKey("Tarvo Labs"); }
};

CUiTestApp theApp;

}  // namespace
