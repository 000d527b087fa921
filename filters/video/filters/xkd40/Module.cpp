// xkd40: the decoder of the current bitstream ("XK40", "xk40") and the
// decoders' three pages.
#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>

#include "common/DecoderFilter.h"
#include "common/DecoderPages.h"
#include "common/Registration.h"

namespace {

// CXkDecoderFilter's constructor passes this to CDecoderFilter, so what sets this decoder apart
// from others on the same base stands here as data.
const DecoderTraits kTraits = {lmvideo::CodecConfig::Current, &CLSID_XkDecoderFilter, FOURCC_XK40, FOURCC_xk40,
                               true, 0};

// The input pin entry below states the count 2 by hand; a subtype added here stays unregistered
// until that number is raised too.
const AMOVIESETUP_MEDIATYPE kInputTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_xk40},
                                             {&MEDIATYPE_Video, &MEDIASUBTYPE_XK40}};
const AMOVIESETUP_MEDIATYPE kOutputTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL}};
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, const_cast<LPWSTR>(L"Output"), 2,
     kInputTypes},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, const_cast<LPWSTR>(L"Input"), 1,
     kOutputTypes},
};
// Reaches registration through g_Templates, while kMapperSetup goes to RegisterModule. Both carry
// the same CLSID and pins and differ in the name.
const AMOVIESETUP_FILTER kSetup = {&CLSID_XkDecoderFilter, L"XK Decompressor Filter 4.0", 0x800000, 2, kPins};
const AMOVIESETUP_FILTER kMapperSetup = {&CLSID_XkDecoderFilter, L"XK Decoder Filter 40", 0x800000, 2, kPins};

}  // namespace

class CXkDecoderFilter : public CDecoderFilter {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) { return CreateFilter<CXkDecoderFilter>(pUnk, phr); }
    explicit CXkDecoderFilter(LPUNKNOWN pUnk) : CDecoderFilter("XK decoder filter", pUnk, kTraits) {}
};

// The class factory of the DirectShow base classes finds this table and g_cTemplates by name, so
// both need external linkage and stay outside the anonymous namespace. The pages have a null setup
// because they have no pins to register.
CFactoryTemplate g_Templates[] = {
    {L"XK Decoder Filter", &CLSID_XkDecoderFilter, CXkDecoderFilter::CreateInstance, &kSetup},
    {L"XK Decoder Filter Properties Page", &CLSID_DecoderPropertiesPage, CDecoderPropertiesPage::CreateInstance,
     nullptr},
    {L"XK Decoder Filter Help Page", &CLSID_DecoderHelpPage, CDecoderHelpPage::CreateInstance, nullptr},
    {L"XK Decoder Filter Quality Page", &CLSID_DecoderQualityPage, CDecoderQualityPage::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() {
    return RegisterModule(kMapperSetup, CLSID_VideoDecoderFilterCategory, L"CLSID_XK40");
}

// Repeats the arguments of DllRegisterServer; if only one call changed, the two would name
// different entries.
STDAPI DllUnregisterServer() {
    return UnregisterModule(kMapperSetup, CLSID_VideoDecoderFilterCategory, L"CLSID_XK40");
}
