// Module entry points of the network render filter and its property page.
#include "NetRender.h"
#include "RenderAddressPage.h"

extern const AMOVIESETUP_FILTER g_NetRenderSetup;

CFactoryTemplate g_Templates[] = {
    {L"KOVIRRender30", &CLSID_KOVIRRender, CNetRender::CreateInstance, &g_NetRenderSetup},
    {L"Render Stream Control 30", &CLSID_RenderAddressPage, CRenderAddressPage::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer()
{
    AMovieDllRegisterServer2(FALSE);
    return AMovieDllRegisterServer2(TRUE);
}

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
