/*
 * Gives frame windows a common look and behaviour: header bar, status text, Tab and Escape
 * handling, flashing and a remembered position. Fonts and colours live in one shared object behind
 * GetCustomUIData, which the drawing code reads each time it paints. When fonts change,
 * RefreshFonts rebuilds them there and messages the thread's frames, and OnCustomUIFont in each
 * frame hands the new font to its child windows and lays out again. The placement and header bar
 * options are read while the window is being created, so they must be set before LoadFrame.
 */
#include "ui/CustomUIFrame.h"

#include "ui/CustomUIViews.h"
#include "ui/WindowGeometry.h"

namespace {

// Cursor of the look object, bitmaps of the header animation.
constexpr WORD kLookCursorId = 141;
constexpr DWORD kHeaderAnimationLarge = 221;
constexpr DWORD kHeaderAnimationSmall = 222;
constexpr int kHeaderAnimationWidth = 60;
// This id closes the range that SizeToView passes to RepositionBars, so the header's height is
// counted as taken by bars.
constexpr UINT kHeaderBarId = AFX_IDW_CONTROLBAR_LAST;  // 59647

// Resolved at run time, so the program still starts where user32 lacks the export. A null result
// makes FlashFrame fall back to FlashWindow. GetModuleHandle adds no reference, so there is
// nothing to release.
FLASH_WINDOW_EX_PROC LookUpFlashWindowEx() {
  HMODULE user32 = ::GetModuleHandleA("user32.dll");
  return user32 ? reinterpret_cast<FLASH_WINDOW_EX_PROC>(::GetProcAddress(user32, "FlashWindowEx")) : nullptr;
}

CString LoadStringOrEmpty(UINT id) {
  CString text;
  if (!text.LoadString(id))
    text.Empty();
  return text;
}

// The part of string `id` before its first "\n".
CString FirstStringPart(UINT id) {
  CString text = LoadStringOrEmpty(id);
  const int newline = text.Find('\n');
  return newline < 0 ? text : text.Left(newline);
}

// GetProfileInt returns an unsigned value. A window left of the primary screen with x = -8 can
// come back as 0xFFFFFFF8, and the cast turns it into -8 again.
int ReadPlacementValue(CWinApp* app, LPCTSTR section, LPCTSTR entry, int defaultValue) {
  return static_cast<int>(app->GetProfileInt(section, entry, defaultValue));
}

// Only the permanent handle map is searched, so windows without a lasting MFC object are passed
// over and no temporary wrapper is made. Returning TRUE keeps the enumeration going.
BOOL CALLBACK PushFontToFrame(HWND window, LPARAM) {
  CWnd* wnd = CWnd::FromHandlePermanent(window);
  if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CCustomUIFrameWnd)))
    ::SendMessageA(window, kCustomUIFontMessage, 0, 0);
  return TRUE;
}

// A group box paints only its frame and label: the parent paints inside it.
bool IsGroupBox(HWND window, LONG style) {
  // The low style bits mean something else in other window classes, so the class name has to agree
  // as well. A name longer than the buffer is cut to 15 characters and cannot equal "Button".
  char className[16] = {};
  return (style & BS_TYPEMASK) == BS_GROUPBOX && ::GetClassNameA(window, className, sizeof className) &&
         lstrcmpiA(className, "Button") == 0;
}

}  // namespace

FLASH_WINDOW_EX_PROC g_pfnFlashWindowEx = LookUpFlashWindowEx();

mfc::CUSTOM_UI_DATA& GetCustomUIData() {
  // Built on the first call, then shared by all callers until the program ends.
  static mfc::CUSTOM_UI_DATA look(kLookCursorId);
  return look;
}

/////////////////////////////////////////////////////////////////////////////
// Shared functions

