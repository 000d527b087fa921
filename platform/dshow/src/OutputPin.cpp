/*
 * Links an output pin to a downstream input pin, settles an allocator with it and passes samples
 * and stream events on. CheckConnect fetches the peer's IMemInputPin, CompleteConnect uses it to
 * choose m_pAllocator, and BreakConnect lets go of both. Active has to commit the allocator before
 * GetDeliveryBuffer can get buffers from it, and Inactive decommits it. Samples travel through
 * m_pInputPin, while end of stream, flushes and new segments go through m_Connected.
 */
#include <windows.h>
#include <dshow.h>

#include "Guard.h"
#include "lmdshow/Allocator.h"
#include "lmdshow/Filter.h"

CBaseOutputPin::CBaseOutputPin(LPCSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                               LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
    if (m_pAllocator)
        m_pAllocator->Release();
    if (m_pInputPin)
        m_pInputPin->Release();
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pPin) {
    HRESULT hr = CBasePin::CheckConnect(pPin);
    if (FAILED(hr))
        return hr;
    IMemInputPin* input = nullptr;
    if (FAILED(pPin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input))))
        return VFW_E_NO_TRANSPORT;
    // The reference from the query passes to m_pInputPin, so one still held from an earlier check
    // is released first.
    if (m_pInputPin)
        m_pInputPin->Release();
    m_pInputPin = input;
    return S_OK;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin, &m_pAllocator); }

HRESULT CBaseOutputPin::BreakConnect() {
    if (m_pAllocator) {
        // The input pin may hold its own reference to the allocator, so the release alone might
        // leave it committed.
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return S_OK;
}

HRESULT CBaseOutputPin::Active() {
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
    m_bRunTimeError = FALSE;
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Decommit();
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) {
    if (!pPin)
        return VFW_E_NOT_CONNECTED;
    if (*ppAlloc) {
        (*ppAlloc)->Release();
        *ppAlloc = nullptr;
    }
    ALLOCATOR_PROPERTIES props{};
    // The result is ignored on purpose of the defaults: a peer that states no requirements leaves
    // the struct zeroed, and only the alignment is then raised from 0 to 1.
    pPin->GetAllocatorRequirements(&props);
    if (props.cbAlign == 0)
        props.cbAlign = 1;

    // Sizes the allocator and hands it to the input pin; one that fails is let go.
    auto settle = [&](HRESULT hr) -> HRESULT {
        if (SUCCEEDED(hr))
            hr = DecideBufferSize(*ppAlloc, &props);
        if (SUCCEEDED(hr))
            hr = pPin->NotifyAllocator(*ppAlloc, FALSE);
        if (SUCCEEDED(hr))
            return S_OK;
        if (*ppAlloc) {
            (*ppAlloc)->Release();
            *ppAlloc = nullptr;
        }
        return hr;
    };
    // The input pin's allocator first, else one of this pin's own.
    if (SUCCEEDED(settle(pPin->GetAllocator(ppAlloc))))
        return S_OK;
    // Reached when the peer offered no allocator or a step with its allocator failed. By then
    // settle has released that one and reset *ppAlloc to null; the caller sees the result of this
    // second try.
    return settle(InitAllocator(ppAlloc));
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** ppAlloc) { return CreateMemoryAllocator(ppAlloc); }

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                          REFERENCE_TIME* pEndTime, DWORD dwFlags) {
    if (!m_pAllocator)
        return E_NOINTERFACE;
    return m_pAllocator->GetBuffer(ppSample, pStartTime, pEndTime, dwFlags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* pSample) {
    if (!m_pInputPin)
        return VFW_E_NOT_CONNECTED;
    return m_pInputPin->Receive(pSample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
    // Read once, so that the test and the call use the same pointer.
    IPin* connected = m_Connected;
    return connected ? connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
    IPin* connected = m_Connected;
    return connected ? connected->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
    IPin* connected = m_Connected;
    return connected ? connected->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
    IPin* connected = m_Connected;
    return connected ? connected->NewSegment(tStart, tStop, dRate) : VFW_E_NOT_CONNECTED;
}
