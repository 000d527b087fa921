/*
 * Shows contacts in an owner-drawn list box and turns mouse, keyboard and rename input into
 * selection reports and commands. The item data of a row is a heap CONTACT_ROW whose key is a
 * contact pointer or a caption value. m_rows works out where a contact goes, ApplyChange repeats
 * that result on the list box, and the two must keep the same row order, since an index from one
 * is used on the other. OnInitialUpdate has to run before the view is useful: it makes the icons
 * and the tooltip and fills the rows. DrawItem records how far the text reaches, and hit testing
 * and tooltips work from that.
 */
#include "app/ContactListView.h"

#include <lmshell/BmpMenu.h>
#include <lmshell/CustomUI.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/AppMessages.h"
#include "app/resource.h"
#include "model/MasterMessages.h"
#include "model/NotifierRules.h"
#include "session/AppProfile.h"
#include "ui/CustomUIFrame.h"

namespace {

constexpr const char* kSection = "ContactList";
constexpr uint32_t kWelcomeStatus = 200;  // Online with video and audio
constexpr UINT kRenameEditId = 1;
// The tooltip's szText holds 80 characters, so 79 remain beside the terminating null.
constexpr int kTooltipLimit = 79;

// Image list order: the five status icons, then video and audio.
constexpr UINT kImageIcons[] = {IDI_STATUS_OFFLINE, IDI_STATUS_ONLINE, IDI_STATUS_NA, IDI_STATUS_CONFERENCING,
                                IDI_STATUS_TRANSLATING, IDI_VIDEO, IDI_AUDIO};
constexpr int kVideoImage = 5;
constexpr int kAudioImage = 6;
// Bounds the image index taken from a status. Indexes 5 and 6 are the video and audio icons, so a
// larger state must not be drawn as a status.
constexpr int kStatusImages = 5;

bool IsCaptionKey(ULONG_PTR key) { return CContactRows::IsCaption(key); }

// An unknown status counts as offline and is ruled out first, so that its bits are not read as an
// online state.
bool IsOnline(const USER_DETAILS& details) {
  return details.status != kStatusUnknown && OnlineState(details.status) != 0;
}

// The bitmaps of the context menu's items.
struct ITEM_BITMAP {
  UINT command;
  UINT bitmap;
};
constexpr ITEM_BITMAP kContactMenuBitmaps[] = {
    {ID_CALL, IDB_MENU_CALL},           {ID_SEND_MESSAGE, IDB_MENU_MESSAGE},
    {ID_SEND_VIDEO_MAIL, IDB_MENU_VMAIL}, {ID_EMAIL_CONTACT, IDB_MENU_EMAIL},
    {ID_MESSAGE_ARCHIVE, IDB_MENU_ARCHIVE}, {ID_USER_PROFILE, IDB_MENU_PROFILE},
    {ID_RENAME_CONTACT, IDB_MENU_RENAME}, {ID_DELETE_CONTACT, IDB_MENU_DELETE},
    {ID_ADD_TO_IGNORE_LIST, IDB_MENU_IGNORE},
};

// The position of a command in a menu, -1 when absent.
int FindCommand(HMENU menu, UINT command) {
  // GetMenuItemCount returns -1 for a bad menu; the loop then does not run and the command is
  // reported as absent.
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (::GetMenuItemID(menu, i) == command)
      return i;
  }
  return -1;
}

bool IsSeparatorAt(HMENU menu, int position) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  // The position is tested before the cast: a -1, as when the removed command was the first item,
  // would otherwise become a huge unsigned index.
  return position >= 0 && ::GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info) &&
         (info.fType & MFT_SEPARATOR);
}

// Removes the command and the separator after it (before it when `before`).
void RemoveWithSeparator(HMENU menu, UINT command, bool before) {
  const int at = FindCommand(menu, command);
  if (at < 0)
    return;
  ::DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
  // The deletion has moved later items up by one. For a command at 3, the separator that followed
  // at 4 is now at 3, while one before it is still at 2.
  const int separator = before ? at - 1 : at;
  if (IsSeparatorAt(menu, separator))
    ::DeleteMenu(menu, static_cast<UINT>(separator), MF_BYPOSITION);
}

}  // namespace

