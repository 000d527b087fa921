#pragma once
// The sums of overlapped-block prediction for one 8 x 8 block of one plane,
// behind a table chosen once by the processor's flags. Products and sums are
// taken in 16-bit wrap-around arithmetic, which is how the prediction's sums
// are defined, so the order of the windows does not matter and every kernel
// gives the same samples.

#include "codec/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace lmvideo {

// The share of the windows with one vector in an 8 x 8 block: the reference
// samples at that vector (all 8 rows are read) and the windows' summed
// weights, 8 rows of 8.
struct OverlapTerm {
    const int16_t* source;   // the block's first sample at the vector
    const int16_t* weights;  // 64 weights, row by row
};

// out = (sum of weight x source) >> 6 over the terms, per sample; the rows of
// `out` and of every source lie `outStride` and `sourceStride` apart.
using OverlapFunction = void (*)(int16_t* out, ptrdiff_t outStride, const OverlapTerm* terms, int count,
                                 ptrdiff_t sourceStride);
// One vector over whole blocks, 8 rows of `width` samples (a multiple of 8):
// out = (64 x source) >> 6 in 16 bits.
using WholeFunction = void (*)(int16_t* out, ptrdiff_t outStride, const int16_t* source, ptrdiff_t sourceStride,
                               int width);

struct OverlapKernel {
    const char* name;
    OverlapFunction blend;
    WholeFunction whole;
};

// The plain kernel for the older configuration (one plain path), the
// processor's SIMD kernel for the current one when it has SSE2.
const OverlapKernel& OverlapKernelFor(CodecConfig config);
// Every kernel this build has (tests compare them).
int OverlapKernelCount();
const OverlapKernel& OverlapKernelAt(int index);

}  // namespace lmvideo
