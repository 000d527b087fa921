/*
 * Shows the model's invitations as rows and turns mouse and keyboard input on the expanded row's
 * buttons into messages for the parent. Sync compares the rows with the model and rebuilds them
 * when the ids differ; a changed selection then goes through OnSelChange, which expands the row
 * and lays out its buttons. A press marks a button, the release calls TriggerAction, and the
 * caption decides which action is posted. Rows hold ids alone, so the texts are read from the
 * model at paint time.
 */
#include "call/InviteList.h"

#include <lmshell/CustomUI.h>

#include <string>

#include "call/CallWindowsRes.h"
#include "ui/CustomUIFrame.h"

namespace {

// The captions of the two buttons by the invitation's state; an empty first
// caption hides the first button.
struct BUTTON_CAPTIONS {
  int state;
  const char* first;
  const char* second;
};
// A state missing here gets no buttons. The captions are also keys: TriggerAction hands them to
// InviteActionFromCaption, so a caption changed here alone would come back as INVITE_ACTION_NONE
// and its button would do nothing.
constexpr BUTTON_CAPTIONS kButtonCaptions[] = {
    {INVITE_OUT_WAITING, "", "Cancel"},
    {INVITE_OUT_REJECTED, "", "Dismiss"},
    {INVITE_OUT_FAILED, "", "Dismiss"},
    {INVITE_IN_OFFER, "Accept", "Reject"},
    {INVITE_IN_CANCELED, "Call back", "Dismiss"},
    {INVITE_IN_FAILED, "", "Dismiss"},
};

constexpr UINT kLineFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

void DrawLine(HDC dc, HFONT font, const std::string& text, CRect rect) {
  HGDIOBJ old = ::SelectObject(dc, font);
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, kLineFormat);
  ::SelectObject(dc, old);
}

void DrawIcon16(HDC dc, UINT id, int x, int y) {
  if (HICON icon = mfc::LoadIcon16x16(id, TRUE))
    ::DrawIconEx(dc, x, y, icon, 16, 16, 0, nullptr, DI_NORMAL);
}

}  // namespace

BEGIN_MESSAGE_MAP(CInviteList, CListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_GETDLGCODE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_CAPTURECHANGED()
  ON_CONTROL_REFLECT(LBN_SELCHANGE, OnSelChangeReflected)
END_MESSAGE_MAP()

CInviteList::CInviteList() = default;

// The pointer leads into the model and is good only until that invitation is removed there. A row
// whose invitation is already gone gives null, like an index out of range.
const CInviteInfo* CInviteList::InfoAt(int index) const {
  if (!m_model || !m_hWnd || index < 0 || index >= GetCount()) return nullptr;
  return m_model->Find(static_cast<uint32_t>(GetItemData(index)));
}

uint32_t CInviteList::GetSelectedId() const {
  const int selected = GetCurSel();
  return selected >= 0 ? static_cast<uint32_t>(GetItemData(selected)) : 0;
}

void CInviteList::Sync(uint32_t select) {
  if (!m_model) return;
  std::vector<uint32_t> ids;
  for (const CInviteInfo& info : m_model->Items()) ids.push_back(info.id);
  // Read before ResetContent, which would lose the selection.
  const uint32_t keep = select ? select : GetSelectedId();

  bool same = GetCount() == static_cast<int>(ids.size());
  for (int i = 0; same && i < GetCount(); ++i) same = GetItemData(i) == ids[static_cast<size_t>(i)];
  if (!same) {
    SetRedraw(FALSE);
    ResetContent();
    // The old index means nothing among the new rows; left in place, it could make OnSelChange
    // shrink a row it never expanded.
    m_expanded = -1;
    // The id travels as the string pointer. This relies on a list box without LBS_HASSTRINGS,
    // which keeps that value as the item data that GetItemData returns.
    for (uint32_t id : ids) AddString(reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(id)));
    SetRedraw(TRUE);
  }
  // With rows 7, 8, 9 and 8 selected, removing 7 rebuilds the rows as 8, 9 and finds 8 at index 0,
  // so Select(0) expands it again. If the kept id is gone, index stays -1 and nothing is selected.
  int index = -1;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == keep) index = static_cast<int>(i);
  }
  if (index != GetCurSel() || index != m_expanded) {
    Select(index);
  } else {
    // The same row stays expanded; its state (and so its buttons) may have changed.
    UpdateButtons();
    // UpdateButtons takes the focus from a button that vanished: when an offer with Accept focused
    // turns into a failed invitation, only Dismiss is left and gets the focus here.
    if (FocusedButton() < 0) FocusButton(FirstVisibleButton());
  }
  Invalidate();
}

void CInviteList::Select(int index) {
  // SetCurSel sends no LBN_SELCHANGE, so the expansion has to be done by hand.
  SetCurSel(index);
  OnSelChange();
}

void CInviteList::OnSelChangeReflected() { OnSelChange(); }

