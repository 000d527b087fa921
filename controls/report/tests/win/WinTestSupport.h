// Helpers of the window tests under Wine: message pumping with deadlines,
// real mouse input through SendInput, pixels of a window.
#pragma once

#include <afxwin.h>

#include <functional>

namespace wintest {

// Dispatches the pending messages (through the application's
// pre-translation, as the message loop does).
void Pump();
// Pumps until the condition holds or the time is up; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);
// Pumps for a while even when nothing is expected.
void PumpFor(DWORD ms);

// Real input: absolute moves on the screen, button presses and releases,
// keys. Each waits until the system has taken the input.
bool MouseMove(POINT screen);
bool MouseMoveSteps(POINT from, POINT to, int steps);
// A move that may not arrive (the cursor may be clipped): sends it and pumps.
void MouseMoveFree(POINT screen);
void MouseButton(bool bDown, bool bRight = false);
void Key(WORD vk, bool bDown);
void Tap(WORD vk);

// A colour of the window's client area as it is on the screen.
COLORREF ClientPixel(HWND hWnd, int x, int y);

// A top-level window shown without activation at a fixed place on the
// screen, to host the controls under test.
class HostWnd : public CWnd {
public:
    explicit HostWnd(int width = 640, int height = 400, DWORD dwStyle = WS_POPUP | WS_VISIBLE);
    ~HostWnd() override;
    CPoint ScreenOf(CWnd* pChild, CPoint client) const;
};

}  // namespace wintest
