/*
 * Runs the speech codec as a DirectShow transform filter, encoding PCM or decoding the bitstream
 * according to the role given at creation. Media types and the buffer size are settled first,
 * StartStreaming then makes the codec, Transform hands each sample to Encode or Decode, and
 * StopStreaming frees the codec. A frames-per-packet count of 0 selects a continuous bitstream
 * that may carry data from one sample to the next; a larger count makes each sample a packet of
 * its own. The codec, the level and the settings are shared with the control interfaces under
 * m_csReceive, while the hint window is read without a lock.
 */
#include "SpeechCodecFilter.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr LONG kFrameBytes = speech::kFrameSamples * 2;

// The WAVEFORMATEX fields of one side of the filter. MakeType offers all of them; CheckInputType
// demands all but bytesPerSecond.
struct WaveShape {
    WORD tag;
    WORD channels;
    DWORD rate;
    DWORD bytesPerSecond;
    WORD blockAlign;
    WORD bits;
};
constexpr WaveShape kPcm = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16};
// 2400 bit/s is 300 bytes per second. Frames differ in length and need not end on a byte, so the
// block is a single byte and the bits per sample are 0.
constexpr WaveShape kSpeech = {WAVE_FORMAT_ZPV_SPEECH, 1, 8000, 300, 1, 0};

// SetFormat copies wfx into a block owned by mt, so the local may go out of scope; it returns null
// when that block cannot be allocated.
HRESULT MakeType(const WaveShape& shape, const GUID& subtype, CMediaType* mt) {
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Audio);
    mt->SetSubtype(&subtype);
    mt->SetFormatType(&FORMAT_WaveFormatEx);
    mt->SetVariableSize();
    mt->SetTemporalCompression(FALSE);
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = shape.tag;
    wfx.nChannels = shape.channels;
    wfx.nSamplesPerSec = shape.rate;
    wfx.nAvgBytesPerSec = shape.bytesPerSecond;
    wfx.nBlockAlign = shape.blockAlign;
    wfx.wBitsPerSample = shape.bits;
    wfx.cbSize = 0;
    return mt->SetFormat(reinterpret_cast<const BYTE*>(&wfx), sizeof wfx) ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The object is returned without a reference, which the class factory adds. phr is written only
// when the allocation fails, so a result the caller stored there earlier survives success.
CUnknown* CSpeechCodecFilter::CreateEncoder(LPUNKNOWN pUnk, HRESULT* phr) {
    auto* filter = new (std::nothrow) CSpeechCodecFilter(kEncoder, pUnk);
    if (!filter && phr)
        *phr = E_OUTOFMEMORY;
    return filter;
}

CUnknown* CSpeechCodecFilter::CreateDecoder(LPUNKNOWN pUnk, HRESULT* phr) {
    auto* filter = new (std::nothrow) CSpeechCodecFilter(kDecoder, pUnk);
    if (!filter && phr)
        *phr = E_OUTOFMEMORY;
    return filter;
}

// The base class is built before m_role, so its name and class id are chosen from the parameter;
// m_role would still be unset at that point.
CSpeechCodecFilter::CSpeechCodecFilter(Role role, LPUNKNOWN pUnk)
    : CTransformFilter(role == kEncoder ? "KOVIR Speech Encoder" : "KOVIR Speech Decoder", pUnk,
                       role == kEncoder ? CLSID_ZPVAudioEncoder : CLSID_ZPVAudioDecoder),
      m_role(role) {}

CSpeechCodecFilter::~CSpeechCodecFilter() = default;

HRESULT STDMETHODCALLTYPE CSpeechCodecFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    // One pointer answers for three interface ids, which works only while ISpeechNoiseSuppression
    // extends the other two in a single chain. ILevelHintWindow is a separate base with its own
    // vtable and needs its own cast.
    if (IsEqualIID(riid, IID_ISpeechLevel) || IsEqualIID(riid, IID_ISpeechFraming) ||
        IsEqualIID(riid, IID_ISpeechNoiseSuppression))
        return GetInterface(static_cast<ISpeechNoiseSuppression*>(this), ppv);
    if (IsEqualIID(riid, IID_ILevelHintWindow))
        return GetInterface(static_cast<ILevelHintWindow*>(this), ppv);
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSpeechCodecFilter::CheckInputType(const CMediaType* mtIn) {
    // The length test admits the 16-byte PCMWAVEFORMAT, which ends before cbSize; the code below
    // must therefore not read cbSize.
    if (!mtIn || !IsEqualGUID(*mtIn->Type(), MEDIATYPE_Audio) ||
        !IsEqualGUID(*mtIn->FormatType(), FORMAT_WaveFormatEx) || !mtIn->Format() ||
        mtIn->FormatLength() < sizeof(PCMWAVEFORMAT))
        return E_INVALIDARG;
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mtIn->Format());
    const WaveShape& want = m_role == kEncoder ? kPcm : kSpeech;
    if (wfx->wFormatTag != want.tag || wfx->nChannels != want.channels || wfx->nSamplesPerSec != want.rate ||
        wfx->wBitsPerSample != want.bits || wfx->nBlockAlign != want.blockAlign)
        return E_INVALIDARG;
    return S_OK;
}

