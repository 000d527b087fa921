#include "codec/Wavelet.h"

#include "codec/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if LM_HAVE_AVX2
#include <immintrin.h>
#endif

namespace lmvideo {

int BitLength(uint32_t value) {
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

CSubbandLayout::CSubbandLayout(int width, int height) {
    int c = width, d = height;
    while (c > 3 && d > 3) {
        SubbandLevel level;
        level.lowWidth = static_cast<uint16_t>((c + 1) / 2);
        level.highWidth = static_cast<uint16_t>(c / 2);
        level.lowHeight = static_cast<uint16_t>((d + 1) / 2);
        level.highHeight = static_cast<uint16_t>(d / 2);
        levels_.push_back(level);
        c = (c + 1) / 2;
        d = (d + 1) / 2;
    }
    std::reverse(levels_.begin(), levels_.end());
    llWidth_ = levels_.empty() ? width : levels_.front().lowWidth;
    llHeight_ = levels_.empty() ? height : levels_.front().lowHeight;
}

namespace {

// The first low-pass update of a run: (h + 1) >> 1 or h >> 1.
inline int FirstUpdate(int h, LiftRounding rounding) { return rounding == LiftRounding::Current ? (h + 1) >> 1 : h >> 1; }

}  // namespace

// The plain lifting on a run of single samples: the reference the transform's
// kernels are tested against.
void LiftForward53(int16_t* x, int n, int stride, LiftRounding rounding) {
    if (n < 2)
        return;
    const int m = n & ~1;
    auto at = [x, stride](int i) -> int16_t& { return x[static_cast<ptrdiff_t>(stride) * i]; };
    for (int i = 1; i <= m - 3; i += 2)
        at(i) = static_cast<int16_t>(at(i) - ((at(i - 1) + at(i + 1)) >> 1));
    at(m - 1) = static_cast<int16_t>(at(m - 1) - at(m - 2));
    at(0) = static_cast<int16_t>(at(0) + FirstUpdate(at(1), rounding));
    for (int i = 2; i <= m - 2; i += 2)
        at(i) = static_cast<int16_t>(at(i) + ((at(i - 1) + at(i + 1) + 2) >> 2));
}

void LiftInverse53(int16_t* x, int n, int stride, LiftRounding rounding) {
    if (n < 2)
        return;
    const int m = n & ~1;
    auto at = [x, stride](int i) -> int16_t& { return x[static_cast<ptrdiff_t>(stride) * i]; };
    at(0) = static_cast<int16_t>(at(0) - FirstUpdate(at(1), rounding));
    for (int i = 2; i <= m - 2; i += 2)
        at(i) = static_cast<int16_t>(at(i) - ((at(i - 1) + at(i + 1) + 2) >> 2));
    for (int i = 1; i <= m - 3; i += 2)
        at(i) = static_cast<int16_t>(at(i) + ((at(i - 1) + at(i + 1)) >> 1));
    at(m - 1) = static_cast<int16_t>(at(m - 1) + at(m - 2));
}

namespace {

// ------------------------------------------------------------ lift kernels

// The 32-bit sums of two 16-bit samples halved (or quartered) fit 16 bits
// again: floor((a + b) / 2) = (a & b) + ((a ^ b) >> 1), and
// floor((a + b + 2) / 4) = ceil(q / 2) = q - (q >> 1) of that q. In this form
// a compiler keeps the plain loops in 16-bit lanes.
inline int16_t FloorHalfSum(int16_t a, int16_t b) { return static_cast<int16_t>((a & b) + ((a ^ b) >> 1)); }

inline int16_t RoundedQuarterSum(int16_t a, int16_t b) {
    const int16_t q = FloorHalfSum(a, b);
    return static_cast<int16_t>(q - (q >> 1));
}

// A lifting step over n positions: whole blocks of 16, which a compiler
// works in packed lanes, and the positions after them taken from the last 16
// positions, worked out first (`out` may be `x`).
template <typename Step>
inline void LiftSteps(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n, Step step) {
    constexpr int kBlock = 16;
    if (n < kBlock) {
        for (int i = 0; i < n; ++i)
            out[i] = step(x[i], a[i], b[i]);
        return;
    }
    int16_t last[kBlock];
    const int from = n - kBlock;
    for (int i = 0; i < kBlock; ++i)
        last[i] = step(x[from + i], a[from + i], b[from + i]);
    const int whole = n & ~(kBlock - 1);
    LM_VECTORISE(16)
    for (int i = 0; i < whole; ++i)
        out[i] = step(x[i], a[i], b[i]);
    std::memcpy(out + whole, last + (whole - from), sizeof(int16_t) * static_cast<size_t>(n - whole));
}

void PredictPlain(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n) {
    LiftSteps(out, x, a, b, n, [](int16_t v, int16_t l, int16_t r) { return static_cast<int16_t>(v - FloorHalfSum(l, r)); });
}

void UnpredictPlain(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n) {
    LiftSteps(out, x, a, b, n, [](int16_t v, int16_t l, int16_t r) { return static_cast<int16_t>(v + FloorHalfSum(l, r)); });
}

void UpdatePlain(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n) {
    LiftSteps(out, x, a, b, n, [](int16_t v, int16_t l, int16_t r) { return static_cast<int16_t>(v + RoundedQuarterSum(l, r)); });
}

void UnupdatePlain(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n) {
    LiftSteps(out, x, a, b, n, [](int16_t v, int16_t l, int16_t r) { return static_cast<int16_t>(v - RoundedQuarterSum(l, r)); });
}

// Each pair read as one 32-bit word, its first sample in the low half, which
// a compiler splits in wide lanes.
static_assert(std::endian::native == std::endian::little);
void SplitPlain(const int16_t* run, int16_t* __restrict even, int16_t* __restrict odd, int pairs) {
    LM_VECTORISE(16)
    for (int j = 0; j < pairs; ++j) {
        uint32_t pair;
        std::memcpy(&pair, run + 2 * j, sizeof pair);
        even[j] = static_cast<int16_t>(pair);
        odd[j] = static_cast<int16_t>(pair >> 16);
    }
}

// The addend follows in a loop of its own: the compiler vectorises the two
// loops apart better than one.
void AddRow(int16_t* __restrict out, const int16_t* __restrict addend, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(out[i] + addend[i]);
}

// Kept out of line: inlined into the row pass a compiler vectorises it worse.
[[gnu::noinline]] void MergePlain(const int16_t* even, const int16_t* odd, int16_t* run, int pairs, const int16_t* addend) {
    for (int j = 0; j < pairs; ++j) {
        run[2 * j] = even[j];
        run[2 * j + 1] = odd[j];
    }
    if (addend)
        AddRow(run, addend, 2 * pairs);
}

void AveragePlain(int16_t* out, const int16_t* a, const int16_t* b, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = FloorHalfSum(a[i], b[i]);
}

// The pairs of a run of `samples` low samples but the last: each sample and
// the mean of it and the next.
inline void ExpandPairs(const int16_t* __restrict low, int16_t* __restrict run, int samples) {
    // Whole vectors of eight pairs (left to itself the compiler takes four).
    LM_VECTORISE(8)
    for (int j = 0; j + 1 < samples; ++j) {
        run[2 * j] = low[j];
        run[2 * j + 1] = FloorHalfSum(low[j], low[j + 1]);
    }
}

void ExpandRunPlain(const int16_t* __restrict low, int16_t* __restrict run, int pairs, const int16_t* addend) {
    // The pairs past the last eight are worked as the last eight again.
    const int inner = pairs - 1, whole = inner & ~7;
    ExpandPairs(low, run, whole + 1);
    if (whole != inner) {
        const int from = inner >= 8 ? inner - 8 : whole;
        ExpandPairs(low + from, run + 2 * from, pairs - from);
    }
    run[2 * pairs - 2] = run[2 * pairs - 1] = low[pairs - 1];
    if (addend)
        AddRow(run, addend, 2 * pairs);
}

// In place from a copy of the low part.
void ExpandPlain(const int16_t* low, int16_t* run, int pairs, const int16_t* addend, int16_t* scratch) {
    if (pairs <= 0)
        return;
    if (low == run) {
        std::memcpy(scratch, low, sizeof(int16_t) * static_cast<size_t>(pairs));
        low = scratch;
    }
    ExpandRunPlain(low, run, pairs, addend);
}

void ExpandMeanPlain(const int16_t* a, const int16_t* b, int16_t* run, int pairs, const int16_t* addend, int16_t* scratch) {
    if (pairs <= 0)
        return;
    AveragePlain(scratch, a, b, pairs);
    ExpandRunPlain(scratch, run, pairs, addend);
}

// The pairs of both rows but the last, as ExpandPairs.
inline void ExpandTwoPairs(const int16_t* __restrict a, const int16_t* __restrict b, int16_t* __restrict even,
                           int16_t* __restrict odd, int samples) {
    LM_VECTORISE(8)
    for (int j = 0; j + 1 < samples; ++j) {
        const int16_t mean = FloorHalfSum(a[j], b[j]);
        even[2 * j] = a[j];
        even[2 * j + 1] = FloorHalfSum(a[j], a[j + 1]);
        odd[2 * j] = mean;
        odd[2 * j + 1] = FloorHalfSum(mean, FloorHalfSum(a[j + 1], b[j + 1]));
    }
}

// As ExpandRunPlain, both rows in one pass.
void ExpandTwoPlain(const int16_t* a, const int16_t* b, int16_t* even, int16_t* odd, int pairs, const int16_t* addEven,
                    const int16_t* addOdd, int16_t*) {
    if (pairs <= 0)
        return;
    const int inner = pairs - 1, whole = inner & ~7;
    ExpandTwoPairs(a, b, even, odd, whole + 1);
    if (whole != inner) {
        const int from = inner >= 8 ? inner - 8 : whole;
        ExpandTwoPairs(a + from, b + from, even + 2 * from, odd + 2 * from, pairs - from);
    }
    even[2 * pairs - 2] = even[2 * pairs - 1] = a[pairs - 1];
    odd[2 * pairs - 2] = odd[2 * pairs - 1] = FloorHalfSum(a[pairs - 1], b[pairs - 1]);
    if (addEven) {
        AddRow(even, addEven, 2 * pairs);
        AddRow(odd, addOdd, 2 * pairs);
    }
}

bool AnyNonzeroPlain(const int16_t* p, int n) {
    int16_t any = 0;
    for (int i = 0; i < n; ++i)
        any = static_cast<int16_t>(any | p[i]);
    return any != 0;
}

// -32768 raised to -32767 as v + (v == -32768): a compiler keeps it in
// packed 16-bit lanes as a compare and a subtract (a maximum with -32767
// becomes a select of three operations).
inline int16_t Limited(int16_t v) { return static_cast<int16_t>(v + (v == -32768)); }

template <bool Reference, bool Squares>
uint64_t LimitRun(int16_t* __restrict p, const int16_t* __restrict r, size_t n) {
    LM_VECTORISE_ONCE(16)
    for (size_t i = 0; i < n; ++i)
        p[i] = Reference ? Limited(static_cast<int16_t>(std::clamp(p[i] - r[i], -32768, 32767))) : Limited(p[i]);
    if (!Squares)
        return 0;
    // The squares apart, two at a time (their sum is below 2^31): the form
    // a compiler turns into packed multiply-adds.
    uint64_t sum = 0;
    const size_t pairs = n / 2;
    LM_VECTORISE(16)
    for (size_t j = 0; j < pairs; ++j) {
        const int a = p[2 * j], b = p[2 * j + 1];
        sum += static_cast<uint32_t>(a * a + b * b);
    }
    if (n & 1)
        sum += static_cast<uint32_t>(p[n - 1] * p[n - 1]);
    return sum;
}

// Kept out of line: inlined into the SSE2 kernel for its last samples it
// slows that kernel's loop.
[[gnu::noinline]] uint64_t LimitPlain(int16_t* p, const int16_t* r, size_t n, bool squares) {
    if (r)
        return squares ? LimitRun<true, true>(p, r, n) : LimitRun<true, false>(p, r, n);
    return squares ? LimitRun<false, true>(p, r, n) : LimitRun<false, false>(p, r, n);
}

// The forward steps' outputs overlap none of their inputs: over n >= 8
// positions they go in blocks of eight, the whole blocks before the last
// eight positions and then those eight (again in part). With restrict
// pointers, counts of eight blocks and the loops kept rolled, a compiler
// makes one packed step of each block, with no tail and no overlap checks.
#if defined(__clang__) && defined(NDEBUG)
#define LM_EIGHT_A_STEP LM_PRAGMA(clang loop vectorize_width(8) interleave_count(1) unroll(disable))
#else
#define LM_EIGHT_A_STEP
#endif

template <int Eight>
inline int BlockCount(int n) {
    return Eight ? 8 : (n - 1) & ~7;
}

// The even and odd samples of `pairs` pairs.
template <int Eight = 0>
inline void SplitEights(const int16_t* __restrict run, int16_t* __restrict even, int16_t* __restrict odd, int pairs) {
    const int n = BlockCount<Eight>(pairs);
    LM_EIGHT_A_STEP
    for (int j = 0; j < n; ++j) {
        uint32_t pair;
        std::memcpy(&pair, run + 2 * j, sizeof pair);
        even[j] = static_cast<int16_t>(pair);
        odd[j] = static_cast<int16_t>(pair >> 16);
    }
}

// out = x - mean of a and b (Quarter false) or x + quarter of them.
template <bool Quarter, int Eight = 0>
inline void LiftEights(int16_t* __restrict out, const int16_t* __restrict x, const int16_t* __restrict a,
                       const int16_t* __restrict b, int n) {
    const int count = BlockCount<Eight>(n);
    LM_EIGHT_A_STEP
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(Quarter ? x[i] + RoundedQuarterSum(a[i], b[i]) : x[i] - FloorHalfSum(a[i], b[i]));
}

template <bool Quarter>
inline void LiftOverlapped(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n) {
    const int last = n - 8;
    LiftEights<Quarter>(out, x, a, b, n);
    LiftEights<Quarter, 8>(out + last, x + last, a + last, b + last, 8);
}

// One row pair of a column pass: high = x1 - mean of x0 and x2, low = x0 +
// quarter of `before` (the high row above; high itself when null) and high.
template <bool Mirror>
inline void ColumnPairAt(int16_t* __restrict low, int16_t* __restrict high, const int16_t* __restrict x0,
                         const int16_t* __restrict x1, const int16_t* __restrict x2, const int16_t* __restrict before,
                         int i) {
    const int16_t h = static_cast<int16_t>(x1[i] - FloorHalfSum(x0[i], x2[i]));
    high[i] = h;
    low[i] = static_cast<int16_t>(x0[i] + RoundedQuarterSum(Mirror ? h : before[i], h));
}

template <bool Mirror, int Eight = 0>
inline void ColumnPairEights(int16_t* __restrict low, int16_t* __restrict high, const int16_t* __restrict x0,
                             const int16_t* __restrict x1, const int16_t* __restrict x2, const int16_t* __restrict before,
                             int n) {
    const int count = BlockCount<Eight>(n);
    LM_EIGHT_A_STEP
    for (int i = 0; i < count; ++i)
        ColumnPairAt<Mirror>(low, high, x0, x1, x2, before, i);
}

template <bool Mirror>
void ColumnPairPlain(int16_t* low, int16_t* high, const int16_t* x0, const int16_t* x1, const int16_t* x2,
                     const int16_t* before, int n) {
    if (n < 8) {
        for (int i = 0; i < n; ++i)
            ColumnPairAt<Mirror>(low, high, x0, x1, x2, before, i);
        return;
    }
    const int last = n - 8;
    ColumnPairEights<Mirror>(low, high, x0, x1, x2, before, n);
    ColumnPairEights<Mirror, 8>(low + last, high + last, x0 + last, x1 + last, x2 + last, Mirror ? nullptr : before + last,
                                8);
}

// Kept out of line: inlined into the SSE2 kernel for short rows it slows
// that kernel.
[[gnu::noinline]] void ColumnPairPlain(int16_t* low, int16_t* high, const int16_t* x0, const int16_t* x1, const int16_t* x2,
                                       const int16_t* before, int n) {
    if (before)
        ColumnPairPlain<false>(low, high, x0, x1, x2, before, n);
    else
        ColumnPairPlain<true>(low, high, x0, x1, x2, nullptr, n);
}

// A row's split (into the scratch), predict and update; rows of nine pairs
// or more in blocks of eight.
void ForwardRowPlain(const int16_t* in, int16_t* out, int n, int16_t* scratch) {
    const int half = n / 2, low = (n + 1) / 2;
    int16_t* even = scratch;
    int16_t* odd = even + half;
    int16_t* high = out + low;
    const bool eights = half > 8;
    if (eights) {
        SplitEights(in, even, odd, half);
        SplitEights<8>(in + 2 * (half - 8), even + half - 8, odd + half - 8, 8);
        LiftOverlapped<false>(high, odd, even, even + 1, half - 1);
    } else {
        SplitPlain(in, even, odd, half);
        PredictPlain(high, odd, even, even + 1, half - 1);
    }
    high[half - 1] = static_cast<int16_t>(odd[half - 1] - even[half - 1]);
    out[0] = static_cast<int16_t>(even[0] + ((high[0] + 1) >> 1));
    if (eights)
        LiftOverlapped<true>(out + 1, even + 1, high, high + 1, half - 1);
    else
        UpdatePlain(out + 1, even + 1, high, high + 1, half - 1);
}

// The inverse of a row in place, step by step: the even samples from the
// low part less `first` or the updates, the odd ones from the high part,
// both in the scratch (`even`), then interleaved back.
template <typename Step, typename Merge>
inline void InverseRowSteps(int16_t* row, int half, int low, int first, const int16_t* addend, int16_t* even,
                            Step unupdate, Step unpredict, Merge merge) {
    int16_t* odd = even + low;
    const int16_t* high = row + low;
    even[0] = static_cast<int16_t>(row[0] - first);
    unupdate(even + 1, row + 1, high, high + 1, half - 1);
    unpredict(odd, high, even, even + 1, half - 1);
    odd[half - 1] = static_cast<int16_t>(high[half - 1] + even[half - 1]);
    merge(even, odd, row, half, addend);
}

#if defined(__SSE2__)

// The 32-bit sums of two 16-bit samples halved (or quartered) fit 16 bits
// again: floor((a + b) / 2) = (a & b) + ((a ^ b) >> 1), and
// floor((a + b + 2) / 4) = ceil(q / 2) = q - (q >> 1) of that q.
inline __m128i FloorHalfSum8(__m128i a, __m128i b) {
    return _mm_add_epi16(_mm_and_si128(a, b), _mm_srai_epi16(_mm_xor_si128(a, b), 1));
}

inline __m128i RoundedQuarterSum8(__m128i a, __m128i b) {
    const __m128i q = FloorHalfSum8(a, b);
    return _mm_sub_epi16(q, _mm_srai_epi16(q, 1));
}

inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Eight positions from i of a step over runs of eight or more, the last
// eight positions made first and stored last (`out` may be an input; the
// stores before write what they hold).
template <typename Eight>
inline void LastEightLast(int n, Eight eight) {
    const __m128i last = eight(n - 8);
    for (int i = 0; i + 8 < n; i += 8)
        eight.store(i, eight(i));
    eight.store(n - 8, last);
}

// Unpredict (x + half sum) or unupdate (x - rounded quarter sum).
template <bool Quarter>
void InverseLiftSse2(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n) {
    if (n < 8) {
        (Quarter ? UnupdatePlain : UnpredictPlain)(out, x, a, b, n);
        return;
    }
    struct {
        int16_t* out;
        const int16_t *x, *a, *b;
        __m128i operator()(int i) const {
            const __m128i va = Load(a + i), vb = Load(b + i);
            return Quarter ? _mm_sub_epi16(Load(x + i), RoundedQuarterSum8(va, vb))
                           : _mm_add_epi16(Load(x + i), FloorHalfSum8(va, vb));
        }
        void store(int i, __m128i v) const { Store(out + i, v); }
    } eight{out, x, a, b};
    LastEightLast(n, eight);
}

// Runs of eight or more end with their last eight columns again.
template <bool Mirror>
void ColumnPairSse2(int16_t* low, int16_t* high, const int16_t* x0, const int16_t* x1, const int16_t* x2,
                    const int16_t* before, int n) {
    auto eight = [=](int i) {
        const __m128i a = Load(x0 + i);
        const __m128i h = _mm_sub_epi16(Load(x1 + i), FloorHalfSum8(a, Load(x2 + i)));
        Store(low + i, _mm_add_epi16(a, RoundedQuarterSum8(Mirror ? h : Load(before + i), h)));
        Store(high + i, h);
    };
    for (int i = 0; i < n - 8; i += 8)
        eight(i);
    eight(n - 8);
}

void ColumnPairSse2(int16_t* low, int16_t* high, const int16_t* x0, const int16_t* x1, const int16_t* x2,
                    const int16_t* before, int n) {
    if (n < 8)
        ColumnPairPlain(low, high, x0, x1, x2, before, n);
    else if (before)
        ColumnPairSse2<false>(low, high, x0, x1, x2, before, n);
    else
        ColumnPairSse2<true>(low, high, x0, x1, x2, nullptr, n);
}

// Eight pairs from j of a row, the last eight when `Last`, in one pass:
// the even and odd samples apart, the high part h = odd - mean of the even
// samples around it, the low part even + quarter of the h before and h. `before`
// holds in lane 0 the h of pair j - 1 (pair 0's own h for the first pair).
template <bool Last>
inline void LiftEight(const int16_t* row, int j, __m128i before, __m128i& low, __m128i& high) {
    const __m128i lo = Load(row + 2 * j), hi = Load(row + 2 * j + 8);
    // Each pair's first sample times 1 plus its second times 0: the even
    // samples in 32-bit lanes.
    const __m128i one = _mm_set1_epi32(1);
    const __m128i e = _mm_packs_epi32(_mm_madd_epi16(lo, one), _mm_madd_epi16(hi, one));
    const __m128i o = _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
    // The even samples after each pair; the last pair of the row has only its own.
    const __m128i next = _mm_insert_epi16(_mm_srli_si128(e, 2), row[Last ? 2 * j + 14 : 2 * j + 16], 7);
    high = _mm_sub_epi16(o, FloorHalfSum8(e, next));
    low = _mm_add_epi16(e, RoundedQuarterSum8(_mm_or_si128(_mm_slli_si128(high, 2), before), high));
}

// Rows of eight pairs or more end with their last eight pairs again.
void ForwardRowSse2(const int16_t* in, int16_t* out, int n, int16_t* scratch) {
    const int half = n / 2;
    if (half < 8) {
        ForwardRowPlain(in, out, n, scratch);
        return;
    }
    int16_t* high = out + (n + 1) / 2;
    // Pair 0's high part, the one before it.
    __m128i before = _mm_cvtsi32_si128(static_cast<uint16_t>(in[1] - FloorHalfSum(in[0], in[2])));
    __m128i low, h;
    const int last = half - 8;
    for (int j = 0; j < last; j += 8) {
        LiftEight<false>(in, j, before, low, h);
        Store(out + j, low);
        Store(high + j, h);
        before = _mm_srli_si128(h, 14);
    }
    if (last > 0)
        before = _mm_cvtsi32_si128(static_cast<uint16_t>(high[last - 1]));
    LiftEight<true>(in, last, before, low, h);
    Store(out + last, low);
    Store(high + last, h);
}

void AverageSse2(int16_t* out, const int16_t* a, const int16_t* b, int n) {
    if (n < 8) {
        AveragePlain(out, a, b, n);
        return;
    }
    struct {
        int16_t* out;
        const int16_t *a, *b;
        __m128i operator()(int i) const { return FloorHalfSum8(Load(a + i), Load(b + i)); }
        void store(int i, __m128i v) const { Store(out + i, v); }
    } eight{out, a, b};
    LastEightLast(n, eight);
}

// Eight pairs of even samples e and odd samples o.
template <bool Add>
inline void ExpandEight(__m128i e, __m128i o, int16_t* run, const int16_t* addend, int at) {
    __m128i r0 = _mm_unpacklo_epi16(e, o), r1 = _mm_unpackhi_epi16(e, o);
    if (Add) {
        r0 = _mm_add_epi16(r0, Load(addend + at));
        r1 = _mm_add_epi16(r1, Load(addend + at + 8));
    }
    Store(run + at, r0);
    Store(run + at + 8, r1);
}

// The last odd sample of a run is its last even sample: the mean of e's
// samples 1...7 and its last sample with e.
inline __m128i LastOdd8(__m128i e) {
    return FloorHalfSum8(e, _mm_insert_epi16(_mm_srli_si128(e, 2), _mm_extract_epi16(e, 7), 7));
}

// The last eight pairs first and stored last (the stores before write what
// they hold); the other pairs go from the end, each made before the pairs
// below it overwrite its low samples when `run` is `low`.
template <bool Add>
void ExpandRunSse2(const int16_t* low, int16_t* run, int pairs, const int16_t* addend) {
    const int last = pairs - 8;
    const __m128i e = Load(low + last), o = LastOdd8(e);
    for (int j = (pairs - 9) & ~7; j >= 0; j -= 8)
        ExpandEight<Add>(Load(low + j), FloorHalfSum8(Load(low + j), Load(low + j + 1)), run, addend, 2 * j);
    ExpandEight<Add>(e, o, run, addend, 2 * last);
}

void ExpandSse2(const int16_t* low, int16_t* run, int pairs, const int16_t* addend, int16_t* scratch) {
    if (pairs < 8)
        ExpandPlain(low, run, pairs, addend, scratch);
    else if (addend)
        ExpandRunSse2<true>(low, run, pairs, addend);
    else
        ExpandRunSse2<false>(low, run, pairs, nullptr);
}

// The means made eight at a time beside their next ones; the last eight
// pairs again at the end.
template <bool Add>
void ExpandMeanRunSse2(const int16_t* a, const int16_t* b, int16_t* run, int pairs, const int16_t* addend) {
    for (int j = 0; j + 8 < pairs; j += 8) {
        const __m128i m = FloorHalfSum8(Load(a + j), Load(b + j));
        ExpandEight<Add>(m, FloorHalfSum8(m, FloorHalfSum8(Load(a + j + 1), Load(b + j + 1))), run, addend, 2 * j);
    }
    const int last = pairs - 8;
    const __m128i m = FloorHalfSum8(Load(a + last), Load(b + last));
    ExpandEight<Add>(m, LastOdd8(m), run, addend, 2 * last);
}

void ExpandMeanSse2(const int16_t* a, const int16_t* b, int16_t* run, int pairs, const int16_t* addend, int16_t* scratch) {
    if (pairs < 8)
        ExpandMeanPlain(a, b, run, pairs, addend, scratch);
    else if (addend)
        ExpandMeanRunSse2<true>(a, b, run, pairs, addend);
    else
        ExpandMeanRunSse2<false>(a, b, run, pairs, nullptr);
}

// Both rows eight pairs at a time from the same loads of `a`; the last
// eight pairs again at the end. The means at j...j + 7 are those at
// j + 1...j + 8 moved up a lane below the step's first mean, the last
// of the step before (the first step's made alone).
template <bool Add>
void ExpandTwoRunSse2(const int16_t* a, const int16_t* b, int16_t* even, int16_t* odd, int pairs, const int16_t* addEven,
                      const int16_t* addOdd) {
    __m128i first = _mm_cvtsi32_si128(static_cast<uint16_t>(FloorHalfSum(a[0], b[0])));
    for (int j = 0; j + 8 < pairs; j += 8) {
        const __m128i x = Load(a + j), next = Load(a + j + 1);
        const __m128i after = FloorHalfSum8(next, Load(b + j + 1));
        const __m128i m = _mm_or_si128(first, _mm_slli_si128(after, 2));
        first = _mm_srli_si128(after, 14);
        ExpandEight<Add>(x, FloorHalfSum8(x, next), even, addEven, 2 * j);
        ExpandEight<Add>(m, FloorHalfSum8(m, after), odd, addOdd, 2 * j);
    }
    const int last = pairs - 8;
    const __m128i x = Load(a + last), m = FloorHalfSum8(x, Load(b + last));
    ExpandEight<Add>(x, LastOdd8(x), even, addEven, 2 * last);
    ExpandEight<Add>(m, LastOdd8(m), odd, addOdd, 2 * last);
}

void ExpandTwoSse2(const int16_t* a, const int16_t* b, int16_t* even, int16_t* odd, int pairs, const int16_t* addEven,
                   const int16_t* addOdd, int16_t* scratch) {
    if (pairs < 8)
        ExpandTwoPlain(a, b, even, odd, pairs, addEven, addOdd, scratch);
    else if (addEven)
        ExpandTwoRunSse2<true>(a, b, even, odd, pairs, addEven, addOdd);
    else
        ExpandTwoRunSse2<false>(a, b, even, odd, pairs, nullptr, nullptr);
}

bool AnyNonzeroSse2(const int16_t* p, int n) {
    int i = 0;
    __m128i any = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8)
        any = _mm_or_si128(any, Load(p + i));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF || AnyNonzeroPlain(p + i, n - i);
}

void MergeSse2(const int16_t* even, const int16_t* odd, int16_t* run, int pairs, const int16_t* addend) {
    int j = 0;
    for (; j + 8 <= pairs; j += 8) {
        if (addend)
            ExpandEight<true>(Load(even + j), Load(odd + j), run, addend, 2 * j);
        else
            ExpandEight<false>(Load(even + j), Load(odd + j), run, nullptr, 2 * j);
    }
    MergePlain(even + j, odd + j, run + 2 * j, pairs - j, addend ? addend + 2 * j : nullptr);
}

// Rows of 16 pairs or more from a copy of the row: eight pairs a step,
// the even samples of the next eight made first so that the odd samples
// need only a shift; the last eight pairs again at the end.
void InverseRowSse2(int16_t* row, int n, const int16_t* addend, int16_t* scratch) {
    const int half = n / 2, low = (n + 1) / 2;
    if (half < 16) {
        InverseRowSteps(row, half, low, (row[low] + 1) >> 1, addend, scratch, InverseLiftSse2<true>,
                        InverseLiftSse2<false>, MergeSse2);
        return;
    }
    std::memcpy(scratch, row, sizeof(int16_t) * static_cast<size_t>(n));
    const int16_t* l = scratch;
    const int16_t* h = scratch + low;
    // The even samples of pairs j...j + 7 from the high parts before them.
    auto even = [=](int j, __m128i before, __m128i high) {
        return _mm_sub_epi16(Load(l + j), RoundedQuarterSum8(before, high));
    };
    auto store = [=](int j, __m128i e, __m128i o) {
        if (addend)
            ExpandEight<true>(e, o, row, addend, 2 * j);
        else
            ExpandEight<false>(e, o, row, nullptr, 2 * j);
    };
    __m128i high = Load(h);
    __m128i e = even(0, _mm_insert_epi16(_mm_slli_si128(high, 2), h[0], 0), high);
    const int last = half - 8;
    for (int j = 0; j < last; j += 8) {
        // Pairs j + 8...j + 15 may reach past the row: only their first even
        // sample is used, and the scratch holds 16 samples more.
        const __m128i nextHigh = Load(h + j + 8);
        const __m128i next = even(j + 8, Load(h + j + 7), nextHigh);
        const __m128i after = _mm_or_si128(_mm_srli_si128(e, 2), _mm_slli_si128(next, 14));
        store(j, e, _mm_add_epi16(high, FloorHalfSum8(e, after)));
        e = next;
        high = nextHigh;
    }
    high = Load(h + last);
    e = even(last, Load(h + last - 1), high);
    store(last, e, _mm_add_epi16(high, LastOdd8(e)));
}

// Sixteen samples a step: two pairs of squares (each pair below 2^31) in
// 32-bit lanes, four of them below 2^32, widened into two 64-bit sums.
template <bool Reference, bool Squares>
uint64_t LimitSse2(int16_t* p, const int16_t* r, size_t n) {
    const __m128i least = _mm_set1_epi16(-32767), zero = _mm_setzero_si128();
    __m128i sum = zero;
    auto eight = [&](size_t i) {
        __m128i v = Load(p + i);
        if (Reference)
            v = _mm_subs_epi16(v, Load(r + i));
        v = _mm_max_epi16(v, least);
        Store(p + i, v);
        return v;
    };
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = eight(i), b = eight(i + 8);
        if (Squares) {
            const __m128i q = _mm_add_epi32(_mm_madd_epi16(a, a), _mm_madd_epi16(b, b));
            sum = _mm_add_epi64(sum, _mm_add_epi64(_mm_unpacklo_epi32(q, zero), _mm_unpackhi_epi32(q, zero)));
        }
    }
    uint64_t total = 0;
    if (Squares) {
        uint64_t lanes[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sum);
        total = lanes[0] + lanes[1];
    }
    return i < n ? total + LimitPlain(p + i, Reference ? r + i : nullptr, n - i, Squares) : total;
}

uint64_t LimitSse2(int16_t* p, const int16_t* r, size_t n, bool squares) {
    if (r)
        return squares ? LimitSse2<true, true>(p, r, n) : LimitSse2<true, false>(p, r, n);
    return squares ? LimitSse2<false, true>(p, r, n) : LimitSse2<false, false>(p, r, n);
}

#endif

#if LM_HAVE_AVX2
LM_AVX2_BEGIN

// The SSE2 kernels' steps, sixteen samples a step.
inline __m256i Load16(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(int16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

inline __m256i FloorHalfSum16(__m256i a, __m256i b) {
    return _mm256_add_epi16(_mm256_and_si256(a, b), _mm256_srai_epi16(_mm256_xor_si256(a, b), 1));
}

inline __m256i RoundedQuarterSum16(__m256i a, __m256i b) {
    const __m256i q = FloorHalfSum16(a, b);
    return _mm256_sub_epi16(q, _mm256_srai_epi16(q, 1));
}

// The samples of v from 1 on, then the first of `next`.
inline __m256i NextSamples(__m256i v, __m256i next) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, next, 0x21), v, 2);
}

