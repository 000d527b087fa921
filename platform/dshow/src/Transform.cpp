/*
 * Implements a filter with one input and one output pin that copies each media sample into a new
 * output buffer through Transform. The pins hold little logic: they pass connection, type, flush
 * and streaming calls to the filter, which sends the results out through the output pin. State
 * changes and flushes take m_csFilter, while samples and end of stream take m_csReceive; where
 * both are needed, m_csFilter comes first. CVideoTransformFilter adds the dropping of late frames,
 * driven by the quality messages that reach the output pin.
 */
#include <windows.h>
#include <dshow.h>
#include <evcode.h>

#include "Guard.h"
#include "lmdshow/Transform.h"

// The pin uses the filter's m_csFilter as its own lock, so connection changes and state changes
// exclude each other.
CTransformInputPin::CTransformInputPin(LPCSTR pObjectName, CTransformFilter* pFilter, HRESULT* phr, LPCWSTR pName)
    : CBaseInputPin(pObjectName, pFilter, &pFilter->m_csFilter, phr, pName), m_pTransformFilter(pFilter) {}

STDMETHODIMP CTransformInputPin::QueryId(LPWSTR* Id) { return CBaseInputPin::QueryId(Id); }

HRESULT CTransformInputPin::CheckConnect(IPin* pPin) {
    // The filter can veto a connection before the base class looks at it.
    HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pPin);
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::CheckConnect(pPin);
}

HRESULT CTransformInputPin::BreakConnect() {
    m_pTransformFilter->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* pReceivePin) {
    HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, pReceivePin);
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* pmt) {
    HRESULT hr = m_pTransformFilter->CheckInputType(pmt);
    // Anything but S_OK rejects the type, S_FALSE included.
    if (hr != S_OK)
        return hr;
    CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
    // With the output already connected, a new input type must also convert to the type in use
    // there, since that connection stays as it is.
    if (output && output->IsConnected())
        return m_pTransformFilter->CheckTransform(pmt, &output->CurrentMediaType());
    return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* pmt) {
    HRESULT hr = CBasePin::SetMediaType(pmt);
    if (FAILED(hr))
        return hr;
    return m_pTransformFilter->SetMediaType(PINDIR_INPUT, pmt);
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* pSample) {
    if (!pSample)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        // Held for the whole transform, so Stop can wait for a sample in progress by taking the
        // same lock.
        CAutoLock lock(&m_pTransformFilter->m_csReceive);
        // The base class goes first: a result such as S_FALSE during a flush ends the call here,
        // and the filter's Receive then relies on the sample properties read through SampleProps.
        HRESULT hr = CBaseInputPin::Receive(pSample);
        if (hr != S_OK)
            return hr;
        return m_pTransformFilter->Receive(pSample);
    });
}

STDMETHODIMP CTransformInputPin::EndOfStream() {
    return Guarded([&]() -> HRESULT {
        // Taking the receive lock keeps the end of the stream behind a sample that is still being
        // transformed.
        CAutoLock lock(&m_pTransformFilter->m_csReceive);
        HRESULT hr = CheckStreaming();
        if (hr != S_OK)
            return hr;
        return m_pTransformFilter->EndOfStream();
    });
}

STDMETHODIMP CTransformInputPin::BeginFlush() {
    return Guarded([&]() -> HRESULT {
        // The receive lock is not taken here. A streaming thread may hold it while blocked
        // downstream, and this flush is what frees that thread, so waiting for it would deadlock.
        CAutoLock lock(&m_pTransformFilter->m_csFilter);
        CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
        if (!IsConnected() || !output || !output->IsConnected())
            return VFW_E_NOT_CONNECTED;
        // The input starts refusing samples before the flush goes downstream, so no new sample
        // slips in behind it.
        HRESULT hr = CBaseInputPin::BeginFlush();
        if (FAILED(hr))
            return hr;
        return m_pTransformFilter->BeginFlush();
    });
}

STDMETHODIMP CTransformInputPin::EndFlush() {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(&m_pTransformFilter->m_csFilter);
        CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
        if (!IsConnected() || !output || !output->IsConnected())
            return VFW_E_NOT_CONNECTED;
        // The reverse of BeginFlush: downstream leaves the flush first, and only then does the
        // input accept samples again.
        HRESULT hr = m_pTransformFilter->EndFlush();
        if (FAILED(hr))
            return hr;
        return CBaseInputPin::EndFlush();
    });
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
    return Guarded([&]() -> HRESULT {
        // The pin records the segment for itself before the filter passes it downstream.
        CBasePin::NewSegment(tStart, tStop, dRate);
        return m_pTransformFilter->NewSegment(tStart, tStop, dRate);
    });
}

