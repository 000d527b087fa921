/*
 * Runs user searches through the master window and shows the answers in a list. CUserListFrame
 * holds what both windows share: the list, the buttons, the actions on the selected user and the
 * handling of session messages. CDirectoryFrame asks CCriteriaDlg for its search terms, while
 * CWhitePagesFrame takes a letter from CWhitePagesBar and pages through the results. A request
 * gets its tag from m_search and goes out by SendRecord; OnSearchReply then adds rows until the
 * reply that ends the request reaches the frame's own EndRequest. A row is tied to its record in
 * m_search only by the user id in its item data.
 */
#include "directory/DirectoryWindows.h"

#include <vector>

#include <lmshell/CustomUI.h>

#include "directory/DirectoryIds.h"
#include "session/ClientHelpers.h"

namespace {

constexpr COLORREF kButtonText = RGB(0, 0, 0);
constexpr COLORREF kButtonFace = RGB(207, 207, 255);
constexpr COLORREF kButtonBorderDark = RGB(158, 158, 207);
constexpr COLORREF kSelectedLetter = RGB(126, 88, 159);
constexpr COLORREF kOtherLetter = RGB(85, 42, 127);
constexpr int kExtraMinHeight = 150;

// The list's columns: caption and width.
struct COLUMN {
  const char* caption;
  int width;
};
// The order must match the texts array in FillRow, which writes column i from its entry i.
constexpr COLUMN kColumns[] = {{"Nickname", 80}, {"Firstname", 80}, {"Lastname", 80}, {"City", 80},
                               {"State", 80},    {"Country", 80},   {"EMail", 100}};

// The status icons by image index (dir::StatusImage).
constexpr UINT kStatusIcons[] = {21015, 21014, 21005, 21007, 21009, 21077};

// While this is empty, OnNewSearch runs the dialog with DoModal; otherwise the runner gets the
// filled dialog, and its return value is read like DoModal's, with IDOK meaning search.
CriteriaRunner g_criteriaRunner;

void DefaultBeep() { ::MessageBeep(0xFFFFFFFF); }

bool AddBarButton(mfc::CButtonBar& bar, UINT id, const char* caption) {
  return bar.AddButton(id, caption, TRUE, TRUE, kButtonText, kButtonFace, RGB(255, 255, 255), kButtonBorderDark,
                       CLR_DEFAULT, CLR_DEFAULT) != FALSE;
}

// A bar that is missing or not visible counts as 0. IsWindowVisible also looks at the parents, so
// a bar in a hidden frame counts as 0 too.
int BarHeight(CWnd& bar) {
  if (!bar.m_hWnd || !bar.IsWindowVisible()) return 0;
  CRect rect;
  bar.GetWindowRect(&rect);
  return rect.Height();
}

}  // namespace

void SetCriteriaRunner(CriteriaRunner runner) { g_criteriaRunner = std::move(runner); }

// --- the search dialog ---------------------------------------------------------

namespace {

// The dialog's edits in the order of dir::CRITERIA, with their limits.
struct CRITERION_EDIT {
  int id;
  // A limit of 0 means that OnInitDialog leaves the edit's default limit alone.
  int limit;
};
constexpr CRITERION_EDIT kCriteriaEdits[] = {
    {IDC_CRIT_USER_NAME, 30}, {IDC_CRIT_FIRST_NAME, 50}, {IDC_CRIT_LAST_NAME, 0}, {IDC_CRIT_EMAIL, 50},
    {IDC_CRIT_CITY, 0},       {IDC_CRIT_STATE, 0},       {IDC_CRIT_COUNTRY, 0},
};

}  // namespace

BEGIN_MESSAGE_MAP(CCriteriaDlg, CDialog)
  ON_EN_CHANGE(IDC_CRIT_USER_NAME, &CCriteriaDlg::UpdateFindButtons)
  ON_EN_CHANGE(IDC_CRIT_FIRST_NAME, &CCriteriaDlg::UpdateFindButtons)
  ON_EN_CHANGE(IDC_CRIT_LAST_NAME, &CCriteriaDlg::UpdateFindButtons)
  ON_EN_CHANGE(IDC_CRIT_EMAIL, &CCriteriaDlg::UpdateFindButtons)
  ON_EN_CHANGE(IDC_CRIT_CITY, &CCriteriaDlg::UpdateFindButtons)
  ON_EN_CHANGE(IDC_CRIT_STATE, &CCriteriaDlg::UpdateFindButtons)
  ON_EN_CHANGE(IDC_CRIT_COUNTRY, &CCriteriaDlg::UpdateFindButtons)
  ON_BN_CLICKED(IDC_CRIT_ONLINE_ONLY, &CCriteriaDlg::UpdateFindButtons)
  ON_BN_CLICKED(IDC_CRIT_CLEAR_ALL, &CCriteriaDlg::OnClearAll)
  ON_BN_CLICKED(IDC_CRIT_WHITE_PAGES, &CCriteriaDlg::OnWhitePages)
