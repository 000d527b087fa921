// The directory search ("Find People") with its search dialog, and the White
// Pages window that pages alphabetically through the service's users. Both
// show their users in the same list (rows, icons, actions); they send their
// requests through the master window and take the replies it routes to them
// by the tag's high 16 bits.
#pragma once

#include <winsock2.h>

#include <afxwin.h>
#include <afxcmn.h>

#include <functional>
#include <memory>

#include <lmshell/Buttons.h>
#include <lmshell/Edits.h>
#include <lmshell/FlatListCtrl.h>

#include "directory/UserSearch.h"
#include "session/MasterWindow.h"
#include "ui/CustomUIFrame.h"

// The search dialog: seven criteria and "Online only".
class CCriteriaDlg : public CDialog {
 public:
  CCriteriaDlg(HWND master, CWnd* parent);

  dir::CRITERIA m_criteria;
  int m_onlineOnly = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void UpdateFindButtons();
  afx_msg void OnClearAll();
  afx_msg void OnWhitePages();
  DECLARE_MESSAGE_MAP()

  HWND m_master;
  bool m_filling = false;
  mfc::CFlatEdit m_edits[7];
  CBitmap m_onlineBitmap;  // shown beside "Online only"; the static does not own it
};

// Runs the search dialog; tests replace the modal loop. Null restores
// DoModal.
using CriteriaRunner = std::function<INT_PTR(CCriteriaDlg& dialog)>;
void SetCriteriaRunner(CriteriaRunner runner);

// What the two windows share: the button bar, the status bar, the list of
// users with its columns, icons and actions, and the user records.
class CUserListFrame : public CCustomUIFrameWnd {
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  const dir::CUserSearch& GetSearch() const { return m_search; }
  mfc::CFlatListCtrl& GetList() { return m_list; }
  mfc::CButtonBar& GetButtonBar() { return m_buttons; }
  bool IsConnected() const { return m_connection == SESSION_CONNECTED; }

 protected:
  CUserListFrame(HWND master, uint32_t ownUserId, uint32_t tagBase, const char* section);

  // The bars, the list with its columns, and the buttons: the frame's own
  // two, then Message, User Profile and Add Contact.
  bool CreateParts(UINT firstId, const char* first, UINT secondId, const char* second);
  virtual void AddBarsAboveList() {}
  virtual void UpdateButtons() = 0;
  virtual int ExtraBarHeight() const { return 0; }
  // The running request ends: with the reply of this code, or (code -1)
  // because the connection was lost.
  virtual void EndRequest(int code) = 0;

  // Rows and the stored users.
  void ClearResults();
  void AppendRow(const USER_DETAILS& user);
  void FillRow(int row, const USER_DETAILS& user);
  int FindRow(uint32_t userId) const;
  // The selected row's user, when stored.
  const USER_DETAILS* SelectedUser() const;
  // Message, User Profile and Add Contact as the selection allows.
  void UpdateActionButtons(bool allowed);
  bool IsContact(uint32_t userId) const;
  bool SendRecord(const RECORD_HEADER& record);

  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnSendMessage();
  afx_msg void OnViewProfile();
  afx_msg void OnAddContact();
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  afx_msg void OnListItemChanged(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnUserDetails(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnContactsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The selected row scrolled into view; its user, when connected.
  const USER_DETAILS* ActionUser();

  HWND m_master;
  uint32_t m_ownUserId;
  const char* m_section;
  dir::CUserSearch m_search;
  uint32_t m_ownStatus = 0;
  int m_connection = SESSION_CONNECTED;
  mfc::CButtonBar m_buttons;
  CCustomUIStatusBar m_status;
  mfc::CFlatListCtrl m_list;
  CImageList m_images;
};

// "Find People".
class CDirectoryFrame : public CUserListFrame {
 public:
  CDirectoryFrame(HWND master, HWND mainWindow, uint32_t ownUserId);

  bool IsSearching() const { return m_search.IsRunning(); }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnNewSearch();
  afx_msg void OnStop();
  DECLARE_MESSAGE_MAP()

  void UpdateButtons() override;
  void EndRequest(int code) override;
  void EndSearch(dir::SEARCH_END end);

  HWND m_mainWindow;
  dir::CRITERIA m_criteria;
  int m_onlineOnly = 0;
};

// The alphabetical index: "A" to "Z" in one row under a caption.
class CWhitePagesBar : public CControlBar {
 public:
  CWhitePagesBar();
  BOOL Create(CWnd* parent);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  char GetSelectedLetter() const { return static_cast<char>('A' + m_selected); }
  int GetFocusedIndex() const { return m_focused; }
  // The letter's hit and focus area.
  CRect GetLetterRect(int index) const { return m_letters[index]; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()

  int LineHeight() const;
  // Measures the letters' areas.
  void Layout(CDC* dc);
  int HitLetter(CPoint point) const;
  void Choose(int index);

  CRect m_letters[26];
  int m_selected = 0;
  int m_focused = 0;
};

// "Find a Friend in the White Pages".
class CWhitePagesFrame : public CUserListFrame {
 public:
  CWhitePagesFrame(HWND master, uint32_t ownUserId);

  bool IsBusy() const { return m_search.IsRunning(); }
  uint32_t GetFirstIndex() const { return m_firstIndex; }
  bool IsLastPage() const { return m_lastPage != 0; }
  CWhitePagesBar& GetLetterBar() { return m_letterBar; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPrevious();
  afx_msg void OnNext();
  afx_msg LRESULT OnChildRefresh(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void AddBarsAboveList() override;
  void UpdateButtons() override;
  void EndRequest(int code) override;
  int ExtraBarHeight() const override;
  bool RequestPage(char letter, uint32_t firstIndex);
  void EndPage(bool lastPage);

  CWhitePagesBar m_letterBar;
  uint32_t m_firstIndex = 0;
  int m_lastPage = 1;
};

// The master window's makers of these windows (kinds 1 and 15).
HWND CreateDirectoryWindow(const CHILD_WINDOW_REQUEST& request);
HWND CreateWhitePagesWindow(const CHILD_WINDOW_REQUEST& request);