BEGIN_MESSAGE_MAP(CContactListView, CListBox)
  ON_MESSAGE(WM_INITIALUPDATE, &CContactListView::OnInitialUpdate)
  ON_MESSAGE(WM_CONTACTLIST_END_RENAME, &CContactListView::OnEndRename)
  ON_MESSAGE(WM_CONTACTLIST_SHOW_SECTION, &CContactListView::OnShowSection)
  ON_CONTROL_REFLECT(LBN_SELCHANGE, &CContactListView::OnSelChange)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_CONTEXTMENU()
  ON_WM_KEYDOWN()
  ON_WM_VSCROLL()
  ON_WM_SIZE()
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CContactListView::CContactListView(CContactList* list, HWND master)
    : m_list(list),
      m_master(master),
      m_rows([this](CContactRows::Key key) {
        // m_rows holds bare keys and gets a contact's id, name and online state through this
        // callback. A key without a contact yields a default CONTACT. The lambda captures this, so
        // m_rows must not outlive the view.
        const CContactItem* item = ItemOf(key);
        CContactRows::CONTACT contact;
        if (item) {
          contact.userId = item->details.userId;
          contact.name = item->details.displayName;
          contact.online = IsOnline(item->details);
        }
        return contact;
      }),
      m_showCaps(true),
      m_pEdit(nullptr),
      m_renameKey(0),
      m_bEditClosing(false) {
  IProfileStore& profile = GetAppProfile();
  // Both sections count as expanded unless the profile holds 0. ShowSection writes the same two
  // values back.
  m_rows.SetShown(true, profile.GetInt(kSection, "ShowOnline", 1) != 0);
  m_rows.SetShown(false, profile.GetInt(kSection, "ShowOffline", 1) != 0);
  ReloadSettings();
}

CContactListView::~CContactListView() = default;

// Key 0 stands for no row and the caption keys have no contact, so both give null. Other keys are
// cast straight back to a pointer, which holds just as long as the contact exists; RemoveRow must
// therefore run before a contact is freed.
CContactItem* CContactListView::ItemOf(ULONG_PTR key) const {
  return IsCaptionKey(key) || key == 0 ? nullptr : reinterpret_cast<CContactItem*>(key);
}

CContactListView::CONTACT_ROW* CContactListView::RowAt(int index) const {
  if (index < 0 || index >= GetCount())
    return nullptr;
  // GetItemData reports failure as LB_ERR, which is -1 and must not be taken for a record's
  // address.
  const DWORD_PTR data = GetItemData(index);
  return data == static_cast<DWORD_PTR>(LB_ERR) ? nullptr : reinterpret_cast<CONTACT_ROW*>(data);
}

void CContactListView::ReloadSettings() { m_showCaps = GetAppProfile().GetInt(kSection, "ShowCaps", 1) != 0; }

ULONG_PTR CContactListView::GetSelectedKey() const {
  // Without a window there is no list box to ask, and the answer is 0, the same as for no
  // selection.
  const CONTACT_ROW* row = m_hWnd ? RowAt(GetCurSel()) : nullptr;
  return row ? row->key : 0;
}

// Captions and key 0 fail because ItemOf gives null; the signed-in user's own entry is refused
// too.
bool CContactListView::IsRenameable(ULONG_PTR key) const {
  const CContactItem* item = ItemOf(key);
  return item && m_list && item != m_list->OwnItem();
}

CWnd* CContactListView::CommandTarget() const {
  CWnd* owner = GetOwner();
  return owner ? owner : GetParent();
}

// Uses the same layout functions and margin as DrawItem, so the rename edit and the keyboard menu
// line up with the drawn text. A change to the drawing offsets has to be made here as well.
int CContactListView::TextOffset(ULONG_PTR key) const {
  const CContactItem* item = ItemOf(key);
  const CONTACT_ROW_LAYOUT layout =
      item ? LayOutContactRow(item->details.status, m_showCaps) : LayOutCaptionRow();
  return kMargin + layout.text;
}

/////////////////////////////////////////////////////////////////////////////
// Rows

LRESULT CContactListView::OnInitialUpdate(WPARAM, LPARAM) {
  // The guard keeps a second WM_INITIALUPDATE from adding the icons again. They are added in table
  // order, because DrawItem picks images by index.
  if (!m_images.GetSafeHandle()) {
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 4);
    for (UINT id : kImageIcons) {
      HICON icon = mfc::LoadIcon16x16(id, TRUE);
      m_images.Add(icon);
    }
  }
  if (!m_tooltip.m_hWnd && m_tooltip.Create(this, TTS_ALWAYSTIP)) {
    RECT margins = {5, 2, 5, 2};
    m_tooltip.SetMargin(&margins);
    m_tooltip.SetDelayTime(TTDT_AUTOPOP, 60000);
    m_tooltip.Activate(TRUE);
  }
  // Applies the minimum of MeasureItem to the list box as it already exists.
  if (GetItemHeight(0) < kMinRowHeight)
    SetItemHeight(0, kMinRowHeight);
  RefillRows();
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, which lets OnNcCalcSize reserve the
  // header band without moving or resizing the window.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void CContactListView::RefillRows() {
  // The key is saved rather than the index, since ResetContent drops the selection and the contact
  // may come back at another position.
  const ULONG_PTR selected = GetSelectedKey();
  ResetContent();
  // Reset together with the list box, so that both start from the captions alone.
  m_rows.Reset();
  for (ULONG_PTR caption : {CContactRows::kOnlineCaption, CContactRows::kOfflineCaption}) {
    // The list box owns the record once AddString succeeds, and DeleteItem frees it later. On
    // failure no row refers to it, so it is freed here.
    auto* row = new CONTACT_ROW{caption, 0};
    if (AddString(reinterpret_cast<LPCTSTR>(row)) < 0)
      delete row;
  }
  if (m_list) {
    for (CContactItem* item : m_list->Items())
      PlaceQuietly(item);
  }
  // A contact that no longer has a row gives -1, which clears the selection. The refill itself
  // sends no selection report.
  const int index = selected ? m_rows.Find(selected) : -1;
  SetCurSel(index);
  UpdateToolRects();
}