// The last sample of `last`, then the samples of v but its last.
inline __m256i PreviousSamples(__m256i last, __m256i v) {
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(last, v, 0x21), 14);
}

// Unpredict (x + half sum) or unupdate (x - rounded quarter sum) of 16
// positions from i.
template <bool Quarter>
inline __m256i InverseLiftSixteen(const int16_t* x, const int16_t* a, const int16_t* b, int i) {
    const __m256i va = Load16(a + i), vb = Load16(b + i);
    return Quarter ? _mm256_sub_epi16(Load16(x + i), RoundedQuarterSum16(va, vb))
                   : _mm256_add_epi16(Load16(x + i), FloorHalfSum16(va, vb));
}

// As InverseLiftSse2: the last 16 positions made first and stored last.
template <bool Quarter>
void InverseLiftAvx2(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n) {
    if (n < 16) {
        InverseLiftSse2<Quarter>(out, x, a, b, n);
        return;
    }
    const __m256i last = InverseLiftSixteen<Quarter>(x, a, b, n - 16);
    for (int i = 0; i + 16 < n; i += 16)
        Store(out + i, InverseLiftSixteen<Quarter>(x, a, b, i));
    Store(out + n - 16, last);
}

void AverageAvx2(int16_t* out, const int16_t* a, const int16_t* b, int n) {
    if (n < 16) {
        AverageSse2(out, a, b, n);
        return;
    }
    const __m256i last = FloorHalfSum16(Load16(a + n - 16), Load16(b + n - 16));
    for (int i = 0; i + 16 < n; i += 16)
        Store(out + i, FloorHalfSum16(Load16(a + i), Load16(b + i)));
    Store(out + n - 16, last);
}

