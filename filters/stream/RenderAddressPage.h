#pragma once
// "Render Stream Control 30": the network render filter's page for its
// destination address.

#include <lmdshow/BaseClasses.h>

#include "StreamInterfaces.h"

class CRenderAddressPage : public CBasePropertyPage {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    HRESULT OnConnect(IUnknown* pUnknown) override;
    HRESULT OnDisconnect() override;
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    HRESULT OnApplyChanges() override;
    INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    explicit CRenderAddressPage(LPUNKNOWN pUnk);

    IRenderAddress* m_address = nullptr;
    char m_text[256] = {};
    bool m_active = false;
};
