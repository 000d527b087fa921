// Module ZPVAudio: the speech encoder and decoder filters, their class factories and
// their registration with the filter mapper.
#include <lmdshow/BaseClasses.h>

#include "SpeechCodecFilter.h"
#include "SpeechFilterInterfaces.h"

// The base classes find this table and its count by these two global names, so both stay outside
// the unnamed namespace. The fifth field, filter set-up data, is left null, so the base-class
// registration handles the COM servers alone.
CFactoryTemplate g_Templates[] = {
    {L"ZPV Audio Encoder", &CLSID_ZPVAudioEncoder, CSpeechCodecFilter::CreateEncoder, nullptr},
    {L"ZPV Audio Decoder", &CLSID_ZPVAudioDecoder, CSpeechCodecFilter::CreateDecoder, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

namespace {

const AMOVIESETUP_MEDIATYPE kPcmType[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
const AMOVIESETUP_MEDIATYPE kSpeechType[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_ZPVSpeech}};

const AMOVIESETUP_PIN kEncoderPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kPcmType},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kSpeechType},
};
const AMOVIESETUP_PIN kDecoderPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kSpeechType},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kPcmType},
};

constexpr LPCWSTR kEncoderName = L"KOVIR ZPV 1.0 Speech Encoder (2400)";
constexpr LPCWSTR kDecoderName = L"KOVIR ZPV 1.0 Speech Decoder (2400)";

// The 2 must equal the length of the pin array. MERIT_SW_COMPRESSOR lies below MERIT_DO_NOT_USE,
// which keeps the encoder out of automatic graph building; MERIT_NORMAL lets the decoder be
// picked.
const AMOVIESETUP_FILTER kEncoder = {&CLSID_ZPVAudioEncoder, kEncoderName, MERIT_SW_COMPRESSOR, 2, kEncoderPins};
const AMOVIESETUP_FILTER kDecoder = {&CLSID_ZPVAudioDecoder, kDecoderName, MERIT_NORMAL, 2, kDecoderPins};

// The encoder among the audio compressors, the decoder among the plain filters.
const FilterInCategory kFilters[] = {
    {&kEncoder, &CLSID_AudioCompressorCategory},
    {&kDecoder, &CLSID_LegacyAmFilterCategory},
};

}  // namespace

// Servers come first: if that step fails, no filter is listed under a category without its class.
STDAPI DllRegisterServer() {
    HRESULT hr = AMovieDllRegisterServer2(TRUE);
    if (FAILED(hr))
        return hr;
    return RegisterFiltersInCategories(kFilters, TRUE);
}

// Both removals run even when the first fails, so as much as possible goes; a server failure takes
// precedence in the result.
STDAPI DllUnregisterServer() {
    HRESULT servers = AMovieDllRegisterServer2(FALSE);
    HRESULT filters = RegisterFiltersInCategories(kFilters, FALSE);
    return FAILED(servers) ? servers : filters;
}