void CInviteList::OnSelChange() {
  const int selected = GetCurSel();
  SetRedraw(FALSE);
  // The old row shrinks while m_expanded still names it. The button rectangles are computed after
  // both height changes because they depend on them.
  if (m_expanded >= 0 && m_expanded < GetCount() && m_expanded != selected) SetItemHeight(m_expanded, kItemHeight);
  m_expanded = selected;
  if (selected >= 0) SetItemHeight(selected, kExpandedHeight);
  for (BUTTON& button : m_buttons) button.pressed = button.focused = false;
  UpdateButtons();
  FocusButton(FirstVisibleButton());
  SetRedraw(TRUE);
  Invalidate();
}

void CInviteList::UpdateButtons() {
  const CInviteInfo* info = InfoAt(m_expanded);
  const char* captions[2] = {"", ""};
  if (info) {
    for (const BUTTON_CAPTIONS& entry : kButtonCaptions) {
      if (entry.state == info->state) {
        captions[0] = entry.first;
        captions[1] = entry.second;
      }
    }
  }
  CRect item;
  if (!info || GetItemRect(m_expanded, &item) == LB_ERR) item.SetRectEmpty();
  for (int i = 0; i < 2; ++i) {
    BUTTON& button = m_buttons[i];
    button.caption = captions[i];
    button.visible = *captions[i] != '\0';
    // For a row 480 wide and 80 high at the top of the list, the buttons span 340 to 400 and 410
    // to 470 across, and 50 to 70 down.
    const int left = i == 0 ? kFirstButtonLeft : kSecondButtonLeft;
    if (item.IsRectEmpty())
      button.rect.SetRectEmpty();
    else
      button.rect.SetRect(item.right - left, item.bottom - kButtonTop, item.right - left + kButtonWidth,
                          item.bottom - kButtonTop + kButtonHeight);
    // Focus and press survive for a visible button, which lets hit tests and painting call this in
    // the middle of a click.
    if (!button.visible) button.pressed = button.focused = false;
  }
}

int CInviteList::FocusedButton() const {
  for (int i = 0; i < 2; ++i) {
    if (m_buttons[i].focused) return i;
  }
  return -1;
}

int CInviteList::FirstVisibleButton() const { return m_buttons[0].visible ? 0 : m_buttons[1].visible ? 1 : -1; }

void CInviteList::FocusButton(int which) {
  for (int i = 0; i < 2; ++i) m_buttons[i].focused = i == which && m_buttons[i].visible;
}

int CInviteList::ButtonAt(CPoint point) const {
  // Rectangles follow the row when the list scrolls.
  const_cast<CInviteList*>(this)->UpdateButtons();
  for (int i = 0; i < 2; ++i) {
    if (m_buttons[i].visible && m_buttons[i].rect.PtInRect(point)) return i;
  }
  return -1;
}

void CInviteList::InvalidateExpanded() {
  CRect item;
  if (m_expanded >= 0 && GetItemRect(m_expanded, &item) != LB_ERR) InvalidateRect(&item, FALSE);
}

void CInviteList::TriggerAction() {
  const int focused = FocusedButton();
  if (focused < 0) return;
  const InviteAction action = InviteActionFromCaption(std::string(m_buttons[focused].caption.GetString()));
  const uint32_t id = GetSelectedId();
  if (action == INVITE_ACTION_NONE || !id) return;
  // Posted rather than sent, so the input handler finishes before the action can change the rows.
  // The id stays right even if the rows move in the meantime.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_INVITE_ACTION, action, static_cast<LPARAM>(id));
}

// ---------------------------------------------------------------------------
// Input

void CInviteList::OnLButtonDown(UINT, CPoint point) {
  if (::GetFocus() != m_hWnd) SetFocus();
  const int button = m_expanded >= 0 ? ButtonAt(point) : -1;
  if (button >= 0) {
    m_buttons[button].pressed = true;
    FocusButton(button);
    InvalidateExpanded();
  } else {
    BOOL outside = TRUE;
    const UINT index = ItemFromPoint(point, outside);
    if (!outside && static_cast<int>(index) != GetCurSel()) Select(static_cast<int>(index));
  }
  SetCapture();
  m_tracking = true;
}

// The second press of a quick pair arrives as a double click and must count as a press, or its
// release would do nothing.
void CInviteList::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CInviteList::OnLButtonUp(UINT, CPoint point) {
  if (!m_tracking) return;
  // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED then finds nothing to undo in
  // OnCaptureChanged.
  m_tracking = false;
  // Only a press that began on the focused button and ends on it counts.
  const int focused = FocusedButton();
  const bool trigger = focused >= 0 && m_buttons[focused].pressed && ButtonAt(point) == focused;
  for (BUTTON& button : m_buttons) button.pressed = false;
  if (GetCapture() == this) ::ReleaseCapture();
  InvalidateExpanded();
  if (trigger) TriggerAction();
}

void CInviteList::OnCaptureChanged(CWnd*) {
  if (!m_tracking) return;
  m_tracking = false;
  for (BUTTON& button : m_buttons) button.pressed = false;
  InvalidateExpanded();
}

