/*
 * Receives media datagrams over UDP and delivers their payloads as samples, with one output pin
 * and worker thread each for video and audio. The interface methods store settings under
 * m_settingsLock, and each thread copies them in OnThreadCreate, so address, port and prefix
 * changes take effect at the next start. The thread then serves commands, incoming datagrams and
 * its own outgoing messages in one loop. A nonzero prefix puts a pin in relay mode, where it keeps
 * registering with the relay; otherwise it receives directly and may probe the peer until the
 * first valid datagram arrives.
 */
#include "NetworkSource.h"

#include <lmtest/RelayProtocol.h>

#include "MediaDatagram.h"
#include "VorbisMediaType.h"
#include "VorbisSampleHeader.h"
#include "VorbisStream.h"

#include <exception>
#include <new>

namespace {

constexpr char kSection[] = "LmTestNetSource";
constexpr DWORD kProbeIntervalMs = 500;
constexpr long kBuffers = 16;
// Indexes into m_pins, localPort and prefix, for both the settings and the pins.
constexpr int kVideo = 1;
constexpr int kAudio = 0;
// Bits 4-5 of the Vorbis sample header's flags: width of the granule field.
constexpr uint8_t kGranuleWidthMask = 0x30;

int Index(bool video) { return video ? kVideo : kAudio; }

}  // namespace

// The receive buffer is one byte larger than the largest valid datagram, which leaves room to tell
// an oversized one from one of exactly kMaxSize.
CNetSourceStream::CNetSourceStream(CNetworkSource* filter, bool video, HRESULT* phr)
    : CSourceStream(video ? "Network video" : "Network audio", phr, filter, video ? L"VideoOutput" : L"AudioOutput"),
      m_source(filter),
      m_video(video),
      m_buffer(MediaDatagram::kMaxSize + 1)
{
}

HRESULT CNetSourceStream::GetMediaType(CMediaType* pMediaType)
{
    if (!pMediaType)
        return E_POINTER;
    if (m_video) {
        CNetworkSource::Settings settings = m_source->Current();
        pMediaType->ResetFormatBuffer();
        pMediaType->InitMediaType();
        auto* info = reinterpret_cast<VIDEOINFOHEADER*>(pMediaType->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!info)
            return E_OUTOFMEMORY;
        BITMAPINFOHEADER& bmi = info->bmiHeader;
        bmi.biSize = sizeof(BITMAPINFOHEADER);
        bmi.biWidth = LONG(settings.width);
        bmi.biHeight = LONG(settings.height);
        bmi.biPlanes = 1;
        bmi.biBitCount = 24;
        bmi.biCompression = MAKEFOURCC('y', 'q', 'j', '3');
        // The uncompressed size at 24 bits per pixel: 176 x 144 gives rows of 528 bytes and 76032
        // bytes in all.
        bmi.biSizeImage = DIBSIZE(bmi);
        FOURCCMap subtype(bmi.biCompression);
        pMediaType->SetType(&MEDIATYPE_Video);
        pMediaType->SetSubtype(&subtype);
        pMediaType->SetFormatType(&FORMAT_VideoInfo);
        // Pictures may depend on earlier ones, so the sync flag set on each sample matters
        // downstream. Payload sizes vary, hence no fixed sample size.
        pMediaType->SetTemporalCompression(TRUE);
        pMediaType->SetVariableSize();
        return S_OK;
    }
    // The encoder is built on the first audio query and shared by later ones. If its constructor
    // throws, the query fails and the next one tries again.
    try {
        // Datagrams carry no header packets: they are those of the one
        // stream set-up every sender uses.
        static const VorbisEncoder encoder;
        return BuildVorbisType(pMediaType, encoder.FormatBlock());
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT CNetSourceStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest)
{
    if (!pAlloc || !pRequest)
        return E_POINTER;
    pRequest->cBuffers = kBuffers;
    pRequest->cbBuffer = long(MediaDatagram::kMaxPayload);
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pRequest, &actual);
    if (FAILED(hr))
        return hr;
    // The allocator may grant other values than requested. Fewer buffers are accepted, but a
    // smaller buffer could not hold the largest payload.
    return actual.cbBuffer < pRequest->cbBuffer ? E_FAIL : S_OK;
}

