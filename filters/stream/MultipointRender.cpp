/*
 * Passes video and audio samples to UDP senders that work through one shared list of points. The
 * outer object builds the filter and both pins and answers interface queries for them. The
 * filter's methods edit the list and the address setting, while each pin opens its sender on
 * connection and on Run, feeds it from Receive, and closes it on disconnection or end of stream.
 * Audio has its own lock, so its samples are not held up while a filter call holds lock A.
 */
#include "MultipointRender.h"

#include <new>

namespace {

constexpr char kSection[] = "KVNetwork";
constexpr char kKey[] = "AddressTo";
constexpr uint16_t kVideoPort = 1976;
constexpr uint16_t kAudioPort = 1977;

}  // namespace

// Works on a local result, so a failure is noticed even when phr is null. An object whose
// constructor reported failure is deleted here and never handed out; phr is written only on
// failure.
CUnknown* CMultiPointRender::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    HRESULT hr = S_OK;
    CMultiPointRender* render = nullptr;
    try {
        render = new CMultiPointRender(pUnk, &hr);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (render && FAILED(hr)) {
        delete render;
        render = nullptr;
    }
    if (phr && FAILED(hr))
        *phr = hr;
    return render;
}

CMultiPointRender::CMultiPointRender(LPUNKNOWN pUnk, HRESULT* phr)
    : CUnknown("KOVIRRenderMP", pUnk), m_address(Ipv4::kBroadcast)
{
    // A stored text that is no allowed address leaves the filter without one.
    char text[64] = {};
    // A missing profile entry yields the broadcast address, which Address() reports as none
    // whether ParseAddress accepts the text or refuses it.
    GetProfileStringA(kSection, kKey, "255.255.255.255", text, sizeof text);
    if (auto address = StreamDestination::ParseAddress(text))
        m_address = *address;

    // The filter must exist before the pins, whose base class is given a pointer to it. All three
    // get the same phr, so a failure reported by one reaches CreateInstance.
    m_filter = new CMultiPointRenderFilter(this, phr);
    m_video = new CMultiPointRenderPin(this, m_filter, true, &m_lockA, phr);
    m_audio = new CMultiPointRenderPin(this, m_filter, false, &m_lockB, phr);
}

CMultiPointRender::~CMultiPointRender()
{
    // Pins go before the filter they point to.
    delete m_video;
    delete m_audio;
    delete m_filter;
}

HRESULT STDMETHODCALLTYPE CMultiPointRender::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Answered by the filter's non-delegating query. Its ordinary QueryInterface goes to the outer
    // unknown and, without aggregation, would come straight back here without end.
    if (IsEqualIID(riid, IID_IBaseFilter) || IsEqualIID(riid, IID_IMediaFilter) || IsEqualIID(riid, IID_IPersist) ||
        IsEqualIID(riid, IID_IRenderAddressMP) || IsEqualIID(riid, IID_IRenderPoints) ||
        IsEqualIID(riid, IID_ISpecifyPropertyPages))
        return m_filter->NonDelegatingQueryInterface(riid, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

std::optional<uint32_t> CMultiPointRender::Address() const
{
    // One read of the atomic: a second read after the test could return a value other than the one
    // tested.
    uint32_t address = m_address;
    if (address == Ipv4::kBroadcast)
        return std::nullopt;
    return address;
}

void CMultiPointRender::SetAddress(uint32_t address) { m_address = address; }

CMultiPointRenderPin* CMultiPointRender::Pin(int n) const
{
    return n == 0 ? m_video : n == 1 ? m_audio : nullptr;
}

CMultiPointRenderFilter::CMultiPointRenderFilter(CMultiPointRender* owner, HRESULT* phr)
    : CBaseFilter("KOVIRRenderMP filter", owner->GetOwner(), owner->LockA(), CLSID_KOVIRRenderMP, phr),
      m_owner(owner)
{
    // Without Winsock no sender could open a socket, so construction fails and CreateInstance
    // deletes the whole object.
    if (!m_winsock.Ok() && phr)
        *phr = E_FAIL;
}

HRESULT STDMETHODCALLTYPE CMultiPointRenderFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IRenderAddressMP))
        return GetInterface(static_cast<IRenderAddressMP*>(this), ppv);
    if (IsEqualIID(riid, IID_IRenderPoints))
        return GetInterface(static_cast<IRenderPoints*>(this), ppv);
    if (IsEqualIID(riid, IID_ISpecifyPropertyPages))
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CMultiPointRenderFilter::GetPin(int n) { return m_owner->Pin(n); }

STDMETHODIMP CMultiPointRenderFilter::GetAddress(char* text)
{
    if (!text)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (auto address = m_owner->Address())
        Ipv4::Format(*address, text);
    else
        text[0] = '\0';
    return S_OK;
}

