#include "codec/ColourConversion.h"

#include "codec/CodecTypes.h"
#include "codec/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if LM_HAVE_AVX2
#include <immintrin.h>
#endif

namespace lmvideo {

namespace {

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The inverse form's chroma factors (14 fraction bits).
constexpr int kCr0 = 22970, kCb1 = -5638, kCr1 = -11700, kCb2 = 29032;

// The three output bytes of one YCbCr sample in the plain inverse form.
inline void InversePixel(int y, int cb, int cr, uint8_t* c) {
    c[0] = Clamp255(y + ((kCr0 * cr) >> 14));
    c[1] = Clamp255(y + ((kCb1 * cb + kCr1 * cr) >> 14));
    c[2] = Clamp255(y + ((kCb2 * cb) >> 14));
}

inline void InverseOffsetPixel(int y, int cb, int cr, uint8_t* c) {
    InversePixel(static_cast<int16_t>(y - 64), (cb - 32) >> 1, (cr - 32) >> 1, c);
}

inline void Store565(const uint8_t* c, uint8_t* out) {
    const unsigned v = (c[0] >> 3) | ((c[1] >> 2) << 5) | ((c[2] >> 3) << 11);
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

namespace {

// The plain forward loops take 64 pixels a step: their 192 bytes are first
// sorted by channel, and the rows are then worked in 16-bit arithmetic over
// the three runs, which compilers turn into packed operations on their own.
constexpr size_t kRunPixels = 64, kRunBytes = 3 * kRunPixels;

// A riffle of the run's bytes in k parts (k the count of J), dealt in turn:
// byte i goes to k * i mod 191, the last byte stays.
template <size_t... J>
inline void Riffle(const uint8_t* __restrict in, uint8_t* __restrict out, std::index_sequence<J...>) {
    constexpr size_t kWays = sizeof...(J), kPart = kRunBytes / kWays;
    LM_VECTORISE(16)
    for (size_t i = 0; i < kPart; ++i)
        ((out[kWays * i + J] = in[kPart * J + i]), ...);
}

// Byte 3p + c of a run to channels[64c + p]: riffles that multiply the
// places by 4 * 4 * 4 = 64, the inverse of 3 mod 191.
inline void SortChannels(const uint8_t* in, uint8_t* channels) {
    alignas(16) uint8_t a[kRunBytes], b[kRunBytes];
    constexpr std::make_index_sequence<4> kFour{};
    Riffle(in, a, kFour);
    Riffle(a, b, kFour);
    Riffle(b, channels, kFour);
}

// Whether a row (k0 c0 + k1 c1 + k2 c2) >> Shift can be worked in 16 bits as
// Row does below.
constexpr bool FitsSixteenBits(int k0, int k1, int k2) {
    const int l = (k0 & 255) + (k1 & 255) + (k2 & 255);
    const int h[3] = {k0 >> 8, k1 >> 8, k2 >> 8};
    int most = 255, least = 0;  // H + (L >> 8) over every pixel
    for (int v : h)
        (v > 0 ? most : least) += 255 * v;
    return l <= 257 && most <= 32767 && least >= -32768;
}

// (k0 c0 + k1 c1 + k2 c2) >> Shift of bytes c, exactly, in 16-bit steps: each
// k is split as 256 h + l with 0 <= l < 256, so that the sum is 256 H + L
// with H the sum of h c (within 16 bits signed) and L that of l c (within 16
// bits unsigned), and its floor over 2^Shift that of (H + (L >> 8)) over
// 2^(Shift - 8).
template <int Shift>
inline int16_t RowOfParts(uint16_t high, uint16_t low) {
    return static_cast<int16_t>(static_cast<int16_t>(static_cast<uint16_t>(high + (low >> 8))) >> (Shift - 8));
}

template <int K0, int K1, int K2>
inline uint16_t HighPart(uint16_t c0, uint16_t c1, uint16_t c2) {
    static_assert(FitsSixteenBits(K0, K1, K2));
    return static_cast<uint16_t>((K0 >> 8) * c0 + (K1 >> 8) * c1 + (K2 >> 8) * c2);
}

template <int K0, int K1, int K2>
inline uint16_t LowPart(uint16_t c0, uint16_t c1, uint16_t c2) {
    return static_cast<uint16_t>((K0 & 255) * c0 + (K1 & 255) * c1 + (K2 & 255) * c2);
}

template <int K0, int K1, int K2, int Shift>
inline int16_t Row(uint16_t c0, uint16_t c1, uint16_t c2) {
    static_assert(Shift >= 8);
    return RowOfParts<Shift>(HighPart<K0, K1, K2>(c0, c1, c2), LowPart<K0, K1, K2>(c0, c1, c2));
}

// The forms: plain rows; the packed form's rows; the offset form (plain rows,
// Y + 64, chroma at 14 bits plus 32). Luma bytes are the packed row's, as y
// or (offset form) min(y + 64, 255).
enum class Form { Plain, Packed, Offset };

// The rows of one run's n pixels, from its channels sorted. Restrict
// pointers spare a compiler's checks that the outputs overlap.
template <Form F, bool WithPlanes, bool WithLuma, bool LumaOffset>
inline void RunRows(const uint8_t* __restrict channels, int16_t* __restrict y, int16_t* __restrict cb,
                    int16_t* __restrict cr, uint8_t* __restrict l, size_t n) {
    constexpr int kChromaShift = F == Form::Offset ? 14 : 15;
    constexpr int kYOffset = F == Form::Offset ? 64 : 0, kChromaOffset = F == Form::Offset ? 32 : 0;
    LM_VECTORISE(16)
    for (size_t i = 0; i < n; ++i) {
        const uint16_t c0 = channels[i], c1 = channels[kRunPixels + i], c2 = channels[2 * kRunPixels + i];
        // The plain Y row's parts are the packed row's, with c0 + c1
        // more in the low part.
        const uint16_t high = HighPart<9797, 19234, 3735>(c0, c1, c2), low = LowPart<9797, 19234, 3735>(c0, c1, c2);
        static_assert(9798 >> 8 == 9797 >> 8 && (9798 & 255) == (9797 & 255) + 1 && 19235 >> 8 == 19234 >> 8 &&
                      (19235 & 255) == (19234 & 255) + 1);
        const int16_t packed = RowOfParts<15>(high, low);
        if (WithPlanes) {
            if (F == Form::Packed) {
                y[i] = packed;
                cb[i] = Row<-5527, -10856, 16384, 15>(c0, c1, c2);
                cr[i] = Row<16384, -13719, -2664, 15>(c0, c1, c2);
            } else {
                y[i] = static_cast<int16_t>(RowOfParts<15>(high, static_cast<uint16_t>(low + c0 + c1)) + kYOffset);
                cb[i] = static_cast<int16_t>(Row<-5527, -10857, 16384, kChromaShift>(c0, c1, c2) + kChromaOffset);
                cr[i] = static_cast<int16_t>(Row<16384, -13719, -2665, kChromaShift>(c0, c1, c2) + kChromaOffset);
            }
        }
        if (WithLuma)
            l[i] = static_cast<uint8_t>(LumaOffset ? std::min<int16_t>(packed + 64, 255) : packed);
    }
}

template <Form F, bool WithPlanes, bool WithLuma, bool LumaOffset = F == Form::Offset>
void ForwardPlain(int16_t* const out[3], uint8_t* luma, const uint8_t* in, size_t pixels) {
    alignas(16) uint8_t channels[kRunBytes];
    auto rows = [&](size_t start, size_t n) {
        RunRows<F, WithPlanes, WithLuma, LumaOffset>(channels, WithPlanes ? out[0] + start : nullptr,
                                                     WithPlanes ? out[1] + start : nullptr,
                                                     WithPlanes ? out[2] + start : nullptr,
                                                     WithLuma ? luma + start : nullptr, n);
    };
    // Whole runs with their count known; a shorter last run padded.
    size_t start = 0;
    for (; start + kRunPixels <= pixels; start += kRunPixels, in += kRunBytes) {
        SortChannels(in, channels);
        rows(start, kRunPixels);
    }
    if (start < pixels) {
        const size_t n = pixels - start;
        alignas(16) uint8_t padded[kRunBytes] = {};
        std::memcpy(padded, in, 3 * n);
        SortChannels(padded, channels);
        rows(start, n);
    }
}

}  // namespace

void ConvertRgbToYCbCrPlain(int16_t* const out[3], const uint8_t* in, size_t pixels) {
    ForwardPlain<Form::Plain, true, false>(out, nullptr, in, pixels);
}

void ConvertRgbToYCbCrPacked(int16_t* const out[3], const uint8_t* in, size_t pixels) {
    ForwardPlain<Form::Packed, true, false>(out, nullptr, in, pixels);
}

void ConvertRgbToYCbCrOffset(int16_t* const out[3], const uint8_t* in, size_t pixels) {
    ForwardPlain<Form::Offset, true, false>(out, nullptr, in, pixels);
}

void ExtractLuma(uint8_t* out, const uint8_t* in, size_t pixels) {
    ForwardPlain<Form::Packed, false, true>(nullptr, out, in, pixels);
}

void ExtractLumaOffset(uint8_t* out, const uint8_t* in, size_t pixels) {
    ForwardPlain<Form::Offset, false, true>(nullptr, out, in, pixels);
}

namespace {

// Three runs a, b, c of elements of Bits bits (8 or 16), two to a lane of
// twice the width, into three runs of lanes to be read in turn: (a0 b0),
// (c0 a1), (b1 c1) for each lane's pair.
template <int Bits>
inline void Riffle3(uint32_t& a, uint32_t& b, uint32_t& c) {
    static_assert(Bits == 8 || Bits == 16);
    constexpr uint32_t kLow = Bits == 8 ? 0x00FF00FFu : 0x0000FFFFu;
    const uint32_t na = (a & kLow) | ((b << Bits) & ~kLow);
    const uint32_t nb = (c & kLow) | (a & ~kLow);
    c = ((b >> Bits) & kLow) | (c & ~kLow);
    a = na;
    b = nb;
}

// (v * k) >> 14 for -8192 <= v < 8192 as the high half of (4v * k), in 16
// bits; the same for a sum of two products.
template <int K>
inline int16_t NarrowProduct(int16_t v) {
    return static_cast<int16_t>((static_cast<int32_t>(static_cast<int16_t>(v * 4)) * K) >> 16);
}

template <int K0, int K1>
inline int16_t NarrowProducts(int16_t v0, int16_t v1) {
    return static_cast<int16_t>((K0 * static_cast<int16_t>(v0 * 4) + K1 * static_cast<int16_t>(v1 * 4)) >> 16);
}

// a + b clamped to 16 bits: the clamp to 0...255 that follows is that of a + b.
inline int16_t SaturatingSum(int16_t a, int16_t b) { return static_cast<int16_t>(std::clamp(a + b, -32768, 32767)); }

// The plain inverse loops take runs of up to 512 pixels, worked in 16-bit
// arithmetic, which holds while the chroma samples (the offset form's
// brought to the plain form's range) lie within -8192...8191, as decoded
// pictures' do (luma is added with saturation); a run with a sample outside
// is worked again in full. The run's three channels are then laid out four
// pixels at a time, as 32-bit words of bytes paired and pairs paired.
static_assert(std::endian::native == std::endian::little);
template <bool Offset>
void InversePlain(const int16_t* const in[3], uint8_t* out, size_t pixels) {
    constexpr size_t kRun = 512;
    alignas(16) uint8_t channels[3][kRun];
    for (size_t start = 0; start < pixels; start += kRun, out += 3 * kRun) {
        const size_t n = std::min(kRun, pixels - start);
        const int16_t *y = in[0] + start, *cb = in[1] + start, *cr = in[2] + start;
        uint16_t spread = 0;
        LM_VECTORISE(16)
        for (size_t i = 0; i < n; ++i) {
            const auto l = static_cast<int16_t>(Offset ? y[i] - 64 : y[i]);
            const auto b = static_cast<int16_t>(Offset ? (cb[i] >> 1) - 16 : cb[i]);
            const auto r = static_cast<int16_t>(Offset ? (cr[i] >> 1) - 16 : cr[i]);
            spread |= static_cast<uint16_t>(static_cast<uint16_t>(b + 0x2000) | static_cast<uint16_t>(r + 0x2000));
            channels[0][i] = Clamp255(SaturatingSum(l, NarrowProduct<kCr0>(r)));
            channels[1][i] = Clamp255(SaturatingSum(l, NarrowProducts<kCb1, kCr1>(b, r)));
            channels[2][i] = Clamp255(SaturatingSum(l, NarrowProduct<kCb2>(b)));
        }
        if (spread & 0xC000)  // worked again in full
            for (size_t i = 0; i < n; ++i) {
                uint8_t c[3];
                (Offset ? InverseOffsetPixel : InversePixel)(y[i], cb[i], cr[i], c);
                for (int k = 0; k < 3; ++k)
                    channels[k][i] = c[k];
            }
        const size_t whole = n & ~size_t{3};
        LM_VECTORISE(8)
        for (size_t j = 0; j < whole; j += 4) {
            uint32_t a, b, c;
            std::memcpy(&a, channels[0] + j, 4);
            std::memcpy(&b, channels[1] + j, 4);
            std::memcpy(&c, channels[2] + j, 4);
            Riffle3<8>(a, b, c);
            Riffle3<16>(a, b, c);
            std::memcpy(out + 3 * j, &a, 4);
            std::memcpy(out + 3 * j + 4, &b, 4);
            std::memcpy(out + 3 * j + 8, &c, 4);
        }
        for (size_t i = whole; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                out[3 * i + k] = channels[k][i];
    }
}

}  // namespace

void ConvertYCbCrToRgb(const int16_t* const in[3], uint8_t* out, size_t pixels) { InversePlain<false>(in, out, pixels); }

void ConvertYCbCrOffsetToRgb(const int16_t* const in[3], uint8_t* out, size_t pixels) {
    InversePlain<true>(in, out, pixels);
}

void ConvertYCbCrToRgb565(const int16_t* const in[3], uint8_t* out, size_t pixels) {
    const int16_t *y = in[0], *cb = in[1], *cr = in[2];
    uint8_t c[3];
    for (size_t i = 0; i < pixels; ++i, out += 2) {
        InversePixel(y[i], cb[i], cr[i], c);
        Store565(c, out);
    }
}

void ConvertYCbCrOffsetToRgb565(const int16_t* const in[3], uint8_t* out, size_t pixels) {
    const int16_t *y = in[0], *cb = in[1], *cr = in[2];
    uint8_t c[3];
    for (size_t i = 0; i < pixels; ++i, out += 2) {
        InverseOffsetPixel(y[i], cb[i], cr[i], c);
        Store565(c, out);
    }
}

#if defined(__SSE2__)

namespace {

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// 16 pixels of three bytes into three registers of 16 bytes each: four
// perfect shuffles of the 48 bytes (byte i goes to 2i mod 47) take byte
// 3p + c to 16c + p.
inline void Deinterleave(const uint8_t* in, __m128i& c0, __m128i& c1, __m128i& c2) {
    __m128i a = Load(in), b = Load(in + 16), c = Load(in + 32);
    for (int stage = 0; stage < 4; ++stage) {
        const __m128i na = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
        const __m128i nb = _mm_unpackhi_epi8(a, _mm_unpacklo_epi64(c, c));
        const __m128i nc = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
        a = na;
        b = nb;
        c = nc;
    }
    c0 = a;
    c1 = b;
    c2 = c;
}

// One step of the way back, as the plain Riffle3 over 64-bit lanes (8 or
// 16 bits), with one mask.
template <int Bits>
inline void Riffle3(__m128i& a, __m128i& b, __m128i& c) {
    static_assert(Bits == 8 || Bits == 16);
    const __m128i low = Bits == 8 ? _mm_set1_epi16(0x00FF) : _mm_set1_epi32(0xFFFF);
    const __m128i up = Bits == 8 ? _mm_slli_epi16(b, 8) : _mm_slli_epi32(b, 16);
    const __m128i down = Bits == 8 ? _mm_srli_epi16(b, 8) : _mm_srli_epi32(b, 16);
    const __m128i al = _mm_and_si128(a, low), cl = _mm_and_si128(c, low);
    b = _mm_or_si128(cl, _mm_xor_si128(a, al));
    c = _mm_or_si128(down, _mm_xor_si128(c, cl));
    a = _mm_or_si128(al, up);
}

// The way back: bytes paired into words, words into double words (e, f, g:
// double words 3k, 3k + 1, 3k + 2 of the 48 bytes), and those dealt in turn
// by two rounds of two-register shuffles.
inline void Interleave(__m128i a, __m128i b, __m128i c, uint8_t* out) {
    Riffle3<8>(a, b, c);
    Riffle3<16>(a, b, c);
    const __m128 e = _mm_castsi128_ps(a), f = _mm_castsi128_ps(b), g = _mm_castsi128_ps(c);
    const __m128 ef = _mm_shuffle_ps(e, f, _MM_SHUFFLE(2, 0, 2, 0));  // e0 e2 f0 f2
    const __m128 ge = _mm_shuffle_ps(g, e, _MM_SHUFFLE(3, 1, 2, 0));  // g0 g2 e1 e3
    const __m128 fg = _mm_shuffle_ps(f, g, _MM_SHUFFLE(3, 1, 3, 1));  // f1 f3 g1 g3
    Store(out, _mm_castps_si128(_mm_shuffle_ps(ef, ge, _MM_SHUFFLE(2, 0, 2, 0))));
    Store(out + 16, _mm_castps_si128(_mm_shuffle_ps(fg, ef, _MM_SHUFFLE(3, 1, 2, 0))));
    Store(out + 32, _mm_castps_si128(_mm_shuffle_ps(ge, fg, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Eight pixels of one half of the 16: c0 and c2 as 16-bit values, and the
// pairs (c0, c1) and (c1, c2) in 32-bit lanes, four pixels to a register,
// for exact 32-bit dot products.
struct EightPixels {
    __m128i w0, w2, p01[2], p12[2];
};

inline EightPixels Spread(__m128i c0, __m128i c1, __m128i c2, bool high) {
    const __m128i zero = _mm_setzero_si128();
    EightPixels p;
    p.w0 = high ? _mm_unpackhi_epi8(c0, zero) : _mm_unpacklo_epi8(c0, zero);
    const __m128i w1 = high ? _mm_unpackhi_epi8(c1, zero) : _mm_unpacklo_epi8(c1, zero);
    p.w2 = high ? _mm_unpackhi_epi8(c2, zero) : _mm_unpacklo_epi8(c2, zero);
    p.p01[0] = _mm_unpacklo_epi16(p.w0, w1);
    p.p01[1] = _mm_unpackhi_epi16(p.w0, w1);
    p.p12[0] = _mm_unpacklo_epi16(w1, p.w2);
    p.p12[1] = _mm_unpackhi_epi16(w1, p.w2);
    return p;
}

inline __m128i Pair(int16_t a, int16_t b) {
    return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(a) | uint32_t{static_cast<uint16_t>(b)} << 16));
}

// Two registers of 32-bit sums >> Shift as eight 16-bit values (they fit).
template <int Shift>
inline __m128i Narrow(__m128i low, __m128i high) {
    return _mm_packs_epi32(_mm_srai_epi32(low, Shift), _mm_srai_epi32(high, Shift));
}

// The packed form (offset form: the plain rows, chroma at 14 bits) and the
// packed row's luma bytes, 16 pixels a step. The 16384 of each chroma row
// is the channel itself added after a shift by 14 (floor(floor(x / 2^14) / 2)
// = floor(x / 2^15) for the packed form's 15 bits), so that a chroma sample
// takes one pair's products.
template <bool Offset, bool WithPlanes, bool WithLuma, bool LumaOffset = Offset>
void ForwardSse2(int16_t* const out[3], uint8_t* luma, const uint8_t* in, size_t pixels) {
    static_assert(LumaOffset || !Offset);
    const __m128i kY01 = Offset ? Pair(9798, 19235) : Pair(9797, 19234), kY2 = Pair(0, 3735);
    const __m128i kLuma01 = Pair(9797, 19234);
    const __m128i kB01 = Offset ? Pair(-5527, -10857) : Pair(-5527, -10856);
    const __m128i kR12 = Offset ? Pair(-13719, -2665) : Pair(-13719, -2664);
    int16_t* y = WithPlanes ? out[0] : nullptr;
    int16_t* cb = WithPlanes ? out[1] : nullptr;
    int16_t* cr = WithPlanes ? out[2] : nullptr;
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16, in += 48) {
        __m128i c0, c1, c2;
        Deinterleave(in, c0, c1, c2);
        __m128i lumaWords[2];
        for (int half = 0; half < 2; ++half) {
            const EightPixels p = Spread(c0, c1, c2, half == 1);
            const size_t at = i + 8 * static_cast<size_t>(half);
            // The products of c2 in Y, shared by the packed row's luma.
            const __m128i z0 = _mm_madd_epi16(p.p12[0], kY2), z1 = _mm_madd_epi16(p.p12[1], kY2);
            const __m128i yv = Narrow<15>(_mm_add_epi32(_mm_madd_epi16(p.p01[0], kY01), z0),
                                          _mm_add_epi32(_mm_madd_epi16(p.p01[1], kY01), z1));
            if (WithPlanes) {
                const __m128i b =
                    _mm_add_epi16(Narrow<14>(_mm_madd_epi16(p.p01[0], kB01), _mm_madd_epi16(p.p01[1], kB01)), p.w2);
                const __m128i r =
                    _mm_add_epi16(Narrow<14>(_mm_madd_epi16(p.p12[0], kR12), _mm_madd_epi16(p.p12[1], kR12)), p.w0);
                if (Offset) {
                    Store(y + at, _mm_add_epi16(yv, _mm_set1_epi16(64)));
                    Store(cb + at, _mm_add_epi16(b, _mm_set1_epi16(32)));
                    Store(cr + at, _mm_add_epi16(r, _mm_set1_epi16(32)));
                } else {
                    Store(y + at, yv);
                    Store(cb + at, _mm_srai_epi16(b, 1));
                    Store(cr + at, _mm_srai_epi16(r, 1));
                }
            }
            if (WithLuma && LumaOffset) {  // y + 64 saturates at 255 exactly from y = 192 on
                const __m128i packed = Offset ? Narrow<15>(_mm_add_epi32(_mm_madd_epi16(p.p01[0], kLuma01), z0),
                                                           _mm_add_epi32(_mm_madd_epi16(p.p01[1], kLuma01), z1))
                                              : yv;
                lumaWords[half] = _mm_add_epi16(packed, _mm_set1_epi16(64));
            } else if (WithLuma) {
                lumaWords[half] = yv;
            }
        }
        if (WithLuma)
            Store(luma + i, _mm_packus_epi16(lumaWords[0], lumaWords[1]));
    }
    int16_t* const rest[3] = {y ? y + i : nullptr, cb ? cb + i : nullptr, cr ? cr + i : nullptr};
    ForwardPlain<Offset ? Form::Offset : Form::Packed, WithPlanes, WithLuma, LumaOffset>(rest, luma ? luma + i : nullptr,
                                                                                          in, pixels - i);
}

template <bool Offset>
void PlanesSse2(int16_t* const out[3], const uint8_t* in, size_t pixels) {
    ForwardSse2<Offset, true, false>(out, nullptr, in, pixels);
}

template <bool Offset>
void LumaSse2(uint8_t* out, const uint8_t* in, size_t pixels) {
    ForwardSse2<Offset, false, true>(nullptr, out, in, pixels);
}

// (v * k) >> 14 of eight 16-bit samples, in 32-bit lanes: low and high halves.
inline void ScaledProduct(__m128i v, __m128i k, __m128i& low, __m128i& high) {
    const __m128i lo = _mm_mullo_epi16(v, k), hi = _mm_mulhi_epi16(v, k);
    low = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 14);
    high = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 14);
}

// y + the two halves, clamped to 0...32767 or -32768 by the saturating pack.
inline __m128i AddWide(__m128i y, __m128i low, __m128i high) {
    const __m128i sign = _mm_srai_epi16(y, 15);
    return _mm_packs_epi32(_mm_add_epi32(_mm_unpacklo_epi16(y, sign), low), _mm_add_epi32(_mm_unpackhi_epi16(y, sign), high));
}

// Eight pixels' samples; the offset form's brought to the plain form's
// range: Y - 64 wraps as a 16-bit value, (c - 32) >> 1 = (c >> 1) - 16.
template <bool Offset>
inline void LoadEight(const int16_t* yp, const int16_t* cbp, const int16_t* crp, __m128i& y, __m128i& cb, __m128i& cr) {
    y = Load(yp);
    cb = Load(cbp);
    cr = Load(crp);
    if (Offset) {
        const __m128i sixteen = _mm_set1_epi16(16);
        y = _mm_sub_epi16(y, _mm_set1_epi16(64));
        cb = _mm_sub_epi16(_mm_srai_epi16(cb, 1), sixteen);
        cr = _mm_sub_epi16(_mm_srai_epi16(cr, 1), sixteen);
    }
}

// The three output channels of eight pixels, as 16-bit values to be packed
// to bytes with saturation.
template <bool Offset>
inline void InverseEight(const int16_t* yp, const int16_t* cbp, const int16_t* crp, __m128i& o0, __m128i& o1, __m128i& o2) {
    const __m128i cr0 = _mm_set1_epi16(kCr0), cb2 = _mm_set1_epi16(kCb2);
    const __m128i cbCr1 = Pair(kCb1, kCr1);
    __m128i y, cb, cr;
    LoadEight<Offset>(yp, cbp, crp, y, cb, cr);
    __m128i low, high;
    ScaledProduct(cr, cr0, low, high);
    o0 = AddWide(y, low, high);
    low = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(cb, cr), cbCr1), 14);
    high = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(cb, cr), cbCr1), 14);
    o1 = AddWide(y, low, high);
    ScaledProduct(cb, cb2, low, high);
    o2 = AddWide(y, low, high);
}

