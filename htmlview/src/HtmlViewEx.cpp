// The HTML view: creation with its container manager, navigation, the
// browser's properties, events and the "app:" protocol, commands.
#include "HtmlViewEx.h"

#include <idispids.h>
#include <mshtmdid.h>

#include <algorithm>
#include <cstring>
#include <new>

// {ED016940-BD5B-11CF-BA4E-00C04FD70816}
extern "C" const GUID CGID_IWebBrowser = {0xed016940, 0xbd5b, 0x11cf, {0xba, 0x4e, 0x00, 0xc0, 0x4f, 0xd7, 0x08, 0x16}};

namespace {

// The browser's events (DWebBrowserEvents2) by DISPID.
enum BrowserEvent : DISPID {
    // These numbers must equal the DISPIDs the browser control fires, because the event sink map
    // below matches an incoming event to its handler by this number alone. A wrong value compiles
    // and the handler simply stays silent.
    kStatusTextChange = 102,
    kDownloadComplete = 104,
    kCommandStateChange = 105,
    kDownloadBegin = 106,
    kProgressChange = 108,
    kPropertyChange = 112,
    kTitleChange = 113,
    kBeforeNavigate2 = 250,
    kNewWindow2 = 251,
    kNavigateComplete2 = 252,
    kOnQuit = 253,
    kOnVisible = 254,
    kOnToolBar = 255,
    kOnMenuBar = 256,
    kOnStatusBar = 257,
    kOnFullScreen = 258,
    kDocumentComplete = 259,
    kOnTheaterMode = 260,
    kOnAddressBar = 261,
    kWindowSetResizable = 262,
    kWindowClosing = 263,
    kWindowSetLeft = 264,
    kWindowSetTop = 265,
    kWindowSetWidth = 266,
    kWindowSetHeight = 267,
    kClientToHostWindow = 268,
    kSetSecureLockIcon = 269,
    kFileDownload = 270,
};

// IWebBrowser2's GetProperty method through IDispatch.
constexpr DISPID kGetPropertyMethod = 303;

// Commands of the view's command map.
constexpr UINT kViewSourceCommand = 2139;
constexpr UINT kInternetOptionsCommand = 2135;
// These ids are what a menu item or accelerator has to send to reach the matching ON_COMMAND
// handler of the view, so resources and constants must change together.
constexpr UINT kFindOnThisPageCommand = 67;

// The browser's own commands in CGID_IWebBrowser.
constexpr DWORD kBrowserFind = 1;
// Sent by ExecCmdTarget as the command id within the CGID_IWebBrowser group. The same numbers mean
// something else in the standard command group that OnFilePrint uses.
constexpr DWORD kBrowserViewSource = 2;
constexpr DWORD kBrowserOptions = 3;

// The answer to the browser's download-control ambient query. Images are the one kind of content
// switched on here; the DLCTL bits for videos and background sounds are left clear.
constexpr long kDownloadControl = DLCTL_DLIMAGES;
// Upper bound for SetFontSize, which clamps to 0..4 before the value reaches the browser's zoom
// command.
constexpr int kLargestFontSize = 4;

// VARIANT_TRUE is -1, not 1, so a BOOL cannot be handed to the browser unchanged. Any nonzero
// BOOL, for instance 1 or 8, becomes -1 here.
VARIANT_BOOL ToVariantBool(BOOL value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The value a VARIANT refers to (through VT_BYREF | VT_VARIANT), or null.
const VARIANT* Referenced(const VARIANT* pVar) {
    // Each pass follows one level of reference, so a VARIANT that points to a VARIANT that points
    // to a string ends at the string. Other by-reference types, such as VT_BYREF | VT_BSTR, stop
    // the loop and are left to VariantChangeType.
    while (pVar && pVar->vt == (VT_BYREF | VT_VARIANT))
        pVar = pVar->pvarVal;
    return pVar;
}

// The length comes from the BSTR itself, so a null BSTR counts as length 0 and gives an empty
// string. The wide text is converted to the narrow characters that the rest of the view uses. The
// caller keeps ownership of the BSTR.
CString StringFromBstr(BSTR text) { return CString(text, static_cast<int>(::SysStringLen(text))); }

// An event argument as text; empty when it is missing or not text.
CString StringFromVariant(const VARIANT* pVar) {
    pVar = Referenced(pVar);
    if (!pVar)
        return CString();
    if (pVar->vt == VT_BSTR)
        return StringFromBstr(pVar->bstrVal);
    // The conversion goes into a separate variant so that the event's own argument, which belongs
    // to the browser, stays as it was.
    VARIANT text;
    ::VariantInit(&text);
    CString result;
    // The text must be copied into the result before VariantClear, which frees the converted BSTR.
    // A failed conversion leaves the result empty.
    if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(pVar), 0, VT_BSTR)))
        result = StringFromBstr(text.bstrVal);
    ::VariantClear(&text);
    return result;
}

// An event argument as a number; 0 when it is missing or not a number.
long LongFromVariant(const VARIANT* pVar) {
    pVar = Referenced(pVar);
    if (!pVar)
        return 0;
    // Works as in StringFromVariant: a scratch variant takes the conversion. A text argument such
    // as "12" also yields 12, since VariantChangeType parses it, and a failure leaves 0.
    VARIANT number;
    ::VariantInit(&number);
    long result = 0;
    if (SUCCEEDED(::VariantChangeType(&number, const_cast<VARIANT*>(pVar), 0, VT_I4)))
        result = number.lVal;
    ::VariantClear(&number);
    return result;
}

