/*
 * Drives a filter through stopped, paused and running, and links it to its graph, clock and pins.
 * State changes go under m_pLock to each connected pin, and a stopped filter passes through Pause
 * before it runs. The derived class supplies the pins through GetPinCount and GetPin, which the
 * enumerator walks while comparing pin versions. Events travel to the graph through a sink that is
 * borrowed, as the graph itself is, while the clock is held with a reference.
 */
#include <windows.h>
#include <dshow.h>
#include <evcode.h>

#include "Enumerators.h"
#include "Guard.h"
#include "lmdshow/Filter.h"

CBaseFilter::CBaseFilter(LPCSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid, HRESULT*)
    : CUnknown(pName, pUnk), m_clsid(clsid), m_pLock(pLock) {}

// m_pGraph and m_pSink are not released here because no reference on them is kept.
CBaseFilter::~CBaseFilter() {
    delete[] m_pName;
    if (m_pClock)
        m_pClock->Release();
}

HRESULT STDMETHODCALLTYPE CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IBaseFilter))
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    if (IsEqualIID(riid, IID_IMediaFilter))
        return GetInterface(static_cast<IMediaFilter*>(this), ppv);
    if (IsEqualIID(riid, IID_IPersist))
        return GetInterface(static_cast<IPersist*>(this), ppv);
    if (IsEqualIID(riid, IID_IAMovieSetup))
        return GetInterface(static_cast<IAMovieSetup*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* pClsID) {
    if (!pClsID)
        return E_POINTER;
    *pClsID = m_clsid;
    return S_OK;
}

// A pin that fails does not end the loop: the others are still made inactive, the filter ends up
// stopped, and the first error is returned.
STDMETHODIMP CBaseFilter::Stop() {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        HRESULT result = S_OK;
        if (m_State != State_Stopped) {
            int count = GetPinCount();
            for (int i = 0; i < count; ++i) {
                CBasePin* pin = GetPin(i);
                if (pin && pin->IsConnected()) {
                    HRESULT hr = pin->Inactive();
                    if (FAILED(hr) && SUCCEEDED(result))
                        result = hr;
                }
            }
        }
        m_State = State_Stopped;
        return result;
    });
}

// Pins are activated only when coming from the stopped state. From running, only m_State changes,
// and no pin is called. If a pin fails, m_State stays stopped.
STDMETHODIMP CBaseFilter::Pause() {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        if (m_State == State_Stopped) {
            int count = GetPinCount();
            for (int i = 0; i < count; ++i) {
                CBasePin* pin = GetPin(i);
                if (pin && pin->IsConnected()) {
                    HRESULT hr = pin->Active();
                    if (FAILED(hr))
                        return hr;
                }
            }
        }
        m_State = State_Paused;
        return S_OK;
    });
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME tStart) {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        // Stored before the pins run, since StreamTime counts from it. Calling Run while already
        // running updates this base time but does not call the pins again.
        m_tStart = tStart;
        if (m_State == State_Stopped) {
            // Pause takes m_pLock again on the same thread, so the lock has to be recursive. It
            // leaves the state paused, which lets the next block run the pins.
            HRESULT hr = Pause();
            if (FAILED(hr))
                return hr;
        }
        if (m_State != State_Running) {
            int count = GetPinCount();
            for (int i = 0; i < count; ++i) {
                CBasePin* pin = GetPin(i);
                if (pin && pin->IsConnected()) {
                    HRESULT hr = pin->Run(tStart);
                    if (FAILED(hr))
                        return hr;
                }
            }
        }
        m_State = State_Running;
        return S_OK;
    });
}

// Answers at once and ignores the timeout, as the state calls above finish their work before they
// return.
STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* State) {
    if (!State)
        return E_POINTER;
    *State = m_State;
    return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* pClock) {
    CAutoLock lock(m_pLock);
    // The new clock is referenced before the old one is released; if both are the same object, the
    // reverse order could destroy it in between.
    if (pClock)
        pClock->AddRef();
    if (m_pClock)
        m_pClock->Release();
    m_pClock = pClock;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** pClock) {
    if (!pClock)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *pClock = m_pClock;
    if (m_pClock)
        m_pClock->AddRef();
    return S_OK;
}

// Time since the start given to Run: a clock at 5,000,000 and a start of 3,000,000 give 2,000,000,
// in units of 100 ns.
HRESULT CBaseFilter::StreamTime(CRefTime& rtStream) {
    if (!m_pClock)
        return VFW_E_NO_CLOCK;
    REFERENCE_TIME now = 0;
    HRESULT hr = m_pClock->GetTime(&now);
    if (FAILED(hr))
        return hr;
    rtStream = now - m_tStart.m_time;
    return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        *ppEnum = new CEnumPins(this, nullptr);
        return S_OK;
    });
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
    if (!Id || !ppPin)
        return E_POINTER;
    *ppPin = nullptr;
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        int count = GetPinCount();
        for (int i = 0; i < count; ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && lstrcmpW(pin->Name(), Id) == 0) {
                *ppPin = pin;
                pin->AddRef();
                return S_OK;
            }
        }
        return VFW_E_NOT_FOUND;
    });
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo) {
    if (!pInfo)
        return E_POINTER;
    if (m_pName)
        lstrcpynW(pInfo->achName, m_pName, MAX_FILTER_NAME);
    else
        pInfo->achName[0] = L'\0';
    // The graph goes out with a reference that the caller must release, although the filter holds
    // none itself.
    pInfo->pGraph = m_pGraph;
    if (m_pGraph)
        m_pGraph->AddRef();
    return S_OK;
}

