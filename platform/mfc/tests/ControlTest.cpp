// The OLE control container of the framework layer under Wine. The web
// browser control needs a browser engine the test machines do not have, so
// a small in-place control of the test's own, registered for the test
// process, stands in: it takes its place in the container window, asks for
// ambient properties and fires the browser's events (DWebBrowserEvents2).
#include <afxocc.h>

#include <exdisp.h>
#include <gtest/gtest.h>
#include <servprov.h>

#include <string>

namespace {

// Creates a small hand-written OLE control through the framework's control container and watches
// both ends. SetUp registers TestFactory and the site manager, then makes the host window;
// CreateControl has COM call the factory, which stores the new TestControl in g_control. The
// container drives the control through its site, InitNew and DoVerb, and the control notes what
// happened in public members that the tests read. Events travel the other way, from Fire through
// the sink held by EventPoint to BrowserHost's event sink map. Releasing references frees neither
// control nor factory, so the control can be inspected after the container has let go.
class ControlTestApp : public CWinApp {
public:
    ControlTestApp() : CWinApp("control test") {}
};

ControlTestApp theApp;

// {6C1E0D42-8E1B-4F57-9A51-3D2C7B19E804}
const CLSID CLSID_TestControl = {0x6c1e0d42, 0x8e1b, 0x4f57, {0x9a, 0x51, 0x3d, 0x2c, 0x7b, 0x19, 0xe8, 0x04}};
constexpr DISPID kUserAgent = -5513;  // DISPID_AMBIENT_USERAGENT
// The numbers must be those of DWebBrowserEvents2, since the event sink map finds its handler by
// dispid.
constexpr DISPID kStatusTextChange = 102;
constexpr DISPID kBeforeNavigate2 = 250;

/////////////////////////////////////////////////////////////////////////////
// The stand-in control

class TestControl;

// The control's one connection point: the browser's events.
class EventPoint : public IConnectionPoint {
public:
    explicit EventPoint(IConnectionPointContainer* owner) : m_owner(owner) {}
    virtual ~EventPoint() = default;
    // Holds the one reference that Advise took through QueryInterface and Unadvise gives back;
    // null means that nobody is connected.
    IDispatch* m_sink = nullptr;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts: the point is a member of TestControl and goes with it, so no reference decides
    // its life. That is also why QueryInterface and FindConnectionPoint hand it out without
    // counting.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetConnectionInterface(IID* pIID) override {
        *pIID = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override {
        *ppCPC = m_owner;
        m_owner->AddRef();
        return S_OK;
    }
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
        // One sink at a time: a second Advise stops at the first test and leaves the existing sink
        // in place. Otherwise QueryInterface writes straight into m_sink, already counted, and
        // Unadvise later asks for the fixed cookie 1.
        if (m_sink || FAILED(pUnkSink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&m_sink))))
            return CONNECT_E_CANNOTCONNECT;
        *pdwCookie = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD dwCookie) override {
        if (dwCookie != 1 || !m_sink)
            return CONNECT_E_NOCONNECTION;
        m_sink->Release();
        m_sink = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    IConnectionPointContainer* m_owner;
};

