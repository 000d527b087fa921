// Transform filters: one input pin, one output pin ("XForm In", "XForm Out"
// unless the filter makes its own in GetPin), each input sample transformed
// into one output sample that is delivered downstream.
#pragma once

#include "Filter.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
    friend class CTransformFilter;

public:
    CTransformInputPin(LPCSTR pObjectName, CTransformFilter* pFilter, HRESULT* phr, LPCWSTR pName);

    STDMETHODIMP QueryId(LPWSTR* Id) override;
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    // The filter's CheckInputType, and CheckTransform against a connected output.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;

    // Receive and EndOfStream hold the filter's receive lock; the flush
    // calls hold its filter lock and reach the filter's hooks.
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

protected:
    CTransformFilter* m_pTransformFilter;
};

class CTransformOutputPin : public CBaseOutputPin {
    friend class CTransformFilter;

public:
    CTransformOutputPin(LPCSTR pObjectName, CTransformFilter* pFilter, HRESULT* phr, LPCWSTR pName);

    STDMETHODIMP QueryId(LPWSTR* Id) override;
    // Needs a connected input.
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    // The filter's types once the input is connected, none before.
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    // Quality messages from downstream: the filter's AlterQuality, passed
    // upstream when it answers S_FALSE.
    STDMETHODIMP Notify(IBaseFilter* pSender, Quality q) override;

protected:
    CTransformFilter* m_pTransformFilter;
};

class CTransformFilter : public CBaseFilter {
    friend class CTransformInputPin;
    friend class CTransformOutputPin;

public:
    CTransformFilter(LPCSTR pName, LPUNKNOWN pUnk, REFCLSID clsid);
    ~CTransformFilter() override;

    int GetPinCount() override { return 2; }
    // Makes both pins on first use; override to make pins of one's own
    // (assigning m_pInput and m_pOutput).
    CBasePin* GetPin(int n) override;

    // Stop ends streaming under the receive lock after the input stopped
    // accepting samples; Pause from Stopped starts it. An unconnected input
    // passes end of stream downstream at Pause.
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;

    // Filling the output sample; S_FALSE skips it (nothing is delivered).
    virtual HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut);
    virtual HRESULT CheckInputType(const CMediaType* mtIn) = 0;
    virtual HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) = 0;
    virtual HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) = 0;

    virtual HRESULT StartStreaming() { return S_OK; }
    virtual HRESULT StopStreaming() { return S_OK; }
    // S_FALSE: the quality message goes on upstream.
    virtual HRESULT AlterQuality(Quality q) { return S_FALSE; }
    virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) { return S_OK; }
    virtual HRESULT CheckConnect(PIN_DIRECTION dir, IPin* pPin) { return S_OK; }
    virtual HRESULT BreakConnect(PIN_DIRECTION dir) { return S_OK; }
    virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin) { return S_OK; }

    // Takes an output sample set up like the input, transforms, delivers.
    virtual HRESULT Receive(IMediaSample* pSample);
    // An output buffer with the input's stream times, sync point, preroll,
    // discontinuity and type-specific flags (not its length, media times or type).
    virtual HRESULT InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample);

    // Passed downstream.
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

    CCritSec* pStateLock() { return &m_csFilter; }

protected:
    // Transforms one media sample into a new output sample and delivers it.
    // When Transform answers S_FALSE nothing is delivered, *skipped is set
    // and the result is S_OK.
    HRESULT TransformAndDeliver(IMediaSample* pSample, bool* skipped);

    BOOL m_bEOSDelivered = FALSE;
    BOOL m_bSampleSkipped = FALSE;   // the last Transform answered S_FALSE
    BOOL m_bQualityChanged = FALSE;  // EC_QUALITY_CHANGE sent since streaming began
    CCritSec m_csFilter;             // state changes; the filter's lock
    CCritSec m_csReceive;            // the streaming path
    CTransformInputPin* m_pInput = nullptr;
    CTransformOutputPin* m_pOutput = nullptr;
};

// A transform filter for video that also drops frames while downstream
// reports that it runs late: from the first late non-key frame up to the next
// key frame nothing is transformed.
class CVideoTransformFilter : public CTransformFilter {
public:
    CVideoTransformFilter(LPCSTR pName, LPUNKNOWN pUnk, REFCLSID clsid);

    HRESULT Receive(IMediaSample* pSample) override;
    // Records the lateness; S_FALSE so it also goes upstream.
    HRESULT AlterQuality(Quality q) override;
    HRESULT StartStreaming() override;
    HRESULT EndFlush() override;

protected:
    virtual BOOL ShouldSkipFrame(IMediaSample* pIn);

    // Late by more than this (100 ns units) and frames are dropped.
    static constexpr REFERENCE_TIME kSkipLateness = 1000000;
    REFERENCE_TIME m_tLate = 0;
    BOOL m_bSkipping = FALSE;
};
