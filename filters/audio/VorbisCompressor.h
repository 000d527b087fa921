#pragma once
// The Vorbis encoder filter: mono 8000 Hz 8-bit PCM in, one Vorbis packet
// per output sample out, framed by the Vorbis sample header.

#include <lmdshow/BaseClasses.h>

#include "QNaudio.h"
#include "VorbisStream.h"

#include <optional>

class VorbisCompressor : public CTransformFilter, public com::ClassSource, public VorbisCompression {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // com::ClassSource
    com::Class* STDMETHODCALLTYPE GetClass(const std::type_info& type) override;

    // VorbisCompression
    long GetNominalBitrate() override { return m_nominal; }
    long GetThirdBitrate() override { return m_third; }
    long GetSecondBitrate() override { return m_second; }
    void SetBitrates(long nominal, long second, long third) override;
    bool IsStreaming() override;

    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
    HRESULT StartStreaming() override;
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;

private:
    explicit VorbisCompressor(LPUNKNOWN pUnk);

    // Frames and delivers one packet; a failure is thrown as DeliveryFailure.
    void DeliverPacket(const ogg_packet& packet);

    std::optional<VorbisEncoder> m_encoder;  // made by the input connection
    bool m_finished = false;                 // the encoder has seen the end of its input
    long m_nominal = 8000;
    long m_second = 0;
    long m_third = 0;
    BYTE m_bitsPerSample = 8;
    LONGLONG m_mediaPosition = 0;
    REFERENCE_TIME m_lastEnd = 0;
    bool m_sync = false;
};