END_MESSAGE_MAP()

CCriteriaDlg::CCriteriaDlg(HWND master, CWnd* parent) : CDialog(IDD_CRITERIA, parent), m_master(master) {}

// Serves both directions with one loop. When filling the controls, DDX_Text writes the stored text
// out and the copy back changes nothing; when reading, DDX_Text replaces the text and the copy
// back stores it. Entry i of m_criteria belongs to the edit in kCriteriaEdits[i], so the two
// orders must stay the same.
void CCriteriaDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (size_t i = 0; i < m_criteria.size(); ++i) {
    CString text = m_criteria[i].c_str();
    DDX_Text(dx, kCriteriaEdits[i].id, text);
    m_criteria[i] = static_cast<const char*>(text);
  }
  DDX_Check(dx, IDC_CRIT_ONLINE_ONLY, m_onlineOnly);
}

BOOL CCriteriaDlg::OnInitDialog() {
  // The base call runs DoDataExchange to fill the controls, which is how the criteria of the
  // previous search reappear in a new dialog.
  CDialog::OnInitDialog();
  for (size_t i = 0; i < m_criteria.size(); ++i) {
    m_edits[i].SubclassDlgItem(kCriteriaEdits[i].id, this);
    if (kCriteriaEdits[i].limit) m_edits[i].SetLimitText(static_cast<UINT>(kCriteriaEdits[i].limit));
  }
  // The bitmap is loaded once and kept in m_onlineBitmap, since the static control only refers to
  // the handle it is given.
  if (!m_onlineBitmap.GetSafeHandle())
    m_onlineBitmap.Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_ONLINE_ONLY)));
  if (m_onlineBitmap.GetSafeHandle())
    SendDlgItemMessage(IDC_CRIT_ONLINE_BITMAP, STM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(static_cast<HBITMAP>(m_onlineBitmap)));
  CheckDlgButton(IDC_CRIT_ONLINE_ONLY, m_onlineOnly ? BST_CHECKED : BST_UNCHECKED);
  UpdateFindButtons();
  return TRUE;
}

void CCriteriaDlg::UpdateFindButtons() {
  // Filling the controls changes them one by one: read them only afterwards.
  if (m_filling) return;
  UpdateData(TRUE);
  // Only the text criteria decide whether Find and Clear All are enabled. Ticking "online only"
  // also leads here, but by itself it does not make a search possible.
  const bool any = dir::TrimAndCheckCriteria(m_criteria);
  GetDlgItem(IDOK)->EnableWindow(any);
  GetDlgItem(IDC_CRIT_CLEAR_ALL)->EnableWindow(any);
}

void CCriteriaDlg::OnClearAll() {
  // The members are emptied first and then written to the controls. The closing UpdateFindButtons
  // reads the now empty edits back and so disables both buttons.
  for (std::string& text : m_criteria) text.clear();
  m_onlineOnly = 0;
  m_filling = true;
  UpdateData(FALSE);
  m_filling = false;
  UpdateFindButtons();
}

void CCriteriaDlg::OnWhitePages() {
  ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_WHITE_PAGES, 0);
  // IDCANCEL makes the waiting OnNewSearch post WM_CLOSE to its frame, so the White Pages window
  // takes the directory window's place.
  EndDialog(IDCANCEL);
}

// --- the shared list frame -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CUserListFrame, CCustomUIFrameWnd)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_GETMINMAXINFO()
  ON_WM_CONTEXTMENU()
  ON_COMMAND(ID_SEND_MESSAGE_TO_USER, &CUserListFrame::OnSendMessage)
  ON_COMMAND(ID_VIEW_USER_PROFILE, &CUserListFrame::OnViewProfile)
  ON_COMMAND(ID_ADD_USER_CONTACT, &CUserListFrame::OnAddContact)
  ON_NOTIFY(NM_DBLCLK, IDC_USER_LIST, &CUserListFrame::OnListDoubleClick)
  ON_NOTIFY(LVN_KEYDOWN, IDC_USER_LIST, &CUserListFrame::OnListKeyDown)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_USER_LIST, &CUserListFrame::OnListItemChanged)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &CUserListFrame::OnUserDetails)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, &CUserListFrame::OnContactsChanged)
  ON_MESSAGE(WM_SESSION_STATE, &CUserListFrame::OnSessionState)
  ON_MESSAGE(WM_SESSION_SEARCH_REPLY, &CUserListFrame::OnSearchReply)
END_MESSAGE_MAP()

CUserListFrame::CUserListFrame(HWND master, uint32_t ownUserId, uint32_t tagBase, const char* section)
    : m_master(master), m_ownUserId(ownUserId), m_section(section), m_search(tagBase) {
  // These base-class settings are made before the window exists. The section name serves the
  // window placement here and the column settings in CreateParts and OnDestroy.
  m_bWithHeaderBar = FALSE;
  m_bRememberPlacement = TRUE;
  m_strPlacementSection = section;
  m_bOwnStatusText = TRUE;
  m_bTabNavigation = TRUE;
  m_bEscCloses = TRUE;
}