void CContactListView::Refill() {
  // Read before the rows are rebuilt, as the text offset depends on whether the capability icons
  // are shown.
  ReloadSettings();
  RefillRows();
  Invalidate();
}

// Carries out on the list box what m_rows has already done to its own order. The removal goes
// first, so insertedAt counts rows without the removed one: with removedAt 2 and insertedAt 5, the
// old row 2 goes and the new record becomes row 5 of the shortened list. A negative index means
// that step is left out.
void CContactListView::ApplyChange(const CContactRows::CHANGE& change, ULONG_PTR key) {
  if (change.removedAt >= 0)
    DeleteString(static_cast<UINT>(change.removedAt));
  if (change.insertedAt >= 0) {
    // A contact that moves gets a fresh record, because DeleteString has just freed the old one
    // through DeleteItem.
    auto* row = new CONTACT_ROW{key, 0};
    if (InsertString(change.insertedAt, reinterpret_cast<LPCTSTR>(row)) < 0) {
      delete row;
      // The list box refused the row, so m_rows has to forget the key too; otherwise later indexes
      // would be off by one.
      m_rows.Remove(key, -1);
    } else {
      // The tool's id is the address of the row record, which OnNotify uses to find the contact.
      // The text is requested when the tip appears, so a changed name needs no update here. The
      // rectangle is still empty until UpdateToolRects sets it below.
      TOOLINFOA tool = {};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_SUBCLASS;
      tool.hwnd = m_hWnd;
      tool.uId = reinterpret_cast<UINT_PTR>(row);
      tool.lpszText = LPSTR_TEXTCALLBACKA;
      if (m_tooltip.m_hWnd)
        m_tooltip.SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  UpdateToolRects();
}

// Gives a contact its row according to its current status and the shown sections. The user's own
// entry, a null item or a missing list changes nothing and returns false.
bool CContactListView::PlaceQuietly(CContactItem* item) {
  if (!item || !m_list || item == m_list->OwnItem())
    return false;
  // The welcome user is given a fixed online status before placing, whatever status came in,
  // because the placement depends on it.
  if (item->details.userId == kWelcomeUserId)
    item->details.status = kWelcomeStatus;
  const ULONG_PTR key = reinterpret_cast<ULONG_PTR>(item);
  // Place receives the current selection and returns where it ends up, which must be set again
  // after the rows have changed: deleting the selected string makes the list box lose its
  // selection.
  const CContactRows::CHANGE change = m_rows.Place(key, GetCurSel());
  ApplyChange(change, key);
  SetCurSel(change.selection);
  // Rows inserted or removed above the one being renamed shift it, so the edit has to follow.
  if (m_pEdit)
    MoveRenameEdit();
  return change.selection >= 0;
}

void CContactListView::PlaceContact(CContactItem* item) {
  if (PlaceQuietly(item))
    ReportSelection();
}

void CContactListView::PlaceContactById(uint32_t userId) {
  // An id that is not found may come back as null, which PlaceQuietly turns away.
  if (m_list)
    PlaceContact(m_list->FindContact(userId));
}

void CContactListView::RemoveRow(CContactItem* item) {
  const ULONG_PTR key = reinterpret_cast<ULONG_PTR>(item);
  // The rename is tied to the contact pointer, so it is closed before that contact loses its row.
  if (m_renameKey == key)
    CloseRenameEdit();
  const int selection = GetCurSel();
  const CContactRows::CHANGE change = m_rows.Remove(key, selection);
  // No row was removed, for instance because the contact has none, so the list box stays as it is.
  if (change.removedAt < 0)
    return;
  DeleteString(static_cast<UINT>(change.removedAt));
  SetCurSel(change.selection);
  UpdateToolRects();
  // Other removals shift the selection's index at most; a report is due when the selected contact
  // itself went.
  if (change.removedAt == selection)
    ReportSelection();
}

void CContactListView::SetSelection(int index) {
  SetCurSel(index);
  ReportSelection();
}

// SetCurSel sends no LBN_SELCHANGE, so code that changes the selection calls this itself. The key
// may be 0 or a caption key. Both messages are sent, not posted: the receivers run before this
// returns.
void CContactListView::ReportSelection() {
  const ULONG_PTR key = GetSelectedKey();
  ::SendMessageA(m_master, WM_CONTACT_SELECTED, 0, static_cast<LPARAM>(key));
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_CONTACT_SELECTED, 0, static_cast<LPARAM>(key));
}

void CContactListView::ShowSection(bool online, bool show) {
  if (m_rows.IsShown(online) == show)
    return;
  // Changed first, because placing the section's contacts again relies on the new setting to give
  // or take their rows.
  m_rows.SetShown(online, show);
  if (m_list) {
    for (CContactItem* item : m_list->Items()) {
      // Placed quietly, so that the receivers get a single report at the end instead of one per
      // contact.
      if (item != m_list->OwnItem() && IsOnline(item->details) == online)
        PlaceQuietly(item);
    }
  }
  // The caption's own row is not replaced, so it needs a redraw for the plus or minus in its box.
  CRect caption;
  GetItemRect(online ? m_rows.OnlineCaptionIndex() : m_rows.OfflineCaptionIndex(), &caption);
  InvalidateRect(&caption);
  SetSelection(GetCurSel());
  GetAppProfile().WriteInt(kSection, online ? "ShowOnline" : "ShowOffline", show ? 1 : 0);
}

void CContactListView::ToggleSection(ULONG_PTR captionKey) {
  const bool online = captionKey == CContactRows::kOnlineCaption;
  ShowSection(online, !m_rows.IsShown(online));
}

LRESULT CContactListView::OnShowSection(WPARAM wParam, LPARAM lParam) {
  ShowSection(wParam != 0, lParam != 0);
  return 0;
}

void CContactListView::OnSelChange() { ReportSelection(); }

/////////////////////////////////////////////////////////////////////////////
// Hit testing and tooltips

CRect CContactListView::GetRowRect(int index) const {
  // The width comes from the last drawing. A textRight of 120 gives 5 to 120; a row not drawn yet
  // has 0, which is raised to the margin and gives an empty rectangle.
  CRect rect;
  if (GetItemRect(index, &rect) == LB_ERR)
    return CRect(0, 0, 0, 0);
  const CONTACT_ROW* row = RowAt(index);
  rect.left = kMargin;
  rect.right = row && row->textRight > kMargin ? row->textRight : kMargin;
  return rect;
}

// ItemFromPoint names the nearest row even for a point beside it, so the point is checked again
// against the drawn text. With text ending at 120, x 120 is a hit and x 121 gives -1.
int CContactListView::HitTest(CPoint point) const {
  BOOL outside = TRUE;
  const int index = static_cast<int>(ItemFromPoint(point, outside));
  if (outside || index < 0 || index >= GetCount())
    return -1;
  const CRect rect = GetRowRect(index);
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y < rect.bottom ? index : -1;
}

// Tool rectangles are client coordinates, which go stale whenever rows are inserted, removed,
// scrolled or resized. The methods doing so call this last.
void CContactListView::UpdateToolRects() {
  if (!m_tooltip.m_hWnd)
    return;
  for (int i = 0; i < GetCount(); ++i) {
    const CONTACT_ROW* row = RowAt(i);
    if (row && !IsCaptionKey(row->key)) {
      const CRect rect = GetRowRect(i);
      m_tooltip.SetToolRect(this, reinterpret_cast<UINT_PTR>(row), &rect);
    }
  }
}

// The display name is used when both name parts are empty. Cutting to the tooltip's buffer is left
// to OnNotify.
CString CContactListView::TooltipText(const USER_DETAILS& details) {
  CString text;
  if (!details.firstName.empty() || !details.lastName.empty())
    text = (details.firstName + " " + details.lastName).c_str();
  else
    text = details.displayName.c_str();
  return text;
}

BOOL CContactListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && m_tooltip.m_hWnd && header->hwndFrom == m_tooltip.m_hWnd &&
      (header->code == TTN_GETDISPINFOA || header->code == TTN_GETDISPINFOW)) {
    const CONTACT_ROW* row = reinterpret_cast<const CONTACT_ROW*>(header->idFrom);
    const CContactItem* item = nullptr;
    // The id is a bare address, so it is compared with the records now in the list and read after
    // a match. An id that matches no row gives an empty text.
    for (int i = 0; i < GetCount() && !item; ++i) {
      if (RowAt(i) == row)
        item = ItemOf(row->key);
    }
    const CString text = item ? TooltipText(item->details) : CString();
    // The tool's own buffer of 80 characters.
    if (header->code == TTN_GETDISPINFOA) {
      auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
      // lstrcpynA counts the terminating null in its limit, hence 79 + 1 for the 80-character
      // buffer.
      lstrcpynA(info->szText, text, kTooltipLimit + 1);
      info->lpszText = info->szText;
    } else {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      // The whole text converted, then cut to the buffer as above: a
      // conversion straight into the buffer fails for a longer text.
      const WideString wide = ToWide(std::string(text));
      lstrcpynW(info->szText, reinterpret_cast<LPCWSTR>(wide.c_str()), kTooltipLimit + 1);
      info->lpszText = info->szText;
    }
    if (result)
      *result = 0;
    return TRUE;
  }
  return CListBox::OnNotify(wParam, lParam, result);
}

