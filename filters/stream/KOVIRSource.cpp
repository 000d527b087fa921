// Module entry points of the ".AV3" file source.
#include <lmdshow/BaseClasses.h>

#include "Av3FileSource.h"

extern const AMOVIESETUP_FILTER g_FileSourceSetup;

// The base classes find this table and its count by name; the setup data is what registers the
// class as a filter.
CFactoryTemplate g_Templates[] = {
    {L"KOVIRFileSource", &CLSID_KOVIRFileSource, CKOVIRSource::CreateInstance, &g_FileSourceSetup},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer()
{
    // Clears an earlier registration before writing the new one, whose result alone is returned.
    AMovieDllRegisterServer2(FALSE);
    return AMovieDllRegisterServer2(TRUE);
}

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
