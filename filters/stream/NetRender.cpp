/*
 * Sends video and audio samples over UDP to the destination held in one settings record. The
 * filter's interface methods change that record under lock A, and a pin copies it only when it
 * opens its sender, on connection and on Run, so a change made while streaming takes effect at the
 * next opening. Receive then hands samples to the sender until disconnection or end of stream
 * closes it. Interface queries reach the filter through the outer object.
 */
#include "NetRender.h"

#include <exception>
#include <new>

namespace {

constexpr char kSection[] = "KVNetwork";
constexpr char kAddressKey[] = "AddressTo";

// The null subtype leaves only the major type to match, which is also all that CheckMediaType
// looks at.
const AMOVIESETUP_MEDIATYPE kVideoType[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL}};
const AMOVIESETUP_MEDIATYPE kAudioType[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_NULL}};
// Same order as GetPin: video is pin 0 and audio pin 1.
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"VideoInput"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kVideoType},
    {const_cast<LPWSTR>(L"AudioInput"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kAudioType},
};

}  // namespace

// The setup data of the module's factory table.
extern const AMOVIESETUP_FILTER g_NetRenderSetup = {&CLSID_KOVIRRender, L"KOVIRRender30", MERIT_UNLIKELY, 2, kPins};

// Reads owner->m_filter, so the owner must have created the filter before it creates a pin.
CNetRenderPin::CNetRenderPin(CNetRender* owner, bool video, CCritSec* lock, HRESULT* phr)
    : CRenderedInputPin(video ? "Video input" : "Audio input", owner->m_filter, lock, phr,
                        video ? L"VideoInput" : L"AudioInput"),
      m_owner(owner),
      m_video(video)
{
}

HRESULT CNetRenderPin::CheckMediaType(const CMediaType* pmt)
{
    CAutoLock lock(m_pLock);
    const GUID& major = m_video ? MEDIATYPE_Video : MEDIATYPE_Audio;
    return pmt && IsEqualGUID(pmt->majortype, major) ? S_OK : E_INVALIDARG;
}

// Settings() returns a copy and has released lock A before the pin's own lock is taken. The video
// pin thus takes A twice in turn, the audio pin A and then B. A setter that runs in between is
// picked up at the next opening.
HRESULT CNetRenderPin::OpenSender(bool resetStat)
{
    // The settings first: the audio pin's lock is never held while waiting
    // for the filter's.
    NetRenderSettings settings = m_owner->Settings();
    CAutoLock lock(m_pLock);
    if (resetStat)
        m_sender.ResetStat();
    return m_sender.Open(settings.address, m_video ? settings.videoPort : settings.audioPort, settings.replyWait,
                         m_video ? settings.videoPrefix : settings.audioPrefix);
}

HRESULT CNetRenderPin::CompleteConnect(IPin* pReceivePin)
{
    // True for the audio pin only: connecting it resets its counters, while connecting the video
    // pin asks for no reset.
    if (FAILED(OpenSender(!m_video)))
        return E_FAIL;
    return CRenderedInputPin::CompleteConnect(pReceivePin);
}

HRESULT CNetRenderPin::BreakConnect()
{
    {
        // Closed under the lock because Receive may be using the sender on the streaming thread;
        // the base class is called once the lock is free.
        CAutoLock lock(m_pLock);
        m_sender.Close();
    }
    return CRenderedInputPin::BreakConnect();
}

HRESULT CNetRenderPin::Run(REFERENCE_TIME tStart)
{
    // Opens with the current settings, which may have changed since the connection, and replaces a
    // sender that EndOfStream closed.
    if (FAILED(OpenSender(false)))
        return E_FAIL;
    return CRenderedInputPin::Run(tStart);
}

STDMETHODIMP CNetRenderPin::Receive(IMediaSample* pSample)
{
    if (!pSample)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // Only an exact S_FALSE drops an audio sample; an error from IsSyncPoint lets it through.
    if (!m_video && pSample->IsSyncPoint() == S_FALSE)
        return S_OK;
    // The result is not passed on, so a failed send does not stop the upstream filter.
    m_sender.Send(pSample);
    return S_OK;
}

