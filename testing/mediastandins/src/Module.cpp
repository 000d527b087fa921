// Class factories and registration of the stand-in network source and file
// writer.
#include "NetworkSource.h"
#include "FileRender.h"

CFactoryTemplate g_Templates[] = {
    {L"NetworkSourceFilter", &CLSID_NetworkSourceFilter, CNetworkSource::CreateInstance, nullptr},
    {L"FileRender", &CLSID_FileRender, CFileRender::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
