// Shared by the client's window tests: message pumping with deadlines
// through the application's PreTranslateMessage, keys delivered the way the
// message loop delivers them, the cursor, and profile values. The test
// program brings the application object.
#pragma once

#include <afxwin.h>

#include "lmtest/AppPump.h"

#include <functional>

namespace uitest {

// Pumps the thread's messages through the application's PreTranslateMessage
// until done() holds or timeoutMs passes.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
void PumpFor(DWORD ms);

// A key-down message for the window, offered to the application's
// PreTranslateMessage and dispatched when nothing takes it; with shift the
// Shift key counts as held.
void PressKey(HWND window, WORD vk, bool shift = false);

// Moves the cursor to a screen point and waits until the system reports it.
bool MoveCursorTo(POINT screen);

// Writes or removes a value of the application's profile.
void WriteProfileInt(const char* section, const char* entry, int value);
void ClearProfileSection(const char* section);

}  // namespace uitest