void PushFontToDescendants(CWnd* window) {
  // WM_SETFONT passes a handle, not a copy, so this has to run again after UpdateFonts replaces
  // the fonts. The final FALSE also reaches controls that have no permanent MFC object.
  const WPARAM font = reinterpret_cast<WPARAM>(GetCustomUIData().hFont);
  window->SendMessage(WM_SETFONT, font, TRUE);
  window->SendMessageToDescendants(WM_SETFONT, font, TRUE, TRUE, FALSE);
}

// Null is accepted and gives false, which HandleKey relies on for a frame without children.
bool IsTabStop(HWND window) {
  return window && (::GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP) && ::IsWindowVisible(window) &&
         ::IsWindowEnabled(window);
}

// Walks the window tree depth first from `from`, a parent before its children in both directions,
// and returns null at the end instead of wrapping. If the frame holds A (with a1 and a2) and then
// B, going forwards from A visits a1, a2, B; going backwards from B visits A, a2, a1.
HWND FindNextTabStop(HWND frame, HWND from, bool backwards) {
  if (!frame || !from || from == frame || !::IsChild(frame, from))
    return nullptr;
  const UINT firstChild = GW_CHILD;
  const UINT sibling = backwards ? GW_HWNDPREV : GW_HWNDNEXT;
  HWND current = from;
  for (;;) {
    HWND next = ::GetWindow(current, firstChild);
    // Backwards, a group of children is entered at its last one, because GW_CHILD gives the first.
    if (next && backwards)
      next = ::GetWindow(next, GW_HWNDLAST);
    if (!next) {
      // No children: the next sibling, else the next sibling of the nearest
      // ancestor that has one, stopping at the frame.
      for (HWND at = current; at && at != frame; at = ::GetParent(at)) {
        next = ::GetWindow(at, sibling);
        if (next)
          break;
      }
    }
    if (!next)
      return nullptr;
    if (IsTabStop(next))
      return next;
    current = next;
  }
}

