/*
 * Applies an encoder preset to a compressor filter. ApplyEncoderPreset asks the filter for
 * ICompressorSettings and wraps it in SettingsAccess, through which the shared preset rule reads
 * and writes the values without dealing with COM. The wrapper reduces results to true or false, so
 * a failure reaches the caller as plain E_FAIL.
 */
#include "lmcore/DeviceRoutines.h"

#include "EncoderPresets.h"
#include "lmvideo/CodecFilters.h"

namespace {

class SettingsAccess : public core::CompressorAccess {
public:
    explicit SettingsAccess(ICompressorSettings* settings) : m_settings(settings) {}

    bool Read(core::CompressorValues& v) override
    {
        // The arguments follow the same order as in Write, so values read here can be written back
        // unchanged.
        return SUCCEEDED(m_settings->GetSettings(&v.keySize, &v.diffSize, &v.channel, &v.block, &v.vector,
                                                 &v.frameRate, &v.maxFrameRate, &v.rateControl, &v.sad,
                                                 &v.fluctuation, &v.kps));
    }
    bool Write(const core::CompressorValues& v) override
    {
        return SUCCEEDED(m_settings->SetSettings(v.keySize, v.diffSize, v.channel, v.block, v.vector, v.frameRate,
                                                 v.maxFrameRate, v.rateControl, v.sad, v.fluctuation, v.kps));
    }
    bool SetCodecMode(int mode) override { return SUCCEEDED(m_settings->SetCodecMode(mode)); }

private:
    ICompressorSettings* m_settings;
};

}  // namespace

HRESULT ApplyEncoderPreset(IBaseFilter* compressor, int bandwidthClass, int preference, bool setCodecMode)
{
    ICompressorSettings* settings = nullptr;
    if (!compressor ||
        FAILED(compressor->QueryInterface(IID_ICompressorSettings, reinterpret_cast<void**>(&settings))) ||
        !settings)
        return E_FAIL;
    SettingsAccess access(settings);
    const bool ok = core::ApplyEncoderPresetTo(access, bandwidthClass, preference, setCodecMode);
    // Released only now, since access holds the pointer without a reference of its own.
    settings->Release();
    return ok ? S_OK : E_FAIL;
}
