/*
 * Provides the numeric routines for speech analysis and synthesis: linear prediction, line
 * spectral frequencies (LSFs), filters, pitch search, spectra and levels. The results chain
 * together: Autocorrelation feeds Schur, whose coefficients LpcToLsf turns into frequencies and
 * LsfToLpc turns back for the filters. Coefficient arrays start with a[0] = 1 and the all-pole
 * filter subtracts the rest, so the signs must agree throughout. The pitch routines take a pointer
 * to the middle of a signal and read on both sides of it, which the caller must have filled. Apart
 * from PitchAverager no state is kept here; filter memories belong to the caller.
 */
#include "SpeechDsp.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace speech {

namespace {

float Dot(const float* a, const float* b, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// Coefficients of the product of the factors 1 - 2 cos(pi f) z^-1 + z^-2 over the
// given LSFs (every second one of lsf, starting at `first`).
void LsfProduct(const float* lsf, int first, int p, float* c) {
    c[0] = 1.0f;
    for (int i = 1; i <= p; ++i) c[i] = 0.0f;
    int degree = 0;
    for (int j = first; j < p; j += 2) {
        const float b = -2.0f * std::cos(kPi * lsf[j]);
        // Multiplies in place by 1 + b z^-1 + z^-2. Running downwards keeps c[i - 1] and c[i - 2]
        // at their old values; c[1] is done apart because c[-1] does not exist.
        for (int i = degree + 2; i >= 2; --i) c[i] += b * c[i - 1] + c[i - 2];
        c[1] += b * c[0];
        degree += 2;
    }
}

}  // namespace

// Squared magnitude of the polynomial at w radians per sample; an all-pole filter with these
// coefficients has the reciprocal as its power response. a[0] is taken as 1 and not read.
float PowerResponse(const float* a, int p, float w) {
    float re = 1.0f, im = 0.0f;
    for (int k = 1; k <= p; ++k) {
        const float angle = static_cast<float>(k) * w;
        re += a[k] * std::cos(angle);
        im -= a[k] * std::sin(angle);
    }
    return re * re + im * im;
}

// Scales a[k] by g to the power k, which moves each root towards the origin by the factor g; g =
// 0.5 halves a[1] and quarters a[2]. out may be a itself.
void BandwidthExpand(const float* a, float* out, float g, int p) {
    float factor = g;
    out[0] = a[0];
    for (int k = 1; k <= p; ++k) {
        out[k] = a[k] * factor;
        factor *= g;
    }
}

// Sorts w, then pushes apart neighbours closer than d; a d of 0 only sorts. The number of passes
// is fixed, so crowded values may still end up closer than d.
void ClampLsfSpacing(float* w, float d, int p) {
    for (int pass = 0; pass < 10; ++pass) {
        bool exchanged = false;
        for (int i = 0; i + 1 < p; ++i) {
            if (w[i] > w[i + 1]) {
                std::swap(w[i], w[i + 1]);
                exchanged = true;
            }
        }
        if (!exchanged) break;
    }
    if (d <= 0.0f) return;
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = 0; i + 1 < p; ++i) {
            const float gap = w[i + 1] - w[i];
            if (gap >= d) continue;
            // Each side moves half the shortfall if it has room: with d = 0.02, 0.30 and 0.31
            // become 0.295 and 0.315. A neighbour less than 2d away limits the move to half the
            // room beyond d: at a distance of 0.025, to 0.0025. One nearer than d stops it.
            const float half = (d - gap) / 2.0f;
            float down = half, up = half;
            if (i == 0) {
                // The outermost values have no neighbour, so near 0 or 1 they move only halfway to
                // that bound and never reach it.
                if (w[0] < d) down = w[0] / 2.0f;
            } else {
                const float outer = w[i] - w[i - 1];
                if (outer < d) down = 0.0f;
                else if (outer < 2.0f * d) down = std::min(half, (outer - d) / 2.0f);
            }
            if (i + 2 == p) {
                if (w[i + 1] > 1.0f - d) up = (1.0f - w[i + 1]) / 2.0f;
            } else {
                const float outer = w[i + 2] - w[i + 1];
                if (outer < d) up = 0.0f;
                else if (outer < 2.0f * d) up = std::min(half, (outer - d) / 2.0f);
            }
            w[i] -= down;
            w[i + 1] += up;
        }
    }
}

