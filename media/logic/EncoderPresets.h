#pragma once
// The video compressor's presets by bandwidth class and preference, and the
// routine that applies one to a compressor's eleven settings. The tuning
// wizard's copy of the routine also sets the codec mode.

#include <cstdint>

namespace core {

// The settings of the compressors' settings interface, in its order.
struct CompressorValues {
    int keySize = 0;
    int diffSize = 0;
    int channel = 0;
    int block = 0;
    uint8_t vector = 0;
    float frameRate = 0.0f;
    float maxFrameRate = 0.0f;
    int rateControl = 0;
    int sad = 0;
    int fluctuation = 0;
    uint8_t kps = 0;
};

struct EncoderPreset {
    int keySize;      // byte budget of a key frame
    int diffSize;     // byte budget of a delta frame
    float frameRate;  // frames per second
    int sad;
    int fluctuation;
    uint8_t kps;
};

struct BandwidthPresets {
    int channel;  // byte rate
    EncoderPreset preference[3];  // 0 image quality, 1 balance, 2 frame rate
};

// Encoder presets by bandwidth class 0..4.
inline constexpr BandwidthPresets kEncoderPresets[5] = {
    {1100, {{880, 0, 1.0f, 0, 0, 1}, {500, 250, 3.0f, 12, 7, 1}, {440, 220, 5.0f, 21, 7, 1}}},
    {1500, {{1300, 650, 2.0f, 25, 7, 1}, {520, 260, 5.0f, 12, 7, 1}, {460, 230, 6.0f, 21, 7, 1}}},
    {3000, {{1500, 0, 2.0f, 0, 0, 2}, {1300, 650, 5.0f, 12, 7, 1}, {640, 320, 9.0f, 21, 7, 1}}},
    {6000, {{1500, 0, 4.0f, 0, 0, 4}, {1380, 690, 9.0f, 21, 7, 1}, {820, 410, 15.0f, 30, 14, 1}}},
    {11000, {{2900, 0, 5.0f, 0, 0, 5}, {3000, 1500, 9.0f, 21, 7, 1}, {2050, 1025, 15.0f, 30, 14, 1}}},
};

// Applies the preset: Channel of the class, the preference's budgets, frame
// rate, SAD, Fluctuation and KPS, and RateControl 1. A preference outside
// 0..2 changes only Channel; a class outside 0..4 nothing but RateControl.
// Block, Vector and MaxFrameRate stay.
void ApplyPresetValues(CompressorValues& values, int bandwidthClass, int preference);

// The codec mode the wizard's copy sets with a preset: 1 for class 2 with
// preference 2, classes 3 and 4 with preference 1 or 2, and any class above
// 4 taken as unsigned (-1 included); else 0.
int PresetCodecMode(int bandwidthClass, int preference);

// A compressor's settings as the preset routine reaches them.
class CompressorAccess {
public:
    virtual ~CompressorAccess() = default;
    virtual bool Read(CompressorValues& values) = 0;
    virtual bool Write(const CompressorValues& values) = 0;
    virtual bool SetCodecMode(int mode) = 0;
};

// Reads the settings, applies the preset, (with setCodecMode, sets the
// codec mode of PresetCodecMode first) and writes them back; false when a
// call fails.
bool ApplyEncoderPresetTo(CompressorAccess& compressor, int bandwidthClass, int preference, bool setCodecMode);

}  // namespace core
