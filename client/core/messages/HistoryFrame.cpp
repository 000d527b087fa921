/*
 * Shows one contact's archived messages in a virtual report control and lets the user copy one or
 * empty the archive. OnCreate builds the bars and the control, opens the history viewer and gives
 * the control only a row count; the control then asks for rows through OnNotify, and ReadRow
 * fetches the record afresh each time. m_count and m_selected are the shared state behind the
 * reads and the buttons, so code that changes either one calls UpdateButtons afterwards. OnDestroy
 * releases the viewer and tells the master window.
 */
#include "messages/HistoryFrame.h"

#include <clocale>
#include <cstring>

#include "messages/Conversation.h"
#include "messages/FrameSupport.h"
#include "messages/MessageResources.h"
#include "model/MasterMessages.h"
#include "session/ClientHelpers.h"
#include "session/HistoryManager.h"

namespace {

constexpr const char* kSection = "History";
constexpr int kReportWidth = 600;    // the one column, and the right edge of a preview
constexpr int kPreviewLeft = 40;
constexpr int kPreviewExtra = 6;
constexpr int kMinReportHeight = 150;
constexpr UINT kPreviewFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;

int BarHeight(CWnd& bar) {
  // The bar's own style bit is tested because IsWindowVisible would also be false while the frame
  // itself is still hidden. A hidden bar takes no room and counts as 0.
  if (!bar.m_hWnd || !(bar.GetStyle() & WS_VISIBLE)) return 0;
  CRect rect;
  bar.GetWindowRect(&rect);
  return rect.Height();
}

}  // namespace

IMPLEMENT_DYNAMIC(CHistoryFrame, CCustomUIFrameWnd)

BEGIN_MESSAGE_MAP(CHistoryFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_GETMINMAXINFO()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &CHistoryFrame::OnUserDetails)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, &CHistoryFrame::OnContactsChanged)
  ON_MESSAGE(WM_SESSION_STATE, &CHistoryFrame::OnAnswerNothing)
  ON_MESSAGE(WM_SESSION_CONTACT_STATUS, &CHistoryFrame::OnAnswerNothing)
  ON_COMMAND(ID_HISTORY_FIND, &CHistoryFrame::OnFind)
  ON_COMMAND(ID_HISTORY_COPY, &CHistoryFrame::OnCopy)
  ON_COMMAND(ID_HISTORY_EMPTY, &CHistoryFrame::OnEmpty)
END_MESSAGE_MAP()

CHistoryFrame::CHistoryFrame(HWND master, uint32_t ownId, const USER_DETAILS& contact)
    : m_master(master),
      m_ownId(ownId),
      m_contact(contact),
      m_inContactList(false),
      m_count(0),
      m_selected(-2),
      m_history(nullptr) {
  m_strPlacementSection = kSection;
  m_bRememberPlacement = TRUE;
  m_bWithHeaderBar = TRUE;
  m_inContactList = FindMasterContact(master, contact.userId) != nullptr;
}

CHistoryFrame::~CHistoryFrame() = default;

BOOL CHistoryFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  PrepareFrameClass(cs, IDR_HISTORY_FRAME);
  return TRUE;
}

