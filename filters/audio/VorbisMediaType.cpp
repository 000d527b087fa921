/*
 * Wraps the format blocks in DirectShow media types and tests such types. A test checks the outer
 * fields first, then hands the block to the format readers. A builder clears the target type,
 * fills its fields and copies the block in, so the source block may go away afterwards.
 */
#include "VorbisMediaType.h"

#include <cstring>
#include <vector>

namespace {

GUID ToGuid(const FormatGuid& g)
{
    GUID guid;
    // The byte copy relies on both structs having the same size and field order.
    static_assert(sizeof guid == sizeof g);
    std::memcpy(&guid, &g, sizeof guid);
    return guid;
}

bool IsAudioWave(const AM_MEDIA_TYPE* mt)
{
    return mt && IsEqualGUID(mt->majortype, MEDIATYPE_Audio) && IsEqualGUID(mt->formattype, FORMAT_WaveFormatEx) &&
           mt->pbFormat && mt->cbFormat > 0;
}

HRESULT SetPcmType(CMediaType* mt, const std::vector<uint8_t>& block, uint16_t blockAlign)
{
    if (!mt)
        return E_POINTER;
    // The old block is freed first, because InitMediaType zeroes the fields and would lose the
    // pointer to it.
    mt->ResetFormatBuffer();
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Audio);
    mt->SetSubtype(&MEDIASUBTYPE_PCM);
    mt->SetFormatType(&FORMAT_WaveFormatEx);
    if (!mt->SetFormat(block.data(), ULONG(block.size())))
        return E_OUTOFMEMORY;
    mt->SetSampleSize(blockAlign);
    mt->SetTemporalCompression(FALSE);
    return S_OK;
}

}  // namespace

std::optional<VorbisFormatView> ReadVorbisType(const AM_MEDIA_TYPE* mt)
{
    if (!IsAudioWave(mt))
        return std::nullopt;
    auto view = VorbisFormatView::Read(mt->pbFormat, mt->cbFormat);
    // Read has already required the Vorbis sub-format, so this comparison makes the outer subtype
    // Vorbis as well.
    if (!view || !IsEqualGUID(mt->subtype, ToGuid(view->Format().subFormat)))
        return std::nullopt;
    return view;
}

std::optional<WaveFormat> ReadPcmType(const AM_MEDIA_TYPE* mt)
{
    if (!IsAudioWave(mt) || !IsEqualGUID(mt->subtype, MEDIASUBTYPE_PCM))
        return std::nullopt;
    return ReadPcmFormat(mt->pbFormat, mt->cbFormat);
}

HRESULT BuildVorbisType(CMediaType* mt, const VorbisFormatBlock& block)
{
    if (!mt)
        return E_POINTER;
    mt->ResetFormatBuffer();
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Audio);
    mt->SetSubtype(&MEDIASUBTYPE_LmVorbis);
    mt->SetFormatType(&FORMAT_WaveFormatEx);
    // Packets differ in length, so the type states no fixed sample size, unlike PCM, where it is
    // one frame.
    mt->SetVariableSize();
    mt->SetTemporalCompression(TRUE);
    if (!mt->SetFormat(block.data(), ULONG(block.size())))
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT BuildPcmType(CMediaType* mt, uint16_t channels, uint32_t rate, uint16_t bits)
{
    return SetPcmType(mt, BuildPcmFormat(channels, rate, bits), uint16_t(channels * bits / 8));
}

HRESULT BuildPcmTypeExtensible(CMediaType* mt, uint16_t channels, uint32_t rate, uint16_t bits,
                               uint32_t channelMask)
{
    return SetPcmType(mt, BuildPcmFormatExtensible(channels, rate, bits, channelMask),
                      uint16_t(channels * bits / 8));
}
