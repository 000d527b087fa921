#pragma once
// The multipoint network render filter: an outer COM object that owns the
// filter, its video and audio input pins with their senders, the shared list
// of destination points, the locks and the destination address setting, and
// hands the filter's interfaces out as its own.

#include <winsock2.h>
#include <lmdshow/BaseClasses.h>

#include <atomic>
#include <cstdint>
#include <optional>

#include "MultipointInterfaces.h"
#include "MultipointPoints.h"
#include "MultipointSender.h"

class CMultiPointRenderFilter;
class CMultiPointRenderPin;

class CMultiPointRender : public CUnknown {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
    ~CMultiPointRender() override;

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // The destination address setting; none when it is unset or refused.
    std::optional<uint32_t> Address() const;
    void SetAddress(uint32_t address);

    multipoint::PointList& Points() { return m_points; }
    CCritSec* LockA() { return &m_lockA; }
    CMultiPointRenderPin* Pin(int n) const;

private:
    CMultiPointRender(LPUNKNOWN pUnk, HRESULT* phr);

    multipoint::PointList m_points;
    CMultiPointRenderFilter* m_filter = nullptr;
    CMultiPointRenderPin* m_video = nullptr;
    CMultiPointRenderPin* m_audio = nullptr;
    CCritSec m_lockA;  // the filter's and the video pin's
    CCritSec m_lockB;  // the audio pin's
    // Host byte order; the broadcast address, which is never taken, stands for none.
    std::atomic<uint32_t> m_address;
};

class CMultiPointRenderFilter : public CBaseFilter,
                                public IRenderAddressMP,
                                public IRenderPoints,
                                public ISpecifyPropertyPages {
public:
    CMultiPointRenderFilter(CMultiPointRender* owner, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;

    // IRenderAddressMP
    STDMETHODIMP GetAddress(char* text) override;
    STDMETHODIMP SetAddress(const char* text) override;
    STDMETHODIMP Reserved1(void* reserved) override;
    STDMETHODIMP Reserved2(DWORD, DWORD) override { return E_NOTIMPL; }
    // IRenderPoints
    STDMETHODIMP SetFlag(BOOL flag) override;
    STDMETHODIMP AddPoint(const char* address, WORD port) override;
    STDMETHODIMP RemovePoint(const char* address) override;
    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pPages) override;

private:
    CMultiPointRender* m_owner;
    WinsockUser m_winsock;
};

// "VideoInput" (video, port 1976) or "AudioInput" (audio, port 1977).
class CMultiPointRenderPin : public CRenderedInputPin {
public:
    CMultiPointRenderPin(CMultiPointRender* owner, CMultiPointRenderFilter* filter, bool video, CCritSec* lock,
                         HRESULT* phr);

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT BreakConnect() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }

private:
    HRESULT OpenSender();

    CMultiPointRender* m_owner;
    const bool m_video;
    MultipointSender m_sender;
};
