/*
 * Passes the codec's trace lines to one hook shared by the whole process and held in an atomic
 * pointer; while it is null, lines are dropped before formatting.
 */
#include "codec/CodecTypes.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace lmvideo {

namespace {
std::atomic<TraceSink> g_sink{nullptr};
}

void SetTraceSink(TraceSink sink) { g_sink.store(sink); }

bool TraceEnabled() { return g_sink.load() != nullptr; }

void CodecDebugLog(const char* format, ...) {
    // Loaded once, so that a hook cleared by another thread after the check cannot lead to a call
    // through null.
    TraceSink sink = g_sink.load();
    if (!sink)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink(line);
}

void LogTiming(uint32_t startTick, uint32_t nowTick, const char* label) {
    if (TraceEnabled())
        CodecDebugLog("Timing: %s - %u ms.", label, static_cast<unsigned>(nowTick - startTick));
}

uint32_t TraceMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace lmvideo
