#include "codec/OverlapBlend.h"

#include "codec/CpuFeatures.h"

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if LM_HAVE_AVX2
#include <immintrin.h>
#endif

namespace lmvideo {

namespace {

// The weights are separable: a window row's three sources are weighted by
// the column weights and summed, then weighted by that row's weight. Window
// rows that weigh nothing on a block row (at most two weigh something) are
// passed by. The left and right windows share one product, as their weights
// do not overlap: the left's sources in positions 0...3, the right's in
// 4...7, under their summed weights. Fixed widths of 8 the compiler works in
// packed lanes, plane by plane.
void BlendPlain(int16_t* const planeOut[3], ptrdiff_t outStride, const int16_t* const planeOrigin[3],
                ptrdiff_t sourceStride, const OverlapBlock& block) {
    int16_t sides[8], own[8];
    for (int u = 0; u < 8; ++u) {
        sides[u] = static_cast<int16_t>(block.columnWeights[u] + block.columnWeights[16 + u]);
        own[u] = block.columnWeights[8 + u];
    }
    for (int k = 0; k < 3; ++k) {
        int16_t* out = planeOut[k];
        const int16_t* origin = planeOrigin[k];
        for (int v = 0; v < 8; ++v, out += outStride, origin += sourceStride) {
            int16_t acc[8] = {};
            for (int j = 0; j < 3; ++j) {
                if (block.rowWeights[8 * j + v] == 0)
                    continue;
                // The splatted row weight is a packed operand, not a
                // broadcast built from the scalar each row.
                const int16_t* rowWeight = block.rowSplats + 8 * (8 * j + v);
                const int16_t* s0 = origin + block.offset[j][0];
                const int16_t* s1 = origin + block.offset[j][1];
                const int16_t* s2 = origin + block.offset[j][2];
                int16_t outer[8];
                for (int u = 0; u < 4; ++u) {
                    outer[u] = s0[u];
                    outer[4 + u] = s2[4 + u];
                }
                for (int u = 0; u < 8; ++u) {
                    const int16_t inner = static_cast<int16_t>(sides[u] * outer[u] + own[u] * s1[u]);
                    acc[u] = static_cast<int16_t>(acc[u] + rowWeight[u] * inner);
                }
            }
            for (int u = 0; u < 8; ++u)
                out[u] = static_cast<int16_t>(acc[u] >> 6);
        }
    }
}

// Sixteen samples a step and the eight left over, in fixed runs the
// compiler works in packed lanes.
void WholePlain(int16_t* __restrict out, ptrdiff_t outStride, const int16_t* __restrict source, ptrdiff_t sourceStride,
                int width) {
    auto run = [](int16_t* __restrict o, const int16_t* __restrict s, auto count) {
        for (int k = 0; k < count; ++k)
            o[k] = static_cast<int16_t>(static_cast<int16_t>(s[k] * 64) >> 6);
    };
    const int pairs = width & ~15;
    for (int v = 0; v < 8; ++v, out += outStride, source += sourceStride) {
        for (int u = 0; u < pairs; u += 16)
            run(out + u, source + u, std::integral_constant<int, 16>{});
        if (pairs < width)
            run(out + pairs, source + pairs, std::integral_constant<int, 8>{});
    }
}

#if defined(__SSE2__)

inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The left window's sources of a row in positions 0...3, the right one's in
// 4...7, from 8-byte loads.
inline __m128i Outer(const int16_t* row, const ptrdiff_t* offset) {
    return _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[0]))),
                     reinterpret_cast<const double*>(row + offset[2] + 4)));
}

// The low 16 bits of a product and of a sum do not depend on the bits above
// them: 16-bit lanes give the wrap-around sums exactly.
void BlendSse2(int16_t* const out[3], ptrdiff_t outStride, const int16_t* const origin[3], ptrdiff_t sourceStride,
               const OverlapBlock& block) {
    // The left and right windows share one product: the left's sources in
    // positions 0...3, the right's in 4...7, under their summed weights.
    const __m128i sides = _mm_add_epi16(Load(block.columnWeights), Load(block.columnWeights + 16));
    const __m128i own = Load(block.columnWeights + 8);
    for (ptrdiff_t v = 0; v < 8; ++v) {
        __m128i acc[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        const auto add = [&](int j) {
            if (block.rowWeights[8 * j + v] == 0)
                return;
            const __m128i rowWeight = Load(block.rowSplats + 8 * (8 * j + v));
            const ptrdiff_t* offset = block.offset[j];
            for (int k = 0; k < 3; ++k) {
                const int16_t* row = origin[k] + sourceStride * v;
                __m128i inner;
                if (block.uniform[j]) {
                    inner = _mm_slli_epi16(Load(row + offset[1]), 3);
                } else {
                    inner = _mm_add_epi16(_mm_mullo_epi16(sides, Outer(row, offset)),
                                          _mm_mullo_epi16(own, Load(row + offset[1])));
                }
                acc[k] = _mm_add_epi16(acc[k], _mm_mullo_epi16(rowWeight, inner));
            }
        };
        add(0);
        add(1);
        add(2);
        for (int k = 0; k < 3; ++k)
            Store(out[k] + outStride * v, _mm_srai_epi16(acc[k], 6));
    }
}

// Eight samples of a whole block's row.
inline void WholeEight(int16_t* o, const int16_t* s) { Store(o, _mm_srai_epi16(_mm_slli_epi16(Load(s), 6), 6)); }

// Sixteen samples a step and the eight left over.
void WholeSse2(int16_t* out, ptrdiff_t outStride, const int16_t* source, ptrdiff_t sourceStride, int width) {
    const int pairs = width & ~15;
    for (int v = 0; v < 8; ++v, out += outStride, source += sourceStride) {
        for (int u = 0; u < pairs; u += 16) {
            WholeEight(out + u, source + u);
            WholeEight(out + u + 8, source + u + 8);
        }
        if (pairs < width)
            WholeEight(out + pairs, source + pairs);
    }
}

#endif

#if LM_HAVE_AVX2
LM_AVX2_BEGIN

// Rows v and v + 1 in the low and the high lane, from `a` and `b`.
inline __m256i LoadRows(const int16_t* a, const int16_t* b) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load(a)), Load(b), 1);
}