// Sixteen pairs of even samples e and odd samples o (the 64-bit quarters
// ordered 0, 2, 1, 3 so that the in-lane interleaving keeps the pairs in order).
template <bool Add>
inline void ExpandSixteen(__m256i e, __m256i o, int16_t* run, const int16_t* addend, int at) {
    e = _mm256_permute4x64_epi64(e, 0xD8);
    o = _mm256_permute4x64_epi64(o, 0xD8);
    __m256i r0 = _mm256_unpacklo_epi16(e, o), r1 = _mm256_unpackhi_epi16(e, o);
    if (Add) {
        r0 = _mm256_add_epi16(r0, Load16(addend + at));
        r1 = _mm256_add_epi16(r1, Load16(addend + at + 16));
    }
    Store(run + at, r0);
    Store(run + at + 16, r1);
}

// The last odd sample of a run is its last even sample.
inline __m256i LastOdd16(__m256i e) {
    return FloorHalfSum16(e, _mm256_insert_epi16(NextSamples(e, e), static_cast<int16_t>(_mm256_extract_epi16(e, 15)), 15));
}

// As ExpandRunSse2, 16 pairs a step.
template <bool Add>
void ExpandRunAvx2(const int16_t* low, int16_t* run, int pairs, const int16_t* addend) {
    const int last = pairs - 16;
    const __m256i e = Load16(low + last), o = LastOdd16(e);
    for (int j = (pairs - 17) & ~15; j >= 0; j -= 16)
        ExpandSixteen<Add>(Load16(low + j), FloorHalfSum16(Load16(low + j), Load16(low + j + 1)), run, addend, 2 * j);
    ExpandSixteen<Add>(e, o, run, addend, 2 * last);
}

