// The camera's property page: its capture size, chosen from the capture
// pin's capabilities and set with IAMStreamConfig when applied.
#pragma once

#include <lmdshow/BaseClasses.h>

class CCameraFormatPage : public CBasePropertyPage {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    HRESULT OnConnect(IUnknown* pUnknown) override;
    HRESULT OnDisconnect() override;
    HRESULT OnActivate() override;
    HRESULT OnApplyChanges() override;
    INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    explicit CCameraFormatPage(LPUNKNOWN pUnk);
    ~CCameraFormatPage() override;

    IAMStreamConfig* m_pConfig = nullptr;
};
