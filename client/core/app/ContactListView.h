// CContactListView: the signed-in user's contacts in the main window, an
// owner-drawn list box with an "Online" and an "Offline" section (each
// behind a caption row that expands or collapses it), status and capability
// icons, a tooltip with the first and last name, an in-place rename, a
// context menu of contact commands and keyboard shortcuts. The master window
// keeps it current through IContactListView; the row order and the
// selection's moves are CContactRows' (ui/ContactRows.h).
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <lmshell/Edits.h>

#include <cstdint>

#include "session/ContactList.h"
#include "session/MasterSeams.h"
#include "ui/ContactRows.h"

class CContactListView : public CListBox, public IContactListView {
 public:
  static constexpr int kMargin = 5;
  static constexpr int kMinRowHeight = 19;
  static constexpr COLORREF kHeaderFill = 0x0030CFFF;

  // The record behind each row (its item data), owned by the row.
  struct CONTACT_ROW {
    ULONG_PTR key;  // a CContactItem*, or the caption keys 1 and 2
    int textRight;  // right edge of the text as last drawn
  };

  CContactListView(CContactList* list, HWND master);
  ~CContactListView() override;

  // IContactListView.
  void PlaceContact(CContactItem* item) override;
  void PlaceContactById(uint32_t userId) override;
  void RemoveRow(CContactItem* item) override;
  void Refill() override;
  ULONG_PTR GetSelectedKey() const override;

  bool IsRenameable(ULONG_PTR key) const;
  void ReloadSettings();
  void BeginRename();
  void EndRename(bool accepted);
  void ShowSection(bool online, bool show);
  bool IsRenaming() const { return m_pEdit != nullptr; }
  CEdit* GetRenameEdit() const { return m_pEdit; }
  bool IsSectionShown(bool online) const { return m_rows.IsShown(online); }
  const CContactRows& Rows() const { return m_rows; }
  CContactList* GetList() const { return m_list; }
  HWND GetTooltip() const { return m_tooltip.m_hWnd; }

  // The row under a client point by the drawn text's extent, -1 outside.
  int HitTest(CPoint point) const;
  // The row's rectangle from the margin to its drawn text's right edge.
  CRect GetRowRect(int index) const;
  // The tooltip text of a contact row, at most 79 characters.
  static CString TooltipText(const USER_DETAILS& details);
  // The context menu of the selected contact as shown (the caller destroys it).
  HMENU BuildContextMenu(CContactItem* item) const;

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void DeleteItem(LPDELETEITEMSTRUCT deleted) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  CContactItem* ItemOf(ULONG_PTR key) const;
  CONTACT_ROW* RowAt(int index) const;
  // Places without reporting; true when the selection is to be reported.
  bool PlaceQuietly(CContactItem* item);
  void ApplyChange(const CContactRows::CHANGE& change, ULONG_PTR key);
  void ReportSelection();
  void SetSelection(int index);
  void RefillRows();
  void UpdateToolRects();
  void MoveRenameEdit();
  void CloseRenameEdit();
  void ToggleSection(ULONG_PTR captionKey);
  void ShowContextMenu(CPoint screen);
  CWnd* CommandTarget() const;
  int TextOffset(ULONG_PTR key) const;

  afx_msg LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEndRename(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowSection(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSelChange();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnNcCalcSize(BOOL validRects, NCCALCSIZE_PARAMS* params);
  afx_msg void OnNcPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CContactList* m_list;
  HWND m_master;
  CContactRows m_rows;
  bool m_showCaps;
  CImageList m_images;
  CToolTipCtrl m_tooltip;
  CString m_tooltipText;
  mfc::CLBInplaceEdit* m_pEdit;
  ULONG_PTR m_renameKey;
  bool m_bEditClosing;  // inside the edit's own notice
};
