// Registers a window class of the control library in the application's
// instance, once: the default window procedure, the arrow cursor and the
// given style and background. A failed registration raises the framework's
// resource exception.
#pragma once

#include <afxwin.h>

namespace mfc {
namespace detail {

inline void RegisterWindowClassOnce(const char* lpszName, UINT nStyle, HBRUSH hbrBackground)
{
    HINSTANCE hInstance = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    if (::GetClassInfoA(hInstance, lpszName, &wc))
        return;
    wc.style = nStyle;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = lpszName;
    if (!AfxRegisterClass(&wc))
        AfxThrowResourceException();
}

}  // namespace detail
}  // namespace mfc
