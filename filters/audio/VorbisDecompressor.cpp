/*
 * DirectShow transform that decodes framed Vorbis packets to 8-bit or 16-bit PCM. The input media
 * type carries the stream headers; setting it configures the decoder, which in turn fixes the
 * channels and rate offered on the output. While streaming, Receive decodes each packet and leaves
 * the frames in the decoder until a packet with a granule position allows them to be timed and
 * delivered. Breaking the input connection clears the decoder, so the headers must be set again.
 */
#include "VorbisDecompressor.h"

#include "QNaudio.h"
#include "VorbisMediaType.h"
#include "VorbisSampleHeader.h"

#include <algorithm>
#include <exception>

namespace {

constexpr long kBuffers = 4;
constexpr long kBufferSize = 65536;

}  // namespace

VorbisDecompressor::VorbisDecompressor(LPUNKNOWN pUnk)
    : CTransformFilter("HXR C Decompressor", pUnk, CLSID_VorbisDecompressor) {}

CUnknown* VorbisDecompressor::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    auto* filter = new (std::nothrow) VorbisDecompressor(pUnk);
    if (!filter && phr)
        *phr = E_OUTOFMEMORY;
    return filter;
}

CBasePin* VorbisDecompressor::GetPin(int n)
{
    // Both pins are made on the first request and stored only when both succeeded; otherwise both
    // are deleted and a later call tries again.
    if (!m_pInput) {
        HRESULT hr = S_OK;
        auto* input = new CTransformInputPin("Decompressor Input Pin", this, &hr, L"Input");
        auto* output = new CTransformOutputPin("Decompressor Output Pin", this, &hr, L"PCM Output");
        if (FAILED(hr)) {
            delete input;
            delete output;
            return nullptr;
        }
        m_pInput = input;
        m_pOutput = output;
    }
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

HRESULT VorbisDecompressor::CheckInputType(const CMediaType* mtIn)
{
    if (!mtIn)
        return E_POINTER;
    // Looks at the type alone. The headers inside it are first read by the decoder in
    // SetMediaType, which can still refuse them.
    if (!IsVorbisType(mtIn) || !IsEqualGUID(mtIn->subtype, MEDIASUBTYPE_LmVorbis))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT VorbisDecompressor::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut)
{
    if (!mtIn || !mtOut)
        return E_POINTER;
    auto in = ReadVorbisType(mtIn);
    if (!in)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // 18 bytes is a full WAVEFORMATEX with its extra-size field.
    if (!IsEqualGUID(mtOut->majortype, MEDIATYPE_Audio) || !IsEqualGUID(mtOut->subtype, MEDIASUBTYPE_PCM) ||
        !IsEqualGUID(mtOut->formattype, FORMAT_WaveFormatEx) || !mtOut->pbFormat || mtOut->cbFormat < 18)
        return VFW_E_TYPE_NOT_ACCEPTED;
    auto out = ReadWaveFormat(mtOut->pbFormat, mtOut->cbFormat);
    if (!out)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // A tag other than plain PCM passes only as the 40-byte extensible form with the PCM
    // subformat.
    if (out->tag != kWaveFormatPcm && (mtOut->cbFormat < 40 || !out->extensible || !(out->subFormat == kPcmSubFormat)))
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (out->channels != in->Channels() || out->samplesPerSec != in->Rate())
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT VorbisDecompressor::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp)
{
    if (!pAllocator || !pProp)
        return E_POINTER;
    // Replaces whatever was proposed, and the check below rejects an allocator that grants less.
    pProp->cBuffers = kBuffers;
    pProp->cbBuffer = kBufferSize;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAllocator->SetProperties(pProp, &actual);
    if (FAILED(hr))
        return hr;
    if (actual.cBuffers < kBuffers || actual.cbBuffer < kBufferSize)
        return E_INVALIDARG;
    return S_OK;
}

HRESULT VorbisDecompressor::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (!m_pInput || !m_pInput->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    if (iPosition < 0)
        return E_INVALIDARG;
    // Known only from the headers, hence the connected input. The 16-bit types come first, each
    // depth in extensible form before the plain one.
    auto channels = uint16_t(m_decoder.Channels());
    auto rate = uint32_t(m_decoder.Rate());
    switch (iPosition) {
    case 0:
        return BuildPcmTypeExtensible(pMediaType, channels, rate, 16, 0);
    case 1:
        return BuildPcmType(pMediaType, channels, rate, 16);
    case 2:
        return BuildPcmTypeExtensible(pMediaType, channels, rate, 8, 0);
    case 3:
        return BuildPcmType(pMediaType, channels, rate, 8);
    default:
        return VFW_S_NO_MORE_ITEMS;
    }
}

HRESULT VorbisDecompressor::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt)
{
    if (direction == PINDIR_INPUT) {
        auto view = ReadVorbisType(pmt);
        if (!view)
            return VFW_E_TYPE_NOT_ACCEPTED;
        try {
            // The decoder is changed under the receive lock here and in BreakConnect.
            CAutoLock lock(&m_csReceive);
            m_decoder.SetHeaders(*view);
        } catch (const std::exception&) {
            return E_FAIL;
        }
        // New headers can change the channels or rate, so an existing output connection has to be
        // negotiated again.
        if (m_pOutput && m_pOutput->IsConnected())
            ReconnectPin(m_pOutput, nullptr);
        return S_OK;
    }
    if (direction != PINDIR_OUTPUT || !m_pInput || !m_pInput->IsConnected())
        return E_FAIL;
    auto format = ReadPcmType(pmt);
    if (!format || format->channels != m_decoder.Channels() || format->samplesPerSec != uint32_t(m_decoder.Rate()) ||
        (format->bitsPerSample != 8 && format->bitsPerSample != 16))
        return E_FAIL;
    // Receive converts to this depth and sizes its output by it.
    m_bitsPerSample = BYTE(format->bitsPerSample);
    return S_OK;
}

