#include "codec/OverlapBlend.h"

#include "codec/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lmvideo {

namespace {

// Rows where a term weighs nothing add zeros, which costs less than telling
// them apart.
void BlendPlain(int16_t* out, ptrdiff_t outStride, const OverlapTerm* terms, int count, ptrdiff_t sourceStride) {
    for (int v = 0; v < 8; ++v, out += outStride) {
        int16_t acc[8] = {};
        for (int t = 0; t < count; ++t) {
            const int16_t* s = terms[t].source + sourceStride * v;
            const int16_t* w = terms[t].weights + 8 * v;
            for (int u = 0; u < 8; ++u)
                acc[u] = static_cast<int16_t>(acc[u] + w[u] * s[u]);
        }
        for (int u = 0; u < 8; ++u)
            out[u] = static_cast<int16_t>(acc[u] >> 6);
    }
}

void WholePlain(int16_t* out, ptrdiff_t outStride, const int16_t* source, ptrdiff_t sourceStride, int width) {
    for (int v = 0; v < 8; ++v, out += outStride, source += sourceStride)
        for (int u = 0; u < width; ++u)
            out[u] = static_cast<int16_t>(static_cast<int16_t>(source[u] * 64) >> 6);
}

#if defined(__SSE2__)

inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The low 16 bits of a product and of a sum do not depend on the bits above
// them: 16-bit lanes give the wrap-around sums exactly.
void BlendSse2(int16_t* out, ptrdiff_t outStride, const OverlapTerm* terms, int count, ptrdiff_t sourceStride) {
    __m128i acc[8];
    for (auto& row : acc)
        row = _mm_setzero_si128();
    for (int t = 0; t < count; ++t) {
        const int16_t* s = terms[t].source;
        const int16_t* w = terms[t].weights;
        for (int v = 0; v < 8; ++v, s += sourceStride)
            acc[v] = _mm_add_epi16(acc[v], _mm_mullo_epi16(Load(w + 8 * v), Load(s)));
    }
    for (int v = 0; v < 8; ++v, out += outStride)
        Store(out, _mm_srai_epi16(acc[v], 6));
}

void WholeSse2(int16_t* out, ptrdiff_t outStride, const int16_t* source, ptrdiff_t sourceStride, int width) {
    for (int v = 0; v < 8; ++v, out += outStride, source += sourceStride)
        for (int u = 0; u < width; u += 8)
            Store(out + u, _mm_srai_epi16(_mm_slli_epi16(Load(source + u), 6), 6));
}

#endif

const OverlapKernel kPlain{"plain", BlendPlain, WholePlain};
#if defined(__SSE2__)
const OverlapKernel kSse2{"sse2", BlendSse2, WholeSse2};
const KernelSet<OverlapKernel> kKernels{kPlain, &kSse2};
#else
const KernelSet<OverlapKernel> kKernels{kPlain, nullptr};
#endif

}  // namespace

const OverlapKernel& OverlapKernelFor(CodecConfig config) { return kKernels.For(config); }
int OverlapKernelCount() { return kKernels.Count(); }
const OverlapKernel& OverlapKernelAt(int index) { return kKernels.At(index); }

}  // namespace lmvideo
