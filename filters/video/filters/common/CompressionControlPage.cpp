/*
 * Shows a compressor's settings in a property page and writes the edited values back. Connecting
 * copies the settings from the filter into m_values, activation fills the controls from that copy,
 * and deactivation or applying reads the controls back into it with limits enforced. Only applying
 * sends the copy to the filter. m_filled is true just while the controls hold settled values,
 * which separates the user's edits from the page's own filling.
 */
#include "CompressionControlPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "resource.h"

namespace {

void SetUnsigned(HWND dialog, int id, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemTextA(dialog, id, text);
}

// Six decimals are printed, so a float of 29.97 appears as 29.969999.
void SetFloat(HWND dialog, int id, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    SetDlgItemTextA(dialog, id, text);
}

// Text without a leading number gives 0, the same as a typed 0, so callers cannot tell the two
// apart.
int ReadNumber(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return std::atoi(text);
}

// Keeps the old value unless the text starts with a number above 0: empty text, "0" and "-5" all
// return `old`.
float ReadFloat(HWND dialog, int id, float old) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    float value = 0.0f;
    return std::sscanf(text, "%f", &value) == 1 && value > 0.0f ? value : old;
}

}  // namespace

CCompressionControlPage::CCompressionControlPage(LPUNKNOWN pUnk)
    : CBasePropertyPage("Compression Control", pUnk, IDD_COMPRESSION_CONTROL, IDS_COMPRESSION_CONTROL_TITLE) {}

// Covers a page destroyed while still connected; OnDisconnect nulls the pointer, so the reference
// is not released twice.
CCompressionControlPage::~CCompressionControlPage() {
    if (m_pSettings)
        m_pSettings->Release();
}

// The non-throwing new makes a failed allocation a null return, with *phr set only then and only
// if the caller gave one.
CUnknown* CCompressionControlPage::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
    CUnknown* page = new (std::nothrow) CCompressionControlPage(pUnk);
    if (!page && phr)
        *phr = E_OUTOFMEMORY;
    return page;
}

// The reference from QueryInterface is kept in m_pSettings until OnDisconnect, a reconnect or the
// destructor. An object without the interface is refused before the present connection is touched.
HRESULT CCompressionControlPage::OnConnect(IUnknown* pUnknown) {
    ICompressorSettings* settings = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_ICompressorSettings, reinterpret_cast<void**>(&settings))) || !settings)
        return E_NOINTERFACE;
    if (m_pSettings)
        m_pSettings->Release();
    m_pSettings = settings;
    CompressorSettings& v = m_values;
    m_pSettings->GetSettings(&v.keySize, &v.diffSize, &v.channel, &v.block, &v.vector, &v.frameRate, &v.maxFrameRate,
                             &v.rateControl, &v.sad, &v.fluctuation, &v.kps);
    m_filled = false;
    return S_OK;
}

HRESULT CCompressionControlPage::OnDisconnect() {
    if (!m_pSettings)
        return E_UNEXPECTED;
    m_pSettings->Release();
    m_pSettings = nullptr;
    return S_OK;
}

HRESULT CCompressionControlPage::OnActivate() {
    const CompressorSettings& v = m_values;
    SetUnsigned(m_hwnd, IDC_CHANNEL, static_cast<unsigned>(v.channel));
    SetUnsigned(m_hwnd, IDC_SAD, static_cast<unsigned>(v.sad));
    SetUnsigned(m_hwnd, IDC_FLUCTUATION, static_cast<unsigned>(v.fluctuation));
    SetUnsigned(m_hwnd, IDC_MAX_VECTOR, v.vector);
    SetFloat(m_hwnd, IDC_FPS, v.frameRate);
    SetFloat(m_hwnd, IDC_MAX_FPS, v.maxFrameRate);
    SetUnsigned(m_hwnd, IDC_KPS, v.kps);
    SetUnsigned(m_hwnd, IDC_KEY_SIZE, static_cast<unsigned>(v.keySize));
    SetUnsigned(m_hwnd, IDC_DIFF_SIZE, static_cast<unsigned>(v.diffSize));
    // The list is emptied first, since the page can be activated more than once. Each entry
    // carries its block size as item data, so ReadControls gets 8 or 16 without relying on the
    // entry's position.
    HWND list = GetDlgItem(m_hwnd, IDC_BLOCK);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    const struct {
        const char* text;
        int block;
    } items[] = {{"Small", 8}, {"Large", 16}};
    for (const auto& item : items) {
        const LRESULT index = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text));
        SendMessageA(list, CB_SETITEMDATA, index, item.block);
        // Any block size other than 16 selects "Small".
        if ((v.block == 16) == (item.block == 16))
            SendMessageA(list, CB_SETCURSEL, index, 0);
    }
    CheckDlgButton(m_hwnd, IDC_RATE_CONTROL, v.rateControl != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Set last: writing the edit controls above raises WM_COMMAND notifications, which would
    // otherwise mark the page dirty before the user touched it.
    m_filled = true;
    return S_OK;
}