CTransformOutputPin::CTransformOutputPin(LPCSTR pObjectName, CTransformFilter* pFilter, HRESULT* phr,
                                         LPCWSTR pName)
    : CBaseOutputPin(pObjectName, pFilter, &pFilter->m_csFilter, phr, pName), m_pTransformFilter(pFilter) {}

STDMETHODIMP CTransformOutputPin::QueryId(LPWSTR* Id) { return CBaseOutputPin::QueryId(Id); }

HRESULT CTransformOutputPin::CheckConnect(IPin* pPin) {
    CTransformInputPin* input = m_pTransformFilter->m_pInput;
    // The output can connect only after the input, because its types are judged against the
    // input's current type.
    if (!input || !input->IsConnected())
        return E_UNEXPECTED;
    HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pPin);
    if (FAILED(hr))
        return hr;
    return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT CTransformOutputPin::BreakConnect() {
    m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* pReceivePin) {
    HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, pReceivePin);
    if (FAILED(hr))
        return hr;
    return CBaseOutputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* pmt) {
    CTransformInputPin* input = m_pTransformFilter->m_pInput;
    if (!input || !input->IsConnected())
        return E_INVALIDARG;
    // An output type is never judged alone, only as a pair with the current input type.
    return m_pTransformFilter->CheckTransform(&input->CurrentMediaType(), pmt);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* pmt) {
    HRESULT hr = CBasePin::SetMediaType(pmt);
    if (FAILED(hr))
        return hr;
    return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, pmt);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
    return m_pTransformFilter->DecideBufferSize(pAlloc, pRequest);
}

HRESULT CTransformOutputPin::GetMediaType(int iPosition, CMediaType* pMediaType) {
    CTransformInputPin* input = m_pTransformFilter->m_pInput;
    // Without a connected input there is nothing to derive a type from, so the list is empty
    // rather than an error.
    if (input && input->IsConnected())
        return m_pTransformFilter->GetMediaType(iPosition, pMediaType);
    return VFW_S_NO_MORE_ITEMS;
}

STDMETHODIMP CTransformOutputPin::Notify(IBaseFilter*, Quality q) {
    return Guarded([&]() -> HRESULT {
        HRESULT hr = m_pTransformFilter->AlterQuality(q);
        // S_FALSE from AlterQuality means the message is not fully handled here, so it travels on
        // upstream through the input pin. Any other result ends it.
        if (hr != S_FALSE)
            return hr;
        CTransformInputPin* input = m_pTransformFilter->m_pInput;
        return input ? input->PassNotify(q) : VFW_E_NOT_FOUND;
    });
}

CTransformFilter::CTransformFilter(LPCSTR pName, LPUNKNOWN pUnk, REFCLSID clsid)
    : CBaseFilter(pName, pUnk, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() {
    // The filter owns both pins. Either may still be null if GetPin never created them, and
    // deleting null does nothing.
    delete m_pInput;
    delete m_pOutput;
}

// Creates both pins on the first call, whichever index is asked for: 0 is the input, 1 the output,
// and any other index gives null. If either constructor reports an error, both pointers go back to
// null, so a later call tries again.
CBasePin* CTransformFilter::GetPin(int n) {
    if (!m_pInput) {
        HRESULT hr = S_OK;
        m_pInput = new CTransformInputPin("Transform input pin", this, &hr, L"XForm In");
        if (FAILED(hr)) {
            delete m_pInput;
            m_pInput = nullptr;
            return nullptr;
        }
        m_pOutput = new CTransformOutputPin("Transform output pin", this, &hr, L"XForm Out");
        if (FAILED(hr)) {
            delete m_pInput;
            m_pInput = nullptr;
            delete m_pOutput;
            m_pOutput = nullptr;
            return nullptr;
        }
    }
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

STDMETHODIMP CTransformFilter::Stop() {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(&m_csFilter);
        if (m_State == State_Stopped)
            return S_OK;
        // With a side unconnected there is no streaming to shut down, so only the state and the
        // end-of-stream flag change.
        if (!m_pInput || !m_pInput->IsConnected() || !m_pOutput || !m_pOutput->IsConnected()) {
            m_State = State_Stopped;
            m_bEOSDelivered = FALSE;
            return S_OK;
        }
        // The input refuses samples first, so the streaming thread leaves
        // Receive and the receive lock can be had.
        m_pInput->Inactive();
        CAutoLock receiveLock(&m_csReceive);
        // Done under the receive lock, so no Transform is still writing into an output buffer at
        // this point.
        m_pOutput->Inactive();
        HRESULT hr = StopStreaming();
        // A failing StopStreaming leaves the state and the end-of-stream flag untouched.
        if (SUCCEEDED(hr)) {
            m_State = State_Stopped;
            m_bEOSDelivered = FALSE;
        }
        return hr;
    });
}