// Finds the reflection coefficients directly from the correlations, then the predictor from them,
// and returns the energy of the prediction error. For r = {1, 0.5} and p = 1 this gives k = -0.5,
// a[1] = -0.5 and energy 0.75. k may be null.
float Schur(const float* r, float* a, float* k, int p) {
    assert(p <= kMaxFilterOrder);
    // Correlations of the forward (u) and backward (v) lattice errors with the input.
    float u[kMaxFilterOrder + 1], v[kMaxFilterOrder + 1], refl[kMaxFilterOrder];
    for (int i = 0; i <= p; ++i) u[i] = v[i] = r[i];
    float energy = r[0];
    int m = 1;
    for (; m <= p; ++m) {
        // v[m - 1] is the error energy left so far. If it is not positive, or the next coefficient
        // reaches magnitude 1, the recursion stops and the remaining coefficients become 0, which
        // keeps the all-pole filter stable. The negated tests also catch NaN.
        if (!(v[m - 1] > 0.0f)) break;
        const float km = -u[m] / v[m - 1];
        if (!(std::fabs(km) < 1.0f)) break;
        refl[m - 1] = km;
        // Downwards, because v[i - 1] must still hold the value of the previous stage.
        for (int i = p; i >= m; --i) {
            const float ui = u[i], vi = v[i - 1];
            u[i] = ui + km * vi;
            v[i] = vi + km * ui;
        }
        energy *= 1.0f - km * km;
    }
    for (; m <= p; ++m) refl[m - 1] = 0.0f;
    ReflectionToLpc(refl, a, p);
    if (k) std::memcpy(k, refl, sizeof(float) * static_cast<size_t>(p));
    return energy;
}

// Sums t[k] times the Chebyshev polynomial T_k(x) for k = 0 to n by Clenshaw's recurrence, without
// computing a cosine.
float Chebyshev(float x, const float* t, int n) {
    float b1 = 0.0f, b2 = 0.0f;
    for (int k = n; k >= 1; --k) {
        const float b0 = t[k] + 2.0f * x * b1 - b2;
        b2 = b1;
        b1 = b0;
    }
    return t[0] + x * b1 - b2;
}

// Walks x = cos w from 1 down to -1, so the frequencies come out ascending. Roots of the two
// series alternate, the first belonging to sum; after each root the search therefore changes
// series and goes on from that point. A result below p means that some roots were not found.
int LsfRootSearch(const float* sum, const float* diff, int n, float* lsf, int p) {
    const float* series[2] = {sum, diff};
    const float step = 1.0f / 128.0f;
    int found = 0, which = 0;
    float xHigh = 1.0f, yHigh = Chebyshev(xHigh, series[0], n);
    while (xHigh > -1.0f && found < p) {
        const float xLow = std::max(xHigh - step, -1.0f);
        const float yLow = Chebyshev(xLow, series[which], n);
        if (yLow * yHigh > 0.0f) {
            xHigh = xLow;
            yHigh = yLow;
            continue;
        }
        float lo = xLow, hi = xHigh, yLo = yLow, yHi = yHigh;
        // Four halvings shrink the interval from 1/128 to 1/2048; a straight line between its ends
        // then gives the root.
        for (int i = 0; i < 4; ++i) {
            const float mid = 0.5f * (lo + hi);
            const float yMid = Chebyshev(mid, series[which], n);
            if (yLo * yMid <= 0.0f) {
                hi = mid;
                yHi = yMid;
            } else {
                lo = mid;
                yLo = yMid;
            }
        }
        const float root = (yLo != yHi) ? lo + (hi - lo) * yLo / (yLo - yHi) : 0.5f * (lo + hi);
        lsf[found++] = std::acos(std::clamp(root, -1.0f, 1.0f)) / kPi;
        which ^= 1;
        xHigh = root;
        yHigh = Chebyshev(root, series[which], n);
    }
    return found;
}

