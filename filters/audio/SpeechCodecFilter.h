// The speech encoder and decoder filters: one transform filter class whose role,
// fixed at creation, selects the half of the speech codec it runs.
#pragma once

#include <lmdshow/BaseClasses.h>

#include <memory>

#include "SpeechCodec.h"
#include "SpeechFilterInterfaces.h"

// CTransformFilter supplies the pins and the flow of samples into Transform; the other two bases
// are control interfaces that an application reaches through NonDelegatingQueryInterface, possibly
// from another thread.
class CSpeechCodecFilter : public CTransformFilter,
                           public ISpeechNoiseSuppression,
                           public ILevelHintWindow {
public:
    enum Role { kEncoder = 1, kDecoder = 2 };

    static CUnknown* CreateEncoder(LPUNKNOWN pUnk, HRESULT* phr);
    static CUnknown* CreateDecoder(LPUNKNOWN pUnk, HRESULT* phr);
    ~CSpeechCodecFilter() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override;
    HRESULT EndOfStream() override;
    HRESULT EndFlush() override;

    // ISpeechLevel
    STDMETHODIMP SetSilenceLevel(float level) override;
    STDMETHODIMP GetSilenceLevel(float* level) override;
    STDMETHODIMP GetLevel(float* level) override;
    // ISpeechFraming
    STDMETHODIMP GetFrameSize(int* samples) override;
    STDMETHODIMP SetFramesPerPacket(int frames) override;
    // ISpeechNoiseSuppression
    STDMETHODIMP SetNoiseSuppression(int level) override;
    // ILevelHintWindow
    STDMETHODIMP SetLevelWindow(HWND window, UINT message) override;
    STDMETHODIMP ClearLevelWindow() override;

private:
    // Private, so that objects come from CreateEncoder or CreateDecoder and have one of the two
    // roles.
    CSpeechCodecFilter(Role role, LPUNKNOWN pUnk);

    // Encode and Decode expect Transform to hold m_csReceive and to have checked the codec and the
    // pointers.
    HRESULT Encode(IMediaSample* pIn, const BYTE* in, LONG inBytes, IMediaSample* pOut, BYTE* out,
                   LONG outBytes);
    HRESULT Decode(IMediaSample* pIn, const BYTE* in, LONG inBytes, IMediaSample* pOut, BYTE* out,
                   LONG outBytes);
    void PostLevelHint(int step);

    const Role m_role;
    // Mean level in dB of the sample coded last; 0 after a silence packet.
    float m_level = 0.0f;
    // Plain stores, read by the streaming thread without a lock.
    volatile HWND m_hintWindow = nullptr;
    volatile UINT m_hintMessage = 0;
    // Null outside StartStreaming to StopStreaming, so each use needs a check under m_csReceive.
    std::unique_ptr<speech::SpeechCodec> m_codec;  // while streaming
    // Kept here, 0 to 3, because it must outlive the codec.
    int m_noiseSuppression = 2;
    // 0 for a continuous bitstream, otherwise the frames in each packet; never negative.
    int m_framesPerPacket = 0;
};
