// The module's class objects and its registration over g_Templates.
#include <windows.h>
#include <dshow.h>

#include "Enumerators.h"
#include "Guard.h"
#include "lmdshow/ComBase.h"

namespace {

volatile LONG g_cServerLocks = 0;

// Creates objects for one template entry. The factory borrows its pointer into g_Templates and
// does not free it.
class CClassFactory : public CountedObject<IClassFactory>, public CBaseObject {
public:
    explicit CClassFactory(const CFactoryTemplate* pTemplate)
        : CountedObject(IID_IClassFactory), CBaseObject("Class factory"), m_pTemplate(pTemplate) {}

    STDMETHODIMP CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // An aggregated object hands its inner IUnknown to the outer one only.
        if (pUnkOuter && !IsEqualIID(riid, IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        return Guarded([&]() -> HRESULT {
            HRESULT hr = S_OK;
            CUnknown* object = m_pTemplate->CreateInstance(pUnkOuter, &hr);
            if (!object)
                return FAILED(hr) ? hr : E_OUTOFMEMORY;
            // Creation can fail with an object in hand. No reference has been taken at this point,
            // so it is deleted directly.
            if (FAILED(hr)) {
                delete object;
                return hr;
            }
            // A temporary reference holds the object through the query: if the query fails, the
            // release lets the object go, otherwise the caller's reference stays. The
            // non-delegating calls matter under aggregation, where the ordinary ones would go to
            // the outer object.
            object->NonDelegatingAddRef();
            hr = object->NonDelegatingQueryInterface(riid, ppv);
            object->NonDelegatingRelease();
            return hr;
        });
    }

    // Lock and unlock calls must balance, since DllCanUnloadNow answers S_FALSE until the count is
    // back at 0.
    STDMETHODIMP LockServer(BOOL fLock) override {
        if (fLock)
            InterlockedIncrement(&g_cServerLocks);
        else
            InterlockedDecrement(&g_cServerLocks);
        return S_OK;
    }

private:
    const CFactoryTemplate* m_pTemplate;
};

}  // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;
    for (int i = 0; i < g_cTemplates; ++i) {
        if (!g_Templates[i].IsClassID(rclsid))
            continue;
        return Guarded([&]() -> HRESULT {
            *ppv = static_cast<IClassFactory*>(new CClassFactory(&g_Templates[i]));
            return S_OK;
        });
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
    // Both counts have to be 0: with no objects left but one LockServer(TRUE) outstanding, the
    // answer is still S_FALSE.
    return (CBaseObject::ObjectsActive() == 0 && g_cServerLocks == 0) ? S_OK : S_FALSE;
}

// Registers the class entries first and the filters second, and removes them in the reverse order.
// Registration stops at the first failure, while removal goes through the whole table and returns
// the first error it met.
HRESULT AMovieDllRegisterServer2(BOOL bRegister) {
    return Guarded([&]() -> HRESULT {
        WCHAR path[MAX_PATH];
        if (GetModuleFileNameW(LmModuleInstance(), path, MAX_PATH) == 0)
            return HRESULT_FROM_WIN32(GetLastError());

        HRESULT hrCom = CoInitialize(nullptr);
        HRESULT result = S_OK;
        if (bRegister) {
            for (int i = 0; i < g_cTemplates && SUCCEEDED(result); ++i)
                result = AMovieSetupRegisterServer(*g_Templates[i].m_ClsID, g_Templates[i].m_Name, path);
        }
        IFilterMapper2* mapper = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                      reinterpret_cast<void**>(&mapper));
        if (SUCCEEDED(hr)) {
            // When registering, a failed class entry above keeps this loop from running at all;
            // when removing, errors do not stop it.
            for (int i = 0; i < g_cTemplates && (SUCCEEDED(result) || !bRegister); ++i) {
                const AMOVIESETUP_FILTER* setup = g_Templates[i].m_pAMovieSetup_Filter;
                // A template without filter setup data gets a class entry only.
                if (!setup)
                    continue;
                hr = AMovieSetupRegisterFilter2(setup, mapper, bRegister);
                if (SUCCEEDED(result) && FAILED(hr))
                    result = hr;
            }
            mapper->Release();
        } else if (SUCCEEDED(result)) {
            result = hr;
        }
        if (!bRegister) {
            for (int i = 0; i < g_cTemplates; ++i) {
                hr = AMovieSetupUnregisterServer(*g_Templates[i].m_ClsID);
                if (SUCCEEDED(result) && FAILED(hr))
                    result = hr;
            }
        }
        // Only a successful CoInitialize, S_FALSE included, has to be balanced. It fails if the
        // thread already uses another apartment model, but COM is usable then and the work above
        // still goes ahead.
        if (SUCCEEDED(hrCom))
            CoUninitialize();
        return result;
    });
}
