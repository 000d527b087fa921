// Module registration of the codec filters: the factory table's classes as
// in-process servers, then the filter in its category through the filter
// mapper; and the way back.
#pragma once

#include <lmdshow/BaseClasses.h>

#include <new>

HRESULT RegisterModule(const AMOVIESETUP_FILTER& filter, const CLSID& category, LPCWSTR instance);
// Returns the class unregistration's result, or the filter mapper's failure.
HRESULT UnregisterModule(const AMOVIESETUP_FILTER& filter, const CLSID& category, LPCWSTR instance);

// A filter object for the class factory; E_OUTOFMEMORY when it cannot be made.
template <class Filter>
CUnknown* CreateFilter(LPUNKNOWN pUnk, HRESULT* phr) {
    try {
        return new Filter(pUnk);
    } catch (const std::bad_alloc&) {
        if (phr)
            *phr = E_OUTOFMEMORY;
        return nullptr;
    }
}
