/*
 * Checks the signal-processing parts beneath the speech codec one at a time: constant tables and
 * filter designs, linear prediction and LSF conversion, windowed filtering, pitch search, harmonic
 * analysis, gain and noise handling, and the random generator. Most inputs have an answer that can
 * be worked out by hand, such as impulses, pulse trains, first-order processes and sums of
 * cosines. Small builders supply periodic and noise buffers with room around a centre for the
 * pitch routines. Tolerances follow float precision or the digits of the reference values.
 */
#include "SpeechDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "SpeechTables.h"

namespace speech {
namespace {

// A buffer the pitch routines may read 150 samples either side of its centre.
struct Signal {
    // 401 samples with the centre at index 200 leave 200 on either side, more than the pitch
    // routines may read.
    std::vector<float> samples = std::vector<float>(401, 0.0f);
    const float* Centre() const { return samples.data() + 200; }
};

// Harmonics 1..5 of a fundamental with the given period in samples.
Signal Periodic(double period) {
    Signal s;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        double v = 0.0;
        // All five cosines start in phase, so they add up to a peak of 5000 at sample 0 and again
        // after each period. A fractional period puts some peaks between samples.
        for (int h = 1; h <= 5; ++h) v += std::cos(2.0 * 3.14159265358979 * h * i / period);
        s.samples[i] = static_cast<float>(1000.0 * v);
    }
    return s;
}

Signal Noise() {
    Signal s;
    // The fixed seed gives the same noise in each run, so the correlation limits in the tests
    // cannot fail by chance.
    SpeechRandom random(7);
    for (float& v : s.samples) v = random.Uniform(1000.0f);
    return s;
}

// Magnitude of num/den at one frequency for a sampling rate of 8000 Hz; zk runs through the powers
// of the delay. At 0 Hz each power is 1 and the result is the ratio of the coefficient sums.
double Response(const float* num, const float* den, int order, double hz) {
    const std::complex<double> z = std::polar(1.0, -2.0 * 3.14159265358979 * hz / 8000.0);
    std::complex<double> n = 0.0, d = 0.0, zk = 1.0;
    for (int k = 0; k <= order; ++k, zk *= z) {
        n += static_cast<double>(num[k]) * zk;
        d += static_cast<double>(den[k]) * zk;
    }
    return std::abs(n / d);
}

TEST(SpeechTables, MatchTheirCheckValues) {
    const float centre[] = {0.127994f, 0.124326f, 0.255622f, 0.255622f, 0.253463f};
    for (int b = 0; b < kBands; ++b) {
        EXPECT_NEAR(kShapingFilters[b][16], centre[b], 1e-6) << b;
        EXPECT_EQ(kShapingFilters[b][0], 0.0f);
        EXPECT_EQ(kShapingFilters[b][32], 0.0f);
        for (int i = 0; i < kMixingTaps; ++i)
            EXPECT_EQ(kShapingFilters[b][i], kShapingFilters[b][32 - i]) << b << "," << i;
    }
    const float dispersion[] = {-0.173043f, -0.0140571f, 0.0122441f, 0.113642f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(kDispersionFilter[i], dispersion[i], 1e-6);
    const float fourier[] = {0.822998f, 1.4963f,   0.584847f, 1.31351f,  0.846008f,
                             0.614041f, 0.615298f, 0.881819f, 1.22733f, 0.902116f};
    const float lsf[] = {355.243f, 492.66f,  635.386f, 980.348f, 1837.26f,
                         2145.0f,  2413.63f, 2740.71f, 3093.75f, 3368.61f};
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(kFourierCodebook[0][i], fourier[i], 1e-5) << i;
        EXPECT_NEAR(kLsfCodebookHz[0][i], lsf[i], 1e-2) << i;
    }
    // The coefficients of (1 + x)^6 and (1 - x^2)^3. Dividing a numerator by them must give the
    // same gain at each tap; the zero taps of the second cannot be divided and are compared
    // directly.
    const float binomial[] = {1, 6, 15, 20, 15, 6, 1};
    const float bandPass[] = {1, 0, -3, 0, 3, 0, -1};
    // To the digits of the check values.
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(kPitchLowPassNum[i] / binomial[i], 0.00105165f, 5e-9) << i;
        EXPECT_NEAR(kVoicingBandNum[0][i] / binomial[i], 2.883e-05f, 5e-9) << i;
        if (bandPass[i] != 0) {
            EXPECT_NEAR(kVoicingBandNum[1][i] / bandPass[i], 0.00530041f, 5e-9) << i;
        } else {
            EXPECT_EQ(kVoicingBandNum[1][i], 0.0f) << i;
        }
    }
}

