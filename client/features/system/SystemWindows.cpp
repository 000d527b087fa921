/*
 * Implements three frames that the makers at the end create for the master window. LoadFrame
 * creates the window, and OnCreate then adds the view and fills it. The two record windows copy
 * their record's texts, so the record need not outlive the call, while the quick-reference view
 * keeps the list's pointer and reads it again on WM_CHILD_REFRESH. Each frame reports its handle
 * to the master when it is destroyed, and every link is opened through OpenExternalLink, marked as
 * coming from the server.
 */
#include "system/SystemWindows.h"

#include <ctime>

#include <lmshell/CustomUI.h>

#include "session/ClientHelpers.h"
#include "session/ClientSeams.h"
#include "shared/FeatureFrames.h"
#include "system/SystemIds.h"
#include "system/SystemRules.h"

namespace {

constexpr UINT kQuickRefViewId = 2;
constexpr int kQuickRefWidth = 320;  // when no width is given
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverTimerMs = 50;
constexpr COLORREF kHoverColour = RGB(0, 0, 255);

// A std::string must not be built from a null pointer, so a missing text becomes an empty one.
std::string Text(const char* text) { return text ? text : ""; }

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Edit controls break lines at "\r\n" only.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a line break without its '\r' gets one: "a\nb" becomes "a\r\nb", and "a\r\nb" stays as
    // it is.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// The form view as the frame's only view, the frame fitted to it and centred
// on the desktop.
bool CreateCentredFormView(CCustomUIFrameWnd* frame, CCustomUIFormView* view) {
  // Fitting comes first, since centring depends on the frame's final size.
  if (!CreateFormViewPane(frame, view)) return false;
  frame->CenterWindow(CWnd::GetDesktopWindow());
  return true;
}

// Owns one file handle, so that every early return in CopyChecked closes it. Close can also be
// called by hand to learn whether closing worked; it then marks the handle invalid, and the
// destructor has nothing left to do.
class CCopyFile {
 public:
  explicit CCopyFile(HANDLE handle) : m_handle(handle) {}
  ~CCopyFile() { Close(); }
  bool Close() {
    if (m_handle == INVALID_HANDLE_VALUE) return true;
    const bool ok = ::CloseHandle(m_handle) != FALSE;
    m_handle = INVALID_HANDLE_VALUE;
    return ok;
  }
  HANDLE Get() const { return m_handle; }
  bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE m_handle;
};

// Copies the file in pieces of 4096 bytes; true when every read and write
// succeeded, both files closed and the copy has the source's size.
bool CopyChecked(const std::string& from, const std::string& to) {
  // Share mode 0 keeps others from opening the file while it is being copied.
  CCopyFile source(::CreateFileA(from.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!source.Valid()) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(source.Get(), &size)) return false;
  CCopyFile copy(::CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!copy.Valid()) return false;
  char piece[4096];
  long long copied = 0;
  for (;;) {
    DWORD read = 0, written = 0;
    if (!::ReadFile(source.Get(), piece, sizeof piece, &read, nullptr)) return false;
    if (read && (!::WriteFile(copy.Get(), piece, read, &written, nullptr) || written != read)) return false;
    copied += read;
    // A short read marks the end. A file of 10000 bytes takes reads of 4096, 4096 and 1808; one of
    // 8192 takes a third read of 0 bytes, for which nothing is written.
    if (read < sizeof piece) break;
  }
  // The copy is closed here and not left to the destructor: a failing close must count as a failed
  // copy, and the file cannot be started while it is open for writing without sharing.
  return source.Close() && copy.Close() && copied == size.QuadPart;
}

}  // namespace

// --- system message ---------------------------------------------------------

CSysMsgView::CSysMsgView() : CCustomUIFormView(IDD_SYSTEM_MESSAGE_VIEW) {}

BEGIN_MESSAGE_MAP(CSysMsgFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_MORE_INFORMATION, &CSysMsgFrame::OnMoreInformation)
  ON_BN_CLICKED(IDC_CLOSE, &CSysMsgFrame::OnCloseButton)
END_MESSAGE_MAP()