class TestControl : public IOleObject, public IOleInPlaceObject, public IPersistStreamInit,
                    public IProvideClassInfo2, public IConnectionPointContainer {
public:
    virtual ~TestControl() {
        if (m_site)
            m_site->Release();
    }

    // What the control saw.
    IOleClientSite* m_site = nullptr;
    EventPoint m_point{this};
    HWND m_hWnd = nullptr;
    RECT m_pos = {};
    bool m_initNew = false;
    bool m_closed = false;
    // Both variants start as VT_EMPTY and m_unknownAmbient as S_OK, so the tests can tell the
    // site's answer from no answer at all.
    VARIANT m_userAgent = {};
    VARIANT m_userMode = {};
    HRESULT m_unknownAmbient = S_OK;

    // By-reference arguments in params are written by the handler, so the caller reads its results
    // there. Without a connected sink the result is E_FAIL.
    HRESULT Fire(DISPID dispid, DISPPARAMS* params) {
        IDispatch* sink = m_point.m_sink;
        return sink ? sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, params, nullptr, nullptr, nullptr)
                      : E_FAIL;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // Each of the five bases has an IUnknown part of its own. Answering IID_IUnknown with the
        // IOleObject one gives the control a single identity, which the test compares with
        // GetControlUnknown. The casts select the right vtable for the interface asked for.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleObject))
            *ppv = static_cast<IOleObject*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceObject) || IsEqualIID(riid, IID_IOleWindow))
            *ppv = static_cast<IOleInPlaceObject*>(this);
        else if (IsEqualIID(riid, IID_IPersistStreamInit))
            *ppv = static_cast<IPersistStreamInit*>(this);
        else if (IsEqualIID(riid, IID_IProvideClassInfo2) || IsEqualIID(riid, IID_IProvideClassInfo))
            *ppv = static_cast<IProvideClassInfo2*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else
            *ppv = nullptr;
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // the test owns the object

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* pSite) override {
        // The new site is counted before the old one is released, so setting the same site twice
        // cannot drop its last reference in between. Null just gives up the site.
        if (pSite)
            pSite->AddRef();
        if (m_site)
            m_site->Release();
        m_site = pSite;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** ppSite) override {
        *ppSite = m_site;
        if (m_site)
            m_site->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override {
        m_closed = true;
        InPlaceDeactivate();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // Activates in place whatever the verb: ask permission, announce the activation, get the
    // parent window and the rectangle, then create the window. On a new control a failure along
    // the way leaves m_hWnd null, and the call returns E_FAIL.
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite* pSite, LONG, HWND, LPCRECT) override {
        IOleInPlaceSite* pIPSite = nullptr;
        if (FAILED(pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pIPSite))))
            return E_NOINTERFACE;
        HWND hWndParent = nullptr;
        IOleInPlaceFrame* pFrame = nullptr;
        IOleInPlaceUIWindow* pDoc = nullptr;
        RECT clip = {};
        OLEINPLACEFRAMEINFO info = {sizeof info};
        HRESULT hr = pIPSite->CanInPlaceActivate();
        // Compared with S_OK, not tested with SUCCEEDED, because a site refuses activation with
        // S_FALSE, which counts as success.
        if (hr == S_OK && SUCCEEDED(pIPSite->OnInPlaceActivate()) && SUCCEEDED(pIPSite->GetWindow(&hWndParent)) &&
            SUCCEEDED(pIPSite->GetWindowContext(&pFrame, &pDoc, &m_pos, &clip, &info))) {
            m_hWnd = CreateWindowExA(0, "STATIC", "test control", WS_CHILD | WS_VISIBLE, m_pos.left, m_pos.top,
                                     m_pos.right - m_pos.left, m_pos.bottom - m_pos.top, hWndParent, nullptr,
                                     nullptr, nullptr);
        }
        if (pFrame)
            pFrame->Release();
        pIPSite->Release();
        // Asks through m_site, not through pSite, so SetClientSite must have come before the verb.
        AskAmbientProperties();
        return m_hWnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override {
        *pClsid = CLSID_TestControl;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // The first flag asks the container to set the site before it initializes the control, the
    // second to activate the control whenever it is visible.
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* pStatus) override {
        *pStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* phwnd) override {
        *phwnd = m_hWnd;
        return m_hWnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override {
        if (m_hWnd)
            DestroyWindow(m_hWnd);
        // Cleared so that a second call, such as one after Close, finds nothing to destroy.
        m_hWnd = nullptr;
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    // The rectangle is relative to the container window and holds edges, while MoveWindow wants
    // width and height, hence the subtractions.
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT) override {
        m_pos = *pos;
        MoveWindow(m_hWnd, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* pClsid) override { return GetUserClassID(pClsid); }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return E_NOTIMPL; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override {
        m_initNew = true;
        return S_OK;
    }

    // IProvideClassInfo2: the events are the browser's.
    STDMETHODIMP GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
    // Tells the container which event interface to connect. FindConnectionPoint must accept the
    // same id, or the container would find no point to advise and the events would go nowhere.
    STDMETHODIMP GetGUID(DWORD kind, GUID* pGuid) override {
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        *pGuid = DIID_DWebBrowserEvents2;
        return S_OK;
    }

    // IConnectionPointContainer with its one connection point.
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        *ppCP = IsEqualIID(riid, DIID_DWebBrowserEvents2) ? &m_point : nullptr;
        return *ppCP ? S_OK : CONNECT_E_NOCONNECTION;
    }

private:
    // Three questions, each with its own source: the user agent comes from BrowserHost, the user
    // mode from the container's default, and 12345 from nobody, so for that one the result code is
    // kept.
    void AskAmbientProperties() {
        IDispatch* pAmbient = nullptr;
        if (FAILED(m_site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pAmbient))))
            return;
        DISPPARAMS none = {};
        pAmbient->Invoke(kUserAgent, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &m_userAgent, nullptr, nullptr);
        pAmbient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &m_userMode, nullptr,
                         nullptr);
        VARIANT ignored;
        VariantInit(&ignored);
        m_unknownAmbient = pAmbient->Invoke(12345, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &ignored, nullptr, nullptr);
        pAmbient->Release();
    }

    ULONG m_refs = 1;
};

