/*
 * Takes PCM at the rate it would play and drops it, while volume, balance and the byte count go
 * into one state that an exported function copies out. Run, Pause, Stop and the flush calls steer
 * two manual-reset events, running and release, and Receive waits on them on the streaming thread.
 * The filter's lock guards state changes and settings; the exported state has a lock of its own.
 * Receive holds neither lock while it waits, so Stop and BeginFlush can get in to wake it.
 */
#include "Speakers.h"

#include <lmtest/TestDevices.h>

namespace {

// What every instance was last told and has played, for the exported state.
CCritSec g_stateLock;
LmTestSpeakersState g_state{0, 0, 0};

// UNITS is one second in 100 ns steps (10,000,000), so the lead is 1,000,000 steps, or 100 ms.
constexpr REFERENCE_TIME kLead = UNITS / 10;

}  // namespace

extern "C" __declspec(dllexport) void __cdecl LmGetTestSpeakersState(LmTestSpeakersState* state) {
    CAutoLock lock(&g_stateLock);
    *state = g_state;
}

CTestSpeakers::CTestSpeakers(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter("Test speakers", pUnk, &m_lock, CLSID_LmTestSpeakers, phr) {
    m_release.Set();
    m_pin = new CSpeakersInputPin(this, phr);
}

CTestSpeakers::~CTestSpeakers() { delete m_pin; }

CUnknown* CTestSpeakers::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) { return new CTestSpeakers(pUnk, phr); }

HRESULT STDMETHODCALLTYPE CTestSpeakers::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IBasicAudio))
        return GetInterface(static_cast<IBasicAudio*>(this), ppv);
    if (IsEqualIID(riid, IID_IAMFilterMiscFlags))
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CTestSpeakers::GetPin(int n) { return n == 0 ? m_pin : nullptr; }

STDMETHODIMP CTestSpeakers::Stop() {
    CAutoLock lock(&m_lock);
    // With m_playing cleared first, a Receive goes to the events, and the set release event then
    // turns its sample away.
    m_playing = false;
    m_running.Reset();
    m_release.Set();
    return CBaseFilter::Stop();
}

STDMETHODIMP CTestSpeakers::Pause() {
    CAutoLock lock(&m_lock);
    m_playing = false;
    m_running.Reset();
    // During a flush the release event stays set, or a Receive could be held again before
    // EndFlush.
    if (!m_pin->IsFlushing())
        m_release.Reset();
    return CBaseFilter::Pause();
}

STDMETHODIMP CTestSpeakers::Run(REFERENCE_TIME tStart) {
    CAutoLock lock(&m_lock);
    HRESULT hr = CBaseFilter::Run(tStart);
    if (FAILED(hr))
        return hr;
    // The clock restarts before the running event lets a held sample go, so that sample is paced
    // from zero.
    m_pin->RestartClock();
    m_release.Reset();
    m_running.Set();
    m_playing = true;
    return hr;
}

STDMETHODIMP CTestSpeakers::put_Volume(long lVolume) {
    if (lVolume < -10000 || lVolume > 0)
        return E_INVALIDARG;
    {
        // This lock is dropped before the state lock is taken, so the two are not held together.
        CAutoLock lock(&m_lock);
        m_volume = lVolume;
    }
    CAutoLock lock(&g_stateLock);
    g_state.volume = lVolume;
    return S_OK;
}

STDMETHODIMP CTestSpeakers::get_Volume(long* plVolume) {
    if (!plVolume)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    *plVolume = m_volume;
    return S_OK;
}

STDMETHODIMP CTestSpeakers::put_Balance(long lBalance) {
    if (lBalance < -10000 || lBalance > 10000)
        return E_INVALIDARG;
    {
        CAutoLock lock(&m_lock);
        m_balance = lBalance;
    }
    CAutoLock lock(&g_stateLock);
    g_state.balance = lBalance;
    return S_OK;
}

STDMETHODIMP CTestSpeakers::get_Balance(long* plBalance) {
    if (!plBalance)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    *plBalance = m_balance;
    return S_OK;
}

STDMETHODIMP CTestSpeakers::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

CSpeakersInputPin::CSpeakersInputPin(CTestSpeakers* filter, HRESULT* phr)
    : CRenderedInputPin("Test speakers input", filter, &filter->m_lock, phr, L"Audio Input pin (rendered)"),
      m_pSpeakers(filter) {
    m_pacer.Start();
}

