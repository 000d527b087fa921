// COM plumbing of a filter module: objects with aggregation (CUnknown), the
// factory table (CFactoryTemplate), the module's class objects and the
// registration of servers and filters.
//
// A module defines its table and count at global scope:
//     CFactoryTemplate g_Templates[] = {
//         {L"My Filter", &CLSID_MyFilter, CMyFilter::CreateInstance, &sudMyFilter},
//         {L"My Page", &CLSID_MyPage, CMyPage::CreateInstance, nullptr},
//     };
//     int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
// The layer supplies DllGetClassObject and DllCanUnloadNow over it; the module
// writes DllRegisterServer/DllUnregisterServer, usually with
// AMovieDllRegisterServer2, and exports the four with lm_dshow_module().
#pragma once

#include <windows.h>
#include <objbase.h>
#include <strmif.h>

// The owner-independent IUnknown of an object that may be aggregated.
struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};
using PNDUNKNOWN = INonDelegatingUnknown*;

// Counts the module's live objects for DllCanUnloadNow.
class CBaseObject {
public:
    explicit CBaseObject(LPCSTR pName);
    virtual ~CBaseObject();
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    static LONG ObjectsActive();
    LPCSTR Name() const { return m_pName; }

private:
    LPCSTR m_pName;
};

// Reference-counted object whose IUnknown delegates to its owner: the outer
// object when aggregated, itself otherwise. Deleted when its own count ends.
class CUnknown : public INonDelegatingUnknown, public CBaseObject {
public:
    CUnknown(LPCSTR pName, LPUNKNOWN pUnk, HRESULT* phr = nullptr);
    ~CUnknown() override = default;

    LPUNKNOWN GetOwner() const { return m_pUnknown; }

    // Answers IUnknown with the non-delegating unknown; derived classes add
    // their interfaces and end with the base class's answer.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

protected:
    volatile LONG m_cRef = 0;

private:
    LPUNKNOWN m_pUnknown;
};

// Hands out one interface pointer with a reference (on the owner).
HRESULT GetInterface(LPUNKNOWN pUnk, void** ppv);

// IUnknown of a class derived from CUnknown and from COM interfaces.
#define DECLARE_IUNKNOWN                                                                  \
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {                       \
        return GetOwner()->QueryInterface(riid, ppv);                                     \
    }                                                                                     \
    STDMETHODIMP_(ULONG) AddRef() override { return GetOwner()->AddRef(); }               \
    STDMETHODIMP_(ULONG) Release() override { return GetOwner()->Release(); }

// Registration data of a filter (filter-mapper version 1 records).
using AMOVIESETUP_MEDIATYPE = REGPINTYPES;
using AMOVIESETUP_PIN = REGFILTERPINS;
struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    LPCWSTR strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};
using LPAMOVIESETUP_FILTER = AMOVIESETUP_FILTER*;

using LPFNNewCOMObject = CUnknown* (*)(LPUNKNOWN pUnkOuter, HRESULT* phr);

// One creatable class of the module. Setup data, when given, registers the
// class as a filter in the default (legacy) filter category.
struct CFactoryTemplate {
    LPCWSTR m_Name;
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

    BOOL IsClassID(REFCLSID rclsid) const { return IsEqualCLSID(*m_ClsID, rclsid); }
    CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) const { return m_lpfnNew(pUnk, phr); }
};

// Defined by each module.
extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;

// The module (DLL or EXE) that this layer is linked into.
HINSTANCE LmModuleInstance();

// HKCR\CLSID\{clsid} with the description and InprocServer32 = file name and
// threading model; UnregisterServer removes the whole key.
HRESULT AMovieSetupRegisterServer(REFCLSID clsServer, LPCWSTR szDescription, LPCWSTR szFileName,
                                  LPCWSTR szThreadingModel = L"Both",
                                  LPCWSTR szServerType = L"InprocServer32");
HRESULT AMovieSetupUnregisterServer(REFCLSID clsServer);

// Registers (or removes) a filter through the filter mapper with version-1
// data from its setup record. Category null = the legacy filter category;
// instance null = the class identifier's text.
HRESULT AMovieSetupRegisterFilter2(const AMOVIESETUP_FILTER* pSetup, IFilterMapper2* pMapper,
                                   BOOL bRegister, const CLSID* pCategory = nullptr,
                                   LPCWSTR szInstance = nullptr);
// The same with a filter mapper created for the call.
HRESULT RegisterFilterInCategory(const AMOVIESETUP_FILTER& setup, BOOL bRegister,
                                 const CLSID* pCategory = nullptr, LPCWSTR szInstance = nullptr);

// A filter that a module registers in a category of its choice, under its
// setup record's name.
struct FilterInCategory {
    const AMOVIESETUP_FILTER* setup;
    const CLSID* category;
};
// Registers (TRUE) or removes (FALSE) the filters in their categories, in
// order, with COM initialised for the call. Registering stops at the first
// failure; removing goes on past failures. Either reports the first.
HRESULT RegisterFiltersInCategories(const FilterInCategory* filters, int count, BOOL bRegister);
template <int N>
HRESULT RegisterFiltersInCategories(const FilterInCategory (&filters)[N], BOOL bRegister) {
    return RegisterFiltersInCategories(filters, N, bRegister);
}

// Registers (TRUE) or removes (FALSE) every class of g_Templates as an
// in-process server of this module, and every class with setup data as a
// filter in the legacy filter category. Removing goes on past failures and
// reports the first.
HRESULT AMovieDllRegisterServer2(BOOL bRegister);

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
STDAPI DllCanUnloadNow();
