// The decoders' pages over IDecoderPicture: post-processing level and
// picture values (Properties), an empty Help panel, and the aspect ratio
// (Quality, shown disabled while the decoder's switch is off).
#pragma once

#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>

// Connects and releases the decoder's IDecoderPicture; every handler runs
// under the page's own lock.
class CDecoderPageBase : public CBasePropertyPage {
public:
    HRESULT OnConnect(IUnknown* pUnknown) override;
    HRESULT OnDisconnect() override;
    INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    CDecoderPageBase(LPCSTR name, LPUNKNOWN pUnk, int dialogId, int titleId);
    ~CDecoderPageBase() override;

    virtual INT_PTR HandleMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    CCritSec m_csPage;
    IDecoderPicture* m_pPicture = nullptr;
};

class CDecoderPropertiesPage : public CDecoderPageBase {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    HRESULT OnConnect(IUnknown* pUnknown) override;
    HRESULT OnDisconnect() override;
    HRESULT OnDeactivate() override;
    HRESULT OnApplyChanges() override;

private:
    explicit CDecoderPropertiesPage(LPUNKNOWN pUnk);

    INT_PTR HandleMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void CreateTrackbars(HWND hwnd);
    void PictureScroll(int index, WPARAM notification);
    void LevelScroll(WPARAM notification);

    int m_level = 0;
    int m_levelToRestore = 0;
    HWND m_levelBar = nullptr;
    HWND m_pictureBars[3] = {};
};

class CDecoderHelpPage : public CDecoderPageBase {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

private:
    explicit CDecoderHelpPage(LPUNKNOWN pUnk);
};

class CDecoderQualityPage : public CDecoderPageBase {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

private:
    explicit CDecoderQualityPage(LPUNKNOWN pUnk);

    INT_PTR HandleMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    HWND m_buttons[4] = {};
};