// Each failing step returns -1, which makes Windows destroy the half-built frame.
int CHistoryFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  LoadHeaderTitle(IDS_HISTORY_TITLE);
  LoadHeaderSubtitle(IDS_HISTORY_SUBTITLE);

  if (!m_statusBar.CreateOnePane(this)) return -1;
  m_buttonBar.SetCustomUIData(&look);
  if (!m_buttonBar.Create(this, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), AFX_IDW_CONTROLBAR_FIRST))
    return -1;
  const struct {
    UINT id;
    const char* caption;
  } buttons[] = {{ID_HISTORY_FIND, "Find"}, {ID_HISTORY_COPY, "Copy"}, {ID_HISTORY_EMPTY, "Empty"}};
  for (const auto& button : buttons) {
    if (!m_buttonBar.AddButton(button.id, button.caption, FALSE, TRUE, look.crBtnText, look.crBtnFace,
                               look.crBtnHighlight, look.crBtnShadow, 0xFF000000, 0xFF000000))
      return -1;
  }

  // With RVS_OWNERDATA the control stores no row texts; it asks for them with RVN_ITEMCALLBACK,
  // answered in AnswerItemData.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | mfc::RVS_SINGLESELECT |
                      mfc::RVS_SHOWSELALWAYS | mfc::RVS_NOHEADER | mfc::RVS_OWNERDATA;
  if (!m_report.Create(style, CRect(0, 0, 0, 0), this, IDC_HISTORY_REPORT)) return -1;
  m_report.ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED);
  const mfc::_RVSUBITEM column = {HDF_LEFT | HDF_STRING, kReportWidth, 0, 0, 0, ""};
  if (m_report.DefineSubItem(0, &column) < 0 || m_report.ActivateSubItem(0, 0) < 0) return -1;
  // Runs after the bars and the report are made, since it can only reach children that exist.
  PushFontToDescendants(this);

  UpdateTitle();
  m_history = OpenHistoryViewer(m_ownId, m_contact.userId, m_hWnd);
  // A missing viewer is turned into -1, so one test covers both failures. A count of 0 is valid:
  // the window opens with an empty list.
  m_count = m_history ? m_history->GetHistoryCount(m_contact.userId) : -1;
  if (m_count < 0) {
    TRACE("CHistoryFrame: the history cannot be opened\n");
    return -1;
  }
  m_report.SetItemCount(m_count);
  UpdateButtons();
  RecalcLayout();
  return 0;
}

void CHistoryFrame::OnDestroy() {
  if (m_history) {
    // The id is still the one the viewer was opened with, because OnUserDetails replaces m_contact
    // only by details with the same id.
    m_history->ReleaseHistoryViewer(m_contact.userId, !m_inContactList);
    m_history = nullptr;
  } else {
    m_bRememberPlacement = FALSE;  // a window that never opened has no placement
  }
  // Sent rather than posted, so the master handles it while the window handle is still valid.
  if (m_master) ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

void CHistoryFrame::RecalcLayout(BOOL notify) {
  CCustomUIFrameWnd::RecalcLayout(notify);
  // The base class can lay out the frame before OnCreate has made the report.
  if (!m_report.m_hWnd || IsIconic()) return;
  CRect rest;
  // The base class has already placed the bars; reposQuery moves nothing and only returns the
  // rectangle they leave free.
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rest, nullptr, TRUE);
  m_report.SetWindowPos(nullptr, rest.left, rest.top, rest.Width(), rest.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHistoryFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CCustomUIFrameWnd::OnGetMinMaxInfo(info);
  if (!m_hWnd) return;
  CRect frame(0, 0, 0, 0);
  ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
  const int bars = (m_pHeaderBar ? BarHeight(*m_pHeaderBar) : 0) + BarHeight(m_statusBar) + BarHeight(m_buttonBar);
  // The adjusted empty rectangle holds just the caption and borders. With 39 for those and 100 for
  // the visible bars, the least height is 39 + 100 + 150 = 289, which always leaves room for some
  // rows.
  info->ptMinTrackSize.y = frame.Height() + bars + kMinReportHeight;
}

void CHistoryFrame::OnSetFocus(CWnd*) {
  // The frame takes no keys itself, so the focus goes on to the rows.
  if (m_report.m_hWnd) m_report.SetFocus();
}

void CHistoryFrame::UpdateTitle() {
  SetWindowText(FormatWindowTitle(LoadResourceText(IDR_HISTORY_FRAME).GetString(), m_contact.displayName).c_str());
}

void CHistoryFrame::UpdateButtons() {
  if (!m_buttonBar.m_hWnd) return;
  m_buttonBar.SetButtonEnable(ID_HISTORY_FIND, m_count != 0);
  // The value -2 for no selection fails the first test, and a row beyond the count fails the
  // second.
  m_buttonBar.SetButtonEnable(ID_HISTORY_COPY, m_selected >= 0 && m_selected < m_count);
  m_buttonBar.SetButtonEnable(ID_HISTORY_EMPTY, m_count != 0);
}

bool CHistoryFrame::ReadRow(int row, WideString& text, std::string& caption) {
  // Cleared first, so a failed read leaves both empty; AnswerItemData relies on this and answers
  // such a row with an empty caption.
  text.clear();
  caption.clear();
  if (!m_history || row < 0 || row >= m_count) return false;
  const WideChar* recordText = nullptr;
  uint32_t time = 0;
  int direction = 0;
  // Rows run against the record order: with 5 records, row 0 reads record 4 and row 4 reads record
  // 0.
  if (!m_history->GetHistoryRecord(m_contact.userId, m_count - row - 1, recordText, time, direction) || !recordText)
    return false;
  text = recordText;
  std::setlocale(LC_TIME, "");
  caption = MakeArchiveRow(FormatMessageTime(time), direction == 1, m_contact.displayName);
  return true;
}

// Has to use the same font, format flags and left edge as DrawPreview, or the lines would wrap
// differently there and be cut off. The wrap width is 600 - 40 = 560. Three lines of 13 pixels
// measure 39, and the extra 6 are the 2 above and 4 below that DrawPreview leaves free.
int CHistoryFrame::MeasurePreview(const WideString& text) {
  CClientDC dc(&m_report);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, GetCustomUIData().hFont);
  RECT rect = {kPreviewLeft, 0, kReportWidth, 0};
  const int height =
      ::DrawTextW(dc.m_hDC, text.c_str(), static_cast<int>(text.size()), &rect, kPreviewFormat | DT_CALCRECT);
  ::SelectObject(dc.m_hDC, old);
  return height > 0 ? (rect.bottom - rect.top) + kPreviewExtra : 0;
}

