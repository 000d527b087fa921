#pragma once
// The Vorbis decoder filter: one framed Vorbis packet per input sample, PCM
// out, stamped with times from the packets' granule positions.

#include <lmdshow/BaseClasses.h>

#include "VorbisStream.h"

class VorbisDecompressor : public CTransformFilter {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    CBasePin* GetPin(int n) override;

    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
    HRESULT BreakConnect(PIN_DIRECTION dir) override;
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override;
    HRESULT Receive(IMediaSample* pSample) override;

private:
    explicit VorbisDecompressor(LPUNKNOWN pUnk);

    VorbisDecoder m_decoder;
    BYTE m_bitsPerSample = 16;
};
