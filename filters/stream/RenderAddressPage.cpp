/*
 * Edits a filter's destination address as text through IRenderAddress. Connecting reads the
 * address into m_text, activation shows it, and deactivation saves the edited text back, so it is
 * still there when the page is shown again. Only OnApplyChanges passes it to the filter.
 */
#include "RenderAddressPage.h"

#include "KOVIRRenderResource.h"

#include <new>

CRenderAddressPage::CRenderAddressPage(LPUNKNOWN pUnk)
    : CBasePropertyPage("Render Stream Control 30", pUnk, IDD_RENDER_ADDRESS, IDS_RENDER_ADDRESS_TITLE)
{
}

CUnknown* CRenderAddressPage::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    auto* page = new (std::nothrow) CRenderAddressPage(pUnk);
    if (!page && phr)
        *phr = E_OUTOFMEMORY;
    return page;
}

HRESULT CRenderAddressPage::OnConnect(IUnknown* pUnknown)
{
    if (!pUnknown)
        return E_POINTER;
    IRenderAddress* address = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_IRenderAddress, reinterpret_cast<void**>(&address))) || !address)
        return E_NOINTERFACE;
    // The old interface is released only after the new one was obtained, so a failed query leaves
    // the previous connection intact.
    if (m_address)
        m_address->Release();
    m_address = address;
    m_text[0] = '\0';
    m_address->GetAddress(m_text);
    m_active = false;
    return S_OK;
}

HRESULT CRenderAddressPage::OnDisconnect()
{
    if (!m_address)
        return E_UNEXPECTED;
    m_address->Release();
    m_address = nullptr;
    return S_OK;
}

HRESULT CRenderAddressPage::OnActivate()
{
    // Filling the control sends WM_COMMAND notifications; m_active is still false here, so they do
    // not mark the page dirty.
    SetDlgItemTextA(m_hwnd, IDC_ADDRESS, m_text);
    m_active = true;
    return S_OK;
}

HRESULT CRenderAddressPage::OnDeactivate()
{
    m_active = false;
    GetDlgItemTextA(m_hwnd, IDC_ADDRESS, m_text, sizeof m_text);
    return S_OK;
}

HRESULT CRenderAddressPage::OnApplyChanges()
{
    if (!m_address)
        return E_UNEXPECTED;
    // Read from the control, since edits made while the page is active are not yet in m_text.
    GetDlgItemTextA(m_hwnd, IDC_ADDRESS, m_text, sizeof m_text);
    // A text that names no destination is refused and the page stays dirty.
    return m_address->SetAddress(m_text);
}

INT_PTR CRenderAddressPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND && m_active) {
        SetDirty();
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}
