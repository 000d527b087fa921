// Module entry points of the Vorbis encoder and decoder filters.
#include <lmdshow/BaseClasses.h>

#include "QNaudio.h"
#include "VorbisCompressor.h"
#include "VorbisDecompressor.h"
#include "VorbisMediaType.h"

CFactoryTemplate g_Templates[] = {
    // The encoder's server carries a Cyrillic capital Es in its name.
    {L"QN\x0421" L"Decoder", &CLSID_VorbisCompressor, VorbisCompressor::CreateInstance, nullptr},
    {L"QNCDecoder", &CLSID_VorbisDecompressor, VorbisDecompressor::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

namespace {

#define ENCODER_NAME L"HXR C Encoder"
#define DECODER_NAME L"HXR C Decoder"

const AMOVIESETUP_MEDIATYPE kPcm[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
const AMOVIESETUP_MEDIATYPE kVorbis[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_LmVorbis}};

const AMOVIESETUP_PIN kEncoderPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kPcm},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kVorbis},
};
const AMOVIESETUP_PIN kDecoderPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kVorbis},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kPcm},
};

const AMOVIESETUP_FILTER kEncoder = {&CLSID_VorbisCompressor, ENCODER_NAME, MERIT_NORMAL, 2, kEncoderPins};
const AMOVIESETUP_FILTER kDecoder = {&CLSID_VorbisDecompressor, DECODER_NAME, MERIT_NORMAL, 2, kDecoderPins};

}  // namespace

STDAPI DllRegisterServer()
{
    HRESULT hr = AMovieDllRegisterServer2(TRUE);
    if (FAILED(hr))
        return hr;
    HRESULT hrCom = CoInitialize(nullptr);
    RegisterFilterInCategory(kEncoder, TRUE, nullptr, ENCODER_NAME);
    hr = RegisterFilterInCategory(kDecoder, TRUE, nullptr, DECODER_NAME);
    if (SUCCEEDED(hrCom))
        CoUninitialize();
    return hr;
}

STDAPI DllUnregisterServer()
{
    HRESULT hr = AMovieDllRegisterServer2(FALSE);
    if (FAILED(hr))
        return hr;
    HRESULT hrCom = CoInitialize(nullptr);
    hr = RegisterFilterInCategory(kEncoder, FALSE, nullptr, ENCODER_NAME);
    if (SUCCEEDED(hr))
        hr = RegisterFilterInCategory(kDecoder, FALSE, nullptr, DECODER_NAME);
    if (SUCCEEDED(hrCom))
        CoUninitialize();
    return hr;
}