// On false, only the entries for the roots that were found have been written to lsf.
bool LpcToLsf(const float* a, float* lsf, int p) {
    assert(p % 2 == 0 && p <= kMaxFilterOrder);
    const int n = p / 2;
    // Sum and difference polynomials with their roots at z = -1 and z = 1 divided out;
    // both are symmetric, so the first n + 1 coefficients describe them.
    float sumPoly[kMaxFilterOrder + 1], diffPoly[kMaxFilterOrder + 1];
    float prevSum = 0.0f, prevDiff = 0.0f;
    for (int i = 0; i <= n; ++i) {
        const float ai = (i == 0) ? 1.0f : a[i];
        // For p = 10, coefficient 1 pairs with 10 and coefficient 5 with 6. Coefficient 0 pairs
        // with one past the end, which counts as 0.
        const float mirror = (i == 0) ? 0.0f : a[p + 1 - i];
        sumPoly[i] = ai + mirror - prevSum;
        diffPoly[i] = ai - mirror + prevDiff;
        prevSum = sumPoly[i];
        prevDiff = diffPoly[i];
    }
    // As Chebyshev series in x = cos w: the middle coefficient halved.
    float sumSeries[kMaxFilterOrder / 2 + 1], diffSeries[kMaxFilterOrder / 2 + 1];
    for (int k = 1; k <= n; ++k) {
        sumSeries[k] = sumPoly[n - k];
        diffSeries[k] = diffPoly[n - k];
    }
    sumSeries[0] = 0.5f * sumPoly[n];
    diffSeries[0] = 0.5f * diffPoly[n];
    const int found = LsfRootSearch(sumSeries, diffSeries, n, lsf, p);
    ClampLsfSpacing(lsf, 0.0f, found);
    return found == p;
}

// Even entries build one polynomial and odd entries the other, so the copy is sorted first: values
// out of order would land in the wrong product. For p = 2, the LSFs 1/3 and 2/3 give {1, -1, 1}
// and {1, 1, 1}; restoring the roots at z = -1 and z = 1 and averaging gives a = {1, 0, 0}, a flat
// spectrum.
void LsfToLpc(const float* lsfIn, float* a, int p) {
    assert(p % 2 == 0 && p <= kMaxFilterOrder);
    float lsf[kMaxFilterOrder];
    std::memcpy(lsf, lsfIn, sizeof(float) * static_cast<size_t>(p));
    ClampLsfSpacing(lsf, 0.0f, p);
    float sum[kMaxFilterOrder + 1], diff[kMaxFilterOrder + 1];
    LsfProduct(lsf, 0, p, sum);
    LsfProduct(lsf, 1, p, diff);
    a[0] = 1.0f;
    for (int i = 1; i <= p; ++i)
        a[i] = 0.5f * ((sum[i] + sum[i - 1]) + (diff[i] - diff[i - 1]));
}

// Undoes ReflectionToLpc order by order from the top: {1, -0.6, 0.2} yields 0.2, then (-0.6 +
// 0.12) / 0.96 = -0.5.
bool LpcToReflection(const float* a, float* k, int p) {
    assert(p <= kMaxFilterOrder);
    float b[kMaxFilterOrder + 1], next[kMaxFilterOrder + 1];
    std::copy(a, a + std::min(p, kMaxFilterOrder) + 1, b);
    for (int m = p; m >= 1; --m) {
        const float km = b[m];
        const float den = 1.0f - km * km;
        // A magnitude of 1 or more means an unstable filter and would make the division fail. This
        // coefficient and the lower ones become 0; the higher ones already found stay.
        if (!(den > 0.0f)) {
            for (int i = 0; i < m; ++i) k[i] = 0.0f;
            return false;
        }
        k[m - 1] = km;
        for (int i = 1; i < m; ++i) next[i] = (b[i] - km * b[m - i]) / den;
        for (int i = 1; i < m; ++i) b[i] = next[i];
    }
    return true;
}

// Raises the order one step at a time: k = {-0.5, 0.2} first gives a[1] = -0.5, then a[1] = -0.5 +
// 0.2 * -0.5 = -0.6 and a[2] = 0.2. The copy is needed because a[i] and a[m - i] each use the
// other's old value.
void ReflectionToLpc(const float* k, float* a, int p) {
    float prev[kMaxFilterOrder + 1];
    a[0] = 1.0f;
    for (int m = 1; m <= p; ++m) {
        for (int i = 1; i < m; ++i) prev[i] = a[i];
        for (int i = 1; i < m; ++i) a[i] = prev[i] + k[m - 1] * prev[m - i];
        a[m] = k[m - 1];
    }
}

// Works in place and reads the p values before x as earlier outputs, so they must be valid.
void AllPoleFilter(const float* a, int p, float* x, int n) {
    for (int i = 0; i < n; ++i) {
        float y = x[i];
        for (int k = 1; k <= p; ++k) y -= a[k] * x[i - k];
        x[i] = y;
    }
}

