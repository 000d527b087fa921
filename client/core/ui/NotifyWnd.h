// CNotifyWnd: the alert popup. It slides in at the corner of the work area
// next to the task bar, stays "AlertWnd"\"Delay" seconds, slides out and
// destroys itself (deleting the object). While the cursor is over it the text
// is drawn underlined in blue; a click calls its callback and closes it.
// Several alerts may be on screen at once, each at the same corner.
#pragma once

#include <afxwin.h>

#include <string>

#include "ui/WindowGeometry.h"

// The click callback and its three values (the first the window it concerns).
typedef void (*NOTIFY_CLICK_CALLBACK)(HWND window, WPARAM value1, LPARAM value2);

// GradientFill of msimg32.dll, published by the main window (null while the
// library is not loaded: alerts are filled white).
typedef BOOL(WINAPI* GRADIENT_FILL_PROC)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
extern GRADIENT_FILL_PROC g_pfnGradientFill;

class CNotifyWnd : public CWnd {
 public:
  // Timers of the popup.
  enum : UINT_PTR { kSlideInTimer = 1, kDelayTimer = 2, kSlideOutTimer = 3, kHotTimer = 4 };
  static constexpr UINT kSlideMs = 10;
  static constexpr UINT kHotMs = 100;
  static constexpr COLORREF kGradientTop = 0x00FFFFFF;
  static constexpr COLORREF kGradientBottom = 0x00FFA0A0;
  static constexpr COLORREF kHotText = 0x00FF0000;

  // Creates and shows one alert; null when it cannot be made.
  static CNotifyWnd* Show(const wchar_t* text, NOTIFY_CLICK_CALLBACK callback, HWND window, WPARAM value1,
                          LPARAM value2);

  const ALERT_LAYOUT& Layout() const { return m_layout; }
  int VisibleHeight() const { return m_visible; }
  int ContentOffset() const { return m_offset; }
  BOOL IsHot() const { return m_hot; }

 protected:
  CNotifyWnd(NOTIFY_CLICK_CALLBACK callback, HWND window, WPARAM value1, LPARAM value2);
  ~CNotifyWnd() override;

  BOOL CreateAt(const ALERT_LAYOUT& layout);
  void Prepare(const wchar_t* text);
  void MoveToStep();
  void SetHot(BOOL hot);
  void PostNcDestroy() override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

  ALERT_LAYOUT m_layout;
  int m_visible;
  int m_offset;
  COLORREF m_crHighlight;
  COLORREF m_crShadow;
  HDC m_memDC;
  HBITMAP m_normal;
  HBITMAP m_hotBitmap;
  HGDIOBJ m_oldBitmap;
  SIZE m_content;
  BOOL m_hot;
  NOTIFY_CLICK_CALLBACK m_callback;
  HWND m_window;
  WPARAM m_value1;
  LPARAM m_value2;
};
