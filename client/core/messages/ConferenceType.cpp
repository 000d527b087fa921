/*
 * Fills a combo box with two call types, stores the matching number with each entry and copies the
 * chosen entry's number into m_audioOnly on a selection change.
 */
#include "messages/ConferenceType.h"

#include "messages/MessageResources.h"

BEGIN_MESSAGE_MAP(KZConferenceType, CDialog)
  ON_CBN_SELCHANGE(IDC_CONFERENCE_TYPE_COMBO, &KZConferenceType::OnSelChange)
END_MESSAGE_MAP()

KZConferenceType::KZConferenceType(CWnd* parent) : CDialog(IDD_CONFERENCE_TYPE, parent), m_audioOnly(0) {}

void KZConferenceType::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_CONFERENCE_TYPE_COMBO, m_combo);
}

BOOL KZConferenceType::OnInitDialog() {
  CDialog::OnInitDialog();
  const struct {
    const char* text;
    int audioOnly;
  } choices[] = {{"audio and video", 0}, {"audio only", 1}};
  for (const auto& choice : choices) {
    const int index = m_combo.AddString(choice.text);
    if (index >= 0) m_combo.SetItemData(index, static_cast<DWORD_PTR>(choice.audioOnly));
  }
  // Selecting from code sends no CBN_SELCHANGE, so the member is set by hand to match the first
  // entry.
  m_combo.SetCurSel(0);
  m_audioOnly = 0;
  return TRUE;
}

void KZConferenceType::OnSelChange() {
  const int index = m_combo.GetCurSel();
  // The number comes from the entry itself, so it does not depend on the list's order.
  if (index >= 0) m_audioOnly = static_cast<int>(m_combo.GetItemData(index));
}