CSysMsgFrame::CSysMsgFrame(HWND master, const MSG_SYSTEM_MESSAGE_RECORD& record)
    : m_master(master),
      m_time(record.time),
      m_caption(Text(record.subtitle)),
      m_message(Text(record.message)),
      m_link(Text(record.link)) {
  m_bWithHeaderBar = TRUE;
  m_bRememberPlacement = FALSE;
  m_bEscCloses = TRUE;
}

std::string CSysMsgFrame::ComposeText(uint32_t time, const std::string& message) {
  // Widened to 64 bits, so that times after January 2038 convert too.
  const __time64_t seconds = time;
  struct tm local {};
  char stamp[256] = {};
  // strftime returns 0 when the result does not fit; the stamp is then left out. The stamp brings
  // its own "\r\n", so only the message needs WithCrLf.
  if (_localtime64_s(&local, &seconds) != 0 || std::strftime(stamp, sizeof stamp, "%#c\r\n", &local) == 0)
    return WithCrLf(message);
  return stamp + WithCrLf(message);
}

BOOL CSysMsgFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Set after the base class has run, and as a whole, so that no sizing style from there survives.
  cs.style = kFixedFrameStyle;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

int CSysMsgFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  SetFrameIcons(this, IDI_FEATURE_ABOUT);
  LoadHeaderTitle(IDS_SYSTEM_MESSAGE_HEADER);
  SetHeaderSubtitle(m_caption.c_str());
  m_view = new CSysMsgView;
  if (!CreateCentredFormView(this, m_view)) return -1;
  // The separator exists only once the form view has been created from its dialog template, so
  // this cannot move up.
  m_view->m_separator.SubclassDlgItem(IDC_SEPARATOR, m_view);
  // A record without a time shows the time at which the window opens.
  if (m_time == 0) m_time = GetUnixTime();
  m_view->SetDlgItemText(IDC_SYSMSG_TEXT, ComposeText(m_time, m_message).c_str());
  // The link does not change while the window is open, so setting the button once is enough.
  m_view->GetDlgItem(IDC_MORE_INFORMATION)->EnableWindow(!m_link.empty());
  return 0;
}

// Sent before the base class handles the message, while the handle that the master receives still
// names an existing window.
void CSysMsgFrame::OnDestroy() {
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

void CSysMsgFrame::OnMoreInformation() { OpenExternalLink(m_link, LINK_FROM_SERVER, m_hWnd); }

// Posted, so that the button's own message is finished before the window goes.
void CSysMsgFrame::OnCloseButton() { PostMessage(WM_CLOSE); }

// --- update -------------------------------------------------------------------

CAutoUpdateView::CAutoUpdateView() : CCustomUIFormView(IDD_AUTO_UPDATE_VIEW) {}

BEGIN_MESSAGE_MAP(CAutoUpdateFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_WHATS_NEW, &CAutoUpdateFrame::OnWhatsNew)
  ON_BN_CLICKED(IDC_UPDATE_YES, &CAutoUpdateFrame::OnYes)
  ON_BN_CLICKED(IDC_UPDATE_NO, &CAutoUpdateFrame::OnNo)
  ON_MESSAGE(WM_SESSION_RECORD, &CAutoUpdateFrame::OnSessionRecord)
END_MESSAGE_MAP()

CAutoUpdateFrame::CAutoUpdateFrame(HWND master, const MSG_UPDATE_AVAILABLE_RECORD& record) : m_master(master) {
  m_bWithHeaderBar = TRUE;
  m_bRememberPlacement = FALSE;
  m_bEscCloses = TRUE;
  TakeRecord(record);
}

// Replaces all values of the previous record. The constructor calls this before there is a view,
// and OnSessionRecord calls it for an update record that arrives while the window is open; hence
// the check before the button is touched.
void CAutoUpdateFrame::TakeRecord(const MSG_UPDATE_AVAILABLE_RECORD& record) {
  m_versionNumber = record.version;
  m_version = std::to_string(record.version);
  m_u = Text(record.argU);
  m_d = Text(record.argD);
  m_w = Text(record.whatsNew);
  m_o = Text(record.argO);
  m_p = Text(record.argP);
  if (m_view && m_view->m_hWnd) m_view->GetDlgItem(IDC_WHATS_NEW)->EnableWindow(!m_w.empty());
}

BOOL CAutoUpdateFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.style = kFixedFrameStyle;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

int CAutoUpdateFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  SetFrameIcons(this, IDI_FEATURE_ABOUT);
  LoadHeaderTitle(IDS_AUTO_UPDATE_HEADER);
  SetHeaderSubtitle("");
  m_view = new CAutoUpdateView;
  if (!CreateCentredFormView(this, m_view)) return -1;
  m_view->m_separator.SubclassDlgItem(IDC_SEPARATOR, m_view);
  m_view->GetDlgItem(IDC_WHATS_NEW)->EnableWindow(!m_w.empty());
  return 0;
}