// Gives the child's rectangle in its parent's client coordinates; the RECT is mapped as two
// points.
CRect ChildRect(HWND child) {
  CRect rect;
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Call this before painting the window: the visible direct children are cut out of the clip
// region, so the parent's drawing does not flash over them. The exclusion stays on the DC
// afterwards.
void ExcludeChildWindows(CWnd* window, CDC* dc) {
  for (HWND child = ::GetWindow(window->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = ::GetWindowLongA(child, GWL_STYLE);
    if (!(style & WS_VISIBLE) || IsGroupBox(child, style))
      continue;
    CRect rect;
    ::GetWindowRect(child, &rect);
    window->ScreenToClient(&rect);
    dc->ExcludeClipRect(&rect);
  }
}

void DrawHeader(CDC* dc, const CRect& rect, LPCTSTR title, LPCTSTR subtitle, BOOL withLines) {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  dc->FillSolidRect(&rect, look.crWindow);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(look.crWindowText);

  HGDIOBJ oldFont = ::SelectObject(dc->m_hDC, look.hFontBold);
  // The right end is kept free for the animation. For a rect of 300 x 50 at the origin the title
  // runs from 10 to 240. With a title 13 high the subtitle starts at 9 + 13 + 3 = 25 and, with
  // lines, ends at 48.
  CRect titleRect(rect.left + 10, rect.top + 9, rect.right - kHeaderAnimationWidth, rect.bottom);
  const int titleHeight =
      dc->DrawText(title ? title : "", -1, &titleRect, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

  ::SelectObject(dc->m_hDC, look.hFont);
  CRect subtitleRect(titleRect.left, titleRect.top + titleHeight + 3, titleRect.right,
                     rect.bottom - (withLines ? 2 : 0));
  // A header too low for a second line leaves the rectangle empty or inverted, and the subtitle is
  // then skipped.
  if (subtitle && *subtitle && subtitleRect.bottom > subtitleRect.top)
    dc->DrawText(subtitle, -1, &subtitleRect, DT_WORDBREAK | DT_WORD_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc->m_hDC, oldFont);

  if (withLines) {
    dc->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, look.crBtnShadow);
    dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, look.crBtnHighlight);
  }
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}

// Changes the creation parameters before the window exists, so it first appears in its saved
// place. Without an application object the caller's values stay as they were.
void ReadWindowPlacement(LPCTSTR section, CREATESTRUCT& cs) {
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  SAVED_PLACEMENT saved;
  // The default marks a missing entry, which keeps it distinct from a saved coordinate of 0.
  saved.x = ReadPlacementValue(app, section, "PlacementX", kPlacementNotSet);
  saved.y = ReadPlacementValue(app, section, "PlacementY", kPlacementNotSet);
  saved.cx = ReadPlacementValue(app, section, "PlacementCX", kPlacementNotSet);
  saved.cy = ReadPlacementValue(app, section, "PlacementCY", kPlacementNotSet);
  saved.showCommand = ReadPlacementValue(app, section, "PlacementSC", 1);

  RECT work = {};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const UI_RECT workArea{work.left, work.top, work.right, work.bottom};
  CREATE_BOX box{cs.x, cs.y, cs.cx, cs.cy, (cs.style & WS_MAXIMIZE) != 0};
  box = ApplySavedPlacement(saved, box, workArea, ::GetSystemMetrics(SM_CXMINTRACK),
                            ::GetSystemMetrics(SM_CYMINTRACK));
  cs.x = box.x;
  cs.y = box.y;
  cs.cx = box.cx;
  cs.cy = box.cy;
  // The style bit is only added here; a caller that already asked for a maximized window keeps it.
  if (box.maximized)
    cs.style |= WS_MAXIMIZE;
}

void WriteWindowPlacement(LPCTSTR section, HWND window) {
  CWinApp* app = AfxGetApp();
  WINDOWPLACEMENT placement = {};
  // GetWindowPlacement needs the structure size filled in beforehand.
  placement.length = sizeof placement;
  if (!app || !::GetWindowPlacement(window, &placement))
    return;
  // The normal position is the restored rectangle even while the window is maximized or minimized,
  // so the saved size is not the full-screen one. The state itself goes into PlacementSC.
  const RECT& normal = placement.rcNormalPosition;
  app->WriteProfileInt(section, "PlacementX", normal.left);
  app->WriteProfileInt(section, "PlacementY", normal.top);
  app->WriteProfileInt(section, "PlacementCX", normal.right - normal.left);
  app->WriteProfileInt(section, "PlacementCY", normal.bottom - normal.top);
  app->WriteProfileInt(section, "PlacementSC", static_cast<int>(placement.showCmd));
}

/////////////////////////////////////////////////////////////////////////////
// CCustomUIHeaderBar

IMPLEMENT_DYNAMIC(CCustomUIHeaderBar, CControlBar)

BEGIN_MESSAGE_MAP(CCustomUIHeaderBar, CControlBar)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCustomUIHeaderBar::CCustomUIHeaderBar() = default;

BOOL CCustomUIHeaderBar::Create(CWnd* parent, DWORD exStyle, DWORD style, const RECT& rect, UINT id) {
  // The CBRS bits belong to the control bar, which reads its docking side from m_dwStyle. They are
  // masked out of the real window style below, where the same bits would have other meanings.
  m_dwStyle = style & CBRS_ALL;
  if (!CWnd::Create(nullptr, nullptr, style & ~CBRS_ALL, rect, parent, id))
    return FALSE;
  if (exStyle)
    ModifyStyleEx(0, exStyle, SWP_FRAMECHANGED);
  mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  m_animation.SetCustomUIData(&look, kHeaderAnimationLarge, kHeaderAnimationSmall);
  m_animation.SetBkColor(look.crWindow, FALSE);
  // Created with no size; OnSize gives it its place once the bar is laid out.
  return m_animation.Create("", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, CRect(0, 0, 0, 0), this, 1);
}

// The width simply asks for as much as the frame has. The height follows the font, which is why a
// font change must be followed by RecalcLayout.
CSize CCustomUIHeaderBar::CalcFixedLayout(BOOL, BOOL) {
  return CSize(0x7FFF, HeaderBarHeight(GetCustomUIData().nFontHeight));
}

// Left empty because CControlBar declares it pure virtual and this bar has no command items to
// update.
void CCustomUIHeaderBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// May be called before the window exists: the text is kept and the first paint shows it.
void CCustomUIHeaderBar::SetTitle(LPCTSTR title) {
  m_title = title ? title : "";
  if (m_hWnd)
    Invalidate(FALSE);
}

void CCustomUIHeaderBar::SetSubtitle(LPCTSTR subtitle) {
  m_subtitle = subtitle ? subtitle : "";
  if (m_hWnd)
    Invalidate(FALSE);
}

void CCustomUIHeaderBar::EnableAnimation(BOOL on) {
  if (m_animation.m_hWnd)
    m_animation.EnableAnimation(on, TRUE);
}

void CCustomUIHeaderBar::OnSize(UINT type, int cx, int cy) {
  CControlBar::OnSize(type, cx, cy);
  // With a client area of 400 x 50 the animation sits at x = 340 and is 48 high, leaving the two
  // bottom rows to the lines of DrawHeader. The test keeps the height from going negative while
  // the bar is still empty.
  if (m_animation.m_hWnd)
    m_animation.MoveWindow(cx - kHeaderAnimationWidth, 0, kHeaderAnimationWidth, cy > 2 ? cy - 2 : 0);
}

// OnPaint fills the whole client area, so erasing first would only cause flicker.
BOOL CCustomUIHeaderBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CCustomUIHeaderBar::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Declared after the paint DC and therefore destroyed before it, while that DC is still open.
  mfc::CMemDC dc(&paint, &client);
  DrawHeader(&dc, client, m_title, m_subtitle, TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// CCustomUIStatusBar, CCustomUIToolBar

IMPLEMENT_DYNAMIC(CCustomUIStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(CCustomUIStatusBar, CStatusBar)
  ON_MESSAGE(WM_SETTEXT, &CCustomUIStatusBar::OnSetText)
  ON_MESSAGE(WM_GETTEXT, &CCustomUIStatusBar::OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, &CCustomUIStatusBar::OnGetTextLength)
END_MESSAGE_MAP()

BOOL CCustomUIStatusBar::CreateOnePane(CWnd* frame) {
  static const UINT kIndicators[] = {ID_SEPARATOR};
  return Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP) && SetIndicators(kIndicators, 1);
}

// The text is remembered first in either mode, because WM_GETTEXT and WM_GETTEXTLENGTH answer from
// m_shown. Outside simple mode it is written both to the simple-mode part and to the stretching
// pane, so switching modes does not bring up an older text.
LRESULT CCustomUIStatusBar::OnSetText(WPARAM wParam, LPARAM lParam) {
  m_shown = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
  if (IsSimple())
    return CStatusBar::OnSetText(wParam, lParam);
  ::SendMessageA(m_hWnd, SB_SETTEXTA, SB_SIMPLEID | SBT_NOBORDERS, reinterpret_cast<LPARAM>(m_shown.GetString()));
  // The stretching pane shows it until a menu switches the bar to simple mode.
  const int pane = CommandToIndex(ID_SEPARATOR);
  if (pane >= 0)
    SetPaneText(pane, m_shown);
  Invalidate();
  return TRUE;
}

LRESULT CCustomUIStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0 || !lParam)
    return 0;
  // wParam counts the terminator: a buffer of 4 with "Ready" receives "Rea", and 3 is returned.
  lstrcpynA(reinterpret_cast<LPSTR>(lParam), m_shown, static_cast<int>(wParam));
  return lstrlenA(reinterpret_cast<LPSTR>(lParam));
}