/////////////////////////////////////////////////////////////////////////////
// Drawing

void CContactListView::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  // Raises a low row so that the 16-pixel icons fit; a taller one is kept.
  if (measure->itemHeight < static_cast<UINT>(kMinRowHeight))
    measure->itemHeight = kMinRowHeight;
}

// Frees the record of a row that leaves the list box, whether by DeleteString or ResetContent. The
// tool goes first, since its id is the record's address. In OnDestroy the tooltip is already gone
// and that step is skipped.
void CContactListView::DeleteItem(LPDELETEITEMSTRUCT deleted) {
  auto* row = reinterpret_cast<CONTACT_ROW*>(deleted->itemData);
  if (!row || deleted->itemData == static_cast<ULONG_PTR>(LB_ERR))
    return;
  if (m_tooltip.m_hWnd && !IsCaptionKey(row->key))
    m_tooltip.DelTool(this, reinterpret_cast<UINT_PTR>(row));
  delete row;
}

void CContactListView::DrawItem(LPDRAWITEMSTRUCT draw) {
  // An itemID of -1 means an empty list, and a change of focus alone alters nothing drawn here.
  if (draw->itemID == static_cast<UINT>(-1) || !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
    return;
  auto* row = reinterpret_cast<CONTACT_ROW*>(draw->itemData);
  if (!row)
    return;
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  HDC dc = draw->hDC;
  const CRect rect(draw->rcItem);
  ::SetBkColor(dc, look.crWindow);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  // Centres the 16-pixel icons: a row 19 high leaves 3 pixels, so they start 1 below its top.
  const int middle = rect.top + (rect.Height() - 16) / 2;

  CString text;
  int textX;
  HGDIOBJ oldFont;
  const CContactItem* item = ItemOf(row->key);
  if (!item) {
    // Caption row: an 8 x 8 box with a minus, a plus when collapsed.
    const bool online = row->key == CContactRows::kOnlineCaption;
    oldFont = ::SelectObject(dc, look.hFontBold);
    const int boxX = kMargin + LayOutCaptionRow().expandBox;
    const int boxY = rect.top + (rect.Height() - 8) / 2;
    HBRUSH brush = ::CreateSolidBrush(look.crWindowText);
    const RECT box = {boxX, boxY, boxX + 9, boxY + 9};
    ::FrameRect(dc, &box, brush);
    const RECT minus = {boxX + 2, boxY + 4, boxX + 7, boxY + 5};
    ::FillRect(dc, &minus, brush);
    if (!m_rows.IsShown(online)) {
      const RECT plus = {boxX + 4, boxY + 2, boxX + 5, boxY + 7};
      ::FillRect(dc, &plus, brush);
    }
    ::DeleteObject(brush);
    text = online ? " Online " : " Offline ";
    textX = kMargin + LayOutCaptionRow().text;
  } else {
    oldFont = ::SelectObject(dc, look.hFont);
    const uint32_t status = item->details.status;
    const CONTACT_ROW_LAYOUT layout = LayOutContactRow(status, m_showCaps);
    if (layout.video >= 0)
      ImageList_Draw(m_images, kVideoImage, dc, kMargin + layout.video, middle, ILD_TRANSPARENT);
    if (layout.audio >= 0)
      ImageList_Draw(m_images, kAudioImage, dc, kMargin + layout.audio, middle, ILD_TRANSPARENT);
    // The state shifted right by 3 is the image index: 8 gives 1, 16 gives 2.
    const int image = static_cast<int>(OnlineState(status) >> 3);
    if (layout.status >= 0 && image < kStatusImages)
      ImageList_Draw(m_images, image, dc, kMargin + layout.status, middle, ILD_TRANSPARENT);
    // The edit covers the name during a rename. With an empty text no highlight is drawn either.
    if (row->key != m_renameKey)
      text = item->details.displayName.c_str();
    textX = kMargin + layout.text;
  }

  const UINT format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_VCENTER;
  CRect textRect(textX, rect.top, rect.right, rect.bottom);
  // Measured on a copy, because DT_CALCRECT overwrites the rectangle. The result is capped at the
  // row's edge, so a name needing 240 pixels in a row ending at 180 is drawn up to 180 with an
  // ellipsis.
  CRect measured = textRect;
  ::DrawTextA(dc, text, -1, &measured, format | DT_CALCRECT);
  if (measured.right > rect.right)
    measured.right = rect.right;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  if (selected && !text.IsEmpty()) {
    const RECT highlight = {textRect.left, rect.top + 1, measured.right, rect.bottom - 1};
    HBRUSH brush = ::CreateSolidBrush(look.crHighlight);
    ::FillRect(dc, &highlight, brush);
    ::DeleteObject(brush);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, selected ? look.crHighlightText : look.crWindowText);
  textRect.right = measured.right;
  ::DrawTextA(dc, text, -1, &textRect, format);
  ::SelectObject(dc, oldFont);

  // GetRowRect and HitTest depend on this value, so it must match what was just drawn.
  row->textRight = text.IsEmpty() ? textX : measured.right;
  if (item && (draw->itemAction & ODA_DRAWENTIRE) && m_tooltip.m_hWnd) {
    const CRect tool(kMargin, rect.top, row->textRight, rect.bottom);
    m_tooltip.SetToolRect(this, reinterpret_cast<UINT_PTR>(row), &tool);
  }
}

void CContactListView::OnNcCalcSize(BOOL validRects, NCCALCSIZE_PARAMS* params) {
  CListBox::OnNcCalcSize(validRects, params);
  // Takes the header band from the top of the client area; a font height of 13 takes 17 pixels.
  // OnNcPaint draws a band of the same height, so both sums must change together.
  params->rgrc[0].top += GetCustomUIData().nFontHeight + 4;
  // In a very low window the band would push the top past the bottom, so the client area is
  // limited to zero height.
  if (params->rgrc[0].top > params->rgrc[0].bottom)
    params->rgrc[0].top = params->rgrc[0].bottom;
}

void CContactListView::OnNcPaint() {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  CWindowDC dc(this);
  CRect window;
  GetWindowRect(&window);
  // A window DC has its origin at the window's corner, so the screen rectangle is moved to 0, 0.
  window.OffsetRect(-window.left, -window.top);
  const int border = (GetStyle() & WS_BORDER) ? 1 : 0;
  CRect band(window.left + border, window.top + border, window.right - border,
             window.top + border + look.nFontHeight + 4);
  dc.Draw3dRect(&band, look.crBtnHighlight, look.crBtnShadow);
  CRect inside = band;
  inside.DeflateRect(1, 1);
  dc.FillSolidRect(&inside, kHeaderFill);
  HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, look.hFont);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(look.crWindowText);
  ::DrawTextA(dc.m_hDC, "Select Person to Call", -1, &inside,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, oldFont);
  CListBox::OnNcPaint();
}

