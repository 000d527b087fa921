#pragma once
// The network render filter: two input pins, video and audio, each sending
// every sample as one UDP datagram to its stream's destination. The COM
// object is an outer object that owns the filter and its pins and holds the
// settings they open their senders with.

#include <winsock2.h>

#include <lmdshow/BaseClasses.h>

#include "StreamInterfaces.h"
#include "UdpSender.h"

#include <cstdint>
#include <optional>

class CNetRender;
class CNetRenderFilter;

// Settings of both streams, read whenever a sender opens.
struct NetRenderSettings {
    std::optional<uint32_t> address;  // none: nothing is sent
    uint16_t audioPort = 1977;
    uint16_t videoPort = 1976;
    uint32_t audioPrefix = 0;
    uint32_t videoPrefix = 0;
    bool replyWait = true;
};

class CNetRenderPin : public CRenderedInputPin {
public:
    CNetRenderPin(CNetRender* owner, bool video, CCritSec* lock, HRESULT* phr);

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT BreakConnect() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }

    StreamSender& Sender() { return m_sender; }

private:
    HRESULT OpenSender(bool resetStat);

    CNetRender* m_owner;
    bool m_video;
    StreamSender m_sender;
};

class CNetRenderFilter : public CBaseFilter,
                         public IRenderAddress,
                         public IAVStat,
                         public IRenderReplyWait,
                         public ISpecifyPropertyPages,
                         public IRenderPorts,
                         public IRenderTarget {
public:
    CNetRenderFilter(CNetRender* owner, LPUNKNOWN pUnk, CCritSec* lock);

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;
    LPAMOVIESETUP_FILTER GetSetupData() override;

    // IRenderAddress
    STDMETHODIMP GetAddress(char* text) override;
    STDMETHODIMP SetAddress(const char* text) override;
    STDMETHODIMP Reserved1(void* reserved) override { return reserved ? E_NOTIMPL : E_POINTER; }
    STDMETHODIMP Reserved2(DWORD, DWORD) override { return E_NOTIMPL; }
    // IAVStat
    STDMETHODIMP GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs) override;
    STDMETHODIMP Reset() override;
    // IRenderReplyWait
    STDMETHODIMP SetReplyWait(BOOL wait) override;
    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pPages) override;
    // IRenderPorts
    STDMETHODIMP SetAudioPort(WORD port) override;
    STDMETHODIMP SetVideoPort(WORD port) override;
    // IRenderTarget
    STDMETHODIMP SetTarget(DWORD address, WORD port) override;
    STDMETHODIMP SetAudioPrefix(DWORD prefix) override;
    STDMETHODIMP SetVideoPrefix(DWORD prefix) override;

private:
    CNetRender* m_owner;
};

class CNetRender : public CUnknown {
    friend class CNetRenderFilter;
    friend class CNetRenderPin;

public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
    ~CNetRender() override;

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

private:
    CNetRender(LPUNKNOWN pUnk, HRESULT* phr);

    // Under lock A.
    NetRenderSettings Settings();

    WinsockUser m_winsock;
    CNetRenderFilter* m_filter = nullptr;
    CNetRenderPin* m_videoPin = nullptr;
    CNetRenderPin* m_audioPin = nullptr;
    CCritSec m_lockA;  // the filter's and the video pin's
    CCritSec m_lockB;  // the audio pin's
    NetRenderSettings m_settings;
};
