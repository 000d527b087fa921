/*
 * Implements a push source: a filter holding a list of output pins, each with its own worker
 * thread that fills and delivers samples. A pin adds itself to the filter's list on construction
 * and removes itself on destruction. Active starts the worker and takes it through Init and Pause;
 * Inactive takes it through Stop and Exit before waiting for it. ThreadProc answers these
 * commands, and DoBufferProcessingLoop polls for the next one between samples. The filter's state
 * lock guards the pin list and the start and stop of workers.
 */
#include <windows.h>
#include <dshow.h>
#include <evcode.h>

#include <algorithm>

#include "Guard.h"
#include "lmdshow/Source.h"

CSource::CSource(LPCSTR pName, LPUNKNOWN pUnk, REFCLSID clsid, HRESULT* phr)
    : CBaseFilter(pName, pUnk, &m_cStateLock, clsid, phr) {}

CSource::~CSource() {
    // A filter released while active ends its workers before its pins go.
    CBaseFilter::Stop();
    // Each pin's destructor takes itself off the list.
    while (m_iPins > 0)
        delete m_paStreams[m_iPins - 1];
    // RemovePin only shifts entries, so the array itself is still allocated here.
    delete[] m_paStreams;
}

// Grows the list by copying it into an array one larger. The old array is replaced only after the
// allocation succeeds, so E_OUTOFMEMORY leaves the list as it was.
HRESULT CSource::AddPin(CSourceStream* pStream) {
    CAutoLock lock(&m_cStateLock);
    auto** streams = new (std::nothrow) CSourceStream*[m_iPins + 1];
    if (!streams)
        return E_OUTOFMEMORY;
    std::copy(m_paStreams, m_paStreams + m_iPins, streams);
    streams[m_iPins] = pStream;
    delete[] m_paStreams;
    m_paStreams = streams;
    ++m_iPins;
    IncrementPinVersion();
    return S_OK;
}

// Closes the gap without shrinking the array or deleting the pin: removing B from A, B, C leaves
// A, C and a count of 2. Returns S_FALSE if the pin is not listed.
HRESULT CSource::RemovePin(CSourceStream* pStream) {
    CAutoLock lock(&m_cStateLock);
    for (int i = 0; i < m_iPins; ++i) {
        if (m_paStreams[i] != pStream)
            continue;
        std::copy(m_paStreams + i + 1, m_paStreams + m_iPins, m_paStreams + i);
        --m_iPins;
        IncrementPinVersion();
        return S_OK;
    }
    return S_FALSE;
}

int CSource::GetPinCount() {
    CAutoLock lock(&m_cStateLock);
    return m_iPins;
}

CBasePin* CSource::GetPin(int n) {
    CAutoLock lock(&m_cStateLock);
    if (n < 0 || n >= m_iPins)
        return nullptr;
    return m_paStreams[n];
}

int CSource::FindPinNumber(IPin* iPin) {
    CAutoLock lock(&m_cStateLock);
    for (int i = 0; i < m_iPins; ++i) {
        // The cast gives the address of the pin's IPin base, which can differ from the address of
        // the whole object.
        if (static_cast<IPin*>(m_paStreams[i]) == iPin)
            return i;
    }
    return -1;
}

CSourceStream::CSourceStream(LPCSTR pObjectName, HRESULT* phr, CSource* pParent, LPCWSTR pPinName)
    : CBaseOutputPin(pObjectName, pParent, pParent->pStateLock(), phr, pPinName), m_pFilter(pParent) {
    HRESULT hr = m_pFilter->AddPin(this);
    // Written only on failure, so an error already stored by the base constructor is not
    // overwritten with success.
    if (phr && FAILED(hr))
        *phr = hr;
}

CSourceStream::~CSourceStream() { m_pFilter->RemovePin(this); }

STDMETHODIMP CSourceStream::QueryId(LPWSTR* Id) { return CBaseOutputPin::QueryId(Id); }

HRESULT CSourceStream::Active() {
    CAutoLock lock(m_pFilter->pStateLock());
    // With the filter already active the worker is left alone, so going from paused to running
    // does not start a second one.
    if (m_pFilter->IsActive())
        return S_FALSE;
    if (!IsConnected())
        return S_OK;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    if (!Create()) {
        CBaseOutputPin::Inactive();
        return E_FAIL;
    }
    hr = Init();
    if (FAILED(hr)) {
        // The worker ends by itself when its start-up fails.
        Close();
        CBaseOutputPin::Inactive();
        return hr;
    }
    // CMD_PAUSE enters the same delivery loop as CMD_RUN, so samples already flow while the filter
    // is paused.
    return Pause();
}

