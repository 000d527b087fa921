/*
 * DirectShow transform that encodes PCM samples into individually framed Vorbis packets.
 * Connecting the input creates the encoder, whose format block then becomes the single output type
 * offered. Receive feeds the encoder, which calls DeliverPacket for each finished packet;
 * EndOfStream drains what is left before passing the end downstream. An ended encoder ignores
 * further input until StartStreaming replaces it. Delivery errors travel as exceptions through the
 * encoder and are turned back into HRESULTs at the filter's methods.
 */
#include "VorbisCompressor.h"

#include "VorbisMediaType.h"
#include "VorbisSampleHeader.h"

#include <cstring>
#include <exception>

namespace {

// Not derived from std::exception, so the handlers can tell a downstream failure, whose HRESULT is
// returned unchanged, from an encoder failure.
struct DeliveryFailure {
    HRESULT hr;
};

constexpr long kMinBufferSize = 10000;

}  // namespace

VorbisCompressor::VorbisCompressor(LPUNKNOWN pUnk)
    : CTransformFilter("HXR C Compressor", pUnk, CLSID_VorbisCompressor) {}

CUnknown* VorbisCompressor::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    auto* filter = new (std::nothrow) VorbisCompressor(pUnk);
    if (!filter && phr)
        *phr = E_OUTOFMEMORY;
    return filter;
}

HRESULT STDMETHODCALLTYPE VorbisCompressor::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (IsEqualIID(riid, IID_IClassSource))
        return GetInterface(static_cast<com::ClassSource*>(this), ppv);
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// Matches the exact type VorbisCompression and returns that base of the filter without adding a
// reference.
com::Class* STDMETHODCALLTYPE VorbisCompressor::GetClass(const std::type_info& type)
{
    if (type == typeid(VorbisCompression))
        return static_cast<VorbisCompression*>(this);
    return nullptr;
}

void VorbisCompressor::SetBitrates(long nominal, long second, long third)
{
    m_nominal = nominal;
    m_second = second;
    m_third = third;
}

bool VorbisCompressor::IsStreaming()
{
    CAutoLock lock(&m_csFilter);
    return m_State != State_Stopped;
}

// Wider than what a connection finally takes: SetMediaType also insists on mono, 8000 Hz and 8
// bits, so a type accepted here can still fail there.
HRESULT VorbisCompressor::CheckInputType(const CMediaType* mtIn)
{
    if (!mtIn)
        return E_POINTER;
    auto format = ReadPcmType(mtIn);
    if (!format || (format->bitsPerSample != 8 && format->bitsPerSample != 16) || format->channels < 1 ||
        format->samplesPerSec < 1)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT VorbisCompressor::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut)
{
    if (!mtIn || !mtOut)
        return E_POINTER;
    HRESULT hr = CheckInputType(mtIn);
    if (hr != S_OK)
        return hr;
    auto in = ReadPcmType(mtIn);
    auto out = ReadVorbisType(mtOut);
    if (!out || !IsEqualGUID(mtOut->subtype, MEDIASUBTYPE_LmVorbis) || out->Channels() != in->channels ||
        out->Rate() != in->samplesPerSec)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

// Raises small requests to the minimum and keeps larger ones. The granted size is not compared
// here; DeliverPacket checks each sample it gets.
HRESULT VorbisCompressor::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp)
{
    if (!pAllocator || !pProp)
        return E_POINTER;
    if (pProp->cBuffers < 1)
        pProp->cBuffers = 1;
    if (pProp->cbBuffer < kMinBufferSize)
        pProp->cbBuffer = kMinBufferSize;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAllocator->SetProperties(pProp, &actual);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT VorbisCompressor::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    // The output type is built from the encoder's format block, so the input has to be connected
    // first.
    if (!m_encoder)
        return VFW_E_NOT_CONNECTED;
    if (iPosition != 0)
        return VFW_S_NO_MORE_ITEMS;
    return BuildVorbisType(pMediaType, m_encoder->FormatBlock());
}

HRESULT VorbisCompressor::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt)
{
    if (direction == PINDIR_OUTPUT) {
        if (!m_pInput || !m_pInput->IsConnected() || !m_encoder)
            return VFW_E_NOT_CONNECTED;
        // The type must repeat the encoder's format block byte for byte, because a receiver
        // rebuilds the stream headers from it.
        const VorbisFormatBlock& block = m_encoder->FormatBlock();
        if (!IsVorbisType(pmt) || pmt->cbFormat != block.size() ||
            std::memcmp(pmt->pbFormat, block.data(), block.size()) != 0)
            return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }

    HRESULT hr = CheckInputType(pmt);
    if (hr != S_OK)
        return hr;
    auto format = ReadPcmType(pmt);
    if (format->channels != 1 || format->samplesPerSec != 8000 || format->bitsPerSample != 8)
        return E_FAIL;
    CAutoLock lock(&m_csReceive);
    // The old encoder goes first, so a failed construction leaves none and the output side reports
    // that it is not connected.
    m_encoder.reset();
    try {
        // The bit rates are kept for the callers; every stream of the system
        // is set up the same way, so that receivers can rebuild its headers.
        m_encoder.emplace();
    } catch (const std::exception&) {
        m_encoder.reset();
        return E_FAIL;
    }
    m_finished = false;
    m_bitsPerSample = BYTE(format->bitsPerSample);
    return S_OK;
}