void ExpandAvx2(const int16_t* low, int16_t* run, int pairs, const int16_t* addend, int16_t* scratch) {
    if (pairs < 16)
        ExpandSse2(low, run, pairs, addend, scratch);
    else if (addend)
        ExpandRunAvx2<true>(low, run, pairs, addend);
    else
        ExpandRunAvx2<false>(low, run, pairs, nullptr);
}

template <bool Add>
void ExpandMeanRunAvx2(const int16_t* a, const int16_t* b, int16_t* run, int pairs, const int16_t* addend) {
    for (int j = 0; j + 16 < pairs; j += 16) {
        const __m256i m = FloorHalfSum16(Load16(a + j), Load16(b + j));
        ExpandSixteen<Add>(m, FloorHalfSum16(m, FloorHalfSum16(Load16(a + j + 1), Load16(b + j + 1))), run, addend, 2 * j);
    }
    const int last = pairs - 16;
    const __m256i m = FloorHalfSum16(Load16(a + last), Load16(b + last));
    ExpandSixteen<Add>(m, LastOdd16(m), run, addend, 2 * last);
}

void ExpandMeanAvx2(const int16_t* a, const int16_t* b, int16_t* run, int pairs, const int16_t* addend, int16_t* scratch) {
    if (pairs < 16)
        ExpandMeanSse2(a, b, run, pairs, addend, scratch);
    else if (addend)
        ExpandMeanRunAvx2<true>(a, b, run, pairs, addend);
    else
        ExpandMeanRunAvx2<false>(a, b, run, pairs, nullptr);
}

