/*
 * Drives a decoder's picture settings from property page dialogs. A page takes the settings
 * interface in OnConnect, its dialog messages pass through OnReceiveMessage under the page lock
 * into the virtual HandleMessage, and OnDisconnect gives the interface up. Slider and button
 * handlers write straight to the decoder, so changes show before Apply. Apply only moves the level
 * that the properties page puts back at disconnect. Handlers that use the interface test it for
 * null first, since a dialog message can arrive without a connection.
 */
#include "DecoderPages.h"

#include <commctrl.h>

#include <cstdio>
#include <new>

#include "resource.h"

namespace {

constexpr int kPictureMin = -128;
constexpr int kPictureMax = 127;
// One slider step is ten units of level, so positions 0 to 6 stand for levels 0 to 60.
constexpr int kLevelSteps = 6;
// The index order is brightness, contrast, saturation. CreateTrackbars, PictureScroll and
// m_pictureBars depend on the same order, so change them together.
constexpr int kPictureTextIds[3] = {IDC_BRIGHTNESS_TEXT, IDC_CONTRAST_TEXT, IDC_SATURATION_TEXT};

// Turns the null of a nothrow new into E_OUTOFMEMORY. On success phr is left as it was, and the
// caller may pass it as null.
CUnknown* Made(CUnknown* page, HRESULT* phr) {
    if (!page && phr)
        *phr = E_OUTOFMEMORY;
    return page;
}

HWND MakeTrackbar(HWND parent, int x, int y, int cx, int cy) {
    return CreateWindowExA(0, TRACKBAR_CLASSA, "",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | TBS_AUTOTICKS | TBS_BOTH, x, y, cx, cy,
                           parent, nullptr, LmModuleInstance(), nullptr);
}

// Shows the value as a whole percentage of the 255-wide range, rounded down: -128 gives 0, 0 gives
// 12800 / 255 = 50, and 127 gives 100.
void SetPictureText(HWND dialog, int index, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", (value + 128) * 100 / 255);
    SetDlgItemTextA(dialog, kPictureTextIds[index], text);
}

}  // namespace

// ------------------------------------------------------------------ base page

CDecoderPageBase::CDecoderPageBase(LPCSTR name, LPUNKNOWN pUnk, int dialogId, int titleId)
    : CBasePropertyPage(name, pUnk, dialogId, titleId) {}

CDecoderPageBase::~CDecoderPageBase() {
    // Covers a page destroyed while still connected. OnDisconnect clears the pointer, so the
    // reference is not released twice.
    if (m_pPicture)
        m_pPicture->Release();
}

HRESULT CDecoderPageBase::OnConnect(IUnknown* pUnknown) {
    CAutoLock lock(&m_csPage);
    IDecoderPicture* picture = nullptr;
    // The new interface is obtained before the old one is dropped, so a failed query leaves an
    // existing connection untouched. The reference from QueryInterface is kept as the page's own.
    if (FAILED(pUnknown->QueryInterface(IID_IDecoderPicture, reinterpret_cast<void**>(&picture))) || !picture)
        return E_NOINTERFACE;
    if (m_pPicture)
        m_pPicture->Release();
    m_pPicture = picture;
    return S_OK;
}

HRESULT CDecoderPageBase::OnDisconnect() {
    CAutoLock lock(&m_csPage);
    if (!m_pPicture)
        return E_UNEXPECTED;
    m_pPicture->Release();
    m_pPicture = nullptr;
    return S_OK;
}

INT_PTR CDecoderPageBase::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CAutoLock lock(&m_csPage);
    // Pages override HandleMessage rather than this method, so the lock is already held when their
    // code runs.
    return HandleMessage(hwnd, uMsg, wParam, lParam);
}

INT_PTR CDecoderPageBase::HandleMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

// ---------------------------------------------------------- properties page

CDecoderPropertiesPage::CDecoderPropertiesPage(LPUNKNOWN pUnk)
    : CDecoderPageBase("Decoder properties page", pUnk, IDD_DECODER_PROPERTIES, IDS_DECODER_PROPERTIES_TITLE) {}

CUnknown* CDecoderPropertiesPage::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
    return Made(new (std::nothrow) CDecoderPropertiesPage(pUnk), phr);
}

HRESULT CDecoderPropertiesPage::OnConnect(IUnknown* pUnknown) {
    HRESULT hr = CDecoderPageBase::OnConnect(pUnknown);
    if (FAILED(hr))
        return hr;
    // The base call has released the lock by now, so it is taken again to read the level. That
    // level becomes the one to restore until Apply replaces it.
    CAutoLock lock(&m_csPage);
    m_pPicture->GetPostProcessingLevel(&m_level);
    m_levelToRestore = m_level;
    return S_OK;
}

