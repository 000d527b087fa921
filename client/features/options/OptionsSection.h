// COptionsSection: the base of the options window's pages. A page is a form
// view that reads its settings into its controls on first display, may refuse
// to be applied, and writes its settings back; the frame calls these in the
// order of its tree.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <initializer_list>
#include <string>

#include "ui/CustomUIViews.h"

class COptionsFrame;

class COptionsSection : public CCustomUIFormView {
  DECLARE_DYNAMIC(COptionsSection)
 public:
  // Fills the controls from the profile (first display only).
  virtual void LoadSettings();
  // Writes the controls' values to the profile (Apply, OK).
  virtual void SaveSettings();
  // False refuses the Apply: the message is shown and the focus control (when
  // not null) gets the focus.
  virtual BOOL Validate(CString& message, HWND& focusControl);
  // The header's title and subtitle; the tree's text.
  virtual CString GetName();
  virtual CString GetDescription();
  virtual CString GetTreeText();

  int GetTemplateId() const { return m_templateId; }
  COptionsFrame* GetOptionsFrame() const { return m_frame; }
  HTREEITEM GetTreeItem() const { return m_item; }
  BOOL IsLoaded() const { return m_loaded; }
  // Set by the frame when it adds the page and when it first shows it.
  void Attach(COptionsFrame* frame, HTREEITEM item);
  void MarkLoaded() { m_loaded = 1; }

 protected:
  explicit COptionsSection(UINT templateId);

  // The master window of the owning frame; null outside an options frame.
  HWND GetMasterWindow() const;

  // Control helpers.
  bool IsChecked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
  void SetChecked(int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
  void EnableControls(std::initializer_list<int> ids, bool on);
  std::string ControlText(int id) const;
  HWND Control(int id) const { return ::GetDlgItem(m_hWnd, id); }
  // A spin control: its range and position (the position clamped into the
  // range first); its value, the low 16 bits of its position query, within
  // the range.
  void SetSpin(int id, int lower, int upper, int position);
  int GetSpin(int id) const;
  // A single-column list's column as wide as its client area less 4.
  static void FitOnlyColumn(CListCtrl& list);

  int m_templateId;
  COptionsFrame* m_frame;
  HTREEITEM m_item;
  int m_loaded;
};
