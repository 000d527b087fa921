/*
 * Shows an alert that slides into view, waits, slides out and deletes itself. Show chooses a
 * layout, creates the window and has the content drawn once into a normal and a hot bitmap, so
 * painting is just a copy. Timers then drive the phases: slide in, delay together with cursor
 * polling, slide out. The visible height and the offset from the final top change together,
 * because moving, hit testing and painting all rely on the pair. A click ends the alert in any
 * phase.
 */
#include "ui/NotifyWnd.h"

#include <climits>
#include <new>

#include "ui/CustomUIFrame.h"

// While this is null, FillGradient paints the top colour alone.
GRADIENT_FILL_PROC g_pfnGradientFill = nullptr;

namespace {

// The task bar, when there is a visible one with a size (Wine keeps one of
// 0 x 0 pixels, which counts as none).
bool FindTaskBar(UI_RECT& bar) {
  HWND tray = ::FindWindowA("Shell_TrayWnd", nullptr);
  RECT rect;
  // The tests run in order, so the rectangle is looked at only once it has been filled. On false,
  // bar is left unset and must not be read.
  if (!tray || !::IsWindowVisible(tray) || !::GetWindowRect(tray, &rect) || ::IsRectEmpty(&rect))
    return false;
  bar = {rect.left, rect.top, rect.right, rect.bottom};
  return true;
}

int ReadDelaySeconds() {
  CWinApp* app = AfxGetApp();
  const int seconds = app ? static_cast<int>(app->GetProfileInt("AlertWnd", "Delay", 10)) : 10;
  // Keeps the later conversion to milliseconds in range: the cap is 2147483 seconds, or 2147483000
  // ms, and a negative setting counts as 0.
  return seconds < 0 ? 0 : (seconds > INT_MAX / 1000 ? INT_MAX / 1000 : seconds);
}

// GDI takes 16-bit channels with the value in the high byte, so 0x80 becomes 0x8000.
COLOR16 Channel(BYTE value) { return static_cast<COLOR16>(value << 8); }

void FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  if (!g_pfnGradientFill) {
    HBRUSH brush = ::CreateSolidBrush(top);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
    return;
  }
  TRIVERTEX vertices[2] = {};
  vertices[0] = {rect.left, rect.top, Channel(GetRValue(top)), Channel(GetGValue(top)), Channel(GetBValue(top)), 0};
  vertices[1] = {rect.right, rect.bottom, Channel(GetRValue(bottom)), Channel(GetGValue(bottom)),
                 Channel(GetBValue(bottom)), 0};
  // Joins vertex 0 (upper left) to vertex 1 (lower right); the vertical mode blends the colours
  // from top to bottom.
  GRADIENT_RECT span = {0, 1};
  g_pfnGradientFill(dc, vertices, 2, &span, 1, GRADIENT_FILL_RECT_V);
}

}  // namespace

