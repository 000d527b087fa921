// The audio test pages: step 3 plays the test sound through the chosen
// playback device and sets the playback level; step 5 loops the microphone
// through the system's audio codec to the speakers and sets the recording
// level.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

#include "GraphParts.h"
#include "ProgressCtrlEx.h"

// Level hint of a speech encoder: lParam a signed step in hundredths.
#define WM_LEVEL_HINT (WM_USER + 300)

class CWAudioTestPlayback : public CPropertyPage {
public:
    CWAudioTestPlayback();

    CButton m_stop;
    CButton m_test;
    CProgressCtrl m_progress;
    CSliderCtrl m_volume;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    bool IsTesting() const { return m_graph.Exists(); }
    IGraphBuilder* Graph() const { return m_graph.Graph(); }

    void StartTest();
    void EndTest();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTestSpeakers();
    afx_msg void OnStopTest();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void PollTest();

    CTestGraph m_graph;
};

class CWAudioTestCapture : public CPropertyPage {
public:
    CWAudioTestCapture();

    CComboBox m_detector;
    CComboBox m_bitrate;
    CSliderCtrl m_volume;
    CProgressCtrlEx m_meter;
    BOOL m_bAutoVolume = FALSE;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    IGraphBuilder* Graph() const { return m_graph.Graph(); }
    // Builds and runs the microphone loop; false (after its message) on failure.
    bool BuildLoop();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ApplyAutoVolume();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnBitrateChange();
    afx_msg void OnDetectorChange();
    afx_msg void OnAutoVolume();
    afx_msg LRESULT OnLevelHint(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CTestGraph m_graph;
};
