// The wizard sheet: the caption band, the program icon, the page-state flags
// that the pages share, and the answer to the running-instance probe.
#pragma once

#include "CustomUISheet.h"

// Registered as "TarvoWizard-92ECF6A7-E318-41aa-A4CA-9C25BB59F3E8", the name
// of the single-instance mutex too. The sheet answers it with its number.
extern const UINT WM_WIZARD_INSTANCE;
#define LM_WIZARD_INSTANCE_NAME "TarvoWizard-92ECF6A7-E318-41aa-A4CA-9C25BB59F3E8"

// The title bar's text.
inline constexpr char kWizardTitle[] = "Tarvo Audio and Video Tuning Wizard";

class CMorvaneDlg : public CCustomUISheet {
    DECLARE_DYNAMIC(CMorvaneDlg)
public:
    CMorvaneDlg();

    // Step indices for SetActivePage.
    enum Step { StepWelcome, StepAudioOut, StepSpeakers, StepAudioIn, StepMicrophone, StepCamera, StepMirror,
                StepCodec, StepFinish };

    BYTE m_bAudioOutSkipped = 0;
    BYTE m_bSpeakerTested = 0;
    BYTE m_bAudioInSkipped = 0;
    BYTE m_bVideoSkipped = 0;
    BYTE m_bMirrorConfirmed = 0;
    HICON m_hIcon;

    // Enables or disables the Next button window itself.
    void EnableNext(BOOL enable);

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg LRESULT OnWizardInstance(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// The wizard sheet of a page, or null outside one.
CMorvaneDlg* WizardOf(const CWnd* page);
