// YQJEnc: the compressor of the calls' bitstream ("YQJ3") and its
// "Compression Control" page.
#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>

#include "common/CompressionControlPage.h"
#include "common/CompressorFilter.h"
#include "common/Registration.h"

namespace {

// The fields are positional. CodecConfig::Older is the value for which RoundingOf gives
// LiftRounding::Older and for which the weighted-add table gives the plain kernel, so changing it
// changes the arithmetic and not just a label.
const CompressorTraits kTraits = {lmvideo::CodecConfig::Older,
                                  &CLSID_YqjCompressorFilter,
                                  &CLSID_YqjCompressionControlPage,
                                  false,
                                  3000,
                                  true,
                                  L"XKD Compressor Filter"};

const AMOVIESETUP_MEDIATYPE kInputTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL}};
const AMOVIESETUP_MEDIATYPE kOutputTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_YQJ3}};
// The output pin lists a single type, YQJ3, so both counts are 1. They have to stay equal to the
// lengths of kInputTypes and kOutputTypes.
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kInputTypes},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kOutputTypes},
};
// The 2 is the number of entries in kPins, input and output.
const AMOVIESETUP_FILTER kMapperSetup = {&CLSID_YqjCompressorFilter, L"XKD Compressor Filter", 0x600000, 2, kPins};

}  // namespace

class CYqjCompressorFilter : public CCompressorFilter {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
        return CreateFilter<CYqjCompressorFilter>(pUnk, phr);
    }
    explicit CYqjCompressorFilter(LPUNKNOWN pUnk) : CCompressorFilter("XKD compressor filter", pUnk, kTraits) {}
};

// The property page is a COM class of its own, so it needs its own entry here to be creatable by
// CLSID. The count below is computed from the array and follows added entries by itself.
CFactoryTemplate g_Templates[] = {
    {L"", &CLSID_YqjCompressorFilter, CYqjCompressorFilter::CreateInstance, nullptr},
    {L"Compression Control", &CLSID_YqjCompressionControlPage, CCompressionControlPage::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

// Registration and removal must be given the same setup, category and name, or an entry could be
// left behind.
STDAPI DllRegisterServer() {
    return RegisterModule(kMapperSetup, CLSID_VideoCompressorCategory, L"XKD Compressor Filter");
}

STDAPI DllUnregisterServer() {
    return UnregisterModule(kMapperSetup, CLSID_VideoCompressorCategory, L"XKD Compressor Filter");
}