LRESULT CCustomUIStatusBar::OnGetTextLength(WPARAM, LPARAM) { return m_shown.GetLength(); }

IMPLEMENT_DYNAMIC(CCustomUIToolBar, CToolBar)

/////////////////////////////////////////////////////////////////////////////
// CCustomUIFrameWnd

IMPLEMENT_DYNAMIC(CCustomUIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CCustomUIFrameWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ACTIVATE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_FONTCHANGE()
  ON_WM_SETTINGCHANGE()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(kCustomUIFontMessage, &CCustomUIFrameWnd::OnCustomUIFont)
END_MESSAGE_MAP()

CCustomUIFrameWnd::CCustomUIFrameWnd()
    : m_pHeaderBar(nullptr),
      m_bWithHeaderBar(FALSE),
      m_bRememberPlacement(FALSE),
      m_bTabNavigation(FALSE),
      m_bOwnStatusText(FALSE),
      m_bEscCloses(TRUE),
      m_bRefreshFonts(FALSE),
      m_bFlashing(FALSE) {}

// The frame owns the header bar; the pointer is null if none was made.
CCustomUIFrameWnd::~CCustomUIFrameWnd() { delete m_pHeaderBar; }

// The title is only the first part of the resource string, since MFC frame strings can hold
// further parts after a newline. The same id supplies the icon, accelerators and help context. A
// missing accelerator table does not make the call fail.
BOOL CCustomUIFrameWnd::LoadFrame(UINT resource, UINT menu, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resource;
  const CString title = FirstStringPart(resource);
  LPCTSTR name = MAKEINTRESOURCEA(resource);
  HICON icon = ::LoadIconA(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
  LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
  LPCTSTR menuName = menu ? MAKEINTRESOURCEA(menu) : nullptr;
  if (!Create(windowClass, title, style, rectDefault, parent, menuName, 0, context))
    return FALSE;
  // CFrameWnd returns to this menu when no other one is active, so it is taken from the finished
  // window.
  m_hMenuDefault = ::GetMenu(m_hWnd);
  LoadAccelTable(name);
  return TRUE;
}

BOOL CCustomUIFrameWnd::LoadFrame(UINT resource, DWORD style, CWnd* parent, CCreateContext* context) {
  LPCTSTR name = MAKEINTRESOURCEA(resource);
  // CFrameWnd::Create fails for a menu it cannot load, so a resource without one must pass 0.
  const bool hasMenu = ::FindResourceA(AfxFindResourceHandle(name, RT_MENU), name, RT_MENU) != nullptr;
  return LoadFrame(resource, hasMenu ? resource : 0, style, parent, context);
}

BOOL CCustomUIFrameWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                                 int width, int height, HWND parent, HMENU menu, LPVOID param) {
  if (!CFrameWnd::CreateEx(exStyle, className, windowName, style, x, y, width, height, parent, menu, param))
    return FALSE;
  // A creation context means that document template code sends the initial update later. Without
  // one nobody else would, and the views would stay uninitialized.
  if (!param)
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

BOOL CCustomUIFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs))
    return FALSE;
  if (m_bRememberPlacement)
    ReadWindowPlacement(m_strPlacementSection, cs);
  return TRUE;
}

int CCustomUIFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1)
    return -1;
  // The base class has already laid out the client area by now, so RecalcLayout is needed to make
  // room for the bar. If the bar fails, -1 cancels the creation of the whole frame.
  if (m_bWithHeaderBar) {
    m_pHeaderBar = new CCustomUIHeaderBar;
    if (!m_pHeaderBar->Create(this, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), kHeaderBarId)) {
      delete m_pHeaderBar;
      m_pHeaderBar = nullptr;
      return -1;
    }
    RecalcLayout();
  }
  return 0;
}

void CCustomUIFrameWnd::OnDestroy() {
  // The handle and its placement are still valid during WM_DESTROY.
  if (m_bRememberPlacement)
    WriteWindowPlacement(m_strPlacementSection, m_hWnd);
  CFrameWnd::OnDestroy();
}

// Returns TRUE when the key is used up. With m_bTabNavigation on that holds for every Tab, even if
// no control can take the focus.
BOOL CCustomUIFrameWnd::HandleKey(UINT key, UINT) {
  if (key == VK_TAB && m_bTabNavigation) {
    const bool backwards = ::GetKeyState(VK_SHIFT) < 0;
    HWND next = FindNextTabStop(m_hWnd, ::GetFocus(), backwards);
    if (!next) {
      // Reached at either end of the tab order, or when the focus is on the frame itself, and
      // wraps round. The edge child is tested separately because FindNextTabStop starts with the
      // window after the one it is given. If nothing qualifies, the frame takes the focus.
      HWND edge = ::GetWindow(m_hWnd, GW_CHILD);
      if (edge && backwards)
        edge = ::GetWindow(edge, GW_HWNDLAST);
      next = IsTabStop(edge) ? edge : FindNextTabStop(m_hWnd, edge, backwards);
    }
    ::SetFocus(next ? next : m_hWnd);
    return TRUE;
  }
  if (key == VK_ESCAPE && m_bEscCloses) {
    // Goes through the system command so that Escape closes the frame the same way as its close
    // box.
    SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    return TRUE;
  }
  return FALSE;
}

