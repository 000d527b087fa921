#include "codec/SadKernels.h"

#include "codec/CpuFeatures.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lmvideo {

uint32_t Sad8x8(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference, ptrdiff_t referenceStride) {
    uint32_t sum = 0;
    for (int y = 0; y < 8; ++y, current += currentStride, reference += referenceStride)
        for (int x = 0; x < 8; ++x)
            sum += static_cast<uint32_t>(std::abs(current[x] - reference[x]));
    return sum;
}

uint32_t RowSad8x8(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference,
                   ptrdiff_t referenceStride, uint32_t best) {
    uint32_t sum = 0;
    for (int y = 0; y < 8; ++y, current += currentStride, reference += referenceStride) {
        for (int x = 0; x < 8; ++x)
            sum += static_cast<uint32_t>(std::abs(current[x] - reference[x]));
        if (sum >= best)
            return sum;
    }
    return sum;
}

namespace {

// Group origins (x0, y0) of the partial SAD; each group is the pixels
// (x0, y0), (x0 + 4, y0), (x0, y0 + 4) and (x0 + 4, y0 + 4).
constexpr uint8_t kGroupOrigins[16][2] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
                                          {1, 0}, {3, 2}, {0, 1}, {2, 3}, {3, 0}, {1, 2}, {2, 1}, {0, 3}};

inline uint32_t AbsoluteDifference(int a, int b) { return static_cast<uint32_t>(a > b ? a - b : b - a); }

// One group's sum; the origin is known at compile time and the rows four
// apart are given, so each pixel costs its two loads and the difference.
template <int G>
inline uint32_t GroupSad(const uint8_t* current, ptrdiff_t currentStride, ptrdiff_t currentDown,
                         const uint8_t* reference, ptrdiff_t referenceStride, ptrdiff_t referenceDown) {
    constexpr int x0 = kGroupOrigins[G][0], y0 = kGroupOrigins[G][1];
    const uint8_t* c = current + y0 * currentStride + x0;
    const uint8_t* r = reference + y0 * referenceStride + x0;
    return AbsoluteDifference(c[0], r[0]) + AbsoluteDifference(c[4], r[4]) +
           AbsoluteDifference(c[currentDown], r[referenceDown]) +
           AbsoluteDifference(c[currentDown + 4], r[referenceDown + 4]);
}

}  // namespace

uint32_t PartialSad8x8(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference,
                       ptrdiff_t referenceStride, uint32_t best) {
    const ptrdiff_t currentDown = 4 * currentStride, referenceDown = 4 * referenceStride;
    uint64_t sum = 0;
    uint32_t result = 0;
    // Group by group, in order, until the partial sum gives the candidate up.
    const auto group = [&]<int G>(std::integral_constant<int, G>) {
        sum += GroupSad<G>(current, currentStride, currentDown, reference, referenceStride, referenceDown);
        if (16 * sum < static_cast<uint64_t>(G + 1) * best)
            return false;
        result = best > sum ? best : static_cast<uint32_t>(sum);
        return true;
    };
    const bool stopped = [&]<int... G>(std::integer_sequence<int, G...>) {
        return (group(std::integral_constant<int, G>{}) || ...);
    }(std::make_integer_sequence<int, 16>{});
    return stopped ? result : static_cast<uint32_t>(sum);
}

SceneSums SceneSumsPlain(const uint8_t* a, const uint8_t* b, size_t n) {
    // Sums over runs short enough not to overflow them: 16 bits for the
    // differences (which hold 257 of them), 32 bits for their squares.
    constexpr size_t kRun = 256;
    SceneSums sums;
    for (size_t start = 0; start < n; start += kRun) {
        uint16_t runAbsolute = 0;
        uint32_t runSquares = 0;
        // |a - b| as a byte (the two differences clamped at 0, ORed), its
        // square as a product of 16-bit values: the forms compilers pack.
        LM_VECTORISE_ONCE(16)
        for (size_t i = start, end = std::min(n, start + kRun); i < end; ++i) {
            const uint8_t d = static_cast<uint8_t>((a[i] > b[i] ? a[i] - b[i] : 0) | (b[i] > a[i] ? b[i] - a[i] : 0));
            runAbsolute = static_cast<uint16_t>(runAbsolute + d);
            const int16_t wide = d;
            runSquares += static_cast<uint32_t>(wide * wide);
        }
        sums.absolute += runAbsolute;
        sums.squares += runSquares;
    }
    return sums;
}

#if defined(__SSE2__)

namespace {

inline __m128i LoadRow(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

uint32_t RowSad8x8Sse2(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference,
                       ptrdiff_t referenceStride, uint32_t best) {
    uint32_t sum = 0;
    for (int y = 0; y < 8; ++y, current += currentStride, reference += referenceStride) {
        sum += static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_sad_epu8(LoadRow(current), LoadRow(reference))));
        if (sum >= best)
            return sum;
    }
    return sum;
}

// Two rows per packed SAD, the current block's four pairs of rows loaded
// once; a candidate whose first rows alone reach the bound is given up after
// two, four or six of them.
struct BlockSse2Cost {
    BlockSse2Cost(const uint8_t* current, ptrdiff_t currentStride) {
        for (int pair = 0; pair < 4; ++pair, current += 2 * currentStride)
            rows[pair] = _mm_unpacklo_epi64(LoadRow(current), LoadRow(current + currentStride));
    }
    uint32_t operator()(const uint8_t* reference, ptrdiff_t referenceStride, uint32_t bound) const {
        uint32_t sum = 0;
        for (int pair = 0; pair < 4; ++pair, reference += 2 * referenceStride) {
            const __m128i r = _mm_unpacklo_epi64(LoadRow(reference), LoadRow(reference + referenceStride));
            const __m128i sad = _mm_sad_epu8(rows[pair], r);
            sum += static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(sad, _mm_srli_si128(sad, 8))));
            if (sum >= bound)
                return sum;
        }
        return sum;
    }
    __m128i rows[4];
};

