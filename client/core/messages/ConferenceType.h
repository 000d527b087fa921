// KZConferenceType: the call type dialog ("Select meeting type") that the
// message window's Call button runs: audio and video, or audio only.
#pragma once

#include <afxwin.h>

#include <lmshell/Edits.h>

class KZConferenceType : public CDialog {
 public:
  explicit KZConferenceType(CWnd* parent = nullptr);

  // 0 audio and video, 1 audio only; read after DoModal returned IDOK.
  int GetAudioOnly() const { return m_audioOnly; }
  mfc::CFlatComboBox& GetCombo() { return m_combo; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()

  mfc::CFlatComboBox m_combo;
  int m_audioOnly;
};