// Runs on the worker thread before its loop starts and resets what the previous run left behind.
// On failure the base class ends the thread, so the filter does not start.
HRESULT CNetSourceStream::OnThreadCreate()
{
    CNetworkSource::Settings settings = m_source->Current();
    int index = Index(m_video);
    m_streamId = settings.prefix[index];
    m_relay = m_streamId != 0;
    m_relayAddress = settings.relayAddress;
    m_relayPort = settings.relayPort;
    m_from.reset();
    m_probeTo.reset();
    // m_from limits the accepted source address to the relay or the peer. With neither set it
    // stays empty and the source address is not checked.
    if (m_relay) {
        m_from = m_relayAddress;
    } else if (settings.peer) {
        m_from = settings.peer;
        if (settings.replyWait)
            m_probeTo = settings.peer;
    }
    m_received = false;
    // -1 means no sequence number is expected yet, so the first sample is not marked as a
    // discontinuity.
    m_expectedSequence = -1;
    m_haveBase = false;
    // Dating the last message one full interval back makes the first registration or probe due at
    // once.
    m_lastMessage = GetTickCount() - RelayProtocol::kRegisterIntervalMs;
    m_stat.ResetStat();

    if (!m_socket.Open() || !m_socket.Bind(m_relay ? 0 : settings.localPort[index]) || !m_socket.WatchReadable()) {
        m_socket.Close();
        return E_FAIL;
    }
    // Read back from the socket because after binding port 0 only the system knows the number. The
    // probe port is derived from it too.
    m_boundPort = m_socket.LocalPort();
    m_subnetBroadcasts = m_socket.SubnetBroadcasts();
    return S_OK;
}

HRESULT CNetSourceStream::OnThreadDestroy()
{
    m_socket.Close();
    m_boundPort = 0;
    return S_OK;
}

// Sends the registration or probe if it is due and returns how many milliseconds the loop may
// sleep until the next one. INFINITE means there is nothing to send.
DWORD CNetSourceStream::SendDueMessages()
{
    const DWORD now = GetTickCount();
    DWORD interval = INFINITE;
    std::optional<uint16_t> probePort;
    if (m_relay) {
        interval = RelayProtocol::kRegisterIntervalMs;
    } else if (m_probeTo && !m_received) {
        // The sender listens for the probe at its destination port + 2.
        probePort = ReplyProbe::PortFor(m_boundPort);
        // Without a usable probe port or endpoint the interval stays INFINITE, and the thread just
        // waits for datagrams and commands.
        if (probePort && Ipv4::IsPeerEndpoint(*m_probeTo, *probePort, m_subnetBroadcasts))
            interval = kProbeIntervalMs;
    }
    if (interval == INFINITE)
        return INFINITE;
    // Unsigned subtraction stays right when GetTickCount wraps: from 0xFFFFFF00 to 0x100 it gives
    // 512 ms, enough for a probe. With 300 ms gone of a 1000 ms interval, the loop is told to wait
    // 700.
    const DWORD since = now - m_lastMessage;
    if (since < interval)
        return interval - since;
    if (m_relay) {
        uint8_t message[RelayProtocol::kRegisterSize];
        RelayProtocol::BuildRegister(m_streamId, message);
        m_socket.SendTo(message, sizeof message, m_relayAddress, m_relayPort);
    } else {
        const uint8_t probe = ReplyProbe::kByte;
        // Both optionals hold values here, since the interval was only set after they had been
        // checked.
        m_socket.SendTo(&probe, 1, *m_probeTo, *probePort);
    }
    // Updated whether or not the send worked; a lost message is made good by the next one.
    m_lastMessage = now;
    return interval;
}

