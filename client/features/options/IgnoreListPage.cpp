// The Ignore List page: the users the owner ignores, from the master
// window's ignore list, and taking one of them back as a contact at once.
#include "options/OptionsPages.h"

#include "model/MasterMessages.h"
#include "options/OptionsIds.h"
#include "session/ClientHelpers.h"
#include "session/ContactList.h"

namespace {

constexpr const char* kRemoveQuestion = "Are you sure you want to remove from Ignore List?";

// The master window's ignore list as it is now (a logon replaces it); null
// before a logon or outside an options window.
CContactList* CurrentIgnoreList(HWND master) {
  return master ? reinterpret_cast<CContactList*>(::SendMessageA(master, WM_MASTER_GET_IGNORE_LIST, 0, 0)) : nullptr;
}

// The listed user's entry, not the owner's own.
CContactItem* FindIgnored(CContactList* list, uint32_t userId) {
  CContactItem* item = list ? list->FindContact(userId) : nullptr;
  return item && item != list->OwnItem() ? item : nullptr;
}

}  // namespace

IMPLEMENT_DYNCREATE(COptionsIgnoreList, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsIgnoreList, COptionsSection)
  ON_BN_CLICKED(IDC_IGN_REMOVE, &COptionsIgnoreList::OnRemove)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_IGN_USERS, &COptionsIgnoreList::OnItemChanged)
END_MESSAGE_MAP()

COptionsIgnoreList::COptionsIgnoreList()
    : COptionsSection(IDD_OPTIONS_IGNORE_LIST), m_columnsInserted(false), m_focusedRow(-1) {}

CString COptionsIgnoreList::GetName() { return "Ignore List"; }
CString COptionsIgnoreList::GetDescription() { return "Customize ignore list"; }

void COptionsIgnoreList::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
  DDX_Control(pDX, IDC_IGN_USERS, m_users);
}

void COptionsIgnoreList::LoadSettings() {
  m_users.DeleteAllItems();
  m_focusedRow = -1;
  m_users.SetExtendedStyle(m_users.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (!m_columnsInserted) {
    m_users.InsertColumn(0, "Nick Name", LVCFMT_LEFT, 100);
    m_users.InsertColumn(1, "Fist", LVCFMT_LEFT, 100);
    m_users.InsertColumn(2, "Last", LVCFMT_LEFT, 100);
    m_columnsInserted = true;
  }
  CContactList* list = CurrentIgnoreList(GetMasterWindow());
  if (!list) return;
  int row = 0;
  for (CContactItem* item : list->Items()) {
    if (item == list->OwnItem()) continue;
    const USER_DETAILS& user = item->details;
    m_users.InsertItem(LVIF_TEXT | LVIF_PARAM, row, user.userName.c_str(), 0, 0, 0, user.userId);
    m_users.SetItemText(row, 1, user.firstName.c_str());
    m_users.SetItemText(row, 2, user.lastName.c_str());
    ++row;
  }
}

void COptionsIgnoreList::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (change->uNewState & LVIS_FOCUSED) {
    m_focusedRow = change->iItem;
    EnableControls({IDC_IGN_REMOVE}, true);
  } else {
    EnableControls({IDC_IGN_REMOVE}, false);
  }
}

void COptionsIgnoreList::OnRemove() {
  const int row = m_users.GetFirstSelectedItem();
  if (row < 0) return;
  const auto userId = static_cast<uint32_t>(m_users.GetItemData(row));
  HWND master = GetMasterWindow();
  // A logon since the rows were filled has replaced the list: the user is
  // looked up in the list of the moment, before asking and after.
  if (FindIgnored(CurrentIgnoreList(master), userId)) {
    if (!ShowConfirmation(m_hWnd, kRemoveQuestion)) return;
    if (FindIgnored(CurrentIgnoreList(master), userId)) {
      ::SendMessageA(master, WM_MASTER_EDIT_CONTACT, CONTACT_UNIGNORE, static_cast<LPARAM>(userId));
      ::SendMessageA(master, WM_MASTER_EDIT_CONTACT, CONTACT_ADD, static_cast<LPARAM>(userId));
      // The user is a contact again: the files are the contact's now, so the
      // ignore list's entry goes without them.
      if (CContactList* list = CurrentIgnoreList(master)) list->RemoveContact(userId, false);
    }
  }
  // The rows show the list of now: after a removal, and when the row named
  // a user that the list no longer holds.
  LoadSettings();
  EnableControls({IDC_IGN_REMOVE}, false);
}
