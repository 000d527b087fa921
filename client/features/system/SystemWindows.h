// The windows of what the server network announces outside conversations:
// the system message window (one per MSG_SYSTEM_MESSAGE), the update window
// that starts the updater from a temporary copy, and the quick-reference
// window with the server's list of named links.
#pragma once

#include <winsock2.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include <lmshell/Buttons.h>

#include "session/MasterWindow.h"
#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"

class CSysMsgView : public CCustomUIFormView {
 public:
  CSysMsgView();
  mfc::CSeparator m_separator;
};

// One announcement: the local time and the text, a link button.
class CSysMsgFrame : public CCustomUIFrameWnd {
 public:
  CSysMsgFrame(HWND master, const MSG_SYSTEM_MESSAGE_RECORD& record);

  // The text the window shows: the local time ("%#c") and a line break, then
  // the message; the message alone when the time cannot be converted.
  static std::string ComposeText(uint32_t time, const std::string& message);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnMoreInformation();
  afx_msg void OnCloseButton();
  DECLARE_MESSAGE_MAP()

  HWND m_master;
  uint32_t m_time;
  std::string m_caption;
  std::string m_message;
  std::string m_link;
  CSysMsgView* m_view = nullptr;
};

class CAutoUpdateView : public CCustomUIFormView {
 public:
  CAutoUpdateView();
  mfc::CSeparator m_separator;
};

// "A newer version of this product is available."
class CAutoUpdateFrame : public CCustomUIFrameWnd {
 public:
  CAutoUpdateFrame(HWND master, const MSG_UPDATE_AVAILABLE_RECORD& record);

  // Copies "Update.exe" of the program folder to a new "LmU" temporary file,
  // schedules the copy's deletion at restart and starts it with the record's
  // arguments. FALSE when anything fails; a copy that was not made whole is
  // deleted at once.
  BOOL StartUpdater();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnWhatsNew();
  afx_msg void OnYes();
  afx_msg void OnNo();
  afx_msg LRESULT OnSessionRecord(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void TakeRecord(const MSG_UPDATE_AVAILABLE_RECORD& record);

  HWND m_master;
  std::string m_version;
  uint32_t m_versionNumber = 0;
  std::string m_u, m_d, m_w, m_o, m_p;
  CAutoUpdateView* m_view = nullptr;
};

// The painted list of links: icon and text per row, the hovered one
// underlined in blue; mouse and keys choose, Enter, Space or a click opens.
class CQuickRefView : public CWnd {
 public:
  struct LINK {
    std::string text;
    std::string url;
    CRect hitBox;
  };

  explicit CQuickRefView(CQuickRefLinkList* list);
  BOOL Create(CWnd* parent);

  // Copies the list's links, dropping the previous copy.
  void Reload();
  int GetRowHeight() const;
  int GetContentHeight() const;
  int GetHover() const { return m_hover; }
  bool IsKeyboardChoice() const { return m_keyboard; }
  const std::vector<LINK>& GetLinks() const { return m_links; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // Places the rows and measures the hit boxes.
  void Layout(CDC* dc);
  void Draw(CDC* dc);
  // The link under the cursor becomes the hovered one.
  void TrackCursor();
  void SetHover(int index);
  void OpenLink(int index);

  CQuickRefLinkList* m_list;
  std::vector<LINK> m_links;
  int m_hover = -1;
  bool m_keyboard = false;
  bool m_timer = false;
  CPoint m_lastMouse{-1, -1};
  HICON m_icon = nullptr;
};

// "Frequently Asked Questions": the view sized to its links, resizable in
// width only.
class CQuickRefFrame : public CCustomUIFrameWnd {
 public:
  CQuickRefFrame(HWND master, CQuickRefLinkList* list);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CQuickRefView& GetView() { return m_view; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg LRESULT OnChildRefresh(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The view takes the links again and the frame its height.
  void Refresh();
  int FrameHeightFor(int clientHeight) const;

  HWND m_master;
  CQuickRefView m_view;
};

// The master window's makers of these windows.
HWND CreateSystemMessageWindow(CMasterWindow& master, const MSG_SYSTEM_MESSAGE_RECORD& record);
HWND CreateAutoUpdateWindow(const CHILD_WINDOW_REQUEST& request);
HWND CreateQuickRefWindow(const CHILD_WINDOW_REQUEST& request);
