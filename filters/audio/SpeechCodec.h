// The 2400 bit/s speech codec: 16-bit mono speech at 8000 Hz in frames of 160 samples
// to a bitstream of 54-bit voiced, 42-bit unvoiced and 1-bit silence frames, and back.
// One object serves one encoder or decoder stream; it is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "SpeechDsp.h"
#include "SpeechQuantisers.h"
#include "SpeechTables.h"

namespace speech {

inline constexpr int kFrameSamples = 160;
inline constexpr int kVoicedFrameBits = 54;
inline constexpr int kUnvoicedFrameBits = 42;
inline constexpr int kSilenceFrameBits = 1;
inline constexpr int kMaxFrameBytes = 7;  // a voiced frame and its filler bits

// Parameters of one frame, as analysed or as decoded.
struct SpeechFrameParams {
    float pitch = 50.0f;
    float lsf[kLpcOrder + 1] = {};  // entries 1..10; 1.0 is 4000 Hz
    float gain[2] = {};             // dB, first and second half of the frame
    float jitter = 0.0f;
    float bpvc[kBands] = {};
    int pitchIndex = 0;
    int jitterIndex = 0;
    int voicingIndex = 0;
    int gainIndex[2] = {};
    int unvoiced = 0;
    int silence = 0;
    float fsMag[kHarmonics] = {};
    int lsfIndex[kLsfStages] = {};
    int fourierIndex = 0;
};

// A position in a byte buffer, bits filled from the least significant bit upwards.
struct BitCursor {
    const std::uint8_t* in = nullptr;  // reading
    std::uint8_t* out = nullptr;       // writing
    int done = 0;                      // bits read or written so far
    int capacity = 0;                  // bits in the buffer
};

// Decides which frames are silence from the history of frame levels: a level that has
// stayed steady for a while is background noise.
class SilenceDetector {
public:
    static constexpr int kHistory = 50;

    // Back to the start values; the level history keeps its contents.
    void Reset();
    // Mean and variance lengths and stationarity threshold; clears the history.
    void Configure(int meanLength, int varianceLength, float stationarity);
    void Shift();
    void SetNewest(float level) { history_[0] = level; }
    // True when the frame whose level is newest is silence.
    bool Decide();

    float NoiseThreshold() const { return noiseThreshold_; }
    float StationarityThreshold() const { return stationarity_; }
    float TakePeakSpeechLevel();

private:
    float history_[kHistory] = {};  // dB, newest first
    int meanLength_ = 40;
    int varianceLength_ = 20;
    float stationarity_ = 10.0f;
    float noiseThreshold_ = 40.0f;
    int stationaryCount_ = 0;
    float peakSpeechLevel_ = 0.0f;
};

// Step of a level hint for a sender from a packet's peak speech level: -4 when it is more
// than 4 dB above 58 dB, +4 when more than 4 dB below, 0 otherwise and for a peak of 0
// (no speech measured).
int LevelHintStep(float peakSpeechLevel);

class SpeechCodec {
public:
    // Receives the level of every analysed frame, in dB truncated to an integer.
    using LevelLog = std::function<void(int level)>;

    SpeechCodec();
    SpeechCodec(const SpeechCodec&) = delete;
    SpeechCodec& operator=(const SpeechCodec&) = delete;

    // Every state back to its start, except the silence detector's level history and the
    // noise generator, which goes on with its sequence.
    void Reset();

    // Encodes `frames` frames of 160 samples into one packet padded with 1-bits to a whole
    // byte. A frame that does not fit the remaining output is left out whole. Returns the
    // bytes used, -1 for invalid arguments.
    int EncodePacket(const std::int16_t* samples, int frames, std::uint8_t* out, int outBytes);
    // Continuous bitstream: samples short of a frame and the bits of a last partial byte
    // are carried to the next call; count 0 flushes that byte padded with 1-bits. Returns
    // whole bytes written, -1 for invalid arguments.
    int EncodeStream(const std::int16_t* samples, int count, std::uint8_t* out, int outBytes);

    // Decodes `frames` frames of a packet; frames whose bits ran out are silence. Returns
    // frames x 160, or -1 (nothing decoded) when that exceeds outSamples.
    int DecodePacket(const std::uint8_t* in, int inBytes, std::int16_t* out, int outSamples,
                     int frames);
    // Continuous bitstream: an incomplete frame at the end, and input beyond what
    // outSamples holds, are carried to the next call. Empty input discards the incomplete
    // frame. Returns a multiple of 160 samples, -1 when the carried input would exceed
    // kMaxCarriedBytes (the input is then refused).
    int DecodeStream(const std::uint8_t* in, int inBytes, std::int16_t* out, int outSamples);
    static constexpr int kMaxCarriedBytes = 8192;

