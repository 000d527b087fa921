// The "Compression Control" page of both compressors: the eleven settings
// of ICompressorSettings, applied with SetSettings.
#pragma once

#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>

#include "CompressorFilter.h"

// Serves as a property page that edits the filter's settings: the base class hands it the filter
// in OnConnect, opens the dialog before OnActivate, and asks OnApplyChanges to push the edited
// values back before OnDisconnect ends the connection.
class CCompressionControlPage : public CBasePropertyPage {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    HRESULT OnConnect(IUnknown* pUnknown) override;
    HRESULT OnDisconnect() override;
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    HRESULT OnApplyChanges() override;
    INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    // Private together with the destructor, so CreateInstance makes the page and COM reference
    // counting ends it.
    explicit CCompressionControlPage(LPUNKNOWN pUnk);
    ~CCompressionControlPage() override;

    void ReadControls();

    ICompressorSettings* m_pSettings = nullptr;
    CompressorSettings m_values;
    bool m_filled = false;
};