// The chroma biases of the narrow path's range tests (offset and plain form).
constexpr int16_t kOffsetBias = 16352, kPlainBias = 8192;

// The chroma c of eight pixels (the offset form's brought to the plain
// form's range) for the narrow path, which holds for c within -8192...8191:
// offset form v = 2c + 16384 (within 0...32766), and flags whose word sign
// bits are clear in range; plain form v = 4c, and flags whose bits 15 and 14
// are clear in range.
template <bool Offset>
inline __m128i NarrowChroma(const int16_t* p, __m128i& v) {
    const __m128i c = Load(p);
    if (Offset) {  // (c >> 1) - 16 within range <=> c + 16352 within 0...32767
        const __m128i t = _mm_add_epi16(c, _mm_set1_epi16(kOffsetBias));
        v = _mm_and_si128(t, _mm_set1_epi16(-2));
        return t;
    }
    v = _mm_slli_epi16(c, 2);
    return _mm_add_epi16(c, _mm_set1_epi16(kPlainBias));
}

// Eight pixels of chroma within range, each product exact in 16 bits:
// (k c) >> 14 is the high half of k v (offset form: the unsigned one of 2k v,
// less k / 2), and c1's sum (k1 cb + k2 cr) >> 14 that of (k1 vb + k2 vr)
// >> 16 (offset form: >> 15, plus (k1 + k2) / -2). y is added with
// saturation, which keeps every clamped byte.
template <bool Offset>
inline void InverseEightNarrow(const int16_t* yp, __m128i vb, __m128i vr, __m128i& o0, __m128i& o1, __m128i& o2) {
    static_assert(kCr0 % 2 == 0 && kCb2 % 2 == 0 && (kCb1 + kCr1) % 2 == 0);
    __m128i y = Load(yp), p0, p1, p2;
    const __m128i k1 = Pair(kCb1, kCr1);
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(vb, vr), k1);
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(vb, vr), k1);
    if (Offset) {
        y = _mm_sub_epi16(y, _mm_set1_epi16(64));
        p0 = _mm_sub_epi16(_mm_mulhi_epu16(vr, _mm_set1_epi16(static_cast<int16_t>(2 * kCr0))), _mm_set1_epi16(kCr0 / 2));
        p2 = _mm_sub_epi16(_mm_mulhi_epu16(vb, _mm_set1_epi16(static_cast<int16_t>(2 * kCb2))), _mm_set1_epi16(kCb2 / 2));
        p1 = _mm_sub_epi16(Narrow<15>(low, high), _mm_set1_epi16((kCb1 + kCr1) / 2));
    } else {
        p0 = _mm_mulhi_epi16(vr, _mm_set1_epi16(kCr0));
        p2 = _mm_mulhi_epi16(vb, _mm_set1_epi16(kCb2));
        p1 = Narrow<16>(low, high);
    }
    o0 = _mm_adds_epi16(y, p0);
    o1 = _mm_adds_epi16(y, p1);
    o2 = _mm_adds_epi16(y, p2);
}

