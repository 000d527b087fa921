// An extension library of the tests: it joins the application's resource
// chain when it is loaded, as the control and media libraries do.
#include <afxwin.h>

namespace {
AFX_EXTENSION_MODULE g_module = {};
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_module, hInstance))
            return FALSE;
        try {
            new CDynLinkLibrary(g_module);
        } catch (...) {
            return FALSE;
        }
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_module);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) HMODULE ExtensionModuleHandle() { return g_module.hModule; }
