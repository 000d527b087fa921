#include "codec/ColourConversion.h"

#include "codec/CodecTypes.h"
#include "codec/CpuFeatures.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lmvideo {

namespace {

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

inline int PackedLuma(const uint8_t* p) { return (9797 * p[0] + 19234 * p[1] + 3735 * p[2]) >> 15; }

// The three output bytes of one YCbCr sample in the plain inverse form.
inline void InversePixel(int y, int cb, int cr, uint8_t* c) {
    c[0] = Clamp255(y + ((22970 * cr) >> 14));
    c[1] = Clamp255(y + ((-5638 * cb - 11700 * cr) >> 14));
    c[2] = Clamp255(y + ((29032 * cb) >> 14));
}

inline void InverseOffsetPixel(const int16_t* s, uint8_t* c) {
    const int y = static_cast<int16_t>(s[0] - 64);
    InversePixel(y, (s[1] - 32) >> 1, (s[2] - 32) >> 1, c);
}

inline void Store565(const uint8_t* c, uint8_t* out) {
    const unsigned v = (c[0] >> 3) | ((c[1] >> 2) << 5) | ((c[2] >> 3) << 11);
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void ConvertRgbToYCbCrPlain(int16_t* out, const uint8_t* in, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 3, out += 3) {
        const int c0 = in[0], c1 = in[1], c2 = in[2];
        out[0] = static_cast<int16_t>((9798 * c0 + 19235 * c1 + 3735 * c2) >> 15);
        out[1] = static_cast<int16_t>((16384 * c2 - 10857 * c1 - 5527 * c0) >> 15);
        out[2] = static_cast<int16_t>((16384 * c0 - 13719 * c1 - 2665 * c2) >> 15);
    }
}

void ConvertRgbToYCbCrPacked(int16_t* out, const uint8_t* in, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 3, out += 3) {
        const int c0 = in[0], c1 = in[1], c2 = in[2];
        out[0] = static_cast<int16_t>((9797 * c0 + 19234 * c1 + 3735 * c2) >> 15);
        out[1] = static_cast<int16_t>((-5527 * c0 - 10856 * c1 + 16384 * c2) >> 15);
        out[2] = static_cast<int16_t>((16384 * c0 - 13719 * c1 - 2664 * c2) >> 15);
    }
}

void ConvertRgbToYCbCr(int16_t* out, const uint8_t* in, size_t pixels) {
    if (DetectCpuFeatures().mmx)
        ConvertRgbToYCbCrPacked(out, in, pixels);
    else
        ConvertRgbToYCbCrPlain(out, in, pixels);
}

void ConvertRgbToYCbCrOffset(int16_t* out, const uint8_t* in, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 3, out += 3) {
        const int c0 = in[0], c1 = in[1], c2 = in[2];
        out[0] = static_cast<int16_t>(((9798 * c0 + 19235 * c1 + 3735 * c2) >> 15) + 64);
        out[1] = static_cast<int16_t>(((16384 * c2 - 10857 * c1 - 5527 * c0) >> 14) + 32);
        out[2] = static_cast<int16_t>(((16384 * c0 - 13719 * c1 - 2665 * c2) >> 14) + 32);
    }
}

void ExtractLuma(uint8_t* out, const uint8_t* in, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 3)
        out[i] = static_cast<uint8_t>(PackedLuma(in));
}

void ExtractLumaOffset(uint8_t* out, const uint8_t* in, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 3) {
        const int y = PackedLuma(in);
        out[i] = static_cast<uint8_t>(y >= 192 ? 255 : y + 64);
    }
}

void ConvertYCbCrToRgb(const int16_t* in, uint8_t* out, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 3, out += 3)
        InversePixel(in[0], in[1], in[2], out);
}

void ConvertYCbCrOffsetToRgb(const int16_t* in, uint8_t* out, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 3, out += 3)
        InverseOffsetPixel(in, out);
}

void ConvertYCbCrToRgb565(const int16_t* in, uint8_t* out, size_t pixels) {
    uint8_t c[3];
    for (size_t i = 0; i < pixels; ++i, in += 3, out += 2) {
        InversePixel(in[0], in[1], in[2], c);
        Store565(c, out);
    }
}

void ConvertYCbCrOffsetToRgb565(const int16_t* in, uint8_t* out, size_t pixels) {
    uint8_t c[3];
    for (size_t i = 0; i < pixels; ++i, in += 3, out += 2) {
        InverseOffsetPixel(in, c);
        Store565(c, out);
    }
}

