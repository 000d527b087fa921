#pragma once
// "Render Stream Control": the property page that shows and sets the
// multipoint render filter's destination address.

#include "AddressPage.h"
#include "MultipointInterfaces.h"
#include "MultipointResource.h"

class CMultipointAddressPage : public CAddressPage<IRenderAddressMP> {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
    {
        return Create<CMultipointAddressPage>(pUnk, phr);
    }

    explicit CMultipointAddressPage(LPUNKNOWN pUnk)
        : CAddressPage("Render Stream Control", pUnk, IID_IRenderAddressMP, IDD_MULTIPOINT_ADDRESS,
                       IDS_MULTIPOINT_PAGE_TITLE, IDC_MULTIPOINT_ADDRESS)
    {
    }
};
