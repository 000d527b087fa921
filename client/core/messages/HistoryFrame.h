// CHistoryFrame: the "Message Archive" window of one contact. It maps the
// contact's history files as they are when it opens and shows their records
// newest first in the library's report control in virtual mode: a row with
// the time and the sender, the message text below it; the selected message
// can be copied and the archive emptied.
#pragma once

#include <afxext.h>

#include <lmshell/Buttons.h>
#include <lmshell/ReportCtrl.h>

#include <cstdint>

#include "messages/MessageText.h"
#include "model/UserDetails.h"
#include "ui/CustomUIFrame.h"

class CHistoryManager;

class CHistoryFrame : public CCustomUIFrameWnd {
  DECLARE_DYNAMIC(CHistoryFrame)
 public:
  CHistoryFrame(HWND master, uint32_t ownId, const USER_DETAILS& contact);
  ~CHistoryFrame() override;

  // The records shown (as the files held them at opening), the selected row
  // (-2 for none).
  int GetCount() const { return m_count; }
  int GetSelectedRow() const { return m_selected; }
  // Row r shows record count - r - 1: its text, its caption; false when the
  // record does not read.
  bool ReadRow(int row, WideString& text, std::string& caption);
  const USER_DETAILS& GetContact() const { return m_contact; }
  bool IsContact() const { return m_inContactList; }
  mfc::CReportCtrl& GetReport() { return m_report; }
  mfc::CButtonBar& GetButtonBar() { return m_buttonBar; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void RecalcLayout(BOOL notify = TRUE) override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg LRESULT OnUserDetails(WPARAM details, LPARAM replyCode);
  afx_msg LRESULT OnContactsChanged(WPARAM, LPARAM userId);
  afx_msg LRESULT OnAnswerNothing(WPARAM, LPARAM);
  afx_msg void OnFind();
  afx_msg void OnCopy();
  afx_msg void OnEmpty();
  DECLARE_MESSAGE_MAP()

  void UpdateTitle();
  void UpdateButtons();
  void AnswerItemData(mfc::_RVITEM& item);
  void DrawPreview(const mfc::_NMRVDRAWPREVIEW& preview);
  // The height of the text drawn word-wrapped from x 40 to 600, + 6; 0 when
  // it cannot be measured.
  int MeasurePreview(const WideString& text);

  HWND m_master;
  uint32_t m_ownId;
  USER_DETAILS m_contact;
  bool m_inContactList;
  int m_count;
  int m_selected;
  CHistoryManager* m_history;
  mfc::CButtonBar m_buttonBar;
  CCustomUIStatusBar m_statusBar;
  mfc::CReportCtrl m_report;
};
