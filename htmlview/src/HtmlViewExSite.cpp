// The browser control's site (document-host callbacks) and the container
// manager that makes it.
#include "HtmlViewEx.h"

#include <new>

namespace {

// {C4D244B0-D43E-11CF-893B-00AA00BDCE1A}, which the system's import libraries lack.
const IID kIidDocHostShowUI = {0xc4d244b0, 0xd43e, 0x11cf, {0x89, 0x3b, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x1a}};

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CHtmlViewExOccManager

COleControlSite* CHtmlViewExOccManager::CreateSite(COleControlContainer* pCtrlCont) {
    // The non-throwing new makes a failed allocation a null return instead of an exception, and
    // the remembered pointer is then null too. Only the newest site is remembered, so a second
    // call replaces the first.
    m_pLastSite = new (std::nothrow) CHtmlViewExSite(pCtrlCont);
    return m_pLastSite;
}

/////////////////////////////////////////////////////////////////////////////
// CHtmlViewExSite

BEGIN_INTERFACE_MAP(CHtmlViewExSite, COleControlSite)
    INTERFACE_PART(CHtmlViewExSite, IID_IDocHostUIHandler, DocHostUIHandler)
    INTERFACE_PART(CHtmlViewExSite, kIidDocHostShowUI, DocHostShowUI)
END_INTERFACE_MAP()

CHtmlViewExSite::CHtmlViewExSite(COleControlContainer* pCtrlCont)
    : COleControlSite(pCtrlCont), m_dwHostInfoFlags(0), m_dwDblClk(0), m_bCustomHelp(FALSE),
      m_bCustomMessage(FALSE), m_bCustomContextMenu(FALSE), m_bAdvancedContextMenu(FALSE) {}

// Null without a container, and also when the container's window is not a CView: the cast checks
// the run-time class instead of assuming it.
CView* CHtmlViewExSite::GetView() const {
    return m_pCtrlCont ? DYNAMIC_DOWNCAST(CView, m_pCtrlCont->m_pWnd) : nullptr;
}

// The callbacks that need the view's handlers go through this stricter cast and treat null as a
// customization that is off.
CHtmlViewEx* CHtmlViewExSite::GetHtmlView() const {
    return m_pCtrlCont ? DYNAMIC_DOWNCAST(CHtmlViewEx, m_pCtrlCont->m_pWnd) : nullptr;
}

// The pointer is borrowed: FALSE asks the document not to add a reference. A caller that hands it
// on, as GetExternal does, must add one itself.
IDispatch* CHtmlViewExSite::GetDispatch() const {
    CView* pView = GetView();
    CDocument* pDocument = pView ? pView->GetDocument() : nullptr;
    return pDocument ? pDocument->GetIDispatch(FALSE) : nullptr;
}

namespace {

// A text from the browser in the ANSI code page; null is empty.
CString AnsiText(LPCOLESTR text) { return CString(text); }

// Runs a handler of the view: its exceptions end inside the COM call.
template <class Handler>
HRESULT CallView(Handler handler) {
    // No C++ exception may cross a COM boundary, so both kinds of catch end in the same error
    // code. The handler runs before this returns, which lets the callers' lambdas capture their
    // locals by reference.
    try {
        handler();
        return S_OK;
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, and whoever catches one must delete it.
        e->Delete();
    } catch (...) {
    }
    return E_UNEXPECTED;
}

}  // namespace

// Each interface part is an object nested in the site. METHOD_PROLOGUE_EX gets from the part back
// to the site as pThis, and the three methods delegate there, so both parts share one reference
// count and one identity.
#define HTMLSITE_IUNKNOWN(localClass)                                                       \
    STDMETHODIMP_(ULONG) CHtmlViewExSite::X##localClass::AddRef() {                        \
        METHOD_PROLOGUE_EX(CHtmlViewExSite, localClass)                                     \
        return pThis->ExternalAddRef();                                                     \
    }                                                                                       \
    STDMETHODIMP_(ULONG) CHtmlViewExSite::X##localClass::Release() {                       \
        METHOD_PROLOGUE_EX(CHtmlViewExSite, localClass)                                     \
        return pThis->ExternalRelease();                                                    \
    }                                                                                       \
    STDMETHODIMP CHtmlViewExSite::X##localClass::QueryInterface(REFIID iid, LPVOID* ppvObj) { \
        METHOD_PROLOGUE_EX(CHtmlViewExSite, localClass)                                     \
        return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, ppvObj));           \
    }

HTMLSITE_IUNKNOWN(DocHostUIHandler)
HTMLSITE_IUNKNOWN(DocHostShowUI)

// Document-host handler.

STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                                                                  IDispatch* pdispReserved) {
    // The advanced switch alone changes nothing: without the custom switch the call ends here,
    // whatever the other one says.
    METHOD_PROLOGUE_EX(CHtmlViewExSite, DocHostUIHandler)
    CHtmlViewEx* pView = pThis->GetHtmlView();
    if (!pThis->m_bCustomContextMenu || !pView)
        return E_NOTIMPL;  // the browser shows its own menu
    // A null position counts as the screen's origin.
    const POINT point = ppt ? *ppt : POINT{0, 0};
    if (!pThis->m_bAdvancedContextMenu) {
        // The message is sent, not posted, so the view has handled it before the browser gets its
        // answer. Each coordinate keeps 16 bits: -5 travels as 0xFFFB and must be read back as a
        // signed value.
        pView->SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(point.x, point.y));
        return S_OK;
    }
    return CallView([&] { pView->OnAdvancedContextMenu(dwID, CPoint(point), pcmdtReserved, pdispReserved); });
}

STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    METHOD_PROLOGUE_EX(CHtmlViewExSite, DocHostUIHandler)
    if (!pInfo)
        return E_POINTER;
    // Just these two members are written; the size and the rest of the structure stay as the
    // caller filled them.
    pInfo->dwFlags = pThis->m_dwHostInfoFlags;
    pInfo->dwDoubleClick = pThis->m_dwDblClk;
    return S_OK;
}

STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                                         IOleInPlaceFrame*, IOleInPlaceUIWindow*) {
    // S_OK claims the user interface as the host's business, so the browser puts up no menus or
    // toolbars of its own.
    return S_OK;
}
STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::HideUI() { return S_OK; }
STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::UpdateUI() { return S_OK; }
STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return E_NOTIMPL;
}
// S_FALSE says that the key was not translated here, which leaves it to the browser.
STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }

STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::GetOptionKeyPath(LPOLESTR* pchKey, DWORD) {
    if (!pchKey)
        return E_POINTER;
    *pchKey = nullptr;
    // MFC has a registry key only after the application called SetRegistryKey; with profile files
    // the pointer is null.
    CWinApp* pApp = AfxGetApp();
    if (!pApp || !pApp->m_pszRegistryKey || !pApp->m_pszAppName)
        return E_NOTIMPL;  // no profile key: the browser keeps its own options
    CString path;
    // Key "A" and name "B" give "Software\A\B\WebBrowser", with no root key in front.
    path.Format("Software\\%s\\%s\\WebBrowser", pApp->m_pszRegistryKey, pApp->m_pszAppName);
    const CStringW widePath(path);
    // GetLength leaves out the terminator, hence the one more. The 23 characters of the path above
    // take 24 * 2 = 48 bytes.
    const size_t bytes = (static_cast<size_t>(widePath.GetLength()) + 1) * sizeof(WCHAR);
    // The browser frees the text with CoTaskMemFree, so it must come from the COM task allocator.
    auto* key = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
    if (!key)
        return E_OUTOFMEMORY;
    // The result is set after the copy; on each earlier failure past the null check the caller
    // finds null.
    memcpy(key, widePath.GetString(), bytes);
    *pchKey = key;
    return S_OK;
}

STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget) {
    if (ppDropTarget)
        *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::GetExternal(IDispatch** ppDispatch) {
    METHOD_PROLOGUE_EX(CHtmlViewExSite, DocHostUIHandler)
    if (!ppDispatch)
        return E_POINTER;
    *ppDispatch = pThis->GetDispatch();
    // Covers a missing view, a view without a document and a document that yields no interface.
    // Otherwise the AddRef below gives the browser a reference of its own to release.
    if (!*ppDispatch)
        return E_PENDING;
    (*ppDispatch)->AddRef();
    return S_OK;
}

STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut) {
    if (ppchURLOut)
        *ppchURLOut = nullptr;
    // The cleared output and this answer together leave the browser's URL unchanged.
    return E_NOTIMPL;
}

STDMETHODIMP CHtmlViewExSite::XDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject** ppDORet) {
    if (ppDORet)
        *ppDORet = nullptr;
    return E_NOTIMPL;
}

// Show-UI handler: each text converted on its own, uncut.

STDMETHODIMP CHtmlViewExSite::XDocHostShowUI::ShowMessage(HWND hwnd, LPOLESTR lpstrText, LPOLESTR lpstrCaption,
                                                           DWORD dwType, LPOLESTR lpstrHelpFile, DWORD dwHelpContext,
                                                           LRESULT* plResult) {
    METHOD_PROLOGUE_EX(CHtmlViewExSite, DocHostShowUI)
    CHtmlViewEx* pView = pThis->GetHtmlView();
    if (!pThis->m_bCustomMessage || !pView)
        return S_FALSE;  // the browser shows its own box
    // Starts at zero so that a handler that throws still leaves a defined result. It is a long for
    // the handler's sake and is widened to LRESULT below.
    long result = 0;
    const HRESULT hr = CallView([&] {
        pView->OnShowMessage(hwnd, AnsiText(lpstrText), AnsiText(lpstrCaption), dwType, AnsiText(lpstrHelpFile),
                             dwHelpContext, &result);
    });
    // The result is optional, and it is written even when the handler failed. On the S_FALSE path
    // above it is not touched.
    if (plResult)
        *plResult = result;
    return hr;
}

STDMETHODIMP CHtmlViewExSite::XDocHostShowUI::ShowHelp(HWND hwnd, LPOLESTR pszHelpFile, UINT uCommand, DWORD dwData,
                                                        POINT ptMouse, IDispatch* pDispatchObjectHit) {
    METHOD_PROLOGUE_EX(CHtmlViewExSite, DocHostShowUI)
    CHtmlViewEx* pView = pThis->GetHtmlView();
    if (!pThis->m_bCustomHelp || !pView)
        return S_FALSE;
    // Unlike a message, help has no result to pass back; the browser learns just whether the
    // handler ended normally.
    return CallView([&] { pView->OnShowHelp(hwnd, AnsiText(pszHelpFile), uCommand, dwData, ptMouse, pDispatchObjectHit); });
}
