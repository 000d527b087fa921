/*
 * Registers and unregisters a filter module, with COM initialised for the length of each call.
 */
#include "Registration.h"

namespace {

// The filter mapper is a COM object: registration runs with COM initialised.
class ComScope {
public:
    ComScope() : m_hr(CoInitialize(nullptr)) {}
    ~ComScope() {
        // S_FALSE, meaning COM was already initialised on this thread, also counts as success and
        // needs its matching uninitialise. A failed initialise must not be balanced.
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }

private:
    HRESULT m_hr;
};

}  // namespace

HRESULT RegisterModule(const AMOVIESETUP_FILTER& filter, const CLSID& category, LPCWSTR instance) {
    ComScope com;
    // Classes come first; if they fail, the filter mapper is not touched.
    HRESULT hr = AMovieDllRegisterServer2(TRUE);
    if (FAILED(hr))
        return hr;
    return RegisterFilterInCategory(filter, TRUE, &category, instance);
}

HRESULT UnregisterModule(const AMOVIESETUP_FILTER& filter, const CLSID& category, LPCWSTR instance) {
    ComScope com;
    const HRESULT classes = AMovieDllRegisterServer2(FALSE);
    // Runs even when the class step failed, so as much as possible is removed. The class failure
    // is then reported first.
    const HRESULT mapper = RegisterFilterInCategory(filter, FALSE, &category, instance);
    if (FAILED(classes))
        return classes;
    return mapper == REGDB_E_CLASSNOTREG || mapper == E_NOINTERFACE ? mapper : S_OK;
}
