// The video test pages: step 7 shows the chosen camera in a mirror window
// and opens its settings pages; step 8 shows the camera picture beside the
// same picture passed through the calls' video compressor and decoder.
#pragma once

#include <afxdlgs.h>

#include "GraphParts.h"

// A failure code as eight upper-case hexadecimal digits.
CString FormatHResult(HRESULT code);

// The decoder's codec mode (by the preset's rule) and post-processing 1, 1.
HRESULT SetupDecoder(IBaseFilter* decoder, int bandwidthClass, int preference);

class CWVideoAdjustCam : public CPropertyPage {
public:
    CWVideoAdjustCam();

    CStatic m_mirror;
    CString m_strLastError;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;

    IGraphBuilder* Graph() const { return m_graph.Graph(); }
    // Builds and runs the mirror; false with m_strLastError on failure.
    bool BuildMirror();
    void TearDown();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnYes();
    afx_msg void OnNo();
    afx_msg void OnAdjust();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CTestGraph m_graph;
};

class CWVideoTestCoder : public CPropertyPage {
public:
    CWVideoTestCoder();

    CComboBox m_preference;
    CComboBox m_bandwidth;
    CStatic m_result;
    CStatic m_source;
    CString m_strLastError;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    IGraphBuilder* Graph() const { return m_graph.Graph(); }
    // Builds and runs the codec test; false with m_strLastError on failure.
    bool BuildTest(int bandwidthClass, int preference);
    void TearDown();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void RunTest(int bandwidthClass, int preference);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnListChange();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CTestGraph m_graph;
};
