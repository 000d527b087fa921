/*
 * Supplies real mouse and keyboard input, pixel reading and a parent window for control tests.
 * Button and key functions send the input, then pump until the asynchronous key state agrees or
 * three seconds pass, and pump a little longer so that windows can react. HostWnd records the
 * notifications its children do not handle themselves and lets a test answer them through a
 * callback.
 */
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct CommonControls : ::testing::Environment {
    void SetUp() override { InitCommonControls(); }
};
// Registration as a static initialiser has the common controls set up before the first test; the
// framework owns the object.
const auto* const g_commonControls = ::testing::AddGlobalTestEnvironment(new CommonControls);

}  // namespace

namespace lmtest {

void MouseButton(bool bDown, bool bRight)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    if (bRight)
        in.mi.dwFlags = bDown ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    else
        in.mi.dwFlags = bDown ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &in, sizeof in);
    const int vk = bRight ? VK_RBUTTON : VK_LBUTTON;
    PumpAppUntil([&] { return ((::GetAsyncKeyState(vk) & 0x8000) != 0) == bDown; }, 3000);
    PumpAppFor(30);
}

void Key(WORD vk, bool bDown)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = bDown ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &in, sizeof in);
    PumpAppUntil([&] { return ((::GetAsyncKeyState(vk) & 0x8000) != 0) == bDown; }, 3000);
    PumpAppFor(20);
}

void MouseMoveFree(POINT screen)
{
    MouseMoveTo(screen, false);
    PumpAppFor(60);
}

COLORREF ClientPixel(HWND hWnd, int x, int y)
{
    ::UpdateWindow(hWnd);
    HDC hdc = ::GetDC(hWnd);
    const COLORREF cr = ::GetPixel(hdc, x, y);
    ::ReleaseDC(hWnd, hdc);
    return cr;
}

HostWnd::HostWnd(int width, int height)
{
    CreateEx(WS_EX_TOPMOST,
             AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                 reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
             "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, width, height, nullptr, nullptr);
    PumpAppFor();
}

HostWnd::~HostWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

CPoint HostWnd::ScreenOf(CWnd* pChild, CPoint client) const
{
    pChild->ClientToScreen(&client);
    return client;
}

BOOL HostWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Notifications the child reflects to itself stay there.
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    // Copies just the common header, so the notes stay readable after the call, but the
    // control-specific data behind it is available only to the callback. Without a callback the
    // answer is 0.
    notes.push_back(*pHdr);
    *pResult = answer ? answer(pHdr) : 0;
    return TRUE;
}

}  // namespace lmtest