// As ExpandTwoRunSse2: the means at j...j + 15 are those at j + 1...j + 16
// moved up a lane below the last mean of the step before (at first a
// vector of the first mean).
template <bool Add>
void ExpandTwoRunAvx2(const int16_t* a, const int16_t* b, int16_t* even, int16_t* odd, int pairs, const int16_t* addEven,
                      const int16_t* addOdd) {
    __m256i before = _mm256_set1_epi16(FloorHalfSum(a[0], b[0]));
    for (int j = 0; j + 16 < pairs; j += 16) {
        const __m256i x = Load16(a + j), next = Load16(a + j + 1);
        const __m256i after = FloorHalfSum16(next, Load16(b + j + 1));
        const __m256i m = PreviousSamples(before, after);
        before = after;
        ExpandSixteen<Add>(x, FloorHalfSum16(x, next), even, addEven, 2 * j);
        ExpandSixteen<Add>(m, FloorHalfSum16(m, after), odd, addOdd, 2 * j);
    }
    const int last = pairs - 16;
    const __m256i x = Load16(a + last), m = FloorHalfSum16(x, Load16(b + last));
    ExpandSixteen<Add>(x, LastOdd16(x), even, addEven, 2 * last);
    ExpandSixteen<Add>(m, LastOdd16(m), odd, addOdd, 2 * last);
}

