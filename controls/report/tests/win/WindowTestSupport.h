// What the report and list window tests add to LmShell's test support: a
// host window at a fixed place, button presses that wait for the system,
// moves that may be clipped, and pixels of a window.
#pragma once

#include "TestSupport.h"

namespace lmtest {

// Presses or releases a mouse button and waits until the system has it.
void MouseButton(bool bDown, bool bRight = false);
// Presses or releases a key and waits until the system has it.
void Key(WORD vk, bool bDown);
// A move that may not arrive (the cursor may be clipped): sends it and pumps.
void MouseMoveFree(POINT screen);
// A colour of the window's client area as it is on the screen.
COLORREF ClientPixel(HWND hWnd, int x, int y);

// A top-level window shown without activation at a fixed place on the
// screen, to host the controls under test. It records the notifications of
// its children; an answer function may answer them.
class HostWnd : public CWnd {
public:
    explicit HostWnd(int width = 640, int height = 400);
    ~HostWnd() override;
    CPoint ScreenOf(CWnd* pChild, CPoint client) const;

    std::vector<NMHDR> notes;
    std::function<LRESULT(NMHDR*)> answer;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

}  // namespace lmtest
