#pragma once
// The multiply-add of overlapped-block prediction, behind a table chosen once
// by the processor's flags: acc[k] += weight[k] * sample[k] in 16-bit
// wrap-around arithmetic, which is how the prediction's sums are defined, so
// every kernel gives the same sums.

#include "codec/CodecTypes.h"

#include <cstdint>

namespace lmvideo {

using WeightedAddFunction = void (*)(int16_t* acc, const int16_t* samples, const int16_t* weights, int count);

struct WeightedAddKernel {
    const char* name;
    WeightedAddFunction add;
};

void WeightedAddPlain(int16_t* acc, const int16_t* samples, const int16_t* weights, int count);

// The plain kernel for the older configuration (one plain path), the
// processor's SIMD kernel for the current one when it has SSE2.
const WeightedAddKernel& WeightedAddKernelFor(CodecConfig config);
// Every kernel this build has (tests compare them).
int WeightedAddKernelCount();
const WeightedAddKernel& WeightedAddKernelAt(int index);

}  // namespace lmvideo