BOOL CUserListFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  // The base call comes first because it may set the styles and class that are changed here.
  // COLOR_BTNFACE + 1 is the Win32 form for a system colour used as a class brush.
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_DIRECTORY));
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), icon);
  return TRUE;
}

// Builds the parts shared by both frames; the two button arguments are the frame's own commands,
// placed before the three user actions. A false result makes the caller's OnCreate return -1,
// which cancels the window.
bool CUserListFrame::CreateParts(UINT firstId, const char* first, UINT secondId, const char* second) {
  m_buttons.SetCustomUIData(&GetCustomUIData());
  if (!m_buttons.Create(this, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) return false;
  static const UINT indicators[] = {ID_SEPARATOR};
  if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 1)) return false;
  // A frame's hook for further bars. Its result is not seen here, so CWhitePagesFrame::OnCreate
  // checks the letter bar's handle itself.
  AddBarsAboveList();
  if (!m_list.CreateEx(WS_EX_STATICEDGE,
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                       CRect(0, 0, 0, 0), this, IDC_USER_LIST))
    return false;
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (!m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 0)) return false;
  // A status icon the program lacks shows as nothing.
  const std::vector<BYTE> clear(16 * 16 / 8, 0xFF), black(16 * 16 / 8, 0x00);
  // One bit per pixel gives 16 * 16 / 8 = 32 bytes for each mask. AND bits of 1 with XOR bits of 0
  // leave the background unchanged, so the icon is fully transparent.
  HICON blank = ::CreateIcon(AfxGetInstanceHandle(), 16, 16, 1, 1, clear.data(), black.data());
  for (UINT id : kStatusIcons) {
    HICON icon = mfc::LoadIcon16x16(id, TRUE);
    // An image must be added for each id, even a missing one, because dir::StatusImage returns
    // positions in this list. If the first icon were skipped, 21005 would move from index 2 to 1
    // and users would show the wrong status.
    m_images.Add(icon ? icon : blank);
  }
  // The image list keeps its own copy of the picture, so the blank icon can go at once.
  if (blank) ::DestroyIcon(blank);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    m_list.InsertColumn(i, kColumns[i].caption, LVCFMT_LEFT, kColumns[i].width);
  // The saved settings are read after the columns are inserted with their default widths, as there
  // must be columns to apply them to.
  m_list.GetProfile(m_section, "Columns");
  if (!AddBarButton(m_buttons, firstId, first) || !AddBarButton(m_buttons, secondId, second) ||
      !AddBarButton(m_buttons, ID_SEND_MESSAGE_TO_USER, "Message") ||
      !AddBarButton(m_buttons, ID_VIEW_USER_PROFILE, "User Profile") ||
      !AddBarButton(m_buttons, ID_ADD_USER_CONTACT, "Add Contact"))
    return false;
  // The font is passed on once the bars and the list exist, so that it reaches all of them before
  // the layout is computed.
  PushFontToDescendants(this);
  RecalcLayout();
  UpdateButtons();
  return true;
}

void CUserListFrame::OnDestroy() {
  // A parent gets WM_DESTROY before its children are destroyed, so the list can still be read
  // here. It has no handle if creation failed before the list was made.
  if (m_list.m_hWnd) m_list.WriteProfile(m_section, "Columns");
  ::SendMessageA(m_master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

void CUserListFrame::OnSize(UINT type, int cx, int cy) {
  CCustomUIFrameWnd::OnSize(type, cx, cy);
  // The bars take their space first and the list, named by its id, gets the rest. A minimized
  // window has no useful client area to divide.
  if (type != SIZE_MINIMIZED && m_list.m_hWnd) RepositionBars(0, 0xFFFF, IDC_USER_LIST);
}

void CUserListFrame::OnSetFocus(CWnd*) {
  if (m_list.m_hWnd) m_list.SetFocus();
}

void CUserListFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CCustomUIFrameWnd::OnGetMinMaxInfo(info);
  // Without a handle there is no window to measure, so the base class's limits stand.
  if (!m_hWnd) return;
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  const int nonClient = window.Height() - client.Height();
  // The larger of the base minimum and the non-client height is the start, and the visible bars
  // and room for the list are added. With a base minimum of 27, a non-client height of 46, a
  // status bar of 20, buttons of 30 and no extra bar, the result is 46 + 20 + 30 + 0 + 150 = 246.
  info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, nonClient) + BarHeight(m_status) +
                           BarHeight(m_buttons) + ExtraBarHeight() + kExtraMinHeight;
}

// Rows and stored users are dropped together; a row left behind would carry an id that m_search no
// longer finds.
void CUserListFrame::ClearResults() {
  if (m_list.m_hWnd) m_list.DeleteAllItems();
  m_search.Clear();
}

void CUserListFrame::AppendRow(const USER_DETAILS& user) {
  const int row = m_list.InsertItem(m_list.GetItemCount(), "");
  if (row < 0) return;
  // The id is stored before the row is filled, because FindRow and the user actions identify a row
  // by it and not by its position.
  m_list.SetItemData(row, user.userId);
  FillRow(row, user);
}