// The bytes of an array argument (post data); none for anything else.
void BytesFromVariant(const VARIANT* pVar, CByteArray& bytes) {
    bytes.RemoveAll();
    pVar = Referenced(pVar);
    if (!pVar || !(pVar->vt & VT_ARRAY))
        return;
    // With VT_BYREF the variant holds a pointer to the array pointer, otherwise the array pointer
    // itself. Either level may be null, and both cases end with no bytes.
    SAFEARRAY* pArray = (pVar->vt & VT_BYREF) ? (pVar->pparray ? *pVar->pparray : nullptr) : pVar->parray;
    if (!pArray)
        return;
    // The byte count is the element size times the element count of each dimension. A
    // one-dimensional byte array of 12 elements gives 1 * 12 = 12. The product is kept in 64 bits
    // so that a large array is not cut to a small count before the limit is tested.
    ULONGLONG size = pArray->cbElements;
    for (USHORT dim = 0; dim < pArray->cDims; ++dim)
        size *= pArray->rgsabound[dim].cElements;
    void* pData = nullptr;
    // The upper limit keeps the size within an int, which BeforeNavigate2 relies on when it casts
    // the text length. SafeArrayAccessData comes last in the test, so the array is locked just
    // when the copy and the matching unlock follow.
    if (size == 0 || size > 0x7FFFFFFF || FAILED(::SafeArrayAccessData(pArray, &pData)))
        return;
    bytes.SetSize(static_cast<INT_PTR>(size));
    std::memcpy(bytes.GetData(), pData, static_cast<size_t>(size));
    ::SafeArrayUnaccessData(pArray);
}

// Bytes as a one-dimensional byte safe array variant.
void SetByteArray(COleVariant& var, const void* pData, DWORD length) {
    // Frees what the variant held before, since vt and parray are overwritten directly below.
    var.Clear();
    SAFEARRAY* pArray = ::SafeArrayCreateVector(VT_UI1, 0, length);
    if (!pArray)
        AfxThrowMemoryException();
    void* pDest = nullptr;
    // A zero length skips the copy, so pData may be null then. The variant still receives an
    // array, one with no elements.
    if (length && SUCCEEDED(::SafeArrayAccessData(pArray, &pDest))) {
        std::memcpy(pDest, pData, length);
        ::SafeArrayUnaccessData(pArray);
    }
    // From here the variant owns the safe array, and the COleVariant destructor frees it. Callers
    // must not destroy the array themselves.
    var.vt = VT_ARRAY | VT_UI1;
    var.parray = pArray;
}

// Post data given as a pointer and a length (0: a string); none when null.
void SetPostData(COleVariant& var, LPVOID lpvPostData, DWORD dwPostDataLen) {
    // Leaves the variant VT_EMPTY, which tells the browser that there is no post data at all. That
    // differs from an empty string, which yields an array of length 0.
    if (!lpvPostData)
        return;
    // Length 0 means the data is a terminated string: "a=1" is sent as 3 bytes, without its
    // terminator. Binary data therefore has to come with its real length.
    if (dwPostDataLen == 0)
        dwPostDataLen = static_cast<DWORD>(std::strlen(static_cast<const char*>(lpvPostData)));
    SetByteArray(var, lpvPostData, dwPostDataLen);
}

// The file name of the current resource module; false when it cannot be
// read whole.
bool ResourceModuleName(CString& name) {
    char module[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(AfxGetResourceHandle(), module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    name = CString(module, static_cast<int>(length));
    return true;
}

// A BSTR that frees itself.
class Bstr {
public:
    // A null text passes through CString and becomes an empty BSTR rather than a null one.
    explicit Bstr(LPCTSTR text) : m_bstr(CString(text).AllocSysString()) {}
    ~Bstr() { ::SysFreeString(m_bstr); }
    // Copying is ruled out because two objects holding the same BSTR would both free it.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    // Lends the BSTR for the length of a call; it stays valid just as long as this object does.
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

}  // namespace

// Lets the framework create the view from its runtime class through the default constructor. In
// the event sink map further down, the control id AFX_IDW_PANE_FIRST must be the one that Create
// gives the browser control, and each VTS_ list must agree with its handler's parameters, because
// the framework builds the call from that list.
IMPLEMENT_DYNCREATE(CHtmlViewEx, CFormView)

BEGIN_MESSAGE_MAP(CHtmlViewEx, CFormView)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_COMMAND(ID_FILE_PRINT, &CHtmlViewEx::OnFilePrint)
    ON_COMMAND(kViewSourceCommand, &CHtmlViewEx::OnViewSource)
    ON_COMMAND(kInternetOptionsCommand, &CHtmlViewEx::OnToolsInternetOptions)
    ON_COMMAND(kFindOnThisPageCommand, &CHtmlViewEx::OnEditFindOnThisPage)
    ON_COMMAND(ID_EDIT_CUT, &CHtmlViewEx::OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, &CHtmlViewEx::OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, &CHtmlViewEx::OnEditPaste)
    ON_COMMAND(ID_EDIT_SELECT_ALL, &CHtmlViewEx::OnEditSelectall)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CHtmlViewEx, CFormView)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kStatusTextChange, OnStatusTextChange, VTS_BSTR)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kDownloadComplete, OnDownloadComplete, VTS_NONE)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kCommandStateChange, OnCommandStateChange, VTS_I4 VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kDownloadBegin, OnDownloadBegin, VTS_NONE)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kProgressChange, OnProgressChange, VTS_I4 VTS_I4)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kPropertyChange, OnPropertyChange, VTS_BSTR)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kTitleChange, OnTitleChange, VTS_BSTR)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kBeforeNavigate2, BeforeNavigate2,
             VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kNewWindow2, OnNewWindow2, VTS_PDISPATCH VTS_PBOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kNavigateComplete2, NavigateComplete2, VTS_DISPATCH VTS_PVARIANT)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kOnQuit, OnQuit, VTS_NONE)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kOnVisible, OnVisible, VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kOnToolBar, OnToolBar, VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kOnMenuBar, OnMenuBar, VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kOnStatusBar, OnStatusBar, VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kOnFullScreen, OnFullScreen, VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kDocumentComplete, DocumentComplete, VTS_DISPATCH VTS_PVARIANT)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kOnTheaterMode, OnTheaterMode, VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kOnAddressBar, OnAddressBar, VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kWindowSetResizable, OnWindowSetResizable, VTS_BOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kWindowClosing, OnWindowClosing, VTS_BOOL VTS_PBOOL)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kWindowSetLeft, OnWindowSetLeft, VTS_I4)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kWindowSetTop, OnWindowSetTop, VTS_I4)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kWindowSetWidth, OnWindowSetWidth, VTS_I4)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kWindowSetHeight, OnWindowSetHeight, VTS_I4)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kClientToHostWindow, OnClientToHostWindow, VTS_PI4 VTS_PI4)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kSetSecureLockIcon, OnSetSecureLockIcon, VTS_I4)
    ON_EVENT(CHtmlViewEx, AFX_IDW_PANE_FIRST, kFileDownload, OnFileDownload, VTS_PBOOL)
