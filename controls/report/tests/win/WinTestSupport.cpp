/*
 * Drives windows with real input while keeping their messages flowing. Input goes out through
 * SendInput, and the senders then pump messages, mostly until the cursor position or key state
 * shows that it has arrived, with a deadline so that a lost event cannot hang a test. Everything
 * runs on the calling thread, so a window under test reacts only while one of these functions
 * pumps. HostWnd supplies the parent window, and ClientPixel reads back what was painted.
 */
#include "WinTestSupport.h"

namespace wintest {

void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        CWinThread* pThread = AfxGetThread();
        // A true result means the message was consumed, as with an accelerator key, and it must
        // not be dispatched again.
        if (pThread && pThread->PreTranslateMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        Pump();
        // Tested after a pump and before the deadline, so the condition is checked at least once
        // even with a timeout of 0.
        if (condition())
            return true;
        // Unsigned subtraction stays correct when the tick count wraps round to zero.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < ms) {
        Pump();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    // Handles messages that arrived during the last wait.
    Pump();
}

namespace {

void SendMove(POINT screen)
{
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute moves use a scale of 0 to 65535 across the primary screen; adding half the divisor
    // rounds to the nearest step. On a screen 1024 wide, x = 1023 gives 65535 and x = 512 gives
    // 32800.
    in.mi.dx = static_cast<LONG>((screen.x * 65535 + (cx - 1) / 2) / (cx - 1));
    in.mi.dy = static_cast<LONG>((screen.y * 65535 + (cy - 1) / 2) / (cy - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof in);
}

}  // namespace

void MouseMoveFree(POINT screen)
{
    SendMove(screen);
    PumpFor(60);
}

bool MouseMove(POINT screen)
{
    SendMove(screen);
    return PumpUntil([&] {
        POINT pt;
        ::GetCursorPos(&pt);
        return pt.x == screen.x && pt.y == screen.y;
    }, 3000);
}

bool MouseMoveSteps(POINT from, POINT to, int steps)
{
    bool bAll = true;
    for (int i = 1; i <= steps; ++i) {
        // The start point itself is not sent: from x = 10 to 50 in 4 steps visits 20, 30, 40 and
        // 50.
        POINT pt = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        // MouseMove stands first so that later steps are still sent after one has failed.
        bAll = MouseMove(pt) && bAll;
        PumpFor(20);
    }
    return bAll;
}

void MouseButton(bool bDown, bool bRight)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    if (bRight)
        in.mi.dwFlags = bDown ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    else
        in.mi.dwFlags = bDown ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &in, sizeof in);
    const SHORT vk = bRight ? VK_RBUTTON : VK_LBUTTON;
    PumpUntil([&] { return ((::GetAsyncKeyState(vk) & 0x8000) != 0) == bDown; }, 3000);
    PumpFor(30);
}

void Key(WORD vk, bool bDown)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = bDown ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &in, sizeof in);
    PumpUntil([&] { return ((::GetAsyncKeyState(vk) & 0x8000) != 0) == bDown; }, 3000);
    PumpFor(20);
}

void Tap(WORD vk)
{
    Key(vk, true);
    Key(vk, false);
}

COLORREF ClientPixel(HWND hWnd, int x, int y)
{
    ::UpdateWindow(hWnd);
    HDC hdc = ::GetDC(hWnd);
    const COLORREF cr = ::GetPixel(hdc, x, y);
    ::ReleaseDC(hWnd, hdc);
    return cr;
}

HostWnd::HostWnd(int width, int height, DWORD dwStyle)
{
    CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
             "host", dwStyle | WS_CLIPCHILDREN, 40, 40, width, height, nullptr, nullptr);
    Pump();
}

HostWnd::~HostWnd()
{
    // The handle is null if creation failed or the window is already gone.
    if (m_hWnd)
        DestroyWindow();
}

CPoint HostWnd::ScreenOf(CWnd* pChild, CPoint client) const
{
    pChild->ClientToScreen(&client);
    return client;
}

}  // namespace wintest
