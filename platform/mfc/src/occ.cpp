// The OLE control container: sites, containers, the manager, event sinks.
#include "afximpl.h"

#include <afxocc.h>

#include <algorithm>
#include <cstring>
#include <olectl.h>

namespace {

// Stays null until AfxEnableControlContainer runs. CWnd::CreateControl and the container both test
// for that, so hosting a control before then fails with FALSE.
COccManager* g_pOccManager = nullptr;

// Converts by the BSTR's stored length, not up to a terminator, so embedded nulls survive. A null
// BSTR and an empty one both give an empty string.
CString AnsiFromBstr(BSTR text) {
    CString result;
    if (!text)
        return result;
    const int length = static_cast<int>(::SysStringLen(text));
    // The first call only measures, because one UTF-16 unit may need more than one byte in the
    // ANSI code page. Since the length is passed explicitly, no terminator is counted or written,
    // and ReleaseBuffer must be told the byte count.
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    ::WideCharToMultiByte(CP_ACP, 0, text, length, result.GetBuffer(bytes), bytes, nullptr, nullptr);
    result.ReleaseBuffer(bytes);
    return result;
}

// Up to this many parameters per event handler.
constexpr size_t kMaxEventParams = 8;

using EventArg = UINT_PTR;

// Calls an event handler whose parameters are all passed as pointer-sized
// integers (integers, BOOLs, pointers), as the calling conventions of both
// Windows targets pass them.
void CallHandler(CCmdTarget* target, AFX_PMSG pfn, const EventArg* a, size_t count) {
    switch (count) {
    case 0:
        (target->*pfn)();
        break;
    case 1:
        (target->*reinterpret_cast<void (CCmdTarget::*)(EventArg)>(pfn))(a[0]);
        break;
    case 2:
        (target->*reinterpret_cast<void (CCmdTarget::*)(EventArg, EventArg)>(pfn))(a[0], a[1]);
        break;
    case 3:
        (target->*reinterpret_cast<void (CCmdTarget::*)(EventArg, EventArg, EventArg)>(pfn))(a[0], a[1], a[2]);
        break;
    case 4:
        (target->*reinterpret_cast<void (CCmdTarget::*)(EventArg, EventArg, EventArg, EventArg)>(pfn))(a[0], a[1],
                                                                                                       a[2], a[3]);
        break;
    case 5:
        (target->*reinterpret_cast<void (CCmdTarget::*)(EventArg, EventArg, EventArg, EventArg, EventArg)>(pfn))(
            a[0], a[1], a[2], a[3], a[4]);
        break;
    case 6:
        (target->*reinterpret_cast<void (CCmdTarget::*)(EventArg, EventArg, EventArg, EventArg, EventArg, EventArg)>(
                       pfn))(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    case 7:
        (target->*reinterpret_cast<void (CCmdTarget::*)(EventArg, EventArg, EventArg, EventArg, EventArg, EventArg,
                                                        EventArg)>(pfn))(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        break;
    // Reached with exactly 8 arguments: InvokeEventHandler rejects larger counts before it calls
    // here, and the smaller ones have their own cases. Raising kMaxEventParams therefore also
    // means adding cases to this switch.
    default:
        (target->*reinterpret_cast<void (CCmdTarget::*)(EventArg, EventArg, EventArg, EventArg, EventArg, EventArg,
                                                        EventArg, EventArg)>(pfn))(a[0], a[1], a[2], a[3], a[4], a[5],
                                                                                   a[6], a[7]);
        break;
    }
}

// The handler's arguments from the event's parameters (given in reverse
// order); DISP_E_* when they do not fit the handler's VTS_ types.
HRESULT InvokeEventHandler(CCmdTarget* target, const AFX_EVENTSINKMAP_ENTRY* entry, AFX_EVENT* pEvent) {
    // One byte per handler parameter, ended by a zero byte, so the string length is the parameter
    // count.
    const auto* types = reinterpret_cast<const char*>(entry->pbParams);
    const size_t count = std::strlen(types);
    DISPPARAMS* params = pEvent->m_pDispParams;
    const UINT given = params ? params->cArgs : 0;
    // A handler may declare fewer parameters than the event supplies, in which case the trailing
    // ones are dropped. It may not declare more, since there would be nothing to pass for them.
    if (count > kMaxEventParams || count > given)
        return DISP_E_BADPARAMCOUNT;
    EventArg args[kMaxEventParams] = {};
    // These arrays hold what the handler's pointers refer to, so they must live until CallHandler
    // has returned. Moving them into the loop would leave dangling pointers in args.
    CString strings[kMaxEventParams];
    BOOL bools[kMaxEventParams] = {};
    VARIANT_BOOL* boolTargets[kMaxEventParams] = {};
    for (size_t i = 0; i < count; ++i) {
        // DISPPARAMS stores the last parameter first. With given = 3 and count = 2, i = 0 reads
        // rgvarg[2] and i = 1 reads rgvarg[1], while rgvarg[0], the event's third parameter, is
        // ignored.
        VARIANT& v = params->rgvarg[given - 1 - i];
        const BYTE type = static_cast<BYTE>(types[i]);
        // Bit 0x40 marks a by-reference parameter and the low six bits carry the type. For
        // example, 0x4B splits into by-reference and 0x0B, which is VT_BOOL.
        const bool byref = (type & 0x40) != 0;
        const VARTYPE vt = type & 0x3F;
        if (byref) {
            if (vt == VT_VARIANT) {
                // An event may pass a reference to a VARIANT or the value itself. The handler gets
                // a pointer to a VARIANT either way, in the second case to the slot in rgvarg.
                args[i] = reinterpret_cast<EventArg>(v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v);
                continue;
            }
            // By-reference arguments are not converted: the handler writes through the pointer, so
            // the control's variable must have exactly the declared type.
            if (v.vt != (VT_BYREF | vt))
                return DISP_E_TYPEMISMATCH;
            // VARIANT_BOOL is 16 bits wide and BOOL is 32, so passing the control's own pointer
            // would let the handler write past the variable. It gets a local BOOL instead, and the
            // result is copied back after the call.
            if (vt == VT_BOOL) {
                bools[i] = *v.pboolVal ? TRUE : FALSE;
                boolTargets[i] = v.pboolVal;
                args[i] = reinterpret_cast<EventArg>(&bools[i]);
            } else {
                args[i] = reinterpret_cast<EventArg>(v.byref);
            }
            continue;
        }
        VARIANT value;
        ::VariantInit(&value);
        // Type 0x0E is fetched as a BSTR and then handed to the handler as a pointer to ANSI text.
        const VARTYPE wanted = vt == 0x0E ? VT_BSTR : vt;
        // A VARIANT parameter is passed as a pointer even without the by-reference bit, so no
        // conversion or copy is made for it.
        if (vt == VT_VARIANT) {
            args[i] = reinterpret_cast<EventArg>(v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v);
            continue;
        }
        // Converts into a copy, which leaves the event's own arguments unchanged. A value that
        // does not fit fails as well: a VT_I4 of 70000 for a VT_I2 parameter gives
        // DISP_E_TYPEMISMATCH.
        if (FAILED(::VariantChangeType(&value, &v, 0, wanted)))
            return DISP_E_TYPEMISMATCH;
        switch (vt) {
        // The cast through LONG_PTR extends the sign, so a short of -1 arrives as -1 in the
        // pointer-sized slot and not as 65535. VT_I4 and VT_ERROR do the same.
        case VT_I2: args[i] = static_cast<EventArg>(static_cast<LONG_PTR>(value.iVal)); break;
        case VT_I4: args[i] = static_cast<EventArg>(static_cast<LONG_PTR>(value.lVal)); break;
        case VT_UI1: args[i] = value.bVal; break;
        case VT_ERROR: args[i] = static_cast<EventArg>(static_cast<LONG_PTR>(value.scode)); break;
        // VARIANT_TRUE is -1, so the value is normalized to TRUE, which is 1, for handlers that
        // compare against it.
        case VT_BOOL: args[i] = value.boolVal ? TRUE : FALSE; break;
        case VT_DISPATCH: args[i] = reinterpret_cast<EventArg>(value.pdispVal); break;
        case VT_UNKNOWN: args[i] = reinterpret_cast<EventArg>(value.punkVal); break;
        case 0x0E:
            // The text is copied into strings[i] because the BSTR is freed by the VariantClear
            // below, before the handler runs.
            strings[i] = AnsiFromBstr(value.bstrVal);
            args[i] = reinterpret_cast<EventArg>(strings[i].GetString());
            break;
        default:
            ::VariantClear(&value);
            return DISP_E_TYPEMISMATCH;
        }
        // Interfaces stay the caller's for the call; the copy's reference goes.
        ::VariantClear(&value);
    }
    CallHandler(target, entry->pfn, args, count);
    // Only by-reference booleans have a target here; other by-reference arguments were written in
    // place by the handler. If the handler throws, this loop is skipped and the control's
    // variables keep their old values.
    for (size_t i = 0; i < count; ++i) {
        if (boolTargets[i])
            *boolTargets[i] = bools[i] ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// Event sink maps

BOOL CCmdTarget::OnEvent(UINT idCtrl, AFX_EVENT* pEvent, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Walks from the most derived class's map towards the base maps and stops at the first match,
    // so an entry in a derived class hides a base class entry for the same control and event.
    for (const AFX_EVENTSINKMAP* map = GetEventSinkMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // Each table ends with an entry whose pfn is null, so a table without that terminator
        // would be read past its end.
        for (const AFX_EVENTSINKMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nCtlID != idCtrl || entry->dispid != pEvent->m_dispid)
                continue;
            // With pHandlerInfo the caller only wants to know who would handle the event: the
            // target and function are reported and nothing is called.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pmf = entry->pfn;
                return TRUE;
            }
            // TRUE means that an entry was found, not that the call succeeded. A parameter
            // mismatch is reported through m_hResult, which the event sink returns to the control.
            pEvent->m_hResult = InvokeEventHandler(this, entry, pEvent);
            return TRUE;
        }
    }
    return FALSE;
}

/////////////////////////////////////////////////////////////////////////////
// The manager

void AFXAPI AfxEnableControlContainer(COccManager* pOccManager) {
    // The default manager is constructed on the first call and lives until the program ends. A
    // manager passed in is only stored, so its owner must keep it alive for as long as controls
    // are created.
    static COccManager defaultManager;
    g_pOccManager = pOccManager ? pOccManager : &defaultManager;
}

COccManager* AFXAPI AfxGetOccManager() { return g_pOccManager; }

// Virtual creation points of the manager: a derived manager can supply its own container or site
// class, and a null result makes control creation fail with FALSE.
COleControlContainer* COccManager::CreateContainer(CWnd* pWnd) { return new COleControlContainer(pWnd); }

// The new site starts with one reference, which belongs to the container.
// COleControlSite::DestroyControl gives it up at the end.
COleControlSite* COccManager::CreateSite(COleControlContainer* pCtrlCont) { return new COleControlSite(pCtrlCont); }

/////////////////////////////////////////////////////////////////////////////
// CWnd's control hosting

BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, CFile* pPersist, BOOL bStorage, BSTR bstrLicKey) {
    COccManager* pManager = AfxGetOccManager();
    // Needs an enabled manager and a parent that already has a window, because the control is
    // activated inside that window. A CWnd that already has a handle is refused.
    if (!pManager || !pParentWnd || !pParentWnd->m_hWnd || m_hWnd)
        return FALSE;
    // The parent's container is made with its first control and shared by the later ones, so that
    // FindItem and DestroyAllControls cover them all.
    if (!pParentWnd->m_pCtrlCont)
        pParentWnd->m_pCtrlCont = pManager->CreateContainer(pParentWnd);
    if (!pParentWnd->m_pCtrlCont)
        return FALSE;
    return pParentWnd->m_pCtrlCont->CreateControl(this, clsid, pszWindowName, dwStyle, rect, nID, pPersist, bStorage,
                                                  bstrLicKey);
}

BOOL CWnd::CreateControl(LPCTSTR pszClass, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, CFile* pPersist, BOOL bStorage, BSTR bstrLicKey) {
    WCHAR progID[256];
    // The -1 makes the conversion include the terminator, so the class name may have at most 255
    // characters. A longer one makes the call return 0 and creation fail.
    if (!::MultiByteToWideChar(CP_ACP, 0, pszClass, -1, progID, 256))
        return FALSE;
    CLSID clsid;
    // Accepts a class ID in braces or a ProgID: the text is first parsed as a CLSID and, if that
    // fails, looked up as a ProgID.
    if (FAILED(::CLSIDFromString(progID, &clsid)) && FAILED(::CLSIDFromProgID(progID, &clsid)))
        return FALSE;
    return CreateControl(clsid, pszWindowName, dwStyle, rect, pParentWnd, nID, pPersist, bStorage, bstrLicKey);
}

// The pointer is borrowed: no reference is added, so a caller that keeps it must call AddRef. It
// is null before CreateControl has finished and after DestroyControl.
LPUNKNOWN CWnd::GetControlUnknown() { return m_pCtrlSite ? m_pCtrlSite->m_pObject : nullptr; }

// Hook asked on the parent window before the site's own defaults. An override fills the VARIANT
// and returns TRUE; FALSE leaves the answer to COleControlSite::GetAmbientProperty.
BOOL CWnd::OnAmbientProperty(COleControlSite*, DISPID, VARIANT*) { return FALSE; }

/////////////////////////////////////////////////////////////////////////////
// COleControlContainer

BEGIN_INTERFACE_MAP(COleControlContainer, CCmdTarget)
    INTERFACE_PART(COleControlContainer, IID_IOleInPlaceFrame, OleIPFrame)
    INTERFACE_PART(COleControlContainer, IID_IOleInPlaceUIWindow, OleIPFrame)
    INTERFACE_PART(COleControlContainer, IID_IOleWindow, OleIPFrame)
END_INTERFACE_MAP()

COleControlContainer::COleControlContainer(CWnd* pWnd) : m_pWnd(pWnd) {}

// Runs while m_sites still exists, which matters because each site removes itself from that list
// as it is destroyed.
COleControlContainer::~COleControlContainer() { DestroyAllControls(); }

BOOL COleControlContainer::CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle,
                                         const RECT& rect, UINT nID, CFile* pPersist, BOOL bStorage,
                                         BSTR bstrLicKey, COleControlSite** ppNewSite) {
    COccManager* pManager = AfxGetOccManager();
    COleControlSite* pSite = pManager ? pManager->CreateSite(this) : nullptr;
    if (!pSite)
        return FALSE;
    // The site is listed before creation starts, so that the failure path can use the normal
    // DestroyControl, which unlists and releases it.
    m_sites.push_back(pSite);
    HRESULT hr = pSite->CreateControl(pWndCtrl, clsid, lpszWindowName, dwStyle, &rect, nID, pPersist, bStorage,
                                      bstrLicKey);
    if (FAILED(hr)) {
        // Undoes whatever part of the creation succeeded. It also drops the container's reference,
        // so pSite must not be used afterwards.
        pSite->DestroyControl();
        return FALSE;
    }
    if (ppNewSite)
        *ppNewSite = pSite;
    return TRUE;
}

// Linear search in creation order. If several controls share an ID, the one created first is
// returned; null means that none has it.
COleControlSite* COleControlContainer::FindItem(UINT nID) const {
    for (COleControlSite* pSite : m_sites) {
        if (pSite->m_nID == nID)
            return pSite;
    }
    return nullptr;
}

// Only forgets the pointer. The reference is released by DestroyControl, the caller, and a site
// that is not in the list is ignored.
void COleControlContainer::RemoveSite(COleControlSite* pSite) {
    m_sites.erase(std::remove(m_sites.begin(), m_sites.end(), pSite), m_sites.end());
}

void COleControlContainer::DestroyAllControls() {
    // Each DestroyControl removes its site from m_sites, which is what ends the loop. Rereading
    // back() on each pass avoids iterators that this removal would invalidate. The newest control
    // goes first.
    while (!m_sites.empty())
        m_sites.back()->DestroyControl();
}

// IUnknown of a nested interface object: the outer object's.
#define NESTED_IUNKNOWN(theClass, localClass)                                                   \
    STDMETHODIMP_(ULONG) theClass::X##localClass::AddRef() {                                   \
        METHOD_PROLOGUE_EX(theClass, localClass)                                                \
        return pThis->ExternalAddRef();                                                         \
    }                                                                                           \
    STDMETHODIMP_(ULONG) theClass::X##localClass::Release() {                                  \
        METHOD_PROLOGUE_EX(theClass, localClass)                                                \
        return pThis->ExternalRelease();                                                        \
    }                                                                                           \
    STDMETHODIMP theClass::X##localClass::QueryInterface(REFIID iid, LPVOID* ppvObj) {          \
        METHOD_PROLOGUE_EX(theClass, localClass)                                                \
        return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, ppvObj));               \
    }