END_EVENTSINK_MAP()

CHtmlViewEx::CHtmlViewEx()
    : CFormView(static_cast<LPCTSTR>(nullptr)), m_pOccManager(nullptr), m_nFontSize(-1), m_bNoStatusText(FALSE),
      m_bOffline(FALSE), m_bSilent(FALSE), m_strUserAgent("CHtmlViewEx 1.0"), m_pBrowserApp(nullptr),
      m_pBrowserSite(nullptr) {}

// After a normal WM_DESTROY the pointer is already null, because OnDestroy has released it. The
// release here covers a view that goes away while it still holds the browser.
CHtmlViewEx::~CHtmlViewEx() {
    if (m_pBrowserApp)
        m_pBrowserApp->Release();
    m_pBrowserApp = nullptr;
    ReleaseManager();
}

// Called by the destructor and at the start of manager creation in Create. It may be called with
// no manager, and then does nothing.
void CHtmlViewEx::ReleaseManager() {
    if (!m_pOccManager)
        return;
    // The framework keeps a plain pointer to the installed manager, so it must be replaced before
    // the delete. If a second view has installed its own manager since, that one is current and
    // stays in place; this view then just deletes its own.
    if (AfxGetOccManager() == m_pOccManager)
        AfxEnableControlContainer();
    delete m_pOccManager;
    m_pOccManager = nullptr;
    // The site pointer was obtained through the manager, so it is dropped together with it and
    // GetSite returns null from now on.
    m_pBrowserSite = nullptr;
}

/////////////////////////////////////////////////////////////////////////////
// Creation

BOOL CHtmlViewEx::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // The context is kept in the member just while the window is being created and is cleared
    // after success, since it belongs to the caller. The base call goes to CView::Create rather
    // than CFormView::Create because this view has no dialog template: its constructor passes a
    // null one.
    m_pCreateContext = pContext;
    // A window that failed to come up has deleted its view (PostNcDestroy).
    if (!CView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    m_pCreateContext = nullptr;

    // Frees a manager this object may still hold before the pointer is overwritten.
    ReleaseManager();
    m_pOccManager = new (std::nothrow) CHtmlViewExOccManager;
    if (m_pOccManager) {
        // Has to come before CreateControl: the framework asks the installed manager for the
        // control's site, and this is how the browser gets a CHtmlViewExSite instead of the
        // default one.
        AfxEnableControlContainer(m_pOccManager);
        CRect client;
        GetClientRect(&client);
        if (m_wndBrowser.CreateControl(CLSID_WebBrowser, lpszWindowName, WS_VISIBLE | WS_CHILD, client, this,
                                       AFX_IDW_PANE_FIRST)) {
            // The site is taken over just when the control really sits in the one that this view's
            // manager made last. That makes the typed pointer valid; otherwise it stays null and
            // the site settings have no effect.
            if (m_wndBrowser.m_pCtrlSite && m_wndBrowser.m_pCtrlSite == m_pOccManager->m_pLastSite)
                m_pBrowserSite = m_pOccManager->m_pLastSite;
            // The interface obtained here carries a reference, which OnDestroy or the destructor
            // gives back.
            IUnknown* pUnknown = m_wndBrowser.GetControlUnknown();
            if (pUnknown &&
                SUCCEEDED(pUnknown->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pBrowserApp))) &&
                m_pBrowserApp)
                return TRUE;
        }
    }
    // Reached when no usable IWebBrowser2 was obtained, so there is no reference to release. The
    // control goes first, then the view window; after the second call this object is gone, so no
    // member may be touched before returning.
    m_pBrowserApp = nullptr;
    m_wndBrowser.DestroyWindow();
    DestroyWindow();  // deletes the view
    return FALSE;
}

// The stored pointer is compared, not dereferenced, so a pointer left over after the control has
// lost its site yields null. The UI setters and getters below go through this check.
CHtmlViewExSite* CHtmlViewEx::GetSite() const {
    return m_pBrowserSite && m_wndBrowser.m_pCtrlSite == m_pBrowserSite ? m_pBrowserSite : nullptr;
}

// Answers the properties the browser asks its host for; TRUE means pvar has been filled in.
// Anything not listed goes to the base class.
BOOL CHtmlViewEx::OnAmbientProperty(COleControlSite* pSite, DISPID dispid, VARIANT* pvar) {
    switch (dispid) {
    case DISPID_AMBIENT_USERAGENT:
        pvar->vt = VT_BSTR;
        // A fresh BSTR is made for each query, because the receiver of the variant frees it.
        pvar->bstrVal = m_strUserAgent.AllocSysString();
        return TRUE;
    case DISPID_AMBIENT_DLCONTROL:
        pvar->vt = VT_I4;
        pvar->lVal = kDownloadControl;
        return TRUE;
    case DISPID_AMBIENT_SILENT:
        pvar->vt = VT_BOOL;
        // Comes from the member that SetSilent stores, not from the browser, so it can be answered
        // while the control is still being created.
        pvar->boolVal = ToVariantBool(m_bSilent);
        return TRUE;
    case DISPID_AMBIENT_OFFLINEIFNOTCONNECTED:
        pvar->vt = VT_BOOL;
        pvar->boolVal = ToVariantBool(m_bOffline);
        return TRUE;
    case DISPID_AMBIENT_USERMODE:
        pvar->vt = VT_BOOL;
        // Tells the control that it is running in a live application and not in a designer.
        pvar->boolVal = VARIANT_TRUE;
        return TRUE;
    default:
        return CFormView::OnAmbientProperty(pSite, dispid, pvar);
    }
}

