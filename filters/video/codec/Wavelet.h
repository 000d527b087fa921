#pragma once
// The reversible integer 5/3 lifting wavelet on the interleaved Y, Cb, Cr
// working buffer, its subband layout, and the chroma damping step of the
// wavelet-difference mode.

#include "codec/CodecTypes.h"

#include <cstdint>
#include <vector>

namespace lmvideo {

// Number of significant bits of an unsigned 16-bit value (0 for 0).
int BitLength(uint32_t value);

// One decomposition level: sizes of its low and high parts.
struct SubbandLevel {
    uint16_t lowWidth = 0;
    uint16_t highWidth = 0;
    uint16_t lowHeight = 0;
    uint16_t highHeight = 0;
};

// Levels of a picture size, coarsest (index 0) to finest; the final low-low
// band is the coarsest level's low width x low height corner.
class CSubbandLayout {
public:
    CSubbandLayout(int width, int height);

    int Levels() const { return static_cast<int>(levels_.size()); }
    const SubbandLevel& Level(int index) const { return levels_[static_cast<size_t>(index)]; }
    int LowBandWidth() const { return llWidth_; }
    int LowBandHeight() const { return llHeight_; }

private:
    std::vector<SubbandLevel> levels_;
    int llWidth_ = 0;
    int llHeight_ = 0;
};

// The two roundings of the first low-pass update: (x[1] + 1) >> 1 in the
// current configuration, x[1] >> 1 in the older one.
enum class LiftRounding { Current, Older };

inline LiftRounding RoundingOf(CodecConfig config) {
    return config == CodecConfig::Older ? LiftRounding::Older : LiftRounding::Current;
}

// One-dimensional lifting of an even run of n samples spaced by stride.
void LiftForward53(int16_t* x, int n, int stride, LiftRounding rounding);
void LiftInverse53(int16_t* x, int n, int stride, LiftRounding rounding);

// Multi-level 2-D transform of an interleaved (Y, Cb, Cr per pixel) buffer of
// one picture size, in place.
class CWaveletTransform {
public:
    CWaveletTransform(int width, int height, LiftRounding rounding);

    int Forward(int16_t* buffer);
    int Inverse(int16_t* buffer);

private:
    void ForwardRows(int16_t* buffer, int c, int d);
    void ForwardColumns(int16_t* buffer, int c, int d);
    void InverseRows(int16_t* buffer, int c, int d);
    void InverseColumns(int16_t* buffer, int c, int d);

    int width_;
    int height_;
    LiftRounding rounding_;
    CSubbandLayout layout_;
    std::vector<int16_t> run_;    // one row run, three components
    std::vector<int16_t> block_;  // the rows of one level during a column pass
};

// Damps the accumulated wavelet-difference reconstruction between frames: for
// each plane with a flag f in 1...L, the HL band rows of level L - f are
// cleared and the row below them halved as (v >> 2) * 2.
void DampChroma(int16_t* const planes[3], const int widths[3], const int heights[3], const int flags[3]);

}  // namespace lmvideo
