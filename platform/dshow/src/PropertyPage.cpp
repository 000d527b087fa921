/*
 * Runs a COM property page as a modeless dialog inside a host's window. Activate needs an object
 * from SetObjects and creates the dialog; Deactivate destroys it. Messages reach the page through
 * DialogProc, which finds it by the pointer kept in DWLP_USER. SetDirty records a pending change
 * and tells the site, and Apply hands the change to OnApplyChanges. Two helpers measure the dialog
 * for GetPageInfo and build a list of page CLSIDs.
 */
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "Guard.h"
#include "lmdshow/PropertyPage.h"

namespace {

// Measures the dialog by making it hidden once, without a page behind it.
INT_PTR CALLBACK MeasureProc(HWND, UINT uMsg, WPARAM, LPARAM) { return uMsg == WM_INITDIALOG; }

SIZE DialogSize(int dialogId) {
    SIZE size{0, 0};
    HWND dialog = CreateDialogParamA(LmModuleInstance(), MAKEINTRESOURCEA(dialogId), GetDesktopWindow(),
                                     MeasureProc, 0);
    // Opposite corners in screen coordinates give the outer size: left 100 and right 420 make cx
    // 320. If the dialog cannot be created, the size stays 0 by 0.
    if (dialog) {
        RECT rc;
        GetWindowRect(dialog, &rc);
        size.cx = rc.right - rc.left;
        size.cy = rc.bottom - rc.top;
        DestroyWindow(dialog);
    }
    return size;
}

}  // namespace

CBasePropertyPage::CBasePropertyPage(LPCSTR pName, LPUNKNOWN pUnk, int DialogId, int TitleId)
    : CUnknown(pName, pUnk), m_TitleId(TitleId), m_DialogId(DialogId) {}

CBasePropertyPage::~CBasePropertyPage() {
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    if (m_pPageSite)
        m_pPageSite->Release();
}

HRESULT STDMETHODCALLTYPE CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IPropertyPage))
        return GetInterface(static_cast<IPropertyPage*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

INT_PTR CBasePropertyPage::OnReceiveMessage(HWND, UINT uMsg, WPARAM, LPARAM) {
    // Focus goes to the dialog's first control.
    return uMsg == WM_INITDIALOG;
}

void CBasePropertyPage::SetDirty() {
    m_bDirty = TRUE;
    if (m_pPageSite)
        m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

INT_PTR CALLBACK CBasePropertyPage::DialogProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CBasePropertyPage* page;
    if (uMsg == WM_INITDIALOG) {
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        page = reinterpret_cast<CBasePropertyPage*>(lParam);
        if (!page)
            return TRUE;
        // Set while CreateDialogParamA is still running. Activate assigns m_hwnd only after that
        // call returns, so code handling WM_INITDIALOG has to use m_Dlg.
        page->m_Dlg = hwnd;
    } else {
        page = reinterpret_cast<CBasePropertyPage*>(GetWindowLongPtrA(hwnd, DWLP_USER));
        // Messages such as WM_SETFONT arrive before WM_INITDIALOG, while the slot is still 0.
        if (!page)
            return FALSE;
    }
    try {
        return page->OnReceiveMessage(hwnd, uMsg, wParam, lParam);
    } catch (...) {
        // An exception must not unwind through the system code that called this procedure, so it
        // ends here and the message counts as unhandled.
        return FALSE;
    }
}

STDMETHODIMP CBasePropertyPage::SetPageSite(IPropertyPageSite* pPageSite) {
    if (pPageSite) {
        // A new site is refused until the old one has been cleared with null, so its reference is
        // not lost.
        if (m_pPageSite)
            return E_UNEXPECTED;
        m_pPageSite = pPageSite;
        m_pPageSite->AddRef();
    } else {
        if (!m_pPageSite)
            return E_UNEXPECTED;
        m_pPageSite->Release();
        m_pPageSite = nullptr;
    }
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Activate(HWND hwndParent, LPCRECT prect, BOOL) {
    if (!prect)
        return E_POINTER;
    if (!m_bObjectSet || m_hwnd)
        return E_UNEXPECTED;
    return Guarded([&]() -> HRESULT {
        m_hwnd = CreateDialogParamA(LmModuleInstance(), MAKEINTRESOURCEA(m_DialogId), hwndParent, DialogProc,
                                    reinterpret_cast<LPARAM>(this));
        if (!m_hwnd)
            return E_OUTOFMEMORY;
        // Runs before the page is placed and shown. If it fails, the window is destroyed and both
        // handles are cleared, so that Activate can be called again.
        HRESULT hr = OnActivate();
        if (FAILED(hr)) {
            DestroyWindow(m_hwnd);
            m_hwnd = nullptr;
            m_Dlg = nullptr;
            return hr;
        }
        Move(prect);
        return Show(SW_SHOWNORMAL);
    });
}

STDMETHODIMP CBasePropertyPage::Deactivate() {
    if (!m_hwnd)
        return E_UNEXPECTED;
    return Guarded([&]() -> HRESULT {
        HRESULT hr = OnDeactivate();
        // A refusal leaves the dialog open and its handles in place.
        if (FAILED(hr))
            return hr;
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
        m_Dlg = nullptr;
        return S_OK;
    });
}

STDMETHODIMP CBasePropertyPage::GetPageInfo(PROPPAGEINFO* pPageInfo) {
    if (!pPageInfo)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        // Starts out empty, so a missing string resource gives an empty title.
        char title[256] = "";
        LoadStringA(LmModuleInstance(), m_TitleId, title, sizeof title);
        WCHAR wide[256];
        MultiByteToWideChar(CP_ACP, 0, title, -1, wide, 256);
        // The title is the one field here that needs memory, so it comes first and a failure
        // returns before the others are filled in. The caller has to free it.
        HRESULT hr = CoTaskDuplicateWide(wide, &pPageInfo->pszTitle);
        if (FAILED(hr))
            return hr;
        pPageInfo->cb = sizeof(PROPPAGEINFO);
        pPageInfo->size = DialogSize(m_DialogId);
        pPageInfo->pszDocString = nullptr;
        pPageInfo->pszHelpFile = nullptr;
        pPageInfo->dwHelpContext = 0;
        return S_OK;
    });
}