void CInviteList::OnKeyDown(UINT key, UINT, UINT) {
  const int focused = FocusedButton();
  switch (key) {
    case VK_TAB:
      if (m_buttons[0].visible && m_buttons[1].visible)
        FocusButton(focused == 0 ? 1 : 0);
      else
        FocusButton(FirstVisibleButton());
      InvalidateExpanded();
      return;
    case VK_RETURN:
    case VK_SPACE:
      if (focused >= 0 && !m_buttons[focused].pressed) {
        m_buttons[focused].pressed = true;
        InvalidateExpanded();
      }
      return;
    default:
      Default();
  }
}

void CInviteList::OnKeyUp(UINT key, UINT, UINT) {
  if (key != VK_RETURN && key != VK_SPACE) {
    Default();
    return;
  }
  const int focused = FocusedButton();
  // A release without a press seen here is ignored, such as Return pressed in a dialog that then
  // closed and gave the focus back.
  if (focused < 0 || !m_buttons[focused].pressed) return;
  m_buttons[focused].pressed = false;
  InvalidateExpanded();
  TriggerAction();
}

// Keeps Tab and Return for OnKeyDown where a dialog's message handling would take them for
// navigation.
UINT CInviteList::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CInviteList::OnSetFocus(CWnd*) {
  Default();
  InvalidateExpanded();  // the expanded row's colours follow the focus
}

void CInviteList::OnKillFocus(CWnd*) {
  Default();
  InvalidateExpanded();
}

// ---------------------------------------------------------------------------
// Drawing

void CInviteList::MeasureItem(LPMEASUREITEMSTRUCT item) {
  item->itemHeight = static_cast<int>(item->itemID) == m_expanded ? kExpandedHeight : kItemHeight;
}

void CInviteList::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item->itemID == static_cast<UINT>(-1)) return;
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  const CRect rect(item->rcItem);
  mfc::CMemDC dc(CDC::FromHandle(item->hDC), &rect);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  COLORREF background = look.crWindow;
  COLORREF text = look.crWindowText;
  if (selected) {
    const bool focus = ::GetFocus() == m_hWnd;
    background = focus ? look.crHighlight : look.crBtnFace;
    text = focus ? look.crHighlightText : look.crWindowText;
  }
  dc.FillSolidRect(&rect, background);
  const CInviteInfo* info = InfoAt(static_cast<int>(item->itemID));
  if (!info) return;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(text);
  const HDC hdc = dc.m_hDC;
  if (static_cast<int>(item->itemID) == m_expanded) {
    DrawIcon16(hdc, info->incoming ? IDI_INVITE_INCOMING : IDI_INVITE_OUTGOING, rect.left + 10, rect.top + 10);
    // In a row 80 high the three lines take 10 to 30, 30 to 50 and 50 to 70. The third ends 150
    // from the right edge, 10 short of the first button.
    const int left = rect.left + 30;
    DrawLine(hdc, look.hFontBold, info->lines[0], CRect(left, rect.top + 10, rect.right - 10, rect.bottom - 50));
    DrawLine(hdc, look.hFont, info->lines[1], CRect(left, rect.top + 30, rect.right - 10, rect.bottom - 30));
    DrawLine(hdc, look.hFont, info->lines[2], CRect(left, rect.top + 50, rect.right - 150, rect.bottom - 10));
    UpdateButtons();
    for (const BUTTON& button : m_buttons) {
      if (button.visible) DrawButton(dc, button);
    }
  } else {
    DrawIcon16(hdc, IDI_INVITE_OUTGOING, rect.left + 10, rect.top + 10);
    DrawLine(hdc, look.hFont, info->lines[0], CRect(rect.left + 30, rect.top + 7, rect.right - 7, rect.bottom - 7));
  }
}

void CInviteList::DrawButton(CDC& dc, const BUTTON& button) {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  CRect rect = button.rect;
  // Three nested layers: the frame shows the focus, the bevel swaps light and shadow while
  // pressed, and the face remains. A button of 60 by 20 leaves a face of 56 by 16.
  dc.Draw3dRect(&rect, button.focused ? RGB(0, 0, 0) : look.crHighlight,
                button.focused ? RGB(0, 0, 0) : look.crHighlight);
  rect.DeflateRect(1, 1);
  if (button.pressed)
    dc.Draw3dRect(&rect, look.crBtnShadow, look.crBtnHighlight);
  else
    dc.Draw3dRect(&rect, look.crBtnHighlight, look.crBtnShadow);
  rect.DeflateRect(1, 1);
  dc.FillSolidRect(&rect, look.crBtnFace);
  CRect caption = rect;
  if (button.pressed) caption.OffsetRect(1, 1);
  dc.SetTextColor(look.crBtnText);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, look.hFont);
  ::DrawTextA(dc.m_hDC, button.caption.GetString(), button.caption.GetLength(), &caption,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, old);
  if (button.focused) {
    rect.DeflateRect(1, 1);
    dc.DrawFocusRect(&rect);
  }
}