// Set by TestFactory and deleted in TearDown. It names the latest control, so a second one in the
// same test would take the place of the first.
TestControl* g_control = nullptr;

class TestFactory : public IClassFactory {
public:
    virtual ~TestFactory() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts again: the factory is a member of the fixture and outlives its registration,
    // which TearDown revokes.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override {
        if (pOuter)
            return CLASS_E_NOAGGREGATION;
        g_control = new TestControl;
        return g_control->QueryInterface(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

/////////////////////////////////////////////////////////////////////////////
// The container side: a derived site answering one more interface, the
// manager that makes it, and a window with ambient properties and an event
// sink map.

class ServiceSite : public COleControlSite {
public:
    explicit ServiceSite(COleControlContainer* pCtrlCont) : COleControlSite(pCtrlCont) {}

    BEGIN_INTERFACE_PART(ServiceProvider, IServiceProvider)
        STDMETHOD(QueryService)(REFGUID guidService, REFIID riid, void** ppv) override;
    END_INTERFACE_PART(ServiceProvider)

    DECLARE_INTERFACE_MAP()
};

BEGIN_INTERFACE_MAP(ServiceSite, COleControlSite)
    INTERFACE_PART(ServiceSite, IID_IServiceProvider, ServiceProvider)
END_INTERFACE_MAP()

STDMETHODIMP_(ULONG) ServiceSite::XServiceProvider::AddRef() {
    // Works out pThis from the part's place inside the site. Passing the call on to the site keeps
    // one reference count and one identity for all its interfaces.
    METHOD_PROLOGUE_EX_(ServiceSite, ServiceProvider)
    return pThis->ExternalAddRef();
}
STDMETHODIMP_(ULONG) ServiceSite::XServiceProvider::Release() {
    METHOD_PROLOGUE_EX_(ServiceSite, ServiceProvider)
    return pThis->ExternalRelease();
}
STDMETHODIMP ServiceSite::XServiceProvider::QueryInterface(REFIID iid, LPVOID* ppvObj) {
    METHOD_PROLOGUE_EX_(ServiceSite, ServiceProvider)
    return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, ppvObj));
}
STDMETHODIMP ServiceSite::XServiceProvider::QueryService(REFGUID, REFIID, void** ppv) {
    *ppv = nullptr;
    return E_NOINTERFACE;
}

class ServiceOccManager : public COccManager {
public:
    // Not owned here: the site belongs to the container, so the pointer is of use only while the
    // control exists.
    ServiceSite* lastSite = nullptr;
    COleControlSite* CreateSite(COleControlContainer* pCtrlCont) override {
        lastSite = new ServiceSite(pCtrlCont);
        return lastSite;
    }
};

class BrowserHost : public CWnd {
public:
    CString statusText;
    CString navigatedUrl;
    long navigateFlags = 0;

