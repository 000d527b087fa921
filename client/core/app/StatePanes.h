// The main window's panes while the user is not signed in: one line of blue
// text centred in the pane. "Click here to connect" is a link that logs on
// with the login dialog; the connecting and disconnecting panes cancel with
// a forced disconnect.
#pragma once

#include <afxwin.h>

// The measured text's place: the client rectangle inset by 10 pixels left
// and right and 1 top and bottom, the text centred horizontally and, with
// more than 3 pixels to spare, a quarter of the free height below the top.
CRect PlacePaneText(const CRect& client, CSize text);

class CStatePane : public CWnd {
 public:
  // Child window, visible, id 1, static edge.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id = 1);
  const CString& GetText() const { return m_text; }
  // Where the text was last drawn.
  const CRect& GetTextRect() const { return m_textRect; }
  HWND GetMaster() const { return m_master; }

 protected:
  CStatePane(HWND master, const char* text, HFONT* font);
  void PostNcDestroy() override;
  void MeasureText();

  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  HWND m_master;
  CString m_text;
  HFONT* m_font;  // a font of the look object
  CRect m_textRect;
};

class CDisconnectedView : public CStatePane {
 public:
  explicit CDisconnectedView(HWND master);

 protected:
  void LogOn();
  afx_msg void OnConnect();
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()
};

class CConnectingView : public CStatePane {
 public:
  explicit CConnectingView(HWND master);

 protected:
  afx_msg void OnCancelConnecting();
  DECLARE_MESSAGE_MAP()
};

class CDisconnectingView : public CStatePane {
 public:
  explicit CDisconnectingView(HWND master);

 protected:
  afx_msg void OnForceDisconnect();
  DECLARE_MESSAGE_MAP()
};
