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

    // Converts a packed RGB24 frame into the planes (plain form; the packed
    // form on MMX in the current configuration), transforms them, subtracts
    // the reference planes when given and codes the planes within `budget`
    // bytes (at most `capacity` written). Returns the bytes written or -2.
    int EncodeImage(const uint8_t* frame, uint8_t* output, size_t capacity, size_t budget,
                    const int16_t* const reference[3]);
    // Transforms the planes, which the caller filled (Plane), in place and
    // codes them.
    int EncodeResidual(uint8_t* output, size_t capacity, size_t budget);

    // Clears the planes and decodes a coded picture into them (wavelet
    // domain); what cannot be decoded stays zero. False when the coefficient
    // decoder rejected the input.
    bool DecodeCoefficients(const uint8_t* input, size_t length);
    // Inverse transform of the planes in place.
    void InverseTransform();
    // True when every coefficient of the planes is zero: a delta that would
    // change nothing.
    bool PlanesAreZero() const;

    int16_t* Plane(int c) { return planes_[c].data(); }
    int16_t* const* Planes() { return pointers_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t Pixels() const { return pixels_; }

    // Plane geometry for DampChroma.
    const int* PlaneWidths() const { return widths_; }
    const int* PlaneHeights() const { return heights_; }

private:
    int Code(uint8_t* output, size_t capacity, size_t budget);

    int width_;
    int height_;
    size_t pixels_;
    CodecConfig config_;
    CWaveletTransform transform_;
    CCoefficientCoder coder_;
    std::vector<int16_t> planes_[3];
    int16_t* pointers_[3];
    int widths_[3];
    int heights_[3];
};

}  // namespace lmvideo
