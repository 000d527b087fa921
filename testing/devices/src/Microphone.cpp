/*
 * Generates a sine tone in real time and scales it by the settings of the mixer lines. The capture
 * thread resets its position and clock in OnThreadCreate, then each FillBuffer waits until the
 * buffer's last sample is due, asks the filter for the loudness and writes samples from a
 * one-period table. The connected media type decides the sample width and the default buffer size.
 * Mixer settings are shared between callers and the capture thread under a lock in each line,
 * while buffer suggestions are guarded by the filter's state lock.
 */
#include "Microphone.h"

#include <lmtest/TestDevices.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr DWORD kRate = 8000;
constexpr double kToneHz = 440.0;
constexpr double kTwoPi = 6.283185307179586;
constexpr LONG kBufferMs = 40;
// The tone repeats after 200 samples (11 of its periods): a table of them
// spares a sine per sample.
constexpr int kTonePeriod = 200;
// 200 * 440 = 88000 = 11 * 8000, so wrapping from the last entry to the first leaves no jump in
// the wave. The 440 here repeats kToneHz and has to change with it.
static_assert(kTonePeriod * 440 % kRate == 0, "the tone's period is a whole number of samples");

// The table is built on the first call; the language makes this initialization happen once even
// with several threads.
const std::array<double, kTonePeriod>& ToneTable() {
    static const std::array<double, kTonePeriod> table = [] {
        std::array<double, kTonePeriod> t{};
        for (int i = 0; i < kTonePeriod; ++i)
            t[i] = std::sin(kTwoPi * kToneHz * i / kRate);
        return t;
    }();
    return table;
}

// Gives null unless the block holds at least a PCMWAVEFORMAT. That structure ends before cbSize,
// so callers must not read cbSize through the result.
const WAVEFORMATEX* WaveFormat(const AM_MEDIA_TYPE& mt) {
    if (!IsEqualGUID(mt.formattype, FORMAT_WaveFormatEx) || mt.cbFormat < sizeof(PCMWAVEFORMAT) || !mt.pbFormat)
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
}

}  // namespace

CMediaType MakeMicrophoneType(WORD bitsPerSample) {
    CMediaType mt(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = 1;
    wfx.nSamplesPerSec = kRate;
    wfx.wBitsPerSample = bitsPerSample;
    wfx.nBlockAlign = static_cast<WORD>(bitsPerSample / 8);
    wfx.nAvgBytesPerSec = kRate * wfx.nBlockAlign;
    wfx.cbSize = 0;
    if (!mt.SetFormat(reinterpret_cast<const BYTE*>(&wfx), sizeof wfx))
        throw std::bad_alloc();
    mt.SetSampleSize(wfx.nBlockAlign);
    mt.SetTemporalCompression(FALSE);
    return mt;
}

CTestMicrophone::CTestMicrophone(LPUNKNOWN pUnk, HRESULT* phr)
    : CLiveSource("Test microphone", pUnk, CLSID_LmTestMicrophone, phr) {
    // The stream isn't kept here, because the CSourceStream constructor adds it to the filter's
    // own pins, which CSource counts and deletes.
    new CMicrophoneStream(this, phr);
    // Only the second line starts enabled; at its default level of 1.0 the tone begins at full
    // loudness.
    m_lines[0] = new CMixerLinePin(this, pStateLock(), L"Line In", FALSE, phr);
    m_lines[1] = new CMixerLinePin(this, pStateLock(), L"Microphone", TRUE, phr);
    m_lines[2] = new CMixerLinePin(this, pStateLock(), L"Mic Boost", FALSE, phr);
}

CTestMicrophone::~CTestMicrophone() {
    // The capture thread asks the lines for the loudness: it ends first.
    CSource::Stop();
    // CSource knows nothing of the lines, so they are deleted here.
    for (CMixerLinePin* line : m_lines)
        delete line;
}

CUnknown* CTestMicrophone::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) { return new CTestMicrophone(pUnk, phr); }

int CTestMicrophone::GetPinCount() { return CSource::GetPinCount() + kLines; }

// The lines follow the streams: with one stream, n = 2 becomes 1, the second line, and n = 4
// becomes 3, which gives null.
CBasePin* CTestMicrophone::GetPin(int n) {
    int streams = CSource::GetPinCount();
    if (n < streams)
        return CSource::GetPin(n);
    n -= streams;
    return n < kLines ? m_lines[n] : nullptr;
}

// Takes the maximum, not the sum: enabled lines at 0.3 and 0.8 give 0.8. The cap keeps a level
// above 1 from driving the samples out of range.
double CTestMicrophone::Loudness() {
    double loudness = 0.0;
    for (CMixerLinePin* line : m_lines)
        loudness = std::max(loudness, line->Contribution());
    return std::min(loudness, 1.0);
}

