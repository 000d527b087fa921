#pragma once
// "Server Settings": the render filters' page that shows the destination
// address and sets it through the filter's address interface (IRenderAddress
// or IRenderAddressMP, which have the same methods). Apply returns what the
// filter answers, so a text it refuses leaves the page dirty.

#include <lmdshow/BaseClasses.h>

#include <new>

template <class Address>
class CAddressPage : public CBasePropertyPage {
public:
    ~CAddressPage() override
    {
        if (m_address)
            m_address->Release();
    }

    HRESULT OnConnect(IUnknown* pUnknown) override
    {
        if (!pUnknown)
            return E_POINTER;
        Address* address = nullptr;
        if (FAILED(pUnknown->QueryInterface(m_iid, reinterpret_cast<void**>(&address))) || !address)
            return E_NOINTERFACE;
        if (m_address)
            m_address->Release();
        m_address = address;
        // The dotted text: at most 16 bytes with the terminating zero.
        char text[16] = {};
        m_address->GetAddress(text);
        lstrcpynA(m_text, text, sizeof m_text);
        m_active = false;
        return S_OK;
    }

    HRESULT OnDisconnect() override
    {
        if (!m_address)
            return E_UNEXPECTED;
        m_address->Release();
        m_address = nullptr;
        return S_OK;
    }

    HRESULT OnActivate() override
    {
        SetDlgItemTextA(m_hwnd, m_editId, m_text);
        m_active = true;
        return S_OK;
    }

    HRESULT OnDeactivate() override
    {
        m_active = false;
        GetDlgItemTextA(m_hwnd, m_editId, m_text, sizeof m_text);
        return S_OK;
    }

    HRESULT OnApplyChanges() override
    {
        if (!m_address)
            return E_UNEXPECTED;
        GetDlgItemTextA(m_hwnd, m_editId, m_text, sizeof m_text);
        return m_address->SetAddress(m_text);
    }

    INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_COMMAND && m_active) {
            SetDirty();
            return TRUE;
        }
        return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
    }

protected:
    // The interface asked of the filter, and the module's dialog, title
    // string and edit control.
    CAddressPage(LPCSTR pName, LPUNKNOWN pUnk, REFIID iid, int dialogId, int titleId, int editId)
        : CBasePropertyPage(pName, pUnk, dialogId, titleId), m_iid(iid), m_editId(editId)
    {
    }

    template <class Page>
    static CUnknown* Create(LPUNKNOWN pUnk, HRESULT* phr)
    {
        auto* page = new (std::nothrow) Page(pUnk);
        if (!page && phr)
            *phr = E_OUTOFMEMORY;
        return page;
    }

private:
    const IID& m_iid;
    const int m_editId;
    Address* m_address = nullptr;
    char m_text[256] = {};
    bool m_active = false;
};
