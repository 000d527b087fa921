/*
 * Lets the user choose whom to call, either an item of the contact list or an e-mail address, and
 * leaves the chosen id in m_chosen. Session broadcasts reach the relay window, which sends them on
 * to the dialog's message map, where the handlers update the list, the buttons or the running
 * search. The list stores just user ids; names and status are asked of the master whenever an item
 * is drawn, compared or judged. Selection and e-mail text push each other out, so OnOK can take a
 * nonzero m_chosen as the contact and otherwise start a search in a nested modal dialog.
 */
#include "call/CallDlg.h"

#include <lmshell/CustomUI.h>

#include <algorithm>
#include <iterator>

#include "call/CallDlgRules.h"
#include "call/CallWindowsRes.h"
#include "model/MasterMessages.h"
#include "session/ClientHelpers.h"
#include "session/ContactList.h"
#include "ui/CustomUIFrame.h"

namespace {

// The order matters: OnDrawItem indexes the loaded icons with the online state shifted right by 3,
// so a state of 0 takes the first entry and a state of 8 the second.
constexpr UINT kStatusIconIds[] = {IDI_STATUS_OFFLINE, IDI_STATUS_ONLINE, IDI_STATUS_NA, IDI_STATUS_CONFERENCING,
                                   IDI_STATUS_TRANSLATING};
constexpr int kIconLeft = 2;
// 16 pixels of icon and a gap of 2, so names start 20 pixels from the left edge of the row.
constexpr int kNameLeft = kIconLeft + 18;

// Button looks: the main action and the two side actions.
constexpr COLORREF kPlaceText = RGB(255, 255, 255);
constexpr COLORREF kPlaceFace = RGB(85, 42, 127);
constexpr COLORREF kPlaceLight = RGB(126, 88, 159);
constexpr COLORREF kPlaceDark = RGB(20, 10, 33);
constexpr COLORREF kSideText = RGB(0, 0, 0);
constexpr COLORREF kSideFace = RGB(207, 207, 255);
constexpr COLORREF kSideLight = RGB(255, 255, 255);
constexpr COLORREF kSideDark = RGB(158, 158, 207);
constexpr COLORREF kSameAsSide = 0xFF000000;  // top as left, bottom as right

constexpr char kCloseCaption[] = "Close";

}  // namespace

// ---------------------------------------------------------------------------
// CCallDlg

BEGIN_MESSAGE_MAP(CCallDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_CALL_CONTACTS, OnContactSelected)
  ON_EN_CHANGE(IDC_CALL_EMAIL, OnEmailChanged)
  ON_BN_CLICKED(IDC_CALL_ADD_FRIEND, OnAddFriend)
  ON_BN_CLICKED(IDC_CALL_MESSAGE, OnMessage)
  ON_MESSAGE(WM_CALLDLG_SEND_SEARCH, OnSendSearch)
  ON_MESSAGE(WM_SESSION_SEARCH_REPLY, OnSearchReply)
  ON_MESSAGE(WM_SESSION_STATE, OnSessionState)
  ON_MESSAGE(WM_SESSION_CONTACT_STATUS, OnContactStatus)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, OnUserDetails)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, OnContactsChanged)
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_WM_COMPAREITEM()
END_MESSAGE_MAP()

CCallDlg::CCallDlg(CWnd* parent, HWND master, uint32_t ownUserId, uint32_t preselected)
    : CDialog(IDD_CALL, parent), m_master(master), m_ownUserId(ownUserId), m_preselected(preselected) {}

// The relay has to exist before the dialog does, because OnInitDialog sends it the dialog's
// window. Results other than IDOK, such as the -1 of a dialog that could not be created, are
// returned as IDCANCEL.
INT_PTR CCallDlg::DoModal() {
  m_relay = reinterpret_cast<HWND>(::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_CALL_RELAY, 0));
  if (!m_relay) return IDCANCEL;
  const INT_PTR result = CDialog::DoModal();
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_relay), 0);
  // The master may have closed the relay while the dialog ran, hence the test. The relay object
  // deletes itself, so the dialog keeps a window handle and no pointer to it.
  if (::IsWindow(m_relay)) ::SendMessageA(m_relay, WM_CLOSE, 0, 0);
  m_relay = nullptr;
  return result == IDOK ? IDOK : IDCANCEL;
}

