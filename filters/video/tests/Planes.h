#pragma once
// Three planes of samples (Y, Cb, Cr), as the codec keeps pictures, made from
// and turned back into the interleaved form (Y, Cb, Cr per pixel).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

struct Planes {
    explicit Planes(size_t pixels = 0) {
        for (auto& p : plane)
            p.assign(pixels, 0);
    }
    static Planes From(const int16_t* interleaved, size_t pixels) {
        Planes planes(pixels);
        for (size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c)
                planes.plane[c][i] = interleaved[3 * i + c];
        return planes;
    }
    std::vector<int16_t> Interleaved() const {
        std::vector<int16_t> out(3 * plane[0].size());
        for (size_t i = 0; i < plane[0].size(); ++i)
            for (int c = 0; c < 3; ++c)
                out[3 * i + c] = plane[c][i];
        return out;
    }
    // Pointers to the planes' samples from `offset` on.
    std::array<int16_t*, 3> At(size_t offset = 0) {
        return {plane[0].data() + offset, plane[1].data() + offset, plane[2].data() + offset};
    }
    std::array<const int16_t*, 3> At(size_t offset = 0) const {
        return {plane[0].data() + offset, plane[1].data() + offset, plane[2].data() + offset};
    }

    std::array<std::vector<int16_t>, 3> plane;
};

}  // namespace lmvideo
