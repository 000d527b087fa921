// The compressor filter of both bitstreams: RGB24 frames in, one coded frame
// per output sample, paced to a target frame rate, with the settings kept in
// WIN.INI [RORovadado]. The current and the older module differ only in the
// traits they construct it with.
#pragma once

#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>

#include <atomic>

#include "codec/FrameCoder.h"
#include "codec/RateGate.h"

struct CompressorTraits {
    lmvideo::CodecConfig config;
    const CLSID* clsid;
    const CLSID* pageClsid;
    // The current compressor offers "XK40" and "YQJ3"; the older one "YQJ3" only.
    bool twoVersions;
    DWORD refreshMode1;          // milliseconds between forced key frames in mode 1
    bool exactInputSize;         // samples of any other length are not coded
    const wchar_t* name;         // IAMVideoCompression::GetInfo
};

// Values of WIN.INI [RORovadado].
struct CompressorSettings {
    int keySize = 450;
    int diffSize = 250;
    int channel = 5000;
    int block = 8;
    BYTE vector = 16;
    float frameRate = 2.0f;
    float maxFrameRate = 25.0f;
    int rateControl = 1;
    int sad = 21;
    int fluctuation = 7;
    BYTE kps = 1;

    // Read with the defaults and limits of the section.
    static CompressorSettings FromProfile();
    void WriteProfile() const;
};

class CCompressorFilter : public CVideoTransformFilter,
                          public IAMVideoCompression,
                          public IAMStreamConfig,
                          public ICompressorSettings,
                          public ICodecStatistics,
                          public ICompressorOption,
                          public ISpecifyPropertyPages {
public:
    CCompressorFilter(LPCSTR name, LPUNKNOWN pUnk, const CompressorTraits& traits);
    ~CCompressorFilter() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Transform filter
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override { return S_OK; }
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
    HRESULT BreakConnect(PIN_DIRECTION) override { return S_OK; }
    HRESULT CompleteConnect(PIN_DIRECTION, IPin*) override { return S_OK; }

    // IAMVideoCompression: GetInfo only.
    STDMETHODIMP put_KeyFrameRate(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_KeyFrameRate(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_PFramesPerKeyFrame(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_PFramesPerKeyFrame(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Quality(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Quality(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_WindowSize(DWORDLONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_WindowSize(DWORDLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetInfo(LPWSTR version, int* versionSize, LPWSTR description, int* descriptionSize,
                         LONG* keyFrameRate, LONG* pFramesPerKey, double* quality, LONG* capabilities) override;
    STDMETHODIMP OverrideKeyFrame(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP OverrideFrameSize(LONG, LONG) override { return E_NOTIMPL; }

    // IAMStreamConfig
    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** ppmt) override;
    STDMETHODIMP GetNumberOfCapabilities(int* piCount, int* piSize) override;
    STDMETHODIMP GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) override;

    // ICompressorSettings
    STDMETHODIMP GetSettings(int* KeySize, int* DiffSize, int* Channel, int* Block, BYTE* Vector, float* FrameRate,
                             float* MaxFrameRate, int* RateControl, int* SAD, int* Fluctuation, BYTE* KPS) override;
    STDMETHODIMP SetSettings(int KeySize, int DiffSize, int Channel, int Block, BYTE Vector, float FrameRate,
                             float MaxFrameRate, int RateControl, int SAD, int Fluctuation, BYTE KPS) override;
    STDMETHODIMP RequestKeyFrame() override;
    STDMETHODIMP SetCodecMode(int mode) override;

    // ICodecStatistics
    STDMETHODIMP GetFrameRate(float* rate) override;
    STDMETHODIMP ResetStatistics() override;
    STDMETHODIMP RequestKeyIfZero(int code, int unused) override;

    // ICompressorOption
    STDMETHODIMP SetModeByte(BOOL on) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pPages) override;

private:
    DWORD OutputFourcc() const;
    // The output type of the given version for a picture of this header.
    HRESULT MakeOutputType(const BITMAPINFOHEADER& input, int version, CMediaType* pmt) const;
    void ClearStatistics();
    HRESULT EmptySample(IMediaSample* pOut, bool preroll);
    HRESULT TransformLocked(IMediaSample* pIn, IMediaSample* pOut);

    const CompressorTraits m_traits;
    CCritSec m_csSettings;  // settings, statistics and the frame coder
    CompressorSettings m_settings;
    LONG m_width = 0;
    LONG m_height = 0;
    LONG m_inputHeight = 0;  // signed, as the input type gives it
    int m_version = 3;
    std::atomic<int> m_codecMode{1};
    std::atomic<bool> m_modeByte{false};

    DWORD m_lastRefresh;
    lmvideo::CRateGate m_gate;
    bool m_keyPending = true;
    LONG m_lockedFrameSize = 0;

    DWORD m_windowStart = 0;
    WORD m_windowFrames = 0;
    float m_achievedRate = 0.0f;

    lmvideo::CFrameCoder m_coder;
};
