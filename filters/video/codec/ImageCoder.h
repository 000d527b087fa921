#pragma once
// The image coder of one picture size: colour conversion and wavelet
// transform of a frame into three planes, their coefficient coding within a
// byte budget, and the way back.

#include "codec/CoefficientCoder.h"
#include "codec/Wavelet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

class CImageCoder {
public:
    CImageCoder(int width, int height, CodecConfig config);

    // Converts a packed RGB24 frame (plain form; the packed form on MMX in the
    // current configuration), transforms it, subtracts the reference planes
    // when given and codes the planes within `budget` bytes (at most
    // `capacity` written). Returns the bytes written or -2.
    int EncodeImage(const uint8_t* frame, uint8_t* output, size_t capacity, size_t budget,
                    const int16_t* const reference[3]);
    // Transforms the given interleaved samples in place and codes them.
    int EncodeResidual(int16_t* samples, uint8_t* output, size_t capacity, size_t budget);

    // Decodes a coded picture into the working buffer (Pixels); planes that
    // cannot be decoded count as zero. Returns 0, or -2 when the coefficient
    // decoder rejected the input.
    int DecodeImage(const uint8_t* input, size_t length);
    // Key: the planes are cleared and decoded into; otherwise the decoded
    // planes are added to them (16-bit wrap-around). 0 or -2.
    int DecodePlanes(const uint8_t* input, size_t length, int16_t* const planes[3], bool isKey);
    // Decodes a picture, adds the reference planes for a delta, copies the
    // result over the reference planes and inverse-transforms it into the
    // working buffer. 0, or -2 with the reference untouched.
    int DecodePicture(const uint8_t* input, size_t length, int16_t* const reference[3], bool isKey);
    // True when a coded picture decodes to three zero planes: a delta that
    // would change nothing.
    bool DecodesToNothing(const uint8_t* input, size_t length);

    int16_t* Pixels() { return working_.data(); }
    const int16_t* Pixels() const { return working_.data(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Plane geometry for DampChroma.
    const int* PlaneWidths() const { return widths_; }
    const int* PlaneHeights() const { return heights_; }

private:
    void SplitPlanes(const int16_t* const reference[3]);
    void JoinPlanes();
    int Code(uint8_t* output, size_t capacity, size_t budget);
    bool DecodeIntoPlanes(const uint8_t* input, size_t length);

    int width_;
    int height_;
    size_t pixels_;
    CodecConfig config_;
    CWaveletTransform transform_;
    CCoefficientCoder coder_;
    std::vector<int16_t> working_;  // interleaved Y, Cb, Cr
    std::vector<int16_t> planes_[3];
    int widths_[3];
    int heights_[3];
};

}  // namespace lmvideo
