#include "TestSupport.h"

namespace {

class ShellTestApp : public CWinApp {
public:
    ShellTestApp() : CWinApp("LmShell test") {}
};

ShellTestApp theApp;

void Send(INPUT input) { ::SendInput(1, &input, sizeof input); }

}  // namespace

namespace lmtest {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxGetApp() || !AfxGetApp()->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        if (done())
            return true;
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpPending(DWORD forMs) {
    const DWORD start = ::GetTickCount();
    PumpUntil([&] { return ::GetTickCount() - start >= forMs; }, forMs + 1000);
}

void MouseMoveTo(POINT screen) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = ::MulDiv(screen.x, 65536, cx) + 32;
    input.mi.dy = ::MulDiv(screen.y, 65536, cy) + 32;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(input);
    PumpUntil([&] {
        POINT pt;
        ::GetCursorPos(&pt);
        return pt.x == screen.x && pt.y == screen.y;
    }, 2000);
}

void MouseDown() {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    Send(input);
}

void MouseUp() {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send(input);
}

void ClickAt(POINT screen) {
    MouseMoveTo(screen);
    MouseDown();
    MouseUp();
}

void KeyPress(WORD vk) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    Send(input);
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    Send(input);
}

void PostKey(HWND hWnd, WORD vk) {
    ::PostMessageA(hWnd, WM_KEYDOWN, vk, 1);
    ::PostMessageA(hWnd, WM_KEYUP, vk, 0xC0000001);
}

}  // namespace lmtest