BOOL CCallDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SendMessageA(m_relay, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(m_hWnd));
  // The controls are attached before the colors, the icons and the list are set up, since each
  // later step works through these members.
  m_contacts.SubclassDlgItem(IDC_CALL_CONTACTS, this);
  m_email.SubclassDlgItem(IDC_CALL_EMAIL, this);
  m_placeCall.SubclassDlgItem(IDOK, this);
  m_addFriend.SubclassDlgItem(IDC_CALL_ADD_FRIEND, this);
  m_message.SubclassDlgItem(IDC_CALL_MESSAGE, this);
  PushFontToDescendants(this);

  m_placeCall.SetColors(kPlaceText, kPlaceFace);
  m_placeCall.SetBorderColors(kPlaceLight, kPlaceDark, kSameAsSide, kSameAsSide);
  for (mfc::CTextAndImageButton* button : {&m_addFriend, &m_message}) {
    button->SetColors(kSideText, kSideFace);
    button->SetBorderColors(kSideLight, kSideDark, kSameAsSide, kSameAsSide);
    button->ShowFrame(TRUE);
  }
  for (size_t i = 0; i < std::size(kStatusIconIds); ++i) m_statusIcons[i] = mfc::LoadIcon16x16(kStatusIconIds[i], TRUE);

  FillContacts();
  // An id of 0 means no preselection, and an id that is not in the list selects nothing.
  const int preselected = m_preselected ? FindItem(m_preselected) : -1;
  if (preselected >= 0) m_contacts.SetCurSel(preselected);
  // Runs without a preselection too, so that the buttons start in the state that fits an empty
  // choice.
  AfterSelectionChange();
  GotoDlgCtrl(&m_contacts);
  // FALSE keeps the dialog manager from moving the focus away from the list, where it was just
  // put.
  return FALSE;
}

// The context is the dialog that FillContacts passed as lParam. The contact pointer is left alone:
// the id is enough to ask for it again.
void CCallDlg::AddContactCallback(uint32_t userId, uint32_t, CContactItem*, intptr_t context) {
  reinterpret_cast<CCallDlg*>(context)->AddItem(userId);
}

// Emptying the list also drops the selection, so callers run AfterSelectionChange afterwards to
// bring m_chosen and the buttons in line.
void CCallDlg::FillContacts() {
  m_contacts.ResetContent();
  ::SendMessageA(m_master, WM_MASTER_ENUM_CONTACTS, reinterpret_cast<WPARAM>(&AddContactCallback),
                 reinterpret_cast<LPARAM>(this));
}

const CContactItem* CCallDlg::FindContact(uint32_t userId) const {
  return FindMasterContact(m_master, userId);
}

// Finds the item by the user id kept as its data. The result is -1 for a user who is not listed,
// and it holds just until the next insertion or deletion.
int CCallDlg::FindItem(uint32_t userId) const {
  for (int i = 0; i < m_contacts.GetCount(); ++i) {
    if (static_cast<uint32_t>(m_contacts.GetItemData(i)) == userId) return i;
  }
  return -1;
}

// Does not look for duplicates. The callers see to that: FillContacts empties the list first,
// Resort deletes the old item, and OnContactsChanged adds when FindItem found nothing.
void CCallDlg::AddItem(uint32_t userId) {
  // Without strings, the item's value is its data; the list sorts by it.
  m_contacts.AddString(reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(userId)));
}

