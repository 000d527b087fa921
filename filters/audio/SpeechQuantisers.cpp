/*
 * Turns speech parameters into code indices and rebuilds them: two gains per frame, band voicing,
 * line spectral frequencies and generic vectors. The gain and voicing quantisers overwrite their
 * input with the quantised value, so the encoder can go on with what the decoder will have. The
 * gain coder and decoder each carry the previous second gain from frame to frame, so frames must
 * pass through both in the same order. LSFs are coded as a sum of one codebook entry per stage,
 * under weights taken from the predictor.
 */
#include "SpeechQuantisers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "SpeechDsp.h"
#include "SpeechTables.h"

namespace speech {

namespace {

// Bounds of the first gain's levels around the second gain and the previous one.
void Gain1Range(float gain2, float prevGain2, float* low, float* high) {
    *low = std::max(std::min(gain2, prevGain2) - 6.0f, kGainLow);
    *high = std::min(std::max(gain2, prevGain2) + 6.0f, kGainHigh);
}

}  // namespace

// Walks up until a midpoint between levels exceeds the value, so it rounds to nearest, sends ties
// upward and clamps out-of-range input to an end level. Needs at least 2 levels, as the step
// divides by levels - 1.
int QuantiseUniform(float* value, float low, float high, int levels) {
    const float step = (high - low) / static_cast<float>(levels - 1);
    int i = 0;
    while (i < levels - 1 && !(low + step * (static_cast<float>(i) + 0.5f) > *value)) ++i;
    *value = low + step * static_cast<float>(i);
    return i;
}

float DequantiseUniform(int index, float low, float high, int levels) {
    return low + (high - low) / static_cast<float>(levels - 1) * static_cast<float>(index);
}

float RemapGain(float gain, float noiseFloor) {
    // A floor at the top of the range would divide by zero: it is kept 1 dB below.
    const float floor = std::min(noiseFloor, kGainHigh - 1.0f);
    const float bottom = kGainLow + 0.2f * (floor - kGainLow);
    // A straight line through two points: gain = floor gives bottom, and kGainHigh stays where it
    // is. Gains below the floor continue down the same line, unclamped.
    return bottom + (gain - floor) * (kGainHigh - bottom) / (kGainHigh - floor);
}

void GainQuantiser::Quantise(float gain[2], int index[2]) {
    // The second gain goes first because the first gain's midpoint and range are built from its
    // quantised value, the only one the decoder knows.
    index[1] = QuantiseUniform(&gain[1], kGainLow, kGainHigh, kGain2Levels);
    gain[0] = std::clamp(gain[0], kGainLow, kGainHigh);
    const float midpoint = 0.5f * (gain[1] + prevGain2_);
    // With a previous gain of 40 and a second gain of 43, a first gain of 44 lies within 3 dB of
    // 41.5 and takes code 0. At 45 it is quantised between 34 and 49, before the range limits, as
    // code 1 or above.
    if (std::fabs(gain[1] - prevGain2_) < 5.0f && std::fabs(gain[0] - midpoint) < 3.0f) {
        gain[0] = midpoint;
        index[0] = 0;
    } else {
        float low, high;
        Gain1Range(gain[1], prevGain2_, &low, &high);
        index[0] = QuantiseUniform(&gain[0], low, high, kGain1Levels) + 1;
    }
    prevGain2_ = gain[1];
}

void GainDecoder::Reset() {
    prevGain2_ = 0.0f;
    error_ = false;
}

void GainDecoder::Decode(const int index[2], float gain[2]) {
    gain[1] = DequantiseUniform(index[1], kGainLow, kGainHigh, kGain2Levels);
    if (index[0] == 0) {
        // A jump that the midpoint code cannot carry is taken for a channel error once.
        if (std::fabs(gain[1] - prevGain2_) > 5.0f) {
            // From 40, a midpoint code with a second gain of 60 gives 40 and 40. If the next frame
            // repeats it, error_ is already set and the jump is accepted as 50 and 60.
            if (!error_) gain[1] = prevGain2_;
            error_ = true;
        } else {
            error_ = false;
        }
        gain[0] = 0.5f * (gain[1] + prevGain2_);
    } else {
        error_ = false;
        float low, high;
        Gain1Range(gain[1], prevGain2_, &low, &high);
        gain[0] = DequantiseUniform(index[0] - 1, low, high, kGain1Levels);
    }
    prevGain2_ = gain[1];
}

// Returns 1 for an unvoiced frame, 0 for a voiced one. Band 1 lands in the highest bit: bands 1
// and 2 of five voiced give binary 1100, 12.
int QuantiseVoicing(float bpvc[5], float threshold, int* index) {
    *index = 0;
    if (!(bpvc[0] > threshold)) {
        for (int j = 0; j < kBands; ++j) bpvc[j] = 0.0f;
        return 1;
    }
    bpvc[0] = 1.0f;
    for (int j = 1; j < kBands; ++j) {
        *index <<= 1;
        if (bpvc[j] > threshold) {
            bpvc[j] = 1.0f;
            *index |= 1;
        } else {
            bpvc[j] = 0.0f;
        }
    }
    if (*index == 1) {
        // Only the top band voiced is not a valid code.
        *index = 0;
        bpvc[kBands - 1] = 0.0f;
    }
    return 0;
}

void DequantiseVoicing(bool voiced, int index, float bpvc[5]) {
    if (index == 1) index = 0;
    bpvc[0] = voiced ? 1.0f : 0.0f;
    for (int j = 1; j < kBands; ++j)
        bpvc[j] = (voiced && (index & (1 << (kBands - 1 - j)))) ? 1.0f : 0.0f;
}

void LsfWeights(const float* a, const float* lsf, float* w, int p) {
    for (int i = 0; i < p; ++i) {
        // The LSF times pi is its angle in radians. A small response marks a spectral peak and
        // yields a large weight, which the 1e-20 floor keeps finite.
        const float power = std::max(PowerResponse(a, p, kPi * lsf[i]), 1e-20f);
        w[i] = std::pow(power, -0.3f);
    }
    // Fixed positions, so p must be at least 10.
    w[8] *= 0.64f;
    w[9] *= 0.16f;
}

void FourierWeights(float pitch, float* w) {
    const float w0 = 2.0f * kPi / pitch;
    for (int j = 0; j < kHarmonics; ++j) {
        // Harmonic frequency in units of an eighth of the sampling rate, 1 kHz at 8000 Hz. For
        // pitch 80 the first harmonic gives 0.1 and a weight near 1.16, the tenth 1.0 and about
        // 0.72.
        const float ratio = w0 * static_cast<float>(j + 1) / (0.25f * kPi);
        w[j] = 117.0f / (25.0f + 75.0f * std::pow(1.0f + 1.4f * ratio * ratio, 0.69f));
    }
}

// Keeps the best kLsfSurvivors partial sums after each stage, since the best entry of one stage
// alone need not lead to the best total.
void LsfSearch(const float* target, const float* weights, int* indices, float* quantised) {
    struct Path {
        float error;
        float sum[kLpcOrder];
        int index[kLsfStages];
    };
    const float(*codebook)[kLpcOrder] = Prepared().lsfCodebook;
    Path paths[kLsfSurvivors], next[kLsfSurvivors];
    int count = 1;
    paths[0] = Path{0.0f, {}, {}};
    int stageStart = 0;
    for (int stage = 0; stage < kLsfStages; ++stage) {
        int nextCount = 0;
        for (int s = 0; s < count; ++s) {
            float residual[kLpcOrder];
            for (int i = 0; i < kLpcOrder; ++i) residual[i] = target[i] - paths[s].sum[i];
            for (int e = 0; e < kLsfStageSize[stage]; ++e) {
                const float* entry = codebook[stageStart + e];
                // Measured afresh against the whole target, so errors are not accumulated over
                // stages.
                float error = 0.0f;
                for (int i = 0; i < kLpcOrder; ++i) {
                    const float d = residual[i] - entry[i];
                    error += weights[i] * d * d;
                }
                // Insert into the sorted survivors; equal errors keep the earlier path.
                int pos = nextCount;
                while (pos > 0 && error < next[pos - 1].error) --pos;
                if (pos >= kLsfSurvivors) continue;
                // When the list is full, the shift drops the worst survivor.
                const int last = std::min(nextCount, kLsfSurvivors - 1);
                for (int k = last; k > pos; --k) next[k] = next[k - 1];
                Path& p = next[pos];
                p.error = error;
                for (int i = 0; i < kLpcOrder; ++i) p.sum[i] = paths[s].sum[i] + entry[i];
                std::copy(paths[s].index, paths[s].index + kLsfStages, p.index);
                p.index[stage] = e;
                nextCount = std::min(nextCount + 1, kLsfSurvivors);
            }
        }
        std::copy(next, next + nextCount, paths);
        count = nextCount;
        stageStart += kLsfStageSize[stage];
    }
    std::copy(paths[0].index, paths[0].index + kLsfStages, indices);
    std::copy(paths[0].sum, paths[0].sum + kLpcOrder, quantised);
}

void LsfDecode(const int* indices, float* lsf) {
    const float(*codebook)[kLpcOrder] = Prepared().lsfCodebook;
    for (int i = 0; i < kLpcOrder; ++i) lsf[i] = 0.0f;
    int stageStart = 0;
    for (int stage = 0; stage < kLsfStages; ++stage) {
        const float* entry = codebook[stageStart + indices[stage]];
        for (int i = 0; i < kLpcOrder; ++i) lsf[i] += entry[i];
        stageStart += kLsfStageSize[stage];
    }
}

// Unweighted squared error over rows of dim values; the first of equal entries wins.
int FullSearch(const float* target, const float* codebook, int entries, int dim) {
    int best = 0;
    float bestError = std::numeric_limits<float>::infinity();
    for (int e = 0; e < entries; ++e) {
        float error = 0.0f;
        for (int i = 0; i < dim; ++i) {
            const float d = target[i] - codebook[e * dim + i];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            best = e;
        }
    }
    return best;
}

}  // namespace speech
