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
      working_(pixels_ * 3),
      widths_{width, width, width},
      heights_{height, height, height} {
    for (auto& p : planes_)
        p.resize(pixels_);
}

void CImageCoder::SplitPlanes(const int16_t* const reference[3]) {
    const int16_t* s = working_.data();
    for (size_t i = 0; i < pixels_; ++i, s += 3)
        for (int c = 0; c < 3; ++c) {
            int v = s[c];
            if (reference)
                v -= reference[c][i];
            // -32768 has no magnitude in 15 bits; the coder's planes stay within +-32767.
            planes_[c][i] = static_cast<int16_t>(std::clamp(v, -32767, 32767));
        }
}

void CImageCoder::JoinPlanes() {
    int16_t* d = working_.data();
    for (size_t i = 0; i < pixels_; ++i, d += 3) {
        d[0] = planes_[0][i];
        d[1] = planes_[1][i];
        d[2] = planes_[2][i];
    }
}

int CImageCoder::Code(uint8_t* output, size_t capacity, size_t budget) {
    const int16_t* planes[3] = {planes_[0].data(), planes_[1].data(), planes_[2].data()};
    const int n = coder_.Encode(planes, output, capacity, budget);
    return n < 0 ? -2 : n;
}

int CImageCoder::EncodeImage(const uint8_t* frame, uint8_t* output, size_t capacity, size_t budget,
                             const int16_t* const reference[3]) {
    if (config_ == CodecConfig::Older)
        ConvertRgbToYCbCrPlain(working_.data(), frame, pixels_);
    else
        ConvertRgbToYCbCr(working_.data(), frame, pixels_);
    transform_.Forward(working_.data());
    SplitPlanes(reference);
    return Code(output, capacity, budget);
}

int CImageCoder::EncodeResidual(int16_t* samples, uint8_t* output, size_t capacity, size_t budget) {
    transform_.Forward(samples);
    if (samples != working_.data())
        std::copy(samples, samples + pixels_ * 3, working_.begin());
    SplitPlanes(nullptr);
    return Code(output, capacity, budget);
}

bool CImageCoder::DecodeIntoPlanes(const uint8_t* input, size_t length) {
    for (auto& p : planes_)
        std::fill(p.begin(), p.end(), int16_t{0});
    int16_t* planes[3] = {planes_[0].data(), planes_[1].data(), planes_[2].data()};
    return coder_.Decode(planes, input, length);
}

int CImageCoder::DecodeImage(const uint8_t* input, size_t length) {
    const bool ok = DecodeIntoPlanes(input, length);
    JoinPlanes();
    transform_.Inverse(working_.data());
    return ok ? 0 : -2;
}

int CImageCoder::DecodePlanes(const uint8_t* input, size_t length, int16_t* const planes[3], bool isKey) {
    const bool ok = DecodeIntoPlanes(input, length);
    for (int c = 0; c < 3; ++c) {
        int16_t* dst = planes[c];
        const int16_t* src = planes_[c].data();
        if (isKey)
            std::copy(src, src + pixels_, dst);
        else
            for (size_t i = 0; i < pixels_; ++i)
                dst[i] = static_cast<int16_t>(dst[i] + src[i]);
    }
    return ok ? 0 : -2;
}

bool CImageCoder::DecodesToNothing(const uint8_t* input, size_t length) {
    DecodeIntoPlanes(input, length);
    for (const auto& p : planes_)
        if (std::any_of(p.begin(), p.end(), [](int16_t v) { return v != 0; }))
            return false;
    return true;
}

int CImageCoder::DecodePicture(const uint8_t* input, size_t length, int16_t* const reference[3], bool isKey) {
    if (!DecodeIntoPlanes(input, length))
        return -2;
    for (int c = 0; c < 3; ++c) {
        int16_t* ref = reference[c];
        int16_t* p = planes_[c].data();
        if (!isKey)
            for (size_t i = 0; i < pixels_; ++i)
                p[i] = static_cast<int16_t>(p[i] + ref[i]);
        std::copy(p, p + pixels_, ref);
    }
    JoinPlanes();
    transform_.Inverse(working_.data());
    return 0;
}

}  // namespace lmvideo