// A sorted list compares an item when it is inserted, not when its name or status changes, so the
// item is taken out and put in again. A user who is not listed is ignored.
void CCallDlg::Resort(uint32_t userId) {
  const int index = FindItem(userId);
  if (index < 0) return;
  const bool selected = m_contacts.GetCurSel() == index;
  m_contacts.DeleteString(static_cast<UINT>(index));
  AddItem(userId);
  // Deleting the selected item cleared the selection. It is restored by id, because the item may
  // have moved, for example from index 3 to index 1 when its user came online.
  if (selected) m_contacts.SetCurSel(FindItem(userId));
  m_contacts.Invalidate();
  AfterSelectionChange();
}

// Emptying the edit raises EN_CHANGE and so enters OnEmailChanged, which finds no text and leaves
// the selection alone. The two handlers therefore do not chase each other.
void CCallDlg::AfterSelectionChange() {
  if (m_contacts.GetCurSel() >= 0 && m_email.GetWindowTextLength() > 0) m_email.SetWindowText("");
  UpdateButtons();
}

// Also refreshes m_chosen from the list, with 0 for no selection. While disconnected no contact is
// looked up, and CallDlgButtons then disables both buttons.
void CCallDlg::UpdateButtons() {
  const int selected = m_contacts.GetCurSel();
  m_chosen = selected >= 0 ? static_cast<uint32_t>(m_contacts.GetItemData(selected)) : 0;
  const CContactItem* contact = selected >= 0 && IsConnected() ? FindContact(m_chosen) : nullptr;
  const CALL_DLG_BUTTONS buttons = CallDlgButtons(IsConnected(), selected >= 0, contact ? &contact->details : nullptr,
                                                  m_email.GetWindowTextLength() == 0);
  m_placeCall.EnableWindow(buttons.placeCall);
  m_message.EnableWindow(buttons.message);
}

void CCallDlg::OnContactSelected() { AfterSelectionChange(); }

// Typing an address drops the selection. SetCurSel sends no CBN_SELCHANGE, so the buttons are
// updated here directly.
void CCallDlg::OnEmailChanged() {
  if (m_email.GetWindowTextLength() > 0 && m_contacts.GetCurSel() >= 0) m_contacts.SetCurSel(-1);
  UpdateButtons();
}

void CCallDlg::OnOK() {
  if (!IsConnected()) {
    ::MessageBeep(MB_OK);
    return;
  }
  // Takes m_chosen from the current selection once more, as the choice between a direct call and a
  // search hangs on it.
  UpdateButtons();
  if (m_chosen) {
    EndDialog(IDOK);
    return;
  }
  CCallSearchDlg search(this);
  m_search = &search;
  // Posted, not sent: the message is handled by the modal loop of the Search dialog, when that
  // window exists and can be ended or show an answer. Sent from here, it would run before there is
  // a window.
  PostMessage(WM_CALLDLG_SEND_SEARCH);
  const INT_PTR result = search.DoModal();
  m_search = nullptr;
  // IDOK means that OnSearchReply has stored the found user in m_chosen. After a cancel or a
  // failed search this dialog stays open for another try.
  if (result == IDOK) EndDialog(IDOK);
}

void CCallDlg::OnAddFriend() {
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_DIRECTORY, 0);
  // IDCANCEL although the window was opened: the caller must not place a call.
  EndDialog(IDCANCEL);
}

// The button is enabled just for a selected item whose contact is known, online or not, so
// m_chosen names that contact here.
void CCallDlg::OnMessage() {
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, static_cast<LPARAM>(m_chosen));
  EndDialog(IDCANCEL);
}

LRESULT CCallDlg::OnSendSearch(WPARAM, LPARAM) {
  CString email;
  m_email.GetWindowText(email);
  bool queued = false;
  if (email.IsEmpty()) {
    ::MessageBeep(MB_OK);
  } else {
    // Each request gets a new tag, so a late reply to an earlier search no longer matches. The
    // second search, for example, carries 0x30002.
    ++m_searchCounter;
    MSG_USER_DETAILS_RECORD request{};
    request.type = MSG_USER_DETAILS;
    // Points into the local string, which lives until after SendMessage has returned.
    request.email = const_cast<char*>(email.GetString());
    request.tag = CallSearchTag(m_searchCounter);
    queued = ::SendMessageA(m_master, WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&request), 0) != 0;
  }
  // Without a queued request no reply will come, so the Search dialog is closed instead of being
  // left waiting.
  if (!queued && m_search && m_search->m_hWnd) m_search->EndDialog(IDCANCEL);
  return 0;
}