// The nested object has no count of its own: a reference taken on the frame interface keeps the
// whole container object referenced.
NESTED_IUNKNOWN(COleControlContainer, OleIPFrame)

STDMETHODIMP COleControlContainer::XOleIPFrame::GetWindow(HWND* phwnd) {
    // The frame is the top-level window above the hosting window, unlike XOleIPSite::GetWindow,
    // which returns the hosting window itself.
    METHOD_PROLOGUE_EX(COleControlContainer, OleIPFrame)
    CWnd* pTop = pThis->m_pWnd ? pThis->m_pWnd->GetTopLevelParent() : nullptr;
    *phwnd = pTop ? pTop->m_hWnd : nullptr;
    return *phwnd ? S_OK : E_FAIL;
}
STDMETHODIMP COleControlContainer::XOleIPFrame::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
// Refusing border space tells a control that it cannot place its toolbars in the frame.
STDMETHODIMP COleControlContainer::XOleIPFrame::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP COleControlContainer::XOleIPFrame::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP COleControlContainer::XOleIPFrame::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP COleControlContainer::XOleIPFrame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
STDMETHODIMP COleControlContainer::XOleIPFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP COleControlContainer::XOleIPFrame::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP COleControlContainer::XOleIPFrame::RemoveMenus(HMENU) { return E_NOTIMPL; }
STDMETHODIMP COleControlContainer::XOleIPFrame::SetStatusText(LPCOLESTR pszStatusText) {
    METHOD_PROLOGUE_EX(COleControlContainer, OleIPFrame)
    CFrameWnd* pFrame = pThis->m_pWnd ? pThis->m_pWnd->GetTopLevelFrame() : nullptr;
    if (!pFrame)
        return E_FAIL;
    // Copied into a BSTR because AnsiFromBstr takes its length from SysStringLen, which is not
    // valid on a plain wide string. Null text clears the message, and a failed allocation also
    // ends as an empty string.
    BSTR text = ::SysAllocString(pszStatusText ? pszStatusText : L"");
    pFrame->SetMessageText(AnsiFromBstr(text));
    ::SysFreeString(text);
    return S_OK;
}
STDMETHODIMP COleControlContainer::XOleIPFrame::EnableModeless(BOOL) { return S_OK; }
// S_FALSE reports that the keystroke was not translated, so the control goes on handling it.
STDMETHODIMP COleControlContainer::XOleIPFrame::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

