/*
 * Supplies what the media tests build graphs and network peers from. A scripted source asks its
 * generator for one sample after another on the worker thread, while PcmSink turns received PCM
 * into floats that the test thread reads as copies under a data lock, for ToneFrequency to
 * measure. LoopbackSocket plays the other end of a UDP connection, with timeouts so that a missing
 * datagram cannot hang a test. winsock2.h is included first, since windows.h could otherwise bring
 * in the older winsock.h, which clashes with it.
 */
#include <winsock2.h>

#include "MediaTestSupport.h"

#include "VorbisFormat.h"
#include "VorbisSampleHeader.h"
#include "VorbisStream.h"

#include <cmath>
#include <vector>

HRESULT CreateFilter(const CLSID& clsid, IBaseFilter** filter)
{
    // COM must be initialised on the calling thread and the class registered. The caller owns the
    // reference it gets.
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(filter));
}

namespace {

class ScriptedStream : public CSourceStream {
public:
    ScriptedStream(CSource* source, const CMediaType& type, ScriptedSource::Generator generator, long bufferSize,
                   HRESULT* phr)
        : CSourceStream("Scripted output", phr, source, L"Out"),
          m_type(type),
          m_generator(std::move(generator)),
          m_bufferSize(bufferSize)
    {
    }

    using CSourceStream::GetMediaType;
    HRESULT GetMediaType(CMediaType* pMediaType) override
    {
        *pMediaType = m_type;
        return S_OK;
    }

    // The buffer size is the limit for a generated sample: FillBuffer fails on a longer one.
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override
    {
        pRequest->cBuffers = 4;
        pRequest->cbBuffer = m_bufferSize;
        ALLOCATOR_PROPERTIES actual{};
        return pAlloc->SetProperties(pRequest, &actual);
    }

    HRESULT OnThreadCreate() override
    {
        // The worker is created anew when the filter leaves the stopped state, so each run plays
        // the script from its beginning.
        m_index = 0;
        return S_OK;
    }

    HRESULT FillBuffer(IMediaSample* pSample) override
    {
        auto sample = m_generator(m_index++);
        // S_FALSE makes the base class deliver the end of the stream and stop asking for samples.
        if (!sample)
            return S_FALSE;
        // The wait comes before the delay, so that the delay counts from the moment the graph
        // runs.
        if (sample->afterRun)
            WaitForDownstreamRun();
        if (sample->delayMs)
            Sleep(sample->delayMs);
        BYTE* data = nullptr;
        pSample->GetPointer(&data);
        // Checked before copying, so the buffer is not overrun. The base class answers the failure
        // by ending the stream and signalling an error to the graph.
        if (long(sample->data.size()) > pSample->GetSize())
            return E_FAIL;
        CopyMemory(data, sample->data.data(), sample->data.size());
        pSample->SetActualDataLength(long(sample->data.size()));
        pSample->SetSyncPoint(sample->sync);
        // With no times on the sample a renderer has nothing to wait for, so the pace comes from
        // delayMs alone.
        pSample->SetTime(nullptr, nullptr);
        return S_OK;
    }

private:
    // The graph may run this filter before the one it feeds, whose pins see
    // Run only then: wait until both have left the paused state.
    void WaitForDownstreamRun()
    {
        // QueryPinInfo hands out a reference to the filter, which is released once the wait is
        // over.
        IBaseFilter* downstream = nullptr;
        PIN_INFO info{};
        if (IPin* peer = GetConnected(); peer && SUCCEEDED(peer->QueryPinInfo(&info)))
            downstream = info.pFilter;
        // A missing filter, or one whose state cannot be read, counts as not paused, so it does
        // not hold up the stream.
        auto paused = [](IBaseFilter* filter) {
            FILTER_STATE state = State_Paused;
            return filter && SUCCEEDED(filter->GetState(0, &state)) && state == State_Paused;
        };
        // Gives up after 2000 sleeps of 5 ms, nominally 10 seconds; the sample is then sent all
        // the same.
        for (int waited = 0; waited < 10000 && (paused(m_pFilter) || paused(downstream)); waited += 5)
            Sleep(5);
        if (downstream)
            downstream->Release();
    }

    CMediaType m_type;
    ScriptedSource::Generator m_generator;
    long m_bufferSize;
    int m_index = 0;
};

}  // namespace

ScriptedSource::ScriptedSource(const CMediaType& type, Generator generator, long bufferSize)
    : CSource("Scripted source", nullptr, GUID_NULL)
{
    HRESULT hr = S_OK;
    // The pointer is not kept: the stream adds itself to the filter's pins in its base
    // constructor, and CSource deletes its pins when it is destroyed.
    new ScriptedStream(this, type, std::move(generator), bufferSize, &hr);
}

