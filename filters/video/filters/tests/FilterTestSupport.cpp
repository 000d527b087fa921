/*
 * Feeds prepared samples into a filter graph, records what passes a chosen point in it, and
 * supplies the types, connections and expected pictures for checking the result. ScriptSource
 * pushes its samples from a streaming thread, and a Grabber placed downstream copies each one on
 * while keeping its bytes and flags. That list is shared between the streaming thread and the
 * test, so it is only touched under a lock. ReferenceDecode runs recorded coded samples through
 * the codec without a graph, giving pictures to compare with those a decoder filter delivered.
 */
#include "FilterTestSupport.h"

#include <algorithm>
#include <cstring>

Grabber::Grabber() : CTransformFilter("Grabber", nullptr, GUID_NULL) {}

// Returns a copy made under the lock, so the caller can walk through it while the streaming thread
// goes on adding samples.
std::vector<Grabbed> Grabber::Samples() {
    CAutoLock lock(&m_samplesLock);
    return m_samples;
}

// Passes the sample on unchanged and records it on the way. A sample too large for the output
// buffer fails before it is recorded, so the list holds only samples that were copied.
HRESULT Grabber::Transform(IMediaSample* pIn, IMediaSample* pOut) {
    Grabbed g;
    g.tick = GetTickCount();
    // The answers are S_OK and S_FALSE, both of which count as success, so they must be compared
    // with S_OK itself.
    g.sync = pIn->IsSyncPoint() == S_OK;
    g.preroll = pIn->IsPreroll() == S_OK;
    BYTE* in = nullptr;
    BYTE* out = nullptr;
    pIn->GetPointer(&in);
    pOut->GetPointer(&out);
    const LONG length = pIn->GetActualDataLength();
    if (length > pOut->GetSize())
        return E_FAIL;
    g.bytes.assign(in, in + length);
    std::memcpy(out, in, length);
    pOut->SetActualDataLength(length);
    pOut->SetPreroll(g.preroll);
    size_t index;
    {
        CAutoLock lock(&m_samplesLock);
        m_samples.push_back(g);
        index = m_samples.size() - 1;
    }
    // Called after the lock is released, so a hook may wait for another thread that is itself
    // calling Samples. The index is the zero-based position of this sample in the list.
    if (m_hook)
        m_hook(index, g);
    return S_OK;
}

HRESULT Grabber::CheckInputType(const CMediaType* mtIn) {
    return IsEqualGUID(*mtIn->Type(), MEDIATYPE_Video) ? S_OK : S_FALSE;
}

// Bytes are copied as they are, so the output type has to equal the input type.
HRESULT Grabber::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
    return *mtIn == *mtOut ? S_OK : S_FALSE;
}

