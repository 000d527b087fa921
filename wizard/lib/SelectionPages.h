// The pages that only select and explain: welcome (step 1), playback device
// (step 2), capture device and input line (step 4), camera (step 6) and the
// last page (step 9).
#pragma once

#include <afxdlgs.h>

// Welcome page that offers Next alone while active. Its two controls are attached during data
// exchange, so they are usable once the dialog window exists.
class CWCommonStart : public CPropertyPage {
public:
    CWCommonStart();
    CStatic m_firstHint;
    CStatic m_icon;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

// Playback device page. It stores its choice in OnKillActive, thus in both directions, and
// FillList serves entry and refresh alike.
class CWAudioSelDevOUT : public CPropertyPage {
public:
    CWAudioSelDevOUT();
    CComboBox m_devices;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void FillList();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnRefresh();
    afx_msg void OnSkip();
    DECLARE_MESSAGE_MAP()
};

// Capture page with two dependent lists: the lines are those of the selected device, so FillLines
// has to run after the device selection changes. Both choices are stored on Next and not on Back.
class CWAudioSelDevIN : public CPropertyPage {
public:
    CWAudioSelDevIN();
    CComboBox m_devices;
    CComboBox m_lines;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void FillList();
    void FillLines();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeviceChange();
    afx_msg void OnRefresh();
    afx_msg void OnSkip();
    DECLARE_MESSAGE_MAP()
};

// Camera page that ties the Next button to its selection through UpdateNext and enables the button
// again on leaving. The choice is stored on Next.
class CWVideoSelDevice : public CPropertyPage {
public:
    CWVideoSelDevice();
    CComboBox m_devices;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    void FillList();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateNext();
    afx_msg void OnSelection();
    afx_msg void OnRefresh();
    afx_msg void OnSkip();
    DECLARE_MESSAGE_MAP()
};

// Closing page that swaps Next for Finish while active and stores nothing.
class CWCommonEnd : public CPropertyPage {
public:
    CWCommonEnd();

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    afx_msg void OnSupport();
    DECLARE_MESSAGE_MAP()
};
