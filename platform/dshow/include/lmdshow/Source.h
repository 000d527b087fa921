// Source filters: CSource keeps its output pins, each a CSourceStream that
// fills and delivers buffers from a worker thread of its own while the
// filter is paused or running.
#pragma once

#include "Filter.h"

class CSourceStream;

class CSource : public CBaseFilter {
    friend class CSourceStream;

public:
    CSource(LPCSTR pName, LPUNKNOWN pUnk, REFCLSID clsid, HRESULT* phr = nullptr);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    // Pin index of an output pin; -1 when it is not ours.
    int FindPinNumber(IPin* iPin);

    CCritSec* pStateLock() { return &m_cStateLock; }

protected:
    // Called by the pins' constructors and destructors.
    HRESULT AddPin(CSourceStream* pStream);
    HRESULT RemovePin(CSourceStream* pStream);

    int m_iPins = 0;
    CSourceStream** m_paStreams = nullptr;  // the filter deletes its pins
    CCritSec m_cStateLock;
};

class CSourceStream : public CAMThread, public CBaseOutputPin {
public:
    CSourceStream(LPCSTR pObjectName, HRESULT* phr, CSource* pParent, LPCWSTR pPinName);
    ~CSourceStream() override;

    // Fills one buffer: S_OK delivers it, S_FALSE ends the stream, an error
    // ends it and reports EC_ERRORABORT.
    virtual HRESULT FillBuffer(IMediaSample* pSample) = 0;

    // On the worker thread: when it starts (a failure fails Pause), before
    // each run of the delivery loop, when it ends.
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }

    // Start the worker (leaving Stopped) and end it (entering Stopped).
    HRESULT Active() override;
    HRESULT Inactive() override;

    // A single offered type by default: GetMediaType(CMediaType*) at
    // position 0; CheckMediaType accepts exactly that type.
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    virtual HRESULT GetMediaType(CMediaType* pMediaType) { return E_UNEXPECTED; }
    HRESULT CheckMediaType(const CMediaType* pMediaType) override;

    STDMETHODIMP QueryId(LPWSTR* Id) override;

    enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };
    HRESULT Init() { return CallWorker(CMD_INIT); }
    HRESULT Exit() { return CallWorker(CMD_EXIT); }
    HRESULT Run() { return CallWorker(CMD_RUN); }
    HRESULT Pause() { return CallWorker(CMD_PAUSE); }
    HRESULT Stop() { return CallWorker(CMD_STOP); }
    using CBasePin::Run;

protected:
    Command GetRequest() { return static_cast<Command>(CAMThread::GetRequest()); }
    BOOL CheckRequest(Command* pCom);

    DWORD ThreadProc() override;
    // Gets, fills and delivers buffers until a command arrives or the
    // stream ends.
    virtual HRESULT DoBufferProcessingLoop();

    CSource* m_pFilter;
};