TEST(SpeechTables, FilterDesignsHaveTheirPassBands) {
    // The edge of a pass band is where half the power remains, an amplitude of about 0.707.
    const double halfPower = std::sqrt(0.5);
    EXPECT_NEAR(Response(kPitchLowPassNum, kPitchLowPassDen, 6, 0.0), 1.0, 1e-4);
    EXPECT_NEAR(Response(kPitchLowPassNum, kPitchLowPassDen, 6, 1000.0), halfPower, 1e-3);
    EXPECT_LT(Response(kPitchLowPassNum, kPitchLowPassDen, 6, 2000.0), 0.02);
    struct Band { double pass, lowEdge, highEdge; };
    // An edge of -1 marks a side without one: the first band is a low pass, the last a high pass.
    // For the others the pass frequency is the geometric mean of the edges, as in sqrt(500 * 1000)
    // = 707.1.
    const Band bands[] = {{0, -1, 500}, {707.1, 500, 1000}, {1414.2, 1000, 2000},
                          {2449.5, 2000, 3000}, {4000, 3000, -1}};
    for (int b = 0; b < kBands; ++b) {
        const float* num = kVoicingBandNum[b];
        const float* den = kVoicingBandDen[b];
        EXPECT_NEAR(Response(num, den, 6, bands[b].pass), 1.0, 2e-3) << b;
        if (bands[b].lowEdge > 0) {
            EXPECT_NEAR(Response(num, den, 6, bands[b].lowEdge), halfPower, 2e-3) << b;
        }
        if (bands[b].highEdge > 0) {
            EXPECT_NEAR(Response(num, den, 6, bands[b].highEdge), halfPower, 2e-3) << b;
        }
    }
}

TEST(SpeechTables, PreparedOnceFromTheConstants) {
    const PreparedTables& t = Prepared();
    // The same address twice shows that the tables are built once and shared.
    EXPECT_EQ(&t, &Prepared());
    // 0.00025 is 1/4000, which turns Hz into a fraction of half the sampling rate: 355.243 Hz
    // becomes about 0.0888.
    EXPECT_FLOAT_EQ(t.lsfCodebook[0][0], kLsfCodebookHz[0][0] * 0.00025f);
    EXPECT_FLOAT_EQ(t.lsfCodebook[319][9], kLsfCodebookHz[319][9] * 0.00025f);
    for (int j = 0; j < kHarmonics; ++j) {
        EXPECT_FLOAT_EQ(t.fourierCodebook[0][j], kFourierCodebook[0][j] * t.fourierWeights[j]);
        EXPECT_NEAR(t.fourierWeights[j] * t.fourierWeightsInverse[j], 1.0f, 1e-6);
    }
    // w_fs at the first harmonic of pitch 60: 117 / (25 + 75 (1 + 1.4 (8/60)^2)^0.69).
    EXPECT_NEAR(t.fourierWeights[0], 117.0 / (25.0 + 75.0 * std::pow(1.0 + 1.4 * (8.0 / 60) * (8.0 / 60), 0.69)),
                1e-5);
    EXPECT_NEAR(t.hamming[0], 0.0801, 1e-3);
    EXPECT_NEAR(t.hamming[89], 1.0, 1e-3);
    EXPECT_FLOAT_EQ(t.hamming[0], t.hamming[179]);
}

TEST(SpeechLpc, SchurSolvesAFirstOrderProcess) {
    // Powers of 0.9, the autocorrelation of a first-order process. One coefficient of -0.9
    // predicts it fully, leaving 1 - 0.81 = 0.19 of the energy, and the higher coefficients
    // vanish.
    const float r[11] = {1.0f, 0.9f, 0.81f, 0.729f, 0.6561f, 0.59049f, 0.531441f, 0.4782969f,
                         0.43046721f, 0.387420489f, 0.3486784401f};
    float a[11], k[10];
    EXPECT_NEAR(Schur(r, a, k, 10), 0.19f, 1e-5);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_NEAR(a[1], -0.9f, 1e-5);
    EXPECT_NEAR(k[0], -0.9f, 1e-5);
    for (int i = 2; i <= 10; ++i) EXPECT_NEAR(a[i], 0.0f, 1e-4) << i;

    float back[10];
    // The way back from the predictor must recover the reflection coefficients, and it must report
    // success.
    ASSERT_TRUE(LpcToReflection(a, back, 10));
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(back[i], k[i], 1e-4) << i;
}

