#include "com/format.h"

#include <cstdarg>
#include <cstdio>

namespace com {

const char* format(const char* fmt, ...) {
    // Each thread has its own pair, so callers on other threads never
    // overwrite a result before its caller has copied it.
    thread_local char buffers[2][kFormatLimit + 1];
    thread_local unsigned turn = 0;
    turn ^= 1;
    char* out = buffers[turn];
    out[0] = '\0';
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(out, kFormatLimit + 1, fmt, args);
        va_end(args);
    }
    out[kFormatLimit] = '\0';
    return out;
}

}  // namespace com
