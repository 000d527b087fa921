// The signed-in view's two tool windows: the mirror, in which the media
// helper draws the camera's self view, and the statistics window with the
// rates and byte counts of the call's four streams. Both are owned by the
// signed-in view, tell it when they move and, by their close box, clear its
// flag that shows them.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include <functional>
#include <utility>
#include <vector>

#include "ui/CustomUIViews.h"

// A mini window moved (wParam its handle); sent to its owner.
constexpr UINT WM_MINIWND_MOVED = 0x558;
// The owner's commands that a close box sends: Mirror and Statistics.
constexpr UINT kMirrorCommand = 32920;
constexpr UINT kStatisticsCommand = 32925;

// A mini window that follows the rules both share: hidden at creation, its
// placement remembered under its title, close box and moves reported to the
// window that made it (its owner, or the top-level window that owns it for
// a child window).
class CConferenceMiniWnd : public CCustomUIMiniWnd {
 public:
  CConferenceMiniWnd(const char* title, UINT closeCommand);
  // Creates the window hidden, owned by the owner, which gets its notices.
  BOOL Create(CWnd* owner);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Whether the profile held a position for the window when it was made.
  bool HasSavedPlacement() const { return m_bSavedPlacement; }
  // Runs once when the window starts to go, while its children still exist:
  // the system destroys owned windows before their owner, so the window may
  // go before the signed-in view that made it.
  void SetDestroyHandler(std::function<void()> handler) { m_onDestroy = std::move(handler); }

 protected:
  // Sizes the window so that its client area gets the size.
  void SetClientSize(CSize size);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CString m_title;
  UINT m_closeCommand;
  HWND m_notify = nullptr;
  bool m_bSavedPlacement = false;
  std::function<void()> m_onDestroy;
};

// The mirror: a 160 x 120 client area with nothing but its background, into
// which the self view's renderer draws.
class CMirrorFrame : public CConferenceMiniWnd {
 public:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;
  static constexpr COLORREF kBackground = RGB(174, 178, 182);

  CMirrorFrame();
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};

// The statistics window's form: incoming and outgoing rates and bytes.
class CStatisticsView : public CCustomUIFormView {
 public:
  CStatisticsView();
  void OnInitialUpdate() override;
  void Layout() override;
  void OnDraw(CDC*) override {}

  // The look's fonts: normal to every control, bold to the group boxes.
  void ApplyFonts();
  // The fields from the helper's statistics.
  void Refresh(class CDShowHelperAbstr& helper);
  // The initial texts: "0 fps", "0.0 Kbps", "0.0 Kb".
  void Clear();

 protected:
  // Each field's gap to its group box's right edge and each group box's
  // left margin, as in the form.
  struct FIELD {
    UINT id;
    UINT group;
    int gap;
  };
  std::vector<FIELD> m_fields;
  std::vector<std::pair<UINT, int>> m_groups;
};

class CStatisticsFrame : public CConferenceMiniWnd {
 public:
  static constexpr int kMinWidth = 160;
  static constexpr int kMinHeight = 120;

  CStatisticsFrame();
  CStatisticsView* GetView() const { return m_view; }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnCustomUIFont(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatistics(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CStatisticsView* m_view = nullptr;
};
