/*
 * Asks the processor for its vector instruction flags and turns them into a motion search level.
 * The flags are read on first use and then kept for the process, while the forced level sits in an
 * atomic that is looked up at each selection, so a force or its removal takes effect at the next
 * call.
 */
#include "codec/CpuFeatures.h"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace lmvideo {

namespace {

CpuFeatures ReadCpuFeatures() {
    CpuFeatures features;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        features.mmx = (edx >> 23) & 1;
        features.sse = (edx >> 25) & 1;
        features.sse2 = (edx >> 26) & 1;
        // AVX2 needs the system to save the 256-bit state (OSXSAVE, and XCR0
        // with the SSE and AVX bits).
        const bool osxsave = (ecx >> 27) & 1, avx = (ecx >> 28) & 1;
        unsigned b7 = 0, c7 = 0, d7 = 0, a7 = 0;
        // The order matters: XGETBV is an invalid instruction unless OSXSAVE is set.
        if (osxsave && avx && __get_cpuid_count(7, 0, &a7, &b7, &c7, &d7) && ((b7 >> 5) & 1)) {
            unsigned xcr0 = 0, high = 0;
            __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
            features.avx2 = (xcr0 & 6) == 6;
        }
    }
#endif
    return features;
}

std::atomic<int> g_forcedLevel{-1};

}  // namespace

const CpuFeatures& DetectCpuFeatures() {
    static const CpuFeatures features = ReadCpuFeatures();
    return features;
}

int SelectSearchLevel() {
    const int forced = g_forcedLevel.load();
    if (forced >= 0)
        return forced;
    static const int level = DetectCpuFeatures().sse ? 4 : DetectCpuFeatures().mmx ? 2 : 0;
    return level;
}

void ForceSearchLevel(int level) {
    // Other values, such as 3, become -1.
    g_forcedLevel.store(level == 0 || level == 2 || level == 4 ? level : -1);
}

}  // namespace lmvideo