// Nothing to draw: the browser control covers the client area and paints itself.
void CHtmlViewEx::OnDraw(CDC*) {}

void CHtmlViewEx::OnSize(UINT nType, int cx, int cy) {
    CFormView::OnSize(nType, cx, cy);
    // WM_SIZE already arrives while the view window is being created, before the browser exists.
    if (!::IsWindow(m_wndBrowser.m_hWnd))
        return;
    // The browser's frame lies outside the view's client area.
    CRect rect;
    // The rectangle is widened by the browser's border, so that the border falls outside the
    // visible area. With a two-pixel edge and no other frame, a client area of 300 x 200 becomes
    // left -2, top -2, width 304, height 204.
    GetClientRect(&rect);
    ::AdjustWindowRectEx(&rect, m_wndBrowser.GetStyle(), FALSE, WS_EX_CLIENTEDGE);
    m_wndBrowser.SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                              SWP_NOACTIVATE | SWP_NOZORDER);
}

// Goes straight to the default window procedure, which validates the update region. The usual view
// painting through OnDraw is bypassed.
void CHtmlViewEx::OnPaint() { Default(); }

// The browser interface is released while the control window still exists, since a parent gets
// WM_DESTROY before its children are destroyed. With the pointer null, the property and command
// methods turn into no-ops that return their defaults.
void CHtmlViewEx::OnDestroy() {
    if (m_pBrowserApp) {
        m_pBrowserApp->Release();
        m_pBrowserApp = nullptr;
    }
    CFormView::OnDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// Navigation

void CHtmlViewEx::Navigate(LPCTSTR lpszURL, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                           LPVOID lpvPostData, DWORD dwPostDataLen) {
    if (!m_pBrowserApp)
        return;
    // Holds the url until the call below has returned, then frees it.
    Bstr url(lpszURL);
    COleVariant flags(static_cast<long>(dwFlags), VT_I4);
    // Braces are needed here: with parentheses the line would declare a function named target. A
    // null name passes through CString and is sent as an empty string, not as a missing argument;
    // the same holds for the headers.
    COleVariant target{CString(lpszTargetFrameName)};
    COleVariant headers{CString(lpszHeaders)};
    COleVariant postData;
    SetPostData(postData, lpvPostData, dwPostDataLen);
    m_pBrowserApp->Navigate(url, &flags, &target, &postData, &headers);
}

void CHtmlViewEx::Navigate2(LPCITEMIDLIST pIDL, DWORD dwFlags, LPCTSTR lpszTargetFrameName) {
    if (!m_pBrowserApp || !pIDL)
        return;
    COleVariant location;
    // The item id list travels as raw bytes in a safe array. ILGetSize counts the whole list with
    // its terminator, so the copy is complete.
    SetByteArray(location, pIDL, ::ILGetSize(pIDL));
    COleVariant none;
    Navigate2Location(location, dwFlags, lpszTargetFrameName, nullptr, none);
}

void CHtmlViewEx::Navigate2(LPCTSTR lpszURL, DWORD dwFlags, CByteArray& baPostedData, LPCTSTR lpszTargetFrameName,
                            LPCTSTR lpszHeaders) {
    if (!m_pBrowserApp)
        return;
    COleVariant location{CString(lpszURL)};
    COleVariant postData;
    // An empty byte array still sends a post data argument, an array of length 0, while the
    // pointer overload below sends none for a null pointer.
    SetByteArray(postData, baPostedData.GetData(), static_cast<DWORD>(baPostedData.GetSize()));
    Navigate2Location(location, dwFlags, lpszTargetFrameName, lpszHeaders, postData);
}

void CHtmlViewEx::Navigate2(LPCTSTR lpszURL, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                            LPVOID lpvPostData, DWORD dwPostDataLen) {
    if (!m_pBrowserApp)
        return;
    COleVariant location{CString(lpszURL)};
    COleVariant postData;
    SetPostData(postData, lpvPostData, dwPostDataLen);
    Navigate2Location(location, dwFlags, lpszTargetFrameName, lpszHeaders, postData);
}

// Common end of the three Navigate2 overloads. It uses m_pBrowserApp without a test, so each
// caller must have checked it first.
void CHtmlViewEx::Navigate2Location(VARIANT& location, DWORD dwFlags, LPCTSTR lpszTargetFrameName,
                                    LPCTSTR lpszHeaders, VARIANT& postData) {
    COleVariant flags(static_cast<long>(dwFlags), VT_I4);
    COleVariant target{CString(lpszTargetFrameName)};
    COleVariant headers{CString(lpszHeaders)};
    m_pBrowserApp->Navigate2(&location, &flags, &target, &postData, &headers);
}

BOOL CHtmlViewEx::LoadFromResource(LPCTSTR lpszResource) {
    // A resource made with MAKEINTRESOURCE is a number in pointer form, not text. It must be sent
    // to the numeric overload before anything reads it as a string.
    if (IS_INTRESOURCE(lpszResource))
        return LoadFromResource(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszResource)));
    CString module;
    if (!ResourceModuleName(module))
        return FALSE;
    CString url;
    url.Format("res://%s/%s", module.GetString(), lpszResource);
    // TRUE tells the caller that the url was built and handed to Navigate. It does not say that
    // the page exists or was loaded.
    Navigate(url, 0, nullptr, nullptr);
    return TRUE;
}