void ExpandTwoAvx2(const int16_t* a, const int16_t* b, int16_t* even, int16_t* odd, int pairs, const int16_t* addEven,
                   const int16_t* addOdd, int16_t* scratch) {
    if (pairs < 16)
        ExpandTwoSse2(a, b, even, odd, pairs, addEven, addOdd, scratch);
    else if (addEven)
        ExpandTwoRunAvx2<true>(a, b, even, odd, pairs, addEven, addOdd);
    else
        ExpandTwoRunAvx2<false>(a, b, even, odd, pairs, nullptr, nullptr);
}

bool AnyNonzeroAvx2(const int16_t* p, int n) {
    int i = 0;
    __m256i any = _mm256_setzero_si256();
    for (; i + 16 <= n; i += 16)
        any = _mm256_or_si256(any, Load16(p + i));
    return !_mm256_testz_si256(any, any) || AnyNonzeroSse2(p + i, n - i);
}

// The even samples of pairs j...j + 15 from the low part l and the high
// parts before them and at them.
inline __m256i EvenSixteen(const int16_t* l, int j, __m256i before, __m256i high) {
    return _mm256_sub_epi16(Load16(l + j), RoundedQuarterSum16(before, high));
}

// As InverseRowSse2, 16 pairs a step: rows of 16 pairs or more.
template <bool Add>
void InverseRowRunAvx2(int16_t* row, int n, const int16_t* addend, int16_t* scratch) {
    const int half = n / 2, low = (n + 1) / 2;
    std::memcpy(scratch, row, sizeof(int16_t) * static_cast<size_t>(n));
    const int16_t* l = scratch;
    const int16_t* h = scratch + low;
    __m256i high = Load16(h);
    // The high parts before pairs 0...15: pair 0's own, then those of 0...14.
    const __m256i first = PreviousSamples(_mm256_set1_epi16(h[0]), high);
    __m256i e = EvenSixteen(l, 0, first, high);
    const int last = half - 16;
    for (int j = 0; j < last; j += 16) {
        // Pairs j + 16...j + 31 may reach past the row: only their first even
        // sample is used, and the scratch holds 16 samples more.
        const __m256i nextHigh = Load16(h + j + 16);
        const __m256i next = EvenSixteen(l, j + 16, Load16(h + j + 15), nextHigh);
        ExpandSixteen<Add>(e, _mm256_add_epi16(high, FloorHalfSum16(e, NextSamples(e, next))), row, addend, 2 * j);
        e = next;
        high = nextHigh;
    }
    high = Load16(h + last);
    e = EvenSixteen(l, last, last > 0 ? Load16(h + last - 1) : first, high);
    ExpandSixteen<Add>(e, _mm256_add_epi16(high, LastOdd16(e)), row, addend, 2 * last);
}

void InverseRowAvx2(int16_t* row, int n, const int16_t* addend, int16_t* scratch) {
    if (n / 2 < 16)
        InverseRowSse2(row, n, addend, scratch);
    else if (addend)
        InverseRowRunAvx2<true>(row, n, addend, scratch);
    else
        InverseRowRunAvx2<false>(row, n, nullptr, scratch);
}

LM_AVX2_END
#endif

void InverseRowPlain(int16_t* row, int n, const int16_t* addend, int16_t* scratch) {
    const int low = (n + 1) / 2;
    InverseRowSteps(row, n / 2, low, (row[low] + 1) >> 1, addend, scratch, UnupdatePlain, UnpredictPlain, MergePlain);
}

const LiftKernel kLiftPlain{"plain",         ForwardRowPlain, ColumnPairPlain, InverseRowPlain, UnpredictPlain,
                            UnupdatePlain,   AveragePlain,    ExpandPlain,     ExpandMeanPlain, ExpandTwoPlain,
                            AnyNonzeroPlain, LimitPlain};
#if defined(__SSE2__)
const LiftKernel kLiftSse2{"sse2",         ForwardRowSse2, ColumnPairSse2, InverseRowSse2, InverseLiftSse2<false>,
                           InverseLiftSse2<true>, AverageSse2, ExpandSse2, ExpandMeanSse2, ExpandTwoSse2,
                           AnyNonzeroSse2, LimitSse2};
#if LM_HAVE_AVX2
// The encoder's kernels stay SSE2.
const LiftKernel kLiftAvx2{"avx2",         ForwardRowSse2, ColumnPairSse2, InverseRowAvx2, InverseLiftAvx2<false>,
                           InverseLiftAvx2<true>, AverageAvx2, ExpandAvx2, ExpandMeanAvx2, ExpandTwoAvx2,
                           AnyNonzeroAvx2, LimitSse2};
const KernelSet<LiftKernel> kLiftKernels{kLiftPlain, &kLiftSse2, &kLiftAvx2};
#else
const KernelSet<LiftKernel> kLiftKernels{kLiftPlain, &kLiftSse2};
#endif
#else
const KernelSet<LiftKernel> kLiftKernels{kLiftPlain, nullptr};
#endif

}  // namespace

const LiftKernel& LiftKernelFor(CodecConfig config) { return kLiftKernels.For(config); }
int LiftKernelCount() { return kLiftKernels.Count(); }
const LiftKernel& LiftKernelAt(int index) { return kLiftKernels.At(index); }

CWaveletTransform::CWaveletTransform(int width, int height, LiftRounding rounding)
    : width_(width),
      height_(height),
      rounding_(rounding),
      kernel_(LiftKernelFor(rounding == LiftRounding::Older ? CodecConfig::Older : CodecConfig::Current)),
      layout_(width, height) {
    const size_t w = static_cast<size_t>(std::max(width, 1));
    run_.resize(w + 16);
    rows_.reset(new int16_t[static_cast<size_t>(std::max(height, 1)) * w]);  // scratch: left unset
    zeroRows_.resize(static_cast<size_t>(std::max(height, 1)) / 2 + 1);
    zeroHigh_.resize(static_cast<size_t>(std::max(height, 1)));
}

// The rows go to the scratch rows, low part then high part. The older
// configuration's first update h >> 1 is the kernel's (h + 1) >> 1 less the
// low bit of h.
void CWaveletTransform::ForwardRows(const int16_t* plane, ptrdiff_t stride, int c, int d) {
    const int half = c / 2, low = (c + 1) / 2;
    for (int r = 0; r < d; ++r) {
        const int16_t* p = plane + stride * r;
        int16_t* t = rows_.get() + static_cast<size_t>(c) * r;
        kernel_.forwardRow(p, t, c, run_.data());
        if (rounding_ == LiftRounding::Older)
            t[0] = static_cast<int16_t>(t[0] - (t[low] & 1));
        if (c & 1)  // the last sample of an odd run passes through after the low part
            t[half] = p[c - 1];
    }
}