    BOOL OnAmbientProperty(COleControlSite* pSite, DISPID dispid, VARIANT* pvar) override {
        if (dispid != kUserAgent)
            return CWnd::OnAmbientProperty(pSite, dispid, pvar);
        // The string passes to the asker, which has to free it; the test does so with
        // VariantClear. TRUE reports that the property was answered, and other properties are left
        // to the base class.
        pvar->vt = VT_BSTR;
        pvar->bstrVal = SysAllocString(L"TestAgent/1.0");
        return TRUE;
    }

protected:
    void OnStatusTextChange(LPCTSTR text) { statusText = text; }
    void BeforeNavigate2(IDispatch*, VARIANT* url, VARIANT* flags, VARIANT*, VARIANT*, VARIANT*, BOOL* cancel) {
        navigatedUrl = url->bstrVal;
        navigateFlags = flags->lVal;
        // "app:send?to=17" starts with the four characters "app:", so it is cancelled. The TRUE
        // written here is 1 in a BOOL, while the test expects VARIANT_TRUE, which is -1, in the
        // event's own variable, so the value has to be converted on the way back.
        if (navigatedUrl.Left(4) == "app:")
            *cancel = TRUE;
    }
    DECLARE_EVENTSINK_MAP()
};

// The id must be the one given to CreateControl, since events are matched by control id and
// dispid. The VTS list has to agree with the handler's parameters in number, order and type,
// because the framework unpacks the arguments by it.
BEGIN_EVENTSINK_MAP(BrowserHost, CWnd)
    ON_EVENT(BrowserHost, AFX_IDW_PANE_FIRST, kStatusTextChange, OnStatusTextChange, VTS_BSTR)
    ON_EVENT(BrowserHost, AFX_IDW_PANE_FIRST, kBeforeNavigate2, BeforeNavigate2,
             VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
END_EVENTSINK_MAP()

class ControlContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxOleInit());
        ASSERT_EQ(CoRegisterClassObject(CLSID_TestControl, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie),
                  S_OK);
        // Has to precede the first control, as the manager decides which site class a control
        // gets.
        AfxEnableControlContainer(&manager);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override {
        // The event test has already destroyed the host. Otherwise this closes a control still in
        // it while g_control is alive; deleting the control first would leave the container with a
        // dead pointer.
        if (host.m_hWnd)
            host.DestroyWindow();
        CoRevokeClassObject(cookie);
        delete g_control;
        g_control = nullptr;
        // Comes last, since revoking the class and releasing COM pointers need OLE still running.
        OleUninitialize();
    }

    TestFactory factory;
    DWORD cookie = 0;
    ServiceOccManager manager;
    BrowserHost host;
};

TEST_F(ControlContainerTest, TheControlTakesItsPlaceAndAsksForAmbientProperties) {
    CWnd browser;
    // Creation, InitNew, DoVerb and the ambient queries all happen inside this call, so the
    // records checked below are complete when it returns.
    ASSERT_TRUE(browser.CreateControl(CLSID_TestControl, "browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100),
                                      &host, AFX_IDW_PANE_FIRST));
    ASSERT_NE(g_control, nullptr);
    EXPECT_TRUE(g_control->m_initNew);
    EXPECT_EQ(browser.m_hWnd, g_control->m_hWnd);
    EXPECT_EQ(browser.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(browser.GetParent(), &host);
    EXPECT_EQ(browser.GetControlUnknown(), static_cast<IOleObject*>(g_control));
    EXPECT_TRUE(CRect(g_control->m_pos) == CRect(0, 0, 200, 100));

    // The window's answer, then the container's defaults.
    ASSERT_EQ(g_control->m_userAgent.vt, VT_BSTR);
    EXPECT_STREQ(g_control->m_userAgent.bstrVal, L"TestAgent/1.0");
    VariantClear(&g_control->m_userAgent);
    ASSERT_EQ(g_control->m_userMode.vt, VT_BOOL);
    EXPECT_EQ(g_control->m_userMode.boolVal, VARIANT_TRUE);
    EXPECT_EQ(g_control->m_unknownAmbient, DISP_E_MEMBERNOTFOUND);

    // The manager made the derived site: its interface map answers more.
    ASSERT_NE(manager.lastSite, nullptr);
    EXPECT_EQ(browser.m_pCtrlSite, manager.lastSite);
    IServiceProvider* pService = nullptr;
    IOleControlSite* pControlSite = nullptr;
    IPersist* pPersist = nullptr;
    ASSERT_EQ(g_control->m_site->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&pService)), S_OK);
    EXPECT_EQ(g_control->m_site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&pControlSite)), S_OK);
    EXPECT_EQ(g_control->m_site->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&pPersist)), E_NOINTERFACE);
    pService->Release();
    pControlSite->Release();

    // Moving the window moves the control through its in-place object.
    browser.MoveWindow(10, 20, 150, 80);
    // Position (10, 20) with size 150 by 80 gives right 10 + 150 = 160 and bottom 20 + 80 = 100.
    EXPECT_TRUE(CRect(g_control->m_pos) == CRect(10, 20, 160, 100));
    CRect rect;
    browser.GetWindowRect(&rect);
    host.ScreenToClient(&rect);
    EXPECT_TRUE(rect == CRect(10, 20, 160, 100));

    browser.DestroyWindow();
    EXPECT_TRUE(g_control->m_closed);
    EXPECT_EQ(g_control->m_site, nullptr);
    EXPECT_EQ(g_control->m_point.m_sink, nullptr);
    EXPECT_EQ(browser.m_hWnd, nullptr);
}