HRESULT Grabber::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) {
    ALLOCATOR_PROPERTIES upstream{};
    if (IMemAllocator* allocator = m_pInput->PeekAllocator())
        allocator->GetProperties(&upstream);
    pProp->cBuffers = std::max<long>(upstream.cBuffers, 4);
    // Takes the larger of the upstream buffer and the sample size of the type. For types of
    // variable size GetSampleSize gives 0, and the upstream allocator decides; RGB24 at 160x120
    // asks for at least 57600 bytes.
    pProp->cbBuffer = std::max<long>(upstream.cbBuffer, m_pInput->CurrentMediaType().GetSampleSize());
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAllocator->SetProperties(pProp, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may grant less than was asked and still succeed, so the size it really gave is
    // checked.
    return actual.cbBuffer < pProp->cbBuffer ? E_FAIL : S_OK;
}

HRESULT Grabber::GetMediaType(int iPosition, CMediaType* pMediaType) {
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    return pMediaType->Set(m_pInput->CurrentMediaType());
}

namespace {

class ScriptStream : public CSourceStream {
public:
    ScriptStream(ScriptSource* filter, const CMediaType& type, std::vector<std::vector<BYTE>> samples, HRESULT* phr)
        : CSourceStream("Script stream", phr, filter, L"Out"), m_type(type), m_samples(std::move(samples)) {}

    HRESULT GetMediaType(CMediaType* pMediaType) override { return pMediaType->Set(m_type); }

    // Sets a fixed buffer of 163840 bytes without looking at the script; a longer sample makes
    // FillBuffer fail.
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override {
        pRequest->cBuffers = std::max<long>(pRequest->cBuffers, 2);
        pRequest->cbBuffer = 160 * 1024;
        ALLOCATOR_PROPERTIES actual{};
        return pAlloc->SetProperties(pRequest, &actual);
    }

    // The streaming thread is created anew each time the graph leaves the stopped state, so the
    // script then starts again from its first sample.
    HRESULT OnThreadCreate() override {
        m_next = 0;
        return S_OK;
    }

    HRESULT FillBuffer(IMediaSample* pSample) override {
        // S_FALSE tells the base class that the script is finished, and it then sends end of
        // stream.
        if (m_next >= m_samples.size())
            return S_FALSE;
        const std::vector<BYTE>& bytes = m_samples[m_next];
        BYTE* data = nullptr;
        pSample->GetPointer(&data);
        if (static_cast<LONG>(bytes.size()) > pSample->GetSize())
            return E_FAIL;
        std::copy(bytes.begin(), bytes.end(), data);
        pSample->SetActualDataLength(static_cast<LONG>(bytes.size()));
        // Times are in units of 100 ns, so each sample lasts 66 ms and begins where the last one
        // ended: sample 2 runs from 1320000 to 1980000.
        REFERENCE_TIME start = static_cast<REFERENCE_TIME>(m_next) * 660000, stop = start + 660000;
        pSample->SetTime(&start, &stop);
        // A clear lowest bit in the first byte marks a sync point. The test for an empty sample
        // must come first, as there is no byte to look at; such a sample is sent with length 0 and
        // is not a sync point.
        pSample->SetSyncPoint(!bytes.empty() && (bytes[0] & 1) == 0);
        ++m_next;
        return S_OK;
    }

private:
    CMediaType m_type;
    std::vector<std::vector<BYTE>> m_samples;
    size_t m_next = 0;
};

}  // namespace

ScriptSource::ScriptSource(const CMediaType& type, std::vector<std::vector<BYTE>> samples)
    : CSource("Script source", nullptr, GUID_NULL) {
    HRESULT hr = S_OK;
    // The pointer is not kept because the stream's base constructor adds the pin to the filter,
    // which deletes it in its own destructor.
    new ScriptStream(this, type, std::move(samples), &hr);
}

namespace {
CMediaType VideoType(const GUID& subtype, DWORD compression, WORD bits, LONG width, LONG height) {
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    BITMAPINFOHEADER& bih = vih->bmiHeader;
    bih.biSize = sizeof bih;
    bih.biWidth = width;
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = bits;
    bih.biCompression = compression;
    // DIBSIZE rounds each row up to four bytes, so this matches the stride used in TestFrame and
    // ReferenceDecode.
    bih.biSizeImage = DIBSIZE(bih);
    vih->AvgTimePerFrame = UNITS / 15;
    return mt;
}
}  // namespace

CMediaType CodedType(DWORD fourcc, LONG width, LONG height) {
    CMediaType mt = VideoType(FOURCCMap(fourcc), fourcc, 24, width, height);
    // Coded samples differ in length, so the type states no fixed sample size.
    mt.SetVariableSize();
    mt.SetTemporalCompression(TRUE);
    return mt;
}

CMediaType Rgb24Type(LONG width, LONG height) {
    CMediaType mt = VideoType(MEDIASUBTYPE_RGB24, BI_RGB, 24, width, height);
    mt.SetSampleSize(HEADER(mt.Format())->biSizeImage);
    return mt;
}

HRESULT CreateFilter(const CLSID& clsid, IBaseFilter** filter) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(filter));
}

// The pin returned carries the reference obtained from Next, which the caller must release; pins
// of the other direction are released here. Whether a pin is already connected is not considered.
IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
    Ref<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.out())))
        return nullptr;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION dir;
        if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == direction)
            return pin;
        pin->Release();
    }
    return nullptr;
}