// The input alone decides: the output format follows from the role, and GetMediaType offers just
// one.
HRESULT CSpeechCodecFilter::CheckTransform(const CMediaType* mtIn, const CMediaType*) {
    return CheckInputType(mtIn);
}

HRESULT CSpeechCodecFilter::GetMediaType(int iPosition, CMediaType* pMediaType) {
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    if (!pMediaType)
        return E_POINTER;
    if (m_role == kEncoder)
        return MakeType(kSpeech, MEDIASUBTYPE_ZPVSpeech, pMediaType);
    return MakeType(kPcm, MEDIASUBTYPE_PCM, pMediaType);
}

HRESULT CSpeechCodecFilter::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) {
    if (!pAllocator || !pProp)
        return E_POINTER;
    if (!m_pInput || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    const long long inputSize = m_pInput->CurrentMediaType().GetSampleSize();
    // Worst cases in 64-bit arithmetic. Encoding needs at most 7 bytes a frame, with two frames
    // spare for carried samples and rounding. In decoding a byte can hold eight 1-bit silence
    // frames of 320 PCM bytes each, hence 2560, with two bytes spare. The floors, 1024 bytes and
    // 32000 bytes (two seconds of PCM), apply when the input type gives a small or zero sample
    // size.
    long long size = m_role == kEncoder ? std::max((inputSize / 2 / speech::kFrameSamples + 2) * speech::kMaxFrameBytes, 1024LL)
                                        : std::max((inputSize + 2) * 2560, 32000LL);
    // A decoder input of 1000000 bytes would ask for about 2.56 billion, more than the LONG in
    // cbBuffer holds.
    if (size > 0x7FFFFFFF)
        return E_INVALIDARG;
    pProp->cBuffers = 1;
    pProp->cbBuffer = static_cast<LONG>(size);
    pProp->cbAlign = m_role == kEncoder ? 1 : 2;
    pProp->cbPrefix = 0;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAllocator->SetProperties(pProp, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may succeed and still grant something else, so the granted values are compared
    // too; more or larger buffers are accepted.
    if (actual.cbBuffer < pProp->cbBuffer || actual.cBuffers < pProp->cBuffers || actual.cbAlign != pProp->cbAlign ||
        actual.cbPrefix != 0)
        return E_INVALIDARG;
    return S_OK;
}

// Locks are taken in the order filter, then receive, as in StopStreaming. SetNoiseSuppression
// enters m_csReceive a second time, which a critical section allows to the thread that owns it.
// Each start gets a new codec, so the stored noise-suppression level has to be applied again.
HRESULT CSpeechCodecFilter::StartStreaming() {
    CAutoLock filterLock(&m_csFilter);
    CAutoLock receiveLock(&m_csReceive);
    m_codec.reset(new (std::nothrow) speech::SpeechCodec());
    if (!m_codec)
        return E_OUTOFMEMORY;
    // The level log is never written: it stays off unless a log is set on the codec.
    SetNoiseSuppression(m_noiseSuppression);
    return S_OK;
}

HRESULT CSpeechCodecFilter::StopStreaming() {
    CAutoLock filterLock(&m_csFilter);
    CAutoLock receiveLock(&m_csReceive);
    m_codec.reset();
    return S_OK;
}

// The codec returns to its start state, so samples after the end of the stream do not continue
// from it. The inner scope gives back this hold on the lock before the base class passes the call
// downstream.
HRESULT CSpeechCodecFilter::EndOfStream() {
    {
        CAutoLock lock(&m_csReceive);
        if (!m_codec)
            return VFW_E_WRONG_STATE;
        m_codec->Reset();
    }
    return CTransformFilter::EndOfStream();
}

HRESULT CSpeechCodecFilter::EndFlush() {
    {
        CAutoLock lock(&m_csReceive);
        if (!m_codec)
            return VFW_E_WRONG_STATE;
        m_codec->Reset();
    }
    return CTransformFilter::EndFlush();
}

HRESULT CSpeechCodecFilter::Transform(IMediaSample* pIn, IMediaSample* pOut) {
    CAutoLock lock(&m_csReceive);
    if (!m_codec)
        return E_UNEXPECTED;
    if (!pIn || !pOut)
        return E_POINTER;
    const LONG inBytes = pIn->GetActualDataLength();
    const LONG outBytes = pOut->GetSize();
    BYTE* in = nullptr;
    BYTE* out = nullptr;
    HRESULT hr = pIn->GetPointer(&in);
    if (FAILED(hr))
        return hr;
    hr = pOut->GetPointer(&out);
    if (FAILED(hr))
        return hr;
    if (inBytes < 0 || outBytes < 0)
        return E_UNEXPECTED;
    // This must come before coding: samples or bits carried in the codec belong to the data before
    // the gap and would otherwise be joined to this sample.
    if (pIn->IsDiscontinuity() == S_OK)
        m_codec->Reset();
    return m_role == kEncoder ? Encode(pIn, in, inBytes, pOut, out, outBytes)
                              : Decode(pIn, in, inBytes, pOut, out, outBytes);
}

HRESULT CSpeechCodecFilter::Encode(IMediaSample* pIn, const BYTE* in, LONG inBytes, IMediaSample* pOut, BYTE* out,
                                   LONG outBytes) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(in);
    const int frames = m_framesPerPacket;
    int produced = 0;
    if (frames == 0) {
        // An empty input codes nothing: a count of 0 would flush the stream's partial byte.
        const int count = inBytes / 2;
        if (count > 0)
            produced = m_codec->EncodeStream(samples, count, out, outBytes);
    } else {
        // Three frames need 960 bytes. The product is formed in 64 bits because a large frame
        // count times 320 would overflow a LONG. A longer input is accepted, but only its first
        // frames are coded.
        if (inBytes < static_cast<long long>(frames) * kFrameBytes)
            return E_INVALIDARG;
        produced = m_codec->EncodePacket(samples, frames, out, outBytes);
    }
    if (produced < 0)
        return E_FAIL;
    // Taking the level also restarts its mean, so m_level covers just the frames coded from this
    // sample.
    m_level = m_codec->TakeEncoderLevel();

    bool sync = true;
    if (frames > 0) {
        PostLevelHint(speech::LevelHintStep(m_codec->TakePeakSpeechLevel()));
        // A packet of nothing but silence goes out with length 0 and without the sync flag. Decode
        // recognises it by that missing flag, so the two sides must change together.
        if (m_codec->AllSilent()) {
            produced = 0;
            sync = false;
        }
        // Coding only ever clears this flag, so it has to be raised again for the next packet to
        // be judged by itself.
        m_codec->SetAllSilent(true);
    }

    pOut->SetActualDataLength(produced);
    pOut->SetSyncPoint(sync);
    pOut->SetPreroll(pIn->IsPreroll() == S_OK);
    pOut->SetDiscontinuity(pIn->IsDiscontinuity() == S_OK);
    REFERENCE_TIME start = 0, stop = 0;
    HRESULT timed = pIn->GetTime(&start, &stop);
    if (FAILED(timed)) {
        start = stop = 0;
        pOut->SetTime(&start, &stop);
    } else {
        // VFW_S_NO_STOP_TIME is a success code, so FAILED does not catch it; the null pointer
        // keeps the meaningless stop value out of the output.
        pOut->SetTime(&start, timed == VFW_S_NO_STOP_TIME ? nullptr : &stop);
    }
    return S_OK;
}

HRESULT CSpeechCodecFilter::Decode(IMediaSample* pIn, const BYTE* in, LONG inBytes, IMediaSample* pOut, BYTE* out,
                                   LONG outBytes) {
    // Decoded samples carry no time stamps, whatever the input had.
    pOut->SetTime(nullptr, nullptr);
    pOut->SetSyncPoint(TRUE);
    if (pIn->IsSyncPoint() != S_OK) {
        // An encoder's packet of silence: nothing to decode.
        m_level = 0.0f;
        pOut->SetActualDataLength(0);
        pOut->SetPreroll(FALSE);
        pOut->SetDiscontinuity(TRUE);
        return S_OK;
    }

    auto* samples = reinterpret_cast<std::int16_t*>(out);
    const int capacity = outBytes / 2;
    bool discontinuity = pIn->IsDiscontinuity() == S_OK;
    int produced = 0;
    if (m_framesPerPacket == 0) {
        // An empty input (an encoder's sample that completed no byte) decodes nothing: to
        // the codec it would mean the end of the stream, dropping a frame in progress.
        if (inBytes > 0)
            produced = m_codec->DecodeStream(in, inBytes, samples, capacity);
        if (produced < 0) {
            // The input carried from earlier samples is at its limit: this sample is
            // dropped and what is carried is decoded as far as the output holds.
            produced = m_codec->DecodeStream(nullptr, 0, samples, capacity);
            // Audio is missing here, so the output is marked even when the input was not.
            discontinuity = true;
        }
    } else {
        // More frames than the output holds are refused, not written past its end.
        produced = m_codec->DecodePacket(in, inBytes, samples, capacity, m_framesPerPacket);
        // The smallest decoder buffer, 32000 bytes, holds 16000 samples or 100 frames; with it, a
        // setting of 101 frames per packet ends here.
        if (produced < 0)
            return E_INVALIDARG;
    }
    if (produced < 0)
        return E_FAIL;
    m_level = m_codec->TakeDecoderLevel();
    pOut->SetActualDataLength(produced * 2);
    pOut->SetPreroll(pIn->IsPreroll() == S_OK);
    pOut->SetDiscontinuity(discontinuity);
    return S_OK;
}

// The handle is copied once so that the null test and the post use the same window. Posting does
// not wait for the receiver, so the streaming thread is not held up. The step keeps its sign in
// lParam; a step of 0 sends nothing.
void CSpeechCodecFilter::PostLevelHint(int step) {
    HWND window = m_hintWindow;
    UINT message = m_hintMessage;
    if (step != 0 && window)
        PostMessageA(window, message, 0, static_cast<LPARAM>(step));
}

STDMETHODIMP CSpeechCodecFilter::SetSilenceLevel(float) {
    if (m_role == kDecoder)
        return E_NOTIMPL;
    CAutoLock lock(&m_csReceive);
    return m_codec ? S_OK : E_UNEXPECTED;
}

STDMETHODIMP CSpeechCodecFilter::GetSilenceLevel(float* level) {
    if (!level)
        return E_POINTER;
    if (m_role == kDecoder)
        return E_NOTIMPL;
    CAutoLock lock(&m_csReceive);
    if (!m_codec)
        return E_UNEXPECTED;
    *level = 0.0f;
    return S_OK;
}

STDMETHODIMP CSpeechCodecFilter::GetLevel(float* level) {
    if (!level)
        return E_POINTER;
    CAutoLock lock(&m_csReceive);
    if (!m_codec)
        return E_UNEXPECTED;
    *level = m_level;
    return S_OK;
}

STDMETHODIMP CSpeechCodecFilter::GetFrameSize(int* samples) {
    if (!samples)
        return E_POINTER;
    CAutoLock lock(&m_csReceive);
    *samples = speech::kFrameSamples;
    return S_OK;
}

// 0 selects the continuous bitstream. Transform holds the same lock, so a change made while
// streaming applies from the next sample. Encoder and decoder need the same count, since Decode
// takes it from this setting and not from the data.
STDMETHODIMP CSpeechCodecFilter::SetFramesPerPacket(int frames) {
    if (frames < 0)
        return E_UNEXPECTED;
    CAutoLock lock(&m_csReceive);
    m_framesPerPacket = frames;
    return S_OK;
}

// The level is stored even without a codec; S_FALSE then says that it waits for StartStreaming.
// With a codec it applies at once and clears the detector's level history.
STDMETHODIMP CSpeechCodecFilter::SetNoiseSuppression(int level) {
    if (level < 0 || level > 3)
        return E_INVALIDARG;
    CAutoLock lock(&m_csReceive);
    m_noiseSuppression = level;
    if (!m_codec)
        return S_FALSE;
    m_codec->SetNoiseSuppression(level);
    return S_OK;
}

// Takes no lock, so the caller does not wait for a Transform in progress.
STDMETHODIMP CSpeechCodecFilter::SetLevelWindow(HWND window, UINT message) {
    m_hintWindow = window;
    m_hintMessage = message;
    return S_OK;
}

STDMETHODIMP CSpeechCodecFilter::ClearLevelWindow() {
    m_hintWindow = nullptr;
    m_hintMessage = 0;
    return S_OK;
}
