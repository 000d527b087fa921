// LmShell joins the application's resource chain when it is loaded, so that
// its bitmaps and strings are found beside the executable's.
#include <afxwin.h>

namespace {
AFX_EXTENSION_MODULE g_lmShellModule = {};
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_lmShellModule, hInstance))
            return FALSE;
        try {
            new CDynLinkLibrary(g_lmShellModule);
        } catch (...) {
            return FALSE;
        }
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_lmShellModule);
    }
    return TRUE;
}
