// The stand-in microphone: a live source whose capture pin delivers a 440 Hz
// tone as PCM mono 8000 Hz (8-bit first, 16-bit second), with three mixer
// lines as input pins ("Line In", "Microphone", "Mic Boost") whose enable
// switches and mix levels set the tone's loudness.
#pragma once

#include <lmdshow/BaseClasses.h>

#include "CaptureCategory.h"
#include "Pacer.h"

class CMixerLinePin;

class CTestMicrophone : public CLiveSource {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
    ~CTestMicrophone() override;

    // Pin 0 is the capture pin, 1 to 3 the mixer lines.
    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // 0 .. 1: the loudest enabled line's mix level, capped at 1.
    double Loudness();

private:
    CTestMicrophone(LPUNKNOWN pUnk, HRESULT* phr);

    static constexpr int kLines = 3;
    CMixerLinePin* m_lines[kLines] = {};
};

class CMicrophoneStream : public CSourceStream, public IKsPropertySet, public IAMBufferNegotiation {
public:
    CMicrophoneStream(CTestMicrophone* filter, HRESULT* phr);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return NonDelegatingAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return NonDelegatingRelease(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    using CSourceStream::GetMediaType;
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    // 40 ms buffers, or what was suggested through IAMBufferNegotiation.
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT OnThreadCreate() override;
    HRESULT FillBuffer(IMediaSample* pSample) override;

    // IAMBufferNegotiation: suggestions before connection only.
    STDMETHODIMP SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* pprop) override;
    STDMETHODIMP GetAllocatorProperties(ALLOCATOR_PROPERTIES* pprop) override;

    LM_CAPTURE_PIN_PROPERTY_SET

private:
    ALLOCATOR_PROPERTIES WantedProperties();

    CTestMicrophone* m_pMicrophone;
    ALLOCATOR_PROPERTIES m_suggested{-1, -1, -1, -1};
    LivePacer m_pacer;
    LONGLONG m_position = 0;  // samples delivered since the thread started
    int m_toneStep = 0;  // where in the tone's period the next sample falls
};

// A mixer line of the microphone: an input pin that never connects.
class CMixerLinePin : public CBasePin, public IAMAudioInputMixer {
public:
    CMixerLinePin(CTestMicrophone* filter, CCritSec* lock, LPCWSTR name, BOOL enabled, HRESULT* phr);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return NonDelegatingAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return NonDelegatingRelease(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckMediaType(const CMediaType*) override { return VFW_E_TYPE_NOT_ACCEPTED; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

    STDMETHODIMP put_Enable(BOOL fEnable) override;
    STDMETHODIMP get_Enable(BOOL* pfEnable) override;
    STDMETHODIMP put_Mono(BOOL fMono) override;
    STDMETHODIMP get_Mono(BOOL* pfMono) override;
    STDMETHODIMP put_MixLevel(double Level) override;
    STDMETHODIMP get_MixLevel(double* pLevel) override;
    STDMETHODIMP put_Pan(double Pan) override;
    STDMETHODIMP get_Pan(double* pPan) override;
    STDMETHODIMP put_Loudness(BOOL fLoudness) override;
    STDMETHODIMP get_Loudness(BOOL* pfLoudness) override;
    STDMETHODIMP put_Treble(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Treble(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrebleRange(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Bass(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Bass(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_BassRange(double*) override { return E_NOTIMPL; }

    // This line's share of the tone's loudness; the capture thread asks for
    // it, so it takes a lock of its own, never the filter's.
    double Contribution();

private:
    CCritSec m_valuesLock;
    BOOL m_enabled;
    BOOL m_mono = TRUE;
    BOOL m_loudness = FALSE;
    double m_level = 1.0;
    double m_pan = 0.0;
};

// PCM mono 8000 Hz with the given sample width.
CMediaType MakeMicrophoneType(WORD bitsPerSample);
