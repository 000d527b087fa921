// Synthetic test signals for the speech codec tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace speech::test {

// A vowel-like signal: a pulse every `period` samples through two formant resonators
// (700 and 1200 Hz), its level rising and falling like syllables (every 15 frames).
inline std::vector<std::int16_t> VoicedSignal(int samples, double period, double amplitude) {
    const double pi = 3.14159265358979;
    auto resonator = [&](double hz, double bandwidth, double* a1, double* a2) {
        // The pole radius follows from the bandwidth at 8000 samples per second and stays below 1,
        // so the ringing decays: 100 Hz gives r = exp(-0.0393), about 0.961.
        const double r = std::exp(-pi * bandwidth / 8000.0);
        *a1 = 2.0 * r * std::cos(2.0 * pi * hz / 8000.0);
        *a2 = -r * r;
    };
    double a1, a2, b1, b2;
    resonator(700.0, 100.0, &a1, &a2);
    resonator(1200.0, 120.0, &b1, &b2);
    std::vector<std::int16_t> out(static_cast<size_t>(samples));
    double phase = 0.0, y1 = 0.0, y2 = 0.0, z1 = 0.0, z2 = 0.0;
    for (int i = 0; i < samples; ++i) {
        double x = 0.0;
        // Subtracting the period instead of zeroing keeps the fraction, so a fractional pitch
        // holds on average: with 57.5 the gaps between pulses alternate between 57 and 58 samples.
        if (++phase >= period) {
            phase -= period;
            x = 1.0;
        }
        const double y = x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        const double z = y + b1 * z1 + b2 * z2;
        z2 = z1;
        z1 = z;
        // The envelope swings between 0.1 and 1.0 over 2400 samples, 0.3 s, and so never falls
        // silent.
        const double envelope = 0.55 + 0.45 * std::sin(2.0 * pi * i / 2400.0);
        // Clamping comes before the rounding cast because the resonators' gain can carry the
        // product past 16 bits.
        const double v = std::fmax(-32767.0, std::fmin(32767.0, amplitude * envelope * z));
        out[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::lround(v));
    }
    return out;
}

// Uniform white noise from a fixed generator.
inline std::vector<std::int16_t> NoiseSignal(int samples, int amplitude) {
    std::vector<std::int16_t> out(static_cast<size_t>(samples));
    std::uint32_t state = 12345;
    for (auto& v : out) {
        state = state * 1664525u + 1013904223u;
        // The high half is used because the low bits of such a generator repeat quickly. An
        // amplitude of 1000 gives a remainder of 0..2000, shifted to -1000..1000.
        v = static_cast<std::int16_t>(static_cast<int>(state >> 16) % (2 * amplitude + 1) -
                                      amplitude);
    }
    return out;
}

// Mean power in decibels relative to a sample value of 1. The small addend turns silence into -90
// dB instead of minus infinity; n must be positive.
inline double LevelDb(const std::int16_t* x, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(sum / n + 1e-9);
}

// Lag 20..140 of the highest normalised autocorrelation.
inline int DominantLag(const std::int16_t* x, int n) {
    int best = 0;
    double bestValue = -2.0;
    for (int lag = 20; lag <= 140; ++lag) {
        double c = 0.0, e0 = 0.0, e1 = 0.0;
        // Both energies cover just the overlapping samples, so a long lag isn't marked down for
        // having fewer products. Silence scores 0 at each lag, and the strict comparison then
        // keeps 20.
        for (int i = 0; i + lag < n; ++i) {
            c += static_cast<double>(x[i]) * x[i + lag];
            e0 += static_cast<double>(x[i]) * x[i];
            e1 += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        const double value = c / std::sqrt(e0 * e1 + 1e-9);
        if (value > bestValue) {
            bestValue = value;
            best = lag;
        }
    }
    return best;
}

}  // namespace speech::test