STDMETHODIMP CMultiPointRenderFilter::SetAddress(const char* text)
{
    if (!text)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // A refused text returns before anything is stored, so the setting and the profile keep their
    // old address.
    auto address = StreamDestination::ParseAddress(text);
    if (!address)
        return E_INVALIDARG;
    m_owner->SetAddress(*address);
    char stored[16];
    Ipv4::Format(*address, stored);
    WriteProfileStringA(kSection, kKey, stored);
    return S_OK;
}

STDMETHODIMP CMultiPointRenderFilter::Reserved1(void* reserved)
{
    return reserved ? E_NOTIMPL : E_POINTER;
}

STDMETHODIMP CMultiPointRenderFilter::SetFlag(BOOL flag)
{
    CAutoLock lock(m_pLock);
    m_owner->Points().SetFlag(flag != FALSE);
    return S_OK;
}

STDMETHODIMP CMultiPointRenderFilter::AddPoint(const char* address, WORD port)
{
    if (!address)
        return E_POINTER;
    // Growing the list can throw std::bad_alloc, and a C++ exception must not leave a COM method.
    // A repeated address is added as another point and is sent to again.
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        auto parsed = StreamDestination::ParseAddress(address);
        if (!parsed)
            return E_INVALIDARG;
        m_owner->Points().Add(*parsed, port);
        return S_OK;
    });
}

STDMETHODIMP CMultiPointRenderFilter::RemovePoint(const char* address)
{
    if (!address)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    auto parsed = StreamDestination::ParseAddress(address);
    if (!parsed)
        return E_INVALIDARG;
    // One call removes one point, so an address added twice needs two calls.
    return m_owner->Points().Remove(*parsed) ? S_OK : E_FAIL;
}

STDMETHODIMP CMultiPointRenderFilter::GetPages(CAUUID* pPages)
{
    return AllocPageList(pPages, {CLSID_RenderStreamControlMP});
}

// Both pins' senders get the same list, so a port learned from a probe on one pin's socket is used
// by the other as well.
CMultiPointRenderPin::CMultiPointRenderPin(CMultiPointRender* owner, CMultiPointRenderFilter* filter, bool video,
                                           CCritSec* lock, HRESULT* phr)
    : CRenderedInputPin(video ? "Multipoint video input" : "Multipoint audio input", filter, lock, phr,
                        video ? L"VideoInput" : L"AudioInput"),
      m_owner(owner), m_video(video), m_sender(&owner->Points())
{
}

HRESULT CMultiPointRenderPin::CheckMediaType(const CMediaType* pmt)
{
    CAutoLock lock(m_pLock);
    const GUID& major = m_video ? MEDIATYPE_Video : MEDIATYPE_Audio;
    return pmt && IsEqualGUID(*pmt->Type(), major) ? S_OK : E_INVALIDARG;
}

// The sender binds its port + 2, so video listens for probes on 1978 and audio on 1979, and both
// can be open at once.
HRESULT CMultiPointRenderPin::OpenSender()
{
    // With or without an address setting: the sender sends only to the points.
    return SUCCEEDED(m_sender.Open(m_video ? kVideoPort : kAudioPort)) ? S_OK : E_FAIL;
}

HRESULT CMultiPointRenderPin::CompleteConnect(IPin* pReceivePin)
{
    {
        CAutoLock lock(m_pLock);
        // The sender opens before the base class completes the connection, so a port that cannot
        // be bound makes connecting fail.
        m_sender.Close();
        if (FAILED(OpenSender()))
            return E_FAIL;
    }
    return CRenderedInputPin::CompleteConnect(pReceivePin);
}

HRESULT CMultiPointRenderPin::BreakConnect()
{
    {
        CAutoLock lock(m_pLock);
        m_sender.Close();
    }
    return CRenderedInputPin::BreakConnect();
}

HRESULT CMultiPointRenderPin::Run(REFERENCE_TIME tStart)
{
    {
        // The audio pin's lock as well: its streaming thread may be sending.
        CAutoLock lock(m_pLock);
        // Opens again although connecting already did: the sequence restarts, every point may take
        // a probe again, and a socket closed by EndOfStream is replaced.
        if (FAILED(OpenSender()))
            return E_FAIL;
    }
    return CRenderedInputPin::Run(tStart);
}

STDMETHODIMP CMultiPointRenderPin::EndOfStream()
{
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        m_sender.Close();
        return CRenderedInputPin::EndOfStream();
    });
}

STDMETHODIMP CMultiPointRenderPin::Receive(IMediaSample* pSample)
{
    if (!pSample)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(m_pLock);
        // Audio is dropped, with success, only on an exact S_FALSE; an error code from IsSyncPoint
        // lets the sample through. Video goes on either way, and the sender frames the sync state
        // with it.
        if (!m_video && pSample->IsSyncPoint() == S_FALSE)
            return S_OK;
        return m_sender.Send(pSample);
    });
}