void CAutoUpdateFrame::OnDestroy() {
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

LRESULT CAutoUpdateFrame::OnSessionRecord(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const RECORD_HEADER*>(wParam);
  // The type is checked before the cast, because the message can carry other records, which are
  // ignored here.
  if (record && record->type == MSG_UPDATE_AVAILABLE)
    TakeRecord(*static_cast<const MSG_UPDATE_AVAILABLE_RECORD*>(record));
  return 0;
}

void CAutoUpdateFrame::OnWhatsNew() { OpenExternalLink(m_w, LINK_FROM_SERVER, m_hWnd); }

void CAutoUpdateFrame::OnNo() { PostMessage(WM_CLOSE); }

void CAutoUpdateFrame::OnYes() {
  // One message covers every failure in StartUpdater; refused arguments also leave a line in the
  // log. The window closes in either case.
  if (!StartUpdater()) ShowError(m_hWnd, LoadText(IDS_UPDATER_MISSING));
  PostMessage(WM_CLOSE);
}

// Runs in a fixed order: check the arguments, make the copy, schedule its deletion, start it. Each
// step returns FALSE on failure, and the later ones rely on the earlier ones.
BOOL CAutoUpdateFrame::StartUpdater() {
  // The texts go in as they are: one that would add or shift the updater's
  // arguments starts nothing.
  std::string line;
  // A trial run with a placeholder path, so that refused arguments leave no temporary file behind.
  // The line is built again below with the real path.
  if (!sysw::BuildUpdaterCommandLine("copy", m_u, m_d, m_versionNumber, m_o, m_p, line)) {
    LogLine("Update record with arguments that cannot be passed on; the updater is not started.");
    return FALSE;
  }
  const std::string updater = GetProgramFolder() + "\\Update.exe";
  char folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathA(MAX_PATH, folder);
  // When the buffer is too small, GetTempPathA returns the size it needs, which is more than
  // MAX_PATH.
  if (length == 0 || length > MAX_PATH) return FALSE;
  char copy[MAX_PATH + 1] = {};
  // With 0 as the number, Windows picks an unused name and creates an empty file of that name,
  // which CopyChecked then overwrites.
  if (!::GetTempFileNameA(folder, "LmU", 0, copy)) return FALSE;
  // CopyChecked has closed its handles by the time it returns, so they do not stand in the way of
  // deleting the partial copy.
  if (!CopyChecked(updater, copy)) {
    ::DeleteFileA(copy);
    return FALSE;
  }
  // Scheduled before the start, because a running program's file cannot be deleted. A failure
  // further down leaves the copy to this as well.
  MoveFileAtReboot(copy, nullptr);
  if (!sysw::BuildUpdaterCommandLine(copy, m_u, m_d, m_versionNumber, m_o, m_p, line)) return FALSE;

  // CreateProcessA takes a writable, zero-terminated buffer, which the string's constant text is
  // not.
  std::vector<char> commandLine(line.begin(), line.end());
  commandLine.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Without an application name the program is taken from the start of the line; the quotes round
  // the path keep a folder name with spaces in one piece. Closing the two handles afterwards does
  // not end the updater.
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        folder, &startup, &process))
    return FALSE;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return TRUE;
}

// --- quick reference -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuickRefView, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CQuickRefView::CQuickRefView(CQuickRefLinkList* list) : m_list(list) {}