BEGIN_MESSAGE_MAP(CNotifyWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CNotifyWnd::CNotifyWnd(NOTIFY_CLICK_CALLBACK callback, HWND window, WPARAM value1, LPARAM value2)
    : m_visible(0),
      m_offset(0),
      m_crHighlight(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_crShadow(::GetSysColor(COLOR_BTNSHADOW)),
      m_memDC(nullptr),
      m_normal(nullptr),
      m_hotBitmap(nullptr),
      m_oldBitmap(nullptr),
      m_content{kAlertWidth - 8, kAlertHeight - 8},
      m_hot(FALSE),
      m_callback(callback),
      m_window(window),
      m_value1(value1),
      m_value2(value2) {}

// The original bitmap goes back first, because a bitmap still selected into a context cannot be
// deleted. The handles stay null if Prepare never ran.
CNotifyWnd::~CNotifyWnd() {
  if (m_memDC) {
    ::SelectObject(m_memDC, m_oldBitmap);
    ::DeleteDC(m_memDC);
  }
  if (m_normal)
    ::DeleteObject(m_normal);
  if (m_hotBitmap)
    ::DeleteObject(m_hotBitmap);
}

// The window owns its object, which must therefore come from new; no member may be touched once
// DestroyWindow has returned.
void CNotifyWnd::PostNcDestroy() { delete this; }

// Returns null when allocation or creation fails. The returned pointer is good only until the
// alert closes by timer or click.
CNotifyWnd* CNotifyWnd::Show(const wchar_t* text, NOTIFY_CLICK_CALLBACK callback, HWND window, WPARAM value1,
                             LPARAM value2) {
  RECT work = {};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  CWinApp* app = AfxGetApp();
  const int place = app ? static_cast<int>(app->GetProfileInt("AlertWnd", "Place", 0)) : 0;
  UI_RECT bar;
  // The task bar is looked up for place 0 alone; otherwise the layout gets a null bar.
  const bool hasBar = place == 0 && FindTaskBar(bar);
  const ALERT_LAYOUT layout =
      LayOutAlert(place, {work.left, work.top, work.right, work.bottom}, hasBar ? &bar : nullptr);

  auto* alert = new (std::nothrow) CNotifyWnd(callback, window, value1, value2);
  if (!alert)
    return nullptr;
  // A failed creation has deleted the object.
  if (!alert->CreateAt(layout))
    return nullptr;
  alert->Prepare(text ? text : L"");
  return alert;
}

BOOL CNotifyWnd::CreateAt(const ALERT_LAYOUT& layout) {
  m_layout = layout;
  // The state has to match the first rectangle, which shows one step of the alert.
  m_visible = kAlertSlideStep;
  m_offset = layout.firstOffset;
  LPCTSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
  const UI_RECT& r = layout.first;
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass, "", WS_POPUP | WS_DLGFRAME, r.left, r.top,
                  r.Width(), r.Height(), nullptr, nullptr);
}

void CNotifyWnd::Prepare(const wchar_t* text) {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  HDC screen = ::GetDC(m_hWnd);
  m_memDC = ::CreateCompatibleDC(screen);
  // Made from the window's context, as a fresh memory context holds a monochrome bitmap and would
  // give monochrome copies.
  m_normal = ::CreateCompatibleBitmap(screen, m_content.cx, m_content.cy);
  m_hotBitmap = ::CreateCompatibleBitmap(screen, m_content.cx, m_content.cy);
  ::ReleaseDC(m_hWnd, screen);

  const RECT all = {0, 0, m_content.cx, m_content.cy};
  // Text that is too long ends in an ellipsis, a partly visible last line is left out, and "&" is
  // drawn as it stands.
  const UINT format = DT_WORDBREAK | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_EDITCONTROL;
  m_oldBitmap = ::SelectObject(m_memDC, m_normal);
  for (HBITMAP bitmap : {m_normal, m_hotBitmap}) {
    const bool hot = bitmap == m_hotBitmap;
    ::SelectObject(m_memDC, bitmap);
    FillGradient(m_memDC, all, kGradientTop, kGradientBottom);
    ::SetBkMode(m_memDC, TRANSPARENT);
    ::SetTextColor(m_memDC, hot ? kHotText : RGB(0, 0, 0));
    HGDIOBJ oldFont = ::SelectObject(m_memDC, hot ? look.hFontUnderline : look.hFont);
    RECT textRect = {20, 20, m_content.cx - 28, m_content.cy - 23};
    ::DrawTextW(m_memDC, text, -1, &textRect, format);
    ::SelectObject(m_memDC, oldFont);
  }
  ::SelectObject(m_memDC, m_normal);

  // Shown once both bitmaps are drawn, and without taking the focus from the user's window.
  ShowWindow(SW_SHOWNOACTIVATE);
  SetTimer(kSlideInTimer, kSlideMs, nullptr);
}

void CNotifyWnd::MoveToStep() {
  const UI_RECT& f = m_layout.final;
  SetWindowPos(nullptr, f.left, f.top + m_offset, f.Width(), m_visible, SWP_NOACTIVATE | SWP_NOZORDER);
  POINT cursor;
  ::GetCursorPos(&cursor);
  // The window may have moved under a resting cursor, so the hot state is tested against the new
  // rectangle at each step.
  const RECT now = {f.left, f.top + m_offset, f.right, f.top + m_offset + m_visible};
  SetHot(::PtInRect(&now, cursor));
}

void CNotifyWnd::SetHot(BOOL hot) {
  // Without this the polling timer would repaint the window on every tick.
  if (hot == m_hot)
    return;
  m_hot = hot;
  Invalidate(FALSE);
  UpdateWindow();
}

void CNotifyWnd::OnTimer(UINT_PTR id) {
  switch (id) {
  case kSlideInTimer:
    m_visible += kAlertSlideStep;
    m_offset -= m_layout.step;
    MoveToStep();
    // With a height of 100 and a step of 10, the window starts at 10 and reaches 100 on the ninth
    // tick.
    if (m_visible >= kAlertHeight) {
      KillTimer(kSlideInTimer);
      // A delay of 0 still gives a timer, as the system raises the period to its minimum.
      SetTimer(kDelayTimer, static_cast<UINT>(ReadDelaySeconds()) * 1000, nullptr);
      SetTimer(kHotTimer, kHotMs, nullptr);
    }
    break;
  case kHotTimer: {
    POINT cursor;
    ::GetCursorPos(&cursor);
    const UI_RECT& f = m_layout.final;
    const RECT final = {f.left, f.top, f.right, f.bottom};
    SetHot(::PtInRect(&final, cursor));
    break;
  }
  case kDelayTimer:
    KillTimer(kDelayTimer);
    // Polling tests the final rectangle, which no longer fits once the window moves; MoveToStep
    // takes over the test.
    KillTimer(kHotTimer);
    SetTimer(kSlideOutTimer, kSlideMs, nullptr);
    break;
  case kSlideOutTimer:
    m_visible -= kAlertSlideStep;
    m_offset += m_layout.step;
    // With the same numbers the height falls from 100 to 0 in ten ticks, and the alert is
    // destroyed instead of being sized to nothing.
    if (m_visible < kAlertSlideStep) {
      KillTimer(kSlideOutTimer);
      DestroyWindow();
      // The object is already deleted here, so nothing may follow.
      return;
    }
    MoveToStep();
    break;
  default:
    CWnd::OnTimer(id);
  }
}

// Claims the erasing as done, which avoids a flicker before OnPaint copies the bitmap.
BOOL CNotifyWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CNotifyWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.Draw3dRect(&client, m_crHighlight, m_crShadow);
  if (!m_memDC)
    return;
  ::SelectObject(m_memDC, m_hot ? m_hotBitmap : m_normal);
  // Picks the bitmap row for the window's top edge. For a height of 100 with 40 visible, an offset
  // of 60 starts at row 0 and an offset of 0 at row 60, showing the lower part.
  const int sourceRow = kAlertHeight - m_offset - m_visible;
  ::BitBlt(dc.m_hDC, 1, 1, client.Width() - 2, client.Height() - 2, m_memDC, 0, sourceRow < 0 ? 0 : sourceRow,
           SRCCOPY);
}

// The click still arrives as a button message, but the alert is not activated.
int CNotifyWnd::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }

void CNotifyWnd::OnLButtonDown(UINT, CPoint) {
  // The callback runs first, since destroying the window deletes the values passed to it.
  if (m_callback && m_window)
    m_callback(m_window, m_value1, m_value2);
  DestroyWindow();
}