// Adds window row j's products to rows v and v + 1 of the three planes,
// whose first samples are at rowA[k] and rowB[k].
inline void AddWindowRow(__m256i acc[3], const int16_t* const rowA[3], const int16_t* const rowB[3], ptrdiff_t v,
                         int j, const OverlapBlock& block, __m256i sides, __m256i own) {
    if ((block.rowWeights[8 * j + v] | block.rowWeights[8 * j + v + 1]) == 0)
        return;
    const __m256i rowWeight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.rowSplats + 8 * (8 * j + v)));
    const ptrdiff_t* offset = block.offset[j];
    for (int k = 0; k < 3; ++k) {
        __m256i inner;
        if (block.uniform[j]) {
            inner = _mm256_slli_epi16(LoadRows(rowA[k] + offset[1], rowB[k] + offset[1]), 3);
        } else {
            // As 8-byte loads: 16-byte ones cross more cache lines.
            const __m256i outer =
                _mm256_inserti128_si256(_mm256_castsi128_si256(Outer(rowA[k], offset)), Outer(rowB[k], offset), 1);
            inner = _mm256_add_epi16(_mm256_mullo_epi16(sides, outer),
                                     _mm256_mullo_epi16(own, LoadRows(rowA[k] + offset[1], rowB[k] + offset[1])));
        }
        acc[k] = _mm256_add_epi16(acc[k], _mm256_mullo_epi16(rowWeight, inner));
    }
}

// As the SSE2 kernel, two block rows a register: the splatted weights of
// rows v and v + 1 lie side by side, one operand for both lanes.
void BlendAvx2(int16_t* const out[3], ptrdiff_t outStride, const int16_t* const origin[3], ptrdiff_t sourceStride,
               const OverlapBlock& block) {
    const __m256i sides =
        _mm256_broadcastsi128_si256(_mm_add_epi16(Load(block.columnWeights), Load(block.columnWeights + 16)));
    const __m256i own = _mm256_broadcastsi128_si256(Load(block.columnWeights + 8));
    for (ptrdiff_t v = 0; v < 8; v += 2) {
        const int16_t* const rowA[3] = {origin[0] + sourceStride * v, origin[1] + sourceStride * v,
                                        origin[2] + sourceStride * v};
        const int16_t* const rowB[3] = {rowA[0] + sourceStride, rowA[1] + sourceStride, rowA[2] + sourceStride};
        __m256i acc[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
        AddWindowRow(acc, rowA, rowB, v, 0, block, sides, own);
        AddWindowRow(acc, rowA, rowB, v, 1, block, sides, own);
        AddWindowRow(acc, rowA, rowB, v, 2, block, sides, own);
        for (int k = 0; k < 3; ++k) {
            const __m256i sum = _mm256_srai_epi16(acc[k], 6);
            Store(out[k] + outStride * v, _mm256_castsi256_si128(sum));
            Store(out[k] + outStride * (v + 1), _mm256_extracti128_si256(sum, 1));
        }
    }
}

// Column by column: sixteen samples of the eight rows a step, then the
// eight left over.
void WholeAvx2(int16_t* out, ptrdiff_t outStride, const int16_t* source, ptrdiff_t sourceStride, int width) {
    const int pairs = width & ~15;
    for (int u = 0; u < pairs; u += 16)
        for (ptrdiff_t v = 0; v < 8; ++v) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + sourceStride * v + u));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + outStride * v + u),
                                _mm256_srai_epi16(_mm256_slli_epi16(s, 6), 6));
        }
    if (pairs < width)
        for (ptrdiff_t v = 0; v < 8; ++v)
            WholeEight(out + outStride * v + pairs, source + sourceStride * v + pairs);
}

LM_AVX2_END
#endif

const OverlapKernel kPlain{"plain", BlendPlain, WholePlain};
#if defined(__SSE2__)
const OverlapKernel kSse2{"sse2", BlendSse2, WholeSse2};
#if LM_HAVE_AVX2
const OverlapKernel kAvx2{"avx2", BlendAvx2, WholeAvx2};
const KernelSet<OverlapKernel> kKernels{kPlain, &kSse2, &kAvx2};
#else
const KernelSet<OverlapKernel> kKernels{kPlain, &kSse2};
#endif
#else
const KernelSet<OverlapKernel> kKernels{kPlain, nullptr};
#endif

}  // namespace

const OverlapKernel& OverlapKernelFor(CodecConfig config) { return kKernels.For(config); }
int OverlapKernelCount() { return kKernels.Count(); }
const OverlapKernel& OverlapKernelAt(int index) { return kKernels.At(index); }

}  // namespace lmvideo