// Updates m_values field by field. Order matters: the frame rate is read before kps, which is
// limited by it.
void CCompressionControlPage::ReadControls() {
    CompressorSettings& v = m_values;
    v.rateControl = IsDlgButtonChecked(m_hwnd, IDC_RATE_CONTROL) == BST_CHECKED ? 1 : 0;
    HWND list = GetDlgItem(m_hwnd, IDC_BLOCK);
    const LRESULT selection = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (selection != CB_ERR)
        v.block = static_cast<int>(SendMessageA(list, CB_GETITEMDATA, selection, 0));
    const int channel = ReadNumber(m_hwnd, IDC_CHANNEL);
    if (channel != 0)
        v.channel = channel;
    v.frameRate = ReadFloat(m_hwnd, IDC_FPS, v.frameRate);
    v.maxFrameRate = ReadFloat(m_hwnd, IDC_MAX_FPS, v.maxFrameRate);
    // The comparison is unsigned, so a negative entry becomes a huge number and ends at the cap of
    // 100. The next line works alike with 20000.
    v.sad = static_cast<int>(std::min(static_cast<unsigned>(ReadNumber(m_hwnd, IDC_SAD)), 100u));
    v.fluctuation = static_cast<int>(std::min(static_cast<unsigned>(ReadNumber(m_hwnd, IDC_FLUCTUATION)), 20000u));
    const BYTE vector = static_cast<BYTE>(ReadNumber(m_hwnd, IDC_MAX_VECTOR));
    if (vector >= 1 && vector <= 16)
        v.vector = vector;
    const BYTE kps = static_cast<BYTE>(ReadNumber(m_hwnd, IDC_KPS));
    // At most the whole frames per second, but at least 1: an entry of 5 at 2.5 frames per second
    // gives 2, and at 0.5 the floor of 0 is raised to 1.
    v.kps = static_cast<BYTE>(std::max(1, std::min<int>(kps, static_cast<int>(std::floor(v.frameRate)))));
    const unsigned keySize =
        std::min(static_cast<unsigned>(ReadNumber(m_hwnd, IDC_KEY_SIZE)), static_cast<unsigned>(channel));
    // The minimum of 50 is applied after the channel limit and wins over it: 800 with a channel of
    // 500 gives 500, while a channel of 30 gives 50.
    v.keySize = static_cast<int>(std::max(keySize, 50u));
    v.diffSize = static_cast<int>(std::max(static_cast<unsigned>(ReadNumber(m_hwnd, IDC_DIFF_SIZE)), 50u));
}

// The dialog window still exists here, so this is the last chance to save its contents. They go to
// m_values only, from which a later activation or apply takes them.
HRESULT CCompressionControlPage::OnDeactivate() {
    m_filled = false;
    ReadControls();
    return S_OK;
}

HRESULT CCompressionControlPage::OnApplyChanges() {
    if (!m_pSettings)
        return E_UNEXPECTED;
    // Without a window the page is inactive, and m_values already holds what OnDeactivate read.
    if (m_hwnd)
        ReadControls();
    const CompressorSettings& v = m_values;
    return m_pSettings->SetSettings(v.keySize, v.diffSize, v.channel, v.block, v.vector, v.frameRate, v.maxFrameRate,
                                    v.rateControl, v.sad, v.fluctuation, v.kps);
}

INT_PTR CCompressionControlPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Once the controls are filled, a command message counts as an edit and stops here; before
    // that it goes to the base class like other messages.
    if (uMsg == WM_COMMAND && m_filled) {
        SetDirty();
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}