HRESULT CDecoderPropertiesPage::OnDisconnect() {
    {
        // The restore must come before the base call, which releases the interface. Only the level
        // is put back; picture values stay as the sliders left them.
        CAutoLock lock(&m_csPage);
        // Without Apply the level goes back to what it was at connect.
        if (m_pPicture)
            m_pPicture->SetPostProcessingLevel(m_levelToRestore);
    }
    return CDecoderPageBase::OnDisconnect();
}

HRESULT CDecoderPropertiesPage::OnDeactivate() {
    CAutoLock lock(&m_csPage);
    if (m_pPicture)
        m_pPicture->GetPostProcessingLevel(&m_level);
    return S_OK;
}

HRESULT CDecoderPropertiesPage::OnApplyChanges() {
    CAutoLock lock(&m_csPage);
    if (m_pPicture)
        m_pPicture->GetPostProcessingLevel(&m_level);
    // Makes the decoder's current level the one OnDisconnect writes back, so an applied change
    // survives closing the page.
    m_levelToRestore = m_level;
    return S_OK;
}

// Needs a connected interface, which WM_INITDIALOG checks first. The common controls are
// initialised before the first bar because the trackbar window class comes from them.
void CDecoderPropertiesPage::CreateTrackbars(HWND hwnd) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    m_levelBar = MakeTrackbar(hwnd, 20, 35, 280, 35);
    SendMessageA(m_levelBar, TBM_SETRANGE, FALSE, MAKELONG(0, kLevelSteps));
    SendMessageA(m_levelBar, TBM_SETTICFREQ, 1, 0);
    SendMessageA(m_levelBar, TBM_SETTIC, 0, 0);
    int level = 0;
    m_pPicture->GetPostProcessingLevel(&level);
    // Rounds up to the next step, so a small nonzero level does not show as off: level 5 gives 14
    // / 10 = 1, level 10 gives 1 and level 60 gives 6.
    SendMessageA(m_levelBar, TBM_SETPOS, TRUE, (level + 9) / 10);

    int values[3] = {};
    m_pPicture->GetBrightness(&values[0]);
    m_pPicture->GetContrast(&values[1]);
    m_pPicture->GetSaturation(&values[2]);
    const int rows[3] = {160, 220, 280};
    for (int i = 0; i < 3; ++i) {
        HWND bar = MakeTrackbar(hwnd, 80, rows[i], 185, 35);
        m_pictureBars[i] = bar;
        // Minimum and maximum go in separate messages that carry full integers, which suits the
        // negative lower bound.
        SendMessageA(bar, TBM_SETRANGEMIN, FALSE, kPictureMin);
        SendMessageA(bar, TBM_SETRANGEMAX, FALSE, kPictureMax);
        SendMessageA(bar, TBM_SETTICFREQ, 16, 0);
        SendMessageA(bar, TBM_SETPOS, TRUE, values[i]);
        SetPictureText(hwnd, i, values[i]);
    }
}

// Writes the value to the decoder when a page step or the end of a movement is reported. Top and
// bottom only move the thumb; the value is read back from the bar at the end-of-track
// notification.
void CDecoderPropertiesPage::PictureScroll(int index, WPARAM notification) {
    HWND bar = m_pictureBars[index];
    switch (notification) {
    case TB_PAGEUP:
    case TB_PAGEDOWN:
    case TB_ENDTRACK: {
        const int value = static_cast<int>(SendMessageA(bar, TBM_GETPOS, 0, 0));
        SetPictureText(m_Dlg, index, value);
        if (index == 0)
            m_pPicture->SetBrightness(value);
        else if (index == 1)
            m_pPicture->SetContrast(value);
        else
            m_pPicture->SetSaturation(value);
        break;
    }
    case TB_TOP:
        SendMessageA(bar, TBM_SETPOS, TRUE, kPictureMax);
        break;
    case TB_BOTTOM:
        SendMessageA(bar, TBM_SETPOS, TRUE, kPictureMin);
        break;
    }
}

// Converts the slider position back to a level, the inverse of the rounding in CreateTrackbars:
// position 3 writes level 30.
void CDecoderPropertiesPage::LevelScroll(WPARAM notification) {
    switch (notification) {
    case TB_PAGEUP:
    case TB_PAGEDOWN:
    case TB_THUMBTRACK:  // only with position 0: the position is part of the value
    case TB_ENDTRACK: {
        const int position = static_cast<int>(SendMessageA(m_levelBar, TBM_GETPOS, 0, 0));
        m_pPicture->SetPostProcessingLevel(position * 10);
        break;
    }
    case TB_TOP:
        SendMessageA(m_levelBar, TBM_SETPOS, TRUE, 60);
        break;
    case TB_BOTTOM:
        SendMessageA(m_levelBar, TBM_SETPOS, TRUE, 0);
        break;
    }
}