// Copies one Vorbis sample, shifting its granule position to the receiver's time line. The caller
// has already checked that the payload fits the output buffer, which the plain copy relies on.
bool CNetSourceStream::CopyAudio(const uint8_t* data, std::size_t size, BYTE* out, long capacity, long* length)
{
    auto packet = VorbisSampleHeader::Parse(data, size);
    if (!packet)
        return false;
    // A header without a granule field has nothing to shift, so the sample goes through unchanged.
    if (!(data[0] & kGranuleWidthMask)) {
        CopyMemory(out, data, size);
        *length = long(size);
        return true;
    }
    if (!m_haveBase) {
        // The first packet maps to the receiver's stream time of its arrival;
        // before the graph runs (paused, no start time yet) that is 0.
        int64_t frames = 0;
        CRefTime now;
        FILTER_STATE state = State_Stopped;
        // A zero timeout keeps GetState from waiting. Its answer while paused is also a success
        // code, so the state itself is compared. Stream time is in 100 ns units, and UNITS is one
        // second of them.
        if (SUCCEEDED(m_pFilter->GetState(0, &state)) && state == State_Running &&
            SUCCEEDED(m_pFilter->StreamTime(now)) && now.GetUnits() > 0)
            frames = now.GetUnits() * VorbisStream::kRate / UNITS;
        // If the first packet has granule position 500000 and arrives at frame 22050, the base is
        // 477950; a later packet at 501024 then becomes 23074.
        m_granuleBase = packet->granulepos - frames;
        m_haveBase = true;
    }
    // A packet from before the base is held at 0 instead of going negative.
    packet->granulepos = packet->granulepos >= m_granuleBase ? packet->granulepos - m_granuleBase : 0;
    std::size_t written = VorbisSampleHeader::Write(out, std::size_t(capacity), *packet);
    if (written == 0)
        return false;
    *length = long(written);
    return true;
}

void CNetSourceStream::HandleDatagram(const UdpSocket::Datagram& datagram)
{
    // Datagrams from other addresses are dropped without counting as failures, unlike malformed
    // ones and those of another stream id.
    if (m_from && datagram.sourceAddress != *m_from)
        return;
    auto parsed = MediaDatagram::Parse(m_buffer.data(), datagram.length, m_relay);
    if (!parsed || (m_relay && parsed->prefix != m_streamId)) {
        m_stat.CountFailure();
        return;
    }
    // Ends the probing. It is set only after parsing, so a stray datagram does not stop the probes
    // early.
    m_received = true;

    IMediaSample* sample = nullptr;
    // Waits while all buffers are in use downstream, and fails once the allocator is decommitted,
    // which frees the thread when the filter stops.
    if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0))) {
        m_stat.CountFailure();
        return;
    }
    BYTE* out = nullptr;
    long length = 0;
    bool ok = SUCCEEDED(sample->GetPointer(&out)) && sample->GetSize() >= long(parsed->size);
    if (ok && m_video) {
        CopyMemory(out, parsed->payload, parsed->size);
        length = long(parsed->size);
    } else if (ok) {
        ok = CopyAudio(parsed->payload, parsed->size, out, sample->GetSize(), &length);
    }
    if (!ok) {
        // The sample must be released on each path from here on, or its buffer would never return
        // to the allocator.
        sample->Release();
        m_stat.CountFailure();
        return;
    }
    sample->SetActualDataLength(length);
    // Without time stamps a renderer presents the sample on arrival instead of scheduling it.
    sample->SetTime(nullptr, nullptr);
    sample->SetMediaTime(nullptr, nullptr);
    sample->SetSyncPoint(parsed->sync ? TRUE : FALSE);
    // Sequence numbers have seven bits, so 127 is followed by 0. If 8 arrives where 6 was
    // expected, the sample is marked and 9 is expected next. A datagram dropped above leaves the
    // expected number alone, so the next sample shows the gap.
    sample->SetDiscontinuity(m_expectedSequence >= 0 && parsed->sequence != m_expectedSequence);
    m_expectedSequence = (parsed->sequence + 1) & 0x7F;
    HRESULT hr = Deliver(sample);
    sample->Release();
    // S_FALSE, the answer of a flushing or stopping receiver, counts as a failure too, but the
    // loop goes on.
    if (hr == S_OK)
        m_stat.CountSample(DWORD(parsed->size));
    else
        m_stat.CountFailure();
}

