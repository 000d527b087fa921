#include "codec/ImageCoder.h"

#include "codec/ColourConversion.h"

#include <algorithm>

namespace lmvideo {

namespace {

// -32768 raised to -32767 as v + (v == -32768): a compiler keeps it in
// packed 16-bit lanes as a compare and a subtract (a maximum with -32767
// becomes a select of three operations).
inline int16_t Limited(int16_t v) { return static_cast<int16_t>(v + (v == -32768)); }

// p - r limited to +-32767: the 16-bit saturating difference, then -32768
// raised.
void SubtractLimited(int16_t* __restrict p, const int16_t* __restrict r, size_t n) {
    for (size_t i = 0; i < n; ++i)
        p[i] = Limited(static_cast<int16_t>(std::clamp(p[i] - r[i], -32768, 32767)));
}

}  // namespace

CImageCoder::CImageCoder(int width, int height, CodecConfig config)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * height),
      config_(config),
      transform_(width, height, RoundingOf(config)),
      coder_(width, height),
      widths_{width, width, width},
      heights_{height, height, height} {
    for (int c = 0; c < 3; ++c) {
        planes_[c].resize(pixels_);
        planePointers_[c] = planes_[c].data();
        coefficients_[c].assign(pixels_, 0);
        coefficientPointers_[c] = coefficients_[c].data();
        firstNonzero_[c].assign(static_cast<size_t>(height), width);
        highLevels_[c].assign(static_cast<size_t>(height), 0);
        sumFirst_[c].assign(static_cast<size_t>(height), width);
        sumLevels_[c].assign(static_cast<size_t>(height), 0);
    }
    columnLevel_.assign(static_cast<size_t>(width), 0);
    const CSubbandLayout& layout = transform_.Layout();
    for (int i = 0; i < layout.Levels(); ++i) {
        const SubbandLevel& level = layout.Level(i);
        for (int x = level.lowWidth; x < level.lowWidth + level.highWidth; ++x)
            columnLevel_[static_cast<size_t>(x)] = uint32_t{1} << i;
    }
}

int CImageCoder::Code(uint8_t* output, size_t capacity, size_t budget) {
    const int16_t* planes[3] = {planePointers_[0], planePointers_[1], planePointers_[2]};
    const int n = coder_.Encode(planes, output, capacity, budget);
    return n < 0 ? -2 : n;
}

int CImageCoder::EncodeImage(const uint8_t* frame, uint8_t* output, size_t capacity, size_t budget,
                             const int16_t* const reference[3]) {
    ConvertRgbToYCbCr(config_, planePointers_, frame, pixels_);
    Prepare(reference);
    return Code(output, capacity, budget);
}

void CImageCoder::Transform(const int16_t* const reference[3]) {
    for (int c = 0; c < 3; ++c) {
        int16_t* p = planePointers_[c];
        transform_.ForwardPlane(p, width_);
        // -32768 has no magnitude in 15 bits; the coder's planes stay within +-32767.
        if (reference) {
            SubtractLimited(p, reference[c], pixels_);
        } else {
            for (size_t i = 0; i < pixels_; ++i)
                p[i] = Limited(p[i]);
        }
    }
}

uint64_t CImageCoder::Prepare(const int16_t* const reference[3]) {
    Transform(reference);
    const int16_t* y = planePointers_[0];
    uint64_t energy = 0;
    for (size_t i = 0; i < pixels_; ++i)
        energy += static_cast<uint32_t>(y[i] * y[i]);
    lumaEnergy_ = energy;
    return energy;
}

int CImageCoder::EncodePrepared(uint8_t* output, size_t capacity, size_t budget) { return Code(output, capacity, budget); }

// Only the coefficients the last decode wrote differ from 0, so the error is
// the prepared plane's sum of squares corrected at those alone.
uint64_t CImageCoder::LumaCodingError() const {
    const int16_t* p = planePointers_[0];
    const int16_t* q = coefficientPointers_[0];
    int64_t change = 0;
    for (int32_t i : coder_.Touched(0)) {
        const int64_t v = p[i], d = v - q[i];
        change += v * v - d * d;
    }
    return static_cast<uint64_t>(std::max<int64_t>(static_cast<int64_t>(lumaEnergy_) - change, 0));
}

int CImageCoder::EncodeResidual(uint8_t* output, size_t capacity, size_t budget) {
    Transform(nullptr);
    return Code(output, capacity, budget);
}

void CImageCoder::ClearDecoded() {
    // Only the last decode's coefficients are not 0.
    for (int c = 0; c < 3; ++c) {
        int16_t* p = coefficientPointers_[c];
        for (int32_t i : coder_.Touched(c))
            p[i] = 0;
    }
}

bool CImageCoder::DecodeCoefficients(const uint8_t* input, size_t length) {
    ClearDecoded();
    return coder_.Decode(coefficientPointers_, input, length);
}

void CImageCoder::ReconstructCoded() {
    ClearDecoded();
    coder_.ReconstructEncoded(coefficientPointers_);
}

bool CImageCoder::CoefficientsAreZero() const {
    for (int c = 0; c < 3; ++c)
        for (int32_t i : coder_.Touched(c))
            if (coefficients_[c][static_cast<size_t>(i)] != 0)
                return false;
    return true;
}

void CImageCoder::MarkDecoded(int c, int* first, uint32_t* levels) const {
    const uint32_t* columnLevel = columnLevel_.data();
    for (int32_t i : coder_.Touched(c)) {
        const int row = i / width_, column = i % width_;
        first[row] = std::min(first[row], column);
        levels[row] |= columnLevel[column];
    }
}

void CImageCoder::AddCoefficients(int16_t* const planes[3], bool replace) {
    for (int c = 0; c < 3; ++c) {
        int16_t* p = planes[c];
        if (replace) {
            std::fill_n(p, pixels_, int16_t{0});
            std::fill(sumFirst_[c].begin(), sumFirst_[c].end(), width_);
            std::fill(sumLevels_[c].begin(), sumLevels_[c].end(), 0u);
        }
        MarkDecoded(c, sumFirst_[c].data(), sumLevels_[c].data());
        const int16_t* d = coefficients_[c].data();
        // The decoder writes each position once: the low band's, then each
        // tree node's as it becomes significant.
        for (int32_t i : coder_.Touched(c))
            p[i] = static_cast<int16_t>(p[i] + d[i]);
    }
}

void CImageCoder::InverseCoefficients(int16_t* const out[3], ptrdiff_t stride, const int16_t* const* addend) {
    for (int c = 0; c < 3; ++c) {
        std::fill(firstNonzero_[c].begin(), firstNonzero_[c].end(), width_);
        std::fill(highLevels_[c].begin(), highLevels_[c].end(), 0u);
        MarkDecoded(c, firstNonzero_[c].data(), highLevels_[c].data());
    }
    for (int c = 0; c < 3; ++c)
        transform_.InversePlane(coefficientPointers_[c], width_, out[c], stride, firstNonzero_[c].data(),
                                addend ? addend[c] : nullptr, highLevels_[c].data());
}

void CImageCoder::Inverse(const int16_t* const planes[3], int16_t* const out[3], ptrdiff_t stride) {
    for (int c = 0; c < 3; ++c)
        transform_.InversePlane(planes[c], width_, out[c], stride, nullptr);
}

void CImageCoder::InverseSum(const int16_t* const planes[3], int16_t* const out[3], ptrdiff_t stride) {
    for (int c = 0; c < 3; ++c)
        transform_.InversePlane(planes[c], width_, out[c], stride, sumFirst_[c].data(), nullptr, sumLevels_[c].data());
}

}  // namespace lmvideo