// Connects each filter to the next one in the list, which must already be in the graph. It stops
// at the first failure and leaves earlier connections in place. A list of one filter, or none,
// succeeds without doing anything.
HRESULT ConnectChain(TestGraph& g, std::initializer_list<IBaseFilter*> filters) {
    IBaseFilter* const* f = filters.begin();
    for (size_t i = 0; i + 1 < filters.size(); ++i) {
        Ref<IPin> out(FirstPin(f[i], PINDIR_OUTPUT));
        Ref<IPin> in(FirstPin(f[i + 1], PINDIR_INPUT));
        if (!out || !in)
            return VFW_E_NOT_FOUND;
        HRESULT hr = g.graph->ConnectDirect(out.get(), in.get(), nullptr);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

std::vector<std::wstring> CategoryNames(const CLSID& category) {
    std::vector<std::wstring> names;
    Ref<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                devices.outVoid())))
        return names;
    Ref<IEnumMoniker> monikers;
    // An empty category gives S_FALSE and no enumerator, so FAILED would not be enough here.
    if (devices->CreateClassEnumerator(category, monikers.out(), 0) != S_OK)
        return names;
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        Ref<IMoniker> held(moniker);
        Ref<IPropertyBag> bag;
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid())))
            continue;
        VARIANT name;
        VariantInit(&name);
        if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR)
            names.emplace_back(name.bstrVal);
        // Frees the string, which is why the name is copied into the list first.
        VariantClear(&name);
    }
    return names;
}

// One decoder goes through all samples in order, since a picture may build on those before it. The
// mode change is applied just before the sample with that index; an index beyond the end means no
// change.
std::vector<std::vector<BYTE>> ReferenceDecode(lmvideo::CodecConfig config, bool version4, bool postFilter,
                                               const std::vector<Grabbed>& coded, int width, int height,
                                               int initialMode, std::pair<size_t, int> modeChange) {
    lmvideo::CFrameCoder decoder(config, 0.0f);
    decoder.SetCodecMode(initialMode);
    decoder.SetVersion4(version4);
    std::vector<std::vector<BYTE>> pictures;
    // Rounds the row up to a multiple of four: a width of 162 needs 486 bytes and gets 488.
    const size_t stride = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
    for (size_t i = 0; i < coded.size(); ++i) {
        if (i == modeChange.first)
            decoder.SetCodecMode(modeChange.second);
        if (coded[i].bytes.empty())
            continue;
        std::vector<BYTE> picture(stride * height);
        size_t written = 0;
        // Samples that fail or yield no picture are left out, as are empty ones, so the result can
        // be shorter than the input and its indexes need not match.
        if (decoder.DecodeFrame(coded[i].bytes.data(), coded[i].bytes.size(), picture.data(), picture.size(), width,
                                height, postFilter, lmvideo::kPictureRgb24, &written) == 0 &&
            written > 0)
            pictures.push_back(std::move(picture));
    }
    return pictures;
}

// Makes the same picture for the same arguments, with motion between steps: each step moves the
// first channel's pattern by two columns and the second's by one row, while the third stands
// still. At x = 10, y = 64, step = 1 the bytes are 36, 130 and 50. Larger values wrap at 256,
// giving sharp edges.
std::vector<BYTE> TestFrame(int width, int height, int step) {
    const size_t stride = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
    std::vector<BYTE> frame(stride * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = &frame[stride * y + 3 * x];
            p[0] = static_cast<BYTE>((x + 2 * step) * 3);
            p[1] = static_cast<BYTE>((y + step) * 2);
            p[2] = static_cast<BYTE>((x * y) / 64 + 40);
        }
    return frame;
}

// Passes a pointer for each value, as the compressors refuse the call if one is null.
HRESULT ReadSettings(ICompressorSettings* settings, CompressorValues& v) {
    return settings->GetSettings(&v.keySize, &v.diffSize, &v.channel, &v.block, &v.vector, &v.frameRate,
                                 &v.maxFrameRate, &v.rateControl, &v.sad, &v.fluctuation, &v.kps);
}
