/*
 * Plays the browser control for a host under test. The registration puts a class factory in place
 * of the real browser's, so creating CLSID_WebBrowser in this process yields a FakeControl. The
 * host then sets its site, activates the control to get a child window and connects an event sink,
 * while the control's own helpers call back into the site and fire events as a browser would.
 * Control, automation and test share one BrowserState, which must outlive the control. The
 * functions at the end build event arguments without taking ownership of what they point to.
 */
#include "FakeBrowser.h"

#include <algorithm>

namespace fakes {

// {C4D244B0-D43E-11CF-893B-00AA00BDCE1A}
const IID kIidDocHostShowUI = {0xc4d244b0, 0xd43e, 0x11cf, {0x89, 0x3b, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x1a}};

/////////////////////////////////////////////////////////////////////////////
// EventPoint

EventPoint::~EventPoint() {
    // Drops the reference taken in Advise if the host never disconnected.
    if (m_sink)
        m_sink->Release();
}

// The point answers only for itself. Its container is reached through GetConnectionPointContainer
// and not by a query, as COM treats the two as separate objects.
STDMETHODIMP EventPoint::QueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
// The point is a member of the control, so it counts on the control: whoever holds the point keeps
// the control alive.
STDMETHODIMP_(ULONG) EventPoint::AddRef() { return m_owner->AddRef(); }
STDMETHODIMP_(ULONG) EventPoint::Release() { return m_owner->Release(); }

STDMETHODIMP EventPoint::GetConnectionInterface(IID* pIID) {
    *pIID = DIID_DWebBrowserEvents2;
    return S_OK;
}

STDMETHODIMP EventPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    *ppCPC = m_owner;
    m_owner->AddRef();
    return S_OK;
}

STDMETHODIMP EventPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    // One sink at a time: the test of m_sink comes first, so a second Advise cannot overwrite the
    // connected sink. The reference from a successful query is kept until Unadvise or destruction.
    if (m_sink || FAILED(pUnkSink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&m_sink))))
        return CONNECT_E_CANNOTCONNECT;
    *pdwCookie = 1;
    return S_OK;
}

STDMETHODIMP EventPoint::Unadvise(DWORD dwCookie) {
    // 1 is the only cookie Advise gives out. A second Unadvise fails here because the sink is
    // already null.
    if (dwCookie != 1 || !m_sink)
        return CONNECT_E_NOCONNECTION;
    m_sink->Release();
    // Frees the place for a new Advise and keeps the destructor from releasing the sink again.
    m_sink = nullptr;
    return S_OK;
}

/////////////////////////////////////////////////////////////////////////////
// FakeControl

FakeControl::FakeControl(BrowserState* state)
    : m_state(state), m_automation(CreateAutomation(state, static_cast<IOleObject*>(this))) {
    // Gives the test access to the living control; the destructor takes the pointer back and sets
    // `released`, which shows whether the host let go of its last reference.
    m_state->control = this;
    m_state->released = false;
}

FakeControl::~FakeControl() {
    if (m_site)
        m_site->Release();
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    // The automation has no count of its own, so it is deleted here, once the control's count has
    // ended.
    DestroyAutomation(m_automation);
    m_state->control = nullptr;
    m_state->released = true;
}

// Takes the arguments in the order the event declares them. Their variants are passed on but not
// cleared, so strings and arrays remain the caller's to free. Without a connected sink it returns
// E_FAIL.
HRESULT FakeControl::Fire(DISPID dispid, std::vector<VARIANT> args) {
    IDispatch* pSink = m_point.Sink();
    if (!pSink)
        return E_FAIL;
    // DISPPARAMS holds arguments last to first: {a, b, c} must arrive as {c, b, a}, with c in
    // rgvarg[0].
    std::reverse(args.begin(), args.end());
    DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    return pSink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

HRESULT FakeControl::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    // The handler is asked of the site at each call and released afterwards, so nothing is kept
    // from one call to the next. The helpers below work the same way.
    IDocHostUIHandler* pHandler = SiteInterface<IDocHostUIHandler>(IID_IDocHostUIHandler);
    if (!pHandler)
        return E_NOINTERFACE;
    const HRESULT hr = pHandler->GetHostInfo(pInfo);
    pHandler->Release();
    return hr;
}