/////////////////////////////////////////////////////////////////////////////
// Mouse and keyboard

void CContactListView::OnLButtonDown(UINT, CPoint point) {
  if (m_pEdit) {
    SetFocus();  // the edit loses the focus and ends the rename
    return;
  }
  SetFocus();
  // A point beside the text gives -1, which clears the selection.
  const int index = HitTest(point);
  SetSelection(index);
  // Looked up after the selection was reported, because the receivers have run by then and a row
  // pointer taken earlier might be gone.
  const CONTACT_ROW* row = RowAt(index);
  // The 16 pixels from the margin, x 5 to 20, act as the expand box; a press on the caption's text
  // further right just selects it.
  if (row && IsCaptionKey(row->key) && point.x >= kMargin && point.x < kMargin + 16)
    ToggleSection(row->key);
}

// The base class is not called, as it did not see the press either; OnLButtonDown handled it
// alone.
void CContactListView::OnLButtonUp(UINT, CPoint) {}

// Kept from the base class; selection and menu both come with the release in OnRButtonUp.
void CContactListView::OnRButtonDown(UINT, CPoint) {}

void CContactListView::OnLButtonDblClk(UINT, CPoint point) {
  const CONTACT_ROW* row = RowAt(HitTest(point));
  if (!row)
    return;
  // A double-click toggles anywhere on the caption's text. On the box, the first press has toggled
  // already, so the section ends as it began.
  if (IsCaptionKey(row->key)) {
    ToggleSection(row->key);
    return;
  }
  if (const CContactItem* item = ItemOf(row->key))
    CommandTarget()->SendMessage(WM_CONTACT_OPEN, 0, static_cast<LPARAM>(item->details.userId));
}

