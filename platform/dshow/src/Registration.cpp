/*
 * Writes and removes the COM and DirectShow registry entries of a filter server. The server half
 * builds a CLSID key by hand through the ANSI registry calls; the filter half hands the filter's
 * description to the system's filter mapper. RegisterFiltersInCategories walks a table and goes
 * through RegisterFilterInCategory, which creates a mapper for each entry, so COM must be
 * initialised on the thread by then.
 */
#include <windows.h>
#include <dshow.h>
#include <uuids.h>

#include <string>

#include "lmdshow/ComBase.h"

namespace {

// Win32 codes are positive, so returned raw they would pass SUCCEEDED; error 5 becomes 0x80070005.
HRESULT FromWin32(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

// "CLSID\{...}" in ANSI.
std::string ClassKeyName(REFCLSID clsid) {
    // A GUID in braces takes 38 characters plus the terminator, 39 in all, so 40 is enough.
    WCHAR wide[40];
    StringFromGUID2(clsid, wide, 40);
    char text[40];
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return std::string("CLSID\\") + text;
}

LONG SetWideValue(HKEY key, LPCSTR name, LPCWSTR value) {
    char text[MAX_PATH * 2];
    WideCharToMultiByte(CP_ACP, 0, value, -1, text, sizeof text, nullptr, nullptr);
    // A null name sets the key's default value. The + 1 stores the terminator, which REG_SZ data
    // has to include.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), lstrlenA(text) + 1);
}

}  // namespace

HRESULT AMovieSetupRegisterServer(REFCLSID clsServer, LPCWSTR szDescription, LPCWSTR szFileName,
                                  LPCWSTR szThreadingModel, LPCWSTR szServerType) {
    std::string keyName = ClassKeyName(clsServer);
    HKEY classKey = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &classKey,
                              nullptr);
    if (rc != ERROR_SUCCESS)
        return FromWin32(rc);
    rc = SetWideValue(classKey, nullptr, szDescription ? szDescription : L"");
    // Each step runs only if the one before succeeded, and rc carries the first error past both
    // closes to the return.
    if (rc == ERROR_SUCCESS) {
        char serverType[64];
        WideCharToMultiByte(CP_ACP, 0, szServerType, -1, serverType, sizeof serverType, nullptr, nullptr);
        HKEY serverKey = nullptr;
        rc = RegCreateKeyExA(classKey, serverType, 0, nullptr, 0, KEY_WRITE, nullptr, &serverKey, nullptr);
        if (rc == ERROR_SUCCESS) {
            rc = SetWideValue(serverKey, nullptr, szFileName);
            if (rc == ERROR_SUCCESS)
                rc = SetWideValue(serverKey, "ThreadingModel", szThreadingModel);
            RegCloseKey(serverKey);
        }
    }
    RegCloseKey(classKey);
    return FromWin32(rc);
}

HRESULT AMovieSetupUnregisterServer(REFCLSID clsServer) {
    LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, ClassKeyName(clsServer).c_str());
    // A key that is already gone counts as success, so unregistering twice does not fail.
    if (rc == ERROR_FILE_NOT_FOUND)
        rc = ERROR_SUCCESS;
    return FromWin32(rc);
}

HRESULT AMovieSetupRegisterFilter2(const AMOVIESETUP_FILTER* pSetup, IFilterMapper2* pMapper, BOOL bRegister,
                                   const CLSID* pCategory, LPCWSTR szInstance) {
    if (!pSetup || !pMapper)
        return E_POINTER;
    if (!bRegister) {
        HRESULT hr = pMapper->UnregisterFilter(pCategory, szInstance, *pSetup->clsID);
        // Removing what is not there leaves the registry as wanted.
        if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
            hr = S_OK;
        return hr;
    }
    REGFILTER2 rf2{};
    // Version 1 makes the mapper read the cPins and rgPins members of the union.
    rf2.dwVersion = 1;
    rf2.dwMerit = pSetup->dwMerit;
    rf2.cPins = pSetup->nPins;
    rf2.rgPins = pSetup->lpPin;
    return pMapper->RegisterFilter(*pSetup->clsID, pSetup->strName, nullptr, pCategory, szInstance, &rf2);
}

HRESULT RegisterFilterInCategory(const AMOVIESETUP_FILTER& setup, BOOL bRegister, const CLSID* pCategory,
                                 LPCWSTR szInstance) {
    IFilterMapper2* mapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  reinterpret_cast<void**>(&mapper));
    if (FAILED(hr))
        return hr;
    hr = AMovieSetupRegisterFilter2(&setup, mapper, bRegister, pCategory, szInstance);
    mapper->Release();
    return hr;
}

HRESULT RegisterFiltersInCategories(const FilterInCategory* filters, int count, BOOL bRegister) {
    // This fails if the thread already uses another apartment model. COM is usable then, so the
    // loop still runs, and only the balancing CoUninitialize is left out.
    HRESULT hrCom = CoInitialize(nullptr);
    HRESULT result = S_OK;
    // Registering stops at the first failure, while unregistering visits the whole table and
    // reports the first error. If entry 1 of 3 fails, entry 2 is not registered, but it would
    // still be removed.
    for (int i = 0; i < count && (SUCCEEDED(result) || !bRegister); ++i) {
        const AMOVIESETUP_FILTER& setup = *filters[i].setup;
        HRESULT hr = RegisterFilterInCategory(setup, bRegister, filters[i].category, setup.strName);
        if (SUCCEEDED(result) && FAILED(hr))
            result = hr;
    }
    if (SUCCEEDED(hrCom))
        CoUninitialize();
    return result;
}
