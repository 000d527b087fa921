#pragma once
// Pumping for the window tests of the framework layer's programs: each
// message is offered to the application's PreTranslateMessage (when there is
// an application object) before it is translated and dispatched, as the
// application's own loop does; with idle, the application's idle update
// (the command UI of the visible windows) runs after each round.

#include <afxwin.h>

#include <functional>

namespace lmtest {

// Dispatches this thread's messages that way until done() holds or
// timeoutMs have passed; whether done() held.
inline bool PumpAppUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000, bool idle = false) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxGetApp() || !AfxGetApp()->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        if (idle && AfxGetApp())
            AfxGetApp()->OnIdle(0);
        if (done())
            return true;
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Dispatches this thread's messages that way for ms milliseconds (by
// default what is queued now and what that posts).
inline void PumpAppFor(DWORD ms = 50, bool idle = false) {
    const DWORD start = ::GetTickCount();
    PumpAppUntil([&] { return ::GetTickCount() - start >= ms; }, ms + 1000, idle);
}

}  // namespace lmtest