void CContactListView::OnRButtonUp(UINT flags, CPoint point) {
  // Selects the row like a left press. If a rename is open, that press just ends it, and the menu
  // is for the row selected before. Without a base call, the release does not also produce a
  // WM_CONTEXTMENU.
  OnLButtonDown(flags, point);
  CPoint screen = point;
  ClientToScreen(&screen);
  ShowContextMenu(screen);
}

void CContactListView::OnContextMenu(CWnd*, CPoint point) {
  // Windows passes -1, -1 when the menu is asked for by keyboard.
  if (point.x == -1 && point.y == -1) {
    // From the keyboard: below the selected row's text start.
    const int selected = GetCurSel();
    if (selected < 0)
      return;
    SetSelection(selected);
    CRect row;
    GetItemRect(selected, &row);
    const CONTACT_ROW* record = RowAt(selected);
    CPoint at(record ? TextOffset(record->key) : kMargin, row.bottom - 1);
    ClientToScreen(&at);
    ShowContextMenu(at);
    return;
  }
  SetSelection(GetCurSel());
  ShowContextMenu(point);
}

void CContactListView::ShowContextMenu(CPoint screen) {
  CPoint client = screen;
  ScreenToClient(&client);
  const int index = GetCurSel();
  const CONTACT_ROW* row = RowAt(index);
  // No menu over caption rows or outside rows.
  CRect rowRect;
  if (!row || IsCaptionKey(row->key) || GetItemRect(index, &rowRect) == LB_ERR)
    return;
  CContactItem* item = ItemOf(row->key);
  if (!item || item == m_list->OwnItem())
    return;
  HMENU popup = BuildContextMenu(item);
  if (!popup)
    return;
  // SetMenuItemBitmaps does not take ownership, so the handles are kept until the menu is
  // destroyed and then deleted.
  std::vector<HBITMAP> bitmaps;
  for (const ITEM_BITMAP& entry : kContactMenuBitmaps) {
    // BuildContextMenu may have taken this command out.
    if (FindCommand(popup, entry.command) < 0)
      continue;
    HBITMAP bitmap = ::LoadBitmapA(AfxFindResourceHandle(MAKEINTRESOURCEA(entry.bitmap), RT_BITMAP),
                                   MAKEINTRESOURCEA(entry.bitmap));
    if (bitmap) {
      ::SetMenuItemBitmaps(popup, entry.command, MF_BYCOMMAND, bitmap, bitmap);
      bitmaps.push_back(bitmap);
    }
  }
  CWnd* owner = GetParentFrame();
  mfc::CBmpMenu menu(0, FALSE, nullptr, TRUE);
  menu.Attach(popup);
  menu.TrackPopupMenu(0, screen.x, screen.y, owner ? owner : CommandTarget());
  // Detached so that the CMenu destructor does not destroy the popup as well; DestroyMenu below
  // does it once.
  menu.Detach();
  ::DestroyMenu(popup);
  for (HBITMAP bitmap : bitmaps)
    ::DeleteObject(bitmap);
}