BOOL CCustomUIFrameWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN &&
      HandleKey(static_cast<UINT>(msg->wParam), static_cast<UINT>(HIWORD(msg->lParam))))
    return TRUE;
  // Wheel messages arrive for the focused window; this hands them to the one under the cursor.
  // SendMessage goes straight to the window procedure, so the message does not pass through here
  // again. Windows of other processes are left out, and the message then takes its normal way.
  if (msg->message == WM_MOUSEWHEEL) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    HWND under = ::WindowFromPoint(cursor);
    DWORD process = 0;
    if (under && under != m_hWnd) {
      ::GetWindowThreadProcessId(under, &process);
      if (process == ::GetCurrentProcessId()) {
        ::SendMessageA(under, msg->message, msg->wParam, msg->lParam);
        return TRUE;
      }
    }
  }
  return CFrameWnd::PreTranslateMessage(msg);
}

void CCustomUIFrameWnd::GetMessageString(UINT id, CString& message) const {
  // MFC asks for this id when no menu item is highlighted, so the frame's own text comes back
  // after a menu prompt.
  if (m_bOwnStatusText && id == AFX_IDS_IDLEMESSAGE) {
    message = m_strStatusText;
    return;
  }
  CFrameWnd::GetMessageString(id, message);
}

void CCustomUIFrameWnd::SetStatusText(LPCTSTR text) {
  m_strStatusText = text ? text : "";
  if (m_hWnd)
    SetMessageText(m_strStatusText);
}

void CCustomUIFrameWnd::LoadStatusText(UINT stringId) { SetStatusText(LoadStringOrEmpty(stringId)); }

// The bar exists only once OnCreate has made it. A title set earlier, or on a frame without a bar,
// is dropped, unlike the status text, which is stored.
void CCustomUIFrameWnd::SetHeaderTitle(LPCTSTR text) {
  if (m_pHeaderBar)
    m_pHeaderBar->SetTitle(text);
}

void CCustomUIFrameWnd::LoadHeaderTitle(UINT stringId) { SetHeaderTitle(LoadStringOrEmpty(stringId)); }

void CCustomUIFrameWnd::SetHeaderSubtitle(LPCTSTR text) {
  if (m_pHeaderBar)
    m_pHeaderBar->SetSubtitle(text);
}

void CCustomUIFrameWnd::LoadHeaderSubtitle(UINT stringId) { SetHeaderSubtitle(LoadStringOrEmpty(stringId)); }

void CCustomUIFrameWnd::EnableHeaderAnimation(BOOL on) {
  if (m_pHeaderBar)
    m_pHeaderBar->EnableAnimation(on);
}