STDMETHODIMP CBasePropertyPage::SetObjects(ULONG cObjects, IUnknown** ppUnk) {
    return Guarded([&]() -> HRESULT {
        // The page works on exactly one object: a count of 0 detaches it, and a count of 2 or more
        // is refused.
        if (cObjects == 1) {
            if (!ppUnk || !*ppUnk)
                return E_POINTER;
            m_bObjectSet = TRUE;
            return OnConnect(*ppUnk);
        }
        if (cObjects == 0) {
            m_bObjectSet = FALSE;
            return OnDisconnect();
        }
        return E_UNEXPECTED;
    });
}

STDMETHODIMP CBasePropertyPage::Show(UINT nCmdShow) {
    if (!m_hwnd)
        return E_UNEXPECTED;
    if (nCmdShow != SW_SHOW && nCmdShow != SW_SHOWNORMAL && nCmdShow != SW_HIDE)
        return E_INVALIDARG;
    ShowWindow(m_hwnd, nCmdShow);
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Move(LPCRECT prect) {
    if (!prect)
        return E_POINTER;
    if (!m_hwnd)
        return E_UNEXPECTED;
    // MoveWindow wants width and height, not corners: left 10, top 20, right 310, bottom 220
    // become 300 by 200 at (10, 20).
    MoveWindow(m_hwnd, prect->left, prect->top, prect->right - prect->left, prect->bottom - prect->top, TRUE);
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Apply() {
    if (!m_bObjectSet || !m_pPageSite)
        return E_UNEXPECTED;
    if (!m_bDirty)
        return S_OK;
    return Guarded([&]() -> HRESULT {
        HRESULT hr = OnApplyChanges();
        // After a failure the page stays dirty, so the next Apply tries again instead of returning
        // S_OK early.
        if (SUCCEEDED(hr))
            m_bDirty = FALSE;
        return hr;
    });
}

HRESULT AllocPageList(CAUUID* pPages, std::initializer_list<CLSID> pages) {
    if (!pPages)
        return E_POINTER;
    // Set before the allocation, so a failure leaves an empty list. The loop below counts it up
    // again: two CLSIDs take 32 bytes and end with cElems at 2. The caller frees pElems.
    pPages->cElems = 0;
    pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * pages.size()));
    if (!pPages->pElems)
        return E_OUTOFMEMORY;
    for (const CLSID& id : pages)
        pPages->pElems[pPages->cElems++] = id;
    return S_OK;
}
