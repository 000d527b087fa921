// XKC40: the compressor of the current bitstream ("XK40", or "YQJ3") and its
// "Compression Control" page.
#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>

#include "common/CompressionControlPage.h"
#include "common/CompressorFilter.h"
#include "common/Registration.h"

namespace {

// The initialiser is positional, so its order must follow the fields of CompressorTraits. The
// constructor below hands this object to CCompressorFilter.
const CompressorTraits kTraits = {lmvideo::CodecConfig::Current,
                                  &CLSID_XkCompressorFilter,
                                  &CLSID_XkCompressionControlPage,
                                  true,
                                  5000,
                                  false,
                                  L"XK Compressor Filter 4.0"};

// The null subtype acts as a wildcard in the registration data: the input is listed for video of
// whatever subtype.
const AMOVIESETUP_MEDIATYPE kInputTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL}};
const AMOVIESETUP_MEDIATYPE kOutputTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_XK40},
                                              {&MEDIATYPE_Video, &MEDIASUBTYPE_YQJ3}};
// The number before each type array is that array's length and must change with it: 1 input type,
// 2 output types. The casts are there because the setup structure declares its strings as
// non-const.
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kInputTypes},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 2, kOutputTypes},
};
const AMOVIESETUP_FILTER kMapperSetup = {&CLSID_XkCompressorFilter, L"XK Compressor Filter 4.0", 0x600000, 2, kPins};

}  // namespace

class CXkCompressorFilter : public CCompressorFilter {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
        return CreateFilter<CXkCompressorFilter>(pUnk, phr);
    }
    explicit CXkCompressorFilter(LPUNKNOWN pUnk) : CCompressorFilter("XK compressor filter", pUnk, kTraits) {}
};

// The base classes' DLL code finds this table and its count by these exact external names, so they
// stay outside the unnamed namespace. A class factory is looked up by CLSID. The entries carry no
// filter setup data; that goes through kMapperSetup at registration instead.
CFactoryTemplate g_Templates[] = {
    {L"", &CLSID_XkCompressorFilter, CXkCompressorFilter::CreateInstance, nullptr},
    {L"Compression Control", &CLSID_XkCompressionControlPage, CCompressionControlPage::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

// Category and name are the same here and in DllUnregisterServer, so that removal addresses the
// entry that registration made. A change to one belongs in both.
STDAPI DllRegisterServer() {
    return RegisterModule(kMapperSetup, CLSID_VideoCompressorCategory, L"XK Compressor Filter 4.0");
}

STDAPI DllUnregisterServer() {
    return UnregisterModule(kMapperSetup, CLSID_VideoCompressorCategory, L"XK Compressor Filter 4.0");
}
