// Quantisers of the speech codec's frame parameters and their decoders.
#pragma once

namespace speech {

inline constexpr float kGainLow = 25.0f;   // dB
inline constexpr float kGainHigh = 77.0f;  // dB
inline constexpr int kGain2Levels = 32;
inline constexpr int kGain1Levels = 7;
inline constexpr float kLogPitchLow = 1.30103f;   // log10(20)
inline constexpr float kLogPitchHigh = 2.20412f;  // log10(160)
inline constexpr int kPitchLevels = 126;
inline constexpr float kMaxJitter = 0.25f;
inline constexpr float kVoicingThreshold = 0.6f;
inline constexpr int kLsfSurvivors = 8;

// Replaces value by the nearest of `levels` levels spread evenly over low..high and
// returns its index.
int QuantiseUniform(float* value, float low, float high, int levels);
float DequantiseUniform(int index, float low, float high, int levels);

// Maps a gain (dB) so that the noise floor (the silence detector's noise threshold less
// its stationarity threshold) lands near the bottom of the range and 77 dB stays put.
float RemapGain(float gain, float noiseFloor);

// The two subframe gains: the second uniformly, the first relative to the second and the
// previous second gain (index 0: their midpoint).
class GainQuantiser {
public:
    void Reset() { prevGain2_ = 0.0f; }
    void Quantise(float gain[2], int index[2]);

private:
    float prevGain2_ = 0.0f;
};

class GainDecoder {
public:
    void Reset();
    void Decode(const int index[2], float gain[2]);

private:
    float prevGain2_ = 0.0f;
    bool error_ = false;
};

// Band voicing strengths to 0 or 1 and the 4-bit code of bands 2..5 (band 2 in bit 3).
// Returns 1 for an unvoiced frame (band 1 not above the threshold).
int QuantiseVoicing(float bpvc[5], float threshold, int* index);
void DequantiseVoicing(bool voiced, int index, float bpvc[5]);

// w[i] = PowerResponse(a, pi lsf[i])^-0.3, the ninth times 0.64 and the tenth 0.16.
void LsfWeights(const float* a, const float* lsf, float* w, int p);
// Perceptual weights of the first ten harmonics for a pitch period.
void FourierWeights(float pitch, float* w);

// M-best multi-stage search over the prepared LSF codebook; writes the stage indices and
// the quantised vector.
void LsfSearch(const float* target, const float* weights, int* indices, float* quantised);
void LsfDecode(const int* indices, float* lsf);

// Index of the nearest entry by squared error.
int FullSearch(const float* target, const float* codebook, int entries, int dim);

}  // namespace speech