TEST(SpeechLpc, LsfConversionsRoundTrip) {
    const float lsf[10] = {0.04f, 0.09f, 0.17f, 0.22f, 0.35f, 0.41f, 0.55f, 0.68f, 0.79f, 0.9f};
    float a[11], back[10];
    LsfToLpc(lsf, a, 10);
    ASSERT_TRUE(LpcToLsf(a, back, 10));
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(back[i], lsf[i], 2e-4) << i;

    // A flat predictor has its LSFs at i/11.
    const float flat[11] = {1.0f};
    ASSERT_TRUE(LpcToLsf(flat, back, 10));
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(back[i], (i + 1) / 11.0f, 2e-4) << i;
    EXPECT_NEAR(PowerResponse(flat, 10, 1.0f), 1.0f, 1e-6);
}

TEST(SpeechLpc, DegenerateRootSearchFailsAndTheClampStillSortsAndSpaces) {
    // A(z) with a root far outside the unit circle: its LSF polynomials lack real roots.
    float a[11] = {1.0f, -2.5f};
    // Unsorted and with duplicates on purpose, so the clamp has work to do on whatever the failed
    // search leaves behind.
    const float before[10] = {0.9f, 0.5f, 0.5f, 0.1f, 0.3f, 0.3f, 0.7f, 0.2f, 0.6f, 0.8f};
    float found[10];
    std::copy(before, before + 10, found);
    EXPECT_FALSE(LpcToLsf(a, found, 10));
    // The search writes roots as it finds them, so the last entry still holds its old value after
    // a failure.
    EXPECT_EQ(found[9], before[9]);  // past the roots found

    ClampLsfSpacing(found, 0.0125f, 10);
    for (int i = 0; i < 9; ++i) EXPECT_GE(found[i + 1] - found[i], 0.0125f - 1e-6f) << i;
    EXPECT_GT(found[0], 0.0f);
    EXPECT_LT(found[9], 1.0f);
}

TEST(SpeechLpc, ClampSpreadsCloseNeighboursWithinTheRange) {
    // Sorted, three pairs lie closer than 0.0125: 0.004 with 0.008, 0.3 with 0.302, and 0.99 with
    // 0.995. The outer pairs also test that spreading stays between 0 and 1.
    float lsf[10] = {0.004f, 0.008f, 0.3f, 0.2f, 0.302f, 0.5f, 0.6f, 0.7f, 0.995f, 0.99f};
    ClampLsfSpacing(lsf, 0.0125f, 10);
    EXPECT_FLOAT_EQ(lsf[2], 0.2f);  // sorted; far from its neighbours, it stays
    for (int i = 0; i < 9; ++i) EXPECT_GE(lsf[i + 1] - lsf[i], 0.012f) << i;
    EXPECT_GT(lsf[0], 0.0f);  // the lowest moves towards 0, never below it
    EXPECT_LT(lsf[0], 0.004f);
    EXPECT_GT(lsf[9], 0.995f);  // the highest towards 1, never past it
    EXPECT_LT(lsf[9], 1.0f);
}

TEST(SpeechDsp, ZeroFrameAutocorrelationAndPeakiness) {
    const float zeros[180] = {};
    float r[11];
    Autocorrelation(zeros, 180, r, 10);
    // A frame without energy yields 1 followed by zeros, which keeps a later division by r[0]
    // defined.
    EXPECT_EQ(r[0], 1.0f);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(r[k], 0.0f);
    EXPECT_EQ(Peakiness(zeros, 140), 0.0f);

    float pulses[140] = {};
    for (int i = 0; i < 140; i += 35) pulses[i] = 100.0f;
    // Four pulses in 140 samples: the RMS is 100 * sqrt(4 / 140) and the mean magnitude 100 * 4 /
    // 140, so their ratio is sqrt(560) / 4, about 5.92.
    EXPECT_NEAR(Peakiness(pulses, 140), std::sqrt(140.0f * 4) / 4, 1e-4);
}