// Sixteen pixels in 32 bits, kept apart from the narrow loop's registers.
template <bool Offset>
[[gnu::noinline]] void InverseSixteenWide(const int16_t* y, const int16_t* cb, const int16_t* cr, uint8_t* out) {
    __m128i a0, a1, a2, b0, b1, b2;
    InverseEight<Offset>(y, cb, cr, a0, a1, a2);
    InverseEight<Offset>(y + 8, cb + 8, cr + 8, b0, b1, b2);
    Interleave(_mm_packus_epi16(a0, b0), _mm_packus_epi16(a1, b1), _mm_packus_epi16(a2, b2), out);
}

// Sixteen pixels a step, straight from the planes, written back interleaved;
// a step with chroma out of range leaves the narrow loop for one wide step.
template <bool Offset>
void InverseSse2(const int16_t* const in[3], uint8_t* out, size_t pixels) {
    const int16_t *y = in[0], *cb = in[1], *cr = in[2];
    size_t i = 0;
    while (i + 16 <= pixels) {
        for (; i + 16 <= pixels; i += 16, out += 48) {
            __m128i vb[2], vr[2];
            const __m128i flags0 = _mm_or_si128(NarrowChroma<Offset>(cb + i, vb[0]), NarrowChroma<Offset>(cr + i, vr[0]));
            const __m128i flags1 =
                _mm_or_si128(NarrowChroma<Offset>(cb + i + 8, vb[1]), NarrowChroma<Offset>(cr + i + 8, vr[1]));
            __m128i flags = _mm_or_si128(flags0, flags1);
            if (!Offset)  // bit 14 to bit 15
                flags = _mm_or_si128(flags, _mm_add_epi16(flags, flags));
            if (_mm_movemask_epi8(flags) & 0xAAAA)
                break;
            __m128i a0, a1, a2, b0, b1, b2;
            InverseEightNarrow<Offset>(y + i, vb[0], vr[0], a0, a1, a2);
            InverseEightNarrow<Offset>(y + i + 8, vb[1], vr[1], b0, b1, b2);
            Interleave(_mm_packus_epi16(a0, b0), _mm_packus_epi16(a1, b1), _mm_packus_epi16(a2, b2), out);
        }
        if (i + 16 <= pixels) {
            InverseSixteenWide<Offset>(y + i, cb + i, cr + i, out);
            i += 16;
            out += 48;
        }
    }
    const int16_t* const rest[3] = {y + i, cb + i, cr + i};
    (Offset ? ConvertYCbCrOffsetToRgb : ConvertYCbCrToRgb)(rest, out, pixels - i);
}

}  // namespace

