// The Place a Call dialog: the user picks a contact from an owner-drawn list
// with status icons, or types the e-mail address of any user, which is looked
// up through the server while the small Search dialog waits. A modal dialog
// cannot be registered with the master window, so a hidden relay window
// (child-window kind 18) takes the session broadcasts for it.
#pragma once

#include <afxwin.h>

#include <lmshell/Buttons.h>

#include <cstdint>

class CContactItem;
class CCallSearchDlg;
struct MSG_USER_DETAILS_RECORD;
struct USER_DETAILS;

// The dialog's own message, posted to itself: send the search request.
constexpr UINT WM_CALLDLG_SEND_SEARCH = 0x505;

class CCallDlg : public CDialog {
 public:
  CCallDlg(CWnd* parent, HWND master, uint32_t ownUserId, uint32_t preselected);

  // Opens the relay window, runs the dialog and closes the relay again.
  // IDOK with the chosen user id, or IDCANCEL (also when the relay window
  // cannot be opened).
  INT_PTR DoModal() override;
  uint32_t GetChosenUserId() const { return m_chosen; }

  // The running Search dialog, or null.
  CCallSearchDlg* GetSearchDialog() const { return m_search; }
  CComboBox& Contacts() { return m_contacts; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnContactSelected();
  afx_msg void OnEmailChanged();
  afx_msg void OnAddFriend();
  afx_msg void OnMessage();
  afx_msg LRESULT OnSendSearch(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnContactStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUserDetails(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnContactsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  afx_msg int OnCompareItem(int id, LPCOMPAREITEMSTRUCT item);
  DECLARE_MESSAGE_MAP()

 private:
  static void AddContactCallback(uint32_t userId, uint32_t ownUserId, CContactItem* contact, intptr_t context);
  const CContactItem* FindContact(uint32_t userId) const;
  bool IsConnected() const { return m_connection == 0; }
  void FillContacts();
  int FindItem(uint32_t userId) const;
  void AddItem(uint32_t userId);
  // Deletes and adds the user's item again, so that it moves to its place.
  void Resort(uint32_t userId);
  // As after a change of the selection: the e-mail edit is emptied while an
  // item is selected, and the buttons follow.
  void AfterSelectionChange();
  void UpdateButtons();

  HWND m_master;
  HWND m_relay = nullptr;
  uint32_t m_ownUserId;
  uint32_t m_preselected;
  uint32_t m_chosen = 0;
  int m_connection = 0;  // the last broadcast connection state; 0 connected
  uint16_t m_searchCounter = 0;
  CCallSearchDlg* m_search = nullptr;
  CComboBox m_contacts;
  CEdit m_email;
  mfc::CTextAndImageButton m_placeCall;
  mfc::CTextAndImageButton m_addFriend;
  mfc::CTextAndImageButton m_message;
  HICON m_statusIcons[5] = {};  // 16 x 16, by the online state
};

// "Searching contact through User Database..." with a Cancel button, which
// turns into Close when the search has an answer.
class CCallSearchDlg : public CDialog {
 public:
  explicit CCallSearchDlg(CWnd* parent);
  // Shows the answer in place of the searching text.
  void ShowResult(const char* text);
};

// The hidden relay window: it passes the session broadcasts on to the dialog
// that told it its window (WM_INITDIALOG with lParam the dialog), and deletes
// itself when it is destroyed.
class CCallDlgChildWnd : public CWnd {
 public:
  explicit CCallDlgChildWnd(HWND master);
  // Creates the relay object and its hidden window; null on failure.
  static CCallDlgChildWnd* Open(HWND master);
  HWND GetDialog() const { return m_dialog; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  HWND m_master;
  HWND m_dialog = nullptr;
};
