// LmHtml joins the application's resource chain when it is loaded.
#include <afxwin.h>

namespace {
AFX_EXTENSION_MODULE g_module = {};
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_module, hInstance))
            return FALSE;
        try {
            // The constructor links the object into MFC's chain, so the pointer needs no keeping:
            // AfxTermExtensionModule deletes it on detach.
            new CDynLinkLibrary(g_module);
        } catch (...) {
            // A failed allocation makes the load fail.
            return FALSE;
        }
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_module);
    }
    return TRUE;
}
