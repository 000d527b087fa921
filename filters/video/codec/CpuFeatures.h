#pragma once
// Processor features read once per process, and the motion search level that
// follows from them. Tests force a level to exercise every search kernel.

#include "codec/CodecTypes.h"

namespace lmvideo {

struct CpuFeatures {
    bool mmx = false;
    bool sse = false;
    bool sse2 = false;
};

// Reads the processor's feature flags (CPUID leaf 1) on the first call.
const CpuFeatures& DetectCpuFeatures();

// Search level of the current configuration: 4 with SSE, 2 with MMX, else 0.
// A forced level (ForceSearchLevel) takes precedence over the processor.
int SelectSearchLevel();

// Forces levels 0, 2 or 4 for motion units created afterwards; -1 returns to
// the processor's level.
void ForceSearchLevel(int level);

// Asks the compiler to vectorise the next loop n samples wide where its own
// choice is narrower and slower (clang release builds; other compilers and
// debug builds choose themselves).
// LM_VECTORISE_ONCE keeps one vector per step where the compiler would
// interleave more and run out of registers.
#define LM_PRAGMA(x) _Pragma(#x)
#if defined(__clang__) && defined(NDEBUG)
#define LM_VECTORISE(n) LM_PRAGMA(clang loop vectorize_width(n))
#define LM_VECTORISE_ONCE(n) LM_PRAGMA(clang loop vectorize_width(n) interleave_count(1))
#else
#define LM_VECTORISE(n)
#define LM_VECTORISE_ONCE(n)
#endif

// A kernel table: the plain kernel, and the SSE2 one where the build has it
// (null otherwise). The current configuration takes SSE2 when the processor
// has it; the older one keeps its one plain path. Tests walk every kernel.
template <typename Kernel>
struct KernelSet {
    const Kernel& plain;
    const Kernel* sse2;

    const Kernel& For(CodecConfig config) const {
        return sse2 && config == CodecConfig::Current && DetectCpuFeatures().sse2 ? *sse2 : plain;
    }
    int Count() const { return sse2 && DetectCpuFeatures().sse2 ? 2 : 1; }
    const Kernel& At(int index) const { return index == 1 && sse2 ? *sse2 : plain; }
};

}  // namespace lmvideo