// Mono at 8000 Hz. For 16 bits a block is 2 bytes and a second 16000; for 8 bits they are 1 and
// 8000.
CMediaType PcmMonoType(WORD bits)
{
    CMediaType mt;
    WAVEFORMATEX* wave = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    wave->wFormatTag = WAVE_FORMAT_PCM;
    wave->nChannels = 1;
    wave->nSamplesPerSec = 8000;
    wave->wBitsPerSample = bits;
    wave->nBlockAlign = WORD(bits / 8);
    wave->nAvgBytesPerSec = 8000 * wave->nBlockAlign;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    mt.SetSampleSize(wave->nBlockAlign);
    return mt;
}

CMediaType CodedVideoType(DWORD fourcc, LONG width, LONG height)
{
    CMediaType mt;
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biCompression = fourcc;
    // The size of the uncompressed picture, with rows rounded up to 4 bytes: 160 by 120 at 24 bits
    // gives 480 * 120 = 57600.
    info->bmiHeader.biSizeImage = DIBSIZE(info->bmiHeader);
    FOURCCMap subtype(fourcc);
    mt.SetType(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    // Coded frames differ in length and may depend on earlier ones, so the type promises neither a
    // fixed sample size nor that each sample is a sync point.
    mt.SetVariableSize();
    mt.SetTemporalCompression(TRUE);
    return mt;
}

class PcmSink::InputPin : public CRenderedInputPin {
public:
    InputPin(PcmSink* sink, HRESULT* phr) : CRenderedInputPin("PCM input", sink, &sink->m_lock, phr, L"In"), m_sink(sink)
    {
    }

    HRESULT CheckMediaType(const CMediaType* pmt) override
    {
        // The format block's size is checked before it is read as a WAVEFORMATEX below.
        if (!IsEqualGUID(pmt->majortype, MEDIATYPE_Audio) || !IsEqualGUID(pmt->subtype, MEDIASUBTYPE_PCM) ||
            pmt->cbFormat < sizeof(WAVEFORMATEX))
            return S_FALSE;
        auto* wave = reinterpret_cast<const WAVEFORMATEX*>(pmt->pbFormat);
        return wave->nChannels == 1 && (wave->wBitsPerSample == 8 || wave->wBitsPerSample == 16) ? S_OK : S_FALSE;
    }

    STDMETHODIMP Receive(IMediaSample* sample) override
    {
        // The base class refuses samples while the pin is flushing or stopped; anything but S_OK
        // goes back to the sender and nothing is stored.
        HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        auto* wave = reinterpret_cast<const WAVEFORMATEX*>(CurrentMediaType().pbFormat);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        long length = sample->GetActualDataLength();
        // -1 remains for a sample that carries no time.
        PcmSink::Times times{-1, -1};
        sample->GetTime(&times.start, &times.stop);
        CAutoLock lock(&m_sink->m_dataLock);
        m_sink->m_times.push_back(times);
        if (wave->wBitsPerSample == 8) {
            // 8-bit PCM is unsigned with silence at 128: 0 becomes -1.0 and 192 becomes 0.5.
            for (long i = 0; i < length; ++i)
                m_sink->m_values.push_back((data[i] - 128) / 128.0f);
        } else {
            // 16-bit PCM is signed, low byte first: the bytes 0x00 0x40 give 16384, which becomes
            // 0.5. An odd byte at the end is left out.
            for (long i = 0; i + 1 < length; i += 2)
                m_sink->m_values.push_back(int16_t(data[i] | data[i + 1] << 8) / 32768.0f);
        }
        return S_OK;
    }

private:
    PcmSink* m_sink;
};

PcmSink::PcmSink() : CBaseFilter("PCM sink", nullptr, &m_lock, GUID_NULL)
{
    HRESULT hr = S_OK;
    m_pin = new InputPin(this, &hr);
}

PcmSink::~PcmSink() { delete m_pin; }

HRESULT STDMETHODCALLTYPE PcmSink::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // The filter graph asks for this interface to learn whether a filter acts as a source or a
    // renderer.
    if (IsEqualIID(riid, IID_IAMFilterMiscFlags))
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* PcmSink::GetPin(int n) { return n == 0 ? m_pin : nullptr; }

std::vector<float> PcmSink::Values()
{
    CAutoLock lock(&m_dataLock);
    return m_values;
}

std::vector<PcmSink::Times> PcmSink::SampleTimes()
{
    CAutoLock lock(&m_dataLock);
    return m_times;
}

// Divides the number of whole periods between the first and the last rising crossing by the time
// between them. At 8000 Hz, 441 crossings spanning 8000 values are 440 periods in one second, so
// 440 Hz.
double ToneFrequency(const std::vector<float>& values, double rate, std::size_t skip)
{
    // Rising crossings with a little hysteresis, so that coding noise near
    // zero is not counted.
    constexpr float kThreshold = 0.05f;
    std::size_t first = 0, last = 0, crossings = 0;
    // Starts false, so a signal that begins above zero must first go below the negative threshold
    // before a crossing counts.
    bool below = false;
    for (std::size_t i = skip; i < values.size(); ++i) {
        if (values[i] < -kThreshold) {
            below = true;
        } else if (below && values[i] > kThreshold) {
            below = false;
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // One crossing spans no period and would divide by zero, so 0.0 stands for no tone found.
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) * rate / double(last - first);
}

std::vector<std::vector<uint8_t>> VorbisToneSamples(double frequency, double seconds)
{
    VorbisEncoder encoder;
    std::vector<std::vector<uint8_t>> samples;
    // Each packet becomes a sample of its own, with its header in front; FramedSize covers both.
    auto sink = [&](ogg_packet& packet) {
        std::vector<uint8_t> sample(VorbisSampleHeader::FramedSize(packet));
        VorbisSampleHeader::Write(sample.data(), sample.size(), packet);
        samples.push_back(std::move(sample));
    };
    const auto frames = std::size_t(seconds * 8000);
    std::vector<uint8_t> pcm(frames);
    // The tone swings 80 either side of 128, from 48 to 208, so it is not clipped in 8 bits.
    for (std::size_t i = 0; i < frames; ++i)
        pcm[i] = uint8_t(128 + 80 * std::sin(2 * 3.14159265358979 * frequency * double(i) / 8000.0));
    encoder.Encode(pcm.data(), frames, 8, sink);
    // Brings out the packets the encoder still holds; without it the end of the tone would be
    // missing.
    encoder.Finish(sink);
    return samples;
}

// The port is left at 0 for the system to choose, and getsockname tells which one it was. The
// WSAStartup here is matched by the destructor.
LoopbackSocket::LoopbackSocket()
{
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(kLoopback);
    int length = sizeof local;
    bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
}

LoopbackSocket::~LoopbackSocket()
{
    closesocket(m_socket);
    WSACleanup();
}

uint16_t FreePortWithProbePort()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        LoopbackSocket candidate;
        const uint16_t port = candidate.Port();
        // The probe port must fit in 16 bits too: 65533 is the highest usable port, as 65534 + 2
        // would wrap to 0, which means any free port.
        if (port == 0 || port > 0xFFFF - 2)
            continue;
        SOCKET probe = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(uint16_t(port + 2));
        const bool free = bind(probe, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
        closesocket(probe);
        if (free)
            return port;
    }
    return 0;
}

std::optional<LoopbackSocket::Datagram> LoopbackSocket::Receive(DWORD timeoutMs)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(m_socket, &set);
    // Split because the microseconds must stay below a million: 2500 ms becomes 2 s and 500000 us.
    timeval wait{long(timeoutMs / 1000), long(timeoutMs % 1000) * 1000};
    if (select(0, &set, nullptr, nullptr, &wait) <= 0)
        return std::nullopt;
    Datagram datagram;
    // Larger than a UDP datagram can be, so none is cut; the buffer is then shrunk to the bytes
    // received. An empty datagram is returned as one without data, not as a timeout.
    datagram.data.resize(65536);
    sockaddr_in from{};
    int fromLength = sizeof from;
    int n = recvfrom(m_socket, reinterpret_cast<char*>(datagram.data.data()), int(datagram.data.size()), 0,
                     reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0)
        return std::nullopt;
    datagram.data.resize(std::size_t(n));
    datagram.sourcePort = ntohs(from.sin_port);
    return datagram;
}

