// The stand-in camera: a live source with one RGB24 capture pin that paints
// moving bars and a travelling square at a steady frame rate. With WIN.INI
// [LmTestCamera] Plain=1 at its creation it is a plain capture-only camera:
// no IAMStreamConfig on its pin and no property pages; Width and Height
// there give its first format's size (160 x 120 without them).
#pragma once

#include <lmdshow/BaseClasses.h>

#include "CaptureCategory.h"
#include "Pacer.h"

class CTestCamera : public CLiveSource, public ISpecifyPropertyPages {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP GetPages(CAUUID* pPages) override;

    bool IsPlain() const { return m_plain; }

private:
    CTestCamera(LPUNKNOWN pUnk, HRESULT* phr);

    bool m_plain;
};

class CCameraStream : public CSourceStream, public IAMStreamConfig, public IKsPropertySet {
public:
    CCameraStream(CTestCamera* filter, HRESULT* phr);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return NonDelegatingAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return NonDelegatingRelease(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    using CSourceStream::GetMediaType;
    // The current format only; it is changed through IAMStreamConfig.
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT OnThreadCreate() override;
    HRESULT FillBuffer(IMediaSample* pSample) override;

    // IAMStreamConfig: RGB24 of 16x16 up to 1024x768, taken as given;
    // SetFormat while stopped.
    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** ppmt) override;
    STDMETHODIMP GetNumberOfCapabilities(int* piCount, int* piSize) override;
    STDMETHODIMP GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) override;

    LM_CAPTURE_PIN_PROPERTY_SET

private:
    CMediaType m_format;
    CTestCamera* m_pCamera;
    LivePacer m_pacer;
    LONGLONG m_frame = 0;
};

// An RGB24 video-info type of the given size and frame time.
CMediaType MakeCameraType(LONG width, LONG height, REFERENCE_TIME frameTime);
