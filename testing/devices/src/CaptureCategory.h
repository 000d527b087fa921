// IKsPropertySet of a capture pin: the pin category property answers
// PIN_CATEGORY_CAPTURE, read-only; nothing else is supported.
#pragma once

#include <lmdshow/BaseClasses.h>

namespace capture_category {

// Fails for every set: E_PROP_ID_UNSUPPORTED for AMPROPSETID_Pin, E_PROP_SET_UNSUPPORTED for
// others. The id makes no difference.
HRESULT Set(REFGUID set, DWORD id);
// Writes the needed size to returned, if given, before looking at data, so a caller whose buffer
// is too small still learns it along with E_UNEXPECTED. Either pointer may be null, but not both.
HRESULT Get(REFGUID set, DWORD id, LPVOID data, DWORD size, DWORD* returned);
// A null support is allowed: the return value alone then says whether the property is known.
HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support);

}  // namespace capture_category

// The IKsPropertySet methods of a capture pin class.
#define LM_CAPTURE_PIN_PROPERTY_SET                                                                   \
    STDMETHODIMP Set(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID, DWORD) override {                  \
        return capture_category::Set(set, id);                                                        \
    }                                                                                                 \
    STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size, DWORD* returned)  \
        override {                                                                                    \
        return capture_category::Get(set, id, data, size, returned);                                  \
    }                                                                                                 \
    STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override {                     \
        return capture_category::QuerySupported(set, id, support);                                    \
    }
