#pragma once
// Shared by LmShell's window tests: the application object, message
// pumping with deadlines, real mouse input on the test display.

#include <afxwin.h>

#include <functional>

namespace lmtest {

// Pumps the thread's messages until done() holds or timeoutMs passes.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
// Pumps what is queued now (and what that posts) for a short while.
void PumpPending(DWORD forMs = 50);

// Real input through SendInput: absolute moves to screen points, clicks, keys.
void MouseMoveTo(POINT screen);
void MouseDown();
void MouseUp();
void ClickAt(POINT screen);
void KeyPress(WORD vk);

// Posts a key press to the window with the focus (for modal loops of this thread).
void PostKey(HWND hWnd, WORD vk);

}  // namespace lmtest
