#include "UiTestSupport.h"

namespace uitest {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!AfxGetApp()->PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    AfxGetApp()->OnIdle(0);
    if (done())
      return true;
    if (::GetTickCount() - start > timeoutMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void PumpFor(DWORD ms) {
  const DWORD start = ::GetTickCount();
  PumpUntil([&] { return ::GetTickCount() - start >= ms; }, ms + 1000);
}

void PressKey(HWND window, WORD vk, bool shift) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  const BYTE oldShift = keys[VK_SHIFT];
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

void ClearProfileSection(const char* section) { AfxGetApp()->WriteProfileString(section, nullptr, nullptr); }

}  // namespace uitest
