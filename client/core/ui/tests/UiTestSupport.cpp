/*
 * Drives the window tests through the thread's message queue and the MFC application object, which
 * must exist before the key and profile helpers are called. Waiting is handed to the lmtest pump,
 * and MoveCursorTo builds on PumpUntil.
 */
#include "UiTestSupport.h"

namespace uitest {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) { return lmtest::PumpAppUntil(done, timeoutMs, true); }

void PumpFor(DWORD ms) { lmtest::PumpAppFor(ms, true); }

void PressKey(HWND window, WORD vk, bool shift) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  const BYTE oldShift = keys[VK_SHIFT];
  // The high bit marks a key as held; the old value goes back after dispatch, so later keys are
  // unaffected.
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
  MSG msg = {};
  msg.hwnd = window;
  msg.message = WM_KEYDOWN;
  msg.wParam = vk;
  msg.lParam = 1;
  if (!AfxGetApp()->PreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  keys[VK_SHIFT] = oldShift;
  ::SetKeyboardState(keys);
}

bool MoveCursorTo(POINT screen) {
  ::SetCursorPos(screen.x, screen.y);
  return PumpUntil([&] {
    POINT at;
    ::GetCursorPos(&at);
    return at.x == screen.x && at.y == screen.y;
  }, 3000);
}

void WriteProfileInt(const char* section, const char* entry, int value) {
  AfxGetApp()->WriteProfileInt(section, entry, value);
}

// A null entry makes MFC delete the whole section.
void ClearProfileSection(const char* section) { AfxGetApp()->WriteProfileString(section, nullptr, nullptr); }

}  // namespace uitest
