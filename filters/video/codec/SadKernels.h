#pragma once
// Block-matching kernels of the motion search, one per search level, behind a
// small table chosen once. Every kernel returns the exact 8 x 8 SAD when it is
// below `best`; otherwise any value of at least `best` (the candidate lost).
// Level 0 may also reject a candidate whose SAD is below `best` (its partial
// sums stop early by design).

#include "codec/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace lmvideo {

using SadFunction = uint32_t (*)(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference,
                                 ptrdiff_t referenceStride, uint32_t best);

// The candidates of the spiral search in their order: the reference at
// origin + offsets[k] (origin: at the zero vector), each with a penalty. A position whose penalty reaches the best is passed by; one
// whose SAD plus penalty is below the best becomes the best, and `chosen`
// its index (left alone while none does). Returns the best.
template <typename Penalty>
using SearchFunction = uint32_t (*)(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* origin,
                                    ptrdiff_t referenceStride, const ptrdiff_t* offsets, const Penalty* penalties,
                                    int count, uint32_t best, int& chosen);

struct SadKernel {
    int level;
    const char* name;
    SadFunction sad;
    // The search with this kernel's SADs, for 16-bit and 32-bit penalties.
    SearchFunction<uint16_t> search16;
    SearchFunction<uint32_t> search32;
};

// The exact SAD of two 8 x 8 blocks.
uint32_t Sad8x8(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference, ptrdiff_t referenceStride);
// Row by row, abandoned once the running sum reaches `best` (levels 2 and 4).
uint32_t RowSad8x8(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference,
                   ptrdiff_t referenceStride, uint32_t best);
// Sixteen groups of four pixels, abandoned after group g when
// 16 x partial sum >= (g + 1) x best (level 0).
uint32_t PartialSad8x8(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference,
                       ptrdiff_t referenceStride, uint32_t best);

// Whether PartialSad8x8 gives a candidate up after its first group, with a
// result of at least `best`: 16 x |current - reference| summed at (0, 0),
// (4, 0), (0, 4) and (4, 4) reaches `best`. `current` holds the current
// block's four samples there.
inline bool PartialSadGivesUpAtOnce(const uint8_t current[4], const uint8_t* reference, ptrdiff_t referenceStride,
                                    uint32_t best) {
    const uint8_t* below = reference + 4 * referenceStride;
    const int d0 = current[0] - reference[0], d1 = current[1] - reference[4];
    const int d2 = current[2] - below[0], d3 = current[3] - below[4];
    const uint32_t sum =
        static_cast<uint32_t>((d0 < 0 ? -d0 : d0) + (d1 < 0 ? -d1 : d1) + (d2 < 0 ? -d2 : d2) + (d3 < 0 ? -d3 : d3));
    return 16 * sum >= best;
}

// Kernel of level 0, 2 or 4 (other values give level 0's), using the
// processor's SIMD where it gives the same results.
const SadKernel& SadKernelForLevel(int level);

// The scene test's sums over n luma bytes of two pictures: |a - b| and
// (a - b)^2.
struct SceneSums {
    uint64_t absolute = 0;
    uint64_t squares = 0;
};
SceneSums SceneSumsPlain(const uint8_t* a, const uint8_t* b, size_t n);
// The plain loop, or SSE2 for the current configuration (the older one
// keeps its one plain path); every kernel gives the plain sums.
struct SceneKernel {
    const char* name;
    SceneSums (*sums)(const uint8_t* a, const uint8_t* b, size_t n);
};
const SceneKernel& SceneKernelFor(CodecConfig config);
int SceneKernelCount();
const SceneKernel& SceneKernelAt(int index);

}  // namespace lmvideo
