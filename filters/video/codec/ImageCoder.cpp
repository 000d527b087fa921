/*
 * Turns pictures into coded wavelet coefficients and back for three planes of equal size. Encoding
 * converts or takes samples in place, transforms them, subtracts an optional wavelet-domain
 * reference, limits the result and hands it to the coefficient coder under a byte budget.
 * Decoding, or replaying what the encoder just coded, fills a sparse coefficient buffer that is
 * then either inverted directly or added to a running sum. The coder's list of touched positions
 * ties these steps together: clearing, error measurement and the shortcuts of the inverse
 * transform rely on it matching that buffer.
 */
#include "codec/ImageCoder.h"

#include "codec/ColourConversion.h"

#include <algorithm>

namespace lmvideo {

CImageCoder::CImageCoder(int width, int height, CodecConfig config)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * height),
      config_(config),
      transform_(width, height, RoundingOf(config)),
      limit_(LiftKernelFor(config).limit),
      coder_(width, height),
      widths_{width, width, width},
      heights_{height, height, height} {
    for (int c = 0; c < 3; ++c) {
        planes_[c].resize(pixels_);
        planePointers_[c] = planes_[c].data();
        coefficients_[c].assign(pixels_, 0);
        coefficientPointers_[c] = coefficients_[c].data();
        // A first column equal to the width marks a row without coefficients, so the minimum taken
        // in MarkDecoded works from the start.
        firstNonzero_[c].assign(static_cast<size_t>(height), width);
        highLevels_[c].assign(static_cast<size_t>(height), 0);
        sumFirst_[c].assign(static_cast<size_t>(height), width);
        sumLevels_[c].assign(static_cast<size_t>(height), 0);
    }
    columnLevel_.assign(static_cast<size_t>(width), 0);
    dampedRow_.resize(static_cast<size_t>(width));
    const CSubbandLayout& layout = transform_.Layout();
    for (int i = 0; i < layout.Levels(); ++i) {
        const SubbandLevel& level = layout.Level(i);
        // Gives each high-band column the bit of its level: if level 1 has lowWidth 4 and
        // highWidth 4, columns 4 to 7 hold 2. Columns outside the high bands keep 0.
        for (int x = level.lowWidth; x < level.lowWidth + level.highWidth; ++x)
            columnLevel_[static_cast<size_t>(x)] = uint32_t{1} << i;
    }
}

// Folds negative coder results into -2; other values pass through unchanged.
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

// -32768 has no magnitude in 15 bits; the coder's planes stay within +-32767.
uint64_t CImageCoder::Transform(const int16_t* const reference[3], const int* damp, bool squares) {
    uint64_t energy = 0;
    for (int c = 0; c < 3; ++c) {
        int16_t* p = planePointers_[c];
        transform_.ForwardPlane(p, width_);
        // Squares are summed for luma alone; the chroma return values are dropped.
        const bool sum = squares && c == 0;
        const int16_t* r = reference ? reference[c] : nullptr;
        const SubbandLevel* level = r && damp ? DampedLevel(transform_.Layout(), damp[c]) : nullptr;
        if (!level) {
            const uint64_t e = limit_(p, r, pixels_, sum);
            if (c == 0)
                energy = e;
            continue;
        }
        // The reference as DampChroma leaves it: 0 from the low width on in
        // the rows above the level's low height, the row there halved.
        uint64_t e = 0;
        const size_t w = static_cast<size_t>(width_);
        // Rows of the damped low band are split so that their right part is limited without a
        // reference. The loop leaves p and r at the halved row, which the calls below depend on.
        for (int y = 0; y < level->lowHeight; ++y, p += w, r += w) {
            e += limit_(p, r, level->lowWidth, sum);
            e += limit_(p + level->lowWidth, nullptr, w - level->lowWidth, sum);
        }
        for (size_t x = 0; x < w; ++x)
            dampedRow_[x] = DampedSample(r[x]);
        e += limit_(p, dampedRow_.data(), w, sum);
        // The rest starts one row below the halved one. At 176x144 with lowHeight 72, that is 144
        // - 73 = 71 rows, or 12496 values.
        e += limit_(p + w, r + w, pixels_ - w * (level->lowHeight + 1u), sum);
        if (c == 0)
            energy = e;
    }
    return energy;
}