HRESULT FakeControl::ShowContextMenu(DWORD id, POINT point) {
    IDocHostUIHandler* pHandler = SiteInterface<IDocHostUIHandler>(IID_IDocHostUIHandler);
    if (!pHandler)
        return E_NOINTERFACE;
    // The cast picks one of the control's several interface bases, as a direct conversion to
    // IUnknown would be ambiguous. The handler gets the address of the local copy of the point.
    const HRESULT hr = pHandler->ShowContextMenu(id, &point, static_cast<IOleObject*>(this), nullptr);
    pHandler->Release();
    return hr;
}

HRESULT FakeControl::GetOptionKeyPath(std::wstring* pKey) {
    IDocHostUIHandler* pHandler = SiteInterface<IDocHostUIHandler>(IID_IDocHostUIHandler);
    if (!pHandler)
        return E_NOINTERFACE;
    LPOLESTR key = nullptr;
    const HRESULT hr = pHandler->GetOptionKeyPath(&key, 0);
    pHandler->Release();
    // The handler allocates the string with the COM task allocator and the caller frees it, hence
    // the copy before CoTaskMemFree. A null key becomes an empty string, and freeing null is
    // allowed.
    pKey->assign(key ? key : L"");
    CoTaskMemFree(key);
    return hr;
}

HRESULT FakeControl::GetExternal(IDispatch** ppDispatch) {
    IDocHostUIHandler* pHandler = SiteInterface<IDocHostUIHandler>(IID_IDocHostUIHandler);
    if (!pHandler)
        return E_NOINTERFACE;
    // A reference the handler gives out passes to the caller. If the site has no handler,
    // *ppDispatch is not written at all.
    const HRESULT hr = pHandler->GetExternal(ppDispatch);
    pHandler->Release();
    return hr;
}

HRESULT FakeControl::ShowMessage(const wchar_t* text, const wchar_t* caption, DWORD type, const wchar_t* helpFile,
                                 DWORD helpContext, LRESULT* pResult) {
    IDocHostShowUI* pShowUI = SiteInterface<IDocHostShowUI>(kIidDocHostShowUI);
    if (!pShowUI)
        return E_NOINTERFACE;
    // The message's owner is the fake's own window, which is null before activation.
    const HRESULT hr = pShowUI->ShowMessage(m_hWnd, const_cast<LPOLESTR>(text), const_cast<LPOLESTR>(caption), type,
                                            const_cast<LPOLESTR>(helpFile), helpContext, pResult);
    pShowUI->Release();
    return hr;
}

HRESULT FakeControl::ShowHelp(const wchar_t* helpFile, UINT command, DWORD data, POINT mouse) {
    IDocHostShowUI* pShowUI = SiteInterface<IDocHostShowUI>(kIidDocHostShowUI);
    if (!pShowUI)
        return E_NOINTERFACE;
    const HRESULT hr = pShowUI->ShowHelp(m_hWnd, const_cast<LPOLESTR>(helpFile), command, data, mouse, nullptr);
    pShowUI->Release();
    return hr;
}

// Reads an ambient property the way a control does, as a property get without arguments on the
// site's IDispatch. The caller clears the value.
HRESULT FakeControl::Ambient(DISPID dispid, VARIANT* pValue) {
    IDispatch* pAmbient = SiteInterface<IDispatch>(IID_IDispatch);
    if (!pAmbient)
        return E_NOINTERFACE;
    DISPPARAMS none = {};
    // Leaves a valid empty variant if the site refuses the property. Earlier contents are not
    // freed.
    VariantInit(pValue);
    const HRESULT hr = pAmbient->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, pValue, nullptr, nullptr);
    pAmbient->Release();
    return hr;
}