INT_PTR CDecoderPropertiesPage::HandleMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_INITDIALOG:
        if (m_pPicture)
            CreateTrackbars(hwnd);
        return TRUE;
    case WM_HSCROLL: {
        // Thumb tracking carries the position in the high word and falls outside.
        if (wParam < TB_PAGEUP || wParam > TB_ENDTRACK || !m_pPicture)
            return FALSE;
        const HWND bar = reinterpret_cast<HWND>(lParam);
        if (bar == m_levelBar)
            LevelScroll(wParam);
        for (int i = 0; i < 3; ++i)
            if (bar == m_pictureBars[i])
                PictureScroll(i, wParam);
        SetDirty();
        return TRUE;
    }
    case WM_COMMAND:
        if (!m_pPicture)
            break;
        if (LOWORD(wParam) == IDC_LEVEL_DEFAULT) {
            m_pPicture->ResetPostProcessingLevel();
            SendMessageA(m_levelBar, TBM_SETPOS, TRUE, 0);
            SetDirty();
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_PICTURE_DEFAULT) {
            m_pPicture->SetBrightness(0);
            m_pPicture->SetContrast(0);
            m_pPicture->SetSaturation(0);
            for (int i = 0; i < 3; ++i) {
                // The text is what SetPictureText computes for value 0, so it must change if that
                // formula or the range does.
                SetDlgItemTextA(hwnd, kPictureTextIds[i], "50");
                SendMessageA(m_pictureBars[i], TBM_SETPOS, TRUE, 0);
            }
            return TRUE;
        }
        break;
    case WM_DESTROY:
        if (m_levelBar)
            DestroyWindow(m_levelBar);
        m_levelBar = nullptr;
        // The picture bars are child windows and go with the dialog, so only their handles are
        // cleared here.
        for (HWND& bar : m_pictureBars)
            bar = nullptr;
        break;
    }
    return CDecoderPageBase::HandleMessage(hwnd, uMsg, wParam, lParam);
}

// ------------------------------------------------------------------ help page

CDecoderHelpPage::CDecoderHelpPage(LPUNKNOWN pUnk)
    : CDecoderPageBase("Decoder help page", pUnk, IDD_DECODER_HELP, IDS_DECODER_HELP_TITLE) {}

CUnknown* CDecoderHelpPage::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
    return Made(new (std::nothrow) CDecoderHelpPage(pUnk), phr);
}

// --------------------------------------------------------------- quality page

CDecoderQualityPage::CDecoderQualityPage(LPUNKNOWN pUnk)
    : CDecoderPageBase("Decoder quality page", pUnk, IDD_DECODER_QUALITY, IDS_DECODER_QUALITY_TITLE) {}

CUnknown* CDecoderQualityPage::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
    return Made(new (std::nothrow) CDecoderQualityPage(pUnk), phr);
}

// Maps the aspect buttons to ratio pairs in one table, used both to check the current button and
// to write the chosen one. The pair 0, 0 belongs to the original-ratio button.
INT_PTR CDecoderQualityPage::HandleMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    static const struct {
        int id;
        int x, y;
    } kRatios[4] = {{IDC_ASPECT_1_1, 1, 1}, {IDC_ASPECT_4_3, 4, 3}, {IDC_ASPECT_16_9, 16, 9}, {IDC_ASPECT_ORIGINAL, 0, 0}};
    switch (uMsg) {
    case WM_INITDIALOG: {
        if (!m_pPicture)
            return TRUE;
        // The starting -1 matches no table entry, so no button is checked if the call leaves the
        // values unset.
        int x = -1, y = -1;
        m_pPicture->GetAspectRatio(&x, &y);
        for (int i = 0; i < 4; ++i) {
            m_buttons[i] = GetDlgItem(hwnd, kRatios[i].id);
            CheckDlgButton(hwnd, kRatios[i].id, BST_UNCHECKED);
        }
        for (const auto& ratio : kRatios)
            if (ratio.x == x && ratio.y == y)
                CheckDlgButton(hwnd, ratio.id, BST_CHECKED);
        int enabled = 0;
        m_pPicture->GetAspectRatioEnabled(&enabled);
        if (!enabled)
            for (HWND button : m_buttons)
                EnableWindow(button, FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        if (!m_pPicture)
            break;
        for (const auto& ratio : kRatios)
            if (LOWORD(wParam) == ratio.id)
                m_pPicture->SetAspectRatio(ratio.x, ratio.y);
        SetDirty();
        return TRUE;
    case WM_DESTROY:
        for (HWND& button : m_buttons)
            button = nullptr;
        break;
    }
    return CDecoderPageBase::HandleMessage(hwnd, uMsg, wParam, lParam);
}
