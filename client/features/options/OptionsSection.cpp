/*
 * Supplies the defaults a page inherits: nothing to load or save, always valid, empty name and
 * description. Pages override what they need and use the control helpers here. The frame and tree
 * item stay null until Attach is called.
 */
#include "options/OptionsSection.h"

#include "options/OptionsFrame.h"
#include "options/OptionsRules.h"

IMPLEMENT_DYNAMIC(COptionsSection, CCustomUIFormView)

COptionsSection::COptionsSection(UINT templateId)
    : CCustomUIFormView(templateId), m_templateId(static_cast<int>(templateId)), m_frame(nullptr),
      m_item(nullptr), m_loaded(0) {}

void COptionsSection::LoadSettings() {}

void COptionsSection::SaveSettings() {}

BOOL COptionsSection::Validate(CString& message, HWND& focusControl) {
  message = "";
  focusControl = nullptr;
  return TRUE;
}

CString COptionsSection::GetName() { return ""; }

CString COptionsSection::GetDescription() { return ""; }

// Calls the virtual GetName, so a page that overrides only the name gets the same text in the
// tree.
CString COptionsSection::GetTreeText() { return GetName(); }

void COptionsSection::Attach(COptionsFrame* frame, HTREEITEM item) {
  m_frame = frame;
  m_item = item;
}

HWND COptionsSection::GetMasterWindow() const { return m_frame ? m_frame->GetMasterWindow() : nullptr; }

void COptionsSection::EnableControls(std::initializer_list<int> ids, bool on) {
  for (int id : ids) {
    // Ids without a control on the page are skipped.
    if (HWND control = Control(id)) ::EnableWindow(control, on);
  }
}

std::string COptionsSection::ControlText(int id) const {
  CString text;
  GetDlgItemText(id, text);
  return std::string(text.GetString());
}

void COptionsSection::SetSpin(int id, int lower, int upper, int position) {
  SendDlgItemMessage(id, UDM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
  SendDlgItemMessage(id, UDM_SETPOS32, 0, ClampToRange(position, lower, upper));
}

int COptionsSection::GetSpin(int id) const {
  int lower = 0, upper = 0;
  SendDlgItemMessage(id, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  // The high word of the reply is an error flag, so only the low word is used; the cast to short
  // keeps negative positions negative.
  const int position = static_cast<short>(LOWORD(SendDlgItemMessage(id, UDM_GETPOS)));
  return ClampToRange(position, lower, upper);
}

void COptionsSection::FitOnlyColumn(CListCtrl& list) {
  CRect client;
  list.GetClientRect(&client);
  list.SetColumnWidth(0, client.Width() - 4);
}