/////////////////////////////////////////////////////////////////////////////
// COleControlSite

BEGIN_INTERFACE_MAP(COleControlSite, CCmdTarget)
    INTERFACE_PART(COleControlSite, IID_IOleClientSite, OleClientSite)
    INTERFACE_PART(COleControlSite, IID_IOleInPlaceSite, OleIPSite)
    INTERFACE_PART(COleControlSite, IID_IOleWindow, OleIPSite)
    INTERFACE_PART(COleControlSite, IID_IOleControlSite, OleControlSite)
    INTERFACE_PART(COleControlSite, IID_IDispatch, AmbientProps)
END_INTERFACE_MAP()

COleControlSite::COleControlSite(COleControlContainer* pCtrlCont)
    : m_hWnd(nullptr), m_pWndCtrl(nullptr), m_pCtrlCont(pCtrlCont), m_nID(0), m_rect(0, 0, 0, 0),
      m_pObject(nullptr), m_pInPlaceObject(nullptr), m_dwMiscStatus(0), m_iidEvents(IID_NULL), m_dwEventSink(0) {}

// Releases nothing itself. The control's interfaces must already have been dropped by
// DestroyControl, whose last step releases the site.
COleControlSite::~COleControlSite() = default;

// Creates the object, gives it a client site and initial state, sets its size, connects events,
// activates it in place and finally binds its window to pWndCtrl. A failure returns at once with
// the earlier steps still in effect, so the caller must then call DestroyControl, as the container
// does.
HRESULT COleControlSite::CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle,
                                       const RECT* prect, UINT nID, CFile*, BOOL, BSTR) {
    // Set before anything can fire, because the event sink uses m_nID to find the handler while
    // the control is still being activated.
    m_nID = nID;
    m_pWndCtrl = pWndCtrl;
    if (prect)
        m_rect = *prect;
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&m_pObject));
    if (FAILED(hr))
        return hr;
    m_pObject->GetMiscStatus(DVASPECT_CONTENT, &m_dwMiscStatus);
    IOleClientSite* pClientSite = &m_xOleClientSite;
    // Controls with this flag want to read ambient properties while they initialize, so they get
    // the site before InitNew. The others get it afterwards, and a control receives it once.
    if (m_dwMiscStatus & OLEMISC_SETCLIENTSITEFIRST)
        m_pObject->SetClientSite(pClientSite);
    IPersistStreamInit* pPersist = nullptr;
    // InitNew puts the control into its default state. A control without IPersistStreamInit is
    // used as created.
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&pPersist)))) {
        pPersist->InitNew();
        pPersist->Release();
    }
    if (!(m_dwMiscStatus & OLEMISC_SETCLIENTSITEFIRST))
        m_pObject->SetClientSite(pClientSite);

    // The extent in HIMETRIC units of the screen.
    HDC hDC = ::GetDC(nullptr);
    // An inch is 2540 HIMETRIC units, so a width of 192 pixels at 96 dpi becomes 192 * 2540 / 96 =
    // 5080. The two axes use their own resolution.
    SIZEL extent = {::MulDiv(m_rect.Width(), 2540, ::GetDeviceCaps(hDC, LOGPIXELSX)),
                    ::MulDiv(m_rect.Height(), 2540, ::GetDeviceCaps(hDC, LOGPIXELSY))};
    ::ReleaseDC(nullptr, hDC);
    m_pObject->SetExtent(DVASPECT_CONTENT, &extent);

    // Connected before activation so that events fired while the control activates reach the
    // parent. At that time pWndCtrl has no window or site yet, so GetControlUnknown on it still
    // returns null.
    ConnectSink();
    // The control calls back into this site during the verb, for the parent window and the frame
    // context. m_rect and m_pCtrlCont must therefore be set by now.
    hr = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, pClientSite, 0, m_pCtrlCont->m_pWnd->m_hWnd, &m_rect);
    if (FAILED(hr))
        return hr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject))))
        m_pInPlaceObject->GetWindow(&m_hWnd);
    if (!m_hWnd)
        return E_FAIL;  // windowless controls are not hosted
    ::SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID));
    if (lpszWindowName)
        ::SetWindowTextA(m_hWnd, lpszWindowName);
    ::ShowWindow(m_hWnd, (dwStyle & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    // Subclassing sends the control window's messages through pWndCtrl. If it returns FALSE, the
    // handle is only attached.
    if (!pWndCtrl->SubclassWindow(m_hWnd))
        pWndCtrl->Attach(m_hWnd);
    // Set last, so a CWnd with a site pointer has a control that was fully created.
    pWndCtrl->m_pCtrlSite = this;
    return S_OK;
}

// Also cleans up a partly created control, since each step tests for what exists. The order
// matters: events stop first, then the control is deactivated, closed and cut off from the site,
// and the site's own reference goes last.
BOOL COleControlSite::DestroyControl() {
    // Done while m_pObject is still valid, because the connection point is reached through it.
    // Events fired by the deactivation and closing below no longer reach the parent's handlers.
    DisconnectSink();
    if (m_pInPlaceObject) {
        m_pInPlaceObject->InPlaceDeactivate();
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    if (m_pObject) {
        m_pObject->Close(OLECLOSE_NOSAVE);
        // The control holds references to the client site; clearing it makes the control let go of
        // them before our reference to the control is released.
        m_pObject->SetClientSite(nullptr);
        m_pObject->Release();
        m_pObject = nullptr;
    }
    if (m_pWndCtrl) {
        CWnd* pWndCtrl = m_pWndCtrl;
        // Both links are cut before the window is destroyed, so code that runs during the
        // destruction no longer finds the site from the window, nor the window from the site.
        m_pWndCtrl = nullptr;
        pWndCtrl->m_pCtrlSite = nullptr;
        if (pWndCtrl->m_hWnd && ::IsWindow(pWndCtrl->m_hWnd))
            pWndCtrl->DestroyWindow();
        if (pWndCtrl->m_hWnd)
            pWndCtrl->Detach();
    }
    m_hWnd = nullptr;
    // Must come before the release below; otherwise the container's list could hold a pointer to a
    // deleted site.
    if (m_pCtrlCont)
        m_pCtrlCont->RemoveSite(this);
    m_pCtrlCont = nullptr;
    // This may delete the site, so no member may be touched after it.
    InternalRelease();  // the container's reference
    return TRUE;
}

void COleControlSite::MoveWindow(int x, int y, int nWidth, int nHeight) {
    // Takes a position and size but stores edges: (10, 20, 100, 50) becomes left 10, top 20, right
    // 110, bottom 70. GetWindowContext later reports this rectangle to the control.
    m_rect.SetRect(x, y, x + nWidth, y + nHeight);
    // An in-place object is moved through its own interface, so that it learns its new position
    // and clip rectangle. The same rectangle serves as both, so the site clips nothing further.
    if (m_pInPlaceObject)
        m_pInPlaceObject->SetObjectRects(&m_rect, &m_rect);
    else if (m_hWnd)
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, TRUE);
}

// Expects an initialized VARIANT, as Invoke supplies. FALSE means that neither the parent window
// nor the site knows the property.
BOOL COleControlSite::GetAmbientProperty(DISPID dispid, VARIANT* pvar) {
    CWnd* pWnd = m_pCtrlCont ? m_pCtrlCont->m_pWnd : nullptr;
    // The parent is asked first, so it can replace any default below, and also answer properties
    // that the site has no default for.
    if (pWnd && pWnd->OnAmbientProperty(this, dispid, pvar))
        return TRUE;
    switch (dispid) {
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
    case DISPID_AMBIENT_AUTOCLIP:
        pvar->vt = VT_BOOL;
        pvar->boolVal = VARIANT_TRUE;
        return TRUE;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_MESSAGEREFLECT:
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
        pvar->vt = VT_BOOL;
        pvar->boolVal = VARIANT_FALSE;
        return TRUE;
    case DISPID_AMBIENT_LOCALEID:
        pvar->vt = VT_I4;
        pvar->lVal = static_cast<LONG>(::GetThreadLocale());
        return TRUE;
    // Colors are passed as plain RGB values in a VT_I4, read at the time of the call. A later
    // change of the system colors is seen only if the control asks again.
    case DISPID_AMBIENT_BACKCOLOR:
        pvar->vt = VT_I4;
        pvar->lVal = static_cast<LONG>(::GetSysColor(COLOR_WINDOW));
        return TRUE;
    case DISPID_AMBIENT_FORECOLOR:
        pvar->vt = VT_I4;
        pvar->lVal = static_cast<LONG>(::GetSysColor(COLOR_WINDOWTEXT));
        return TRUE;
    default:
        return FALSE;
    }
}

// Finds the event interface in two ways, then advises the sink on it. Failure at any step is
// silent: the control is hosted all the same, but its events do not arrive.
void COleControlSite::ConnectSink() {
    // The control's default source interface names the events.
    IProvideClassInfo2* pInfo2 = nullptr;
    // The short way: the control names its default event interface directly. On failure the IID is
    // reset, so that the search through type information below takes over.
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&pInfo2)))) {
        if (FAILED(pInfo2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_iidEvents)))
            m_iidEvents = IID_NULL;
        pInfo2->Release();
    }
    if (IsEqualIID(m_iidEvents, IID_NULL)) {
        IProvideClassInfo* pInfo = nullptr;
        ITypeInfo* pClassInfo = nullptr;
        if (SUCCEEDED(m_pObject->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&pInfo)))) {
            if (SUCCEEDED(pInfo->GetClassInfo(&pClassInfo))) {
                TYPEATTR* attr = nullptr;
                if (SUCCEEDED(pClassInfo->GetTypeAttr(&attr))) {
                    for (UINT i = 0; i < attr->cImplTypes; ++i) {
                        INT flags = 0;
                        HREFTYPE ref = 0;
                        ITypeInfo* pSource = nullptr;
                        // Both flags must be set. The default flag is 1 and the source flag 2, so
                        // the masked value must be 3: a default incoming interface gives 1 and is
                        // skipped, as is a type whose information cannot be loaded.
                        if (FAILED(pClassInfo->GetImplTypeFlags(i, &flags)) ||
                            (flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) !=
                                (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE) ||
                            FAILED(pClassInfo->GetRefTypeOfImplType(i, &ref)) ||
                            FAILED(pClassInfo->GetRefTypeInfo(ref, &pSource)))
                            continue;
                        TYPEATTR* sourceAttr = nullptr;
                        if (SUCCEEDED(pSource->GetTypeAttr(&sourceAttr))) {
                            m_iidEvents = sourceAttr->guid;
                            pSource->ReleaseTypeAttr(sourceAttr);
                        }
                        pSource->Release();
                        // Stops at the first default source interface, even if its attributes
                        // could not be read; m_iidEvents then stays IID_NULL.
                        break;
                    }
                    pClassInfo->ReleaseTypeAttr(attr);
                }
                pClassInfo->Release();
            }
            pInfo->Release();
        }
    }
    if (IsEqualIID(m_iidEvents, IID_NULL))
        return;
    IConnectionPointContainer* pContainer = nullptr;
    IConnectionPoint* pPoint = nullptr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&pContainer)))) {
        if (SUCCEEDED(pContainer->FindConnectionPoint(m_iidEvents, &pPoint))) {
            // During Advise the control normally queries the sink for the event interface, which
            // XEventSink::QueryInterface recognizes by m_iidEvents, so that must be set first. A
            // cookie of 0 stands for not connected.
            if (FAILED(pPoint->Advise(&m_xEventSink, &m_dwEventSink)))
                m_dwEventSink = 0;
            pPoint->Release();
        }
        pContainer->Release();
    }
}

