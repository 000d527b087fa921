#pragma once
// A fake web browser control for the tests of the HTML view. Registered for
// CLSID_WebBrowser in the test process, it takes the real control's place
// in CoCreateInstance: an in-place control with a window, a connection
// point for DWebBrowserEvents2 and the automation of FakeAutomation.cpp.
// Like a browser, it calls its site: the document-host callbacks and the
// ambient properties.

#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "FakeState.h"

namespace fakes {

class FakeControl;

// The control's connection point for DWebBrowserEvents2.
class EventPoint : public IConnectionPoint {
public:
    explicit EventPoint(FakeControl* owner) : m_owner(owner) {}
    virtual ~EventPoint();
    IDispatch* Sink() const { return m_sink; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* pIID) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    FakeControl* m_owner;
    IDispatch* m_sink = nullptr;
};

class FakeControl : public IOleObject,
                    public IOleInPlaceObject,
                    public IProvideClassInfo2,
                    public IConnectionPointContainer {
public:
    explicit FakeControl(BrowserState* state);
    virtual ~FakeControl();
    FakeControl(const FakeControl&) = delete;
    FakeControl& operator=(const FakeControl&) = delete;

    // Fires an event; the arguments in their declared order.
    HRESULT Fire(DISPID dispid, std::vector<VARIANT> args = {});
    bool HasEventSink() const { return m_point.Sink() != nullptr; }

    // The site's callbacks, as the browser makes them; E_NOINTERFACE
    // when the site does not offer the interface.
    HRESULT GetHostInfo(DOCHOSTUIINFO* pInfo);
    HRESULT ShowContextMenu(DWORD id, POINT point);
    HRESULT GetOptionKeyPath(std::wstring* pKey);
    HRESULT GetExternal(IDispatch** ppDispatch);
    HRESULT ShowMessage(const wchar_t* text, const wchar_t* caption, DWORD type, const wchar_t* helpFile,
                        DWORD helpContext, LRESULT* pResult);
    HRESULT ShowHelp(const wchar_t* helpFile, UINT command, DWORD data, POINT mouse);
    HRESULT Ambient(DISPID dispid, VARIANT* pValue);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* pSite) override;
    STDMETHODIMP GetClientSite(IOleClientSite** ppSite) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite* pSite, LONG, HWND, LPCRECT) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* pStatus) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* phwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IProvideClassInfo2: the events are DWebBrowserEvents2.
    STDMETHODIMP GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetGUID(DWORD kind, GUID* pGuid) override;

    // IConnectionPointContainer with its one connection point.
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

private:
    // An interface of the client site with a reference, or null.
    template <class T>
    T* SiteInterface(REFIID iid) {
        T* p = nullptr;
        if (!m_site || FAILED(m_site->QueryInterface(iid, reinterpret_cast<void**>(&p))))
            return nullptr;
        return p;
    }

    BrowserState* m_state;
    void* m_automation;  // the IWebBrowser2 part
    LONG m_refs = 1;
    IOleClientSite* m_site = nullptr;
    EventPoint m_point{this};
    HWND m_hWnd = nullptr;
};

// Registers the fake control for CLSID_WebBrowser in this process for its
// lifetime; every control it makes works on `state`.
class FakeBrowserRegistration : public IClassFactory {
public:
    explicit FakeBrowserRegistration(BrowserState* state);
    virtual ~FakeBrowserRegistration();
    FakeBrowserRegistration(const FakeBrowserRegistration&) = delete;
    FakeBrowserRegistration& operator=(const FakeBrowserRegistration&) = delete;

    HRESULT Result() const { return m_result; }
    // The control made last, while it lives; else null.
    FakeControl* Control() const { return m_state->control ? static_cast<FakeControl*>(m_state->control) : nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    BrowserState* m_state;
    DWORD m_cookie = 0;
    HRESULT m_result;
};

// VARIANT arguments for FakeControl::Fire (their owners free them).
VARIANT BstrArg(const wchar_t* text);
VARIANT LongArg(long value);
VARIANT BoolArg(bool value);
VARIANT DispatchArg(IDispatch* pDispatch);
VARIANT RefArg(VARIANT* pValue);           // VT_BYREF | VT_VARIANT
VARIANT BoolRefArg(VARIANT_BOOL* pValue);  // VT_BYREF | VT_BOOL
VARIANT LongRefArg(long* pValue);          // VT_BYREF | VT_I4
VARIANT DispatchRefArg(IDispatch** ppDispatch);
// A byte safe array variant (post data).
VARIANT BytesArg(const std::string& bytes);

}  // namespace fakes