BOOL CHtmlViewEx::LoadFromResource(UINT nRes) {
    CString module;
    if (!ResourceModuleName(module))
        return FALSE;
    CString url;
    url.Format("res://%s/%u", module.GetString(), nRes);
    Navigate(url, 0, nullptr, nullptr);
    return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// The browser's properties

#define HTMLVIEW_CALL(call) \
    do {                    \
        if (m_pBrowserApp)  \
            m_pBrowserApp->call; \
    } while (0)

// The macro skips the call when there is no browser and discards the HRESULT, so neither case is
// reported to the caller. The same goes for the setters below.
void CHtmlViewEx::GoBack() { HTMLVIEW_CALL(GoBack()); }
void CHtmlViewEx::GoForward() { HTMLVIEW_CALL(GoForward()); }
void CHtmlViewEx::GoHome() { HTMLVIEW_CALL(GoHome()); }
void CHtmlViewEx::GoSearch() { HTMLVIEW_CALL(GoSearch()); }
void CHtmlViewEx::Refresh() { HTMLVIEW_CALL(Refresh()); }
void CHtmlViewEx::Stop() { HTMLVIEW_CALL(Stop()); }

void CHtmlViewEx::Refresh2(int nLevel) {
    COleVariant level(static_cast<long>(nLevel), VT_I4);
    HTMLVIEW_CALL(Refresh2(&level));
}

namespace {

// The getter's type is deduced as a whole because many of these methods are inherited: get_Type,
// for example, is a member of IWebBrowser and not of IWebBrowser2. Spelling out one fixed type
// would not fit them all.
template <class Getter>
CString GetStringProperty(IWebBrowser2* pBrowser, Getter getter) {
    BSTR value = nullptr;
    if (!pBrowser || FAILED((pBrowser->*getter)(&value)))
        return CString();
    // The getter hands the BSTR over to its caller, so it is copied and then freed here.
    CString result = StringFromBstr(value);
    ::SysFreeString(value);
    return result;
}

template <class Getter>
long GetLongProperty(IWebBrowser2* pBrowser, Getter getter) {
    long value = 0;
    // A result of 0 can mean a real zero, a failed call or no browser; callers cannot tell these
    // apart.
    if (!pBrowser || FAILED((pBrowser->*getter)(&value)))
        return 0;
    return value;
}

template <class Getter>
BOOL GetBoolProperty(IWebBrowser2* pBrowser, Getter getter) {
    VARIANT_BOOL value = VARIANT_FALSE;
    if (!pBrowser || FAILED((pBrowser->*getter)(&value)))
        return FALSE;
    // Compares with VARIANT_FALSE so that the result is a plain 0 or 1, not the -1 of
    // VARIANT_TRUE.
    return value != VARIANT_FALSE;
}

template <class Getter>
LPDISPATCH GetDispatchProperty(IWebBrowser2* pBrowser, Getter getter) {
    IDispatch* value = nullptr;
    if (!pBrowser || FAILED((pBrowser->*getter)(&value)))
        return nullptr;
    // The reference added by the getter is passed on untouched, so the caller must release it. The
    // value can be null even after success, for example when no document is loaded.
    return value;
}

}  // namespace

CString CHtmlViewEx::GetType() const { return GetStringProperty(m_pBrowserApp, &IWebBrowser2::get_Type); }
CString CHtmlViewEx::GetLocationName() const {
    return GetStringProperty(m_pBrowserApp, &IWebBrowser2::get_LocationName);
}
CString CHtmlViewEx::GetLocationURL() const {
    return GetStringProperty(m_pBrowserApp, &IWebBrowser2::get_LocationURL);
}
CString CHtmlViewEx::GetFullName() const { return GetStringProperty(m_pBrowserApp, &IWebBrowser2::get_FullName); }

long CHtmlViewEx::GetLeft() const { return GetLongProperty(m_pBrowserApp, &IWebBrowser2::get_Left); }
long CHtmlViewEx::GetTop() const { return GetLongProperty(m_pBrowserApp, &IWebBrowser2::get_Top); }
long CHtmlViewEx::GetHeight() const { return GetLongProperty(m_pBrowserApp, &IWebBrowser2::get_Height); }
void CHtmlViewEx::SetLeft(long nNewValue) { HTMLVIEW_CALL(put_Left(nNewValue)); }
void CHtmlViewEx::SetTop(long nNewValue) { HTMLVIEW_CALL(put_Top(nNewValue)); }
void CHtmlViewEx::SetHeight(long nNewValue) { HTMLVIEW_CALL(put_Height(nNewValue)); }

BOOL CHtmlViewEx::GetVisible() const { return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_Visible); }
void CHtmlViewEx::SetVisible(BOOL bNewValue) { HTMLVIEW_CALL(put_Visible(ToVariantBool(bNewValue))); }
BOOL CHtmlViewEx::GetMenuBar() const { return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_MenuBar); }
void CHtmlViewEx::SetMenuBar(BOOL bNewValue) { HTMLVIEW_CALL(put_MenuBar(ToVariantBool(bNewValue))); }
BOOL CHtmlViewEx::GetStatusBar() const { return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_StatusBar); }
void CHtmlViewEx::SetStatusBar(BOOL bNewValue) { HTMLVIEW_CALL(put_StatusBar(ToVariantBool(bNewValue))); }
BOOL CHtmlViewEx::GetFullScreen() const { return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_FullScreen); }
void CHtmlViewEx::SetFullScreen(BOOL bNewValue) { HTMLVIEW_CALL(put_FullScreen(ToVariantBool(bNewValue))); }
BOOL CHtmlViewEx::GetTheaterMode() const {
    return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_TheaterMode);
}
void CHtmlViewEx::SetTheaterMode(BOOL bNewValue) { HTMLVIEW_CALL(put_TheaterMode(ToVariantBool(bNewValue))); }
BOOL CHtmlViewEx::GetAddressBar() const { return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_AddressBar); }
void CHtmlViewEx::SetAddressBar(BOOL bNewValue) { HTMLVIEW_CALL(put_AddressBar(ToVariantBool(bNewValue))); }
BOOL CHtmlViewEx::GetRegisterAsBrowser() const {
    return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_RegisterAsBrowser);
}
void CHtmlViewEx::SetRegisterAsBrowser(BOOL bNewValue) {
    HTMLVIEW_CALL(put_RegisterAsBrowser(ToVariantBool(bNewValue)));
}
BOOL CHtmlViewEx::GetRegisterAsDropTarget() const {
    return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_RegisterAsDropTarget);
}
void CHtmlViewEx::SetRegisterAsDropTarget(BOOL bNewValue) {
    HTMLVIEW_CALL(put_RegisterAsDropTarget(ToVariantBool(bNewValue)));
}

