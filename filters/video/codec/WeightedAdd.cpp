/*
 * Adds products of samples and weights into a 16-bit accumulator, with a plain loop and, where the
 * build has SSE2, a version that handles eight elements at a time. Callers pick a kernel through
 * the table at the end by configuration or by index, then call its function pointer. The SSE2
 * kernel hands its remainder to the plain one, so the plain loop defines the result for both.
 */
#include "codec/WeightedAdd.h"

#include "codec/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lmvideo {

// The sum is formed in int and cut to its low 16 bits: 30000 + 100 * 100 = 40000 is stored as
// -25536.
void WeightedAddPlain(int16_t* acc, const int16_t* samples, const int16_t* weights, int count) {
    for (int k = 0; k < count; ++k)
        acc[k] = static_cast<int16_t>(acc[k] + weights[k] * samples[k]);
}

#if defined(__SSE2__)

namespace {

// The low 16 bits of a product and of a sum do not depend on the bits above
// them: 16-bit lanes give the wrap-around sums exactly.
void WeightedAddSse2(int16_t* acc, const int16_t* samples, const int16_t* weights, int count) {
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        // The unaligned loads and stores let all three pointers start at any sample.
        __m128i* a = reinterpret_cast<__m128i*>(acc + k);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k));
        _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_mullo_epi16(s, w)));
    }
    // The plain loop takes the last count % 8 elements: for 19, two vector steps leave k at 16 and
    // three elements here. A count below 8 is done here entirely.
    WeightedAddPlain(acc + k, samples + k, weights + k, count - k);
}

}  // namespace

#endif

namespace {

const WeightedAddKernel kPlain{"plain", WeightedAddPlain};
#if defined(__SSE2__)
const WeightedAddKernel kSse2{"sse2", WeightedAddSse2};
const KernelSet<WeightedAddKernel> kKernels{kPlain, &kSse2};
#else
const KernelSet<WeightedAddKernel> kKernels{kPlain, nullptr};
#endif

}  // namespace

const WeightedAddKernel& WeightedAddKernelFor(CodecConfig config) { return kKernels.For(config); }
int WeightedAddKernelCount() { return kKernels.Count(); }
const WeightedAddKernel& WeightedAddKernelAt(int index) { return kKernels.At(index); }

}  // namespace lmvideo