HRESULT CSourceStream::Inactive() {
    CAutoLock lock(m_pFilter->pStateLock());
    if (!IsConnected())
        return S_OK;
    // Decommitting first wakes a worker waiting for a buffer.
    HRESULT hr = CBaseOutputPin::Inactive();
    if (FAILED(hr))
        return hr;
    if (ThreadExists()) {
        // Stop gets the worker out of the delivery loop and Exit ends ThreadProc; only then can
        // the wait in Close finish. The state lock is held throughout, so worker code must not
        // block on it.
        hr = Stop();
        if (FAILED(hr))
            return hr;
        hr = Exit();
        if (FAILED(hr))
            return hr;
        Close();
    }
    return S_OK;
}

HRESULT CSourceStream::GetMediaType(int iPosition, CMediaType* pMediaType) {
    if (iPosition < 0)
        return E_INVALIDARG;
    // There is one type, at position 0. The code returned past it is a success code, so a caller
    // has to compare with S_OK.
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    return GetMediaType(pMediaType);
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* pMediaType) {
    CAutoLock lock(m_pFilter->pStateLock());
    CMediaType mine;
    if (FAILED(GetMediaType(&mine)))
        return E_FAIL;
    return mine == *pMediaType ? S_OK : E_FAIL;
}

// Only peeks: the request stays pending until Reply is called.
BOOL CSourceStream::CheckRequest(Command* pCom) {
    DWORD param = 0;
    if (!CAMThread::CheckRequest(&param))
        return FALSE;
    if (pCom)
        *pCom = static_cast<Command>(param);
    return TRUE;
}

DWORD CSourceStream::ThreadProc() {
    Command com;
    do {
        com = GetRequest();
        if (com != CMD_INIT)
            Reply(static_cast<DWORD>(E_UNEXPECTED));
    } while (com != CMD_INIT);

    HRESULT hr = Guarded([&] { return OnThreadCreate(); });
    if (FAILED(hr)) {
        // Runs even after OnThreadCreate failed, so an override must cope with a half-finished
        // set-up. The reply follows it, so the caller learns of the failure after the clean-up.
        Guarded([&] { return OnThreadDestroy(); });
        Reply(static_cast<DWORD>(hr));
        return 1;
    }
    Reply(S_OK);

    do {
        com = GetRequest();
        switch (com) {
        case CMD_EXIT:
            Reply(S_OK);
            break;
        case CMD_RUN:
        case CMD_PAUSE:
            // The reply has to come before the loop, or the caller would stay blocked in
            // CallWorker for as long as samples are delivered.
            Reply(S_OK);
            DoBufferProcessingLoop();
            break;
        // A stop that ended the delivery loop is still pending, so GetRequest returns it again and
        // it is answered here.
        case CMD_STOP:
            Reply(S_OK);
            break;
        default:
            Reply(static_cast<DWORD>(E_NOTIMPL));
            break;
        }
    } while (com != CMD_EXIT);

    Guarded([&] { return OnThreadDestroy(); });
    return 0;
}

// Returns S_FALSE after a stop request, S_OK at the end of the stream or when downstream refuses a
// sample, and FillBuffer's own code when that fails. A later CMD_RUN or CMD_PAUSE enters it afresh
// and calls OnThreadStartPlay again.
HRESULT CSourceStream::DoBufferProcessingLoop() {
    Guarded([&] { return OnThreadStartPlay(); });
    Command com;
    do {
        while (!CheckRequest(&com)) {
            IMediaSample* sample = nullptr;
            HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
            if (FAILED(hr)) {
                // Decommitted: a stop request is on its way.
                Sleep(1);
                continue;
            }
            hr = Guarded([&] { return FillBuffer(sample); });
            // FillBuffer's result steers the loop: S_OK delivers the sample, S_FALSE ends the
            // stream, and anything else, other success codes included, aborts.
            if (hr == S_OK) {
                hr = Deliver(sample);
                sample->Release();
                // Downstream refused (flushing, stopped or failed): wait for
                // the next command.
                if (hr != S_OK)
                    return S_OK;
            } else if (hr == S_FALSE) {
                sample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                sample->Release();
                DeliverEndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
                return hr;
            }
        }
        // Run and Pause while already delivering change nothing here.
        if (com == CMD_RUN || com == CMD_PAUSE)
            Reply(S_OK);
        else if (com != CMD_STOP)
            Reply(static_cast<DWORD>(E_UNEXPECTED));
    } while (com != CMD_STOP);
    // The stop is left unanswered on purpose; ThreadProc replies to it.
    return S_FALSE;
}
