// Module entry points of the Vorbis encoder and decoder filters.
#include <lmdshow/BaseClasses.h>

#include "QNaudio.h"
#include "VorbisCompressor.h"
#include "VorbisDecompressor.h"
#include "VorbisMediaType.h"

// The DirectShow base classes find this table and g_cTemplates by these exact names, both to
// create the filters and to register their servers.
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

// The servers' descriptions in full: the encoder's name is not in every
// ANSI code page.
HRESULT WriteServerNames()
{
    for (int i = 0; i < g_cTemplates; ++i) {
        // The prefix fills six characters, which leaves 58 for the identifier; its text form needs
        // 39 with the terminator.
        wchar_t key[64] = L"CLSID\\";
        StringFromGUID2(*g_Templates[i].m_ClsID, key + 6, 58);
        const wchar_t* name = g_Templates[i].m_Name;
        // Sets the default value of the class's key. The length is in bytes, hence the factor for
        // wide characters.
        LONG rc = RegSetValueW(HKEY_CLASSES_ROOT, key, REG_SZ, name, DWORD(lstrlenW(name) * sizeof(wchar_t)));
        if (rc != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(rc);
    }
    return S_OK;
}

}  // namespace

STDAPI DllRegisterServer()
{
    // Has to come before WriteServerNames, which overwrites the descriptions this call stores.
    HRESULT hr = AMovieDllRegisterServer2(TRUE);
    if (SUCCEEDED(hr))
        hr = WriteServerNames();
    if (FAILED(hr))
        return hr;
    // S_FALSE, for a thread that already has COM, counts as success and must be balanced too.
    // After a failure there is nothing to undo, so CoUninitialize is skipped.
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
    // COM is needed just for the category entries; the servers' own keys are already gone by now.
    // If removing the encoder fails, the decoder's entry is not attempted and the encoder's error
    // is returned.
    HRESULT hrCom = CoInitialize(nullptr);
    hr = RegisterFilterInCategory(kEncoder, FALSE, nullptr, ENCODER_NAME);
    if (SUCCEEDED(hr))
        hr = RegisterFilterInCategory(kDecoder, FALSE, nullptr, DECODER_NAME);
    if (SUCCEEDED(hrCom))
        CoUninitialize();
    return hr;
}
