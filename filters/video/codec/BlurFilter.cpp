/*
 * Smooths a picture in place while keeping its edges. The constructor computes the weight tables
 * once; Apply copies the picture into a padded buffer, reads every window from that copy and
 * writes the results over the picture, so no filtered pixel feeds a later one. The buffer is a
 * member that each call overwrites, so one object cannot serve two calls at the same time.
 */
#include "codec/BlurFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lmvideo {

CBlurFilter::CBlurFilter(int width, int height)
    : width_(width), height_(height), padded_(static_cast<size_t>(width + 4) * (height + 4) * 3) {
    for (int d = -256; d <= 256; ++d) {
        const double x = d / 32.0;
        // Truncation ends the range weight at a difference of 71: 70 gives about 1.07 and so 1, 71
        // gives about 0.93 and so 0.
        range_[static_cast<size_t>(d + 256)] = static_cast<int>(128.0 * std::exp(-(x * x)));
    }
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            spatial_[static_cast<size_t>((dy + 2) * 5 + dx + 2)] =
                static_cast<int>(128.0 * std::exp(-(dx * dx + dy * dy) / 64.0));
    // Each of the 25 window positions has 511 entries, with difference d at d + 255, so Apply
    // needs one lookup per neighbour.
    weight_.resize(25 * 511);
    for (int k = 0; k < 25; ++k)
        for (int d = -255; d <= 255; ++d)
            weight_[static_cast<size_t>(k) * 511 + static_cast<size_t>(d + 255)] =
                spatial_[static_cast<size_t>(k)] * range_[static_cast<size_t>(d + 256)];
}

void CBlurFilter::Apply(uint8_t* picture) {
    const int w = width_, h = height_;
    if (w <= 0 || h <= 0 || !picture)
        return;
    const size_t pw = static_cast<size_t>(w) + 4;
    const size_t rowBytes = pw * 3;
    auto padRow = [&](int row) { return padded_.data() + rowBytes * static_cast<size_t>(row); };
    // Rows 2...h+1 hold the picture, the two rows above and below mirror it
    // with the edge row repeated; then the columns likewise.
    auto pictureRow = [&](int y) { return picture + static_cast<size_t>(std::clamp(y, 0, h - 1)) * w * 3; };
    for (int y = 0; y < h; ++y)
        std::memcpy(padRow(y + 2) + 6, pictureRow(y), static_cast<size_t>(w) * 3);
    std::memcpy(padRow(1) + 6, pictureRow(0), static_cast<size_t>(w) * 3);
    // The row number is clamped, so a picture of one row repeats that row here.
    std::memcpy(padRow(0) + 6, pictureRow(1), static_cast<size_t>(w) * 3);
    std::memcpy(padRow(h + 2) + 6, pictureRow(h - 1), static_cast<size_t>(w) * 3);
    std::memcpy(padRow(h + 3) + 6, pictureRow(h - 2), static_cast<size_t>(w) * 3);
    // Runs over the padding rows too, after they are filled, which also gives the corners their
    // values.
    for (int row = 0; row < h + 4; ++row) {
        uint8_t* r = padRow(row);
        std::memcpy(r + 3, r + 6, 3);
        std::memcpy(r + 0, r + 9, 3);
        std::memcpy(r + (static_cast<size_t>(w) + 2) * 3, r + (static_cast<size_t>(w) + 1) * 3, 3);
        std::memcpy(r + (static_cast<size_t>(w) + 3) * 3, r + static_cast<size_t>(w) * 3, 3);
    }

    const ptrdiff_t offsets[25] = {
#define ROW(dy) (dy) * static_cast<ptrdiff_t>(rowBytes) - 6, (dy) * static_cast<ptrdiff_t>(rowBytes) - 3, \
                (dy) * static_cast<ptrdiff_t>(rowBytes), (dy) * static_cast<ptrdiff_t>(rowBytes) + 3,    \
                (dy) * static_cast<ptrdiff_t>(rowBytes) + 6
        ROW(-2), ROW(-1), ROW(0), ROW(1), ROW(2)
#undef ROW
    };
    // The centre's own weight: spatial 128 times range 128 at difference 0.
    constexpr int kCentre = 128 * 128;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = padRow(y + 2) + 6;
        uint8_t* dst = picture + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x, src += 3, dst += 3) {
            int result[3];
            bool isolated = false;
            for (int c = 0; c < 3; ++c) {
                const int centre = src[c];
                int s = 0, t = 0;
                for (int k = 0; k < 25; ++k) {
                    const int v = src[offsets[k] + c];
                    const int wgt = weight_[static_cast<size_t>(k) * 511 + static_cast<size_t>(centre - v + 255)];
                    s += wgt;
                    t += wgt * v;
                }
                // Nothing but the centre has weight: all 24 neighbours differ from it by 71 or
                // more in this channel. One such channel sends the whole pixel to the median.
                if (s == kCentre) {
                    isolated = true;
                    break;
                }
                // The divisor is above zero here, and a weighted mean of bytes stays within 0 to
                // 255.
                result[c] = (t - kCentre * centre) / (s - kCentre);
            }
            if (isolated) {
                // The median of the eight ring neighbours, byte by byte.
                static constexpr int kRing[8] = {6, 7, 8, 11, 13, 16, 17, 18};
                for (int c = 0; c < 3; ++c) {
                    int ring[8];
                    for (int k = 0; k < 8; ++k)
                        ring[k] = src[offsets[kRing[k]] + c];
                    std::sort(ring, ring + 8);
                    // Eight values have no middle one, so the fourth and fifth are averaged,
                    // rounding down: 10 and 13 give 11.
                    result[c] = (ring[3] + ring[4]) >> 1;
                }
            }
            dst[0] = static_cast<uint8_t>(result[0]);
            dst[1] = static_cast<uint8_t>(result[1]);
            dst[2] = static_cast<uint8_t>(result[2]);
        }
    }
}

}  // namespace lmvideo
