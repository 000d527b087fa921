// The decoder half of SpeechCodec: mixed-excitation synthesis, one pitch period at a time.
#include <algorithm>
#include <cmath>

#include "SpeechCodec.h"

namespace speech {

namespace {

// Each half of the frame runs towards one of the two decoded gains.
constexpr int kGainSubframe = kFrameSamples / 2;
// 50 Hz on the scale where 1.0 is 4000 Hz.
constexpr float kLsfMinSpacing = 0.0125f;
constexpr int kPulseDelay = 10;
constexpr float kNoiseAmplitude = 1732.0f;
constexpr float kPulseGainFactor = 1000.0f;

}  // namespace

// Turns the received indices into values in place. The LSF and Fourier indices are clamped first,
// so a damaged one still picks an entry inside its table.
void SpeechCodec::DecodeParams(SpeechFrameParams& f) {
    const PreparedTables& tables = Prepared();
    for (int s = 0; s < kLsfStages; ++s)
        f.lsfIndex[s] = std::clamp(f.lsfIndex[s], 0, kLsfStageSize[s] - 1);
    // The LSF array counts from 1: element 0 stays zero and the decoder fills the ten after it.
    f.lsf[0] = 0.0f;
    LsfDecode(f.lsfIndex, f.lsf + 1);

    // Prepared() holds this codebook already multiplied by the weights, so the inverse weights
    // restore the plain magnitudes.
    const int fourier = std::clamp(f.fourierIndex, 0, kFourierCodebookSize - 1);
    for (int j = 0; j < kHarmonics; ++j)
        f.fsMag[j] =
            f.unvoiced ? 1.0f : tables.fourierCodebook[fourier][j] * tables.fourierWeightsInverse[j];

    gainDecoder_.Decode(f.gainIndex, f.gain);
    // Pitch is coded as a base-10 logarithm: index 0 gives 10^1.30103, a period of 20 samples.
    f.pitch = f.unvoiced ? 50.0f
                         : std::pow(10.0f, DequantiseUniform(f.pitchIndex, kLogPitchLow,
                                                             kLogPitchHigh, kPitchLevels));
    f.jitter = f.jitterIndex ? kMaxJitter : 0.0f;
    if (f.unvoiced) f.voicingIndex = 0;
    DequantiseVoicing(!f.unvoiced, f.voicingIndex, f.bpvc);
}

// Pitch periods do not line up with frames. On entry periodStart_ is the number of samples the
// last period already produced for this frame, and carried_ holds them. A silent frame returns
// before any state changes, so the next sounding frame continues from the last synthesised one.
void SpeechCodec::SynthesiseFrame(SpeechFrameParams& f, float* out) {
    if (f.silence) {
        std::fill(out, out + kFrameSamples, 0.0f);
        return;
    }
    std::copy(carried_, carried_ + periodStart_, out);
    DecodeParams(f);

    if (firstFrame_) {
        noiseEstimate_ = f.gain[1];
        firstFrame_ = false;
    } else {
        // The estimate takes in the raw gain before the suppression is subtracted from it.
        for (float& g : f.gain) {
            NoiseEstimate(g, &noiseEstimate_);
            g -= NoiseSuppression(g, noiseEstimate_);
        }
    }

    ClampLsfSpacing(f.lsf + 1, kLsfMinSpacing, kLpcOrder);
    float lpc[kLpcOrder + 1], refl[kLpcOrder];
    LsfToLpc(f.lsf + 1, lpc, kLpcOrder);
    LpcToReflection(lpc, refl, kLpcOrder);
    const float tilt = refl[0] < 0.0f ? 0.5f * refl[0] : 0.0f;

    // No pitch interpolation into a loud high-pitched onset.
    if (f.pitch < 0.5f * previous_.pitch && f.gain[0] > previous_.gain[1] + 6.0f)
        previous_.pitch = f.pitch;

    // Each band's shaping filter is added to exactly one of the two sums, so a band is excited by
    // pulses or by noise.
    float pulseMix[kMixingTaps] = {}, noiseMix[kMixingTaps] = {};
    for (int b = 0; b < kBands; ++b) {
        float* mix = f.bpvc[b] > 0.5f ? pulseMix : noiseMix;
        for (int i = 0; i < kMixingTaps; ++i) mix[i] += kShapingFilters[b][i];
    }

    const float prevGain2 = previous_.gain[1];
    // With 40 dB before and 60 dB now, a period whose gain is 50 dB gets factor 0.5 wherever it
    // lies in the frame.
    const float gainJump = f.gain[1] - prevGain2;
    while (periodStart_ < kFrameSamples) {
        const float position = static_cast<float>(periodStart_) / kFrameSamples;
        float gain;
        if (periodStart_ >= kGainSubframe) {
            const float g = static_cast<float>(periodStart_ - kGainSubframe) / kGainSubframe;
            gain = g * f.gain[1] + (1.0f - g) * f.gain[0];
        } else {
            const float g = static_cast<float>(periodStart_) / kGainSubframe;
            gain = g * f.gain[0] + (1.0f - g) * prevGain2;
        }
        // After a jump in level the parameters follow the gain rather than the time.
        const float factor = std::fabs(gainJump) > 6.0f
                                 ? std::clamp((gain - prevGain2) / gainJump, 0.0f, 1.0f)
                                 : position;

        float lsf[kLpcOrder + 1], a[kLpcOrder + 1];
        Interpolate(previous_.lsf, f.lsf, lsf, factor, kLpcOrder + 1);
        LsfToLpc(lsf + 1, a, kLpcOrder);

        // Enhancement fades in from 12 to 30 dB above the noise. At strength 0 numerator and
        // denominator are equal and the tilt term is zero.
        const float strength =
            BoundedInterpolate(gain, noiseEstimate_ + 12.0f, 0.0f, noiseEstimate_ + 30.0f, 1.0f);
        float enhanceNum[kLpcOrder + 1], enhanceDen[kLpcOrder + 1];
        BandwidthExpand(a, enhanceNum, 0.5f * strength, kLpcOrder);
        BandwidthExpand(a, enhanceDen, 0.8f * strength, kLpcOrder);
        const float tiltFilter[2] = {1.0f, strength * (factor * tilt + (1.0f - factor) * prevTilt_)};

        const float pitch = factor * f.pitch + (1.0f - factor) * previous_.pitch;
        // The squared gain divided by the pitch is constant, so the single pulse of a long period
        // carries proportionally more energy.
        const float pulseGain = kPulseGainFactor * std::sqrt(pitch);
        float pulseFilter[kMixingTaps], noiseFilter[kMixingTaps];
        const float mixFactor = std::sqrt(position);
        Interpolate(prevPulseMix_, pulseMix, pulseFilter, mixFactor, kMixingTaps);
        Interpolate(prevNoiseMix_, noiseMix, noiseFilter, mixFactor, kMixingTaps);
        const float jitter = position * f.jitter + (1.0f - position) * previous_.jitter;
        const float linearGain = std::pow(10.0f, 0.05f * gain);

        // Adding 0.5 makes the cast round: 80.6 becomes 81. The clamp keeps the length within the
        // kPitchMax arrays below.
        const float span = pitch * (1.0f - jitter * random_.Uniform(1.0f)) + 0.5f;
        const int length = static_cast<int>(
            std::clamp(span, static_cast<float>(kPitchMin), static_cast<float>(kPitchMax)));

        // One pulse from the harmonic magnitudes, delayed by a few samples.
        float magnitudes[kPitchMax];
        // DC is removed, the first ten harmonics come from the frame and the rest stay flat at 1.
        std::fill(magnitudes, magnitudes + length, 1.0f);
        magnitudes[0] = 0.0f;
        Interpolate(previous_.fsMag, f.fsMag, magnitudes + 1, factor, kHarmonics);
        float excitation[kPitchMax], noise[kPitchMax];
        InverseRealDft(magnitudes, excitation, length);
        std::rotate(excitation, excitation + length - kPulseDelay, excitation + length);
        for (int i = 0; i < length; ++i) excitation[i] *= pulseGain;
        FirFilter(pulseFilter, kMixingTaps - 1, excitation, length, pulseMemory_, length);

        for (int i = 0; i < length; ++i) noise[i] = random_.Uniform(kNoiseAmplitude);
        FirFilter(noiseFilter, kMixingTaps - 1, noise, length, noiseMemory_, length);
        for (int i = 0; i < length; ++i) excitation[i] += noise[i];

        float* x = excitation;
        AllPoleFilter(enhanceDen, kLpcOrder, x, length, enhancePoleMemory_, length);
        FirFilter(enhanceNum, kLpcOrder, x, length, enhanceZeroMemory_, length);
        FirFilter(tiltFilter, 1, x, length, tiltMemory_, length);
        AllPoleFilter(a, kLpcOrder, x, length, lpcMemory_, length);
        // The level is set after the enhancement and LPC filters because they change it.
        prevScale_ = ScaleAdjust(x, length, linearGain, prevScale_);
        FirFilter(kDispersionFilter, kDispersionTaps - 1, x, length, dispersionMemory_, length);

        // With 30 samples left and a period of 80, 30 go to out and 50 to carried_, and
        // periodStart_ becomes 50 for the next frame.
        const int inFrame = std::min(length, kFrameSamples - periodStart_);
        std::copy(x, x + inFrame, out + periodStart_);
        std::copy(x + inFrame, x + length, carried_);
        periodStart_ += length;
    }

    // Replaced only after the loop, since each period interpolates from the old frame. previous_
    // keeps the gains and LSFs as corrected above.
    std::copy(pulseMix, pulseMix + kMixingTaps, prevPulseMix_);
    std::copy(noiseMix, noiseMix + kMixingTaps, prevNoiseMix_);
    prevTilt_ = tilt;
    previous_ = f;
    periodStart_ -= kFrameSamples;
}

}  // namespace speech
