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
      coder_(width, height),
      widths_{width, width, width},
      heights_{height, height, height} {
    for (int c = 0; c < 3; ++c) {
        planes_[c].resize(pixels_);
        pointers_[c] = planes_[c].data();
    }
}

int CImageCoder::Code(uint8_t* output, size_t capacity, size_t budget) {
    const int16_t* planes[3] = {pointers_[0], pointers_[1], pointers_[2]};
    const int n = coder_.Encode(planes, output, capacity, budget);
    return n < 0 ? -2 : n;
}

int CImageCoder::EncodeImage(const uint8_t* frame, uint8_t* output, size_t capacity, size_t budget,
                             const int16_t* const reference[3]) {
    ConvertRgbToYCbCr(config_, pointers_, frame, pixels_);
    for (int c = 0; c < 3; ++c) {
        int16_t* p = pointers_[c];
        transform_.ForwardPlane(p, width_);
        // -32768 has no magnitude in 15 bits; the coder's planes stay within +-32767.
        if (reference) {
            const int16_t* r = reference[c];
            for (size_t i = 0; i < pixels_; ++i)
                p[i] = static_cast<int16_t>(std::clamp(p[i] - r[i], -32767, 32767));
        } else {
            for (size_t i = 0; i < pixels_; ++i)
                p[i] = std::max<int16_t>(p[i], -32767);
        }
    }
    return Code(output, capacity, budget);
}

int CImageCoder::EncodeResidual(uint8_t* output, size_t capacity, size_t budget) {
    for (int c = 0; c < 3; ++c) {
        int16_t* p = pointers_[c];
        transform_.ForwardPlane(p, width_);
        for (size_t i = 0; i < pixels_; ++i)
            p[i] = std::max<int16_t>(p[i], -32767);
    }
    return Code(output, capacity, budget);
}

bool CImageCoder::DecodeCoefficients(const uint8_t* input, size_t length) {
    for (auto& p : planes_)
        std::fill(p.begin(), p.end(), int16_t{0});
    return coder_.Decode(pointers_, input, length);
}

void CImageCoder::InverseTransform() {
    for (int c = 0; c < 3; ++c)
        transform_.InversePlane(pointers_[c], width_);
}

bool CImageCoder::PlanesAreZero() const {
    for (const auto& p : planes_)
        if (std::any_of(p.begin(), p.end(), [](int16_t v) { return v != 0; }))
            return false;
    return true;
}

}  // namespace lmvideo