void CUserListFrame::FillRow(int row, const USER_DETAILS& user) {
  // FindRow returns -1 for a user without a row, and OnUserDetails passes that on unchecked, so
  // the test is needed here.
  if (row < 0) return;
  m_list.SetItem(row, 0, LVIF_IMAGE, nullptr, dir::StatusImage(user.status), 0, 0, 0);
  const std::string* texts[] = {&user.userName, &user.firstName, &user.lastName, &user.city,
                                &user.state,    &user.country,   &user.email};
  for (int column = 0; column < static_cast<int>(std::size(texts)); ++column)
    m_list.SetItemText(row, column, texts[column]->c_str());
}

int CUserListFrame::FindRow(uint32_t userId) const {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (static_cast<uint32_t>(m_list.GetItemData(row)) == userId) return row;
  }
  return -1;
}

const USER_DETAILS* CUserListFrame::SelectedUser() const {
  const int row = const_cast<mfc::CFlatListCtrl&>(m_list).GetFirstSelectedItem();
  if (row < 0) return nullptr;
  return m_search.Find(static_cast<uint32_t>(m_list.GetItemData(row)));
}

bool CUserListFrame::IsContact(uint32_t userId) const {
  return FindMasterContact(m_master, userId) != nullptr;
}

bool CUserListFrame::SendRecord(const RECORD_HEADER& record) {
  // SendMessage returns only after the master has handled the record, so the record and the texts
  // it points at need to live just until this call ends. A result of 0 is taken as failure.
  return ::SendMessageA(m_master, WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&record), 0) != 0;
}

// Enables the three user actions for the selected row: no message to oneself, and no adding of
// someone who is already a contact. The directory passes true for allowed even when offline; there
// ActionUser stops the command instead.
void CUserListFrame::UpdateActionButtons(bool allowed) {
  const int row = m_list.m_hWnd ? m_list.GetFirstSelectedItem() : -1;
  const bool selected = allowed && row >= 0;
  const uint32_t userId = selected ? static_cast<uint32_t>(m_list.GetItemData(row)) : 0;
  m_buttons.SetButtonEnable(ID_SEND_MESSAGE_TO_USER, selected && userId != m_ownUserId);
  m_buttons.SetButtonEnable(ID_VIEW_USER_PROFILE, selected);
  m_buttons.SetButtonEnable(ID_ADD_USER_CONTACT, selected && !IsContact(userId));
}

// Common gate of the three commands: returns null when offline or with nothing selected. The
// pointer leads into the results kept by m_search, so it must not be used after ClearResults.
const USER_DETAILS* CUserListFrame::ActionUser() {
  if (!IsConnected()) return nullptr;
  const int row = m_list.GetFirstSelectedItem();
  if (row < 0) return nullptr;
  m_list.EnsureVisible(row, FALSE);
  return m_search.Find(static_cast<uint32_t>(m_list.GetItemData(row)));
}

void CUserListFrame::OnSendMessage() {
  const USER_DETAILS* user = ActionUser();
  if (user && user->userId != m_ownUserId) ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_MESSAGE, user->userId);
}

void CUserListFrame::OnViewProfile() {
  // Unlike the other two actions, this one passes the address of the stored details and not the
  // user id. The address has to hold only during the synchronous SendMessage.
  if (const USER_DETAILS* user = ActionUser())
    ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, CHILD_USER_PROFILE, reinterpret_cast<LPARAM>(user));
}

void CUserListFrame::OnAddContact() {
  if (const USER_DETAILS* user = ActionUser()) ::SendMessageA(m_master, WM_MASTER_EDIT_CONTACT, CONTACT_ADD, user->userId);
}

void CUserListFrame::OnListDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  OnSendMessage();
}

void CUserListFrame::OnListKeyDown(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_RETURN) OnSendMessage();
}

void CUserListFrame::OnListItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  // Selection is part of an item's state, so the buttons need a new look only then; text or image
  // changes made by FillRow are ignored.
  if (reinterpret_cast<NMLISTVIEW*>(header)->uChanged & LVIF_STATE) UpdateButtons();
}

