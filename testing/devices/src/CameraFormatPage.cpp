/*
 * Links a property page's combo box to the format list of a filter's pin. Connecting finds the pin
 * named Capture and keeps a counted reference to its IAMStreamConfig, which activation reads to
 * fill the list and applying uses to set the chosen format. Each list item carries its capability
 * index, so a selection can be turned back into a media type. A new choice only marks the page
 * dirty; the pin's format changes on apply.
 */
#include "CameraFormatPage.h"

#include <cstdio>

#include "resource.h"

CCameraFormatPage::CCameraFormatPage(LPUNKNOWN pUnk)
    : CBasePropertyPage("Test camera format page", pUnk, IDD_CAMERA_FORMAT, IDS_CAMERA_FORMAT_TITLE) {}

CCameraFormatPage::~CCameraFormatPage() {
    if (m_pConfig)
        m_pConfig->Release();
}

CUnknown* CCameraFormatPage::CreateInstance(LPUNKNOWN pUnk, HRESULT*) { return new CCameraFormatPage(pUnk); }

HRESULT CCameraFormatPage::OnConnect(IUnknown* pUnknown) {
    IBaseFilter* filter = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
        return E_NOINTERFACE;
    IPin* pin = nullptr;
    HRESULT hr = filter->FindPin(L"Capture", &pin);
    filter->Release();
    if (FAILED(hr))
        return E_NOINTERFACE;
    IAMStreamConfig* config = nullptr;
    hr = pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config));
    pin->Release();
    if (FAILED(hr))
        return E_NOINTERFACE;
    if (m_pConfig)
        m_pConfig->Release();
    // The reference from QueryInterface passes to the member; OnDisconnect or the destructor
    // releases it.
    m_pConfig = config;
    return S_OK;
}

HRESULT CCameraFormatPage::OnDisconnect() {
    if (!m_pConfig)
        return E_UNEXPECTED;
    m_pConfig->Release();
    m_pConfig = nullptr;
    return S_OK;
}

HRESULT CCameraFormatPage::OnActivate() {
    HWND list = GetDlgItem(m_hwnd, IDC_CAPTURE_SIZE);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    AM_MEDIA_TYPE* current = nullptr;
    // These stay 0 when GetFormat fails, so no entry with a real size is preselected.
    LONG width = 0, height = 0;
    if (SUCCEEDED(m_pConfig->GetFormat(&current)) && current) {
        const BITMAPINFOHEADER* bih = HEADER(current->pbFormat);
        width = bih->biWidth;
        height = bih->biHeight;
        DeleteMediaType(current);
    }
    int count = 0, size = 0;
    m_pConfig->GetNumberOfCapabilities(&count, &size);
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps{};
        // GetStreamCaps answers an index out of range with S_FALSE, a success code without a media
        // type, so only S_OK will do.
        if (m_pConfig->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps)) != S_OK)
            continue;
        const BITMAPINFOHEADER* bih = HEADER(mt->pbFormat);
        char text[32];
        std::snprintf(text, sizeof text, "%ld x %ld", static_cast<long>(bih->biWidth),
                      static_cast<long>(bih->biHeight));
        LRESULT item = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // The list may place an item elsewhere than at i, so the capability index is stored with
        // the item itself.
        SendMessageA(list, CB_SETITEMDATA, item, i);
        if (bih->biWidth == width && bih->biHeight == height)
            SendMessageA(list, CB_SETCURSEL, item, 0);
        DeleteMediaType(mt);
    }
    return S_OK;
}

INT_PTR CCameraFormatPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_COMMAND && LOWORD(wParam) == IDC_CAPTURE_SIZE && HIWORD(wParam) == CBN_SELCHANGE) {
        SetDirty();
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

HRESULT CCameraFormatPage::OnApplyChanges() {
    HWND list = GetDlgItem(m_hwnd, IDC_CAPTURE_SIZE);
    LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
    // With nothing selected there is nothing to set, which counts as success.
    if (item == CB_ERR)
        return S_OK;
    int index = static_cast<int>(SendMessageA(list, CB_GETITEMDATA, item, 0));
    AM_MEDIA_TYPE* mt = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    HRESULT hr = m_pConfig->GetStreamCaps(index, &mt, reinterpret_cast<BYTE*>(&caps));
    // S_FALSE would look like success to the caller, so it becomes E_FAIL.
    if (hr != S_OK)
        return FAILED(hr) ? hr : E_FAIL;
    hr = m_pConfig->SetFormat(mt);
    // GetStreamCaps allocated the type for this method, which frees it whether or not SetFormat
    // took it.
    DeleteMediaType(mt);
    return hr;
}