    // Mean frame level (dB) of the frames coded since the last call (silence frames count
    // with their level, or 0 when decoding), 0 when there were none.
    float TakeEncoderLevel();
    float TakeDecoderLevel();

    // Loudest mean speech level seen by the silence detector since the last call.
    float TakePeakSpeechLevel() { return silence_.TakePeakSpeechLevel(); }
    // True until a frame is coded as other than silence.
    bool AllSilent() const { return allSilent_; }
    void SetAllSilent(bool allSilent) { allSilent_ = allSilent; }

    // Noise-suppression level 0..3 of the silence detector (clears its level history);
    // false for another level.
    bool SetNoiseSuppression(int level);

    // No level log unless one is set.
    void SetLevelLog(LevelLog log) { levelLog_ = std::move(log); }

    // The encoder's record of the frame analysed last.
    const SpeechFrameParams& EncoderFrame() const { return encoderFrame_; }

    // Frame steps, public for tests: one frame of 160 samples in, its parameters out;
    // parameters (indices) in, 160 samples out, the record's values decoded.
    void AnalyseFrame(const float* samples);
    void SynthesiseFrame(SpeechFrameParams& frame, float* out);

    // PackFrame refuses a frame, PutBits and GetBits a field, that does not fit the
    // remaining capacity, touching none of it. UnpackFrame is false for an incomplete
    // frame; the cursor then stands inside it.
    static bool PackFrame(BitCursor& cursor, const SpeechFrameParams& frame);
    static bool UnpackFrame(BitCursor& cursor, SpeechFrameParams& frame);
    static bool PutBits(BitCursor& cursor, unsigned value, int bits);
    static bool GetBits(BitCursor& cursor, int bits, unsigned* value);
    static int FrameBits(const SpeechFrameParams& frame);

private:
    static constexpr int kAnalysisLength = 361;

    void ResetAnalysis();
    void ResetSynthesis();
    void VoicingAnalysis(float* bpvc, float* band1Pitch);
    float FinalPitch(const float* residual, float estimate, float average, float* corr);
    void QuantiseFrame(const float* lpc, float pitchCorr);
    void DecodeParams(SpeechFrameParams& frame);
    void AccountEncoded();
    void AccountDecoded(const SpeechFrameParams& frame);
    void EncodeFrame(const float* samples, BitCursor& cursor);
    void OutputFrame(SpeechFrameParams& frame, std::int16_t* out);

    // Analysis.
    SpeechFrameParams encoderFrame_;
    SilenceDetector silence_;
    GainQuantiser gainQuantiser_;
    PitchAverager pitchAverager_;
    float speech_[kAnalysisLength] = {};
    IirMemory<4> dcMemory_;
    IirMemory<6> pitchLowPassMemory_;
    IirMemory<6> residualLowPassMemory_;
    IirMemory<6> bandMemory_[kBands];
    float envelopeMemory_[kBands][3] = {};
    float coarsePitch_[2] = {50.0f, 50.0f};  // at the previous and the current frame end

    // Synthesis.
    SpeechFrameParams previous_;
    GainDecoder gainDecoder_;
    SpeechRandom random_;
    float carried_[kPitchMax] = {};  // the part of the last period past the frame end
    int periodStart_ = 0;
    float prevPulseMix_[kMixingTaps] = {};
    float prevNoiseMix_[kMixingTaps] = {};
    float pulseMemory_[kMixingTaps - 1] = {};
    float noiseMemory_[kMixingTaps - 1] = {};
    float enhancePoleMemory_[kLpcOrder] = {};
    float enhanceZeroMemory_[kLpcOrder] = {};
    float tiltMemory_[1] = {};
    float lpcMemory_[kLpcOrder] = {};
    float dispersionMemory_[kDispersionTaps - 1] = {};
    float prevTilt_ = 0.0f;
    float prevScale_ = 0.0f;
    float noiseEstimate_ = 10.0f;
    bool firstFrame_ = true;

    // Level bookkeeping.
    float encoderSum_ = 0.0f;
    int encoderFrames_ = 0;
    float decoderSum_ = 0.0f;
    int decoderFrames_ = 0;
    bool allSilent_ = true;

    // Stream mode.
    float carriedSamples_[kFrameSamples - 1] = {};
    int carriedCount_ = 0;
    std::uint8_t carriedByte_ = 0;
    int carriedBits_ = 0;
    std::vector<std::uint8_t> carriedInput_;  // decoder input not yet decoded
    int carriedInputBit_ = 0;                 // first unread bit of carriedInput_

    LevelLog levelLog_;
};

}  // namespace speech
