#pragma once
// Waiting on a Windows test's own thread while its windows work: the thread's
// messages are dispatched until a condition holds or the time is up.

#include <windows.h>

#include <functional>

namespace lmtest {

// Dispatches this thread's messages until done() holds (checked first) or
// timeoutMs have passed; whether done() held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Dispatches this thread's messages for ms milliseconds.
void PumpFor(DWORD ms);

}  // namespace lmtest
