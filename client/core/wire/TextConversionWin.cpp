// Narrow texts in the process's ANSI code page.
#include "wire/TextConversion.h"

#include <windows.h>

#include <climits>

static_assert(sizeof(WideChar) == sizeof(WCHAR));

size_t wire::NarrowToWide(const char* text, size_t length, WideChar* out, size_t capacity) {
  if (length == 0 || length > INT_MAX) return 0;
  const int room = out ? static_cast<int>(capacity < INT_MAX ? capacity : INT_MAX) : 0;
  const int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), out, room);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t wire::WideToNarrow(const WideChar* text, size_t length, char* out, size_t capacity) {
  if (length == 0 || length > INT_MAX) return 0;
  const int room = out ? static_cast<int>(capacity < INT_MAX ? capacity : INT_MAX) : 0;
  const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out, room,
                                    nullptr, nullptr);
  return n > 0 ? static_cast<size_t>(n) : 0;
}
