// The client's views and tool windows: a plain view and a form view that pass
// what they do not handle to their frame, and the small mini window.
#pragma once

#include <afxwin.h>
#include <afxext.h>

// A command the view does not handle goes to its parent frame as WM_COMMAND,
// a notification as WM_NOTIFY (its result returned).
BOOL ForwardCommandToFrame(CWnd* view, WPARAM wParam, LPARAM lParam);
BOOL ForwardNotifyToFrame(CWnd* view, WPARAM wParam, LPARAM lParam, LRESULT* result);

// A plain view without border or client edge; erasing leaves the visible
// children alone.
class CCustomUIView : public CView {
  DECLARE_DYNAMIC(CCustomUIView)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  CCustomUIView() = default;
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};

// A view made from a dialog template that does not scroll: its first initial
// update remembers the template's size and lays the controls out, and so does
// every later size change.
class CCustomUIFormView : public CFormView {
  DECLARE_DYNAMIC(CCustomUIFormView)
 public:
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  void OnInitialUpdate() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Arranges the controls; empty here.
  virtual void Layout();
  // The template's size in pixels; (0, 0) before the first initial update.
  CSize GetFormSize() const { return m_sizeForm; }
  BOOL IsInitialized() const { return m_bInitialized; }

 protected:
  explicit CCustomUIFormView(UINT templateId);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  BOOL m_bInitialized;
  CSize m_sizeForm;
};

// A small tool window: pop-up with a caption and a system menu, no sizing
// border; its placement may be remembered, and its close box may hide it.
class CCustomUIMiniWnd : public CMiniFrameWnd {
  DECLARE_DYNAMIC(CCustomUIMiniWnd)
 public:
  CCustomUIMiniWnd();

  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent = nullptr,
              UINT id = 0);
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent = nullptr, UINT id = 0);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  CString m_strPlacementSection;
  BOOL m_bRememberPlacement;
  BOOL m_bCloseHides;

 protected:
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