CMicrophoneStream::CMicrophoneStream(CTestMicrophone* filter, HRESULT* phr)
    : CSourceStream("Test microphone capture", phr, filter, L"Capture"), m_pMicrophone(filter) {
    // Makes a connection try this pin's types before the other pin's, so 8-bit is offered first.
    m_bTryMyTypesFirst = TRUE;
}

HRESULT STDMETHODCALLTYPE CMicrophoneStream::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IKsPropertySet))
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    if (IsEqualIID(riid, IID_IAMBufferNegotiation))
        return GetInterface(static_cast<IAMBufferNegotiation*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CMicrophoneStream::GetMediaType(int iPosition, CMediaType* pmt) {
    if (iPosition < 0)
        return E_INVALIDARG;
    // This is a success code that ends the enumeration; a negative position is an error instead.
    if (iPosition > 1)
        return VFW_S_NO_MORE_ITEMS;
    return pmt->Set(MakeMicrophoneType(iPosition == 0 ? 8 : 16));
}

HRESULT CMicrophoneStream::CheckMediaType(const CMediaType* pmt) {
    const WAVEFORMATEX* wfx = WaveFormat(*pmt);
    if (!wfx || !IsEqualGUID(*pmt->Type(), MEDIATYPE_Audio) || !IsEqualGUID(*pmt->Subtype(), MEDIASUBTYPE_PCM))
        return VFW_E_TYPE_NOT_ACCEPTED;
    bool bits = wfx->wBitsPerSample == 8 || wfx->wBitsPerSample == 16;
    // The derived fields must agree with the sample width: 16 bits need a block of 2 bytes and
    // 16000 bytes per second. Later code divides by nBlockAlign and relies on this.
    if (wfx->wFormatTag != WAVE_FORMAT_PCM || wfx->nChannels != 1 || wfx->nSamplesPerSec != kRate || !bits ||
        wfx->nBlockAlign != wfx->wBitsPerSample / 8 || wfx->nAvgBytesPerSec != kRate * wfx->nBlockAlign)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CMicrophoneStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
    const WAVEFORMATEX* wfx = WaveFormat(m_mt);
    if (!wfx)
        return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES want = WantedProperties();
    // Whole samples only.
    want.cbBuffer -= want.cbBuffer % wfx->nBlockAlign;
    // A suggested size below one sample, such as 1 byte for 16-bit sound, has been rounded down to
    // 0 and becomes one sample.
    if (want.cbBuffer <= 0)
        want.cbBuffer = wfx->nBlockAlign;
    *pRequest = want;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pRequest, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator can succeed and still grant less than was asked.
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

STDMETHODIMP CMicrophoneStream::SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* pprop) {
    if (!pprop)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    if (IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    // Taken without checks: WantedProperties skips the fields that hold no usable value.
    m_suggested = *pprop;
    return S_OK;
}

STDMETHODIMP CMicrophoneStream::GetAllocatorProperties(ALLOCATOR_PROPERTIES* pprop) {
    if (!pprop)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    // Once connected, the answer is what the allocator really uses, not what was wished for.
    if (IsConnected() && m_pAllocator)
        return m_pAllocator->GetProperties(pprop);
    *pprop = WantedProperties();
    return S_OK;
}

ALLOCATOR_PROPERTIES CMicrophoneStream::WantedProperties() {
    // The suggestion over the defaults: 4 buffers of 40 ms of the current
    // (or, unconnected, the first) type.
    const WAVEFORMATEX* wfx = WaveFormat(m_mt);
    // Without a wave format the 8-bit rate applies, one byte per sample: 8000 * 40 / 1000 = 320
    // bytes. The 16-bit type gives 640.
    DWORD bytesPerSecond = wfx ? wfx->nAvgBytesPerSec : kRate;
    ALLOCATOR_PROPERTIES props{4, static_cast<long>(bytesPerSecond * kBufferMs / 1000), 1, 0};
    if (m_suggested.cBuffers > 0)
        props.cBuffers = m_suggested.cBuffers;
    if (m_suggested.cbBuffer > 0)
        props.cbBuffer = m_suggested.cbBuffer;
    if (m_suggested.cbAlign > 0)
        props.cbAlign = m_suggested.cbAlign;
    // A prefix of 0 is a real request, so only a negative value means no preference here.
    if (m_suggested.cbPrefix >= 0)
        props.cbPrefix = m_suggested.cbPrefix;
    return props;
}

// Position and clock must restart together, since FillBuffer compares them to see how late it is.
HRESULT CMicrophoneStream::OnThreadCreate() {
    m_position = 0;
    m_toneStep = 0;
    m_pacer.Start();
    return S_OK;
}

HRESULT CMicrophoneStream::FillBuffer(IMediaSample* pSample) {
    const WAVEFORMATEX* wfx = WaveFormat(m_mt);
    if (!wfx)
        return E_UNEXPECTED;
    LONG samples = pSample->GetSize() / wfx->nBlockAlign;
    // After a long stall (a paused renderer) pick up the present.
    REFERENCE_TIME now = m_pacer.Elapsed();
    REFERENCE_TIME due = m_position * UNITS / kRate;
    // More than half a second behind, the missed samples are skipped: at 2 s the position becomes
    // 16000. m_toneStep stays as it is, so the wave goes on without a jump.
    if (now > due + UNITS / 2)
        m_position = now * kRate / UNITS;
    // The buffer is full once its last sample has been "recorded".
    m_pacer.WaitUntil((m_position + samples) * UNITS / kRate, *this);

    BYTE* data = nullptr;
    HRESULT hr = pSample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    // Read once per buffer, so a mixer change is heard from the next buffer on. Full loudness uses
    // half of the sample range.
    double amplitude = 0.5 * m_pMicrophone->Loudness();
    const std::array<double, kTonePeriod>& tone = ToneTable();
    for (LONG i = 0; i < samples; ++i) {
        double value = amplitude * tone[m_toneStep];
        m_toneStep = (m_toneStep + 1) % kTonePeriod;
        if (wfx->wBitsPerSample == 8) {
            // 8-bit PCM is unsigned with silence at 128; at full loudness the values stay within
            // 64 to 192.
            data[i] = static_cast<BYTE>(128 + std::lround(value * 127.0));
        } else {
            // 16-bit PCM is signed, with silence at 0, and is stored low byte first.
            auto s = static_cast<SHORT>(std::lround(value * 32767.0));
            data[2 * i] = static_cast<BYTE>(s & 0xFF);
            data[2 * i + 1] = static_cast<BYTE>((s >> 8) & 0xFF);
        }
    }
    pSample->SetActualDataLength(samples * wfx->nBlockAlign);
    // 320 samples last 400000 units of 100 ns, or 40 ms. The start time comes from the filter's
    // stream time, not from m_position.
    StampLiveSample(m_pFilter, pSample, samples * UNITS / kRate);
    pSample->SetSyncPoint(TRUE);
    pSample->SetDiscontinuity(m_position == 0);
    m_position += samples;
    return S_OK;
}

CMixerLinePin::CMixerLinePin(CTestMicrophone* filter, CCritSec* lock, LPCWSTR name, BOOL enabled, HRESULT* phr)
    : CBasePin("Test microphone line", filter, lock, phr, name, PINDIR_INPUT), m_enabled(enabled) {}

HRESULT STDMETHODCALLTYPE CMixerLinePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IAMAudioInputMixer))
        return GetInterface(static_cast<IAMAudioInputMixer*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CMixerLinePin::put_Enable(BOOL fEnable) {
    CAutoLock lock(&m_valuesLock);
    m_enabled = fEnable;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::get_Enable(BOOL* pfEnable) {
    if (!pfEnable)
        return E_POINTER;
    CAutoLock lock(&m_valuesLock);
    *pfEnable = m_enabled;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::put_Mono(BOOL fMono) {
    CAutoLock lock(&m_valuesLock);
    m_mono = fMono;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::get_Mono(BOOL* pfMono) {
    if (!pfMono)
        return E_POINTER;
    CAutoLock lock(&m_valuesLock);
    *pfMono = m_mono;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::put_MixLevel(double Level) {
    // AMF_AUTOMATICGAIN (-1) or any level from silence up.
    if (Level < 0.0 && Level != AMF_AUTOMATICGAIN)
        return E_INVALIDARG;
    CAutoLock lock(&m_valuesLock);
    // A level above 1 is kept and read back unchanged; the cap is applied in
    // CTestMicrophone::Loudness.
    m_level = Level;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::get_MixLevel(double* pLevel) {
    if (!pLevel)
        return E_POINTER;
    CAutoLock lock(&m_valuesLock);
    *pLevel = m_level;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::put_Pan(double Pan) {
    if (Pan < -1.0 || Pan > 1.0)
        return E_INVALIDARG;
    CAutoLock lock(&m_valuesLock);
    m_pan = Pan;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::get_Pan(double* pPan) {
    if (!pPan)
        return E_POINTER;
    CAutoLock lock(&m_valuesLock);
    *pPan = m_pan;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::put_Loudness(BOOL fLoudness) {
    CAutoLock lock(&m_valuesLock);
    m_loudness = fLoudness;
    return S_OK;
}

STDMETHODIMP CMixerLinePin::get_Loudness(BOOL* pfLoudness) {
    if (!pfLoudness)
        return E_POINTER;
    CAutoLock lock(&m_valuesLock);
    *pfLoudness = m_loudness;
    return S_OK;
}

double CMixerLinePin::Contribution() {
    CAutoLock lock(&m_valuesLock);
    if (!m_enabled)
        return 0.0;
    // Automatic gain is stored as -1, which would lose against every other line, so it counts as
    // full level.
    return m_level == AMF_AUTOMATICGAIN ? 1.0 : m_level;
}