std::vector<LoopbackSocket::Datagram> LoopbackSocket::ReceiveAll(DWORD quietMs)
{
    std::vector<Datagram> all;
    // The timeout starts again after each datagram, so this returns once the line has been quiet
    // for quietMs, however long the traffic lasted.
    while (auto datagram = Receive(quietMs))
        all.push_back(std::move(*datagram));
    return all;
}

std::vector<LoopbackSocket::Datagram> LoopbackSocket::ReceiveCount(std::size_t count, DWORD timeoutMs)
{
    std::vector<Datagram> received;
    const DWORD start = GetTickCount();
    while (received.size() < count) {
        // The time limit covers the whole call, and each wait gets what is left of it. The
        // unsigned difference stays right when the tick count wraps. On a timeout the result holds
        // fewer than count datagrams.
        const DWORD waited = GetTickCount() - start;
        if (waited >= timeoutMs)
            break;
        if (auto datagram = Receive(timeoutMs - waited))
            received.push_back(std::move(*datagram));
    }
    return received;
}

bool LoopbackSocket::SendTo(uint16_t port, const std::vector<uint8_t>& data)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kLoopback);
    to.sin_port = htons(port);
    return sendto(m_socket, reinterpret_cast<const char*>(data.data()), int(data.size()), 0,
                  reinterpret_cast<const sockaddr*>(&to), sizeof to) == int(data.size());
}

// Stops the filters one by one, without going through the graph's media control. Next hands out a
// reference with each filter, released before the following one is fetched.
void StopEachFilter(IGraphBuilder* graph)
{
    IEnumFilters* filters = nullptr;
    if (FAILED(graph->EnumFilters(&filters)))
        return;
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        filter->Stop();
        filter->Release();
    }
    filters->Release();
}