#endif

#if LM_HAVE_AVX2

namespace {

// The byte shuffles of the way back to three-byte pixels, per 128-bit lane
// of 16 pixels: output bytes 16k + p (blocks k = 0, 1, 2) take channel
// (k + p) mod 3. A channel's bytes are first placed where some block takes
// them (position p holds its pixel of block k = (c - p) mod 3); the blocks
// are then blends of the three, two masks picking positions p = 1 and 2
// mod 3.
struct LaneBytes {
    alignas(16) int8_t b[16];
};

constexpr LaneBytes ChannelPlaces(int c) {
    LaneBytes m{};
    for (int p = 0; p < 16; ++p)
        m.b[p] = static_cast<int8_t>((16 * ((c - p + 18) % 3) + p) / 3);
    return m;
}

constexpr LaneBytes EveryThird(int from) {
    LaneBytes m{};
    for (int p = 0; p < 16; ++p)
        m.b[p] = static_cast<int8_t>(p % 3 == from ? -128 : 0);
    return m;
}

constexpr LaneBytes kChannelPlaces[3] = {ChannelPlaces(0), ChannelPlaces(1), ChannelPlaces(2)};
constexpr LaneBytes kEveryThird[2] = {EveryThird(1), EveryThird(2)};

}  // namespace

LM_AVX2_BEGIN
namespace {

inline __m256i Load256(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

inline __m256i BothLanes(const LaneBytes& m) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m.b)));
}

