// The wizard program: one instance at a time, the client's profile, the
// nine pages in a modal wizard sheet, and the client started afterwards when
// the wizard itself was given a command line.
#pragma once

#include <afxwin.h>

#include "AudioTestPages.h"
#include "MorvaneDlg.h"
#include "SelectionPages.h"
#include "VideoTestPages.h"

// The sheet with its nine pages in step order, help buttons off, in wizard mode.
struct CTuningWizard {
    CTuningWizard();
    CTuningWizard(const CTuningWizard&) = delete;
    CTuningWizard& operator=(const CTuningWizard&) = delete;

    CMorvaneDlg sheet;
    CWCommonStart start;
    CWAudioSelDevOUT audioOut;
    CWAudioTestPlayback playback;
    CWAudioSelDevIN audioIn;
    CWAudioTestCapture capture;
    CWVideoSelDevice camera;
    CWVideoAdjustCam mirror;
    CWVideoTestCoder coder;
    CWCommonEnd end;
};

class CMorvaneApp : public CWinApp {
public:
    CMorvaneApp();

    HANDLE m_hMutex = nullptr;

    BOOL InitInstance() override;
    int ExitInstance() override;
};

// The folder of the running program without the trailing separator.
CString GetModuleFolder();
// The running wizard's sheet, found by the registered message; null when no
// window answers.
HWND FindRunningWizard();
// Starts "Lumaro.exe -foreground" from the wizard's folder.
bool StartClient();