HMENU CContactListView::BuildContextMenu(CContactItem* item) const {
  HMENU resource = ::LoadMenuA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_CONTACT_MENU), RT_MENU),
                               MAKEINTRESOURCEA(IDR_CONTACT_MENU));
  if (!resource)
    return nullptr;
  // RemoveMenu unhooks the popup without destroying it, so destroying the loaded menu leaves it
  // alive for the caller.
  HMENU popup = ::GetSubMenu(resource, 0);
  ::RemoveMenu(resource, 0, MF_BYPOSITION);
  ::DestroyMenu(resource);
  const USER_DETAILS& details = item->details;
  if (!IsOnline(details)) {
    // The separator belonging to the call item follows it, while the one for the file item stands
    // before it.
    RemoveWithSeparator(popup, ID_CALL, false);
    RemoveWithSeparator(popup, ID_SEND_FILE, true);
  }
  if (details.userId == kWelcomeUserId || details.userId == kSupportUserId)
    ::DeleteMenu(popup, ID_DELETE_CONTACT, MF_BYCOMMAND);
  CString title;
  title.Format("[%s] - %s", details.userName.c_str(), details.email.c_str());
  ::InsertMenuA(popup, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 0, title);
  return popup;
}

void CContactListView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  const CONTACT_ROW* row = RowAt(GetCurSel());
  if (row && IsCaptionKey(row->key)) {
    const bool online = row->key == CContactRows::kOnlineCaption;
    // The key acts when it changes something: left on an expanded section, right on a collapsed
    // one.
    if (key == VK_LEFT && m_rows.IsShown(online))
      ShowSection(online, false);
    else if (key == VK_RIGHT && !m_rows.IsShown(online))
      ShowSection(online, true);
  }
  if (key == VK_DELETE && !m_pEdit)
    CommandTarget()->SendMessage(WM_COMMAND, ID_DELETE_CONTACT);
  else if (key == VK_F2)
    CommandTarget()->SendMessage(WM_COMMAND, ID_RENAME_CONTACT);
  CListBox::OnKeyDown(key, repeat, flags);
}

void CContactListView::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  // Scrolling would move the rows away under the edit, so the rename is ended first by taking the
  // focus.
  if (m_pEdit)
    SetFocus();
  CListBox::OnVScroll(code, position, bar);
  UpdateToolRects();
}

