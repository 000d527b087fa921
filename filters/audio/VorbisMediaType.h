#pragma once
// The Vorbis and PCM audio media types as DirectShow types: the type rules
// both Vorbis filters apply, and the builders of the types they offer.

#include <lmdshow/BaseClasses.h>

#include "VorbisFormat.h"

#include <optional>

// Subtype of the Vorbis audio media type.
// {9E62DE4B-F1D5-46E6-9C4A-33967184AFD3}
inline const GUID MEDIASUBTYPE_LmVorbis = {0x9E62DE4B, 0xF1D5, 0x46E6,
                                           {0x9C, 0x4A, 0x33, 0x96, 0x71, 0x84, 0xAF, 0xD3}};

// The Vorbis type rule: audio, FORMAT_WaveFormatEx, a format block that
// passes the validity rule and a subtype equal to its sub-format. The view
// points into the type's block.
std::optional<VorbisFormatView> ReadVorbisType(const AM_MEDIA_TYPE* mt);
inline bool IsVorbisType(const AM_MEDIA_TYPE* mt) { return ReadVorbisType(mt).has_value(); }

// The PCM type rule: audio, PCM subtype, FORMAT_WaveFormatEx and a plain or
// extensible PCM block.
std::optional<WaveFormat> ReadPcmType(const AM_MEDIA_TYPE* mt);
inline bool IsPcmType(const AM_MEDIA_TYPE* mt) { return ReadPcmType(mt).has_value(); }

// The Vorbis audio media type around a format block.
HRESULT BuildVorbisType(CMediaType* mt, const VorbisFormatBlock& block);
// The PCM types with the short (18-byte) or extensible (40-byte) block.
HRESULT BuildPcmType(CMediaType* mt, uint16_t channels, uint32_t rate, uint16_t bits);
HRESULT BuildPcmTypeExtensible(CMediaType* mt, uint16_t channels, uint32_t rate, uint16_t bits,
                               uint32_t channelMask);