void COleControlSite::DisconnectSink() {
    // Without a cookie there is nothing to undo, so a second call, or one after a failed Advise,
    // does nothing.
    if (!m_dwEventSink || !m_pObject)
        return;
    IConnectionPointContainer* pContainer = nullptr;
    IConnectionPoint* pPoint = nullptr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&pContainer)))) {
        // Must find the same connection point as ConnectSink, since the cookie is meaningful only
        // there; m_iidEvents is therefore kept for the site's lifetime.
        if (SUCCEEDED(pContainer->FindConnectionPoint(m_iidEvents, &pPoint))) {
            pPoint->Unadvise(m_dwEventSink);
            pPoint->Release();
        }
        pContainer->Release();
    }
    m_dwEventSink = 0;
}

// The site's nested interfaces forward to its single reference count and interface map. The event
// sink is not included, because it answers one interface ID that is known only at run time.
NESTED_IUNKNOWN(COleControlSite, OleClientSite)
NESTED_IUNKNOWN(COleControlSite, OleIPSite)
NESTED_IUNKNOWN(COleControlSite, OleControlSite)
NESTED_IUNKNOWN(COleControlSite, AmbientProps)

// Client site.
STDMETHODIMP COleControlSite::XOleClientSite::SaveObject() { return S_OK; }
STDMETHODIMP COleControlSite::XOleClientSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
    *ppmk = nullptr;
    return E_NOTIMPL;
}
// The out pointer is cleared as COM requires on failure. The site offers no IOleContainer, so a
// control cannot enumerate its siblings this way.
STDMETHODIMP COleControlSite::XOleClientSite::GetContainer(IOleContainer** ppContainer) {
    *ppContainer = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP COleControlSite::XOleClientSite::ShowObject() { return S_OK; }
STDMETHODIMP COleControlSite::XOleClientSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP COleControlSite::XOleClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// In-place site.
STDMETHODIMP COleControlSite::XOleIPSite::GetWindow(HWND* phwnd) {
    // Gives the hosting window, which becomes the parent of the control's own window. It fails
    // once DestroyControl has cleared m_pCtrlCont.
    METHOD_PROLOGUE_EX(COleControlSite, OleIPSite)
    *phwnd = pThis->m_pCtrlCont && pThis->m_pCtrlCont->m_pWnd ? pThis->m_pCtrlCont->m_pWnd->m_hWnd : nullptr;
    return *phwnd ? S_OK : E_FAIL;
}
STDMETHODIMP COleControlSite::XOleIPSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
// S_OK is the consent that a control asks for before it activates in place; a refusal would make
// the activation in CreateControl fail.
STDMETHODIMP COleControlSite::XOleIPSite::CanInPlaceActivate() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::OnInPlaceActivate() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::OnUIActivate() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                           LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                           LPOLEINPLACEFRAMEINFO lpFrameInfo) {
    // The frame pointer is handed out with a reference that the control must release. A null
    // document window tells it that the frame and the document window are the same.
    METHOD_PROLOGUE_EX(COleControlSite, OleIPSite)
    if (!pThis->m_pCtrlCont)
        return E_FAIL;
    *ppFrame = &pThis->m_pCtrlCont->m_xOleIPFrame;
    (*ppFrame)->AddRef();
    *ppDoc = nullptr;
    *lprcPosRect = pThis->m_rect;
    *lprcClipRect = pThis->m_rect;
    if (lpFrameInfo) {
        CWnd* pTop = pThis->m_pCtrlCont->m_pWnd->GetTopLevelParent();
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = pTop ? pTop->m_hWnd : nullptr;
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}
STDMETHODIMP COleControlSite::XOleIPSite::Scroll(SIZE) { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XOleIPSite::OnUIDeactivate(BOOL) { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::OnInPlaceDeactivate() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::DiscardUndoState() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::DeactivateAndUndo() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::OnPosRectChange(LPCRECT lprcPosRect) {
    METHOD_PROLOGUE_EX(COleControlSite, OleIPSite)
    pThis->m_rect = *lprcPosRect;
    // The control only requests a new rectangle here; it takes effect when SetObjectRects confirms
    // it. During the activation verb m_pInPlaceObject is still null, so the rectangle is only
    // stored.
    if (pThis->m_pInPlaceObject)
        pThis->m_pInPlaceObject->SetObjectRects(lprcPosRect, lprcPosRect);
    return S_OK;
}

// Control site.
STDMETHODIMP COleControlSite::XOleControlSite::OnControlInfoChanged() { return S_OK; }
STDMETHODIMP COleControlSite::XOleControlSite::LockInPlaceActive(BOOL) { return S_OK; }
STDMETHODIMP COleControlSite::XOleControlSite::GetExtendedControl(IDispatch** ppDisp) {
    *ppDisp = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::XOleControlSite::TransformCoords(POINTL*, POINTF*, DWORD) { return E_NOTIMPL; }
// S_FALSE says that the site did not use the keystroke and leaves it to the control.
STDMETHODIMP COleControlSite::XOleControlSite::TranslateAccelerator(LPMSG, DWORD) { return S_FALSE; }
STDMETHODIMP COleControlSite::XOleControlSite::OnFocus(BOOL) { return S_OK; }
STDMETHODIMP COleControlSite::XOleControlSite::ShowPropertyFrame() { return E_NOTIMPL; }

// Ambient properties.
STDMETHODIMP COleControlSite::XAmbientProps::GetTypeInfoCount(UINT* pctinfo) {
    *pctinfo = 0;
    return S_OK;
}
STDMETHODIMP COleControlSite::XAmbientProps::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    *ppTInfo = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::XAmbientProps::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::XAmbientProps::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS*,
                                                    VARIANT* pVarResult, EXCEPINFO*, UINT*) {
    // Ambient properties are read-only, so a call without the property-get flag is answered as an
    // unknown member.
    METHOD_PROLOGUE_EX(COleControlSite, AmbientProps)
    if (!(wFlags & DISPATCH_PROPERTYGET))
        return DISP_E_MEMBERNOTFOUND;
    if (!pVarResult)
        return E_INVALIDARG;
    ::VariantInit(pVarResult);
    // GetAmbientProperty may run an override of OnAmbientProperty, and a C++ exception from it
    // must not cross the COM boundary into the control. It becomes E_UNEXPECTED.
    try {
        return pThis->GetAmbientProperty(dispIdMember, pVarResult) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    AFX_CATCH_ALL_TRACE("ambient property")
    return E_UNEXPECTED;
}

// Event sink: its own IUnknown answers the control's event interface too.
STDMETHODIMP_(ULONG) COleControlSite::XEventSink::AddRef() {
    METHOD_PROLOGUE_EX(COleControlSite, EventSink)
    return pThis->ExternalAddRef();
}
STDMETHODIMP_(ULONG) COleControlSite::XEventSink::Release() {
    METHOD_PROLOGUE_EX(COleControlSite, EventSink)
    return pThis->ExternalRelease();
}
STDMETHODIMP COleControlSite::XEventSink::QueryInterface(REFIID iid, LPVOID* ppvObj) {
    // Accepting m_iidEvents is what lets Advise succeed: a source dispinterface is called through
    // IDispatch, so the same pointer serves for both. Other interfaces of the site are not
    // reachable from here.
    METHOD_PROLOGUE_EX(COleControlSite, EventSink)
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, pThis->m_iidEvents)) {
        *ppvObj = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObj = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP COleControlSite::XEventSink::GetTypeInfoCount(UINT* pctinfo) {
    *pctinfo = 0;
    return S_OK;
}
STDMETHODIMP COleControlSite::XEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    *ppTInfo = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::XEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XEventSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                                 VARIANT*, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    // Events go to the hosting window, not to the control's own CWnd, and are matched there by
    // control ID and dispatch ID.
    METHOD_PROLOGUE_EX(COleControlSite, EventSink)
    CWnd* pWnd = pThis->m_pCtrlCont ? pThis->m_pCtrlCont->m_pWnd : nullptr;
    // With no hosting window the event is dropped, and S_OK keeps the control from seeing an
    // error.
    if (!pWnd)
        return S_OK;
    // The result starts as S_OK and only a matching handler entry changes it, so an event that
    // nobody handles counts as success.
    AFX_EVENT event = {dispIdMember, pDispParams, pExcepInfo, puArgErr, S_OK};
    try {
        pWnd->OnEvent(pThis->m_nID, &event, nullptr);
    } catch (CException* e) {
        AfxTraceCaught("control event", e);
        // MFC exceptions are caught by pointer and must be deleted by whoever stops them. As
        // above, nothing may propagate into the control.
        e->Delete();
        return E_UNEXPECTED;
    } catch (...) {
        AfxTraceCaught("control event", "unknown exception");
        return E_UNEXPECTED;
    }
    // Carries the parameter check's verdict, for example DISP_E_BADPARAMCOUNT when the handler
    // declares more parameters than the event sent.
    return event.m_hResult;
}
