// Narrow texts in the C runtime's character-type code page: the one the
// process selected for LC_CTYPE (the user's, chosen at start-up); the ANSI
// code page while no locale is selected.
#include "wire/TextConversion.h"

#include <windows.h>

#include <climits>
#include <clocale>

static_assert(sizeof(WideChar) == sizeof(WCHAR));

namespace {

UINT NarrowCodePage() {
  const UINT codePage = ___lc_codepage_func();
  return codePage != 0 ? codePage : CP_ACP;
}

}  // namespace

size_t wire::NarrowToWide(const char* text, size_t length, WideChar* out, size_t capacity) {
  if (length == 0 || length > INT_MAX) return 0;
  const int room = out ? static_cast<int>(capacity < INT_MAX ? capacity : INT_MAX) : 0;
  const int n = MultiByteToWideChar(NarrowCodePage(), 0, text, static_cast<int>(length), out, room);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t wire::WideToNarrow(const WideChar* text, size_t length, char* out, size_t capacity) {
  if (length == 0 || length > INT_MAX) return 0;
  const int room = out ? static_cast<int>(capacity < INT_MAX ? capacity : INT_MAX) : 0;
  const int n = WideCharToMultiByte(NarrowCodePage(), 0, text, static_cast<int>(length), out, room,
                                    nullptr, nullptr);
  return n > 0 ? static_cast<size_t>(n) : 0;
}