int CHtmlViewEx::GetToolBar() const {
    // Has its own body because get_ToolBar delivers an int, which the long and BOOL helpers cannot
    // take.
    int value = 0;
    if (!m_pBrowserApp || FAILED(m_pBrowserApp->get_ToolBar(&value)))
        return 0;
    return value;
}
void CHtmlViewEx::SetToolBar(int nNewValue) { HTMLVIEW_CALL(put_ToolBar(nNewValue)); }

// Reads the browser's state, not m_bOffline. Before Create it therefore returns FALSE even if
// SetOffline(TRUE) has been called.
BOOL CHtmlViewEx::GetOffline() const { return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_Offline); }
void CHtmlViewEx::SetOffline(BOOL bNewValue) {
    // Stored even when there is no browser yet, so a value set before Create is what
    // OnAmbientProperty reports once the control asks. SetSilent works the same way.
    m_bOffline = bNewValue;
    HTMLVIEW_CALL(put_Offline(ToVariantBool(bNewValue)));
}
BOOL CHtmlViewEx::GetSilent() const { return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_Silent); }
void CHtmlViewEx::SetSilent(BOOL bNewValue) {
    m_bSilent = bNewValue;
    HTMLVIEW_CALL(put_Silent(ToVariantBool(bNewValue)));
}
BOOL CHtmlViewEx::GetBusy() const { return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_Busy); }
READYSTATE CHtmlViewEx::GetReadyState() const {
    READYSTATE state = READYSTATE_UNINITIALIZED;
    if (!m_pBrowserApp || FAILED(m_pBrowserApp->get_ReadyState(&state)))
        return READYSTATE_UNINITIALIZED;
    return state;
}
BOOL CHtmlViewEx::GetTopLevelContainer() const {
    return GetBoolProperty(m_pBrowserApp, &IWebBrowser2::get_TopLevelContainer);
}

LPDISPATCH CHtmlViewEx::GetApplication() const {
    return GetDispatchProperty(m_pBrowserApp, &IWebBrowser2::get_Application);
}
LPDISPATCH CHtmlViewEx::GetParentBrowser() const {
    return GetDispatchProperty(m_pBrowserApp, &IWebBrowser2::get_Parent);
}
LPDISPATCH CHtmlViewEx::GetContainer() const {
    return GetDispatchProperty(m_pBrowserApp, &IWebBrowser2::get_Container);
}
LPDISPATCH CHtmlViewEx::GetHtmlDocument() const {
    return GetDispatchProperty(m_pBrowserApp, &IWebBrowser2::get_Document);
}

OLECMDF CHtmlViewEx::QueryStatusWB(OLECMDID cmdID) const {
    OLECMDF status = static_cast<OLECMDF>(0);
    // 0 means that the command is neither supported nor enabled, which is also the fitting answer
    // without a browser.
    if (!m_pBrowserApp || FAILED(m_pBrowserApp->QueryStatusWB(cmdID, &status)))
        return static_cast<OLECMDF>(0);
    return status;
}

void CHtmlViewEx::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) {
    // The commas of the inner call stand inside its own parentheses, so the macro still sees a
    // single argument.
    HTMLVIEW_CALL(ExecWB(cmdID, cmdexecopt, pvaIn, pvaOut));
}

// The typed overloads below end up here, each with a temporary variant that lives until this call
// has returned.
void CHtmlViewEx::PutProperty(LPCTSTR lpszProperty, const VARIANT& vtValue) {
    Bstr name(lpszProperty);
    HTMLVIEW_CALL(PutProperty(name, vtValue));
}
void CHtmlViewEx::PutProperty(LPCTSTR lpszPropertyName, long lValue) {
    PutProperty(lpszPropertyName, COleVariant(lValue, VT_I4));
}
void CHtmlViewEx::PutProperty(LPCTSTR lpszPropertyName, short nValue) {
    PutProperty(lpszPropertyName, COleVariant(nValue, VT_I2));
}
void CHtmlViewEx::PutProperty(LPCTSTR lpszPropertyName, LPCTSTR lpszValue) {
    PutProperty(lpszPropertyName, COleVariant(CString(lpszValue)));
}
void CHtmlViewEx::PutProperty(LPCTSTR lpszPropertyName, double dValue) {
    PutProperty(lpszPropertyName, COleVariant(dValue));
}

// strValue is written just on success and keeps its old content when FALSE is returned. A property
// that comes back as VT_EMPTY converts to an empty string and counts as success.
BOOL CHtmlViewEx::GetProperty(LPCTSTR lpszProperty, CString& strValue) {
    if (!m_pBrowserApp)
        return FALSE;
    Bstr name(lpszProperty);
    VARIANT value;
    ::VariantInit(&value);
    BOOL bResult = FALSE;
    if (SUCCEEDED(m_pBrowserApp->GetProperty(name, &value))) {
        VARIANT text;
        ::VariantInit(&text);
        if (SUCCEEDED(::VariantChangeType(&text, &value, 0, VT_BSTR))) {
            // Copied before both variants are cleared, because the clearing frees the BSTR.
            strValue = StringFromBstr(text.bstrVal);
            bResult = TRUE;
        }
        ::VariantClear(&text);
    }
    ::VariantClear(&value);
    return bResult;
}

