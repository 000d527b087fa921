#pragma once
// The sums of overlapped-block prediction for one 8 x 8 block of three planes,
// behind a table chosen once by the processor's flags. Products and sums are
// taken in 16-bit wrap-around arithmetic, which is how the prediction's sums
// are defined, so the order of the windows does not matter and every kernel
// gives the same samples.

#include "codec/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace lmvideo {

// The windows over an 8 x 8 block: its own and those of its eight
// neighbours, in window rows j (above, own, below) and columns i (left, own,
// right), each 0...2. A window's weight at (v, u) is rowWeights[8 j + v] x
// columnWeights[8 i + u]; a missing neighbour's weights are zero (its source
// is still read).
struct OverlapBlock {
    ptrdiff_t offset[3][3];        // [j][i]: from the block's first sample to the window's source
    const int16_t* rowWeights;     // 3 x 8
    const int16_t* rowSplats;      // 3 x 8 x 8: each row weight repeated 8 times
    // 3 x 8, adding up to 8 at every position; the left window weighs
    // nothing at positions 4...7, the right one nothing at 0...3.
    const int16_t* columnWeights;
    // Window rows whose three windows share one source, where the column
    // weights add up to 8 x that source (a kernel may take the shortcut).
    bool uniform[3];
};

// For each of the three planes, out = (sum over the windows of weight x
// source) >> 6, per sample; `origin` is the block's first reference sample,
// the rows of `out` and of the reference lie `outStride` and `sourceStride`
// apart.
using OverlapFunction = void (*)(int16_t* const out[3], ptrdiff_t outStride, const int16_t* const origin[3],
                                 ptrdiff_t sourceStride, const OverlapBlock& block);
// One vector over whole blocks, 8 rows of `width` samples (a multiple of 8):
// out = (64 x source) >> 6 in 16 bits; `out` overlaps no source.
using WholeFunction = void (*)(int16_t* out, ptrdiff_t outStride, const int16_t* source, ptrdiff_t sourceStride,
                               int width);

struct OverlapKernel {
    const char* name;
    OverlapFunction blend;
    WholeFunction whole;
};

// The plain kernel for the older configuration (one plain path), the
// processor's widest SIMD kernel (SSE2, AVX2) for the current one.
const OverlapKernel& OverlapKernelFor(CodecConfig config);
// Every kernel this build has that the processor runs (tests compare them).
int OverlapKernelCount();
const OverlapKernel& OverlapKernelAt(int index);

}  // namespace lmvideo
