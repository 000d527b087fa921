/*
 * Waits for a condition on the calling thread, with or without dispatching its messages, and
 * routes a message-only window's messages to a handler. The window's handler runs only while its
 * thread dispatches, so PumpUntil serves posted messages and WaitUntil does not.
 */
#include "lmtest/MessagePump.h"

#include <utility>

namespace lmtest {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return true;
}

// The condition never holds, so the timeout ends the loop.
void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start >= timeoutMs)
            return done();
        ::Sleep(10);
    }
    return true;
}

MessageWindow::MessageWindow(Handler handler) : handler_(std::move(handler)) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "LmTestMessageWindow";
    ::RegisterClassA(&windowClass);  // fails harmlessly once registered
    window_ = ::CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() { ::DestroyWindow(window_); }

LRESULT CALLBACK MessageWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until the constructor has stored the pointer, so messages sent during creation, such as
    // WM_CREATE, go to DefWindowProc and not to the handler.
    auto* self = reinterpret_cast<MessageWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && self->handler_(message, wParam, lParam))
        return 0;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace lmtest