void CHistoryFrame::AnswerItemData(mfc::_RVITEM& item) {
  WideString text;
  std::string caption;
  const bool readable = ReadRow(item.iItem, text, caption);
  if (item.lpszText && item.iTextMax > 0) {
    // iTextMax counts the terminator: a buffer of 32 takes at most 31 characters, and a longer
    // caption is cut.
    const size_t room = static_cast<size_t>(item.iTextMax) - 1;
    const size_t length = caption.size() < room ? caption.size() : room;
    std::memcpy(item.lpszText, caption.data(), length);
    item.lpszText[length] = '\0';
    item.nMask |= mfc::RVIF_TEXT;
  }
  item.nPreview = readable ? MeasurePreview(text) : 0;
  // The selection is answered from m_selected, which OnNotify keeps up to date.
  item.nState = item.iItem == m_selected ? mfc::RVIS_SELECTED : 0;
  item.nMask |= mfc::RVIF_PREVIEW | mfc::RVIF_STATE;
}

void CHistoryFrame::DrawPreview(const mfc::_NMRVDRAWPREVIEW& preview) {
  WideString text;
  std::string caption;
  if (!ReadRow(preview.iItem, text, caption)) return;
  // The highlight text colour is used only while the report has the focus; a selected row without
  // it gets the normal window text colour.
  const bool highlighted = (preview.nState & mfc::RVIS_SELECTED) && m_report.HasFocus();
  RECT rect = preview.rect;
  rect.left += kPreviewLeft;
  rect.top += 2;
  rect.bottom -= 4;
  HGDIOBJ old = ::SelectObject(preview.hDC, GetCustomUIData().hFont);
  ::SetBkMode(preview.hDC, TRANSPARENT);
  ::SetTextColor(preview.hDC, ::GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ::DrawTextW(preview.hDC, text.c_str(), static_cast<int>(text.size()), &rect, kPreviewFormat);
  ::SelectObject(preview.hDC, old);
}

BOOL CHistoryFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || header->idFrom != IDC_HISTORY_REPORT) return CCustomUIFrameWnd::OnNotify(wParam, lParam, result);
  if (result) *result = 0;
  switch (static_cast<int>(header->code)) {
    case mfc::RVN_ITEMCALLBACK:
      AnswerItemData(reinterpret_cast<mfc::_NMRVDISPINFO*>(lParam)->item);
      return TRUE;
    case mfc::RVN_ITEMDRAWPREVIEW:
      DrawPreview(*reinterpret_cast<mfc::_NMRVDRAWPREVIEW*>(lParam));
      return TRUE;
    case mfc::RVN_SELECTIONCHANGED: {
      const auto* change = reinterpret_cast<mfc::_NMREPORTVIEW*>(lParam);
      // A deselection counts only for the row held in m_selected. If row 7 is reported as selected
      // before row 3 is reported as deselected, the second notice must not wipe out the 7.
      if (change->nState & mfc::RVIS_SELECTED)
        m_selected = change->iItem;
      else if (change->iItem == m_selected)
        m_selected = -2;
      UpdateButtons();
      return TRUE;
    }
    case mfc::RVN_ITEMCLICK:
      // A click beside the rows: no selection.
      if (reinterpret_cast<mfc::_NMREPORTVIEW*>(lParam)->iItem < 0) {
        m_report.ClearSelection();
        m_selected = -2;
        UpdateButtons();
      }
      return TRUE;
    default:
      return CCustomUIFrameWnd::OnNotify(wParam, lParam, result);
  }
}

