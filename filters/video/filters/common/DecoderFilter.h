// The decoder filter of both bitstreams: coded frames in, RGB24 or RGB 5-6-5
// pictures out, with the statistics overlay and the picture and
// post-processing settings of the pages. The current and the older module
// differ only in the traits they construct it with.
#pragma once

#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>

#include <atomic>
#include <vector>

#include "codec/DecodeStatistics.h"
#include "codec/FrameCoder.h"

struct DecoderTraits {
    lmvideo::CodecConfig config;
    const CLSID* clsid;
    DWORD fourccUpper;  // "XK40" or "YQJ3"
    DWORD fourccLower;  // "xk40" or "yqj3"
    bool version4;      // the stream is bitstream version 4
    BYTE diffBlur;      // post-filter switch at construction
};

class CDecoderFilter : public CVideoTransformFilter,
                       public IDecoderPicture,
                       public ISpecifyPropertyPages,
                       public ICodecStatistics,
                       public IDecoderPostProcessing {
public:
    CDecoderFilter(LPCSTR name, LPUNKNOWN pUnk, const DecoderTraits& traits);
    ~CDecoderFilter() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Transform filter. Receive delivers a picture only when the sample
    // decoded into a new one: empty samples, delta frames before a key frame
    // and frames that fail (and the deltas after them up to the next key
    // frame) deliver nothing.
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT StopStreaming() override { return S_OK; }
    // Quality messages are swallowed: no frame is dropped for lateness.
    HRESULT AlterQuality(Quality) override { return S_OK; }
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;

    // IDecoderPicture
    STDMETHODIMP GetPostProcessingLevel(int* level) override;
    STDMETHODIMP SetPostProcessingLevel(int level) override;
    STDMETHODIMP ResetPostProcessingLevel() override;
    STDMETHODIMP SetReserved(int value) override;
    STDMETHODIMP SetBrightness(int value) override;
    STDMETHODIMP SetContrast(int value) override;
    STDMETHODIMP SetSaturation(int value) override;
    STDMETHODIMP GetReserved(int* value) override;
    STDMETHODIMP GetBrightness(int* value) override;
    STDMETHODIMP GetContrast(int* value) override;
    STDMETHODIMP GetSaturation(int* value) override;
    STDMETHODIMP SetAspectRatio(int x, int y) override;
    STDMETHODIMP GetAspectRatio(int* x, int* y) override;
    STDMETHODIMP GetAspectRatioEnabled(int* on) override;

    // IDecoderPostProcessing
    STDMETHODIMP GetPostProcessing(int* Resampling, BYTE* DiffBlur) override;
    STDMETHODIMP SetPostProcessing(int Resampling, BYTE DiffBlur) override;
    STDMETHODIMP SetOutputSize(int width, int height) override;
    STDMETHODIMP SetCodecMode(int mode) override;

    // ICodecStatistics
    STDMETHODIMP GetFrameRate(float* rate) override;
    STDMETHODIMP ResetStatistics() override;
    STDMETHODIMP RequestKeyIfZero(int, int) override { return S_OK; }

    // ISpecifyPropertyPages: the Properties and Help pages.
    STDMETHODIMP GetPages(CAUUID* pPages) override;

private:
    bool AcceptsFourcc(DWORD fourcc) const;
    // Copies the decoded picture into the output sample at the geometry of
    // the output type; S_FALSE when it does not fit.
    HRESULT WritePicture(IMediaSample* pOut);

    const DecoderTraits m_traits;
    CCritSec m_csDecoder;  // settings, statistics and the frame coder
    int m_width = 0;
    int m_height = 0;
    int m_kind = lmvideo::kPictureRgb24;
    CMediaType m_outputType;  // as agreed, or as downstream last changed it
    bool m_initialised = false;
    bool m_waitForKey = false;

    int m_level = 0;
    int m_defaultLevel = 0;
    int m_reserved = 10000000;
    int m_brightness = 0;
    int m_contrast = 0;
    int m_saturation = 0;
    int m_aspectX = 0;
    int m_aspectY = 0;
    int m_aspectEnabled = 0;
    int m_resampling = 0;
    BYTE m_diffBlur;
    std::atomic<int> m_codecMode{1};

    lmvideo::CFrameCoder m_coder;
    lmvideo::CDecodeStatistics m_statistics;
    std::vector<uint8_t> m_picture;  // the last decoded picture, rows padded to four bytes
};
