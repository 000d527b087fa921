#pragma once
// The reversible integer 5/3 lifting wavelet, its subband layout, and the
// chroma damping step of the wavelet-difference mode. The three components of
// a picture are transformed alike and independently, so the codec keeps them
// as three planes; the interleaved form (Y, Cb, Cr per pixel) is the same
// transform on the same samples.

#include "codec/CodecTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The transform's kernels: the forward lifting of a row and of a column
// pass's row pair, and the inverse steps as element-wise operations over n
// positions, in 16-bit results of 32-bit sums (every >> arithmetic). `out`
// may be the first input; it overlaps no other input.
struct LiftKernel {
    const char* name;
    // A row of n >= 4 samples lifted into `out`: the low part in its first
    // n / 2 samples (first update (h + 1) >> 1), the high part from sample
    // (n + 1) / 2; an odd row's last sample is left to the caller. `scratch`
    // holds n samples.
    void (*forwardRow)(const int16_t* in, int16_t* out, int n, int16_t* scratch);
    // One row pair of a column pass over n columns: high = x1 - ((x0 + x2) >> 1),
    // low = x0 + ((before + high + 2) >> 2), high itself for a null `before`.
    // The outputs overlap no input.
    void (*columnPair)(int16_t* low, int16_t* high, const int16_t* x0, const int16_t* x1, const int16_t* x2,
                       const int16_t* before, int n);
    // The inverse of forwardRow in place: row[2j] and row[2j + 1] the even
    // and odd samples, plus addend[i] at row[i] when an addend is given; an
    // odd row's last sample is left to the caller. `scratch` holds n + 16
    // samples.
    void (*inverseRow)(int16_t* row, int n, const int16_t* addend, int16_t* scratch);
    // out = x + ((a + b) >> 1), out = x - ((a + b + 2) >> 2)
    void (*unpredict)(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n);
    void (*unupdate)(int16_t* out, const int16_t* x, const int16_t* a, const int16_t* b, int n);
    // out = (a + b) >> 1: the odd samples of an inverse step whose high part is 0.
    void (*average)(int16_t* out, const int16_t* a, const int16_t* b, int n);
    // The inverse of a run whose high part is 0: run[2j] = low[j],
    // run[2j + 1] = (low[j] + low[j + 1]) >> 1, the last odd sample
    // low[pairs - 1]; plus addend[i] at run[i] when an addend is given.
    // `run` may be `low`; `scratch` holds `pairs` samples.
    void (*expand)(const int16_t* low, int16_t* run, int pairs, const int16_t* addend, int16_t* scratch);
    // expand of the means low[j] = (a[j] + b[j]) >> 1; `run` overlaps neither.
    void (*expandMean)(const int16_t* a, const int16_t* b, int16_t* run, int pairs, const int16_t* addend,
                       int16_t* scratch);
    // expand of `a` into `even` and expandMean of `a` and `b` into `odd` at
    // once, each with its addend (both null or both given); neither output
    // overlaps an input.
    void (*expandTwo)(const int16_t* a, const int16_t* b, int16_t* even, int16_t* odd, int pairs,
                      const int16_t* addEven, const int16_t* addOdd, int16_t* scratch);
    // Whether any of n samples is not 0.
    bool (*anyNonzero)(const int16_t* p, int n);
    // The coder's samples: p = p - r (16-bit saturating; p alone for a null
    // r) with -32768 raised to -32767, over n samples. Returns the sum of
    // squares of the results when `squares`, else 0.
    uint64_t (*limit)(int16_t* p, const int16_t* r, size_t n, bool squares);
};
// The plain kernel for the older configuration, the processor's for the
// current one; every kernel gives the plain results.
const LiftKernel& LiftKernelFor(CodecConfig config);
int LiftKernelCount();
const LiftKernel& LiftKernelAt(int index);

// Multi-level 2-D transform of one picture size, in place.
class CWaveletTransform {
public:
    CWaveletTransform(int width, int height, LiftRounding rounding);

    // One plane of width x height samples whose rows lie `stride` apart.
    void ForwardPlane(int16_t* plane, ptrdiff_t stride);
    void InversePlane(int16_t* plane, ptrdiff_t stride) { InversePlane(plane, stride, plane, stride, nullptr); }
    // The inverse of a plane of coefficients into `out`, which may be the
    // coefficients themselves; otherwise they are left as they are.
    // `firstNonzero`, when given, holds each coefficient row's first column
    // that is not 0 (the width or more for a row of zeros). `addend`, when
    // given, is a width x height plane (rows `width` apart) added to the
    // picture as each row is made. `highLevels`, when given, holds per
    // coefficient row a bit i for each level i (coarsest 0) whose high
    // columns may hold a coefficient that is not 0.
    void InversePlane(const int16_t* coefficients, ptrdiff_t coefficientStride, int16_t* out, ptrdiff_t outStride,
                      const int* firstNonzero, const int16_t* addend = nullptr, const uint32_t* highLevels = nullptr);
    // An interleaved buffer (Y, Cb, Cr per pixel): each component as a plane.
    // 0, or -1 without a buffer.
    int Forward(int16_t* buffer);
    int Inverse(int16_t* buffer);

    const CSubbandLayout& Layout() const { return layout_; }

private:
    void ForwardRows(const int16_t* plane, ptrdiff_t stride, int c, int d);
    void ForwardColumns(int16_t* plane, ptrdiff_t stride, int c, int d);
    // `zeroRowsMade`: the rows whose high parts are 0 are made already.
    void InverseRows(int16_t* plane, ptrdiff_t stride, int c, int d, const int16_t* addend, const uint8_t* zeroHigh,
                     bool zeroRowsMade);
    // Which rows of a level's column pass have high parts that are all 0.
    void ZeroHighRows(const uint32_t* highLevels, int level, int d);
    // True when it made the rows whose high parts are 0 whole, `addend`
    // (the last level's) added.
    bool InverseColumns(const int16_t* low, const int16_t* coefficients, ptrdiff_t coefficientStride, int16_t* out,
                        ptrdiff_t outStride, int c, int d, const int* firstNonzero, const uint8_t* zeroHigh,
                        const int16_t* addend);
    template <typename Step>
    int Interleaved(int16_t* buffer, Step step);

    int width_;
    int height_;
    LiftRounding rounding_;
    const LiftKernel& kernel_;
    CSubbandLayout layout_;
    std::vector<int16_t> run_;   // one row's scratch
    std::unique_ptr<int16_t[]> rows_;  // a level's rows between the row and column passes; the inverse's even rows
    std::vector<uint8_t> zeroRows_;  // inverse column pass: which high rows are all 0
    std::vector<uint8_t> zeroHigh_;  // inverse row pass: which rows' high parts are all 0
};

// Damps the accumulated wavelet-difference reconstruction between frames: for
// each plane with a flag f in 1...L, the HL band rows of level L - f are
// cleared and the row below them halved as (v >> 2) * 2.
void DampChroma(int16_t* const planes[3], const int widths[3], const int heights[3], const int flags[3]);
// The level DampChroma damps for flag f in a plane of that layout; null
// when it leaves the plane alone.
const SubbandLevel* DampedLevel(const CSubbandLayout& layout, int flag);
// A sample of the row DampChroma halves, as it leaves it.
inline int16_t DampedSample(int16_t v) { return static_cast<int16_t>((v >> 2) * 2); }

}  // namespace lmvideo