COleVariant CHtmlViewEx::GetProperty(LPCTSTR lpszProperty) {
    COleVariant result;
    if (!m_pBrowserApp)
        return result;
    COleVariant name{CString(lpszProperty)};
    // One positional argument, the property name, and no named ones. The call goes through
    // IDispatch by number and fills the result variant directly, keeping the property's own type;
    // if it fails, nothing is reported beyond an empty variant.
    DISPPARAMS params = {&name, nullptr, 1, 0};
    m_pBrowserApp->Invoke(kGetPropertyMethod, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                          nullptr, nullptr);
    return result;
}

/////////////////////////////////////////////////////////////////////////////
// Settings and commands

void CHtmlViewEx::SetFontSize(int nSize) {
    if (!::IsWindow(m_wndBrowser.m_hWnd) || !m_pBrowserApp)
        return;
    // Out-of-range levels are moved to the nearest end: 7 becomes 4 and -2 becomes 0.
    nSize = std::clamp(nSize, 0, kLargestFontSize);
    COleVariant size(static_cast<long>(nSize), VT_I4);
    m_pBrowserApp->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &size, nullptr);
    // Remembered so that DocumentComplete can apply the level again. A call made before the
    // browser exists returns earlier and is not remembered.
    m_nFontSize = nSize;
}

int CHtmlViewEx::GetFontSize() {
    if (!::IsWindow(m_wndBrowser.m_hWnd) || !m_pBrowserApp)
        return -1;
    COleVariant size;
    // With no input and an output variant, the zoom command reports the current level instead of
    // changing it. The answer comes from the browser, so it can differ from m_nFontSize.
    if (FAILED(m_pBrowserApp->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, &size)))
        return -1;
    VARIANT number;
    ::VariantInit(&number);
    const int result = SUCCEEDED(::VariantChangeType(&number, &size, 0, VT_I4)) ? number.lVal : -1;
    ::VariantClear(&number);
    return result;
}

// Returns a reference of its own, which the caller must release. The document can be let go before
// returning because the successful query added a separate reference.
IOleCommandTarget* CHtmlViewEx::GetDocumentCommandTarget() const {
    IDispatch* pDocument = GetHtmlDocument();
    if (!pDocument)
        return nullptr;
    IOleCommandTarget* pTarget = nullptr;
    if (FAILED(pDocument->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&pTarget))))
        pTarget = nullptr;
    pDocument->Release();
    return pTarget;
}

