// CInviteList: the owner-drawn list of the invitations window. Each row shows
// one invitation of the frame's model (the row's item data is the
// invitation's serial id); the selected row is expanded and carries one or
// two drawn buttons whose captions name the action the list posts to its
// parent as WM_INVITE_ACTION.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <vector>

#include "call/InviteMachine.h"

// Posted by the list to its parent: wParam the InviteAction, lParam the id of
// the selected invitation.
constexpr UINT WM_INVITE_ACTION = 0x432;

class CInviteList : public CListBox {
 public:
  // One of the two buttons of the expanded row.
  struct BUTTON {
    bool visible = false;
    bool pressed = false;
    bool focused = false;
    CRect rect;  // client coordinates, empty while no row is expanded
    CString caption;
  };

  static constexpr int kItemHeight = 30;
  static constexpr int kExpandedHeight = 80;
  static constexpr int kButtonWidth = 60;
  static constexpr int kButtonHeight = 20;
  static constexpr int kFirstButtonLeft = 140;   // from the row's right edge
  static constexpr int kSecondButtonLeft = 70;
  static constexpr int kButtonTop = 30;          // from the row's bottom edge

  CInviteList();

  // The model whose invitations the rows show; set before the first Sync.
  void SetModel(const CInviteMachine* model) { m_model = model; }
  // Makes the rows follow the model's invitations, in its order; `select`
  // (an id, 0 for none) becomes the selection, else the selected invitation
  // stays selected while it exists.
  void Sync(uint32_t select);
  // The id of the selected invitation, 0 for none.
  uint32_t GetSelectedId() const;
  // Selects a row (index, -1 for none) and expands it.
  void Select(int index);

  int GetExpandedItem() const { return m_expanded; }
  const BUTTON& GetButton(int which) const { return m_buttons[which]; }
  // Expands the selected row and gives the focus to its first visible button.
  void OnSelChange();
  // Posts the action of the focused button's caption for the selected row.
  void TriggerAction();

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnCaptureChanged(CWnd* window);
  afx_msg void OnSelChangeReflected();
  DECLARE_MESSAGE_MAP()

 private:
  const CInviteInfo* InfoAt(int index) const;
  // Captions, visibility and rectangles of the buttons for the expanded row.
  void UpdateButtons();
  int FocusedButton() const;
  int FirstVisibleButton() const;  // -1 when none is
  void FocusButton(int which);
  int ButtonAt(CPoint point) const;
  void InvalidateExpanded();
  void DrawButton(CDC& dc, const BUTTON& button);

  const CInviteMachine* m_model = nullptr;
  int m_expanded = -1;
  BUTTON m_buttons[2];
  bool m_tracking = false;  // the mouse is captured after a press
};
