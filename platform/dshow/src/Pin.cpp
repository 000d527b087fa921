/*
 * Negotiates and holds the connection between two pins and enumerates the media types a pin
 * offers. Connect goes through AgreeMediaType, and TryMediaTypes where types must be searched, to
 * AttemptConnection, which checks the peer and the type, calls the peer's ReceiveConnection and
 * then completes its own side. Derived pins add their steps by overriding hooks such as
 * CheckConnect, CompleteConnect and BreakConnect. While the link lasts, m_Connected holds a
 * reference to the peer. CEnumMediaTypes walks GetMediaType by position and keeps the pin's type
 * version to notice changes.
 */
#include <windows.h>
#include <dshow.h>

#include "Enumerators.h"
#include "Guard.h"
#include "lmdshow/Filter.h"

namespace {

// Connection failures that only say "not this type" do not hide a more
// telling error of another attempt.
bool IsTypeRefusal(HRESULT hr) {
    return hr == E_FAIL || hr == E_INVALIDARG || hr == VFW_E_TYPE_NOT_ACCEPTED;
}

}  // namespace

CBasePin::CBasePin(LPCSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT*, LPCWSTR pName,
                   PIN_DIRECTION dir)
    : CUnknown(pObjectName, nullptr), m_dir(dir), m_pLock(pLock), m_pFilter(pFilter) {
    m_pName = DuplicateWide(pName ? pName : L"");
}

CBasePin::~CBasePin() { delete[] m_pName; }

HRESULT STDMETHODCALLTYPE CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IPin))
        return GetInterface(static_cast<IPin*>(this), ppv);
    if (IsEqualIID(riid, IID_IQualityControl))
        return GetInterface(static_cast<IQualityControl*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// The pin has no lifetime of its own: references to it are counted on the filter, so holding a pin
// keeps its filter alive.
ULONG STDMETHODCALLTYPE CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }

ULONG STDMETHODCALLTYPE CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

STDMETHODIMP CBasePin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
    if (!pReceivePin)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        if (m_Connected)
            return VFW_E_ALREADY_CONNECTED;
        if (!IsStopped() && !m_bCanReconnectWhenActive)
            return VFW_E_NOT_STOPPED;
        if (pmt) {
            CMediaType wanted(*pmt);
            return AgreeMediaType(pReceivePin, &wanted);
        }
        return AgreeMediaType(pReceivePin, nullptr);
    });
}

HRESULT CBasePin::AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt) {
    // A full type gets a single try as given. A partial one, or null, leads to a search through
    // the offered types, with the partial type as the filter.
    if (pmt && !pmt->IsPartiallySpecified())
        return AttemptConnection(pReceivePin, pmt);

    HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int round = 0; round < 2; ++round) {
        // With m_bTryMyTypesFirst set, round 0 takes this pin's types and round 1 the peer's; with
        // it clear, the order is reversed.
        bool mine = (round == 0) == static_cast<bool>(m_bTryMyTypesFirst);
        IEnumMediaTypes* types = nullptr;
        HRESULT hr = mine ? EnumMediaTypes(&types) : pReceivePin->EnumMediaTypes(&types);
        if (FAILED(hr) || !types)
            continue;
        hr = TryMediaTypes(pReceivePin, pmt, types);
        types->Release();
        if (SUCCEEDED(hr))
            return hr;
        // Keeps the latest telling error, so that a plain refusal in the next round does not
        // replace it.
        if (!IsTypeRefusal(hr) && hr != VFW_E_NO_ACCEPTABLE_TYPES)
            failure = hr;
    }
    return failure;
}

