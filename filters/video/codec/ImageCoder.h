#pragma once
// The image coder of one picture size: colour conversion and wavelet
// transform of a frame into three planes (Y, Cb, Cr), their coefficient
// coding within a byte budget, and the way back.

#include "codec/CoefficientCoder.h"
#include "codec/Wavelet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

class CImageCoder {
public:
    CImageCoder(int width, int height, CodecConfig config);

    // Converts a packed RGB24 frame into the work planes (plain form; the
    // packed form on MMX in the current configuration), transforms them,
    // subtracts the reference planes when given and codes the planes within
    // `budget` bytes (at most `capacity` written). Returns the bytes written
    // or -2.
    int EncodeImage(const uint8_t* frame, uint8_t* output, size_t capacity, size_t budget,
                    const int16_t* const reference[3]);
    // EncodeImage of the work planes in two steps: Prepare transforms them
    // and subtracts the reference planes when given (as DampChroma with the
    // flags `damp` leaves them, when given; they stay as they are), returning
    // the sum of squares of the luma plane so made; EncodePrepared codes them.
    uint64_t Prepare(const int16_t* const reference[3], const int* damp = nullptr);
    int EncodePrepared(uint8_t* output, size_t capacity, size_t budget);
    // The sum of squared differences between the luma plane coded last and
    // the coefficients decoded last (wavelet domain).
    uint64_t LumaCodingError() const;
    // Transforms the work planes, which the caller filled (Plane), in place
    // and codes them.
    int EncodeResidual(uint8_t* output, size_t capacity, size_t budget);
    int16_t* Plane(int c) { return planes_[c].data(); }
    int16_t* const* Planes() { return planePointers_; }

    // Decodes a coded picture into the coefficient planes (wavelet domain),
    // which hold it until the next decode; what cannot be decoded stays 0.
    // False when the coefficient decoder rejected the input.
    bool DecodeCoefficients(const uint8_t* input, size_t length);
    // Encoder: the coefficient planes as DecodeCoefficients makes them from
    // the picture coded last (its output as EncodeImage, EncodePrepared or
    // EncodeResidual returned it, with any bytes after), from the coder's
    // own record of what the decoder reads.
    void ReconstructCoded();
    // True when every decoded coefficient is 0: a delta that would change
    // nothing.
    bool CoefficientsAreZero() const;
    // planes += the decoded coefficients (16-bit wrap-around), or, with
    // `replace`, planes = them.
    void AddCoefficients(int16_t* const planes[3], bool replace);
    // The picture of the decoded coefficients, into planes whose rows lie
    // `stride` apart, plus `addend`'s packed planes when given.
    void InverseCoefficients(int16_t* const out[3], ptrdiff_t stride, const int16_t* const* addend = nullptr);
    // The picture of other coefficient planes (width x height, packed).
    void Inverse(const int16_t* const planes[3], int16_t* const out[3], ptrdiff_t stride);
    // The picture of the planes that AddCoefficients builds (they hold what
    // it added since the last replace and nothing else but 0): rows where
    // nothing was added are known to be 0.
    void InverseSum(const int16_t* const planes[3], int16_t* const out[3], ptrdiff_t stride);

    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t Pixels() const { return pixels_; }

    // Plane geometry for DampChroma.
    const int* PlaneWidths() const { return widths_; }
    const int* PlaneHeights() const { return heights_; }

private:
    // Transforms the work planes and subtracts the reference planes when
    // given (damped as Prepare says); returns the luma plane's sum of
    // squares when `squares`, else 0.
    uint64_t Transform(const int16_t* const reference[3], const int* damp, bool squares);
    int Code(uint8_t* output, size_t capacity, size_t budget);
    // Zeroes the coefficients the last decode wrote.
    void ClearDecoded();
    // Marks the rows and levels where plane c's last decode wrote.
    void MarkDecoded(int c, int* first, uint32_t* levels) const;

    int width_;
    int height_;
    size_t pixels_;
    CodecConfig config_;
    CWaveletTransform transform_;
    decltype(LiftKernel::limit) limit_;
    CCoefficientCoder coder_;
    UninitialisedVector<int16_t> planes_[3];  // the work planes, written before they are read
    uint64_t lumaEnergy_ = 0;         // the luma work plane's sum of squares (Prepare)
    int16_t* planePointers_[3];
    // Decoded coefficients: 0 but where the coder's last decode wrote, and
    // (InverseCoefficients marks them) each row's first column that it wrote.
    std::vector<int16_t> coefficients_[3];
    int16_t* coefficientPointers_[3];
    std::vector<int> firstNonzero_[3];
    // Per coefficient row, bit i set where level i's high columns hold a
    // decoded coefficient; the bit of each column.
    std::vector<uint32_t> highLevels_[3];
    std::vector<uint32_t> columnLevel_;
    std::vector<int16_t> dampedRow_;  // Transform: a reference row as DampChroma halves it
    // The same for every coefficient AddCoefficients added since its last replace.
    std::vector<int> sumFirst_[3];
    std::vector<uint32_t> sumLevels_[3];
    int widths_[3];
    int heights_[3];
};

}  // namespace lmvideo
