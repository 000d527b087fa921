#pragma once
// Conversions between interleaved 8-bit (unsigned) or 16-bit (signed,
// little-endian) PCM and the per-channel float arrays of libvorbis.

#include <cstddef>
#include <cstdint>

namespace VorbisPcm {

// De-interleaves `frames` frames of `channels` channels into out[channel][frame]:
// 8 bits (v - 128) / 128, 16 bits v / 32768.
void ToFloat(const uint8_t* pcm, std::size_t frames, unsigned channels, unsigned bitsPerSample,
             float* const* out);

// Interleaves `frames` frames from in[channel][frame]: 16 bits
// trunc(s * 32767) limited to -32768..32767, 8 bits 128 + trunc(s * 128)
// limited to 0..255. A value that is not a number gives silence.
void FromFloat(float* const* in, std::size_t frames, unsigned channels,
               unsigned bitsPerSample, uint8_t* pcm);

}  // namespace VorbisPcm
