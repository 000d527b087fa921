// xkddec: the decoder of the calls' bitstream ("YQJ3", "yqj3") and the
// decoders' three pages.
#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>

#include "common/DecoderFilter.h"
#include "common/DecoderPages.h"
#include "common/Registration.h"

namespace {

// The post-filter is on until SetPostProcessing turns it off.
const DecoderTraits kTraits = {lmvideo::CodecConfig::Older, &CLSID_YqjDecoderFilter, FOURCC_YQJ3, FOURCC_yqj3,
                               false, 1};

// Both spellings of the code are listed because a subtype is matched as a whole GUID, in which the
// case of the letters counts. The count 2 in the pin entry has to follow this list.
const AMOVIESETUP_MEDIATYPE kInputTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_yqj3},
                                             {&MEDIATYPE_Video, &MEDIASUBTYPE_YQJ3}};
// A null subtype leaves the output format open: registration promises video, and the exact format
// is settled when the pins connect.
const AMOVIESETUP_MEDIATYPE kOutputTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL}};
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, const_cast<LPWSTR>(L"Output"), 2,
     kInputTypes},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, const_cast<LPWSTR>(L"Input"), 1,
     kOutputTypes},
};
const AMOVIESETUP_FILTER kSetup = {&CLSID_YqjDecoderFilter, L"XKD Decompressor XP Filter", 0x800000, 2, kPins};
const AMOVIESETUP_FILTER kMapperSetup = {&CLSID_YqjDecoderFilter, L"XKD Decoder Filter", 0x800000, 2, kPins};

}  // namespace

class CYqjDecoderFilter : public CDecoderFilter {
public:
    // Static because CFactoryTemplate keeps it as a plain function pointer, called before there is
    // an object.
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
        return CreateFilter<CYqjDecoderFilter>(pUnk, phr);
    }
    explicit CYqjDecoderFilter(LPUNKNOWN pUnk) : CDecoderFilter("XKD decoder filter", pUnk, kTraits) {}
};

// One row for each class this module can create, looked up by CLSID. Only the filter's row carries
// setup data; a page is created by its CLSID alone.
CFactoryTemplate g_Templates[] = {
    {L"XKD Decoder Filter", &CLSID_YqjDecoderFilter, CYqjDecoderFilter::CreateInstance, &kSetup},
    {L"XKD Decoder Filter Properties Page", &CLSID_DecoderPropertiesPage, CDecoderPropertiesPage::CreateInstance,
     nullptr},
    {L"XKD Decoder Filter Help Page", &CLSID_DecoderHelpPage, CDecoderHelpPage::CreateInstance, nullptr},
    {L"XKD Decoder Filter Quality Page", &CLSID_DecoderQualityPage, CDecoderQualityPage::CreateInstance, nullptr},
};
// Computed from the table, so a new row is counted without a second edit.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

// The category and the last string must stay equal to those in DllUnregisterServer, so that both
// calls name the same entry.
STDAPI DllRegisterServer() {
    return RegisterModule(kMapperSetup, CLSID_VideoDecoderFilterCategory, L"CLSID_XKDDeux");
}

STDAPI DllUnregisterServer() {
    return UnregisterModule(kMapperSetup, CLSID_VideoDecoderFilterCategory, L"CLSID_XKDDeux");
}
