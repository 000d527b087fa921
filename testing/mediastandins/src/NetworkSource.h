// The stand-in network source: pin 0 delivers the video datagrams of a call
// as the older codec's "yqj3" frames, pin 1 the audio datagrams as Vorbis
// samples, one sample per datagram. Each connected pin binds its UDP port
// when the filter pauses. Audio granule positions are rebased to the
// moment the first packet arrives, so playback never waits on the sender's
// clock.
#pragma once

#include <winsock2.h>

#include <lmdshow/BaseClasses.h>
#include <lmtest/MediaStandIns.h>

#include "StreamInterfaces.h"
#include "UdpSender.h"

#include <cstdint>
#include <optional>
#include <vector>

class CNetworkSource;

class CNetSourceStream : public CSourceStream {
public:
    CNetSourceStream(CNetworkSource* filter, bool video, HRESULT* phr);

    using CSourceStream::GetMediaType;
    HRESULT GetMediaType(CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;
    HRESULT FillBuffer(IMediaSample*) override { return S_FALSE; }

    uint16_t BoundPort() const { return m_boundPort; }
    CAVStat& Stat() { return m_stat; }

protected:
    HRESULT DoBufferProcessingLoop() override;

private:
    // Sends the relay registration or the reply probe when it is due;
    // returns the milliseconds until the next one, INFINITE when none comes.
    DWORD SendDueMessages();
    void HandleDatagram(const UdpSocket::Datagram& datagram);
    // Copies the audio sample with its granule position rebased; false when
    // it holds no packet.
    bool CopyAudio(const uint8_t* data, std::size_t size, BYTE* out, long capacity, long* length);

    CNetworkSource* m_source;
    bool m_video;
    CAVStat m_stat;
    // Worker state, set at thread creation.
    UdpSocket m_socket;
    volatile uint16_t m_boundPort = 0;
    bool m_relay = false;
    uint32_t m_streamId = 0;
    std::optional<uint32_t> m_from;  // the only source address taken
    std::optional<uint32_t> m_probeTo;  // peer to probe while nothing arrived
    std::vector<uint32_t> m_subnetBroadcasts;
    uint32_t m_relayAddress = 0;
    uint16_t m_relayPort = 0;
    DWORD m_lastMessage = 0;
    bool m_received = false;
    int m_expectedSequence = -1;
    bool m_haveBase = false;
    int64_t m_granuleBase = 0;
    std::vector<uint8_t> m_buffer;
};

class CNetworkSource : public CSource,
                       public ISourceAddress,
                       public IRenderReplyWait,
                       public IRenderTarget,
                       public ISourceVideoFormat,
                       public IAVStat,
                       public ILmNetSourcePorts {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // A live source: no data is cued while paused.
    STDMETHODIMP GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) override;

    // ISourceAddress
    STDMETHODIMP GetPeerAddress(char* text) override;
    STDMETHODIMP SetPeerAddress(const char* text) override;
    STDMETHODIMP GetOwnerWindow(HWND* window) override;
    STDMETHODIMP SetOwnerWindow(HWND window) override;
    // IRenderReplyWait
    STDMETHODIMP SetReplyWait(BOOL wait) override;
    // IRenderTarget: the relay's address and receive port, and the stream ids.
    STDMETHODIMP SetTarget(DWORD address, WORD port) override;
    STDMETHODIMP SetAudioPrefix(DWORD prefix) override;
    STDMETHODIMP SetVideoPrefix(DWORD prefix) override;
    // ISourceVideoFormat
    STDMETHODIMP SetPictureSize(DWORD width, DWORD height) override;
    // IAVStat: samples delivered, their bytes, datagrams dropped.
    STDMETHODIMP GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs) override;
    STDMETHODIMP Reset() override;
    // ILmNetSourcePorts
    STDMETHODIMP SetLocalPort(BOOL video, WORD port) override;
    STDMETHODIMP GetLocalPort(BOOL video, WORD* port) override;

    struct Settings {
        std::optional<uint32_t> peer;
        bool replyWait = false;
        uint32_t relayAddress = 0;
        uint16_t relayPort = 0;
        uint32_t prefix[2] = {};  // audio, video
        uint16_t localPort[2] = {};
        DWORD width = 160;
        DWORD height = 120;
    };
    Settings Current();

private:
    CNetworkSource(LPUNKNOWN pUnk, HRESULT* phr);

    WinsockUser m_winsock;
    // The pins' workers read the settings while the filter's lock is held
    // by the thread that starts them: they have a lock of their own.
    CCritSec m_settingsLock;
    Settings m_settings;
    HWND m_owner = nullptr;
    CNetSourceStream* m_pins[2] = {};  // video, audio
};