// Does nothing while the frame is active and not minimized. The system flash runs until it is
// stopped, so m_bFlashing prevents a second start and tells OnActivate to end it. The fallback
// changes the caption once per call and leaves the flag alone.
void CCustomUIFrameWnd::FlashFrame(BOOL useSystemFlash) {
  if (::GetActiveWindow() == m_hWnd && !IsIconic())
    return;
  if (useSystemFlash && g_pfnFlashWindowEx) {
    if (m_bFlashing)
      return;
    FLASHWINFO info = {sizeof info, m_hWnd, FLASHW_ALL | FLASHW_TIMER, 0, 0};
    g_pfnFlashWindowEx(&info);
    m_bFlashing = TRUE;
    return;
  }
  ::FlashWindow(m_hWnd, TRUE);
}

void CCustomUIFrameWnd::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CFrameWnd::OnActivate(state, other, minimized);
  // Activation in the minimized state does not count, so the flashing goes on until the window is
  // really open.
  if (state != WA_INACTIVE && !minimized && m_bFlashing) {
    if (g_pfnFlashWindowEx) {
      FLASHWINFO info = {sizeof info, m_hWnd, FLASHW_STOP, 0, 0};
      g_pfnFlashWindowEx(&info);
    }
    m_bFlashing = FALSE;
  }
}

// Resizes the frame so that the area left by borders and bars equals `size`. The query moves
// nothing and only reports that area. If a 400 x 300 window leaves 380 x 230, a view of 200 x 100
// needs 220 x 170.
void CCustomUIFrameWnd::SizeToView(CWnd*, CSize size, BOOL activate) {
  CRect remaining;
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery, &remaining,
                 nullptr, TRUE);
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, size.cx + window.Width() - remaining.Width(),
               size.cy + window.Height() - remaining.Height(),
               SWP_NOMOVE | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE));
}

void CCustomUIFrameWnd::SizeToFormView(CCustomUIFormView* formView) {
  SizeToView(formView, formView->GetFormSize(), FALSE);
}

void CCustomUIFrameWnd::OnSysColorChange() {
  // The colours must be renewed before the child windows are told, or they would repaint with the
  // old ones. Windows sends this message to top-level windows only, so the frame passes it on.
  GetCustomUIData().UpdateColors();
  CFrameWnd::OnSysColorChange();
  SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE, TRUE);
  Invalidate();
}

void CCustomUIFrameWnd::RefreshFonts() {
  // Both font and setting changes reach every top-level window, so with this flag on two frames
  // the shared fonts would be rebuilt twice. Frames without the flag still get the new fonts from
  // the enumeration.
  if (!m_bRefreshFonts)
    return;
  GetCustomUIData().UpdateFonts();
  // The old fonts are gone: every frame of the thread takes the new ones.
  ::EnumThreadWindows(::GetCurrentThreadId(), &PushFontToFrame, 0);
}

void CCustomUIFrameWnd::OnFontChange() {
  CFrameWnd::OnFontChange();
  RefreshFonts();
}

void CCustomUIFrameWnd::OnSettingChange(UINT flags, LPCTSTR section) {
  CFrameWnd::OnSettingChange(flags, section);
  // The kind of setting is not examined; any change rebuilds the fonts.
  RefreshFonts();
}

void CCustomUIFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  CFrameWnd::OnGetMinMaxInfo(info);
  // The default limit is about the size of the screen and also caps SetWindowPos. Lifting it lets
  // SizeToView give a frame without a sizing border the full size of its view.
  if (!(GetStyle() & WS_THICKFRAME)) {
    info->ptMaxTrackSize.x = 0x7FFF;
    info->ptMaxTrackSize.y = 0x7FFF;
  }
}

LRESULT CCustomUIFrameWnd::OnCustomUIFont(WPARAM, LPARAM) {
  // The order counts: the common font goes out first so that it cannot overwrite what
  // ApplyOwnFonts sets, and the layout comes last because the header's height depends on the new
  // font.
  PushFontToDescendants(this);
  ApplyOwnFonts();
  RecalcLayout();
  return 0;
}
