// Conversion between the narrow texts of records and the UTF-16 of the wire.
// Narrow texts are in the process's code page: the C runtime's character-type
// code page on Windows (the ANSI code page while no locale is selected),
// UTF-8 elsewhere. One implementation file per platform.
#pragma once

#include <cstddef>

#include "wire/Records.h"

namespace wire {

// Each returns the number of units that the whole conversion gives (0 for an
// empty input or a conversion the platform refuses); with a buffer it writes at
// most capacity units. Neither writes a terminator.
size_t NarrowToWide(const char* text, size_t length, WideChar* out, size_t capacity);
size_t WideToNarrow(const WideChar* text, size_t length, char* out, size_t capacity);

}  // namespace wire
