/*
 * Converts samples one by one between interleaved PCM and per-channel floats. Any bit depth other
 * than 8 takes the 16-bit path, so callers must pass 8 or 16.
 */
#include "VorbisPcm.h"

#include <cmath>

namespace VorbisPcm {

namespace {

// trunc(value) limited to lo..hi; not-a-number gives `silence`. The limits
// are applied before the conversion, which is undefined out of range.
int Quantise(double value, int lo, int hi, int silence)
{
    // This test comes first because both comparisons below are false for not-a-number.
    if (std::isnan(value))
        return silence;
    if (value <= lo)
        return lo;
    if (value >= hi)
        return hi;
    return int(value);
}

}  // namespace

void ToFloat(const uint8_t* pcm, std::size_t frames, unsigned channels, unsigned bitsPerSample,
             float* const* out)
{
    for (std::size_t j = 0; j < frames; ++j) {
        for (unsigned c = 0; c < channels; ++c) {
            std::size_t index = c + j * channels;
            if (bitsPerSample == 8) {
                // 0 gives -1.0, 128 gives 0.0 and 255 gives 0.9921875.
                out[c][j] = float((pcm[index] - 128.0) * 0.0078125);
            } else {
                // The cast to int16_t restores the sign: bytes 00 80 give -32768, so -1.0.
                auto value = int16_t(uint16_t(pcm[2 * index] | pcm[2 * index + 1] << 8));
                out[c][j] = float(value * 3.0517578125e-05);
            }
        }
    }
}

void FromFloat(float* const* in, std::size_t frames, unsigned channels,
               unsigned bitsPerSample, uint8_t* pcm)
{
    for (std::size_t j = 0; j < frames; ++j) {
        for (unsigned c = 0; c < channels; ++c) {
            double s = in[c][j];
            std::size_t index = c + j * channels;
            if (bitsPerSample == 8) {
                // 1.0 scales to 128, is limited to 127 and is stored as 255, while -1.0 is stored
                // as 0.
                pcm[index] = uint8_t(128 + Quantise(s * 128.0, -128, 127, 0));
            } else {
                auto value = uint16_t(Quantise(s * 32767.0, -32768, 32767, 0));
                pcm[2 * index] = uint8_t(value);
                pcm[2 * index + 1] = uint8_t(value >> 8);
            }
        }
    }
}

}  // namespace VorbisPcm