// NarrowChroma for 16 pixels.
template <bool Offset>
inline __m256i NarrowChroma(const int16_t* p, __m256i& v) {
    const __m256i c = Load256(p);
    if (Offset) {
        const __m256i t = _mm256_add_epi16(c, _mm256_set1_epi16(kOffsetBias));
        v = _mm256_and_si256(t, _mm256_set1_epi16(-2));
        return t;
    }
    v = _mm256_slli_epi16(c, 2);
    return _mm256_add_epi16(c, _mm256_set1_epi16(kPlainBias));
}

// InverseEightNarrow for 16 pixels: every step works within 128-bit lanes,
// which keeps the pixels in order.
template <bool Offset>
inline void InverseSixteenNarrow(const int16_t* yp, __m256i vb, __m256i vr, __m256i& o0, __m256i& o1, __m256i& o2) {
    __m256i y = Load256(yp), p0, p1, p2;
    const __m256i k1 = _mm256_broadcastd_epi32(Pair(kCb1, kCr1));
    const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi16(vb, vr), k1);
    const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi16(vb, vr), k1);
    if (Offset) {
        y = _mm256_sub_epi16(y, _mm256_set1_epi16(64));
        p0 = _mm256_sub_epi16(_mm256_mulhi_epu16(vr, _mm256_set1_epi16(static_cast<int16_t>(2 * kCr0))),
                              _mm256_set1_epi16(kCr0 / 2));
        p2 = _mm256_sub_epi16(_mm256_mulhi_epu16(vb, _mm256_set1_epi16(static_cast<int16_t>(2 * kCb2))),
                              _mm256_set1_epi16(kCb2 / 2));
        p1 = _mm256_sub_epi16(_mm256_packs_epi32(_mm256_srai_epi32(low, 15), _mm256_srai_epi32(high, 15)),
                              _mm256_set1_epi16((kCb1 + kCr1) / 2));
    } else {
        p0 = _mm256_mulhi_epi16(vr, _mm256_set1_epi16(kCr0));
        p2 = _mm256_mulhi_epi16(vb, _mm256_set1_epi16(kCb2));
        p1 = _mm256_packs_epi32(_mm256_srai_epi32(low, 16), _mm256_srai_epi32(high, 16));
    }
    o0 = _mm256_adds_epi16(y, p0);
    o1 = _mm256_adds_epi16(y, p1);
    o2 = _mm256_adds_epi16(y, p2);
}

