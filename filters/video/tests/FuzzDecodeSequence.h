#pragma once
// Shared body of the decoder fuzz targets. Input: one byte of options (bit 0
// codec mode, bit 1 RGB 5-6-5 output, bit 2 post-filter, bit 3 bitstream
// version 4), one byte choosing the picture size, then frames, each behind a
// two-byte little-endian length whose bit 15 toggles the codec mode first.
// The first frame is made a key frame, so that the decoder gets past its
// wait for one and reaches vector decoding and prediction. Pictures stay
// small and sequences short, so that a run tries many inputs a second; the
// seeds (make_video_seeds) are real coded sequences in this form.

#include "codec/ColourConversion.h"
#include "codec/FrameCoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

// Picture sizes: both block-aligned and odd ones (the older configuration's
// mode 0 codes any size; the others align or refuse).
inline constexpr int kFuzzPictureSizes[][2] = {{16, 16}, {24, 16}, {32, 24}, {40, 32}, {48, 17},
                                               {18, 14}, {8, 8},   {12, 20}, {21, 19}};
inline constexpr size_t kFuzzMaxFrames = 8;

inline void FuzzDecodeSequence(CodecConfig config, const uint8_t* data, size_t size) {
    const auto& kSizes = kFuzzPictureSizes;
    static constexpr size_t kMaxFrames = kFuzzMaxFrames;
    if (size < 2)
        return;
    const uint8_t options = data[0];
    const auto& dims = kSizes[data[1] % (sizeof kSizes / sizeof kSizes[0])];
    const int width = dims[0], height = dims[1];
    const int kind = options & 2 ? kPictureRgb565 : kPictureRgb24;
    int mode = options & 1;
    CFrameCoder decoder(config);
    decoder.SetCodecMode(mode);
    decoder.SetVersion4(options & 8);
    std::vector<uint8_t> picture(OutputStride(kind, width) * static_cast<size_t>(height));
    size_t pos = 2;
    for (size_t frame = 0; frame < kMaxFrames && pos + 2 <= size; ++frame) {
        const unsigned prefix = data[pos] | data[pos + 1] << 8;
        pos += 2;
        if (prefix & 0x8000) {
            mode ^= 1;
            decoder.SetCodecMode(mode);
        }
        const size_t length = std::min<size_t>(prefix & 0x7FFF, size - pos);
        std::vector<uint8_t> coded(data + pos, data + pos + length);
        pos += length;
        if (frame == 0 && !coded.empty())
            coded[0] &= 0xFE;
        size_t written = 0;
        decoder.DecodeFrame(coded.data(), coded.size(), picture.data(), picture.size(), width, height, options & 4,
                            kind, &written);
        if (written > picture.size())
            __builtin_trap();
    }
}

}  // namespace lmvideo