// A null pGraph means leaving the graph, and clears the sink too.
STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        // The graph holds us; holding it back would make a cycle.
        m_pGraph = pGraph;
        m_pSink = nullptr;
        if (pGraph) {
            IMediaEventSink* sink = nullptr;
            if (SUCCEEDED(pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
                m_pSink = sink;
                // Released at once so that the sink is borrowed like the graph; m_pSink may be
                // used only while the filter is in this graph.
                sink->Release();
            }
        }
        // The copy is made before the old name is deleted, so a failed allocation leaves m_pName
        // valid.
        WCHAR* name = DuplicateWide(pName);
        delete[] m_pName;
        m_pName = name;
        return S_OK;
    });
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

STDMETHODIMP CBaseFilter::Register() {
    const AMOVIESETUP_FILTER* setup = GetSetupData();
    if (!setup)
        return S_FALSE;
    return Guarded([&]() -> HRESULT { return RegisterFilterInCategory(*setup, TRUE); });
}

STDMETHODIMP CBaseFilter::Unregister() {
    const AMOVIESETUP_FILTER* setup = GetSetupData();
    if (!setup)
        return S_FALSE;
    return Guarded([&]() -> HRESULT { return RegisterFilterInCategory(*setup, FALSE); });
}

// For EC_COMPLETE the second parameter is replaced by this filter's IBaseFilter pointer, so
// callers such as the rendered input pin can pass 0. Without a sink the result is E_NOTIMPL.
HRESULT CBaseFilter::NotifyEvent(long EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) {
    IMediaEventSink* sink = m_pSink;
    if (!sink)
        return E_NOTIMPL;
    if (EventCode == EC_COMPLETE)
        EventParam2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return sink->Notify(EventCode, EventParam1, EventParam2);
}

// Only IFilterGraph2 can take the wanted media type; on an older graph the fallback reconnects
// without pmt.
HRESULT CBaseFilter::ReconnectPin(IPin* pPin, const AM_MEDIA_TYPE* pmt) {
    if (!m_pGraph)
        return E_NOINTERFACE;
    IFilterGraph2* graph2 = nullptr;
    if (SUCCEEDED(m_pGraph->QueryInterface(IID_IFilterGraph2, reinterpret_cast<void**>(&graph2)))) {
        HRESULT hr = graph2->ReconnectEx(pPin, pmt);
        graph2->Release();
        return hr;
    }
    return m_pGraph->Reconnect(pPin);
}

// A clone takes over position, pin count and version from pFrom. With the old version it is out of
// sync whenever its source is, instead of looking fresh at a stale position.
CEnumPins::CEnumPins(CBaseFilter* pFilter, CEnumPins* pFrom)
    : CountedObject(IID_IEnumPins),
      m_PinCount(pFilter->GetPinCount()),
      m_pFilter(pFilter),
      m_Version(pFilter->GetPinVersion()) {
    if (pFrom) {
        m_Position = pFrom->m_Position;
        m_PinCount = pFrom->m_PinCount;
        m_Version = pFrom->m_Version;
    }
    m_pFilter->AddRef();
}

CEnumPins::~CEnumPins() { m_pFilter->Release(); }

STDMETHODIMP CEnumPins::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) {
    return EnumNext(cPins, ppPins, pcFetched, AreWeOutOfSync(), [&](IPin** next) {
        while (m_Position < m_PinCount) {
            CBasePin* pin = m_pFilter->GetPin(m_Position++);
            if (!pin)
                continue;
            // The reference belongs to the caller of Next. Positions where GetPin gives null are
            // passed over and do not count as fetched.
            pin->AddRef();
            *next = pin;
            return true;
        }
        return false;
    });
}

STDMETHODIMP CEnumPins::Skip(ULONG cPins) {
    if (AreWeOutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    // Compared before the cast to int, so that a huge cPins cannot move the position past the end.
    // With 3 pins and position 1, Skip(2) reaches 3 with S_OK, while Skip(3) also stops at 3 but
    // returns S_FALSE.
    if (cPins > static_cast<ULONG>(m_PinCount - m_Position)) {
        m_Position = m_PinCount;
        return S_FALSE;
    }
    m_Position += static_cast<int>(cPins);
    return S_OK;
}

// Takes the current version and count, which is how an enumerator that is out of sync becomes
// usable again.
STDMETHODIMP CEnumPins::Reset() {
    m_Version = m_pFilter->GetPinVersion();
    m_PinCount = m_pFilter->GetPinCount();
    m_Position = 0;
    return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** ppEnum) {
    return EnumClone(ppEnum, AreWeOutOfSync(), [&] { return new CEnumPins(m_pFilter, this); });
}