void CUserListFrame::OnContextMenu(CWnd* window, CPoint point) {
  if (!window || window->m_hWnd != m_list.m_hWnd) {
    CCustomUIFrameWnd::OnContextMenu(window, point);
    return;
  }
  const int row = m_list.GetFirstSelectedItem();
  // Windows sends (-1, -1) when the menu is opened by keyboard. The menu then appears at the
  // middle of the selected row, or of the list if no row is selected. With the default widths a
  // row is 580 wide, so an unscrolled row from y 34 to 50 gives the client point (290, 42), which
  // is then turned into screen coordinates.
  if (point.x == -1 && point.y == -1) {
    CRect box;
    if (row >= 0) {
      m_list.EnsureVisible(row, FALSE);
      m_list.GetItemRect(row, &box, LVIR_BOUNDS);
    } else {
      m_list.GetClientRect(&box);
    }
    point = box.CenterPoint();
    m_list.ClientToScreen(&point);
  }
  CMenu menu;
  if (!menu.LoadMenu(IDR_USER_LIST_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // The same rules as in UpdateActionButtons, but with the connection required in both kinds of
  // window.
  const bool selected = row >= 0 && IsConnected();
  const uint32_t userId = row >= 0 ? static_cast<uint32_t>(m_list.GetItemData(row)) : 0;
  auto enable = [&](UINT id, bool on) { popup->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  enable(ID_SEND_MESSAGE_TO_USER, selected && userId != m_ownUserId);
  enable(ID_VIEW_USER_PROFILE, selected);
  enable(ID_ADD_USER_CONTACT, selected && !IsContact(userId));
  ::SetMenuDefaultItem(popup->m_hMenu, ID_SEND_MESSAGE_TO_USER, FALSE);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

LRESULT CUserListFrame::OnUserDetails(WPARAM wParam, LPARAM code) {
  const auto* user = reinterpret_cast<const USER_DETAILS*>(wParam);
  // Find is dereferenced without a check, which relies on Refresh returning true only for a user
  // that m_search holds.
  if (user && m_search.Refresh(*user, static_cast<uint8_t>(code))) FillRow(FindRow(user->userId), *m_search.Find(user->userId));
  UpdateButtons();
  return 0;
}

LRESULT CUserListFrame::OnContactsChanged(WPARAM, LPARAM) {
  // Adding or removing a contact changes whether "Add Contact" applies to the selected user.
  UpdateButtons();
  return 1;
}

LRESULT CUserListFrame::OnSearchReply(WPARAM wParam, LPARAM lParam) {
  const auto* user = reinterpret_cast<const USER_DETAILS*>(wParam);
  const auto* record = reinterpret_cast<const MSG_USER_DETAILS_RECORD*>(lParam);
  if (!user || !record) return 0;
  // m_search judges the reply by its tag. The two outcomes are independent: one reply can add a
  // row, end the request, do both or do neither.
  const dir::CUserSearch::OUTCOME outcome = m_search.OnReply(record->tag, *user, record->replyCode);
  if (outcome.added) AppendRow(*user);
  if (outcome.ends) EndRequest(outcome.code);
  return 0;
}

LRESULT CUserListFrame::OnSessionState(WPARAM status, LPARAM state) {
  m_ownStatus = static_cast<uint32_t>(status);
  m_connection = static_cast<int>(state);
  // No further reply is awaited once the connection is gone, so a running request is ended with
  // -1. The directory treats this as a stopped search and the White Pages as a last page. Both
  // ways of ending update the buttons, hence the else.
  if (!IsConnected() && m_search.IsRunning())
    EndRequest(-1);
  else
    UpdateButtons();
  return 0;
}

// --- the directory ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDirectoryFrame, CUserListFrame)
  ON_WM_CREATE()
  ON_COMMAND(ID_NEW_SEARCH, &CDirectoryFrame::OnNewSearch)
  ON_COMMAND(ID_STOP_SEARCH, &CDirectoryFrame::OnStop)
END_MESSAGE_MAP()

CDirectoryFrame::CDirectoryFrame(HWND master, HWND mainWindow, uint32_t ownUserId)
    : CUserListFrame(master, ownUserId, dir::kDirectoryTagBase, "Directory"), m_mainWindow(mainWindow) {}

int CDirectoryFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CUserListFrame::OnCreate(cs) == -1) return -1;
  if (!CreateParts(ID_NEW_SEARCH, "New Search", ID_STOP_SEARCH, "Stop")) return -1;
  // The command is posted so that the modal dialog opens after creation has finished; run
  // directly, it would hold up WM_CREATE, and the maker could not return the handle.
  PostMessage(WM_COMMAND, ID_NEW_SEARCH);
  return 0;
}

void CDirectoryFrame::OnNewSearch() {
  if (!IsConnected()) {
    DefaultBeep();
    // A window that is still hidden has no results to show and would stay open unseen, so it is
    // closed. A visible one keeps its earlier results.
    if (!IsWindowVisible()) PostMessage(WM_CLOSE);
    return;
  }
  if (IsWindowVisible()) ShowWindow(SW_HIDE);
  CCriteriaDlg dialog(m_master, CWnd::FromHandle(m_mainWindow));
  // The dialog works on copies, so cancelling leaves the stored criteria as they were, and after
  // OK they become the starting values of the next search.
  dialog.m_criteria = m_criteria;
  dialog.m_onlineOnly = m_onlineOnly;
  const INT_PTR answer = g_criteriaRunner ? g_criteriaRunner(dialog) : dialog.DoModal();
  if (answer == IDOK) {
    m_criteria = dialog.m_criteria;
    m_onlineOnly = dialog.m_onlineOnly;
    bool queued = false;
    // The connection is tested again because the dialog runs its own message loop, during which
    // the session can end.
    if (IsConnected()) {
      ClearResults();
      MSG_USER_DETAILS_RECORD request{};
      request.type = MSG_USER_DETAILS;
      request.tag = m_search.NewRequest();
      request.status = m_onlineOnly ? 1 : 0;
      // The text fields point straight into m_criteria and not into the dialog, and the strings
      // stay unchanged while SendRecord runs.
      request.userName = const_cast<char*>(m_criteria[dir::USER_NAME].c_str());
      request.firstName = const_cast<char*>(m_criteria[dir::FIRST_NAME].c_str());
      request.lastName = const_cast<char*>(m_criteria[dir::LAST_NAME].c_str());
      request.email = const_cast<char*>(m_criteria[dir::EMAIL].c_str());
      request.city = const_cast<char*>(m_criteria[dir::CITY].c_str());
      request.state = const_cast<char*>(m_criteria[dir::STATE].c_str());
      request.country = const_cast<char*>(m_criteria[dir::COUNTRY].c_str());
      queued = SendRecord(request);
    }
    if (queued) {
      // The frame is hidden while the dialog is open and appears only once a request has been
      // accepted.
      ShowWindow(SW_SHOW);
      SetForegroundWindow();
      UpdateWindow();
      m_search.SetRunning(true);
      UpdateButtons();
      LoadStatusText(IDS_SEARCHING);
      return;
    }
    DefaultBeep();
  }
  // Reached after a cancelled dialog as well as after a request that could not be sent; the hidden
  // frame is closed in both cases.
  PostMessage(WM_CLOSE);
}

void CDirectoryFrame::OnStop() { EndSearch(dir::SEARCH_STOPPED); }

void CDirectoryFrame::EndSearch(dir::SEARCH_END end) {
  // The first end counts. A final reply or a lost connection after Stop neither replaces the
  // status text nor flashes the frame.
  if (!m_search.IsRunning()) return;
  m_search.SetRunning(false);
  SetStatusText(dir::SearchEndText(end, m_search.Count()).c_str());
  if (end != dir::SEARCH_STOPPED) FlashFrame(TRUE);
  UpdateButtons();
}

void CDirectoryFrame::EndRequest(int code) {
  // Turns the final code into a kind of end: -1 from OnSessionState means stopped,
  // dir::REPLY_LIMIT means that the limit was met, and other codes from 0 up mean completed.
  if (code < 0)
    EndSearch(dir::SEARCH_STOPPED);
  else
    EndSearch(code == dir::REPLY_LIMIT ? dir::SEARCH_LIMIT : dir::SEARCH_COMPLETED);
}

void CDirectoryFrame::UpdateButtons() {
  const bool searching = m_search.IsRunning();
  // New Search and Stop replace each other, so a second search cannot be started from the bar
  // while one is running.
  m_buttons.SetButtonVisible(ID_NEW_SEARCH, !searching);
  m_buttons.SetButtonVisible(ID_STOP_SEARCH, searching);
  UpdateActionButtons(true);
}

// --- the letter bar ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWhitePagesBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CWhitePagesBar::CWhitePagesBar() = default;

BOOL CWhitePagesBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CControlBar::PreCreateWindow(cs)) return FALSE;
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  return TRUE;
}