void FirFilter(const float* b, int p, float* x, int n) {
    // Backwards, so that x[i - k] is still input and not yet overwritten by output. The p values
    // before x are read here too.
    for (int i = n - 1; i >= 0; --i) {
        float y = 0.0f;
        for (int k = 0; k <= p; ++k) y += b[k] * x[i - k];
        x[i] = y;
    }
}

// mem holds the p outputs before x, oldest first. keep is how far the next block starts after this
// one: n for adjoining blocks, less for overlapping ones. With p = 6 and keep = 160, outputs 154
// to 159 are saved.
void AllPoleFilter(const float* a, int p, float* x, int n, float* mem, int keep) {
    assert(p <= kMaxFilterOrder && n <= kMaxFilterBlock && keep <= n);
    float buf[kMaxFilterOrder + kMaxFilterBlock];
    std::memcpy(buf, mem, sizeof(float) * static_cast<size_t>(p));
    std::memcpy(buf + p, x, sizeof(float) * static_cast<size_t>(n));
    AllPoleFilter(a, p, buf + p, n);
    std::memcpy(x, buf + p, sizeof(float) * static_cast<size_t>(n));
    std::memcpy(mem, buf + keep, sizeof(float) * static_cast<size_t>(p));
}

void FirFilter(const float* b, int p, float* x, int n, float* mem, int keep) {
    assert(p <= kMaxFilterOrder && n <= kMaxFilterBlock && keep <= n);
    float buf[kMaxFilterOrder + kMaxFilterBlock];
    std::memcpy(buf, mem, sizeof(float) * static_cast<size_t>(p));
    std::memcpy(buf + p, x, sizeof(float) * static_cast<size_t>(n));
    // Saved before filtering because this filter's memory is made of inputs; the all-pole version
    // saves afterwards because its memory is made of outputs.
    std::memcpy(mem, buf + keep, sizeof(float) * static_cast<size_t>(p));
    FirFilter(b, p, buf + p, n);
    std::memcpy(x, buf + p, sizeof(float) * static_cast<size_t>(n));
}

void Autocorrelation(const float* x, int n, float* r, int p) {
    for (int k = 0; k <= p; ++k) r[k] = Dot(x, x + k, n - k);
    // For an all-zero signal this gives Schur a positive energy to divide by; its coefficients
    // then all come out as 0.
    if (r[0] < 1.0f) r[0] = 1.0f;
}

void ApplyWindow(const float* x, const float* w, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = x[i] * w[i];
}

// Returns the lag with the highest normalised correlation between a window and the window that
// many samples later. The first window stays fixed for all lags, placed so that the pair at the
// longest lag is centred. If no lag correlates positively, the result is lower with a correlation
// of 0.
int IntegerPitch(const float* centre, int lower, int upper, int length, float* corr) {
    const float* s = centre - (length + upper) / 2;
    const float e0 = Dot(s, s, length);
    // Computed in full only for the longest lag; each shorter lag adds the sample entering at the
    // front and drops the one leaving at the end.
    float eT = Dot(s + upper, s + upper, length);
    float best = 0.0f;
    int bestLag = lower;
    for (int lag = upper; lag >= lower; --lag) {
        const float c = Dot(s, s + lag, length);
        float value = c;
        if (c > 0.01f) {
            const float den = e0 * eT;
            value = den > 0.0f ? c * c / den : 0.0f;
        }
        // Squared correlations are compared, so one square root at the end is enough. Lags run
        // from long to short, and a tie keeps the longer one.
        if (value > best) {
            best = value;
            bestLag = lag;
        }
        // Window energy of the next shorter lag.
        eT += s[lag - 1] * s[lag - 1] - s[lag - 1 + length] * s[lag - 1 + length];
    }
    *corr = std::sqrt(best);
    return bestLag;
}

