#pragma once
// Processor features read once per process, and the motion search level that
// follows from them. Tests force a level to exercise every search kernel.

#include "codec/CodecTypes.h"

namespace lmvideo {

struct CpuFeatures {
    bool mmx = false;
    bool sse = false;
    bool sse2 = false;
    bool avx2 = false;  // and the system saves the 256-bit registers
};

// Reads the processor's feature flags (CPUID leaves 1 and 7) on the first call.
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

// Code between LM_AVX2_BEGIN and LM_AVX2_END is compiled for processors with
// AVX2 and runs only where DetectCpuFeatures().avx2 holds; LM_HAVE_AVX2 tells
// whether this build has such code.
#if (defined(__i386__) || defined(__x86_64__)) && defined(__SSE2__) && (defined(__clang__) || defined(__GNUC__))
#define LM_HAVE_AVX2 1
#if defined(__clang__)
#define LM_AVX2_BEGIN LM_PRAGMA(clang attribute push(__attribute__((target("avx2"))), apply_to = function))
#define LM_AVX2_END LM_PRAGMA(clang attribute pop)
#else
#define LM_AVX2_BEGIN LM_PRAGMA(GCC push_options) LM_PRAGMA(GCC target("avx2"))
#define LM_AVX2_END LM_PRAGMA(GCC pop_options)
#endif
#else
#define LM_HAVE_AVX2 0
#endif

// A kernel table: the plain kernel, and the SSE2 and AVX2 ones where the
// build has them (null otherwise). The current configuration takes the
// widest the processor has; the older one keeps its one plain path. Tests
// walk every kernel the processor can run.
template <typename Kernel>
struct KernelSet {
    const Kernel& plain;
    const Kernel* sse2;
    const Kernel* avx2 = nullptr;

    const Kernel& For(CodecConfig config) const {
        if (config != CodecConfig::Current)
            return plain;
        const CpuFeatures& cpu = DetectCpuFeatures();
        return avx2 && cpu.avx2 ? *avx2 : sse2 && cpu.sse2 ? *sse2 : plain;
    }
    int Count() const {
        const CpuFeatures& cpu = DetectCpuFeatures();
        return 1 + (sse2 && cpu.sse2) + (avx2 && cpu.avx2);
    }
    // 0 plain, then SSE2 and AVX2 as far as both the build and the processor
    // have them.
    const Kernel& At(int index) const {
        const CpuFeatures& cpu = DetectCpuFeatures();
        if (index >= 1 && sse2 && cpu.sse2 && --index == 0)
            return *sse2;
        if (index >= 1 && avx2 && cpu.avx2 && --index == 0)
            return *avx2;
        return plain;
    }
};

}  // namespace lmvideo