BOOL CWhitePagesBar::Create(CWnd* parent) {
  m_dwStyle = CBRS_TOP;
  if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), parent, IDW_LETTER_BAR))
    return FALSE;
  CClientDC dc(this);
  // Fills m_letters right away, so that hit tests have rectangles before the first paint.
  Layout(&dc);
  return TRUE;
}

int CWhitePagesBar::LineHeight() const {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  return look.nFontHeight + look.nExternalLeading;
}

// The width 32767 asks for the full width of the frame. The height is one line for the caption,
// one for the letters and 10 pixels of spacing: with a line height of 13 it is 36.
CSize CWhitePagesBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, 2 * LineHeight() + 10); }

void CWhitePagesBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Computes the clickable rectangle of each letter on the second line. With a line height of 13 and
// an "A" 8 pixels wide, the text spans x 14 to 22 and the widened rectangle 12 to 24; the next
// letter's text starts at 29, its rectangle at 27, which leaves a gap of 3.
void CWhitePagesBar::Layout(CDC* dc) {
  const int h = LineHeight();
  CFont* old = dc->SelectObject(CFont::FromHandle(GetCustomUIData().hFont));
  int x = 14;
  for (int i = 0; i < 26; ++i) {
    const char letter[2] = {static_cast<char>('A' + i), '\0'};
    const CSize size = dc->GetTextExtent(letter, 1);
    CRect rect(x, h + 6, x + size.cx, h + 6 + size.cy);
    rect.InflateRect(2, 0);
    m_letters[i] = rect;
    x = rect.right + 5;
  }
  dc->SelectObject(old);
}