TEST(SpeechDsp, FiltersCarryTheirMemoryAcrossOverlappingWindows) {
    std::vector<float> input(160 * 4 + 121);
    SpeechRandom random(3);
    for (float& v : input) v = random.Uniform(100.0f);
    std::vector<float> whole = input;
    IirMemory<6> memory;
    // The reference is filtered in two pieces that share one memory, which already requires the
    // state to carry over.
    IirFilter(kPitchLowPassNum, kPitchLowPassDen, memory, whole.data(), 400, 400);
    IirFilter(kPitchLowPassNum, kPitchLowPassDen, memory, whole.data() + 400, 361, 361);

    IirMemory<6> windowMemory;
    for (int start = 0; start + 281 <= static_cast<int>(input.size()); start += 160) {
        std::vector<float> window(input.begin() + start, input.begin() + start + 281);
        // 281 samples are filtered, but the memory is kept as it stood after 160, because the next
        // window starts there. Advancing it by the full window would count the 121 overlapping
        // samples twice.
        IirFilter(kPitchLowPassNum, kPitchLowPassDen, windowMemory, window.data(), 281, 160);
        for (int i = 0; i < 281; ++i)
            ASSERT_NEAR(window[static_cast<size_t>(i)], whole[static_cast<size_t>(start + i)], 1e-3)
                << start << "+" << i;
    }
}

TEST(SpeechPitch, FindsAFractionalPeriod) {
    float corr;
    EXPECT_EQ(IntegerPitch(Periodic(75.0).Centre(), 40, 140, 140, &corr), 75);
    EXPECT_GT(corr, 0.99f);

    const Signal s = Periodic(57.5);
    EXPECT_NEAR(FractionalPitch(s.Centre(), 55.0f, 5, &corr), 57.5f, 0.2f);
    EXPECT_GT(corr, 0.95f);
    // A doubled estimate falls back to the period.
    EXPECT_NEAR(DoublingCheck(s.Centre(), 115.0f, 0.75f, &corr), 57.5f, 0.3f);
    EXPECT_GT(corr, 0.95f);
}

TEST(SpeechPitch, ShortPitchCheckLooksAtTheFirstMultipleFromThirty) {
    const Signal noise = Noise();
    float corr = 0.9f;
    // The pitch is below 30, so twice its value is tried. Noise correlates poorly there, and the
    // lower correlation replaces the 0.9 passed in.
    EXPECT_FLOAT_EQ(ShortPitchCheck(noise.Centre(), 15.0f, &corr), 30.0f);
    EXPECT_LT(corr, 0.5f);  // lowered to the correlation at 30

    corr = 0.9f;
    EXPECT_FLOAT_EQ(ShortPitchCheck(noise.Centre(), 25.0f, &corr), 50.0f);
    EXPECT_LT(corr, 0.5f);

    const Signal periodic = Periodic(30.0);
    corr = 0.2f;
    EXPECT_FLOAT_EQ(ShortPitchCheck(periodic.Centre(), 15.0f, &corr), 30.0f);
    EXPECT_EQ(corr, 0.2f);  // never raised

    corr = 0.9f;
    // A pitch of 30 or more needs no check: the result is 0 and the correlation stays untouched.
    EXPECT_EQ(ShortPitchCheck(noise.Centre(), 40.0f, &corr), 0.0f);
    EXPECT_EQ(corr, 0.9f);
}

TEST(SpeechPitch, AveragerTakesTheMedianOfGoodPitchesAndDecaysTowardsFifty) {
    PitchAverager averager;
    // The history starts at 50, so one good pitch gives the median of 50, 50, 80. Then 50, 80, 90
    // gives 80, and 80, 90, 30 gives 80 again.
    EXPECT_EQ(averager.Update(80.0f, 0.9f, 0.8f), 50.0f);
    EXPECT_EQ(averager.Update(90.0f, 0.9f, 0.8f), 80.0f);
    EXPECT_EQ(averager.Update(30.0f, 0.9f, 0.8f), 80.0f);
    // A correlation of 0.5 is below the limit of 0.8, so 200 is ignored and the average moves 5
    // percent towards 50: 76 + 2.5 = 78.5.
    EXPECT_NEAR(averager.Update(200.0f, 0.5f, 0.8f), 0.95f * 80.0f + 2.5f, 1e-4);
}