STDMETHODIMP FakeControl::QueryInterface(REFIID riid, void** ppv) {
    // IUnknown maps to the IOleObject base at every query, because COM compares objects by this
    // pointer.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleObject))
        *ppv = static_cast<IOleObject*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceObject) || IsEqualIID(riid, IID_IOleWindow))
        *ppv = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(riid, IID_IProvideClassInfo2) || IsEqualIID(riid, IID_IProvideClassInfo))
        *ppv = static_cast<IProvideClassInfo2*>(this);
    else if (IsEqualIID(riid, IID_IConnectionPointContainer))
        *ppv = static_cast<IConnectionPointContainer*>(this);
    else if ((IsEqualIID(riid, IID_IWebBrowser2) || IsEqualIID(riid, IID_IWebBrowserApp) ||
              IsEqualIID(riid, IID_IWebBrowser) || IsEqualIID(riid, IID_IDispatch)) &&
             m_state->giveWebBrowser)
        *ppv = m_automation;
    else
        *ppv = nullptr;
    if (!*ppv)
        return E_NOINTERFACE;
    // Counting the control is right for the automation as well, since its AddRef and Release are
    // forwarded here.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FakeControl::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) FakeControl::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

STDMETHODIMP FakeControl::SetClientSite(IOleClientSite* pSite) {
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot destroy it in between. Null detaches the site.
    if (pSite)
        pSite->AddRef();
    if (m_site)
        m_site->Release();
    m_site = pSite;
    return S_OK;
}

STDMETHODIMP FakeControl::GetClientSite(IOleClientSite** ppSite) {
    *ppSite = m_site;
    if (m_site)
        m_site->AddRef();
    return S_OK;
}

// Closing only removes the window. The site stays referenced until SetClientSite or the destructor
// releases it.
STDMETHODIMP FakeControl::Close(DWORD) { return InPlaceDeactivate(); }

// Treats every verb as a request for in-place activation, using the site passed in rather than the
// stored one.
STDMETHODIMP FakeControl::DoVerb(LONG, LPMSG, IOleClientSite* pSite, LONG, HWND, LPCRECT) {
    IOleInPlaceSite* pIPSite = nullptr;
    if (!pSite || FAILED(pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pIPSite))))
        return E_NOINTERFACE;
    HWND hWndParent = nullptr;
    IOleInPlaceFrame* pFrame = nullptr;
    IOleInPlaceUIWindow* pDoc = nullptr;
    RECT pos = {};
    RECT clip = {};
    OLEINPLACEFRAMEINFO info = {sizeof info, FALSE, nullptr, nullptr, 0};
    // The steps follow the in-place protocol and stop at the first refusal. CanInPlaceActivate is
    // compared with S_OK, because S_FALSE means no and would pass SUCCEEDED.
    if (pIPSite->CanInPlaceActivate() == S_OK && SUCCEEDED(pIPSite->OnInPlaceActivate()) &&
        SUCCEEDED(pIPSite->GetWindow(&hWndParent)) &&
        SUCCEEDED(pIPSite->GetWindowContext(&pFrame, &pDoc, &pos, &clip, &info))) {
        // A plain static window stands in for the browser's. The site gives edges while the call
        // wants sizes: left 10 and right 110 make a width of 100.
        m_hWnd = CreateWindowExA(0, "STATIC", "fake browser", WS_CHILD | WS_VISIBLE, pos.left, pos.top,
                                 pos.right - pos.left, pos.bottom - pos.top, hWndParent, nullptr, nullptr, nullptr);
        m_state->hWnd = m_hWnd;
    }
    // GetWindowContext returns these with references. They start as null, so the tests also cover
    // an activation that stopped earlier.
    if (pFrame)
        pFrame->Release();
    if (pDoc)
        pDoc->Release();
    pIPSite->Release();
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP FakeControl::GetUserClassID(CLSID* pClsid) {
    *pClsid = CLSID_WebBrowser;
    return S_OK;
}

STDMETHODIMP FakeControl::GetMiscStatus(DWORD, DWORD* pStatus) {
    *pStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT;
    return S_OK;
}

