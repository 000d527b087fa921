// Signal processing routines of the speech codec: linear prediction, line spectral
// frequencies, filters, pitch and voicing measures, harmonic analysis and the pieces of
// the synthesiser. Single precision throughout; no state beyond what callers pass in.
//
// Predictor polynomials are A(z) = 1 + a[1] z^-1 + ... + a[p] z^-p stored as a[0..p]
// with a[0] = 1. LSFs are scaled so that 1.0 is half the sampling rate.
#pragma once

#include <cstdint>

#include "SpeechTables.h"

namespace speech {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr int kPitchMin = 20;
inline constexpr int kPitchMax = 140;
inline constexpr int kPitchMinWindow = 160;  // shortest correlation window of the refinement
inline constexpr int kFftLength = 512;
inline constexpr int kMaxFilterOrder = 64;
inline constexpr int kMaxFilterBlock = 512;

// Squared magnitude of A(e^jw).
float PowerResponse(const float* a, int p, float w);

// out[k] = a[k] g^k for k = 1..p, out[0] = a[0]; out may be a.
void BandwidthExpand(const float* a, float* out, float g, int p);

// Sorts the LSFs (at most 10 exchange passes), then spreads neighbours closer than d
// apart in 10 passes; d = 0 only sorts.
void ClampLsfSpacing(float* lsf, float d, int p);

// Reflection coefficients k[0..p-1] and predictor a[0..p] from the autocorrelations
// r[0..p]; returns the residual energy. k may be null.
float Schur(const float* r, float* a, float* k, int p);

// Sum of t[k] T_k(x) for k = 0..n (Chebyshev polynomials of the first kind).
float Chebyshev(float x, const float* t, int n);

// Roots of the Chebyshev series of the sum and difference polynomials (n + 1 terms
// each), alternately, from x = 1 down to -1; stores acos(x) / pi of each root and
// returns how many were found (at most p).
int LsfRootSearch(const float* sum, const float* diff, int n, float* lsf, int p);

// LSFs of a predictor; false when fewer than p roots were found, in which case the
// entries past the roots found keep their contents.
bool LpcToLsf(const float* a, float* lsf, int p);
void LsfToLpc(const float* lsf, float* a, int p);

// Step-down recursion: k[0..p-1] from a[0..p]; false (remaining k set to 0) when the
// predictor is not minimum phase.
bool LpcToReflection(const float* a, float* k, int p);
void ReflectionToLpc(const float* k, float* a, int p);

// In place; x[-p..-1] hold the previous outputs.
void AllPoleFilter(const float* a, int p, float* x, int n);
// In place, computed from the end; x[-p..-1] hold the previous inputs.
void FirFilter(const float* b, int p, float* x, int n);

// The same with the history in mem[0..p-1] (oldest first). The memory saved is the
// state after the first `keep` samples, for windows whose tail the next call sees again.
void AllPoleFilter(const float* a, int p, float* x, int n, float* mem, int keep);
void FirFilter(const float* b, int p, float* x, int n, float* mem, int keep);

// Memories of a filter run as a pole section followed by a zero section.
template <int Order>
struct IirMemory {
    float pole[Order] = {};
    float zero[Order] = {};
};

template <int Order>
void IirFilter(const float* num, const float* den, IirMemory<Order>& mem, float* x, int n,
               int keep) {
    AllPoleFilter(den, Order, x, n, mem.pole, keep);
    FirFilter(num, Order, x, n, mem.zero, keep);
}

// r[k] = sum x[i] x[i+k] for k = 0..p; r[0] is at least 1.
void Autocorrelation(const float* x, int n, float* r, int p);

void ApplyWindow(const float* x, const float* w, float* out, int n);

// Integer pitch search around `centre` (the signal must be readable from
// centre - (length + upper) / 2 for upper + length samples). Returns the best lag.
int IntegerPitch(const float* centre, int lower, int upper, int length, float* corr);

// Fractional pitch refinement around `pitch` with an integer search of +-range first.
// Reads centre[-150..150].
float FractionalPitch(const float* centre, float pitch, int range, float* corr);

// For a pitch below 30, lowers corr to the correlation at the smallest multiple of the
// pitch that reaches 30. Returns that multiple, or 0 when the pitch is not short.
float ShortPitchCheck(const float* centre, float pitch, float* corr);

// Refines the pitch and replaces it by the first submultiple (pitch / 8 ... pitch / 2,
// not below the shortest pitch) whose correlation exceeds threshold times its own.
float DoublingCheck(const float* centre, float pitch, float threshold, float* corr);

// Keeps the last three well-correlated pitches; their median is the average pitch.
class PitchAverager {
public:
    void Reset();
    float Update(float pitch, float corr, float threshold);
    float Average() const { return average_; }

private:
    float good_[3] = {50.0f, 50.0f, 50.0f};
    float average_ = 50.0f;
};

// y[i] = |x[i]| - |x[i-1]| + 1.9266 y[i-1] - 0.9409 y[i-2], in place. mem holds
// |x[-1]|, y[-1], y[-2]; saved after `keep` samples.
void Envelope(float* x, int n, float* mem, int keep);

float Peakiness(const float* x, int n);

// Level in dB of a window centred on `centre`: the smallest multiple of pitch not below
// minLength (halved when above maxLength).
float FrameGain(const float* centre, float pitch, int minLength, int maxLength);

// Magnitudes of the first ten harmonics of n windowed samples (all 1.0 beyond
// pitch / 4 harmonics).
void HarmonicMagnitudes(const float* x, int n, float pitch, float* mag);

// In-place radix-2 complex FFT (interleaved real and imaginary parts), e^(-j...) sign.
void Fft(float* data, int n);

// x[m] = sum over k = 0..n/2 of c_k mag[k] cos(2 pi k m / n).
void InverseRealDft(const float* mag, float* x, int n);

// Scales x to the RMS `gain`, blending the first 9 samples from prevScale; returns the
// new scale factor.
float ScaleAdjust(float* x, int n, float gain, float prevScale);

// Tracks the background level from the frame gains (dB).
void NoiseEstimate(float gain, float* estimate);
// Attenuation in dB (0..6) of a gain near the noise estimate.
float NoiseSuppression(float gain, float estimate);

float BoundedInterpolate(float x, float x0, float y0, float x1, float y1);
void Interpolate(const float* a, const float* b, float* out, float f, int n);
float Median(const float* v, int n);

// The 15-bit linear congruential generator of the Windows C runtime's rand(), one per
// codec so that other callers of rand() do not change the codec's output.
class SpeechRandom {
public:
    explicit SpeechRandom(std::uint32_t seed = 1) : state_(seed) {}
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    // Uniform in -a..a.
    float Uniform(float a) { return 2.0f * a * (static_cast<float>(Next()) / 32767.0f - 0.5f); }

private:
    std::uint32_t state_;
};

}  // namespace speech
