#pragma once
// The decoder's optional post-filter: an edge-preserving weighted mean of the
// 5 x 5 neighbourhood (spatial and range weights), with the centre's own
// weight taken out and a median fallback for isolated values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

class CBlurFilter {
public:
    CBlurFilter(int width, int height);

    // Filters a width x height RGB24 picture (rows packed at 3 * width) in place.
    void Apply(uint8_t* picture);

    // Range weight R[d] for d = -256...256 and spatial weight K[dy][dx] for
    // dx, dy = -2...2, truncated from 128 * e^(-(d/32)^2) and 128 * e^(-(dx^2 + dy^2)/64).
    int RangeWeight(int d) const { return range_[static_cast<size_t>(d + 256)]; }
    int SpatialWeight(int dx, int dy) const { return spatial_[static_cast<size_t>((dy + 2) * 5 + dx + 2)]; }

private:
    int width_;
    int height_;
    std::vector<uint8_t> padded_;  // (width + 4) x (height + 4) pixels
    std::array<int, 513> range_{};
    std::array<int, 25> spatial_{};
    std::vector<int> weight_;  // spatial x range for each window position and difference
};

}  // namespace lmvideo