void CWhitePagesBar::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  mfc::CMemDC dc(&paint, &client);
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  const int h = LineHeight();
  // The rectangles are computed again at each paint, so they follow a changed font.
  Layout(&dc);
  dc.FillSolidRect(&client, look.crBtnFace);
  dc.FillSolidRect(0, 0, client.Width(), 1, look.crBtnShadow);
  dc.FillSolidRect(0, 1, client.Width(), 1, look.crBtnHighlight);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(CFont::FromHandle(look.hFontBold));
  dc.SetTextColor(look.crBtnText);
  dc.TextOut(12, 2, "Alphabetical Index");
  for (int i = 0; i < 26; ++i) {
    const char letter[2] = {static_cast<char>('A' + i), '\0'};
    const bool selected = i == m_selected;
    // Letters that can be chosen are underlined like links, while the current one is plain and in
    // its own colour.
    dc.SelectObject(CFont::FromHandle(selected ? look.hFont : look.hFontUnderline));
    dc.SetTextColor(selected ? kSelectedLetter : kOtherLetter);
    CRect rect = m_letters[i];
    // Takes back the 2 pixels that Layout added on each side, so the letter is drawn where it was
    // measured.
    rect.DeflateRect(2, 0);
    dc.DrawText(letter, 1, &rect, DT_SINGLELINE | DT_NOPREFIX);
  }
  dc.SelectObject(old);
  dc.Draw3dRect(8, h + 4, m_letters[25].right - 14 + 8, h + 4, look.crBtnHighlight, look.crBtnShadow);
  if (::GetFocus() == m_hWnd) {
    dc.SetTextColor(look.crBtnText);
    dc.SetBkColor(RGB(255, 255, 255));
    // The focus rectangle marks m_focused, the letter the arrow keys have reached, which can
    // differ from the chosen one in m_selected.
    dc.DrawFocusRect(&m_letters[m_focused]);
  }
}

// OnPaint fills the whole client area itself, so erasing first would only cause flicker.
BOOL CWhitePagesBar::OnEraseBkgnd(CDC*) { return TRUE; }

int CWhitePagesBar::HitLetter(CPoint point) const {
  for (int i = 0; i < 26; ++i) {
    if (m_letters[i].PtInRect(point)) return i;
  }
  return -1;
}

BOOL CWhitePagesBar::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  // WM_SETCURSOR carries no position, so the cursor is asked for it. The chosen letter keeps the
  // normal cursor.
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const int letter = HitLetter(cursor);
  if (letter >= 0 && letter != m_selected && GetCustomUIData().hCursor) {
    ::SetCursor(GetCustomUIData().hCursor);
    return TRUE;
  }
  return CControlBar::OnSetCursor(window, hitTest, message);
}

void CWhitePagesBar::OnSetFocus(CWnd* old) {
  CControlBar::OnSetFocus(old);
  Invalidate();
}

void CWhitePagesBar::OnKillFocus(CWnd* next) {
  CControlBar::OnKillFocus(next);
  Invalidate();
}

// Without this answer, dialog-style keyboard navigation would use the arrow keys to change the
// focus, and OnKeyDown would not get them.
UINT CWhitePagesBar::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CWhitePagesBar::Choose(int index) {
  // The selection is set before the parent is told, because paging later asks GetSelectedLetter
  // for it. Index 2 is sent as 'C', and OnChildRefresh starts that letter at its first page.
  m_selected = index;
  GetParent()->SendMessage(WM_CHILD_REFRESH, static_cast<WPARAM>('A' + index));
}

void CWhitePagesBar::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      // Arrow keys only move the focus, and it stops at 0 and 25 without wrapping round. No
      // request is sent until Enter or Space.
      m_focused = std::max(m_focused - 1, 0);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      m_focused = std::min(m_focused + 1, 25);
      break;
    case VK_RETURN:
    case VK_SPACE:
      // By keyboard the current letter is not requested again, whereas a mouse click on it loads
      // its first page anew.
      if (m_focused != m_selected) Choose(m_focused);
      break;
    default:
      break;
  }
  Invalidate();
  CControlBar::OnKeyDown(key, repeat, flags);
}

void CWhitePagesBar::OnLButtonDown(UINT flags, CPoint point) {
  const int letter = HitLetter(point);
  if (letter >= 0) {
    m_focused = letter;
    Invalidate();
    Choose(letter);
  }
  CControlBar::OnLButtonDown(flags, point);
}

// With CS_DBLCLKS the second of two quick clicks arrives as this message, so it is passed on as an
// ordinary click.
void CWhitePagesBar::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

// --- the White Pages ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWhitePagesFrame, CUserListFrame)
  ON_WM_CREATE()
  ON_COMMAND(ID_PREVIOUS_PAGE, &CWhitePagesFrame::OnPrevious)
  ON_COMMAND(ID_NEXT_PAGE, &CWhitePagesFrame::OnNext)
  ON_MESSAGE(WM_CHILD_REFRESH, &CWhitePagesFrame::OnChildRefresh)
END_MESSAGE_MAP()