void CHtmlViewEx::ExecCmdTarget(DWORD nCmdID) {
    if (IOleCommandTarget* pTarget = GetDocumentCommandTarget()) {
        // The group id selects the browser's own command set. Without a document there is no
        // target and the command is silently dropped.
        pTarget->Exec(&CGID_IWebBrowser, nCmdID, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
        pTarget->Release();
    }
}

void CHtmlViewEx::OnFilePrint() {
    if (IOleCommandTarget* pTarget = GetDocumentCommandTarget()) {
        // A null group means the standard OLE command set, where OLECMDID_PRINT lives. DODEFAULT
        // leaves it to the document whether to prompt.
        pTarget->Exec(nullptr, OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
        pTarget->Release();
    }
}

void CHtmlViewEx::OnViewSource() { ExecCmdTarget(kBrowserViewSource); }
void CHtmlViewEx::OnToolsInternetOptions() { ExecCmdTarget(kBrowserOptions); }
void CHtmlViewEx::OnEditFindOnThisPage() { ExecCmdTarget(kBrowserFind); }
// The editing commands go to the browser through ExecWB, unlike the three above, which address the
// document's command target.
void CHtmlViewEx::OnEditCut() { ExecWB(OLECMDID_CUT, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }
void CHtmlViewEx::OnEditCopy() { ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }
void CHtmlViewEx::OnEditPaste() { ExecWB(OLECMDID_PASTE, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }
void CHtmlViewEx::OnEditSelectall() { ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr); }

// Has no effect before Create or once the control is gone, because the flags are kept in the site
// and not in the view.
void CHtmlViewEx::SetUI_Flags(DWORD dwFlags) {
    if (CHtmlViewExSite* pSite = GetSite())
        pSite->SetHostInfo_Flags(dwFlags);
}
DWORD CHtmlViewEx::GetUI_Flags() const {
    CHtmlViewExSite* pSite = GetSite();
    return pSite ? pSite->GetHostInfo_Flags() : 0;
}
void CHtmlViewEx::SetUI_DblClk(DWORD dwMode) {
    if (CHtmlViewExSite* pSite = GetSite())
        pSite->SetHostInfo_DblClk(dwMode);
}
DWORD CHtmlViewEx::GetUI_DblClk() const {
    CHtmlViewExSite* pSite = GetSite();
    return pSite ? pSite->GetHostInfo_DblClk() : 0;
}
void CHtmlViewEx::SetUIFlag(DWORD dwFlag, BOOL bSet) {
    // Changes one flag and keeps the others: with flags 5, clearing 4 leaves 1 and setting 2 gives
    // 7. Without a site the read gives 0 and the write is dropped.
    const DWORD flags = GetUI_Flags();
    SetUI_Flags(bSet ? (flags | dwFlag) : (flags & ~dwFlag));
}
void CHtmlViewEx::UseCustomHelp(BOOL bUse) {
    if (CHtmlViewExSite* pSite = GetSite())
        pSite->UseCustomHelp(bUse);
}
void CHtmlViewEx::UseCustomMessage(BOOL bUse) {
    if (CHtmlViewExSite* pSite = GetSite())
        pSite->UseCustomMessage(bUse);
}
void CHtmlViewEx::UseCustomContextMenu(BOOL bUse) {
    if (CHtmlViewExSite* pSite = GetSite())
        pSite->UseCustomContextMenu(bUse);
}
void CHtmlViewEx::UseAdvancedContextMenu(BOOL bUse) {
    if (CHtmlViewExSite* pSite = GetSite())
        pSite->UseAdvancedContextMenu(bUse);
}

/////////////////////////////////////////////////////////////////////////////
// Events

void CHtmlViewEx::NavigateComplete2(LPDISPATCH, VARIANT* URL) { OnNavigateComplete2(StringFromVariant(URL)); }

void CHtmlViewEx::BeforeNavigate2(LPDISPATCH, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                  VARIANT* PostData, VARIANT* Headers, BOOL* pbCancel) {
    // Gives the code and the hooks below a valid cancel pointer even if the event came without
    // one; the answer then goes nowhere.
    BOOL bCancelIgnored = FALSE;
    if (!pbCancel)
        pbCancel = &bCancelIgnored;
    // A copy of the post data, so changes a hook makes to the array do not reach the browser.
    CByteArray postedBytes;
    BytesFromVariant(PostData, postedBytes);
    const char* pPosted = reinterpret_cast<const char*>(postedBytes.GetData());
    // The text form ends at the first zero byte, or at the end of the data if there is none; the
    // bound matters because posted bytes need not be terminated. The 4 bytes of "a=1" with a
    // trailing zero give 3 characters, while the byte array keeps all 4.
    const size_t postedLength = pPosted ? strnlen(pPosted, static_cast<size_t>(postedBytes.GetSize())) : 0;
    const CString postedText(pPosted, static_cast<int>(postedLength));
    const CString url = StringFromVariant(URL);
    const CString target = StringFromVariant(TargetFrameName);
    const CString headers = StringFromVariant(Headers);
    const DWORD flags = static_cast<DWORD>(LongFromVariant(Flags));

    // The comparison is case-sensitive and looks at the start of the url. "app:save" reaches
    // OnAppCmd as "save"; "APP:save" is treated as an ordinary navigation.
    if (std::strncmp(url, "app:", 4) == 0) {
        OnAppCmd(url.GetString() + 4, postedText);
        *pbCancel = TRUE;
    }
    // Both forms of the hook run for every navigation, "app:" links included, where the cancel
    // flag is already TRUE on entry. They share one cancel flag, so the text form runs second and
    // sees what the byte form has set.
    OnBeforeNavigate2(url, flags, target, postedBytes, headers, pbCancel);
    OnBeforeNavigate2(url, flags, target, postedText, headers, pbCancel);
}

void CHtmlViewEx::DocumentComplete(LPDISPATCH, VARIANT* URL) {
    // The level is applied again because a newly loaded document may not have it. At -1 the size
    // has not been set and the browser's own zoom is left alone. The hook runs afterwards and so
    // can still override the level.
    if (m_nFontSize >= 0)
        SetFontSize(m_nFontSize);
    OnDocumentComplete(StringFromVariant(URL));
}

void CHtmlViewEx::OnStatusTextChange(LPCTSTR lpszText) {
    if (m_bNoStatusText)
        return;
    // A view without a parent frame has no message bar, and the text is dropped.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetMessageText(lpszText);
}

void CHtmlViewEx::OnShowMessage(HWND hWnd, LPCTSTR lpszText, LPCTSTR lpszCaption, DWORD dwType, LPCTSTR, DWORD,
                                long* plResult) {
    // The help file and help context are ignored here. plResult may be null when the caller does
    // not want to know which button was pressed.
    const int result = ::MessageBoxA(hWnd, lpszText, lpszCaption, dwType);
    if (plResult)
        *plResult = result;
}

// The hooks from here on do nothing by default, so that a derived view overrides just those it
// needs. Output arguments such as pbCancel keep the value they came with, which leaves the
// decision to the browser.
void CHtmlViewEx::OnNavigateComplete2(LPCTSTR) {}
void CHtmlViewEx::OnBeforeNavigate2(LPCTSTR, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL*) {}
void CHtmlViewEx::OnBeforeNavigate2(LPCTSTR, DWORD, LPCTSTR, LPCTSTR, LPCTSTR, BOOL*) {}
void CHtmlViewEx::OnProgressChange(long, long) {}
void CHtmlViewEx::OnCommandStateChange(long, BOOL) {}
void CHtmlViewEx::OnDownloadBegin() {}
void CHtmlViewEx::OnDownloadComplete() {}
void CHtmlViewEx::OnTitleChange(LPCTSTR) {}
void CHtmlViewEx::OnPropertyChange(LPCTSTR) {}
void CHtmlViewEx::OnNewWindow2(LPDISPATCH*, BOOL*) {}
void CHtmlViewEx::OnDocumentComplete(LPCTSTR) {}
void CHtmlViewEx::OnQuit() {}
void CHtmlViewEx::OnVisible(BOOL) {}
void CHtmlViewEx::OnToolBar(BOOL) {}
void CHtmlViewEx::OnMenuBar(BOOL) {}
void CHtmlViewEx::OnStatusBar(BOOL) {}
void CHtmlViewEx::OnFullScreen(BOOL) {}
void CHtmlViewEx::OnTheaterMode(BOOL) {}
void CHtmlViewEx::OnAddressBar(BOOL) {}
void CHtmlViewEx::OnAppCmd(LPCTSTR, LPCTSTR) {}
void CHtmlViewEx::OnAdvancedContextMenu(DWORD, CPoint, IUnknown*, IDispatch*) {}
void CHtmlViewEx::OnShowHelp(HWND, LPCTSTR, UINT, DWORD, POINT, IDispatch*) {}
void CHtmlViewEx::OnWindowSetResizable(BOOL) {}
void CHtmlViewEx::OnWindowClosing(BOOL, BOOL*) {}
void CHtmlViewEx::OnWindowSetLeft(long) {}
void CHtmlViewEx::OnWindowSetTop(long) {}
void CHtmlViewEx::OnWindowSetWidth(long) {}
void CHtmlViewEx::OnWindowSetHeight(long) {}
void CHtmlViewEx::OnClientToHostWindow(long*, long*) {}
void CHtmlViewEx::OnSetSecureLockIcon(long) {}
void CHtmlViewEx::OnFileDownload(BOOL*) {}