BOOL CQuickRefView::Create(CWnd* parent) {
  LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
  // The size is provisional: the frame's OnSize gives the view the whole client area.
  if (!CWnd::Create(windowClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), parent,
                    kQuickRefViewId))
    return FALSE;
  m_icon = mfc::LoadIconA(IDR_QUICK_REF, TRUE, 16, 16, AfxGetResourceHandle());
  return TRUE;
}

void CQuickRefView::Reload() {
  m_links.clear();
  if (m_list) {
    for (size_t i = 0; i < m_list->GetCount(); ++i)
      m_links.push_back({m_list->GetAt(i).title, m_list->GetAt(i).address, CRect()});
  }
  // The hover is an index and survives a reload while it is in range. With link 4 hovered and only
  // three links left, none is.
  if (m_hover >= static_cast<int>(m_links.size())) SetHover(-1);
  if (m_hWnd) {
    CClientDC dc(this);
    // The new entries have empty hit boxes, so they are measured now; until then no click or
    // cursor position would find them.
    Layout(&dc);
    Invalidate();
  }
}

int CQuickRefView::GetRowHeight() const {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  return sysw::QuickRefRowHeight(look.nFontHeight, look.nExternalLeading);
}

int CQuickRefView::GetContentHeight() const { return sysw::QuickRefContentHeight(GetRowHeight(), m_links.size()); }

// Row i starts at 2 + i * h: with rows of 19, the third starts at 40. The 2 above and 2 below the
// rows are the 4 that QuickRefContentHeight adds. Measuring uses the underlined font, the one a
// hovered link is drawn in.
void CQuickRefView::Layout(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const int h = GetRowHeight();
  CFont* old = dc->SelectObject(CFont::FromHandle(GetCustomUIData().hFontUnderline));
  for (size_t i = 0; i < m_links.size(); ++i) {
    LINK& link = m_links[i];
    const int top = 2 + static_cast<int>(i) * h;
    // The text starts at 24, to the right of the icon. The maximum keeps the rectangle from
    // turning inside out in a very narrow window.
    CRect text(4 + 20, top, std::max<int>(client.right - 2, 4 + 20), top + h);
    CRect measured = text;
    dc->DrawText(link.text.c_str(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    // Covers the icon and the text but not the empty rest of the row, and ends where a long text
    // is cut off.
    link.hitBox = CRect(4, top, std::min<int>(measured.right, text.right), top + h);
  }
  dc->SelectObject(old);
}

void CQuickRefView::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  dc->FillSolidRect(&client, look.crBtnFace);
  // Measured again on each drawing, so that the hit boxes match what is on the screen even after a
  // change of font.
  Layout(dc);
  dc->SetBkMode(TRANSPARENT);
  const int h = GetRowHeight();
  for (size_t i = 0; i < m_links.size(); ++i) {
    const LINK& link = m_links[i];
    const int top = 2 + static_cast<int>(i) * h;
    // Centres the 16-pixel icon in the row without its 2 extra pixels: a row of 19 gives an offset
    // of 0, one of 24 an offset of 3.
    if (m_icon) ::DrawIconEx(dc->m_hDC, 4, top + (h - 2 - 16) / 2, m_icon, 16, 16, 0, nullptr, DI_NORMAL);
    const bool hovered = static_cast<int>(i) == m_hover;
    CFont* old = dc->SelectObject(CFont::FromHandle(hovered ? look.hFontUnderline : look.hFont));
    dc->SetTextColor(hovered ? kHoverColour : look.crWindowText);
    CRect text(4 + 20, top, std::max<int>(client.right - 2, 4 + 20), top + h);
    dc->DrawText(link.text.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    dc->SelectObject(old);
  }
}

void CQuickRefView::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  mfc::CMemDC dc(&paint, &client);
  Draw(&dc);
}

// Draw fills the whole client area, so erasing first would only cause flicker.
BOOL CQuickRefView::OnEraseBkgnd(CDC*) { return TRUE; }

void CQuickRefView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CClientDC dc(this);
  // The hit boxes are limited by the right edge and change with the width.
  Layout(&dc);
}