HRESULT CBasePin::TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum) {
    // The enumerator may come from the peer and stand anywhere, so the search starts by rewinding
    // it.
    if (FAILED(pEnum->Reset()))
        return VFW_E_ENUM_OUT_OF_SYNC;
    HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (;;) {
        AM_MEDIA_TYPE* candidate = nullptr;
        ULONG fetched = 0;
        if (pEnum->Next(1, &candidate, &fetched) != S_OK || fetched != 1)
            return failure;
        HRESULT hr = VFW_E_NO_ACCEPTABLE_TYPES;
        {
            CMediaType type;
            static_cast<AM_MEDIA_TYPE&>(type) = *candidate;  // takes over the format block
            // Frees the outer struct only. Its format block and pUnk now belong to type, whose
            // destructor frees them at the end of this scope.
            CoTaskMemFree(candidate);
            if (!pmt || type.MatchesPartial(pmt))
                hr = AttemptConnection(pReceivePin, &type);
        }
        if (SUCCEEDED(hr))
            return hr;
        if (!IsTypeRefusal(hr) && hr != VFW_E_NO_ACCEPTABLE_TYPES)
            failure = hr;
    }
}

// Tries one type and undoes its own steps on failure. CompleteConnect comes last because an output
// pin bargains over the allocator there, which needs a peer that has already accepted the type.
HRESULT CBasePin::AttemptConnection(IPin* pReceivePin, const CMediaType* pmt) {
    HRESULT hr = CheckConnect(pReceivePin);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(pmt);
    // Only S_OK accepts the type. Another success code, such as S_FALSE, must not pass for a
    // connection and becomes VFW_E_TYPE_NOT_ACCEPTED below.
    if (hr == S_OK) {
        m_Connected = pReceivePin;
        m_Connected->AddRef();
        hr = SetMediaType(pmt);
        if (SUCCEEDED(hr)) {
            hr = pReceivePin->ReceiveConnection(this, pmt);
            if (SUCCEEDED(hr)) {
                hr = CompleteConnect(pReceivePin);
                if (SUCCEEDED(hr))
                    return hr;
                // The peer has already accepted and holds a reference to this pin, so it has to be
                // told to let go as well.
                pReceivePin->Disconnect();
            }
        }
    } else if (SUCCEEDED(hr) || IsTypeRefusal(hr)) {
        hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (m_Connected) {
        m_Connected->Release();
        m_Connected = nullptr;
    }
    // Runs even if the type was refused, because CheckConnect may have acquired something by then,
    // as the output pin does with IMemInputPin.
    BreakConnect();
    return hr;
}

// The receiving half of AttemptConnection: the same checks and hooks on this side, but no call
// back to the connector's ReceiveConnection. It takes this pin's lock while the connecting pin
// holds its own.
STDMETHODIMP CBasePin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
    if (!pConnector || !pmt)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        if (m_Connected)
            return VFW_E_ALREADY_CONNECTED;
        if (!IsStopped() && !m_bCanReconnectWhenActive)
            return VFW_E_NOT_STOPPED;
        HRESULT hr = CheckConnect(pConnector);
        if (FAILED(hr)) {
            BreakConnect();
            return hr;
        }
        CMediaType type(*pmt);
        hr = CheckMediaType(&type);
        if (hr != S_OK) {
            BreakConnect();
            return (SUCCEEDED(hr) || IsTypeRefusal(hr)) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
        }
        m_Connected = pConnector;
        m_Connected->AddRef();
        hr = SetMediaType(&type);
        if (SUCCEEDED(hr))
            hr = CompleteConnect(pConnector);
        if (FAILED(hr)) {
            m_Connected->Release();
            m_Connected = nullptr;
            BreakConnect();
            return hr;
        }
        return S_OK;
    });
}

STDMETHODIMP CBasePin::Disconnect() {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        if (!IsStopped())
            return VFW_E_NOT_STOPPED;
        return DisconnectInternal();
    });
}