CWhitePagesFrame::CWhitePagesFrame(HWND master, uint32_t ownUserId)
    : CUserListFrame(master, ownUserId, dir::kWhitePagesTagBase, "WhitePages") {}

void CWhitePagesFrame::AddBarsAboveList() { m_letterBar.Create(this); }

int CWhitePagesFrame::ExtraBarHeight() const { return BarHeight(const_cast<CWhitePagesBar&>(m_letterBar)); }

int CWhitePagesFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CUserListFrame::OnCreate(cs) == -1) return -1;
  if (!CreateParts(ID_PREVIOUS_PAGE, "Previous", ID_NEXT_PAGE, "Next") || !m_letterBar.m_hWnd) return -1;
  // Posted, so the first page is requested after creation is complete. The bar stays disabled
  // until UpdateButtons finds the window connected and idle.
  PostMessage(WM_CHILD_REFRESH, static_cast<WPARAM>(m_letterBar.GetSelectedLetter()));
  m_letterBar.EnableWindow(FALSE);
  return 0;
}

bool CWhitePagesFrame::RequestPage(char letter, uint32_t firstIndex) {
  if (!IsConnected()) {
    DefaultBeep();
    return false;
  }
  // The old rows go before the new tag is taken, so the list holds one page at a time.
  ClearResults();
  // A local buffer is enough for both text fields, because SendRecord returns before it goes out
  // of scope.
  const char text[2] = {letter, '\0'};
  MSG_USER_LIST_RECORD request{};
  request.type = MSG_USER_LIST;
  request.tag = m_search.NewRequest();
  request.userName = const_cast<char*>(text);
  request.list = const_cast<char*>(text);
  request.startId = firstIndex;
  request.maxCount = dir::kPageSize;
  m_firstIndex = firstIndex;
  if (!SendRecord(request)) {
    DefaultBeep();
    UpdateButtons();
    return false;
  }
  m_search.SetRunning(true);
  UpdateButtons();
  LoadStatusText(IDS_RETRIEVING);
  return true;
}

LRESULT CWhitePagesFrame::OnChildRefresh(WPARAM letter, LPARAM) {
  // Both the first posted request and a choice in the letter bar arrive here; a value outside 'A'
  // to 'Z' is ignored.
  if (letter >= 'A' && letter <= 'Z') RequestPage(static_cast<char>(letter), 0);
  return 0;
}

void CWhitePagesFrame::OnPrevious() {
  // Goes back by one page but stops at 0: from an index of dir::kPageSize or less the first page
  // is requested. The state is tested again because a command can arrive although its button is
  // disabled.
  if (IsConnected() && !m_search.IsRunning() && m_firstIndex > 0)
    RequestPage(m_letterBar.GetSelectedLetter(), m_firstIndex > dir::kPageSize ? m_firstIndex - dir::kPageSize : 0);
}

void CWhitePagesFrame::OnNext() {
  if (IsConnected() && !m_search.IsRunning() && !m_lastPage)
    RequestPage(m_letterBar.GetSelectedLetter(), m_firstIndex + dir::kPageSize);
}

void CWhitePagesFrame::EndPage(bool lastPage) {
  // Ignores an end that comes when no request is running, so m_lastPage keeps describing the page
  // on display.
  if (!m_search.IsRunning()) return;
  m_search.SetRunning(false);
  m_lastPage = lastPage ? 1 : 0;
  SetStatusText("");
  FlashFrame(TRUE);
  UpdateButtons();
}

// A full page (code 2) may have a next one; every other end is the last.
void CWhitePagesFrame::EndRequest(int code) { EndPage(code != dir::REPLY_LIMIT); }

void CWhitePagesFrame::UpdateButtons() {
  // Paging and the letter bar wait until the running request has ended, so two pages are not
  // requested at once. The user actions need only the connection and work while rows still arrive.
  const bool idle = IsConnected() && !m_search.IsRunning();
  m_buttons.SetButtonEnable(ID_PREVIOUS_PAGE, idle && m_firstIndex > 0);
  m_buttons.SetButtonEnable(ID_NEXT_PAGE, idle && !m_lastPage);
  if (m_letterBar.m_hWnd) m_letterBar.EnableWindow(idle);
  UpdateActionButtons(IsConnected());
}

// --- makers -------------------------------------------------------------------------------------------

HWND CreateDirectoryWindow(const CHILD_WINDOW_REQUEST& request) {
  // The pointer is not kept: an MFC frame deletes itself once its window is destroyed. Without a
  // master object the criteria dialog gets no parent window.
  auto* frame = new CDirectoryFrame(request.masterWindow, request.master ? request.master->GetMainWindow() : nullptr,
                                    request.ownUserId);
  if (!frame->LoadFrame(IDR_DIRECTORY, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}

HWND CreateWhitePagesWindow(const CHILD_WINDOW_REQUEST& request) {
  auto* frame = new CWhitePagesFrame(request.masterWindow, request.ownUserId);
  if (!frame->LoadFrame(IDR_WHITE_PAGES, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  return frame->m_hWnd;
}