// Takes the place of the base class loop, which would call FillBuffer. Datagrams are delivered
// while paused as well as while running.
HRESULT CNetSourceStream::DoBufferProcessingLoop()
{
    Command command;
    do {
        while (!CheckRequest(&command)) {
            // Asleep until a datagram, a command or the next message is due.
            // Each read sets the event again while more datagrams wait.
            const DWORD due = SendDueMessages();
            HANDLE wake[2] = {GetRequestHandle(), m_socket.ReadableEvent()};
            // If both handles are set, the wait reports the lower index, so commands go before
            // datagrams. A timeout also comes back to the top, where the due message is sent.
            if (WaitForMultipleObjects(2, wake, FALSE, due) != WAIT_OBJECT_0 + 1)
                continue;
            if (auto datagram = m_socket.Poll(m_buffer.data(), m_buffer.size()))
                HandleDatagram(*datagram);
        }
        // CMD_STOP is left unanswered on purpose: the request stays pending, and the base class
        // thread procedure picks it up and replies.
        if (command == CMD_RUN || command == CMD_PAUSE)
            Reply(S_OK);
        else if (command != CMD_STOP)
            Reply(DWORD(E_UNEXPECTED));
    } while (command != CMD_STOP);
    return S_FALSE;
}

CNetworkSource::CNetworkSource(LPUNKNOWN pUnk, HRESULT* phr)
    : CSource("NetworkSourceFilter", pUnk, CLSID_NetworkSourceFilter)
{
    m_settings.localPort[kVideo] = WORD(GetProfileIntA(kSection, "VideoPort", 1976));
    m_settings.localPort[kAudio] = WORD(GetProfileIntA(kSection, "AudioPort", 1977));
    HRESULT hr = S_OK;
    // Each pin adds itself to CSource, which also deletes it. Video is created first and so
    // becomes the first pin.
    m_pins[kVideo] = new (std::nothrow) CNetSourceStream(this, true, &hr);
    if (m_pins[kVideo])
        m_pins[kAudio] = new (std::nothrow) CNetSourceStream(this, false, &hr);
    // Winsock not being ready fails the construction too, with E_OUTOFMEMORY unless a pin has
    // already given its own error.
    if (!m_pins[kVideo] || !m_pins[kAudio] || !m_winsock.Ok())
        hr = FAILED(hr) ? hr : E_OUTOFMEMORY;
    if (FAILED(hr) && phr)
        *phr = hr;
}

CUnknown* CNetworkSource::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    HRESULT hr = S_OK;
    auto* source = new (std::nothrow) CNetworkSource(pUnk, &hr);
    if (source && FAILED(hr)) {
        delete source;
        source = nullptr;
    }
    if (!source && SUCCEEDED(hr))
        hr = E_OUTOFMEMORY;
    if (phr)
        *phr = hr;
    return source;
}

HRESULT STDMETHODCALLTYPE CNetworkSource::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (IsEqualIID(riid, IID_ISourceAddress))
        return GetInterface(static_cast<ISourceAddress*>(this), ppv);
    if (IsEqualIID(riid, IID_IRenderReplyWait))
        return GetInterface(static_cast<IRenderReplyWait*>(this), ppv);
    if (IsEqualIID(riid, IID_IRenderTarget))
        return GetInterface(static_cast<IRenderTarget*>(this), ppv);
    if (IsEqualIID(riid, IID_ISourceVideoFormat))
        return GetInterface(static_cast<ISourceVideoFormat*>(this), ppv);
    if (IsEqualIID(riid, IID_IAVStat))
        return GetInterface(static_cast<IAVStat*>(this), ppv);
    if (IsEqualIID(riid, IID_ILmNetSourcePorts))
        return GetInterface(static_cast<ILmNetSourcePorts*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CNetworkSource::GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State)
{
    HRESULT hr = CSource::GetState(dwMilliSecsTimeout, State);
    // Tells the graph that a live source may deliver nothing while paused; otherwise pausing could
    // wait for a first sample that never comes.
    if (SUCCEEDED(hr) && *State == State_Paused)
        return VFW_S_CANT_CUE;
    return hr;
}

CNetworkSource::Settings CNetworkSource::Current()
{
    // Kept apart from the state lock: the worker thread calls this while the starting thread holds
    // the state lock and waits for it, so sharing one lock would deadlock.
    CAutoLock lock(&m_settingsLock);
    return m_settings;
}

