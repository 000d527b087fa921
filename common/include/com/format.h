#pragma once
// com::format: printf-style formatting into one of two alternating buffers of
// the calling thread. The result holds at most 511 characters (a longer one is
// cut), is always terminated, and stays valid until the thread's second
// following call; threads never overwrite each other's results.

#include <cstdio>

#include "com/LmComApi.h"

#if defined(__MINGW32__)
#define LMCOM_PRINTF_FORMAT __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#elif defined(__GNUC__)
#define LMCOM_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define LMCOM_PRINTF_FORMAT
#endif

namespace com {

constexpr unsigned kFormatLimit = 511;

LMCOM_API const char* format(const char* format, ...) LMCOM_PRINTF_FORMAT;

}  // namespace com