// Pixels 0...31 from two registers of 16 channel values each, as bytes in
// order: the pack pairs eights of pixels in each lane (0-7 with 16-23, 8-15
// with 24-31), which the permutation puts back.
inline __m256i Bytes(__m256i a, __m256i b) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0));
}

// 32 pixels' channels (16 to a lane) written as 96 bytes of pixels.
inline void Interleave(__m256i a, __m256i b, __m256i c, uint8_t* out) {
    a = _mm256_shuffle_epi8(a, BothLanes(kChannelPlaces[0]));
    b = _mm256_shuffle_epi8(b, BothLanes(kChannelPlaces[1]));
    c = _mm256_shuffle_epi8(c, BothLanes(kChannelPlaces[2]));
    const __m256i one = BothLanes(kEveryThird[0]), two = BothLanes(kEveryThird[1]);
    const __m256i blocks[3] = {_mm256_blendv_epi8(_mm256_blendv_epi8(a, b, one), c, two),
                               _mm256_blendv_epi8(_mm256_blendv_epi8(b, c, one), a, two),
                               _mm256_blendv_epi8(_mm256_blendv_epi8(c, a, one), b, two)};
    for (int k = 0; k < 3; ++k) {
        Store(out + 16 * k, _mm256_castsi256_si128(blocks[k]));
        Store(out + 48 + 16 * k, _mm256_extracti128_si256(blocks[k], 1));
    }
}

