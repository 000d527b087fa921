#include "codec/WeightedAdd.h"

#include "codec/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lmvideo {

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
        __m128i* a = reinterpret_cast<__m128i*>(acc + k);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k));
        _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_mullo_epi16(s, w)));
    }
    WeightedAddPlain(acc + k, samples + k, weights + k, count - k);
}

}  // namespace

#endif

namespace {

const WeightedAddKernel kPlain{"plain", WeightedAddPlain};
#if defined(__SSE2__)
const WeightedAddKernel kSse2{"sse2", WeightedAddSse2};
#endif

}  // namespace

const WeightedAddKernel& WeightedAddKernelFor(CodecConfig config) {
#if defined(__SSE2__)
    static const bool sse2 = DetectCpuFeatures().sse2;
    if (sse2 && config == CodecConfig::Current)
        return kSse2;
#else
    (void)config;
#endif
    return kPlain;
}

int WeightedAddKernelCount() {
#if defined(__SSE2__)
    return DetectCpuFeatures().sse2 ? 2 : 1;
#else
    return 1;
#endif
}

const WeightedAddKernel& WeightedAddKernelAt(int index) {
#if defined(__SSE2__)
    if (index == 1)
        return kSse2;
#endif
    (void)index;
    return kPlain;
}

}  // namespace lmvideo