STDMETHODIMP CTransformFilter::Pause() {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(&m_csFilter);
        HRESULT hr = S_OK;
        if (m_State == State_Paused)
            return S_OK;
        if (!m_pInput || !m_pInput->IsConnected()) {
            // Without an input no end of stream would ever arrive, and the downstream filter would
            // wait for one. The flag limits this to one delivery until Stop clears it.
            if (m_pOutput && m_pOutput->IsConnected() && !m_bEOSDelivered) {
                m_pOutput->DeliverEndOfStream();
                m_bEOSDelivered = TRUE;
            }
            m_State = State_Paused;
        } else if (!m_pOutput || !m_pOutput->IsConnected()) {
            m_State = State_Paused;
        } else {
            // StartStreaming runs only when coming from stopped. Going from running to paused
            // keeps the streaming state, such as the lateness held by the video filter.
            if (m_State == State_Stopped) {
                CAutoLock receiveLock(&m_csReceive);
                hr = StartStreaming();
            }
            if (SUCCEEDED(hr))
                hr = CBaseFilter::Pause();
        }
        // Clearing these lets a new skip after this pause be reported again with
        // EC_QUALITY_CHANGE.
        m_bSampleSkipped = FALSE;
        m_bQualityChanged = FALSE;
        return hr;
    });
}

// A derived filter that uses TransformAndDeliver must override this; the default error drops the
// output sample and goes back upstream.
HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }

// Gets an output buffer and copies the timing and flags of the current input sample onto it. The
// properties come from the input pin, not from the sample argument. On success the caller owns one
// reference to the buffer; on failure the pointer stays null.
HRESULT CTransformFilter::InitializeOutputSample(IMediaSample*, IMediaSample** ppOutSample) {
    *ppOutSample = nullptr;
    AM_SAMPLE2_PROPERTIES* props = m_pInput->SampleProps();
    DWORD flags = m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
    if (!(props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT))
        flags |= AM_GBF_NOTASYNCPOINT;
    bool hasStart = props->dwSampleFlags & AM_SAMPLE_TIMEVALID;
    bool hasStop = props->dwSampleFlags & AM_SAMPLE_STOPVALID;
    IMediaSample* out = nullptr;
    // A stop time counts only together with a start time: if the input has just a stop time, both
    // arguments are null and the output sample gets no times.
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, hasStart ? &props->tStart : nullptr,
                                              hasStart && hasStop ? &props->tStop : nullptr, flags);
    if (FAILED(hr))
        return hr;

    if (hasStart)
        out->SetTime(&props->tStart, hasStop ? &props->tStop : nullptr);
    else
        out->SetTime(nullptr, nullptr);
    out->SetSyncPoint((props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT) != 0);
    out->SetPreroll((props->dwSampleFlags & AM_SAMPLE_PREROLL) != 0);
    // A skipped frame before this one makes it a discontinuity downstream.
    bool discontinuity = (props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) || m_bSampleSkipped;
    out->SetDiscontinuity(discontinuity);
    // The input's own discontinuity already marks the break, so the skip is forgotten at once.
    // Otherwise TransformAndDeliver clears it after delivery.
    if (props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY)
        m_bSampleSkipped = FALSE;
    out->SetMediaTime(nullptr, nullptr);
    // Type-specific flags and stream ids only travel through IMediaSample2.
    IMediaSample2* out2 = nullptr;
    // Ordinary media samples need neither field, which saves them the extra interface query.
    bool extra = props->dwTypeSpecificFlags != 0 || props->dwStreamId != AM_STREAM_MEDIA;
    if (extra && SUCCEEDED(out->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&out2)))) {
        AM_SAMPLE2_PROPERTIES outProps{};
        // The current properties are read first and only two fields replaced, so what was set
        // above is written back unchanged.
        if (SUCCEEDED(out2->GetProperties(sizeof outProps, reinterpret_cast<BYTE*>(&outProps)))) {
            outProps.dwTypeSpecificFlags = props->dwTypeSpecificFlags;
            outProps.dwStreamId = props->dwStreamId;
            out2->SetProperties(sizeof outProps, reinterpret_cast<const BYTE*>(&outProps));
        }
        out2->Release();
    }
    *ppOutSample = out;
    return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* pSample) {
    // Used without a Release, so no reference is taken over here. It is checked before anything
    // else because a missing downstream pin leaves nowhere to deliver.
    IMemInputPin* downstream = m_pOutput->InputPin();
    if (!downstream)
        return VFW_E_NOT_CONNECTED;
    // Samples of other streams (control data) pass unchanged.
    if (m_pInput->SampleProps()->dwStreamId != AM_STREAM_MEDIA)
        return downstream->Receive(pSample);

    bool skipped = false;
    HRESULT hr = TransformAndDeliver(pSample, &skipped);
    // The event goes out for the first skip only, not for each dropped sample; Pause arms it
    // again.
    if (skipped && !m_bQualityChanged) {
        NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
        m_bQualityChanged = TRUE;
    }
    return hr;
}

