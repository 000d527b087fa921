/*
 * Finds devices of a category through the system device enumerator, by friendly name. Both entry
 * points walk the category's monikers and read the names with FriendlyName; one collects them, the
 * other binds the first match to a filter. Both see a name in the same ANSI form, so one taken
 * from the list can be passed back to bind.
 */
#include "lmcore/DeviceRoutines.h"

#include <string>

namespace {

// The class enumerator of a category; null when there is none or it is empty.
IEnumMonikerPtr CategoryMonikers(REFCLSID category)
{
    IUnknown* unknown = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown))))
        return nullptr;
    OleRun(unknown);
    ICreateDevEnumPtr devices;
    unknown->QueryInterface(IID_ICreateDevEnum, reinterpret_cast<void**>(&devices));
    unknown->Release();
    IEnumMonikerPtr monikers;
    // An empty category answers S_FALSE, which SUCCEEDED would accept, so the test is for S_OK
    // exactly.
    if (!devices || devices->CreateClassEnumerator(category, &monikers, 0) != S_OK)
        return nullptr;
    return monikers;
}

// The moniker's friendly name in the ANSI code page; false when it has none.
bool FriendlyName(IMoniker* moniker, std::string& name)
{
    IPropertyBagPtr bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) || !bag)
        return false;
    VARIANT value;
    VariantInit(&value);
    bool ok = SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal;
    if (ok) {
        const int length = WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, nullptr, 0, nullptr, nullptr);
        // The length counts the terminator: "Cam" gives 4, and the string gets 3 characters plus
        // the null it keeps itself.
        name.assign(length > 0 ? length - 1 : 0, '\0');
        if (length > 1)
            WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, name.data(), length, nullptr, nullptr);
    }
    VariantClear(&value);
    return ok;
}

}  // namespace

HRESULT EnumDeviceNames(REFCLSID category, CStringArray& names)
{
    CoInitialize(nullptr);
    IEnumMonikerPtr monikers = CategoryMonikers(category);
    if (!monikers)
        return E_FAIL;
    IMonikerPtr moniker;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        std::string name;
        if (FriendlyName(moniker, name))
            names.Add(CString(name.c_str()));
    }
    return S_OK;
}

// COM must already be initialized on the calling thread. When no name matches, filter keeps its
// value; when binding the match fails, it becomes null.
HRESULT BindDeviceByName(REFCLSID category, const char* name, IBaseFilterPtr& filter)
{
    IEnumMonikerPtr monikers = CategoryMonikers(category);
    if (!monikers || !name)
        return E_FAIL;
    IMonikerPtr moniker;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        std::string friendly;
        if (!FriendlyName(moniker, friendly) || friendly != name)
            continue;
        IBaseFilter* bound = nullptr;
        HRESULT hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&bound));
        // Attach takes over the reference from BindToObject without adding another.
        filter.Attach(SUCCEEDED(hr) ? bound : nullptr);
        return SUCCEEDED(hr) && bound ? S_OK : E_FAIL;
    }
    return E_FAIL;
}