void CContactListView::OnSize(UINT type, int cx, int cy) {
  if (m_pEdit)
    SetFocus();
  CListBox::OnSize(type, cx, cy);
  UpdateToolRects();
}

void CContactListView::OnDestroy() {
  // An open edit goes with its parent.
  m_pEdit = nullptr;
  m_renameKey = 0;
  // The tooltip goes before the rows, and the rows while the window still exists, so that
  // DeleteItem can free each record.
  if (m_tooltip.m_hWnd)
    m_tooltip.DestroyWindow();
  ResetContent();
  CListBox::OnDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// Rename

void CContactListView::BeginRename() {
  const int index = GetCurSel();
  const CONTACT_ROW* row = RowAt(index);
  if (m_pEdit || !row || !IsRenameable(row->key))
    return;
  CContactItem* item = ItemOf(row->key);
  CRect rect;
  GetItemRect(index, &rect);
  // Starts the edit where the name is drawn, and the intersection below keeps it inside the client
  // area.
  rect.left = TextOffset(row->key);
  CRect client;
  GetClientRect(&client);
  rect.IntersectRect(&rect, &client);
  mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  auto* edit = new mfc::CLBInplaceEdit;
  edit->SetCustomUIData(&look);
  // Set before the window is created, so that a redraw in between leaves out the name. m_pEdit
  // follows after success, so a failed creation just has to clear the key.
  m_renameKey = row->key;
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, this, kRenameEditId,
                    item->details.displayName.c_str(), TRUE, WM_CONTACTLIST_END_RENAME, look.crWindowText,
                    look.crWindow)) {
    m_renameKey = 0;
    return;  // the edit deletes itself when its window goes
  }
  m_pEdit = edit;
  m_pEdit->SetSel(0, -1);
  m_pEdit->SetFocus();
  InvalidateRect(&rect);
}

LRESULT CContactListView::OnEndRename(WPARAM wParam, LPARAM lParam) {
  // A notice from an edit that is no longer the current one is ignored, which also covers an edit
  // closed by CloseRenameEdit.
  if (!m_pEdit || reinterpret_cast<HWND>(wParam) != m_pEdit->m_hWnd)
    return 0;
  // The edit destroys itself after this notice.
  m_bEditClosing = true;
  EndRename(lParam != 0);
  m_bEditClosing = false;
  return 0;
}

void CContactListView::CloseRenameEdit() {
  // The members are cleared before the edit is touched, since both ways of closing it can send the
  // end notice straight away. The text is not read here; EndRename fetches it beforehand.
  mfc::CLBInplaceEdit* edit = m_pEdit;
  m_pEdit = nullptr;
  m_renameKey = 0;
  if (!edit || m_bEditClosing || !edit->m_hWnd)
    return;
  // Losing the focus makes the edit go; its notice finds no rename open.
  if (::GetFocus() == edit->m_hWnd)
    SetFocus();
  else
    edit->DestroyWindow();
}

void CContactListView::EndRename(bool accepted) {
  if (!m_pEdit)
    return;
  CString text;
  if (m_pEdit->m_hWnd)
    m_pEdit->GetWindowText(text);
  const ULONG_PTR key = m_renameKey;
  CloseRenameEdit();
  // Found by key, because the row may have moved since the rename began. Without a row the new
  // name is dropped.
  const int index = m_rows.Find(key);
  if (index >= 0) {
    CRect row;
    GetItemRect(index, &row);
    InvalidateRect(&row);
  }
  if (!accepted || index < 0 || !IsRenameable(key))
    return;
  CContactItem* item = ItemOf(key);
  USER_DETAILS& details = item->details;
  const std::string old = details.displayName;
  // An empty text returns to the user name. For the user name "ann", typing "Annie" sets renamed,
  // while "ann" or nothing clears it.
  if (text.IsEmpty()) {
    details.displayName = details.userName;
    details.renamed = false;
  } else {
    details.displayName = text.GetString();
    details.renamed = details.displayName != details.userName;
  }
  item->Save(m_list->OwnerId());
  // An unchanged name is saved but needs no request and no new place in the order.
  if (details.displayName != old) {
    ::SendMessageA(m_master, WM_MASTER_REQUEST_USER, 0, static_cast<LPARAM>(details.userId));
    PlaceContact(item);
  }
}

void CContactListView::MoveRenameEdit() {
  // The caller must have checked m_pEdit. The row is looked up by key, and the edit keeps its
  // size, taking just the new position.
  const int index = m_rows.Find(m_renameKey);
  if (index < 0) {
    CloseRenameEdit();  // the row being renamed is no longer shown
    return;
  }
  CRect row;
  GetItemRect(index, &row);
  m_pEdit->SetWindowPos(nullptr, TextOffset(m_renameKey), row.top, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