// The hovered link changes only through here, which keeps the timer tied to it: started when a
// link becomes hovered, stopped when none is. Moving from one link to another leaves it running.
void CQuickRefView::SetHover(int index) {
  if (index == m_hover) return;
  m_hover = index;
  // The flag stays false when SetTimer fails, so the next change to a link tries again.
  if (m_hover >= 0 && !m_timer && m_hWnd) m_timer = SetTimer(kHoverTimer, kHoverTimerMs, nullptr) != 0;
  if (m_hover < 0 && m_timer) {
    KillTimer(kHoverTimer);
    m_timer = false;
  }
  if (m_hWnd) Invalidate();
}

// Asks for the real cursor position instead of using a message's point, so it also works from the
// timer and the focus handlers, when the cursor may be outside the view. It then hits no box and
// the hover is cleared.
void CQuickRefView::TrackCursor() {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  std::vector<sysw::HIT_BOX> boxes;
  for (const LINK& link : m_links)
    boxes.push_back({link.hitBox.left, link.hitBox.top, link.hitBox.right, link.hitBox.bottom});
  SetHover(sysw::QuickRefHitTest(boxes, cursor.x, cursor.y));
}

void CQuickRefView::OnMouseMove(UINT, CPoint point) {
  // Windows appearing under a still cursor send moves too: only a real move
  // takes the choice from the keyboard.
  if (point == m_lastMouse) return;
  m_lastMouse = point;
  m_keyboard = false;
  TrackCursor();
}

void CQuickRefView::OnTimer(UINT_PTR id) {
  if (id != kHoverTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // No mouse move arrives once the cursor has left the view; this poll is what clears the hover
  // then. A choice made by key is left alone.
  if (!m_keyboard) TrackCursor();
}

void CQuickRefView::OnLButtonDown(UINT, CPoint point) {
  m_keyboard = false;
  for (size_t i = 0; i < m_links.size(); ++i) {
    if (m_links[i].hitBox.PtInRect(point)) {
      SetHover(static_cast<int>(i));
      OpenLink(static_cast<int>(i));
      return;
    }
  }
  // Cleared before the focus is taken: if the view did not have it, OnSetFocus finds nothing
  // hovered and chooses the first link.
  SetHover(-1);
  SetFocus();
}

BOOL CQuickRefView::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  for (const LINK& link : m_links) {
    // Without a cursor in the look's data the default handling sets one.
    if (link.hitBox.PtInRect(cursor) && GetCustomUIData().hCursor) {
      ::SetCursor(GetCustomUIData().hCursor);
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(window, hitTest, message);
}

void CQuickRefView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      // Set first, so that the timer does not hand the choice back to the link under the mouse. It
      // holds until the mouse really moves or clicks.
      m_keyboard = true;
      SetHover(sysw::QuickRefMove(m_hover, m_links.size(), key == VK_DOWN));
      return;
    case VK_RETURN:
    case VK_SPACE:
      // With nothing hovered this passes -1, which OpenLink ignores.
      OpenLink(m_hover);
      return;
    default:
      CWnd::OnKeyDown(key, repeat, flags);
  }
}

// Dialog-style navigation would otherwise take the arrow keys to move between controls, and
// OnKeyDown would not see them.
UINT CQuickRefView::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CQuickRefView::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  // A link under the cursor goes first; only without one is the first link chosen, as if by key.
  TrackCursor();
  if (m_hover < 0 && !m_links.empty()) {
    m_keyboard = true;
    SetHover(0);
  }
}

void CQuickRefView::OnKillFocus(CWnd* next) {
  CWnd::OnKillFocus(next);
  // Drops a choice made by key: what is under the cursor counts again, or nothing.
  TrackCursor();
}

void CQuickRefView::OnDestroy() {
  if (m_timer) KillTimer(kHoverTimer);
  m_timer = false;
  CWnd::OnDestroy();
}

void CQuickRefView::OpenLink(int index) {
  if (index < 0 || index >= static_cast<int>(m_links.size())) return;
  OpenExternalLink(m_links[static_cast<size_t>(index)].url, LINK_FROM_SERVER, m_hWnd);
}