HRESULT CSpeakersInputPin::CheckMediaType(const CMediaType* pmt) {
    if (!IsEqualGUID(*pmt->Type(), MEDIATYPE_Audio) || !IsEqualGUID(*pmt->FormatType(), FORMAT_WaveFormatEx) ||
        pmt->FormatLength() < sizeof(PCMWAVEFORMAT) || !pmt->Format())
        return VFW_E_TYPE_NOT_ACCEPTED;
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(pmt->Format());
    bool pcm = wfx->wFormatTag == WAVE_FORMAT_PCM;
    // The sub-format may be read only if the block is long enough for the larger structure.
    if (wfx->wFormatTag == WAVE_FORMAT_EXTENSIBLE && pmt->FormatLength() >= sizeof(WAVEFORMATEXTENSIBLE))
        // The PCM sub-format has the value of the PCM media subtype.
        pcm = IsEqualGUID(reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(wfx)->SubFormat, MEDIASUBTYPE_PCM);
    WORD bits = wfx->wBitsPerSample;
    // The figures must agree: 16-bit stereo at 44100 Hz needs a block of 4 and 176400 bytes a
    // second. Receive divides by that last rate, so it must not be zero.
    bool shape = wfx->nChannels >= 1 && wfx->nChannels <= 8 && wfx->nSamplesPerSec >= 1000 &&
                 wfx->nSamplesPerSec <= 192000 && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
                 wfx->nBlockAlign == wfx->nChannels * bits / 8 &&
                 wfx->nAvgBytesPerSec == wfx->nSamplesPerSec * wfx->nBlockAlign;
    return pcm && shape ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

void CSpeakersInputPin::RestartClock() {
    m_pacer.Start();
    m_bytes = 0;
}

STDMETHODIMP CSpeakersInputPin::Receive(IMediaSample* pSample) {
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    // Held while paused; stopping or flushing lets it go unplayed. While
    // running no wait is needed (each is a server call under Wine).
    HANDLE wake[2] = {m_pSpeakers->m_running, m_pSpeakers->m_release};
    if (!m_pSpeakers->m_playing && WaitForMultipleObjects(2, wake, FALSE, INFINITE) != WAIT_OBJECT_0)
        return IsFlushing() ? S_FALSE : VFW_E_WRONG_STATE;

    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(m_mt.Format());
    LONG length = pSample->GetActualDataLength();
    // Taken as fast as it would play, a little ahead of time.
    REFERENCE_TIME due = m_bytes * UNITS / wfx->nAvgBytesPerSec - kLead;
    // A sample is due where it starts: after 8000 bytes at 8000 a second that is 1 s less the
    // lead, 900 ms. The first is due at -100 ms and passes at once.
    for (;;) {
        REFERENCE_TIME left = due - m_pacer.Elapsed();
        if (left <= 0)
            break;
        // Rounded up to whole milliseconds, so 1 unit left waits 1 ms instead of spinning on a
        // zero wait.
        DWORD ms = static_cast<DWORD>((left + 9999) / 10000);
        if (WaitForSingleObject(m_pSpeakers->m_release, ms) == WAIT_OBJECT_0)
            return IsFlushing() ? S_FALSE : VFW_E_WRONG_STATE;
    }
    m_bytes += length;
    CAutoLock lock(&g_stateLock);
    g_state.bytesPlayed += length;
    return S_OK;
}

STDMETHODIMP CSpeakersInputPin::BeginFlush() {
    CAutoLock lock(m_pLock);
    // The base class marks the pin as flushing before the event is set, so a woken Receive returns
    // S_FALSE and not an error.
    HRESULT hr = CRenderedInputPin::BeginFlush();
    m_pSpeakers->m_release.Set();
    return hr;
}

STDMETHODIMP CSpeakersInputPin::EndFlush() {
    CAutoLock lock(m_pLock);
    FILTER_STATE state = State_Stopped;
    // A stopped filter keeps the release event set. The clock restarts below before the base class
    // lets samples in again.
    m_pSpeakers->GetState(0, &state);
    if (state != State_Stopped)
        m_pSpeakers->m_release.Reset();
    RestartClock();
    return CRenderedInputPin::EndFlush();
}