TEST_F(ControlContainerTest, EventsReachTheEventSinkMap) {
    CWnd browser;
    ASSERT_TRUE(browser.CreateControl(CLSID_TestControl, "browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100),
                                      &host, AFX_IDW_PANE_FIRST));
    ASSERT_NE(g_control->m_point.m_sink, nullptr);

    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"Loading page");
    DISPPARAMS status = {&text, nullptr, 1, 0};
    EXPECT_EQ(g_control->Fire(kStatusTextChange, &status), S_OK);
    EXPECT_EQ(host.statusText, "Loading page");
    VariantClear(&text);

    // BeforeNavigate2: arguments in reverse order; the handler's cancel comes back.
    VARIANT url;
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(L"app:send?to=17");
    VARIANT flags;
    flags.vt = VT_I4;
    flags.lVal = 64;
    VARIANT empty;
    VariantInit(&empty);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[7];
    args[6].vt = VT_DISPATCH;
    args[6].pdispVal = nullptr;
    // args[6] is the handler's first parameter and args[0] its last, cancel. The loop points 5 to
    // 1 at an empty variant, then url takes 5 and flags 4, which leaves 3, 2 and 1 empty.
    for (int i : {5, 4, 3, 2, 1}) {
        args[i].vt = VT_BYREF | VT_VARIANT;
        args[i].pvarVal = &empty;
    }
    args[5].pvarVal = &url;
    args[4].pvarVal = &flags;
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &cancel;
    DISPPARAMS navigate = {args, nullptr, 7, 0};
    EXPECT_EQ(g_control->Fire(kBeforeNavigate2, &navigate), S_OK);
    EXPECT_EQ(host.navigatedUrl, "app:send?to=17");
    EXPECT_EQ(host.navigateFlags, 64);
    EXPECT_EQ(cancel, VARIANT_TRUE);
    VariantClear(&url);

    // An event without a handler is ignored; one with the wrong arguments is refused.
    DISPPARAMS none = {};
    EXPECT_EQ(g_control->Fire(999, &none), S_OK);
    // status carries one argument and the handler is declared with seven, so the call is turned
    // away before the handler runs.
    EXPECT_EQ(g_control->Fire(kBeforeNavigate2, &status), DISP_E_BADPARAMCOUNT);

    // The container window's end closes its controls.
    host.DestroyWindow();
    EXPECT_TRUE(g_control->m_closed);
    EXPECT_EQ(g_control->m_point.m_sink, nullptr);
    EXPECT_EQ(browser.m_hWnd, nullptr);
    // The CWnd object outlives its window here, so it must have let go of both the handle and the
    // site before its destructor runs.
    EXPECT_EQ(browser.m_pCtrlSite, nullptr);
}

}  // namespace