HRESULT VorbisDecompressor::BreakConnect(PIN_DIRECTION dir)
{
    if (dir == PINDIR_INPUT) {
        CAutoLock lock(&m_csReceive);
        m_decoder.Clear();
    }
    return S_OK;
}

HRESULT VorbisDecompressor::StartStreaming()
{
    try {
        m_decoder.Start();
    } catch (const std::exception&) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT VorbisDecompressor::StopStreaming()
{
    m_decoder.Stop();
    return S_OK;
}

// Unusable input is answered with S_OK, so one bad sample does not stop the upstream filter.
HRESULT VorbisDecompressor::Receive(IMediaSample* pSample)
{
    BYTE* data = nullptr;
    if (!pSample || FAILED(pSample->GetPointer(&data)) || !data)
        return S_OK;
    long length = pSample->GetActualDataLength();
    if (length <= 0)
        return S_OK;
    auto packet = VorbisSampleHeader::Parse(data, std::size_t(length));
    if (!packet || !m_decoder.IsStreaming())
        return S_OK;
    // A packet that libvorbis refuses is dropped; the stream goes on.
    if (!m_decoder.Decode(*packet))
        return S_OK;
    // Without a position the decoded frames cannot be timed yet; they stay pending and go out with
    // a later packet that has one.
    if (packet->granulepos < 0)
        return S_OK;

    const auto granule = uint64_t(packet->granulepos);
    const auto channels = unsigned(m_decoder.Channels());
    const auto rate = uint64_t(m_decoder.Rate());
    const unsigned bits = m_bitsPerSample;
    if (channels == 0 || rate == 0)
        return S_OK;
    // One output buffer per pass until nothing is pending. This relies on Take lowering the
    // pending count, from which the next start is worked out.
    for (;;) {
        std::size_t pending = m_decoder.Pending();
        if (pending == 0)
            return S_OK;
        // A granule position before the frames it ends cannot be timed: the
        // packet is damaged and its frames go with the next packet.
        if (granule < pending)
            return S_OK;
        // The position marks the end of the pending frames. With position 1000 and 600 pending,
        // the first is frame 400; once 400 are taken, the next pass starts at 800.
        uint64_t first = granule - pending;

        IMediaSample* out = nullptr;
        if (FAILED(m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0)))
            return S_OK;
        struct Releaser {
            IMediaSample* sample;
            ~Releaser() { sample->Release(); }
        } releaser{out};
        long size = out->GetSize();
        // The frames that fit: 65536 bytes of 16-bit mono hold 32768. A count of zero returns
        // below, as the loop would otherwise make no progress.
        std::size_t count = size > 0 ? std::min<std::size_t>(pending, std::size_t(size) / channels * 8 / bits) : 0;
        BYTE* outData = nullptr;
        if (count == 0 || FAILED(out->GetPointer(&outData)) || !outData)
            return S_OK;
        m_decoder.Take(count, bits, outData);

        HRESULT hr = out->SetActualDataLength(long(bits * channels * count / 8));
        if (SUCCEEDED(hr))
            hr = out->SetSyncPoint(TRUE);
        if (FAILED(hr))
            return hr;
        // Both times come from absolute frame numbers, so rounding does not build up and each
        // buffer starts where the last one ended. At 8000 Hz, frame 400 is 500,000 units, or 50
        // ms.
        REFERENCE_TIME start = REFERENCE_TIME(first * uint64_t(UNITS) / rate);
        REFERENCE_TIME end = REFERENCE_TIME((first + count) * uint64_t(UNITS) / rate);
        out->SetTime(&start, &end);
        out->SetMediaTime(nullptr, nullptr);
        out->SetDiscontinuity(FALSE);
        hr = m_pOutput->Deliver(out);
        // VFW_E_WRONG_STATE lets the loop go on emptying the decoder; another failure ends the
        // call and leaves the remaining frames pending.
        if (FAILED(hr) && hr != VFW_E_WRONG_STATE)
            return S_OK;
    }
}
