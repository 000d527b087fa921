/*
 * Lets the user view and edit a filter's destination address through IRenderAddressMP. OnConnect
 * fetches the address into m_text, OnActivate shows it, and OnApplyChanges hands the edited text
 * back to the filter. m_text carries the text between these calls, and m_active tells user edits
 * from the page's own filling of the field.
 */
#include "MultipointAddressPage.h"

#include <new>

#include "MultipointResource.h"

CUnknown* CMultipointAddressPage::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    auto* page = new (std::nothrow) CMultipointAddressPage(pUnk);
    if (!page && phr)
        *phr = E_OUTOFMEMORY;
    return page;
}

CMultipointAddressPage::CMultipointAddressPage(LPUNKNOWN pUnk)
    : CBasePropertyPage("Render Stream Control", pUnk, IDD_MULTIPOINT_ADDRESS, IDS_MULTIPOINT_PAGE_TITLE)
{
}

CMultipointAddressPage::~CMultipointAddressPage()
{
    if (m_address)
        m_address->Release();
}

HRESULT CMultipointAddressPage::OnConnect(IUnknown* pUnknown)
{
    if (!pUnknown)
        return E_POINTER;
    IRenderAddressMP* address = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_IRenderAddressMP, reinterpret_cast<void**>(&address))) || !address)
        return E_NOINTERFACE;
    // The old filter is let go only after the query succeeded, so a failed connect leaves the
    // earlier connection intact.
    if (m_address)
        m_address->Release();
    m_address = address;
    char text[16] = {};
    m_address->GetAddress(text);
    lstrcpynA(m_text, text, sizeof m_text);
    m_active = false;
    return S_OK;
}

HRESULT CMultipointAddressPage::OnDisconnect()
{
    if (!m_address)
        return E_UNEXPECTED;
    m_address->Release();
    m_address = nullptr;
    return S_OK;
}

HRESULT CMultipointAddressPage::OnActivate()
{
    SetDlgItemTextA(m_Dlg, IDC_MULTIPOINT_ADDRESS, m_text);
    // Set after the field is filled, because setting the text itself sends a WM_COMMAND that would
    // mark the page as changed.
    m_active = true;
    return S_OK;
}

HRESULT CMultipointAddressPage::OnDeactivate()
{
    m_active = false;
    // Keeps an edit that was not applied, so the next activation shows it again.
    GetDlgItemTextA(m_Dlg, IDC_MULTIPOINT_ADDRESS, m_text, sizeof m_text);
    return S_OK;
}

HRESULT CMultipointAddressPage::OnApplyChanges()
{
    GetDlgItemTextA(m_Dlg, IDC_MULTIPOINT_ADDRESS, m_text, sizeof m_text);
    if (!m_address)
        return E_UNEXPECTED;
    // A text that is no address is refused, and the page stays changed.
    return m_address->SetAddress(m_text);
}

INT_PTR CMultipointAddressPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND && m_active) {
        SetDirty();
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}