// Thirty-two pixels a step; a step with chroma out of range is worked by
// the wide SSE2 steps, and the last pixels by the SSE2 loop.
template <bool Offset>
void InverseAvx2(const int16_t* const in[3], uint8_t* out, size_t pixels) {
    const int16_t *y = in[0], *cb = in[1], *cr = in[2];
    // The bits of NarrowChroma's flags that are clear in range.
    const __m256i range = _mm256_set1_epi16(static_cast<int16_t>(Offset ? 0x8000 : 0xC000));
    size_t i = 0;
    for (; i + 32 <= pixels; i += 32, out += 96) {
        __m256i vb[2], vr[2];
        const __m256i flags0 = _mm256_or_si256(NarrowChroma<Offset>(cb + i, vb[0]), NarrowChroma<Offset>(cr + i, vr[0]));
        const __m256i flags1 =
            _mm256_or_si256(NarrowChroma<Offset>(cb + i + 16, vb[1]), NarrowChroma<Offset>(cr + i + 16, vr[1]));
        if (!_mm256_testz_si256(_mm256_or_si256(flags0, flags1), range)) [[unlikely]] {
            InverseSixteenWide<Offset>(y + i, cb + i, cr + i, out);
            InverseSixteenWide<Offset>(y + i + 16, cb + i + 16, cr + i + 16, out + 48);
            continue;
        }
        __m256i a0, a1, a2, b0, b1, b2;
        InverseSixteenNarrow<Offset>(y + i, vb[0], vr[0], a0, a1, a2);
        InverseSixteenNarrow<Offset>(y + i + 16, vb[1], vr[1], b0, b1, b2);
        Interleave(Bytes(a0, b0), Bytes(a1, b1), Bytes(a2, b2), out);
    }
    const int16_t* const rest[3] = {y + i, cb + i, cr + i};
    InverseSse2<Offset>(rest, out, pixels - i);
}

}  // namespace
LM_AVX2_END

#endif