BEGIN_MESSAGE_MAP(CQuickRefFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_CHILD_REFRESH, &CQuickRefFrame::OnChildRefresh)
END_MESSAGE_MAP()

CQuickRefFrame::CQuickRefFrame(HWND master, CQuickRefLinkList* list) : m_master(master), m_view(list) {
  m_bWithHeaderBar = FALSE;
  m_bTabNavigation = TRUE;
  m_bEscCloses = TRUE;
  m_bRememberPlacement = TRUE;
  m_strPlacementSection = "QuickRef";
}

BOOL CQuickRefFrame::PreCreateWindow(CREATESTRUCT& cs) {
  // The placement is saved when the window closes but not applied when it
  // opens.
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.style &= ~WS_MAXIMIZEBOX;
  // Only the width is settled here; Refresh sets the height once the links are known.
  if (cs.cx == CW_USEDEFAULT || cs.cx == 0) cs.cx = kQuickRefWidth;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

int CQuickRefFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  // The view must exist before Refresh, whose measuring needs its window.
  if (!m_view.Create(this)) return -1;
  PushFontToDescendants(this);
  Refresh();
  return 0;
}

void CQuickRefFrame::OnDestroy() {
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

int CQuickRefFrame::FrameHeightFor(int clientHeight) const {
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // What the frame adds round the client area is taken from the present window: 200 high with a
  // client area of 162 adds 38, so a content of 61 needs 99.
  return window.Height() - client.Height() + clientHeight;
}

void CQuickRefFrame::Refresh() {
  // Comes first, since the content height counts the copied links. The size limits in
  // OnGetMinMaxInfo follow the same count and so allow the new height.
  m_view.Reload();
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  SetWindowPos(nullptr, 0, 0, window.Width(), FrameHeightFor(m_view.GetContentHeight()),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQuickRefFrame::OnSize(UINT type, int cx, int cy) {
  CCustomUIFrameWnd::OnSize(type, cx, cy);
  if (m_view.m_hWnd) m_view.MoveWindow(0, 0, cx, cy);
}

void CQuickRefFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CCustomUIFrameWnd::OnGetMinMaxInfo(info);
  // Windows sends this message before WM_CREATE too, when there is no view yet.
  if (!m_view.m_hWnd) return;
  const int height = FrameHeightFor(m_view.GetContentHeight());
  // Equal limits fix the height and leave the width free.
  info->ptMinTrackSize.y = height;
  info->ptMaxTrackSize.y = height;
}

void CQuickRefFrame::OnSetFocus(CWnd*) {
  // The keys are handled by the view, so the frame passes the focus on.
  if (m_view.m_hWnd) m_view.SetFocus();
}

LRESULT CQuickRefFrame::OnChildRefresh(WPARAM, LPARAM) {
  Refresh();
  return 0;
}

// --- makers ---------------------------------------------------------------------

HWND CreateSystemMessageWindow(CMasterWindow& master, const MSG_SYSTEM_MESSAGE_RECORD& record) {
  // On the heap, because MFC frame windows delete themselves after their window is destroyed.
  auto* frame = new CSysMsgFrame(master.m_hWnd, record);
  if (!frame->LoadFrame(IDR_SYSTEM_MESSAGE, kFixedFrameStyle, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}

HWND CreateAutoUpdateWindow(const CHILD_WINDOW_REQUEST& request) {
  const auto* record = reinterpret_cast<const RECORD_HEADER*>(request.lParam);
  // The request carries a plain number; without an update record behind it no window is made.
  if (!record || record->type != MSG_UPDATE_AVAILABLE) return nullptr;
  auto* frame = new CAutoUpdateFrame(request.masterWindow, *static_cast<const MSG_UPDATE_AVAILABLE_RECORD*>(record));
  if (!frame->LoadFrame(IDR_AUTO_UPDATE, kFixedFrameStyle, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}

HWND CreateQuickRefWindow(const CHILD_WINDOW_REQUEST& request) {
  // The view keeps this pointer for later refreshes, so the list must live as long as the window;
  // a null list shows no links.
  auto* frame = new CQuickRefFrame(request.masterWindow, request.quickLinks);
  if (!frame->LoadFrame(IDR_QUICK_REF, WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}