// Refines a pitch to a fraction of a sample and reports the correlation there. A positive range
// first repeats the integer search around the estimate, but not below three quarters of it: 40
// with a range of 12 starts at 30, not 28.
float FractionalPitch(const float* centre, float pitch, int range, float* corr) {
    if (range > 0) {
        const int estimate = static_cast<int>(pitch + 0.5f);
        int lower = std::max(estimate - range, kPitchMin);
        const int upper = std::min(estimate + range, kPitchMax);
        if (static_cast<float>(lower) < 0.75f * static_cast<float>(estimate))
            lower = static_cast<int>(0.75f * static_cast<float>(estimate));
        float unused;
        pitch = static_cast<float>(IntegerPitch(centre, lower, upper,
                                                std::max(estimate, kPitchMinWindow), &unused));
    }

    int lag = static_cast<int>(pitch + 0.5f);
    // The code below also reads one sample beyond the lag, so the lag stays one short of
    // kPitchMax.
    if (lag >= kPitchMax) lag = kPitchMax - 1;
    const int length = std::max(lag, kPitchMinWindow);
    const float* s = centre - (length + lag) / 2;
    const float c00 = Dot(s, s, length);
    float c0T = Dot(s, s + lag, length);
    float c0T1 = Dot(s, s + lag + 1, length);
    const float c0Tm1 = Dot(s, s + lag - 1, length);
    if (c0Tm1 > c0T1) {
        // The fraction lies below the lag: refine between lag - 1 and lag.
        c0T1 = c0T;
        c0T = c0Tm1;
        --lag;
    }
    const float cTT = Dot(s + lag, s + lag, length);
    const float cTT1 = Dot(s + lag, s + lag + 1, length);
    const float cT1T1 = Dot(s + lag + 1, s + lag + 1, length);

    const float den = c0T1 * (cTT - cTT1) + c0T * (cT1T1 - cTT1);
    // The fraction that maximises the correlation with a linear mix of the two neighbouring lags;
    // equal correlations and equal energies give 0.5. A denominator near 0 tells nothing, so the
    // midpoint is used.
    float frac = std::fabs(den) > 0.01f ? (c0T1 * cTT - c0T * cTT1) / den : 0.5f;
    frac = std::clamp(frac, -1.0f, 2.0f);
    const float result = std::clamp(static_cast<float>(lag) + frac, static_cast<float>(kPitchMin),
                                    static_cast<float>(kPitchMax));
    // Taken again after clamping, so that the correlation belongs to the pitch returned.
    frac = result - static_cast<float>(lag);

    const float frac1 = 1.0f - frac;
    const float energy =
        c00 * (frac1 * frac1 * cTT + 2.0f * frac * frac1 * cTT1 + frac * frac * cT1T1);
    const float norm = energy > 0.0f ? std::sqrt(energy) : 0.0f;
    *corr = norm > 0.01f ? (frac1 * c0T + frac * c0T1) / norm : 0.0f;
    return result;
}

// A true short period also correlates at its multiples, so corr is lowered to the value at the
// first multiple of at least 30: a pitch of 12 is checked at 36. Returns that multiple, or 0 if no
// check was made. Rejecting pitches of 0 or less keeps the loop from running forever.
float ShortPitchCheck(const float* centre, float pitch, float* corr) {
    if (!(pitch > 0.0f) || pitch >= 30.0f) return 0.0f;
    int multiple = 2;
    while (pitch * static_cast<float>(multiple) < 30.0f) ++multiple;
    const float longer = pitch * static_cast<float>(multiple);
    float c;
    FractionalPitch(centre, longer, 0, &c);
    if (c < *corr) *corr = c;
    return longer;
}

// Looks for a shorter period of which pitch is a multiple. Divisors 8 down to 2 try the shortest
// first, and the first to pass wins, even over a better correlation: with pitch 120, correlation
// 0.8 and threshold 0.75, a sub-pitch of 30 needs just over 0.6.
float DoublingCheck(const float* centre, float pitch, float threshold, float* corr) {
    float c;
    pitch = FractionalPitch(centre, pitch, 0, &c);
    const float limit = threshold * c;
    for (int divisor = 8; divisor >= 2; --divisor) {
        float sub = pitch / static_cast<float>(divisor);
        if (sub < static_cast<float>(kPitchMin)) continue;
        float subCorr;
        sub = FractionalPitch(centre, sub, 0, &subCorr);
        ShortPitchCheck(centre, sub, &subCorr);
        if (subCorr > limit) {
            pitch = FractionalPitch(centre, sub, 5, &c);
            break;
        }
    }
    ShortPitchCheck(centre, pitch, &c);
    *corr = c;
    return pitch;
}

void PitchAverager::Reset() {
    good_[0] = good_[1] = good_[2] = 50.0f;
    average_ = 50.0f;
}

// The median of three lets a single stray value pass without effect: from {50, 50, 50}, a first 80
// leaves the average at 50 and a second makes it 80. Weak correlation stores nothing and pulls the
// values towards 50, so 80 becomes 78.5.
float PitchAverager::Update(float pitch, float corr, float threshold) {
    if (corr > threshold) {
        good_[2] = good_[1];
        good_[1] = good_[0];
        good_[0] = pitch;
    } else {
        for (float& p : good_) p = 0.95f * p + 0.05f * 50.0f;
    }
    average_ = Median(good_, 3);
    return average_;
}

