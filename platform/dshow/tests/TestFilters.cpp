/*
 * Supplies a source and a transform whose behaviour tests can predict sample by sample. The
 * source's pins each run a worker that stamps the frame index into byte 0, and the transform reads
 * that byte to decide which samples to drop before inverting the rest. The transform accepts just
 * the source's subtype and offers a different one, so it fits in only one place in a chain.
 */
#include "TestFilters.h"

#include <evcode.h>

#include <algorithm>

CMediaType TestType(DWORD fourcc, ULONG sampleSize) {
    CMediaType mt(&MEDIATYPE_Video);
    FOURCCMap subtype(fourcc);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_None);
    mt.SetSampleSize(sampleSize);
    return mt;
}

class CountingSource::Stream : public CSourceStream {
public:
    Stream(CountingSource* filter, int frames, LPCWSTR name, HRESULT* phr)
        : CSourceStream("Counting stream", phr, filter, name), m_frames(frames) {}

    HRESULT GetMediaType(CMediaType* pmt) override {
        *pmt = TestType(kCountFourcc, kSampleBytes);
        return S_OK;
    }

    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* request) override {
        // Larger requests from downstream are kept; the source only raises values that are too
        // small for it.
        request->cBuffers = std::max<long>(request->cBuffers, 2);
        request->cbBuffer = std::max<long>(request->cbBuffer, kSampleBytes);
        ALLOCATOR_PROPERTIES actual;
        HRESULT hr = alloc->SetProperties(request, &actual);
        if (FAILED(hr))
            return hr;
        // SetProperties can succeed with less than was asked, so the size actually granted
        // decides.
        return actual.cbBuffer < kSampleBytes ? E_FAIL : S_OK;
    }

    HRESULT OnThreadCreate() override {
        // Refusing here leaves m_thread at 0, which is what WorkerThreads then reports for this
        // pin.
        if (m_frames < 0)
            return E_ACCESSDENIED;
        // Each new worker counts from 0 again, so a restarted graph delivers the same frames.
        m_next = 0;
        m_thread = GetCurrentThreadId();
        return S_OK;
    }

    HRESULT FillBuffer(IMediaSample* sample) override {
        // S_FALSE makes the base class end the stream; a count of 0 therefore gives end of stream
        // without samples.
        if (m_next >= m_frames)
            return S_FALSE;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // Bytes 1 to 63 are 0x41 to 0x7F in every frame. Only byte 0 differs, and it wraps to 0 at
        // frame 256.
        for (LONG i = 0; i < kSampleBytes; ++i)
            data[i] = static_cast<BYTE>(i == 0 ? m_next : 0x40 + i);
        sample->SetActualDataLength(kSampleBytes);
        // Frame 3 runs from 600000 to 800000 in 100 ns units, 60 to 80 ms; each stop equals the
        // next start.
        REFERENCE_TIME start = m_next * kFrameTime, stop = start + kFrameTime;
        sample->SetTime(&start, &stop);
        LONGLONG mediaStart = m_next, mediaStop = m_next + 1;
        sample->SetMediaTime(&mediaStart, &mediaStop);
        sample->SetSyncPoint(m_next % 3 == 0);
        sample->SetDiscontinuity(m_next == 0);
        ++m_next;
        return S_OK;
    }

    DWORD m_thread = 0;

private:
    int m_frames;
    int m_next = 0;
};

CountingSource::CountingSource(const std::vector<int>& frames)
    : CSource("Counting source", nullptr, GUID_NULL) {
    static const LPCWSTR names[] = {L"Out0", L"Out1", L"Out2"};
    for (size_t i = 0; i < frames.size() && i < 3; ++i) {
        HRESULT hr = S_OK;
        // The base constructor adds the stream to the filter's pin array, so the pointer need not
        // be kept here.
        new Stream(this, frames[i], names[i], &hr);
    }
}

std::vector<DWORD> CountingSource::WorkerThreads() {
    std::vector<DWORD> threads;
    // The cast holds because the constructor adds no other kind of pin.
    for (int i = 0; i < m_iPins; ++i)
        threads.push_back(static_cast<Stream*>(m_paStreams[i])->m_thread);
    return threads;
}

InvertTransform::InvertTransform() : CTransformFilter("Invert transform", nullptr, GUID_NULL) {}

HRESULT InvertTransform::CheckInputType(const CMediaType* mtIn) {
    FOURCCMap wanted(kCountFourcc);
    return IsEqualGUID(*mtIn->Subtype(), wanted) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT InvertTransform::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
    FOURCCMap wanted(kInvertedFourcc);
    if (CheckInputType(mtIn) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return IsEqualGUID(*mtOut->Subtype(), wanted) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT InvertTransform::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* request) {
    // Unlike the source, this replaces whatever downstream asked for.
    request->cBuffers = 3;
    request->cbBuffer = kSampleBytes;
    ALLOCATOR_PROPERTIES actual;
    return alloc->SetProperties(request, &actual);
}

HRESULT InvertTransform::GetMediaType(int position, CMediaType* pmt) {
    if (position < 0)
        return E_INVALIDARG;
    // One type is offered, at position 0. The answer past it is a success code that ends the
    // enumeration.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    *pmt = TestType(kInvertedFourcc, kSampleBytes);
    return S_OK;
}

HRESULT InvertTransform::Transform(IMediaSample* in, IMediaSample* out) {
    BYTE* src = nullptr;
    BYTE* dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    // S_FALSE makes the base class drop the sample and carry on: of frames 0 to 9, frames 4 and 9
    // never go downstream.
    if (src[0] % 5 == 4)
        return S_FALSE;
    LONG length = in->GetActualDataLength();
    for (LONG i = 0; i < length; ++i)
        dst[i] = static_cast<BYTE>(~src[i]);
    return out->SetActualDataLength(length);
}
