#pragma once
// "Render Stream Control 30": the network render filter's page for its
// destination address.

#include "AddressPage.h"
#include "KOVIRRenderResource.h"
#include "StreamInterfaces.h"

class CRenderAddressPage : public CAddressPage<IRenderAddress> {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) { return Create<CRenderAddressPage>(pUnk, phr); }

    explicit CRenderAddressPage(LPUNKNOWN pUnk)
        : CAddressPage("Render Stream Control 30", pUnk, IID_IRenderAddress, IDD_RENDER_ADDRESS,
                       IDS_RENDER_ADDRESS_TITLE, IDC_ADDRESS)
    {
    }
};