// Rectifies the signal, removes its mean by differencing and smooths it with two poles. mem holds
// the last magnitude and two outputs as they stand before sample keep, ready for a next block that
// starts there.
void Envelope(float* x, int n, float* mem, int keep) {
    float prevAbs = mem[0], y1 = mem[1], y2 = mem[2];
    for (int i = 0; i < n; ++i) {
        if (i == keep) {
            mem[0] = prevAbs;
            mem[1] = y1;
            mem[2] = y2;
        }
        const float magnitude = std::fabs(x[i]);
        const float y = magnitude - prevAbs + kEnvelopePole1 * y1 + kEnvelopePole2 * y2;
        prevAbs = magnitude;
        y2 = y1;
        y1 = y;
        x[i] = y;
    }
    if (keep >= n) {
        mem[0] = prevAbs;
        mem[1] = y1;
        mem[2] = y2;
    }
}

// Root mean square over mean magnitude: 1 for a constant magnitude, and about 12.6 for a single
// pulse in 160 samples. Near silence returns 0 instead of dividing by almost nothing.
float Peakiness(const float* x, int n) {
    float sumSq = 0.0f, sumAbs = 0.0f;
    for (int i = 0; i < n; ++i) {
        sumSq += x[i] * x[i];
        sumAbs += std::fabs(x[i]);
    }
    if (!(sumAbs > 0.01f)) return 0.0f;
    return std::sqrt(static_cast<float>(n) * sumSq) / sumAbs;
}

// Measures over whole periods so that the level does not depend on where a pulse falls: a pitch of
// 50 with minLength 120 uses 150 samples. The 0.01 keeps silence from the logarithm of 0; its -20
// dB is then raised to 0.
float FrameGain(const float* centre, float pitch, int minLength, int maxLength) {
    pitch = std::max(pitch, 1.0f);
    float span = pitch;
    while (span < static_cast<float>(minLength)) span += pitch;
    int length = static_cast<int>(span + 0.5f);
    if (length > maxLength) length /= 2;
    const float* s = centre - length / 2;
    const float gain = 10.0f * std::log10(0.01f + Dot(s, s, length) / static_cast<float>(length));
    return std::max(gain, 0.0f);
}

void HarmonicMagnitudes(const float* x, int n, float pitch, float* mag) {
    for (int k = 0; k < kHarmonics; ++k) mag[k] = 1.0f;
    if (!(pitch >= 4.0f)) return;
    float spectrum[2 * kFftLength] = {};
    for (int i = 0; i < std::min(n, kFftLength); ++i) spectrum[2 * i] = x[i];
    Fft(spectrum, kFftLength);
    // Power replaces the complex values in the same array; this works upwards because entry i is
    // written only after entries 2i and 2i + 1 are read.
    for (int i = 0; i < kFftLength; ++i)
        spectrum[i] = spectrum[2 * i] * spectrum[2 * i] + spectrum[2 * i + 1] * spectrum[2 * i + 1];

    const float spacing = static_cast<float>(kFftLength) / pitch;
    const int width = std::max(static_cast<int>(spacing), 2);
    // Harmonics up to a quarter of the sampling rate: a pitch of 50 allows 12, if kHarmonics does.
    // The entries beyond stay at 1.
    const int count = std::min(kHarmonics, static_cast<int>(pitch / 4.0f));
    float sum = 0.0f;
    for (int k = 0; k < count; ++k) {
        int first = static_cast<int>(static_cast<float>(k + 1) * spacing -
                                     static_cast<float>(width / 2) + 0.5f);
        first = std::clamp(first, 0, kFftLength - width);
        const float peak = *std::max_element(spectrum + first, spectrum + first + width);
        mag[k] = peak;
        sum += peak;
    }
    // Makes the mean square of the measured magnitudes about 1, so they carry the shape of the
    // spectrum and not its level.
    const float scale = static_cast<float>(count) / (sum + 0.0001f);
    for (int k = 0; k < count; ++k) mag[k] = std::sqrt(scale * mag[k]);
}