// A row whose high part is 0 (most rows of a sparse residual) only
// interpolates: its even samples are the low part, the odd ones their means.
void CWaveletTransform::InverseRows(int16_t* plane, ptrdiff_t stride, int c, int d, const int16_t* addend,
                                    const uint8_t* zeroHigh, bool zeroRowsMade) {
    const int half = c / 2, low = (c + 1) / 2;
    for (int r = 0; r < d; ++r) {
        if (zeroRowsMade && zeroHigh[r])
            continue;
        int16_t* p = plane + stride * r;
        const int16_t* high = p + low;
        const int16_t pass = p[half];
        const int16_t* add = addend ? addend + static_cast<size_t>(c) * r : nullptr;
        if (zeroHigh ? !zeroHigh[r] : kernel_.anyNonzero(high, half)) {
            if (rounding_ == LiftRounding::Older)  // the first update h >> 1: (h + 1) >> 1 less the low bit of h
                p[0] = static_cast<int16_t>(p[0] + (high[0] & 1));
            kernel_.inverseRow(p, c, add, run_.data());
        } else {
            kernel_.expand(p, p, half, add, run_.data());
        }
        if (c & 1)
            p[c - 1] = static_cast<int16_t>(add ? pass + add[c - 1] : pass);
    }
}

// Columns lift the scratch rows whole rows at a time into the plane.
void CWaveletTransform::ForwardColumns(int16_t* plane, ptrdiff_t stride, int c, int d) {
    const int half = d / 2, low = (d + 1) / 2;
    auto x = [this, c](int r) -> const int16_t* { return rows_.get() + static_cast<size_t>(c) * r; };
    auto y = [plane, stride](int r) { return plane + stride * r; };
    for (int j = 0; j < half; ++j) {
        const int16_t* a = x(2 * j);
        kernel_.columnPair(y(j), y(low + j), a, x(2 * j + 1), j + 1 < half ? x(2 * j + 2) : a,
                           j > 0 ? y(low + j - 1) : nullptr, c);
    }
    if (rounding_ == LiftRounding::Older) {  // the first update h >> 1: (h + 1) >> 1 less the low bit of h
        int16_t* l = y(0);
        const int16_t* h = y(low);
        for (int t = 0; t < c; ++t)
            l[t] = static_cast<int16_t>(l[t] - (h[t] & 1));
    }
    if (d & 1)
        std::memcpy(y(half), x(d - 1), sizeof(int16_t) * static_cast<size_t>(c));
}

// The low rows come from `low` in their first (c + 1) / 2 columns (the low
// band the coarser level made, at `out`'s stride) and from the coefficients
// beyond; the high rows from the coefficients. Into a picture of its own the
// rows go straight to their places; in place, all even rows are made first,
// in the scratch rows, so that the odd and even rows may then land anywhere
// in `out`.
bool CWaveletTransform::InverseColumns(const int16_t* low, const int16_t* coefficients, ptrdiff_t coefficientStride,
                                       int16_t* out, ptrdiff_t outStride, int c, int d, const int* firstNonzero,
                                       const uint8_t* zeroHigh, const int16_t* addend) {
    const int half = d / 2, lowRows = (d + 1) / 2;
    const int lowColumns = (c + 1) / 2;
    const ptrdiff_t lowStride = low == coefficients ? coefficientStride : outStride;
    auto high = [=](int j) { return coefficients + coefficientStride * (lowRows + j); };
    auto even = [this, c](int j) { return rows_.get() + static_cast<size_t>(c) * j; };
    const size_t rowBytes = sizeof(int16_t) * static_cast<size_t>(c);
    // Low row j, column span [from, to): x, or the step from x for those columns.
    auto lowRow = [=](int j, int from) {
        return from < lowColumns ? low + lowStride * j + from : coefficients + coefficientStride * j + from;
    };
    // Rows whose high part the row pass will not read (it is 0) get their
    // low part alone; in place every row is made whole.
    const uint8_t* skip = out != coefficients ? zeroHigh : nullptr;
    auto spans = [&](bool whole, auto step) {
        step(0, lowColumns);
        if (lowColumns < c && whole)
            step(lowColumns, c);
    };
    auto wholeRow = [&](int r) { return !skip || !skip[r]; };
    // An even row's high part is also read by the odd rows beside it.
    auto wholeEven = [&](int j) {
        return !skip || !skip[2 * j] || (j > 0 && !skip[2 * j - 1]) || !skip[2 * j + 1];
    };
    // High rows that are all 0 leave the even rows as they are and make the
    // odd rows the means of the even rows around them.
    uint8_t* zero = zeroRows_.data();
    uint8_t all = 1;
    if (firstNonzero) {
        const int* first = firstNonzero + lowRows;
        for (int j = 0; j < half; ++j) {
            zero[j] = first[j] >= c;
            all &= zero[j];
        }
    } else {
        for (int j = 0; j < half; ++j) {
            zero[j] = !kernel_.anyNonzero(high(j), c);
            all &= zero[j];
        }
    }
    const bool allZero = all != 0;
    if (allZero) {
        // Bottom up, every row is made from low rows above the rows made so far.
        auto copy = [&](int16_t* o, int j) {
            spans(true, [&](int from, int to) {
                if (lowRow(j, from) != o + from)
                    std::memcpy(o + from, lowRow(j, from), sizeof(int16_t) * (to - from));
            });
        };
        // A row whose high part is 0 is made whole at once from the low rows
        // (the row pass leaves it): the interpolation of low row j, or of the
        // means of low rows j and j + 1 (in place first where the row is j + 1).
        const int pairs = c / 2;
        auto finish = [&](int r, int j, bool mean) {
            int16_t* o = out + outStride * r;
            const int16_t* a = lowRow(j, 0);
            const int16_t* b = mean ? lowRow(j + 1, 0) : nullptr;
            if (b == o) {
                kernel_.average(o, a, b, lowColumns);
                a = o;
                b = nullptr;
            }
            const int16_t pass = b ? FloorHalfSum(a[pairs], b[pairs]) : a[pairs];
            const int16_t* add = addend ? addend + static_cast<size_t>(c) * r : nullptr;
            if (b)
                kernel_.expandMean(a, b, o, pairs, add, run_.data());
            else
                kernel_.expand(a, o, pairs, add, run_.data());
            if (c & 1)
                o[c - 1] = static_cast<int16_t>(add ? pass + add[c - 1] : pass);
        };
        auto make = [&](int r, int j, bool mean) {
            int16_t* o = out + outStride * r;
            if (skip && skip[r])
                finish(r, j, mean);
            else if (mean)
                spans(true, [&](int from, int to) { kernel_.average(o + from, lowRow(j, from), lowRow(j + 1, from), to - from); });
            else
                copy(o, j);
        };
        // Rows 2j and 2j + 1 both left by the row pass at once, unless they
        // hold low row j or j + 1 (in place, j < 2).
        auto finishTwo = [&](int j) {
            int16_t* e = out + outStride * (2 * j);
            int16_t* o = e + outStride;
            const int16_t* a = lowRow(j, 0);
            const int16_t* b = j + 1 < half ? lowRow(j + 1, 0) : a;  // the mean of a with itself is a
            if (a == e || a == o || b == e || b == o)
                return false;
            const int16_t* addEven = addend ? addend + static_cast<size_t>(c) * (2 * j) : nullptr;
            const int16_t* addOdd = addend ? addEven + c : nullptr;
            kernel_.expandTwo(a, b, e, o, pairs, addEven, addOdd, run_.data());
            if (c & 1) {
                const int16_t passEven = a[pairs], passOdd = FloorHalfSum(a[pairs], b[pairs]);
                e[c - 1] = static_cast<int16_t>(addend ? passEven + addEven[c - 1] : passEven);
                o[c - 1] = static_cast<int16_t>(addend ? passOdd + addOdd[c - 1] : passOdd);
            }
            return true;
        };
        if (d & 1)
            make(d - 1, half, false);
        for (int j = half - 1; j >= 0; --j) {
            if (skip && skip[2 * j] && skip[2 * j + 1] && finishTwo(j))
                continue;
            make(2 * j + 1, j, j + 1 < half);
            make(2 * j, j, false);
        }
        return skip != nullptr;
    }
    // The even row j made from low row j and the high rows around it.
    auto makeEven = [&](int16_t* e, int j) {
        const bool whole = wholeEven(j);
        if (j == 0 ? zero[0] : zero[j - 1] && zero[j]) {
            spans(whole, [&](int from, int to) {
                if (lowRow(j, from) != e + from)
                    std::memcpy(e + from, lowRow(j, from), sizeof(int16_t) * (to - from));
            });
        } else if (j > 0 || rounding_ == LiftRounding::Current) {
            const int16_t* h0 = high(j > 0 ? j - 1 : 0);  // (h + h + 2) >> 2 = (h + 1) >> 1 first
            const int16_t* h1 = high(j);
            spans(whole, [&](int from, int to) { kernel_.unupdate(e + from, lowRow(j, from), h0 + from, h1 + from, to - from); });
        } else {
            const int16_t* h = high(0);
            spans(whole, [&](int from, int to) {
                const int16_t* l = lowRow(0, from);
                for (int t = from; t < to; ++t)
                    e[t] = static_cast<int16_t>(l[t - from] - (h[t] >> 1));
            });
        }
    };
    auto makeOdd = [&](int16_t* o, int j, const int16_t* e, const int16_t* next) {
        const int n = wholeRow(2 * j + 1) ? c : lowColumns;
        if (!zero[j])
            kernel_.unpredict(o, high(j), e, next, n);
        else if (j + 1 < half)
            kernel_.average(o, e, next, n);
        else
            std::memcpy(o, e, sizeof(int16_t) * static_cast<size_t>(n));
    };
    if (out != coefficients) {
        // Bottom up, straight into `out`: rows 2j and 2j + 1 are written after
        // every row that needs low row 2j or 2j + 1, and low row j lies above
        // both; the high rows are the coefficients'.
        if (d & 1)
            spans(wholeRow(d - 1), [&](int from, int to) {
                std::memcpy(out + outStride * (d - 1) + from, lowRow(half, from), sizeof(int16_t) * (to - from));
            });
        for (int j = half - 1; j >= 0; --j) {
            int16_t* e = out + outStride * (2 * j);
            makeEven(e, j);
            makeOdd(e + outStride, j, e, j + 1 < half ? e + 2 * outStride : e);
        }
        return false;
    }
    for (int j = 0; j < half; ++j)
        makeEven(even(j), j);
    int16_t* pass = even(half);
    if (d & 1)
        spans(true, [&](int from, int to) { std::memcpy(pass + from, lowRow(half, from), sizeof(int16_t) * (to - from)); });
    for (int j = 0; j < half; ++j)
        makeOdd(out + outStride * (2 * j + 1), j, even(j), j + 1 < half ? even(j + 1) : even(j));
    for (int j = 0; j < half; ++j)
        std::memcpy(out + outStride * (2 * j), even(j), rowBytes);
    if (d & 1)
        std::memcpy(out + outStride * (d - 1), pass, rowBytes);
    return false;
}

