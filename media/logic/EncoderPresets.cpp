/*
 * Turns a bandwidth class and a preference into compressor settings by table lookup.
 * ApplyEncoderPresetTo reads the current settings, lets ApplyPresetValues overwrite some of them
 * and writes the whole set back.
 */
#include "EncoderPresets.h"

namespace core {

void ApplyPresetValues(CompressorValues& v, int bandwidthClass, int preference)
{
    v.rateControl = 1;
    if (bandwidthClass < 0 || bandwidthClass > 4)
        return;
    const BandwidthPresets& row = kEncoderPresets[bandwidthClass];
    v.channel = row.channel;
    if (preference < 0 || preference > 2)
        return;
    const EncoderPreset& p = row.preference[preference];
    v.keySize = p.keySize;
    v.diffSize = p.diffSize;
    v.frameRate = p.frameRate;
    v.sad = p.sad;
    v.fluctuation = p.fluctuation;
    v.kps = p.kps;
}

int PresetCodecMode(int bandwidthClass, int preference)
{
    // Taken as unsigned: a class below 0 (no list selection) counts as above 4.
    if (static_cast<unsigned>(bandwidthClass) > 4)
        return 1;
    if (bandwidthClass == 2)
        return preference == 2 ? 1 : 0;
    if (bandwidthClass == 3 || bandwidthClass == 4)
        return preference == 1 || preference == 2 ? 1 : 0;
    return 0;
}

bool ApplyEncoderPresetTo(CompressorAccess& compressor, int bandwidthClass, int preference, bool setCodecMode)
{
    CompressorValues values;
    if (!compressor.Read(values))
        return false;
    // The values must come from Read: Write passes on the full set, so the fields the preset
    // leaves alone would otherwise be reset to 0.
    ApplyPresetValues(values, bandwidthClass, preference);
    // A refused codec mode ends the routine before Write, so the settings stay unwritten.
    if (setCodecMode && !compressor.SetCodecMode(PresetCodecMode(bandwidthClass, preference)))
        return false;
    return compressor.Write(values);
}

}  // namespace core