// Transform's result decides: S_OK delivers, S_FALSE drops the sample, and any other code is
// returned to the caller. For a delivered sample the downstream result is returned, so a refusal
// there reaches the upstream filter.
HRESULT CTransformFilter::TransformAndDeliver(IMediaSample* pSample, bool* skipped) {
    *skipped = false;
    IMemInputPin* downstream = m_pOutput->InputPin();
    if (!downstream)
        return VFW_E_NOT_CONNECTED;
    IMediaSample* out = nullptr;
    HRESULT hr = InitializeOutputSample(pSample, &out);
    if (FAILED(hr))
        return hr;
    hr = Transform(pSample, out);
    if (hr == S_OK) {
        hr = downstream->Receive(out);
        m_bSampleSkipped = FALSE;
    } else if (hr == S_FALSE) {
        m_bSampleSkipped = TRUE;
        *skipped = true;
        // A dropped sample is a success for the upstream filter; S_FALSE would tell it to stop
        // sending.
        hr = S_OK;
    }
    // Gives up this method's reference on all three paths; a downstream filter that keeps the
    // sample holds its own.
    out->Release();
    return hr;
}

HRESULT CTransformFilter::EndOfStream() {
    // With no output pin there is nobody to tell, so this and the three methods below report
    // success.
    return m_pOutput ? m_pOutput->DeliverEndOfStream() : S_OK;
}

HRESULT CTransformFilter::BeginFlush() {
    return m_pOutput ? m_pOutput->DeliverBeginFlush() : S_OK;
}

HRESULT CTransformFilter::EndFlush() {
    return m_pOutput ? m_pOutput->DeliverEndFlush() : S_OK;
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
    return m_pOutput ? m_pOutput->DeliverNewSegment(tStart, tStop, dRate) : S_OK;
}

CVideoTransformFilter::CVideoTransformFilter(LPCSTR pName, LPUNKNOWN pUnk, REFCLSID clsid)
    : CTransformFilter(pName, pUnk, clsid) {}

HRESULT CVideoTransformFilter::StartStreaming() {
    // Lateness from an earlier run says nothing about the new one and could drop its first frames.
    m_tLate = 0;
    m_bSkipping = FALSE;
    return S_OK;
}

HRESULT CVideoTransformFilter::EndFlush() {
    // The flushed samples made the old lateness void, so it is cleared before downstream is told
    // that the flush is over.
    m_tLate = 0;
    m_bSkipping = FALSE;
    return CTransformFilter::EndFlush();
}

HRESULT CVideoTransformFilter::AlterQuality(Quality q) {
    m_tLate = q.Late;
    // S_FALSE makes the output pin pass the message upstream as well, so a source can also react
    // to it.
    return S_FALSE;
}

// Decides whether to drop a frame before it is transformed. Skipping starts at a late frame that
// is neither a key frame nor preroll and lasts until the next key frame, even if the lateness
// falls, because the frames between may depend on dropped ones. For key, delta, delta, key with
// lateness above kSkipLateness after the first frame, both deltas are dropped and the second key
// frame goes through.
BOOL CVideoTransformFilter::ShouldSkipFrame(IMediaSample* pIn) {
    bool key = pIn->IsSyncPoint() == S_OK;
    if (key)
        m_bSkipping = FALSE;
    // Preroll frames do not start a skip, but they are dropped while one is under way.
    if (!m_bSkipping && !key && pIn->IsPreroll() != S_OK && m_tLate > kSkipLateness)
        m_bSkipping = TRUE;
    return m_bSkipping;
}

HRESULT CVideoTransformFilter::Receive(IMediaSample* pSample) {
    // Samples of other streams bypass the skip test, so control data is not lost when video is
    // late.
    if (m_pInput->SampleProps()->dwStreamId == AM_STREAM_MEDIA && ShouldSkipFrame(pSample)) {
        // Marks the next delivered frame as a discontinuity, through InitializeOutputSample.
        m_bSampleSkipped = TRUE;
        if (!m_bQualityChanged) {
            NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
            m_bQualityChanged = TRUE;
        }
        // Reports success so that upstream keeps sending; the next key frame is needed to end the
        // skip.
        return S_OK;
    }
    return CTransformFilter::Receive(pSample);
}
