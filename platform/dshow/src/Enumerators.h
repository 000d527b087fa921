// Small COM objects of the layer: a counted IUnknown for them, and the pin
// and media-type enumerators, which notice when the filter's pins or the
// pin's types changed since they were made (VFW_E_ENUM_OUT_OF_SYNC).
#pragma once

#include "Guard.h"
#include "lmdshow/Filter.h"

// IUnknown of a small object of the layer with one interface and a count of
// its own, made with one reference.
template <class I>
class CountedObject : public I {
public:
    explicit CountedObject(REFIID iid) : m_iid(iid) {}
    virtual ~CountedObject() = default;
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, m_iid))
            return GetInterface(static_cast<I*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_cRef); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG count = InterlockedDecrement(&m_cRef);
        if (count == 0)
            delete this;
        return static_cast<ULONG>(count);
    }

private:
    const IID& m_iid;
    volatile LONG m_cRef = 1;
};

// Next of an enumerator: the argument rules, then up to `count` items from
// `fetch` (one item into its argument; false when there is none left).
template <class T, class Fetch>
HRESULT EnumNext(ULONG count, T* items, ULONG* pcFetched, bool outOfSync, Fetch&& fetch) {
    if (!items)
        return E_POINTER;
    if (!pcFetched && count > 1)
        return E_INVALIDARG;
    if (pcFetched)
        *pcFetched = 0;
    if (outOfSync)
        return VFW_E_ENUM_OUT_OF_SYNC;
    return Guarded([&]() -> HRESULT {
        ULONG fetched = 0;
        while (fetched < count && fetch(&items[fetched]))
            ++fetched;
        if (pcFetched)
            *pcFetched = fetched;
        return fetched == count ? S_OK : S_FALSE;
    });
}

// Clone of an enumerator: the copy that `make` returns.
template <class I, class Make>
HRESULT EnumClone(I** ppEnum, bool outOfSync, Make&& make) {
    if (!ppEnum)
        return E_POINTER;
    if (outOfSync)
        return VFW_E_ENUM_OUT_OF_SYNC;
    return Guarded([&]() -> HRESULT {
        *ppEnum = make();
        return S_OK;
    });
}

class CEnumPins : public CountedObject<IEnumPins> {
public:
    CEnumPins(CBaseFilter* pFilter, CEnumPins* pFrom);
    ~CEnumPins() override;

    STDMETHODIMP Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override;
    STDMETHODIMP Skip(ULONG cPins) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumPins** ppEnum) override;

private:
    BOOL AreWeOutOfSync() const { return m_pFilter->GetPinVersion() != m_Version; }

    int m_Position = 0;
    int m_PinCount;
    CBaseFilter* m_pFilter;  // held with a reference
    LONG m_Version;
};

class CEnumMediaTypes : public CountedObject<IEnumMediaTypes> {
public:
    CEnumMediaTypes(CBasePin* pPin, CEnumMediaTypes* pFrom);
    ~CEnumMediaTypes() override;

    STDMETHODIMP Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) override;
    STDMETHODIMP Skip(ULONG cMediaTypes) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumMediaTypes** ppEnum) override;

private:
    BOOL AreWeOutOfSync() { return m_pPin->GetMediaTypeVersion() != m_Version; }

    int m_Position = 0;
    CBasePin* m_pPin;  // held with a reference
    LONG m_Version;
};