LRESULT CCallDlg::OnSearchReply(WPARAM wParam, LPARAM lParam) {
  const auto* details = reinterpret_cast<const USER_DETAILS*>(wParam);
  const auto* reply = reinterpret_cast<const MSG_USER_DETAILS_RECORD*>(lParam);
  // Only the running search's latest request counts.
  if (!details || !reply || !m_search || !m_search->m_hWnd) return 0;
  const CallSearchResult result =
      ClassifySearchReply(reply->tag, m_searchCounter, reply->replyCode, details->userId, details->status, m_ownUserId);
  switch (result) {
    case CallSearchResult::Ignored:
      break;
    case CallSearchResult::Online:
      // The found user need not be in the contact list; the id is taken from the reply.
      m_chosen = details->userId;
      m_search->EndDialog(IDOK);
      break;
    default:
      // The Search dialog stays open with the answer until the user closes it.
      m_search->ShowResult(CallSearchResultText(result));
      break;
  }
  return 0;
}

LRESULT CCallDlg::OnSessionState(WPARAM, LPARAM lParam) {
  const int state = static_cast<int>(lParam);
  // IsConnected still tells the previous state here, so m_connection must be stored after this
  // test. Going from 0 to another state refills the list; coming back to 0 just updates the
  // buttons.
  if (IsConnected() && state != 0) FillContacts();
  m_connection = state;
  AfterSelectionChange();
  return 0;
}

LRESULT CCallDlg::OnContactStatus(WPARAM, LPARAM lParam) {
  Resort(static_cast<uint32_t>(lParam));
  return 0;
}

LRESULT CCallDlg::OnUserDetails(WPARAM wParam, LPARAM) {
  if (const auto* details = reinterpret_cast<const USER_DETAILS*>(wParam)) Resort(details->userId);
  return 0;
}