// No length is passed, so the caller's buffer must have room for the formatted address. Without a
// peer it gets an empty string.
STDMETHODIMP CNetworkSource::GetPeerAddress(char* text)
{
    if (!text)
        return E_POINTER;
    CAutoLock lock(&m_settingsLock);
    if (m_settings.peer)
        Ipv4::Format(*m_settings.peer, text);
    else
        text[0] = '\0';
    return S_OK;
}

STDMETHODIMP CNetworkSource::SetPeerAddress(const char* text)
{
    if (!text)
        return E_POINTER;
    // Parsed before anything is stored, so a rejected text leaves the previous peer in place.
    auto address = StreamDestination::ParseAddress(text);
    if (!address)
        return E_INVALIDARG;
    CAutoLock lock(&m_settingsLock);
    m_settings.peer = address;
    return S_OK;
}

STDMETHODIMP CNetworkSource::GetOwnerWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    CAutoLock lock(&m_settingsLock);
    *window = m_owner;
    return S_OK;
}

STDMETHODIMP CNetworkSource::SetOwnerWindow(HWND window)
{
    CAutoLock lock(&m_settingsLock);
    m_owner = window;
    return S_OK;
}

STDMETHODIMP CNetworkSource::SetReplyWait(BOOL wait)
{
    CAutoLock lock(&m_settingsLock);
    m_settings.replyWait = wait != FALSE;
    return S_OK;
}

STDMETHODIMP CNetworkSource::SetTarget(DWORD address, WORD port)
{
    if (!StreamDestination::IsAllowed(address))
        return E_INVALIDARG;
    CAutoLock lock(&m_settingsLock);
    m_settings.relayAddress = address;
    m_settings.relayPort = port;
    return S_OK;
}

// Each stream chooses its mode separately: 0 keeps this pin direct even if the other uses the
// relay.
STDMETHODIMP CNetworkSource::SetAudioPrefix(DWORD prefix)
{
    CAutoLock lock(&m_settingsLock);
    m_settings.prefix[kAudio] = prefix;
    return S_OK;
}

STDMETHODIMP CNetworkSource::SetVideoPrefix(DWORD prefix)
{
    CAutoLock lock(&m_settingsLock);
    m_settings.prefix[kVideo] = prefix;
    return S_OK;
}

STDMETHODIMP CNetworkSource::SetPictureSize(DWORD width, DWORD height)
{
    // The limits also keep the image size in range: 4096 x 4096 at 3 bytes per pixel is 50331648
    // bytes.
    if (width == 0 || height == 0 || width > 4096 || height > 4096)
        return E_INVALIDARG;
    CAutoLock lock(&m_settingsLock);
    m_settings.width = width;
    m_settings.height = height;
    return S_OK;
}

STDMETHODIMP CNetworkSource::GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs)
{
    if (!samples || !bytes || !failures || !elapsedMs)
        return E_POINTER;
    CAutoLock lock(pStateLock());
    // Statistics can be read only while paused or running; when stopped, the outputs are left
    // untouched.
    if (m_State == State_Stopped)
        return E_FAIL;
    m_pins[Index(video != FALSE)]->Stat().ReadStat(samples, bytes, failures, elapsedMs);
    return S_OK;
}

STDMETHODIMP CNetworkSource::Reset()
{
    CAutoLock lock(pStateLock());
    for (CNetSourceStream* pin : m_pins)
        pin->Stat().ResetStat();
    return S_OK;
}

STDMETHODIMP CNetworkSource::SetLocalPort(BOOL video, WORD port)
{
    CAutoLock lock(&m_settingsLock);
    m_settings.localPort[Index(video != FALSE)] = port;
    return S_OK;
}

STDMETHODIMP CNetworkSource::GetLocalPort(BOOL video, WORD* port)
{
    if (!port)
        return E_POINTER;
    // The state lock makes the call wait for a start or stop in progress, so the port belongs to a
    // settled state.
    CAutoLock lock(pStateLock());
    *port = m_pins[Index(video != FALSE)]->BoundPort();
    return S_OK;
}
