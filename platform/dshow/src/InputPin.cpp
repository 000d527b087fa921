/*
 * Receives samples on an input pin, checks that they may be processed, and handles flushing, end
 * of stream and quality messages. Receive first asks CheckStreaming, then leaves a description of
 * the sample in m_SampleProps and checks a changed media type; it does not touch the data itself.
 * The rendered variant remembers the end of the stream and reports EC_COMPLETE only when the
 * filter runs. A refused type sets m_bRunTimeError, which blocks further samples until EndFlush or
 * Inactive clears it.
 */
#include <windows.h>
#include <dshow.h>
#include <evcode.h>

#include "Guard.h"
#include "lmdshow/Allocator.h"
#include "lmdshow/Filter.h"

CBaseInputPin::CBaseInputPin(LPCSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                             LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
    if (m_pAllocator)
        m_pAllocator->Release();
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IMemInputPin))
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

// Creates the allocator on the first call and keeps it. The pin holds one reference and the caller
// gets another.
STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** ppAllocator) {
    if (!ppAllocator)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        if (!m_pAllocator) {
            HRESULT hr = CreateMemoryAllocator(&m_pAllocator);
            if (FAILED(hr))
                return hr;
        }
        *ppAllocator = m_pAllocator;
        m_pAllocator->AddRef();
        return S_OK;
    });
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) {
    if (!pAllocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // Referenced before the old one is released, because upstream may pass back the allocator it
    // got from GetAllocator.
    pAllocator->AddRef();
    if (m_pAllocator)
        m_pAllocator->Release();
    m_pAllocator = pAllocator;
    m_bReadOnly = bReadOnly;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT CBaseInputPin::BreakConnect() {
    if (m_pAllocator) {
        // Decommit comes before the release so that threads blocked in GetBuffer wake up; samples
        // still out keep the allocator alive until they return.
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
    m_bRunTimeError = FALSE;
    if (m_pAllocator)
        return m_pAllocator->Decommit();
    return S_OK;
}

// Flushing gives S_FALSE, a success code, so callers must compare with S_OK; testing with FAILED
// would let samples through during a flush.
HRESULT CBaseInputPin::CheckStreaming() {
    if (!IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    if (m_bRunTimeError)
        return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* pSample) {
    if (!pSample)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        HRESULT hr = CheckStreaming();
        if (hr != S_OK)
            return hr;

        IMediaSample2* sample2 = nullptr;
        if (SUCCEEDED(pSample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2)))) {
            // pMediaType and pbBuffer in m_SampleProps may point into the sample, so they are good
            // only as long as the sample is held.
            hr = sample2->GetProperties(sizeof m_SampleProps, reinterpret_cast<BYTE*>(&m_SampleProps));
            sample2->Release();
            if (FAILED(hr))
                return hr;
        } else {
            // Without IMediaSample2, the same structure is put together from single calls, so the
            // code below needs only one form.
            AM_SAMPLE2_PROPERTIES& props = m_SampleProps;
            props = AM_SAMPLE2_PROPERTIES{};
            props.cbData = sizeof props;
            hr = pSample->GetTime(&props.tStart, &props.tStop);
            if (SUCCEEDED(hr)) {
                props.dwSampleFlags |= AM_SAMPLE_TIMEVALID;
                // VFW_S_NO_STOP_TIME also succeeds, but its stop time is made up, so only S_OK
                // marks the stop as valid.
                if (hr == S_OK)
                    props.dwSampleFlags |= AM_SAMPLE_STOPVALID;
            }
            if (pSample->GetMediaType(&props.pMediaType) == S_OK)
                props.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
            if (pSample->IsSyncPoint() == S_OK)
                props.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
            if (pSample->IsPreroll() == S_OK)
                props.dwSampleFlags |= AM_SAMPLE_PREROLL;
            if (pSample->IsDiscontinuity() == S_OK)
                props.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
            props.lActual = pSample->GetActualDataLength();
            props.cbBuffer = pSample->GetSize();
            pSample->GetPointer(&props.pbBuffer);
            props.dwStreamId = AM_STREAM_MEDIA;
        }

        // A type change must suit this pin; otherwise the stream stops here.
        if (m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) {
            AM_MEDIA_TYPE* changed = m_SampleProps.pMediaType;
            bool accepted = false;
            if (changed) {
                CMediaType type(*changed);
                accepted = CheckMediaType(&type) == S_OK;
            }
            if (!accepted) {
                // Set before EndOfStream: in CRenderedInputPin, CheckStreaming then fails, so the
                // graph gets EC_ERRORABORT and no EC_COMPLETE.
                m_bRunTimeError = TRUE;
                EndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
                return VFW_E_INVALIDMEDIATYPE;
            }
        }
        return S_OK;
    });
}

