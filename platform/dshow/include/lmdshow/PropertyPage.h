// Property pages on a dialog template of the module: the page object
// answers IPropertyPage for a property frame and calls the On* hooks.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <initializer_list>

#include "ComBase.h"

class CBasePropertyPage : public CUnknown, public IPropertyPage {
public:
    // Dialog and title string resources of the module.
    CBasePropertyPage(LPCSTR pName, LPUNKNOWN pUnk, int DialogId, int TitleId);
    ~CBasePropertyPage() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Hooks: the object given (OnConnect) and taken away (OnDisconnect), the
    // dialog made (OnActivate) and about to go (OnDeactivate), Apply while
    // dirty (OnApplyChanges). OnReceiveMessage is the dialog procedure.
    virtual HRESULT OnConnect(IUnknown* pUnknown) { return S_OK; }
    virtual HRESULT OnDisconnect() { return S_OK; }
    virtual HRESULT OnActivate() { return S_OK; }
    virtual HRESULT OnDeactivate() { return S_OK; }
    virtual HRESULT OnApplyChanges() { return S_OK; }
    virtual INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Marks the page changed and tells the page site.
    void SetDirty();

    // IPropertyPage
    STDMETHODIMP SetPageSite(IPropertyPageSite* pPageSite) override;
    STDMETHODIMP Activate(HWND hwndParent, LPCRECT prect, BOOL fModal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* pPageInfo) override;
    STDMETHODIMP SetObjects(ULONG cObjects, IUnknown** ppUnk) override;
    STDMETHODIMP Show(UINT nCmdShow) override;
    STDMETHODIMP Move(LPCRECT prect) override;
    STDMETHODIMP IsPageDirty() override { return m_bDirty ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR pszHelpDir) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG* pMsg) override { return E_NOTIMPL; }

protected:
    HWND m_hwnd = nullptr;               // the page dialog while active
    HWND m_Dlg = nullptr;                // same window, set from WM_INITDIALOG on
    IPropertyPageSite* m_pPageSite = nullptr;
    BOOL m_bObjectSet = FALSE;
    BOOL m_bDirty = FALSE;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    int m_TitleId;
    int m_DialogId;
};

// ISpecifyPropertyPages::GetPages answer: the class identifiers in a
// task-memory array. E_POINTER or E_OUTOFMEMORY.
HRESULT AllocPageList(CAUUID* pPages, std::initializer_list<CLSID> pages);