#if defined(__SSE2__)

namespace {

// (v * k) >> 14 of eight 16-bit samples, in 32-bit lanes: low and high halves.
inline void ScaledProduct(__m128i v, __m128i k, __m128i& low, __m128i& high) {
    const __m128i lo = _mm_mullo_epi16(v, k), hi = _mm_mulhi_epi16(v, k);
    low = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 14);
    high = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 14);
}

// y + the two halves, clamped to 0...255 by the saturating packs.
inline __m128i AddAndPack(__m128i y, __m128i low, __m128i high) {
    const __m128i sign = _mm_srai_epi16(y, 15);
    const __m128i yLow = _mm_unpacklo_epi16(y, sign), yHigh = _mm_unpackhi_epi16(y, sign);
    const __m128i sum = _mm_packs_epi32(_mm_add_epi32(yLow, low), _mm_add_epi32(yHigh, high));
    return _mm_packus_epi16(sum, sum);
}

// Eight pixels a step: the samples are gathered into planes, converted in
// 32-bit lanes (exact products and sums) and written back as bytes.
template <bool Offset>
void InverseSse2(const int16_t* in, uint8_t* out, size_t pixels) {
    alignas(16) int16_t planes[3][8];
    alignas(16) uint8_t bytes[3][16];
    const __m128i kCr0 = _mm_set1_epi16(22970), kCb2 = _mm_set1_epi16(29032);
    const __m128i kCbCr1 = _mm_set_epi16(-11700, -5638, -11700, -5638, -11700, -5638, -11700, -5638);
    size_t i = 0;
    for (; i + 8 <= pixels; i += 8, in += 24, out += 24) {
        for (int p = 0; p < 8; ++p) {
            planes[0][p] = in[3 * p];
            planes[1][p] = in[3 * p + 1];
            planes[2][p] = in[3 * p + 2];
        }
        __m128i y = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
        __m128i cb = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
        __m128i cr = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
        if (Offset) {
            // Y - 64 wraps as a 16-bit value; (c - 32) >> 1 = (c >> 1) - 16.
            const __m128i sixteen = _mm_set1_epi16(16);
            y = _mm_sub_epi16(y, _mm_set1_epi16(64));
            cb = _mm_sub_epi16(_mm_srai_epi16(cb, 1), sixteen);
            cr = _mm_sub_epi16(_mm_srai_epi16(cr, 1), sixteen);
        }
        __m128i low, high;
        ScaledProduct(cr, kCr0, low, high);
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes[0]), AddAndPack(y, low, high));
        low = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(cb, cr), kCbCr1), 14);
        high = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(cb, cr), kCbCr1), 14);
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes[1]), AddAndPack(y, low, high));
        ScaledProduct(cb, kCb2, low, high);
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes[2]), AddAndPack(y, low, high));
        for (int p = 0; p < 8; ++p) {
            out[3 * p] = bytes[0][p];
            out[3 * p + 1] = bytes[1][p];
            out[3 * p + 2] = bytes[2][p];
        }
    }
    (Offset ? ConvertYCbCrOffsetToRgb : ConvertYCbCrToRgb)(in, out, pixels - i);
}

}  // namespace

#endif

namespace {

const InverseKernel kInversePlain{"plain", ConvertYCbCrToRgb, ConvertYCbCrOffsetToRgb};
#if defined(__SSE2__)
const InverseKernel kInverseSse2{"sse2", InverseSse2<false>, InverseSse2<true>};
const KernelSet<InverseKernel> kInverseKernels{kInversePlain, &kInverseSse2};
#else
const KernelSet<InverseKernel> kInverseKernels{kInversePlain, nullptr};
#endif

}  // namespace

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
    for (int y = 0; y < H; ++y) {
        uint8_t* dst = output + stride * static_cast<size_t>(y);
        std::memcpy(dst, picture + rowBytes * static_cast<size_t>(y), rowBytes);
        for (int x = W; x < w; ++x)
            std::memcpy(dst + bpp * static_cast<size_t>(x), dst + rowBytes - bpp, bpp);
    }
    const uint8_t* last = output + stride * static_cast<size_t>(H - 1);
    for (int y = H; y < h; ++y)
        std::memcpy(output + stride * static_cast<size_t>(y), last, bpp * static_cast<size_t>(w));
    return bpp * static_cast<size_t>(w) * static_cast<size_t>(h);
}

}  // namespace lmvideo