uint64_t CImageCoder::Prepare(const int16_t* const reference[3], const int* damp) {
    lumaEnergy_ = Transform(reference, damp, true);
    return lumaEnergy_;
}

int CImageCoder::EncodePrepared(uint8_t* output, size_t capacity, size_t budget) { return Code(output, capacity, budget); }

// Only the coefficients the last decode wrote differ from 0, so the error is
// the prepared plane's sum of squares corrected at those alone.
uint64_t CImageCoder::LumaCodingError() const {
    // Needs Prepare, the encoding and then ReconstructCoded to have run for the same picture. For
    // values 10 and 3 the energy is 109; if only the 10 was coded, as 8, change is 100 - 4 = 96
    // and the error 13, which is 4 + 9.
    const int16_t* p = planePointers_[0];
    const int16_t* q = coefficientPointers_[0];
    int64_t change = 0;
    for (int32_t i : coder_.Touched(0)) {
        const int64_t v = p[i], d = v - q[i];
        change += v * v - d * d;
    }
    return static_cast<uint64_t>(std::max<int64_t>(static_cast<int64_t>(lumaEnergy_) - change, 0));
}

// Expects the caller to have put the samples into the planes already. It leaves lumaEnergy_ as the
// last Prepare set it, so LumaCodingError does not describe a residual coded here.
int CImageCoder::EncodeResidual(uint8_t* output, size_t capacity, size_t budget) {
    Transform(nullptr, nullptr, false);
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
    // Must come before the coder runs: afterwards the touched list names the new positions, and
    // old values elsewhere would stay in the buffer.
    ClearDecoded();
    return coder_.Decode(coefficientPointers_, input, length);
}

// Gives the encoder the decoder's coefficients without parsing the bytes, so the methods reading
// the coefficient buffer serve both sides.
void CImageCoder::ReconstructCoded() {
    ClearDecoded();
    coder_.ReconstructEncoded(coefficientPointers_);
}

// A touched position may still hold 0, so the values are tested, not the list's length.
bool CImageCoder::CoefficientsAreZero() const {
    for (int c = 0; c < 3; ++c)
        for (int32_t i : coder_.Touched(c))
            if (coefficients_[c][static_cast<size_t>(i)] != 0)
                return false;
    return true;
}

// Merges into the arrays passed in, so the caller resets them or lets them accumulate. With width
// 176, index 181 is row 1, column 5.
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
        // Without replace the marks grow with each delta: the first column only moves left and
        // level bits are only added. They stay valid bounds even where sums cancel to 0, but
        // describe one set of planes, so successive calls must pass the same ones.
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
        // These marks cover the last decode alone, hence the reset, unlike those kept for the sum.
        std::fill(firstNonzero_[c].begin(), firstNonzero_[c].end(), width_);
        std::fill(highLevels_[c].begin(), highLevels_[c].end(), 0u);
        MarkDecoded(c, firstNonzero_[c].data(), highLevels_[c].data());
    }
    for (int c = 0; c < 3; ++c)
        transform_.InversePlane(coefficientPointers_[c], width_, out[c], stride, firstNonzero_[c].data(),
                                addend ? addend[c] : nullptr, highLevels_[c].data());
}

// Passes no row marks, so it suits planes whose zero areas are unknown.
void CImageCoder::Inverse(const int16_t* const planes[3], int16_t* const out[3], ptrdiff_t stride) {
    for (int c = 0; c < 3; ++c)
        transform_.InversePlane(planes[c], width_, out[c], stride, nullptr);
}

// The planes must be the ones AddCoefficients has been summing into, since its marks tell the
// transform which parts are 0.
void CImageCoder::InverseSum(const int16_t* const planes[3], int16_t* const out[3], ptrdiff_t stride) {
    for (int c = 0; c < 3; ++c)
        transform_.InversePlane(planes[c], width_, out[c], stride, sumFirst_[c].data(), nullptr, sumLevels_[c].data());
}

}  // namespace lmvideo
