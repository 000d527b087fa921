/*
 * Supplies reference counting, interface lookup and aggregation for the layer's COM objects.
 * m_pUnknown is the outer object, or the object's own non-delegating interface if there is none,
 * and the NonDelegating methods work on the real count. A module-wide counter tracks live objects.
 */
#include "lmdshow/ComBase.h"

namespace {
volatile LONG g_cActiveObjects = 0;
}

CBaseObject::CBaseObject(LPCSTR pName) : m_pName(pName) { InterlockedIncrement(&g_cActiveObjects); }

CBaseObject::~CBaseObject() { InterlockedDecrement(&g_cActiveObjects); }

LONG CBaseObject::ObjectsActive() { return g_cActiveObjects; }

// The cast works only while the non-delegating interface keeps the method order and signatures of
// IUnknown.
CUnknown::CUnknown(LPCSTR pName, LPUNKNOWN pUnk, HRESULT*)
    : CBaseObject(pName),
      m_pUnknown(pUnk ? pUnk : reinterpret_cast<LPUNKNOWN>(static_cast<PNDUNKNOWN>(this))) {}

HRESULT STDMETHODCALLTYPE CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown))
        return GetInterface(reinterpret_cast<LPUNKNOWN>(static_cast<PNDUNKNOWN>(this)), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingAddRef() { return InterlockedIncrement(&m_cRef); }

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingRelease() {
    LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0) {
        // Guard against re-entry from the destructor (an AddRef/Release pair
        // on ourselves while tearing down).
        m_cRef = 1;
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count);
}

HRESULT GetInterface(LPUNKNOWN pUnk, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = pUnk;
    pUnk->AddRef();
    return S_OK;
}

// Looks itself up by address, so inside a DLL it finds the DLL and not the host program. No module
// reference is taken, so the caller must not free the handle.
HINSTANCE LmModuleInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LmModuleInstance), &module);
    return module;
}
