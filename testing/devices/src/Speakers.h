// The stand-in speakers: an audio renderer that plays nothing but takes PCM
// at its own pace (the bytes per second of its type, up to 100 ms ahead),
// holds samples while paused, answers IBasicAudio and counts as a renderer
// for the graph's completion.
#pragma once

#include <lmdshow/BaseClasses.h>

#include "Pacer.h"

#include <atomic>

class CSpeakersInputPin;

class CTestSpeakers : public CBaseFilter, public IBasicAudio, public IAMFilterMiscFlags {
    friend class CSpeakersInputPin;

public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
    ~CTestSpeakers() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME tStart) override;

    // IBasicAudio: volume -10000 .. 0, balance -10000 .. 10000, in hundredths of a decibel.
    STDMETHODIMP put_Volume(long lVolume) override;
    STDMETHODIMP get_Volume(long* plVolume) override;
    STDMETHODIMP put_Balance(long lBalance) override;
    STDMETHODIMP get_Balance(long* plBalance) override;
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    STDMETHODIMP_(ULONG) GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

private:
    CTestSpeakers(LPUNKNOWN pUnk, HRESULT* phr);

    CCritSec m_lock;
    CSpeakersInputPin* m_pin = nullptr;
    long m_volume = 0;
    long m_balance = 0;
    CAMEvent m_running{TRUE};  // set while running
    std::atomic<bool> m_playing{false};  // the same, read without a wait
    CAMEvent m_release{TRUE};  // set while stopped or flushing: held samples go
};

class CSpeakersInputPin : public CRenderedInputPin {
public:
    CSpeakersInputPin(CTestSpeakers* filter, HRESULT* phr);

    // PCM (plain or extensible) of 8 to 32 bits, 1 to 8 channels.
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    // Playing restarts its clock at every run.
    void RestartClock();

private:
    CTestSpeakers* m_pSpeakers;
    LivePacer m_pacer;
    LONGLONG m_bytes = 0;  // bytes played since the clock started
};
