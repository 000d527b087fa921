// Module KOVIRRenderMP: the multipoint network render filter and its address
// property page.
#include <winsock2.h>
#include <lmdshow/BaseClasses.h>

#include "MultipointAddressPage.h"
#include "MultipointInterfaces.h"
#include "MultipointRender.h"

namespace {

const AMOVIESETUP_MEDIATYPE kVideoType[] = {{&MEDIATYPE_Video, &GUID_NULL}};
const AMOVIESETUP_MEDIATYPE kAudioType[] = {{&MEDIATYPE_Audio, &GUID_NULL}};
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"VideoInput"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kVideoType},
    {const_cast<LPWSTR>(L"AudioInput"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kAudioType},
};
// MERIT_UNLIKELY ranks the filter below those of normal merit, so automatic graph building tries
// it only after them.
const AMOVIESETUP_FILTER kFilter = {&CLSID_KOVIRRenderMP, L"KOVIRRenderMP", MERIT_UNLIKELY, 2, kPins};

}  // namespace

// The base classes' class factory code looks up a requested CLSID here, so both global names are
// fixed. The page has no filter setup data and is registered as a plain COM class.
CFactoryTemplate g_Templates[] = {
    {L"KOVIRRenderMP", &CLSID_KOVIRRenderMP, CMultiPointRender::CreateInstance, &kFilter},
    {L"Render Stream Control", &CLSID_RenderStreamControlMP, CMultipointAddressPage::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer()
{
    // Old filter registration is removed first; its result is ignored because there may be none to
    // remove.
    AMovieDllRegisterServer2(FALSE);
    return AMovieDllRegisterServer2(TRUE);
}

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