STDMETHODIMP FakeControl::GetWindow(HWND* phwnd) {
    *phwnd = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP FakeControl::InPlaceDeactivate() {
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    // Cleared so that a repeated deactivation or the destructor does not destroy the window a
    // second time.
    m_hWnd = nullptr;
    return S_OK;
}

// Moves the window to the new position and ignores the clip rectangle. Before activation there is
// nothing to move and the call succeeds.
STDMETHODIMP FakeControl::SetObjectRects(LPCRECT pos, LPCRECT) {
    if (m_hWnd)
        MoveWindow(m_hWnd, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    return S_OK;
}

// Tells the host which event interface is the default; FindConnectionPoint accepts the same IID.
STDMETHODIMP FakeControl::GetGUID(DWORD kind, GUID* pGuid) {
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *pGuid = DIID_DWebBrowserEvents2;
    return S_OK;
}

STDMETHODIMP FakeControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!IsEqualIID(riid, DIID_DWebBrowserEvents2)) {
        *ppCP = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *ppCP = &m_point;
    // The point shares the control's count, so this is the reference the caller later releases
    // through the point.
    AddRef();
    return S_OK;
}

/////////////////////////////////////////////////////////////////////////////
// FakeBrowserRegistration

FakeBrowserRegistration::FakeBrowserRegistration(BrowserState* state) : m_state(state) {
    // COM must already be initialized on this thread. REGCLS_MULTIPLEUSE lets one registration
    // serve any number of creations, and the result is kept for the destructor's check.
    m_result = CoRegisterClassObject(CLSID_WebBrowser, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
}

FakeBrowserRegistration::~FakeBrowserRegistration() {
    if (SUCCEEDED(m_result))
        CoRevokeClassObject(m_cookie);
}

// A successful query adds no reference, so the object must live as long as its registration, which
// its destructor ends.
STDMETHODIMP FakeBrowserRegistration::QueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP FakeBrowserRegistration::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
    *ppv = nullptr;
    if (pOuter)
        return CLASS_E_NOAGGREGATION;
    // Runs before the control exists, so a test can still change the state that the constructor
    // and the query below use.
    if (m_state->onCreate)
        m_state->onCreate();
    auto* control = new FakeControl(m_state);
    const HRESULT hr = control->QueryInterface(riid, ppv);
    // Gives up the creation reference: the caller's reference now keeps the control alive, or, if
    // the query failed, the control is destroyed here.
    control->Release();
    return hr;
}

/////////////////////////////////////////////////////////////////////////////
// Event arguments

VARIANT BstrArg(const wchar_t* text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text ? SysAllocString(text) : nullptr;
    return v;
}

VARIANT LongArg(long value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT BoolArg(bool value) {
    VARIANT v;
    v.vt = VT_BOOL;
    // An Automation true is -1 with all bits set, so a C++ true must not be stored directly.
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Takes no reference. The caller's pointer must stay valid during the event, and clearing this
// variant would release a reference it does not own.
VARIANT DispatchArg(IDispatch* pDispatch) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = pDispatch;
    return v;
}

// The variant only points at the caller's value, which must outlive the call to Fire. The same
// goes for the other by-reference builders.
VARIANT RefArg(VARIANT* pValue) {
    VARIANT v;
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = pValue;
    return v;
}

// For flags the sink may change, such as a cancel flag: after Fire the caller reads the answer
// from its own variable.
VARIANT BoolRefArg(VARIANT_BOOL* pValue) {
    VARIANT v;
    v.vt = VT_BYREF | VT_BOOL;
    v.pboolVal = pValue;
    return v;
}

VARIANT LongRefArg(long* pValue) {
    VARIANT v;
    v.vt = VT_BYREF | VT_I4;
    v.plVal = pValue;
    return v;
}

// Lets the sink store an object in the caller's pointer; the caller then owns whatever reference
// the sink put there.
VARIANT DispatchRefArg(IDispatch** ppDispatch) {
    VARIANT v;
    v.vt = VT_BYREF | VT_DISPATCH;
    v.ppdispVal = ppDispatch;
    return v;
}

// Builds a one-dimensional byte array with lower bound 0, which the caller destroys after use.
// Empty input gives an array with no elements and skips the copy.
VARIANT BytesArg(const std::string& bytes) {
    VARIANT v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* pData = nullptr;
    if (v.parray && !bytes.empty() && SUCCEEDED(SafeArrayAccessData(v.parray, &pData))) {
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(pData));
        SafeArrayUnaccessData(v.parray);
    }
    return v;
}

}  // namespace fakes
