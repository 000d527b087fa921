// The encoder half of SpeechCodec: analysis and quantisation of one frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "SpeechCodec.h"

namespace speech {

namespace {

// Positions in the analysis buffer: the newest frame is written at 201..360, the frame
// analysed runs from 60 to 220, so the analysis looks 140 samples ahead.
constexpr int kNewSamplesAt = 201;
constexpr int kGainCentres[2] = {140, 220};
constexpr int kPitchWindowStart = 80;  // 281 samples centred on the frame end
constexpr int kPitchWindowLength = 281;
constexpr int kLpcWindowStart = 130;   // 180 samples centred on the frame end
// Windows overlap the next frame's by all but their first frame of samples, so filters
// over them carry the state they had after that many samples.
constexpr int kCarryAfter = kFrameSamples;

constexpr int kCoarsePitchLower = 40;
constexpr int kCoarseWindow = 140;
constexpr int kGainWindowMin = 120;
constexpr int kGainWindowMax = 2 * kPitchMax;
constexpr float kUnvoicedGainWindow = 1.33f * 80.0f - 0.5f;
constexpr float kLsfMinSpacing = 0.0125f;  // 50 Hz

// The refinement's window (at least 160 samples) reaches up to 10 samples past either end
// of the 281-sample pitch window; those samples read as zero.
constexpr int kWindowPad = 16;

struct PitchWindow {
    float samples[kWindowPad + kPitchWindowLength + kWindowPad] = {};
    float* Data() { return samples + kWindowPad; }
    const float* Centre() const { return samples + kWindowPad + kPitchWindowLength / 2; }
};

}  // namespace

void SpeechCodec::AnalyseFrame(const float* samples) {
    SpeechFrameParams& f = encoderFrame_;
    f.silence = 0;
    silence_.Shift();

    std::copy(samples, samples + kFrameSamples, speech_ + kNewSamplesAt);
    IirFilter(kDcRemovalNum, kDcRemovalDen, dcMemory_, speech_ + kNewSamplesAt, kFrameSamples,
              kFrameSamples);

    // Coarse pitch of the low-passed speech at the frame end.
    PitchWindow lowPassed;
    std::copy(speech_ + kPitchWindowStart, speech_ + kPitchWindowStart + kPitchWindowLength,
              lowPassed.Data());
    IirFilter(kPitchLowPassNum, kPitchLowPassDen, pitchLowPassMemory_, lowPassed.Data(),
              kPitchWindowLength, kCarryAfter);
    float coarseCorr;
    coarsePitch_[0] = coarsePitch_[1];
    coarsePitch_[1] = static_cast<float>(
        IntegerPitch(lowPassed.Centre(), kCoarsePitchLower, kPitchMax, kCoarseWindow, &coarseCorr));

    float band1Pitch;
    VoicingAnalysis(f.bpvc, &band1Pitch);
    f.jitter = f.bpvc[0] < 0.5f ? kMaxJitter : 0.0f;

    // Linear prediction over the Hamming window.
    float windowed[kLpcWindowLength];
    ApplyWindow(speech_ + kLpcWindowStart, Prepared().hamming, windowed, kLpcWindowLength);
    float r[kLpcOrder + 1], lpc[kLpcOrder + 1];
    Autocorrelation(windowed, kLpcWindowLength, r, kLpcOrder);
    Schur(r, lpc, nullptr, kLpcOrder);
    BandwidthExpand(lpc, lpc, 0.994f, kLpcOrder);

    // Prediction residual over the pitch window; a peaky one marks a voiced frame.
    float residual[kLpcOrder + kPitchWindowLength];
    std::copy(speech_ + kPitchWindowStart - kLpcOrder,
              speech_ + kPitchWindowStart + kPitchWindowLength, residual);
    FirFilter(lpc, kLpcOrder, residual + kLpcOrder, kPitchWindowLength);
    const float peakiness = Peakiness(residual + kLpcOrder + 70, 140);
    if (peakiness > 1.34f) f.bpvc[0] = 1.0f;
    if (peakiness > 1.6f) f.bpvc[1] = f.bpvc[2] = 1.0f;

    float pitchCorr;
    f.pitch = FinalPitch(residual + kLpcOrder, band1Pitch, pitchAverager_.Average(), &pitchCorr);

    for (int i = 0; i < 2; ++i) {
        const float* centre = speech_ + kGainCentres[i];
        f.gain[i] = f.bpvc[0] > kVoicingThreshold
                        ? FrameGain(centre, band1Pitch, kGainWindowMin, kGainWindowMax)
                        : FrameGain(centre, kUnvoicedGainWindow, 0, kGainWindowMax);
    }
    const float level = 0.5f * (f.gain[0] + f.gain[1]);
    silence_.SetNewest(level);
    f.silence = silence_.Decide() ? 1 : 0;
    if (!f.silence) QuantiseFrame(lpc, pitchCorr);

    std::memmove(speech_, speech_ + kFrameSamples,
                 sizeof(float) * (kAnalysisLength - kFrameSamples));
    if (levelLog_) levelLog_(static_cast<int>(level));
}

void SpeechCodec::VoicingAnalysis(float* bpvc, float* band1Pitch) {
    PitchWindow band;
    auto filterBand = [&](int b) {
        std::copy(speech_ + kPitchWindowStart, speech_ + kPitchWindowStart + kPitchWindowLength,
                  band.Data());
        IirFilter(kVoicingBandNum[b], kVoicingBandDen[b], bandMemory_[b], band.Data(),
                  kPitchWindowLength, kCarryAfter);
    };

    // The lowest band gives the pitch: the better of the refinements around the coarse
    // pitches at the previous and the current frame end.
    filterBand(0);
    float pitch = FractionalPitch(band.Centre(), coarsePitch_[0], 5, &bpvc[0]);
    float corr;
    const float other = FractionalPitch(band.Centre(), coarsePitch_[1], 5, &corr);
    if (corr > bpvc[0]) {
        bpvc[0] = corr;
        pitch = other;
    }

    for (int b = 1; b < kBands; ++b) {
        filterBand(b);
        FractionalPitch(band.Centre(), pitch, 0, &bpvc[b]);
        Envelope(band.Data(), kPitchWindowLength, envelopeMemory_[b], kCarryAfter);
        FractionalPitch(band.Centre(), pitch, 0, &corr);
        corr -= 0.1f;
        if (corr > bpvc[b]) bpvc[b] = corr;
    }
    *band1Pitch = pitch;
}

float SpeechCodec::FinalPitch(const float* residual, float estimate, float average,
                              float* corr) {
    PitchWindow lowPassed;
    std::copy(residual, residual + kPitchWindowLength, lowPassed.Data());
    IirFilter(kPitchLowPassNum, kPitchLowPassDen, residualLowPassMemory_, lowPassed.Data(),
              kPitchWindowLength, kCarryAfter);
    float c;
    float pitch = FractionalPitch(lowPassed.Centre(), estimate, 5, &c);
    if (c >= 0.6f) {
        pitch = DoublingCheck(lowPassed.Centre(), pitch, pitch > 100.0f ? 0.5f : 0.75f, &c);
    } else {
        // Too weak in the residual: try the speech itself.
        PitchWindow speech;
        std::copy(speech_ + kPitchWindowStart, speech_ + kPitchWindowStart + kPitchWindowLength,
                  speech.Data());
        pitch = FractionalPitch(speech.Centre(), estimate, 0, &c);
        if (c >= 0.55f)
            pitch = DoublingCheck(speech.Centre(), pitch, pitch > 100.0f ? 0.7f : 0.9f, &c);
    }
    if (c < 0.55f) pitch = average;
    *corr = c;
    return pitch;
}

void SpeechCodec::QuantiseFrame(const float* lpc, float pitchCorr) {
    SpeechFrameParams& f = encoderFrame_;
    const PreparedTables& tables = Prepared();
    pitchAverager_.Update(f.pitch, f.gain[1] >= 30.0f ? pitchCorr : 0.0f, 0.8f);

    // Line spectral frequencies: where the root search falls short, the entries keep
    // the previous frame's values.
    float* lsf = f.lsf + 1;
    LpcToLsf(lpc, lsf, kLpcOrder);
    ClampLsfSpacing(lsf, kLsfMinSpacing, kLpcOrder);
    float weights[kLpcOrder], target[kLpcOrder];
    LsfWeights(lpc, lsf, weights, kLpcOrder);
    std::copy(lsf, lsf + kLpcOrder, target);
    LsfSearch(target, weights, f.lsfIndex, lsf);
    ClampLsfSpacing(lsf, kLsfMinSpacing, kLpcOrder);

    float logPitch = std::log10(f.pitch);
    f.pitchIndex = QuantiseUniform(&logPitch, kLogPitchLow, kLogPitchHigh, kPitchLevels);
    f.pitch = std::pow(10.0f, logPitch);

    const float noiseFloor = silence_.NoiseThreshold() - silence_.StationarityThreshold();
    for (float& g : f.gain) g = RemapGain(g, noiseFloor);
    gainQuantiser_.Quantise(f.gain, f.gainIndex);

    f.jitterIndex = QuantiseUniform(&f.jitter, 0.0f, kMaxJitter, 2);
    f.unvoiced = QuantiseVoicing(f.bpvc, kVoicingThreshold, &f.voicingIndex);

    std::fill(f.fsMag, f.fsMag + kHarmonics, 1.0f);
    if (!f.unvoiced) {
        // Harmonics of the residual of the quantised predictor.
        float quantisedLpc[kLpcOrder + 1];
        LsfToLpc(lsf, quantisedLpc, kLpcOrder);
        float window[kLpcOrder + kLpcWindowLength];
        std::copy(speech_ + kLpcWindowStart - kLpcOrder, speech_ + kLpcWindowStart + kLpcWindowLength,
                  window);
        float* res = window + kLpcOrder;
        FirFilter(quantisedLpc, kLpcOrder, res, kLpcWindowLength);
        ApplyWindow(res, tables.hamming, res, kLpcWindowLength);
        HarmonicMagnitudes(res, kLpcWindowLength, f.pitch, f.fsMag);
    }
    float weighted[kHarmonics];
    for (int j = 0; j < kHarmonics; ++j) weighted[j] = f.fsMag[j] * tables.fourierWeights[j];
    f.fourierIndex = FullSearch(weighted, &tables.fourierCodebook[0][0], kFourierCodebookSize,
                                kHarmonics);
}

}  // namespace speech
