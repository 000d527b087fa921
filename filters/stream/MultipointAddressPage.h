#pragma once
// "Render Stream Control": the property page that shows and sets the
// multipoint render filter's destination address.

#include <lmdshow/BaseClasses.h>

#include "MultipointInterfaces.h"

class CMultipointAddressPage : public CBasePropertyPage {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
    ~CMultipointAddressPage() override;

    HRESULT OnConnect(IUnknown* pUnknown) override;
    HRESULT OnDisconnect() override;
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    HRESULT OnApplyChanges() override;
    INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    explicit CMultipointAddressPage(LPUNKNOWN pUnk);

    IRenderAddressMP* m_address = nullptr;
    char m_text[256] = {};
    bool m_active = false;
};