// Forward transform in place, without scaling, of n complex values stored as real and imaginary
// pairs; n must be a power of two. j counts in bit-reversed order, and the test i < j swaps each
// pair once.
void Fft(float* data, int n) {
    // Bit-reversal permutation.
    for (int i = 0, j = 0; i < n; ++i) {
        if (i < j) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
        int bit = n >> 1;
        while (bit >= 1 && (j & bit)) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
    for (int size = 2; size <= n; size <<= 1) {
        const int half = size / 2;
        for (int k = 0; k < half; ++k) {
            const float angle = -2.0f * kPi * static_cast<float>(k) / static_cast<float>(size);
            const float wr = std::cos(angle), wi = std::sin(angle);
            for (int start = k; start < n; start += size) {
                float* a = data + 2 * start;
                float* b = data + 2 * (start + half);
                const float tr = wr * b[0] - wi * b[1];
                const float ti = wr * b[1] + wi * b[0];
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

// Turns magnitudes 0 to n / 2 into a zero-phase signal of n samples. Inner terms count double
// because they stand for a mirrored pair; the first and, for even n, the last stand alone. With
// all magnitudes 1 and n = 4, x[0] = 1/4 + 2/4 + 1/4 = 1 and the rest are 0.
void InverseRealDft(const float* mag, float* x, int n) {
    assert(n <= kMaxFilterBlock);
    float cosines[kMaxFilterBlock];
    for (int i = 0; i < n; ++i)
        cosines[i] = std::cos(2.0f * kPi * static_cast<float>(i) / static_cast<float>(n));
    const float edge = 1.0f / static_cast<float>(n);
    const float inner = 2.0f / static_cast<float>(n);
    for (int m = 0; m < n; ++m) {
        float sum = edge * mag[0];
        for (int k = 1; k <= n / 2; ++k) {
            const float c = (2 * k == n) ? edge : inner;
            sum += c * mag[k] * cosines[(k * m) % n];
        }
        x[m] = sum;
    }
}

float ScaleAdjust(float* x, int n, float gain, float prevScale) {
    const float rms = std::sqrt(Dot(x, x, n) / static_cast<float>(n));
    const float scale = gain / (rms + 0.01f);
    for (int i = 0; i < n; ++i) {
        // The first nine samples move from the old scale to the new, starting with 0.9 old and 0.1
        // new, to avoid a step at the block edge. The returned scale is the prevScale of the next
        // call.
        if (i < 9)
            x[i] *= (static_cast<float>(9 - i) * prevScale + static_cast<float>(i + 1) * scale) /
                    10.0f;
        else
            x[i] *= scale;
    }
    return scale;
}

// Follows the gain in limited steps, about 30 calls per dB upwards but about 7 downwards, so short
// speech hardly raises the estimate and it falls back quickly.
void NoiseEstimate(float gain, float* estimate) {
    const float up = 0.0337435f, down = 0.135418f;
    float e = *estimate;
    if (gain > e + up) e += up;
    else if (gain < e - down) e -= down;
    else e = gain;
    *estimate = std::clamp(e, 10.0f, 80.0f);
}

// Returns the dB to subtract from gain so that the noise power is removed. With an estimate of 20,
// a gain of 26 is 3 dB over the noise mark of 23 and loses about 3 dB, while 33 loses about 0.5.
// At or below the mark the logarithm has no valid argument, and the maximum applies.
float NoiseSuppression(float gain, float estimate) {
    const float maxAttenuation = 6.0f;
    const float margin = gain - (3.0f + std::min(estimate, 20.0f));
    if (!(margin > 0.001f)) return maxAttenuation;
    const float attenuation = -10.0f * std::log10(1.0f - std::pow(10.0f, -0.1f * margin));
    return std::min(attenuation, maxAttenuation);
}

// Holds the end values outside x0 to x1, so equal ends never reach the division.
float BoundedInterpolate(float x, float x0, float y0, float x1, float y1) {
    if (x <= x0) return y0;
    if (x >= x1) return y1;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

void Interpolate(const float* a, const float* b, float* out, float f, int n) {
    for (int i = 0; i < n; ++i) out[i] = (1.0f - f) * a[i] + f * b[i];
}

// Sorts a copy and leaves v as it was. Only the first five values count, n must be at least 1, and
// an even n gives the upper of the middle two.
float Median(const float* v, int n) {
    float sorted[5];
    n = std::min(n, 5);
    std::copy(v, v + n, sorted);
    std::sort(sorted, sorted + n);
    return sorted[n / 2];
}

}  // namespace speech