namespace {

const ForwardKernel kForwardPlain{"plain",
                                  ConvertRgbToYCbCrPacked,
                                  ConvertRgbToYCbCrOffset,
                                  ExtractLuma,
                                  ExtractLumaOffset,
                                  ForwardPlain<Form::Packed, true, true>,
                                  ForwardPlain<Form::Offset, true, true>,
                                  ForwardPlain<Form::Packed, true, true, true>};
const InverseKernel kInversePlain{"plain", ConvertYCbCrToRgb, ConvertYCbCrOffsetToRgb};
#if defined(__SSE2__)
const ForwardKernel kForwardSse2{"sse2",
                                 PlanesSse2<false>,
                                 PlanesSse2<true>,
                                 LumaSse2<false>,
                                 LumaSse2<true>,
                                 ForwardSse2<false, true, true>,
                                 ForwardSse2<true, true, true>,
                                 ForwardSse2<false, true, true, true>};
const KernelSet<ForwardKernel> kForwardKernels{kForwardPlain, &kForwardSse2};
const InverseKernel kInverseSse2{"sse2", InverseSse2<false>, InverseSse2<true>};
#if LM_HAVE_AVX2
const InverseKernel kInverseAvx2{"avx2", InverseAvx2<false>, InverseAvx2<true>};
const KernelSet<InverseKernel> kInverseKernels{kInversePlain, &kInverseSse2, &kInverseAvx2};
#else
const KernelSet<InverseKernel> kInverseKernels{kInversePlain, &kInverseSse2};
#endif
#else
const KernelSet<ForwardKernel> kForwardKernels{kForwardPlain, nullptr};
const KernelSet<InverseKernel> kInverseKernels{kInversePlain, nullptr};
#endif

}  // namespace

const ForwardKernel& ForwardKernelFor(CodecConfig config) { return kForwardKernels.For(config); }
int ForwardKernelCount() { return kForwardKernels.Count(); }
const ForwardKernel& ForwardKernelAt(int index) { return kForwardKernels.At(index); }

void ConvertRgbToYCbCr(CodecConfig config, int16_t* const out[3], const uint8_t* in, size_t pixels) {
    if (config == CodecConfig::Current && DetectCpuFeatures().mmx)
        ForwardKernelFor(config).packed(out, in, pixels);
    else
        ConvertRgbToYCbCrPlain(out, in, pixels);
}

void ConvertRgbToYCbCrWithLuma(CodecConfig config, bool offset, int16_t* const out[3], uint8_t* luma, const uint8_t* in,
                               size_t pixels) {
    const ForwardKernel& kernel = ForwardKernelFor(config);
    if (offset)
        kernel.offsetWithLuma(out, luma, in, pixels);
    else if (config == CodecConfig::Current && DetectCpuFeatures().mmx)
        kernel.packedWithLuma(out, luma, in, pixels);
    else
        ForwardPlain<Form::Plain, true, true>(out, luma, in, pixels);
}

void ConvertRgbToYCbCrWithLumaOffset(CodecConfig config, int16_t* const out[3], uint8_t* luma, const uint8_t* in,
                                     size_t pixels) {
    if (config == CodecConfig::Current && DetectCpuFeatures().mmx)
        ForwardKernelFor(config).packedWithLumaOffset(out, luma, in, pixels);
    else
        ForwardPlain<Form::Plain, true, true, true>(out, luma, in, pixels);
}

const InverseKernel& InverseKernelFor(CodecConfig config) { return kInverseKernels.For(config); }
int InverseKernelCount() { return kInverseKernels.Count(); }
const InverseKernel& InverseKernelAt(int index) { return kInverseKernels.At(index); }

size_t OutputStride(int kind, int width) {
    if (width <= 0)
        return 0;
    const size_t w = static_cast<size_t>(width);
    if (kind == kPictureRgb24)
        return (3 * w + 3) & ~size_t{3};
    if (kind == kPictureRgb565)
        return (2 * w + 3) & ~size_t{3};
    return 0;
}

size_t WriteOutputRows(const uint8_t* picture, int W, int H, uint8_t* output, size_t outputBytes,
                       int w, int h, int kind) {
    const size_t stride = OutputStride(kind, w);
    if (stride == 0 || !picture || !output || W <= 0 || H <= 0 || W > w || H > h)
        return 0;
    const size_t bpp = kind == kPictureRgb24 ? 3 : 2;
    if (outputBytes < stride * static_cast<size_t>(h - 1) + bpp * static_cast<size_t>(w))
        return 0;
    const size_t rowBytes = bpp * static_cast<size_t>(W);
    for (int y = 0; y < H; ++y)
        std::memcpy(output + stride * static_cast<size_t>(y), picture + rowBytes * static_cast<size_t>(y), rowBytes);
    return ExtendOutputRows(output, W, H, w, h, kind);
}

size_t ExtendOutputRows(uint8_t* output, int W, int H, int w, int h, int kind) {
    const size_t stride = OutputStride(kind, w);
    const size_t bpp = kind == kPictureRgb24 ? 3 : 2;
    const size_t rowBytes = bpp * static_cast<size_t>(W);
    if (W < w)
        for (int y = 0; y < H; ++y) {
            uint8_t* dst = output + stride * static_cast<size_t>(y);
            for (int x = W; x < w; ++x)
                std::memcpy(dst + bpp * static_cast<size_t>(x), dst + rowBytes - bpp, bpp);
        }
    const uint8_t* last = output + stride * static_cast<size_t>(H - 1);
    for (int y = H; y < h; ++y)
        std::memcpy(output + stride * static_cast<size_t>(y), last, bpp * static_cast<size_t>(w));
    return bpp * static_cast<size_t>(w) * static_cast<size_t>(h);
}

}  // namespace lmvideo