uint32_t Sad8x8Sse2(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* reference,
                    ptrdiff_t referenceStride, uint32_t best) {
    return BlockSse2Cost(current, currentStride)(reference, referenceStride, best);
}

// Sixteen bytes a step: packed SADs for |a - b|, the bytes |a - b| (the
// two saturating differences ORed) as 16-bit values squared and summed in
// pairs; the 32-bit square sums are emptied into 64 bits every 1024 steps,
// before they could overflow.
SceneSums SceneSumsSse2(const uint8_t* a, const uint8_t* b, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i absolute = zero;
    SceneSums sums;
    size_t i = 0;
    while (i + 16 <= n) {
        __m128i squares = zero;
        for (int step = 0; step < 1024 && i + 16 <= n; ++step, i += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            absolute = _mm_add_epi64(absolute, _mm_sad_epu8(va, vb));
            const __m128i d = _mm_or_si128(_mm_subs_epu8(va, vb), _mm_subs_epu8(vb, va));
            const __m128i low = _mm_unpacklo_epi8(d, zero), high = _mm_unpackhi_epi8(d, zero);
            squares = _mm_add_epi32(squares, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
        }
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), squares);
        sums.squares += uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
    }
    alignas(16) uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), absolute);
    const SceneSums rest = SceneSumsPlain(a + i, b + i, n - i);
    sums.absolute = halves[0] + halves[1] + rest.absolute;
    sums.squares += rest.squares;
    return sums;
}

}  // namespace

#endif

namespace {

// The search's loop over the candidates with the SADs of a Cost, made for
// each block from the current block: cost(reference, stride, bound) is the
// exact SAD when below bound, otherwise any value of at least bound.
template <typename Cost, typename Penalty>
uint32_t SearchWith(const uint8_t* current, ptrdiff_t currentStride, const uint8_t* origin, ptrdiff_t referenceStride,
                    const ptrdiff_t* offsets, const Penalty* penalties, int count, uint32_t best, int& chosen) {
    const Cost cost(current, currentStride);
    for (int k = 0; k < count; ++k) {
        const uint32_t penalty = penalties[k];
        if (penalty >= best)
            continue;
        const uint32_t s = cost(origin + offsets[k], referenceStride, best - penalty);
        if (s + penalty < best) {
            best = s + penalty;
            chosen = k;
        }
    }
    return best;
}

template <SadFunction Sad>
struct SadCost {
    SadCost(const uint8_t* current, ptrdiff_t currentStride) : current(current), currentStride(currentStride) {}
    uint32_t operator()(const uint8_t* reference, ptrdiff_t referenceStride, uint32_t bound) const {
        return Sad(current, currentStride, reference, referenceStride, bound);
    }
    const uint8_t* current;
    ptrdiff_t currentStride;
};

// The partial kernel gives most candidates up after its first group: that
// test comes first, with the block's four samples of it loaded once.
struct PartialCost : SadCost<PartialSad8x8> {
    PartialCost(const uint8_t* current, ptrdiff_t currentStride)
        : SadCost(current, currentStride),
          firstGroup{current[0], current[4], current[4 * currentStride], current[4 * currentStride + 4]} {}
    uint32_t operator()(const uint8_t* reference, ptrdiff_t referenceStride, uint32_t bound) const {
        if (PartialSadGivesUpAtOnce(firstGroup, reference, referenceStride, bound))
            return bound;
        return SadCost::operator()(reference, referenceStride, bound);
    }
    uint8_t firstGroup[4];
};

template <typename Cost>
constexpr SadKernel MakeKernel(int level, const char* name, SadFunction sad) {
    return {level, name, sad, SearchWith<Cost, uint16_t>, SearchWith<Cost, uint32_t>};
}

}  // namespace

const SadKernel& SadKernelForLevel(int level) {
    static constexpr SadKernel kPartial = MakeKernel<PartialCost>(0, "partial", PartialSad8x8);
    static constexpr SadKernel kRow = MakeKernel<SadCost<RowSad8x8>>(2, "row", RowSad8x8);
#if defined(__SSE2__)
    static const bool sse2 = DetectCpuFeatures().sse2;
    static constexpr SadKernel kRowSse2 = MakeKernel<SadCost<RowSad8x8Sse2>>(2, "row-sse2", RowSad8x8Sse2);
    static constexpr SadKernel kBlockSse2 = MakeKernel<BlockSse2Cost>(4, "block-sse2", Sad8x8Sse2);
    if (level == 2)
        return sse2 ? kRowSse2 : kRow;
    if (level == 4)
        return sse2 ? kBlockSse2 : kRow;
#else
    static constexpr SadKernel kRow4 = MakeKernel<SadCost<RowSad8x8>>(4, "row", RowSad8x8);
    if (level == 2)
        return kRow;
    if (level == 4)
        return kRow4;
#endif
    return kPartial;
}

namespace {

const SceneKernel kScenePlain{"plain", SceneSumsPlain};
#if defined(__SSE2__)
const SceneKernel kSceneSse2{"sse2", SceneSumsSse2};
const KernelSet<SceneKernel> kSceneKernels{kScenePlain, &kSceneSse2};
#else
const KernelSet<SceneKernel> kSceneKernels{kScenePlain, nullptr};
#endif

}  // namespace

const SceneKernel& SceneKernelFor(CodecConfig config) { return kSceneKernels.For(config); }
int SceneKernelCount() { return kSceneKernels.Count(); }
const SceneKernel& SceneKernelAt(int index) { return kSceneKernels.At(index); }

}  // namespace lmvideo