// Expects the caller to hold the lock. A pin that is not connected gives S_FALSE, and if
// BreakConnect fails, m_Connected and its reference stay as they were.
HRESULT CBasePin::DisconnectInternal() {
    if (!m_Connected)
        return S_FALSE;
    HRESULT hr = BreakConnect();
    if (FAILED(hr))
        return hr;
    m_Connected->Release();
    m_Connected = nullptr;
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pPin) {
    if (!pPin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *pPin = m_Connected;
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    m_Connected->AddRef();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (!m_Connected) {
        // Leaves the caller a struct with no format block or pUnk to free.
        ZeroMemory(pmt, sizeof *pmt);
        return VFW_E_NOT_CONNECTED;
    }
    // This is a deep copy, so the caller has to free the format block and release pUnk.
    return CopyMediaType(pmt, &m_mt);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* pInfo) {
    if (!pInfo)
        return E_POINTER;
    pInfo->pFilter = m_pFilter;
    // This reference belongs to the caller, who must release pInfo->pFilter.
    m_pFilter->AddRef();
    // Cuts a long name to MAX_PIN_NAME - 1 characters plus the terminator.
    lstrcpynW(pInfo->achName, m_pName, MAX_PIN_NAME);
    pInfo->dir = m_dir;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* pPinDir) {
    if (!pPinDir)
        return E_POINTER;
    *pPinDir = m_dir;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* Id) {
    if (!Id)
        return E_POINTER;
    return CoTaskDuplicateWide(m_pName, Id);
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
    if (!pmt)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        CMediaType type(*pmt);
        // Errors from the check are also reported as S_FALSE, since the question is only whether
        // the type would do.
        return CheckMediaType(&type) == S_OK ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
    if (!ppEnum)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        *ppEnum = new CEnumMediaTypes(this, nullptr);
        return S_OK;
    });
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::EndOfStream() { return S_OK; }

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
    m_tStart = tStart;
    m_tStop = tStop;
    m_dRate = dRate;
    return S_OK;
}

STDMETHODIMP CBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::SetSink(IQualityControl* piqc) {
    CAutoLock lock(m_pLock);
    m_pQSink = piqc;
    return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* pmt) { return m_mt.Set(*pmt); }

HRESULT CBasePin::CheckConnect(IPin* pPin) {
    PIN_DIRECTION other;
    HRESULT hr = pPin->QueryDirection(&other);
    if (FAILED(hr))
        return hr;
    return other == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::BreakConnect() { return S_OK; }

HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }

HRESULT CBasePin::GetMediaType(int iPosition, CMediaType*) {
    // VFW_S_NO_MORE_ITEMS is a success code, so callers must compare with S_OK; SUCCEEDED would
    // take the end of the list for a type.
    return iPosition < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pPin, CEnumMediaTypes* pFrom)
    : CountedObject(IID_IEnumMediaTypes), m_pPin(pPin), m_Version(pPin->GetMediaTypeVersion()) {
    // A clone goes on from its source's position and keeps the source's version, even if the pin's
    // version has moved on since.
    if (pFrom) {
        m_Position = pFrom->m_Position;
        m_Version = pFrom->m_Version;
    }
    // Through the pin this holds the filter, so the pin outlives its enumerators.
    m_pPin->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes() { m_pPin->Release(); }

STDMETHODIMP CEnumMediaTypes::Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) {
    return EnumNext(cMediaTypes, ppMediaTypes, pcFetched, AreWeOutOfSync(), [&](AM_MEDIA_TYPE** next) {
        CMediaType type;
        if (m_pPin->GetMediaType(m_Position, &type) != S_OK)
            return false;
        ++m_Position;
        // The caller gets its own task memory copy, as the local type frees its format block on
        // return.
        AM_MEDIA_TYPE* copy = CreateMediaType(&type);
        if (!copy)
            return false;
        *next = copy;
        return true;
    });
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG cMediaTypes) {
    if (AreWeOutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    return Guarded([&]() -> HRESULT {
        while (cMediaTypes > 0) {
            CMediaType type;
            // Types are fetched just to learn whether they exist. Skipping 3 from position 1 in a
            // list of 3 moves to position 3 and returns S_FALSE.
            if (m_pPin->GetMediaType(m_Position, &type) != S_OK)
                return S_FALSE;
            ++m_Position;
            --cMediaTypes;
        }
        return S_OK;
    });
}

STDMETHODIMP CEnumMediaTypes::Reset() {
    m_Position = 0;
    // Taking the current version lets an enumerator that fell out of sync be used again.
    m_Version = m_pPin->GetMediaTypeVersion();
    return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** ppEnum) {
    return EnumClone(ppEnum, AreWeOutOfSync(), [&] { return new CEnumMediaTypes(m_pPin, this); });
}