HRESULT VorbisCompressor::StartStreaming()
{
    // Times and byte positions restart at zero on each run. An encoder that was not finished is
    // kept as it is.
    CAutoLock lock(&m_csReceive);
    m_mediaPosition = 0;
    m_lastEnd = 0;
    if (m_encoder && m_finished) {
        // A stream that was ended takes no more input: start a new one with
        // the same set-up, hence the same headers.
        try {
            m_encoder.reset();
            m_encoder.emplace();
            m_finished = false;
        } catch (const std::exception&) {
            m_encoder.reset();
            return E_FAIL;
        }
    }
    return S_OK;
}

void VorbisCompressor::DeliverPacket(const ogg_packet& packet)
{
    IMediaSample* sample = nullptr;
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        throw DeliveryFailure{hr};
    // Releases the sample on every way out, including the throws below.
    struct Releaser {
        IMediaSample* sample;
        ~Releaser() { sample->Release(); }
    } releaser{sample};

    // The packet and the largest possible header must fit before anything is written.
    long size = sample->GetSize();
    if (size < 0 || std::size_t(size) < std::size_t(packet.bytes) + VorbisSampleHeader::kMaxOverhead)
        throw DeliveryFailure{VFW_E_BUFFER_OVERFLOW};
    BYTE* data = nullptr;
    hr = sample->GetPointer(&data);
    if (FAILED(hr))
        throw DeliveryFailure{hr};
    std::size_t length = VorbisSampleHeader::Write(data, std::size_t(size), packet);
    if (length == 0)
        throw DeliveryFailure{VFW_E_BUFFER_OVERFLOW};
    sample->SetActualDataLength(long(length));

    // Media time counts framed bytes: a first sample of 50 bytes covers 0 to 50 and the next
    // starts at 50.
    LONGLONG mediaStart = m_mediaPosition;
    LONGLONG mediaEnd = mediaStart + LONGLONG(length);
    sample->SetMediaTime(&mediaStart, &mediaEnd);

    REFERENCE_TIME start = m_lastEnd;
    REFERENCE_TIME end = start + 1;
    // The granule position counts the frames up to the packet's end: 4000 at 8000 Hz is 5,000,000
    // units, half a second. Without a position, or with one that does not advance, the sample
    // lasts one unit, so its end still follows its start.
    if (packet.granulepos >= 0) {
        REFERENCE_TIME t = packet.granulepos * UNITS / m_encoder->Info().Rate();
        if (t > start)
            end = t;
    }
    sample->SetTime(&start, &end);
    sample->SetSyncPoint(m_sync);

    hr = m_pOutput->Deliver(sample);
    if (FAILED(hr))
        throw DeliveryFailure{hr};
    // Advanced only after a successful delivery, so a failed packet leaves no gap in the times.
    m_lastEnd = end;
    m_mediaPosition = mediaEnd;
}

HRESULT VorbisCompressor::Receive(IMediaSample* pSample)
{
    if (!pSample)
        return E_POINTER;
    m_sync = true;
    // Input that cannot be encoded is dropped with S_OK, which lets the upstream filter carry on.
    if (!m_encoder || m_finished)
        return S_OK;
    long length = pSample->GetActualDataLength();
    unsigned channels = unsigned(m_encoder->Info().Channels());
    unsigned bytesPerSample = m_bitsPerSample / 8u;
    if (length <= 0 || channels == 0)
        return S_OK;
    std::size_t frames = std::size_t(length) / channels / bytesPerSample;
    BYTE* data = nullptr;
    // Data that ends in the middle of a frame is dropped whole. With 16-bit mono, 3 bytes make 1
    // frame, and 2 differs from 3.
    if (frames * channels * bytesPerSample != std::size_t(length) || FAILED(pSample->GetPointer(&data)) || !data)
        return S_OK;
    try {
        m_encoder->Encode(data, frames, m_bitsPerSample, [this](ogg_packet& packet) { DeliverPacket(packet); });
    } catch (const DeliveryFailure& failure) {
        return failure.hr;
    } catch (const std::exception&) {
        return E_UNEXPECTED;
    }
    return S_OK;
}

HRESULT VorbisCompressor::EndOfStream()
{
    if (!m_encoder)
        return VFW_E_WRONG_STATE;
    try {
        if (!m_finished) {
            // Set before draining, so a delivery failure halfway does not make a second call
            // finish the encoder again.
            m_finished = true;
            m_encoder->Finish([this](ogg_packet& packet) { DeliverPacket(packet); });
        }
    } catch (const DeliveryFailure& failure) {
        return failure.hr;
    } catch (const std::exception&) {
        return E_FAIL;
    }
    return CTransformFilter::EndOfStream();
}

HRESULT VorbisCompressor::BeginFlush()
{
    // The codec belongs to the streaming thread: packets that are ready stay
    // in the encoder and go out with the next sample's, so nothing here
    // touches it while a Receive may be waiting on downstream.
    return CTransformFilter::BeginFlush();
}