STDMETHODIMP CNetRenderPin::EndOfStream()
{
    {
        CAutoLock lock(m_pLock);
        m_sender.Close();
    }
    return CRenderedInputPin::EndOfStream();
}

// With pUnk as its owner, the filter shares the outer object's identity: AddRef, Release and
// QueryInterface on it act on that owner.
CNetRenderFilter::CNetRenderFilter(CNetRender* owner, LPUNKNOWN pUnk, CCritSec* lock)
    : CBaseFilter("KOVIRRender30", pUnk, lock, CLSID_KOVIRRender), m_owner(owner)
{
}

HRESULT STDMETHODCALLTYPE CNetRenderFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (IsEqualIID(riid, IID_IRenderAddress))
        return GetInterface(static_cast<IRenderAddress*>(this), ppv);
    if (IsEqualIID(riid, IID_IAVStat))
        return GetInterface(static_cast<IAVStat*>(this), ppv);
    if (IsEqualIID(riid, IID_IRenderReplyWait))
        return GetInterface(static_cast<IRenderReplyWait*>(this), ppv);
    if (IsEqualIID(riid, IID_ISpecifyPropertyPages))
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    if (IsEqualIID(riid, IID_IRenderPorts))
        return GetInterface(static_cast<IRenderPorts*>(this), ppv);
    if (IsEqualIID(riid, IID_IRenderTarget))
        return GetInterface(static_cast<IRenderTarget*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The pin is returned without a reference added for the caller; an index other than 0 or 1 gives
// null.
CBasePin* CNetRenderFilter::GetPin(int n)
{
    if (n == 0)
        return m_owner->m_videoPin;
    if (n == 1)
        return m_owner->m_audioPin;
    return nullptr;
}

LPAMOVIESETUP_FILTER CNetRenderFilter::GetSetupData()
{
    // The cast only meets the base class's non-const return type. The table is const, so nothing
    // may be written through the pointer.
    return const_cast<LPAMOVIESETUP_FILTER>(&g_NetRenderSetup);
}

STDMETHODIMP CNetRenderFilter::GetAddress(char* text)
{
    if (!text)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // Having no address is still a success, so a caller must test the text and not the result.
    if (m_owner->m_settings.address)
        Ipv4::Format(*m_owner->m_settings.address, text);
    else
        text[0] = '\0';
    return S_OK;
}

STDMETHODIMP CNetRenderFilter::SetAddress(const char* text)
{
    if (!text)
        return E_POINTER;
    // Parsed before the lock, as only the argument is involved. A refused text leaves both the
    // setting and the profile unchanged.
    auto address = StreamDestination::ParseAddress(text);
    if (!address)
        return E_INVALIDARG;
    CAutoLock lock(m_pLock);
    m_owner->m_settings.address = address;
    char dotted[16];
    Ipv4::Format(*address, dotted);
    // Of the setters only this one writes the profile, which the constructor reads; ports,
    // prefixes and the reply wait start from their defaults in each new object.
    WriteProfileStringA(kSection, kAddressKey, dotted);
    return S_OK;
}

STDMETHODIMP CNetRenderFilter::GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs)
{
    if (!samples || !bytes || !failures || !elapsedMs)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    CNetRenderPin* pin = video ? m_owner->m_videoPin : m_owner->m_audioPin;
    if (!pin)
        return E_FAIL;
    pin->Sender().ReadStat(samples, bytes, failures, elapsedMs);
    return S_OK;
}

STDMETHODIMP CNetRenderFilter::Reset()
{
    CAutoLock lock(m_pLock);
    if (m_owner->m_videoPin)
        m_owner->m_videoPin->Sender().ResetStat();
    if (m_owner->m_audioPin)
        m_owner->m_audioPin->Sender().ResetStat();
    return S_OK;
}

STDMETHODIMP CNetRenderFilter::SetReplyWait(BOOL wait)
{
    CAutoLock lock(m_pLock);
    m_owner->m_settings.replyWait = wait != FALSE;
    return S_OK;
}

STDMETHODIMP CNetRenderFilter::GetPages(CAUUID* pPages) { return AllocPageList(pPages, {CLSID_RenderAddressPage}); }