LRESULT CHistoryFrame::OnUserDetails(WPARAM details, LPARAM replyCode) {
  const auto* user = reinterpret_cast<const USER_DETAILS*>(details);
  if (!user || replyCode == 3 || replyCode == 4 || user->userId != m_contact.userId) return 0;
  m_contact = *user;
  UpdateTitle();
  // The captions contain the display name and are read again when the rows are drawn, so
  // repainting is enough to show a new name.
  m_report.Invalidate();
  return 0;
}

LRESULT CHistoryFrame::OnContactsChanged(WPARAM, LPARAM userId) {
  if (static_cast<uint32_t>(userId) != m_contact.userId) return 0;
  // Asked again: the notice's wParam is 1 for the ignore-list actions too.
  m_inContactList = FindMasterContact(m_master, m_contact.userId) != nullptr;
  // Posted, so this handler finishes before the window starts to close. The flag stays false and
  // reaches ReleaseHistoryViewer in OnDestroy.
  if (!m_inContactList) PostMessage(WM_CLOSE);
  return 0;
}

LRESULT CHistoryFrame::OnAnswerNothing(WPARAM, LPARAM) { return 0; }

void CHistoryFrame::OnFind() {}

void CHistoryFrame::OnCopy() {
  WideString text;
  std::string caption;
  // The text is read before the clipboard is opened, so an unreadable record leaves the
  // clipboard's content alone.
  if (m_selected < 0 || m_selected >= m_count || !ReadRow(m_selected, text, caption)) return;
  if (!::OpenClipboard(m_hWnd)) return;
  ::EmptyClipboard();
  // CF_UNICODETEXT needs the terminator: "Hi" takes (2 + 1) * 2 = 6 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(WideChar);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* data = ::GlobalLock(memory)) {
      std::memcpy(data, text.c_str(), bytes);
      ::GlobalUnlock(memory);
      // On success the system owns the memory, and freeing it here would destroy the clipboard's
      // content; only a refused block is freed.
      if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

void CHistoryFrame::OnEmpty() {
  if (m_count == 0) {
    MessageWindowBeep();
    return;
  }
  if (!ShowConfirmationId(m_hWnd, IDS_HISTORY_ASK_EMPTY) || !m_history) return;
  m_history->ClearHistory(m_contact.userId);
  // Set to zero before the control is told, so ReadRow refuses any row the control still asks for
  // while it changes its count.
  m_count = 0;
  m_selected = -2;
  m_report.SetItemCount(0);
  UpdateButtons();
}