TEST(SpeechHarmonics, PitchTwentyAnalysesFiveHarmonics) {
    std::vector<float> x(180);
    // Pulses 20 samples apart have harmonics of equal strength, so the five analysed must all be
    // clearly present.
    for (size_t i = 0; i < x.size(); i += 20) x[i] = 1000.0f;
    ApplyWindow(x.data(), Prepared().hamming, x.data(), 180);
    float mag[kHarmonics];
    HarmonicMagnitudes(x.data(), 180, 20.0f, mag);
    float sumSquares = 0.0f;
    for (int k = 0; k < 5; ++k) {
        EXPECT_GT(mag[k], 0.5f) << k;
        sumSquares += mag[k] * mag[k];
    }
    EXPECT_NEAR(sumSquares, 5.0f, 1e-3);  // normalised over the five analysed
    // Harmonics that were not analysed are set to 1, the neutral magnitude.
    for (int k = 5; k < kHarmonics; ++k) EXPECT_EQ(mag[k], 1.0f) << k;
}

TEST(SpeechHarmonics, FftAndInverseDft) {
    float data[16] = {};
    // Real and imaginary parts alternate, so index 2 is the real part of sample 1. Its transform
    // is a unit vector turning backwards with k, hence the negative sine.
    data[2] = 1.0f;  // an impulse at n = 1
    Fft(data, 8);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(data[2 * k], std::cos(2 * kPi * k / 8), 1e-6) << k;
        EXPECT_NEAR(data[2 * k + 1], -std::sin(2 * kPi * k / 8), 1e-6) << k;
    }

    // Flat magnitudes without DC give an impulse less the missing DC.
    float mag[40], x[40];
    std::fill(mag, mag + 40, 1.0f);
    // Removing DC subtracts the mean, 1/40, from each sample of the unit impulse.
    mag[0] = 0.0f;
    InverseRealDft(mag, x, 40);
    EXPECT_NEAR(x[0], 39.0f / 40, 1e-5);
    for (int m = 1; m < 40; ++m) EXPECT_NEAR(x[m], -1.0f / 40, 1e-5) << m;
}

TEST(SpeechSynthesisParts, ScaleAdjustBlendsTheFirstNineSamples) {
    float x[20];
    std::fill(x, x + 20, 1.0f);
    const float scale = ScaleAdjust(x, 20, 100.0f, 50.0f);
    // The input has an RMS of 1, so the scale is the wanted 100 divided by 1.01, about 99.01. The
    // first nine samples move from the old scale 50 in tenths: about 54.9 at x[0] and 94.1 at
    // x[8].
    EXPECT_NEAR(scale, 100.0f / 1.01f, 1e-3);
    EXPECT_NEAR(x[0], (9 * 50.0f + scale) / 10, 1e-3);
    EXPECT_NEAR(x[8], (50.0f + 9 * scale) / 10, 1e-3);
    EXPECT_NEAR(x[9], scale, 1e-3);
}

TEST(SpeechSynthesisParts, NoiseEstimateAndSuppression) {
    float estimate = 30.0f;
    NoiseEstimate(60.0f, &estimate);
    // The estimate moves by a limited step: at most 0.0337435 up and 0.135418 down for each
    // update. 29.9 is within reach and is taken as it is, and the value never drops below 10.
    EXPECT_NEAR(estimate, 30.0337435f, 1e-5);
    NoiseEstimate(0.0f, &estimate);
    EXPECT_NEAR(estimate, 30.0337435f - 0.135418f, 1e-5);
    NoiseEstimate(29.9f, &estimate);
    EXPECT_EQ(estimate, 29.9f);
    estimate = 10.0f;
    NoiseEstimate(0.0f, &estimate);
    EXPECT_EQ(estimate, 10.0f);

    EXPECT_EQ(NoiseSuppression(20.0f, 20.0f), 6.0f);  // at the floor
    EXPECT_NEAR(NoiseSuppression(70.0f, 60.0f), 0.0f, 1e-3);  // estimate capped at 20 dB
    // A level 6 dB above the noise gives the exponent -0.3, as the noise counts 3 dB above its
    // estimate; the result is about 3.02 dB.
    EXPECT_NEAR(NoiseSuppression(26.0f, 20.0f), -10 * std::log10(1 - std::pow(10.0f, -0.3f)), 1e-3);
}

TEST(SpeechRandomTest, FollowsTheRuntimeSequence) {
    SpeechRandom random;
    // The values rand() of the Microsoft C runtime gives from seed 1, which shows that the default
    // seed is 1 as well.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int v : expected) EXPECT_EQ(random.Next(), v);
    SpeechRandom bounds(1);
    for (int i = 0; i < 1000; ++i) {
        const float u = bounds.Uniform(1732.0f);
        ASSERT_GE(u, -1732.0f);
        ASSERT_LE(u, 1732.0f);
    }
}

}  // namespace
}  // namespace speech