// The processed count doubles as the index. If the second of three samples returns S_FALSE, the
// count is 1, the third is not tried, and S_FALSE is returned.
STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** pSamples, long nSamples, long* nSamplesProcessed) {
    if (!pSamples || !nSamplesProcessed)
        return E_POINTER;
    HRESULT hr = S_OK;
    *nSamplesProcessed = 0;
    while (nSamples-- > 0) {
        hr = Receive(pSamples[*nSamplesProcessed]);
        if (hr != S_OK)
            break;
        ++*nSamplesProcessed;
    }
    return hr;
}

STDMETHODIMP CBaseInputPin::ReceiveCanBlock() {
    // Blocks when the filter renders (no output pins) or when anything
    // downstream of a connected output pin may block.
    return Guarded([&]() -> HRESULT {
        int pins = m_pFilter->GetPinCount();
        int outputs = 0;
        for (int i = 0; i < pins; ++i) {
            CBasePin* pin = m_pFilter->GetPin(i);
            PIN_DIRECTION dir;
            if (!pin || FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT)
                continue;
            // Counted before the connection check, so a filter whose outputs are all unconnected
            // is not taken for a renderer and returns S_FALSE.
            ++outputs;
            IPin* connected = pin->GetConnected();
            if (!connected)
                continue;
            IMemInputPin* input = nullptr;
            if (SUCCEEDED(connected->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input)))) {
                HRESULT hr = input->ReceiveCanBlock();
                input->Release();
                // Anything but a clear S_FALSE counts as blocking, errors included, as does a peer
                // without IMemInputPin.
                if (hr != S_FALSE)
                    return S_OK;
            } else {
                return S_OK;
            }
        }
        return outputs == 0 ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CBaseInputPin::BeginFlush() {
    CAutoLock lock(m_pLock);
    m_bFlushing = TRUE;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
    CAutoLock lock(m_pLock);
    m_bFlushing = FALSE;
    m_bRunTimeError = FALSE;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::Notify(IBaseFilter*, Quality q) { return PassNotify(q); }

// A sink set on this pin takes the message; otherwise it goes upstream to the connected output
// pin. If that pin has no IQualityControl, the result is VFW_E_NOT_FOUND.
HRESULT CBaseInputPin::PassNotify(Quality& q) {
    if (m_pQSink)
        return m_pQSink->Notify(m_pFilter, q);
    IPin* upstream = m_Connected;
    if (!upstream)
        return VFW_E_NOT_FOUND;
    IQualityControl* control = nullptr;
    HRESULT hr = upstream->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&control));
    if (FAILED(hr))
        return VFW_E_NOT_FOUND;
    hr = control->Notify(m_pFilter, q);
    control->Release();
    return hr;
}

CRenderedInputPin::CRenderedInputPin(LPCSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                                     LPCWSTR pName)
    : CBaseInputPin(pObjectName, pFilter, pLock, phr, pName) {}

STDMETHODIMP CRenderedInputPin::EndOfStream() {
    return Guarded([&]() -> HRESULT {
        HRESULT hr = CheckStreaming();
        if (hr != S_OK)
            return hr;
        // Remembered even while paused; Run then sends the completion that is held back here.
        m_bAtEndOfStream = TRUE;
        FILTER_STATE state = State_Stopped;
        m_pFilter->GetState(0, &state);
        if (state == State_Running)
            DoCompleteHandling();
        return S_OK;
    });
}

STDMETHODIMP CRenderedInputPin::EndFlush() {
    {
        // The new data after a flush may reach its own end, so both flags start again.
        CAutoLock lock(m_pLock);
        m_bAtEndOfStream = FALSE;
        m_bCompleteNotified = FALSE;
    }
    return CBaseInputPin::EndFlush();
}

HRESULT CRenderedInputPin::Active() {
    m_bAtEndOfStream = FALSE;
    m_bCompleteNotified = FALSE;
    return CBaseInputPin::Active();
}

HRESULT CRenderedInputPin::Run(REFERENCE_TIME tStart) {
    // Cleared so that each Run at the end of the stream reports completion anew, for example after
    // a pause.
    m_bCompleteNotified = FALSE;
    if (m_bAtEndOfStream)
        DoCompleteHandling();
    return S_OK;
}

void CRenderedInputPin::DoCompleteHandling() {
    // The exchange lets one caller through even if EndOfStream and Run get here together, so
    // EC_COMPLETE is sent once until the flag is reset.
    if (InterlockedExchange(&m_bCompleteNotified, TRUE) == FALSE)
        m_pFilter->NotifyEvent(EC_COMPLETE, S_OK, 0);
}