// The column pass makes the high part of even row 2j from the high columns
// of low row j and high rows j - 1 and j; odd row 2j + 1 from high row j and
// the even rows around it; the last row of an odd count from low row
// (d - 1) / 2 alone.
void CWaveletTransform::ZeroHighRows(const uint32_t* highLevels, int level, int d) {
    const int half = d / 2, lowRows = (d + 1) / 2;
    const uint32_t bit = uint32_t{1} << level;
    uint8_t* zero = zeroHigh_.data();
    uint32_t above = 0;  // high row j - 1
    for (int j = 0; j < half; ++j) {
        const uint32_t h = highLevels[lowRows + j];
        zero[2 * j] = ((highLevels[j] | above | h) & bit) == 0;
        above = h;
    }
    if (d & 1)
        zero[d - 1] = (highLevels[half] & bit) == 0;
    // Odd row 2j + 1 reads what even rows 2j and 2j + 2 read.
    for (int j = 0; j < half; ++j)
        zero[2 * j + 1] = zero[2 * j] && (2 * j + 2 >= d || zero[2 * j + 2]);
}

void CWaveletTransform::ForwardPlane(int16_t* plane, ptrdiff_t stride) {
    int c = width_, d = height_;
    while (c > 3 && d > 3) {
        ForwardRows(plane, stride, c, d);
        ForwardColumns(plane, stride, c, d);
        c = (c + 1) / 2;
        d = (d + 1) / 2;
    }
}

void CWaveletTransform::InversePlane(const int16_t* coefficients, ptrdiff_t coefficientStride, int16_t* out,
                                     ptrdiff_t outStride, const int* firstNonzero, const int16_t* addend,
                                     const uint32_t* highLevels) {
    if (layout_.Levels() == 0) {
        for (int y = 0; y < height_; ++y) {
            int16_t* row = out + outStride * y;
            if (out != coefficients)
                std::memcpy(row, coefficients + coefficientStride * y, sizeof(int16_t) * static_cast<size_t>(width_));
            if (addend)
                AddRow(row, addend + static_cast<size_t>(width_) * y, width_);
        }
        return;
    }
    for (int i = 0; i < layout_.Levels(); ++i) {
        const SubbandLevel& level = layout_.Level(i);
        const int c = level.lowWidth + level.highWidth;
        const int d = level.lowHeight + level.highHeight;
        if (highLevels)
            ZeroHighRows(highLevels, i, d);
        const int16_t* add = i + 1 == layout_.Levels() ? addend : nullptr;
        const uint8_t* zeroHigh = highLevels ? zeroHigh_.data() : nullptr;
        const bool zeroRowsMade = InverseColumns(i == 0 ? coefficients : out, coefficients, coefficientStride, out,
                                                 outStride, c, d, firstNonzero, zeroHigh, add);
        InverseRows(out, outStride, c, d, add, zeroHigh, zeroRowsMade);
    }
}

template <typename Step>
int CWaveletTransform::Interleaved(int16_t* buffer, Step step) {
    if (!buffer)
        return -1;
    const size_t pixels = static_cast<size_t>(width_) * height_;
    std::vector<int16_t> plane(pixels);
    for (int k = 0; k < 3; ++k) {
        for (size_t i = 0; i < pixels; ++i)
            plane[i] = buffer[3 * i + k];
        step(plane.data());
        for (size_t i = 0; i < pixels; ++i)
            buffer[3 * i + k] = plane[i];
    }
    return 0;
}

int CWaveletTransform::Forward(int16_t* buffer) {
    return Interleaved(buffer, [this](int16_t* p) { ForwardPlane(p, width_); });
}

int CWaveletTransform::Inverse(int16_t* buffer) {
    return Interleaved(buffer, [this](int16_t* p) { InversePlane(p, width_); });
}

const SubbandLevel* DampedLevel(const CSubbandLayout& layout, int flag) {
    return flag > 0 && flag <= layout.Levels() ? &layout.Level(layout.Levels() - flag) : nullptr;
}

void DampChroma(int16_t* const planes[3], const int widths[3], const int heights[3], const int flags[3]) {
    for (int p = 0; p < 3; ++p) {
        if (flags[p] <= 0 || !planes[p])
            continue;
        const CSubbandLayout layout(widths[p], heights[p]);
        const SubbandLevel* damped = DampedLevel(layout, flags[p]);
        if (!damped)
            continue;
        const SubbandLevel& level = *damped;
        const int width = widths[p];
        int16_t* plane = planes[p];
        for (int r = 0; r < level.lowHeight; ++r)
            std::fill(plane + static_cast<size_t>(r) * width + level.lowWidth, plane + static_cast<size_t>(r + 1) * width,
                      int16_t{0});
        int16_t* row = plane + static_cast<size_t>(level.lowHeight) * width;
        for (int x = 0; x < width; ++x)
            row[x] = DampedSample(row[x]);
    }
}

}  // namespace lmvideo
