#pragma once
// Processor features read once per process, and the motion search level that
// follows from them. Tests force a level to exercise every search kernel.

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

}  // namespace lmvideo
