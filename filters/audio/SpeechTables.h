// Constant tables of the speech codec (single precision, 8000 Hz sampling) and the
// tables derived from them once per process.
#pragma once

namespace speech {

inline constexpr int kLpcOrder = 10;
inline constexpr int kHarmonics = 10;
inline constexpr int kBands = 5;
inline constexpr int kMixingTaps = 33;
inline constexpr int kDispersionTaps = 65;
inline constexpr int kLsfStages = 4;
inline constexpr int kLsfStageSize[kLsfStages] = {128, 64, 64, 64};
inline constexpr int kLsfStageBits[kLsfStages] = {7, 6, 6, 6};
inline constexpr int kLsfCodebookSize = 320;
inline constexpr int kFourierCodebookSize = 256;
inline constexpr int kLpcWindowLength = 180;

// 4th-order high-pass that removes DC from the encoder input.
inline constexpr float kDcRemovalNum[5] = {0.92692417f, -3.7056384f, 5.5574288f, -3.7056384f,
                                           0.92692417f};
inline constexpr float kDcRemovalDen[5] = {1.0f, -3.8461072f, 5.5520978f, -3.5651608f,
                                           0.85918838f};

// Resonator of the band envelopes.
inline constexpr float kEnvelopePole1 = 1.9266f;
inline constexpr float kEnvelopePole2 = -0.9409f;

// SpeechTablesData.cpp (generated).
extern const float kPitchLowPassNum[7];
extern const float kPitchLowPassDen[7];
extern const float kVoicingBandNum[kBands][7];
extern const float kVoicingBandDen[kBands][7];
extern const float kShapingFilters[kBands][kMixingTaps];
extern const float kDispersionFilter[kDispersionTaps];
extern const float kFourierCodebook[kFourierCodebookSize][kHarmonics];
extern const float kLsfCodebookHz[kLsfCodebookSize][kLpcOrder];

// Tables computed from the constants on first use; never recomputed.
struct PreparedTables {
    float lsfCodebook[kLsfCodebookSize][kLpcOrder];          // scaled so that 1.0 is 4000 Hz
    float fourierWeights[kHarmonics];                        // at pitch 60
    float fourierWeightsInverse[kHarmonics];
    float fourierCodebook[kFourierCodebookSize][kHarmonics];  // multiplied by the weights
    float hamming[kLpcWindowLength];
};

const PreparedTables& Prepared();

}  // namespace speech
