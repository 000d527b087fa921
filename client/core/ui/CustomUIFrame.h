// The client's window framework: the base classes every frame, view and
// tool window of the client derives from. They give all windows the same
// behaviour: placement remembered per window in the profile, an optional
// header bar, Tab and Esc in frames that are not dialogs, the mouse wheel
// acting on the window under the cursor, flashing, a status text in place of
// the idle message, the look refreshed on system changes, and views that pass
// unhandled commands to their frame.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include <lmshell/Buttons.h>
#include <lmshell/CustomUI.h>

class CCustomUIFormView;

// The client's look object (colours, fonts, cursor 141 of the executable),
// made on first use and kept for the whole run.
mfc::CUSTOM_UI_DATA& GetCustomUIData();

// The system's FlashWindowEx, looked up in user32.dll when the program
// starts; null where the system lacks it (frames then flash once).
typedef BOOL(WINAPI* FLASH_WINDOW_EX_PROC)(PFLASHWINFO);
extern FLASH_WINDOW_EX_PROC g_pfnFlashWindowEx;

// WM_CUSTOMUI_FONT (WM_USER + 345; wParam and lParam 0): push the look
// object's normal font to a frame and all its descendants.
constexpr UINT kCustomUIFontMessage = 0x559;

// Sends WM_SETFONT with the look object's normal font to the window and all
// its descendants.
void PushFontToDescendants(CWnd* window);

// A window that Tab stops at: tab-stop style, visible and enabled.
bool IsTabStop(HWND window);
// The next (backwards: previous) tab stop after `from` inside the frame,
// depth first over the window tree; null when the search reaches the frame.
HWND FindNextTabStop(HWND frame, HWND from, bool backwards);
// A child window's rectangle in its parent's client coordinates.
CRect ChildRect(HWND child);
// Clips the visible direct children of the window out of the context, but
// for group boxes, whose inside the window paints.
void ExcludeChildWindows(CWnd* window, CDC* dc);
// The header: window colour, the bold title on one line, the subtitle below
// it with word ellipsis, and with lines the two bottom lines.
void DrawHeader(CDC* dc, const CRect& rect, LPCTSTR title, LPCTSTR subtitle, BOOL withLines);

// The saved placement of a window's profile section applied to its create
// values, and the window's placement written back.
void ReadWindowPlacement(LPCTSTR section, CREATESTRUCT& cs);
void WriteWindowPlacement(LPCTSTR section, HWND window);

// The bar at the top of a frame: a bold title, a subtitle and an animation at
// its right end.
class CCustomUIHeaderBar : public CControlBar {
  DECLARE_DYNAMIC(CCustomUIHeaderBar)
 public:
  CCustomUIHeaderBar();

  BOOL Create(CWnd* parent, DWORD exStyle, DWORD style, const RECT& rect, UINT id);
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  void SetTitle(LPCTSTR title);
  void SetSubtitle(LPCTSTR subtitle);
  const CString& GetTitle() const { return m_title; }
  const CString& GetSubtitle() const { return m_subtitle; }
  void EnableAnimation(BOOL on);
  mfc::CAnimateStatic& Animation() { return m_animation; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  CString m_title;
  CString m_subtitle;
  mfc::CAnimateStatic m_animation;
};

// The frames' status bar. Outside simple mode a text also becomes the
// simple-mode text, so a menu opens over the current status; WM_GETTEXT and
// WM_GETTEXTLENGTH answer with the text the bar shows, so that another
// process can read a frame's status.
class CCustomUIStatusBar : public CStatusBar {
  DECLARE_DYNAMIC(CCustomUIStatusBar)
 public:
  // At the bottom of the frame, a line above it, with one stretching pane.
  BOOL CreateOnePane(CWnd* frame);
  const CString& GetShownText() const { return m_shown; }

 protected:
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CString m_shown;
};

// The frames' tool bar.
class CCustomUIToolBar : public CToolBar {
  DECLARE_DYNAMIC(CCustomUIToolBar)
};

// The base of every frame of the client. The derived frame's constructor
// sets the options; LoadFrame creates the window. Descendants that exist when
// the window has been created without a create context (including those the
// derived OnCreate made) get WM_INITIALUPDATE once.
class CCustomUIFrameWnd : public CFrameWnd {
  DECLARE_DYNAMIC(CCustomUIFrameWnd)
 public:
  CCustomUIFrameWnd();
  ~CCustomUIFrameWnd() override;

  // Tab, Esc: true swallows the key.
  virtual BOOL HandleKey(UINT key, UINT flags);
  // Title from the first "\n" part of string `resource`, class icon
  // `resource`, menu `menu` (none for 0), accelerators `resource`.
  virtual BOOL LoadFrame(UINT resource, UINT menu, DWORD style, CWnd* parent, CCreateContext* context);
  // The same with the menu of the same id when there is one.
  BOOL LoadFrame(UINT resource, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                 CCreateContext* context = nullptr) override;
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                int height, HWND parent, HMENU menu, LPVOID param = nullptr) override;
  using CFrameWnd::CreateEx;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void GetMessageString(UINT id, CString& message) const override;

  void SetStatusText(LPCTSTR text);
  void LoadStatusText(UINT stringId);
  const CString& GetStatusText() const { return m_strStatusText; }
  void SetHeaderTitle(LPCTSTR text);
  void LoadHeaderTitle(UINT stringId);
  void SetHeaderSubtitle(LPCTSTR text);
  void LoadHeaderSubtitle(UINT stringId);
  void EnableHeaderAnimation(BOOL on);
  CCustomUIHeaderBar* GetHeaderBar() const { return m_pHeaderBar; }

  // Draws attention unless the frame is active and not minimised: a
  // continuous system flash until activation when asked for and offered,
  // else one caption invert.
  void FlashFrame(BOOL useSystemFlash);
  BOOL IsFlashing() const { return m_bFlashing; }

  // Resizes the frame so that the view's client area gets `size`, control
  // bars included; position and z-order stay.
  void SizeToView(CWnd* view, CSize size, BOOL activate);
  void SizeToFormView(CCustomUIFormView* formView);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnSysColorChange();
  afx_msg void OnFontChange();
  afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg LRESULT OnCustomUIFont(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void RefreshFonts();
  // Puts back the frame's own fonts (bold labels, underlined links) over the
  // look's font just pushed to every control.
  virtual void ApplyOwnFonts() {}

 public:
  CCustomUIHeaderBar* m_pHeaderBar;
  CString m_strPlacementSection;
  CString m_strStatusText;
  BOOL m_bWithHeaderBar;
  BOOL m_bRememberPlacement;
  BOOL m_bTabNavigation;
  BOOL m_bOwnStatusText;
  BOOL m_bEscCloses;
  BOOL m_bRefreshFonts;
  BOOL m_bFlashing;
};