STDMETHODIMP CNetRenderFilter::SetAudioPort(WORD port)
{
    CAutoLock lock(m_pLock);
    m_owner->m_settings.audioPort = port;
    return S_OK;
}

STDMETHODIMP CNetRenderFilter::SetVideoPort(WORD port)
{
    CAutoLock lock(m_pLock);
    m_owner->m_settings.videoPort = port;
    return S_OK;
}

// Gives both streams one port: with port 5000, video and audio are both set to 5000 until
// SetAudioPort or SetVideoPort parts them. The address is checked before anything changes, and it
// lasts only as long as the object.
STDMETHODIMP CNetRenderFilter::SetTarget(DWORD address, WORD port)
{
    if (!StreamDestination::IsAllowed(address))
        return E_INVALIDARG;
    CAutoLock lock(m_pLock);
    m_owner->m_settings.address = address;
    m_owner->m_settings.audioPort = port;
    m_owner->m_settings.videoPort = port;
    return S_OK;
}

STDMETHODIMP CNetRenderFilter::SetAudioPrefix(DWORD prefix)
{
    CAutoLock lock(m_pLock);
    m_owner->m_settings.audioPrefix = prefix;
    return S_OK;
}

STDMETHODIMP CNetRenderFilter::SetVideoPrefix(DWORD prefix)
{
    CAutoLock lock(m_pLock);
    m_owner->m_settings.videoPrefix = prefix;
    return S_OK;
}

CNetRender::CNetRender(LPUNKNOWN pUnk, HRESULT* phr) : CUnknown("KOVIRRender30", pUnk)
{
    char text[64] = {};
    GetProfileStringA(kSection, kAddressKey, "", text, sizeof text);
    m_settings.address = StreamDestination::ParseAddress(text);

    HRESULT hr = S_OK;
    // The filter comes first because each pin's constructor reads m_filter. The nothrow form
    // leaves a null member on failure, which the test below turns into E_OUTOFMEMORY.
    m_filter = new (std::nothrow) CNetRenderFilter(this, GetOwner(), &m_lockA);
    if (m_filter) {
        m_videoPin = new (std::nothrow) CNetRenderPin(this, true, &m_lockA, &hr);
        m_audioPin = new (std::nothrow) CNetRenderPin(this, false, &m_lockB, &hr);
    }
    if (!m_filter || !m_videoPin || !m_audioPin)
        hr = E_OUTOFMEMORY;
    if (FAILED(hr) && phr)
        *phr = hr;
}

CNetRender::~CNetRender()
{
    // Pins go before the filter they point to. After a partly failed construction some of these
    // are null, which delete accepts.
    delete m_videoPin;
    delete m_audioPin;
    delete m_filter;
}

CUnknown* CNetRender::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    HRESULT hr = S_OK;
    auto* object = new (std::nothrow) CNetRender(pUnk, &hr);
    if (!object) {
        hr = E_OUTOFMEMORY;
    } else if (FAILED(hr)) {
        // The destructor frees whatever parts the failed constructor did create. Unlike the
        // constructor, this method also writes phr on success.
        delete object;
        object = nullptr;
    }
    if (phr)
        *phr = hr;
    return object;
}

NetRenderSettings CNetRender::Settings()
{
    // The whole record is copied in one hold of the lock. SetTarget changes the address and both
    // ports in one hold too, so a pin cannot open with the new address and an old port.
    CAutoLock lock(&m_lockA);
    return m_settings;
}

HRESULT STDMETHODCALLTYPE CNetRender::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // An interface the filter adds to its own query must be listed here too, or clients asking the
    // outer object will not find it.
    if (IsEqualIID(riid, IID_IBaseFilter) || IsEqualIID(riid, IID_IMediaFilter) || IsEqualIID(riid, IID_IPersist) ||
        IsEqualIID(riid, IID_IRenderAddress) || IsEqualIID(riid, IID_IAVStat) ||
        IsEqualIID(riid, IID_IRenderReplyWait) || IsEqualIID(riid, IID_ISpecifyPropertyPages) ||
        IsEqualIID(riid, IID_IRenderPorts) || IsEqualIID(riid, IID_IRenderTarget))
        return m_filter->NonDelegatingQueryInterface(riid, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}