LRESULT CCallDlg::OnContactsChanged(WPARAM, LPARAM lParam) {
  // Whether the user is a contact now is asked of the master: the broadcast
  // says 1 for the ignore-list actions too.
  const auto userId = static_cast<uint32_t>(lParam);
  const int index = FindItem(userId);
  // The user's own id counts as no contact, so this handler does not add it.
  const bool contact = userId != m_ownUserId && FindContact(userId) != nullptr;
  if (contact && index < 0) {
    AddItem(userId);
  } else if (!contact && index >= 0) {
    // The deleted item may have been the selected one, so the choice and the buttons are worked
    // out again. An addition selects nothing and needs no such step.
    m_contacts.DeleteString(static_cast<UINT>(index));
    AfterSelectionChange();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The contact list

void CCallDlg::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
  if (id != IDC_CALL_CONTACTS) {
    CDialog::OnMeasureItem(id, item);
    return;
  }
  const int textHeight = GetCustomUIData().nFontHeight;
  // The 16 pixel icon or the text, whichever is taller, plus 4: a font height of 13 gives 20, and
  // one of 18 gives 22.
  const UINT height = textHeight < 16 ? 20 : static_cast<UINT>(textHeight + 4);
  item->itemHeight = std::max(item->itemHeight, height);
}

void CCallDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (id != IDC_CALL_CONTACTS) {
    CDialog::OnDrawItem(id, item);
    return;
  }
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect rect(item->rcItem);
  dc->FillSolidRect(&rect, selected ? look.crHighlight : look.crWindow);
  // An item id of -1 stands for an empty combo box, where the background is all there is to draw.
  if (item->itemID == static_cast<UINT>(-1)) return;
  const CContactItem* contact = FindContact(static_cast<uint32_t>(item->itemData));
  // A listed user whom the master does not know at the moment shows as an empty row.
  if (!contact) return;
  // The shifted state indexes m_statusIcons. A state beyond the five icons, or an icon that did
  // not load, leaves the name without an icon.
  const uint32_t state = OnlineState(contact->details.status) >> 3;
  if (state < std::size(m_statusIcons) && m_statusIcons[state])
    ::DrawIconEx(item->hDC, rect.left + kIconLeft, rect.top + (rect.Height() - 16) / 2, m_statusIcons[state], 16, 16, 0,
                 nullptr, DI_NORMAL);
  CRect text = rect;
  text.left += kNameLeft;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(selected ? look.crHighlightText : look.crWindowText);
  HGDIOBJ oldFont = ::SelectObject(item->hDC, look.hFont);
  const std::string& name = contact->details.displayName;
  ::DrawTextA(item->hDC, name.c_str(), static_cast<int>(name.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(item->hDC, oldFont);
  // The device context belongs to the control, so its font, color and mode are put back as they
  // were.
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}

// Called while AddString looks for the place of a new item. The item data are user ids, so both
// contacts are looked up for each comparison.
int CCallDlg::OnCompareItem(int id, LPCOMPAREITEMSTRUCT item) {
  if (id != IDC_CALL_CONTACTS) return CDialog::OnCompareItem(id, item);
  // The master's items are valid during the call only: copy what is compared.
  const CContactItem* first = FindContact(static_cast<uint32_t>(item->itemData1));
  const USER_DETAILS a = first ? first->details : USER_DETAILS();
  const CContactItem* second = FindContact(static_cast<uint32_t>(item->itemData2));
  const USER_DETAILS b = second ? second->details : USER_DETAILS();
  const int order = CompareCallContacts(first ? &a : nullptr, second ? &b : nullptr);
  // WM_COMPAREITEM expects -1, 0 or 1, while CompareCallContacts promises just the sign.
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// CCallSearchDlg

CCallSearchDlg::CCallSearchDlg(CWnd* parent) : CDialog(IDD_CALL_SEARCH, parent) {}

// The button keeps the id IDCANCEL under its new caption, so Close ends the search as a cancel and
// returns to the Place a Call dialog.
void CCallSearchDlg::ShowResult(const char* text) {
  SetDlgItemText(IDC_CALL_SEARCH_TEXT, text);
  SetDlgItemText(IDCANCEL, kCloseCaption);
}

// ---------------------------------------------------------------------------
// CCallDlgChildWnd

CCallDlgChildWnd::CCallDlgChildWnd(HWND master) : m_master(master) {}

// The window owns the object after this, so the caller must not delete the returned pointer. The
// window is created without WS_VISIBLE and with no size.
CCallDlgChildWnd* CCallDlgChildWnd::Open(HWND master) {
  auto* relay = new CCallDlgChildWnd(master);
  LPCTSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW));
  // A window that cannot be created deletes its object.
  if (!relay->CreateEx(0, windowClass, "Place a Call relay", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return nullptr;
  return relay;
}

// Passes broadcasts on with SendMessage, so pointers in their parameters are still valid when the
// dialog reads them. Before the dialog has announced itself, and after its window is gone, they
// are answered with 0.
LRESULT CCallDlgChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Used here as a private message: CCallDlg::OnInitDialog sends it with its own window.
    case WM_INITDIALOG:
      m_dialog = reinterpret_cast<HWND>(lParam);
      return TRUE;
    case WM_SESSION_STATE:
    case WM_SESSION_USER_DETAILS:
    case WM_SESSION_CONTACT_STATUS:
    case WM_SESSION_CONTACTS_CHANGED:
    case WM_SESSION_SEARCH_REPLY:
      return m_dialog && ::IsWindow(m_dialog) ? ::SendMessageA(m_dialog, message, wParam, lParam) : 0;
    case WM_DESTROY:
      // Gone also when the master closes it: it leaves the registry either way.
      ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The last call in the life of the window; nothing may use the object afterwards.
void CCallDlgChildWnd::PostNcDestroy() { delete this; }
