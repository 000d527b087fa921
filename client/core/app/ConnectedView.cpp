/*
 * Shows the signed-in pane, a contact list above a Call/Hang Up bar, and turns menu commands into
 * messages to the master window. OnInitialUpdate builds both children and then starts the optional
 * call half, so the other methods allow for any of these being absent. A selection travels from
 * the list to the view and on to the bar, which remembers the view as its target; a bar click
 * comes back to the view as a message, and WindowProc offers it to the call half. Commands read
 * the selection afresh when they run.
 */
#include "app/ConnectedView.h"

#include <lmshell/BmpMenu.h>

#include "app/AppMessages.h"
#include "app/ClientServices.h"
#include "app/resource.h"
#include "model/MasterMessages.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"

namespace {

// A function-local static is constructed on first use, so a factory can be set however early the
// setter is called. An empty factory means that the view runs without a call half.
CallHalfFactory& CallHalves() {
  static CallHalfFactory factory;
  return factory;
}

// The index is the stored "Bandwidth" value and also the offset from ID_BANDWIDTH_FIRST, so
// reordering the names would change what saved settings mean.
constexpr const char* kBandwidthNames[] = {"9.6 KBits Wireless", "28.8, 33.6 KBits Dialup", "56.6 KBits Dialup",
                                           "ISDN, Cable, DSL", "T1, LAN"};
constexpr UINT kButtonBarId = 3;

// These accounts can be neither deleted nor ignored; both handlers return before asking the user.
bool IsServiceAccount(uint32_t userId) { return userId == kWelcomeUserId || userId == kSupportUserId; }

}  // namespace

void SetConnectedViewCallHalf(CallHalfFactory factory) { CallHalves() = std::move(factory); }

/////////////////////////////////////////////////////////////////////////////
// CBottonBar

BEGIN_MESSAGE_MAP(CBottonBar, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_CONTACT_SELECTED, &CBottonBar::OnContactSelected)
  ON_BN_CLICKED(IDC_BAR_CALL, &CBottonBar::OnCall)
  ON_BN_CLICKED(IDC_BAR_HANG_UP, &CBottonBar::OnHangUp)
END_MESSAGE_MAP()

CBottonBar::CBottonBar() : m_target(nullptr), m_enabled(false) {}

BOOL CBottonBar::Create(CWnd* parent, UINT id) {
  // There is no background brush, because OnPaint fills the whole client area itself.
  LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW), nullptr);
  // The width starts at 0 and is set by the view's Layout, which keeps the height given here.
  return CWnd::Create(windowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                      CRect(0, 0, 0, kInitialHeight), parent, id);
}

int CBottonBar::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1)
    return -1;
  const CRect size(0, 0, kButtonSize, kButtonSize);
  const struct {
    mfc::CTextAndImageButton* button;
    const char* text;
    UINT id;
  } buttons[] = {{&m_call, "Call", IDC_BAR_CALL}, {&m_hangUp, "Hang Up", IDC_BAR_HANG_UP}};
  for (const auto& b : buttons) {
    // Returning -1 makes the window's creation fail, and so Create reports FALSE to the view.
    if (!b.button->Create(b.text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, size, this, b.id))
      return -1;
    b.button->SetColors(RGB(0, 0, 0), RGB(255, 255, 255));
    b.button->SetBorderColors(RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255));
    b.button->ShowFrame(FALSE);
    b.button->SetImageOffset(10);
    b.button->SetImageAlign(mfc::CTextAndImageButton::imgTop);
    b.button->SetFont(CFont::FromHandle(GetCustomUIData().hFont));
  }
  // EnableButtons does nothing when the state is unchanged. Starting from true forces the first
  // call through, and it then sets the disabled icons and greys both buttons.
  m_enabled = true;
  EnableButtons(false);
  return 0;
}

void CBottonBar::EnableButtons(bool enable) {
  if (enable == m_enabled)
    return;
  m_enabled = enable;
  m_call.SetIcon(static_cast<int>(enable ? IDI_CALL : IDI_CALL_DISABLED));
  m_hangUp.SetIcon(static_cast<int>(enable ? IDI_HANG_UP : IDI_HANG_UP_DISABLED));
  m_call.EnableWindow(enable);
  m_hangUp.EnableWindow(enable);
}

// wParam is the window that will get the button clicks. lParam is a row key: 0 for no selection, a
// caption, or a pointer to a CContactItem. With the first two the target is updated but the
// buttons keep their state.
LRESULT CBottonBar::OnContactSelected(WPARAM wParam, LPARAM lParam) {
  m_target = reinterpret_cast<HWND>(wParam);
  const auto key = static_cast<ULONG_PTR>(lParam);
  if (key != 0 && !CContactRows::IsCaption(key)) {
    const auto* item = reinterpret_cast<const CContactItem*>(key);
    // An unknown status needs its own test, so that a contact whose state has not been reported
    // does not enable the buttons.
    EnableButtons(OnlineState(item->details.status) != 0 && item->details.status != kStatusUnknown);
  }
  return 0;
}

void CBottonBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (!m_call.m_hWnd)
    return;
  // Both buttons sit on the bottom edge, centred at a quarter and three quarters of the width: at
  // 200 pixels the centres are 50 and 150.
  const int top = cy - kButtonSize;
  m_call.SetWindowPos(nullptr, cx / 4 - kButtonSize / 2, top, kButtonSize, kButtonSize,
                      SWP_NOZORDER | SWP_NOACTIVATE);
  m_hangUp.SetWindowPos(nullptr, cx * 3 / 4 - kButtonSize / 2, top, kButtonSize, kButtonSize,
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

// Claims the background as erased. OnPaint covers it all, and an erase before that would flicker.
BOOL CBottonBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CBottonBar::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  mfc::CMemDC dc(&paint, &client);
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  dc.FillSolidRect(client.left, client.top, client.Width(), 1, look.crBtnFace);
  CRect edge(client.left, client.top + 1, client.right, client.bottom);
  dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);
  // The shaded band is one text line high plus 2 pixels: a font height of 13 with no leading gives
  // 15.
  const int band = look.nFontHeight + look.nExternalLeading + 2;
  dc.FillSolidRect(edge.left + 1, edge.top + 1, edge.Width() - 2, band, look.crBtnShadow);
}

void CBottonBar::OnCall() {
  // Until the first WM_CONTACT_SELECTED arrives there is no target, and clicks do nothing.
  if (m_target)
    ::SendMessageA(m_target, WM_BAR_CALL, 1, 0);
}

void CBottonBar::OnHangUp() {
  if (m_target)
    ::SendMessageA(m_target, WM_BAR_HANG_UP, 1, 0);
}

/////////////////////////////////////////////////////////////////////////////
// KZConnectedView

BEGIN_MESSAGE_MAP(KZConnectedView, CCustomUIFormView)
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_COMMAND(ID_SEND_MESSAGE, &KZConnectedView::OnSendMessage)
  ON_COMMAND(ID_SEND_VIDEO_MAIL, &KZConnectedView::OnSendVideoMail)
  ON_COMMAND(ID_EMAIL_CONTACT, &KZConnectedView::OnEmailContact)
  ON_COMMAND(ID_MESSAGE_ARCHIVE, &KZConnectedView::OnMessageArchive)
  ON_COMMAND(ID_USER_PROFILE, &KZConnectedView::OnUserProfile)
  ON_COMMAND(ID_RENAME_CONTACT, &KZConnectedView::OnRenameContact)
  ON_COMMAND(ID_DELETE_CONTACT, &KZConnectedView::OnDeleteContact)
  ON_COMMAND(ID_ADD_TO_IGNORE_LIST, &KZConnectedView::OnAddToIgnoreList)
  ON_COMMAND(ID_SEND_FILE, &KZConnectedView::OnSendFile)
  ON_COMMAND(ID_ADD_FRIEND, &KZConnectedView::OnAddFriend)
  ON_COMMAND(ID_MY_PROFILE, &KZConnectedView::OnMyProfile)
  ON_COMMAND(ID_VIDEO_MESSAGES, &KZConnectedView::OnVideoMessages)
  ON_COMMAND(ID_QUICK_REFERENCE, &KZConnectedView::OnQuickReference)
  ON_COMMAND(ID_SEND_INVITE, &KZConnectedView::OnSendInvite)
  ON_COMMAND_RANGE(ID_STATUS_OFFLINE, ID_STATUS_NA, &KZConnectedView::OnStatus)
  ON_COMMAND(ID_DISCONNECT, &KZConnectedView::OnDisconnect)
  ON_COMMAND(ID_SET_CONNECTION_SPEED, &KZConnectedView::OnSetConnectionSpeed)
  ON_COMMAND_RANGE(ID_BANDWIDTH_FIRST, ID_BANDWIDTH_RANGE_LAST, &KZConnectedView::OnBandwidth)
  ON_UPDATE_COMMAND_UI(ID_SEND_MESSAGE, &KZConnectedView::OnUpdateNeedsContact)
  ON_UPDATE_COMMAND_UI(ID_SEND_VIDEO_MAIL, &KZConnectedView::OnUpdateNeedsContact)
  ON_UPDATE_COMMAND_UI(ID_MESSAGE_ARCHIVE, &KZConnectedView::OnUpdateNeedsContact)
  ON_UPDATE_COMMAND_UI(ID_USER_PROFILE, &KZConnectedView::OnUpdateNeedsContact)
  ON_UPDATE_COMMAND_UI(ID_RENAME_CONTACT, &KZConnectedView::OnUpdateNeedsContact)
  ON_UPDATE_COMMAND_UI(ID_DELETE_CONTACT, &KZConnectedView::OnUpdateNeedsContact)
  ON_UPDATE_COMMAND_UI(ID_ADD_TO_IGNORE_LIST, &KZConnectedView::OnUpdateNeedsContact)
  ON_UPDATE_COMMAND_UI(ID_EMAIL_CONTACT, &KZConnectedView::OnUpdateEmail)
  ON_UPDATE_COMMAND_UI(ID_ADD_FRIEND, &KZConnectedView::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_MY_PROFILE, &KZConnectedView::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_VIDEO_MESSAGES, &KZConnectedView::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI_RANGE(ID_STATUS_OFFLINE, ID_STATUS_NA, &KZConnectedView::OnUpdateStatus)
  ON_UPDATE_COMMAND_UI_RANGE(ID_BANDWIDTH_FIRST, ID_BANDWIDTH_RANGE_LAST, &KZConnectedView::OnUpdateBandwidth)
END_MESSAGE_MAP()

KZConnectedView::KZConnectedView(CContactList* list, HWND master)
    : CCustomUIFormView(IDD_CONNECTED_VIEW),
      m_list(list),
      m_master(master),
      m_pContactListView(nullptr),
      m_pButtonBar(nullptr),
      m_bViewInitialized(FALSE) {}

// Runs from PostNcDestroy, after Windows has destroyed the child windows, so just the C++ objects
// are left to free. Either pointer is null if OnInitialUpdate did not get that far.
KZConnectedView::~KZConnectedView() {
  delete m_pContactListView;
  delete m_pButtonBar;
}

// The view frees itself with its window, so it must be created with new and not deleted by its
// owner.
void KZConnectedView::PostNcDestroy() { delete this; }

void KZConnectedView::OnInitialUpdate() {
  // A repeated initial update must not create the children a second time.
  if (m_bViewInitialized)
    return;
  // Stored in the member before anything can throw, so the destructor frees the object if
  // subclassing fails.
  m_pContactListView = new CContactListView(m_list, m_master);
  if (!m_pContactListView->SubclassDlgItem(IDC_CONTACT_LIST, this))
    AfxThrowMemoryException();
  // The list is attached to a dialog control rather than created as a frame's view, so it is sent
  // its initial update by hand.
  m_pContactListView->SendMessage(WM_INITIALUPDATE);

  PushFontToDescendants(this);
  m_pButtonBar = new CBottonBar;
  if (!m_pButtonBar->Create(this, kButtonBarId))
    AfxThrowMemoryException();
  // WindowProc drops selection changes while the bar does not exist, so any made during the list's
  // initial update are lost to it. This sends the bar the current selection and its target.
  m_pButtonBar->SendMessage(WM_CONTACT_SELECTED, reinterpret_cast<WPARAM>(m_hWnd),
                            static_cast<LPARAM>(m_pContactListView->GetSelectedKey()));
  // Set before the base call and Layout, because Layout returns at once while the flag is false.
  m_bViewInitialized = TRUE;
  CCustomUIFormView::OnInitialUpdate();

  if (CallHalves())
    m_callHalf = CallHalves()();
  // A half that fails to start is stopped but kept, so it still receives later calls, and
  // OnDestroy stops it once more.
  if (m_callHalf && !m_callHalf->Start(*this))
    m_callHalf->Stop();
  Layout();
}

void KZConnectedView::Layout() {
  if (!m_bViewInitialized)
    return;
  CRect client;
  GetClientRect(&client);
  CRect bar;
  m_pButtonBar->GetWindowRect(&bar);
  // The bar keeps its own height and the list takes the rest. In a client area of 300 by 400 with
  // a 60-pixel bar, the bar starts at 340 and the list is 300 by 340. If the area is no taller
  // than the bar, the list gets height 0 instead of a negative one.
  const int barHeight = bar.Height();
  m_pButtonBar->SetWindowPos(nullptr, 0, client.bottom - barHeight, client.Width(), barHeight,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  m_pContactListView->SetWindowPos(nullptr, 0, 0, client.Width(),
                                   client.Height() > barHeight ? client.Height() - barHeight : 0,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL KZConnectedView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handler) {
  // The view's own message map and its base come first; the call half sees just the commands they
  // leave unhandled.
  if (CCustomUIFormView::OnCmdMsg(id, code, extra, handler))
    return TRUE;
  return m_callHalf && m_callHalf->OnCmdMsg(id, code, extra, handler);
}

// Messages answered in the switch reach neither the call half nor MFC's message map.
LRESULT KZConnectedView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CONTACT_SELECTED:
    // The row key passes through unchanged, but wParam becomes this view's handle, so the bar
    // sends its clicks here and not to the list.
    if (m_pButtonBar && m_pButtonBar->m_hWnd)
      m_pButtonBar->SendMessage(WM_CONTACT_SELECTED, reinterpret_cast<WPARAM>(m_hWnd), lParam);
    return 0;
  case WM_CONTACT_OPEN: {
    const auto userId = static_cast<uint32_t>(lParam);
    // The id is looked up again because the contact may have left the list since the message was
    // sent; an unknown id opens nothing.
    if (m_list && m_list->FindContact(userId))
      OpenWindow(CHILD_MESSAGE, static_cast<LPARAM>(userId));
    return 0;
  }
  case WM_VIEW_FIND_PEOPLE:
    OpenWindow(CHILD_DIRECTORY, 0);
    return 0;
  default:
    break;
  }
  LRESULT result = 0;
  // Messages below WM_USER, the system's own, bypass the call half. When it returns false, the
  // message goes on to the normal handling.
  if (m_callHalf && message >= WM_USER && m_callHalf->OnMessage(message, wParam, lParam, result))
    return result;
  return CCustomUIFormView::WindowProc(message, wParam, lParam);
}

void KZConnectedView::OnDestroy() {
  // The call half is stopped and released while the view's window and children still exist, as
  // they no longer do by the time the destructor runs.
  if (m_callHalf) {
    m_callHalf->Stop();
    m_callHalf.reset();
  }
  CCustomUIFormView::OnDestroy();
}

void KZConnectedView::OnSetFocus(CWnd* old) {
  // The view has no use for the focus itself, so keyboard input goes to the contact list as soon
  // as there is one.
  if (m_pContactListView && m_pContactListView->m_hWnd)
    m_pContactListView->SetFocus();
  else
    CCustomUIFormView::OnSetFocus(old);
}

// The list and the bar together cover the client area after Layout, so erasing beneath them would
// just add flicker.
BOOL KZConnectedView::OnEraseBkgnd(CDC*) { return TRUE; }

HBRUSH KZConnectedView::OnCtlColor(CDC* dc, CWnd* window, UINT type) {
  HBRUSH brush = CCustomUIFormView::OnCtlColor(dc, window, type);
  if (type == CTLCOLOR_STATIC)
    dc->SetTextColor(kStaticText);
  return brush;
}

void KZConnectedView::OnMainWindowSized() {
  if (m_callHalf)
    m_callHalf->OnMainWindowSized();
}

void KZConnectedView::OnMainWindowMoved() {
  if (m_callHalf)
    m_callHalf->OnMainWindowMoved();
}

CCustomUIFrameWnd* KZConnectedView::GetCallFrame() const { return m_callHalf ? m_callHalf->GetCallFrame() : nullptr; }

// Returns null for no selection, for a caption row and for the user's own entry, so commands act
// on other people only. The list owns the item: a handler that shows a box first should copy what
// it needs and not hold on to the pointer.
CContactItem* KZConnectedView::GetSelectedContact() const {
  if (!m_pContactListView || !m_pContactListView->m_hWnd || !m_list)
    return nullptr;
  const ULONG_PTR key = m_pContactListView->GetSelectedKey();
  if (key == 0 || CContactRows::IsCaption(key))
    return nullptr;
  auto* item = reinterpret_cast<CContactItem*>(key);
  return item == m_list->OwnItem() ? nullptr : item;
}

// SendMessage returns after the master has handled the request, which lets callers pass pointers
// to locals in lParam.
LRESULT KZConnectedView::OpenWindow(int kind, LPARAM lParam) const {
  return ::SendMessageA(m_master, WM_MASTER_OPEN_WINDOW, static_cast<WPARAM>(kind), lParam);
}

/////////////////////////////////////////////////////////////////////////////
// Commands

void KZConnectedView::OnSendMessage() {
  if (CContactItem* item = GetSelectedContact())
    OpenWindow(CHILD_MESSAGE, static_cast<LPARAM>(item->details.userId));
}

void KZConnectedView::OnSendVideoMail() {
  const CContactItem* item = GetSelectedContact();
  // With no contact selected the mail is addressed to kWelcomeUserId. The struct is on the stack,
  // so a receiver that needs it after the call must copy it.
  VMAIL_SEND_MODE mode = {VMAIL_MODE_NEW, item ? item->details.userId : kWelcomeUserId, nullptr};
  OpenWindow(CHILD_VMAIL_SEND, reinterpret_cast<LPARAM>(&mode));
}

void KZConnectedView::OnEmailContact() {
  const CContactItem* item = GetSelectedContact();
  // The address comes from the contact's details, so the link is opened as LINK_FROM_TEXT, unlike
  // the site's pages, which go as LINK_FROM_SERVER.
  if (item && !item->details.email.empty())
    OpenExternalLink("mailto:" + item->details.email, LINK_FROM_TEXT, m_hWnd);
}

void KZConnectedView::OnMessageArchive() {
  if (CContactItem* item = GetSelectedContact())
    OpenWindow(CHILD_HISTORY, static_cast<LPARAM>(item->details.userId));
}

void KZConnectedView::OnUserProfile() {
  // Passes a pointer into the list's own item, not a copy, so it is good only while that contact
  // stays in the list.
  if (CContactItem* item = GetSelectedContact())
    OpenWindow(CHILD_USER_PROFILE, reinterpret_cast<LPARAM>(&item->details));
}

void KZConnectedView::OnRenameContact() {
  if (GetSelectedContact() && m_pContactListView)
    m_pContactListView->BeginRename();
}

void KZConnectedView::OnDeleteContact() {
  CContactItem* item = GetSelectedContact();
  if (!item || IsServiceAccount(item->details.userId))
    return;
  // The id is copied before the confirmation box, whose message loop can let the list change and
  // the item vanish.
  const uint32_t userId = item->details.userId;
  if (ShowConfirmationId(m_hWnd, IDS_ASK_DELETE_CONTACT))
    ::SendMessageA(m_master, WM_MASTER_EDIT_CONTACT, CONTACT_REMOVE, static_cast<LPARAM>(userId));
}

void KZConnectedView::OnAddToIgnoreList() {
  CContactItem* item = GetSelectedContact();
  if (!item || IsServiceAccount(item->details.userId))
    return;
  // Copied before the box for the same reason as in OnDeleteContact. After a yes the master is
  // told to ignore the contact, then to remove it, and finally the local ignore list gets the id,
  // if the master returns one.
  const uint32_t userId = item->details.userId;
  if (!ShowConfirmationId(m_hWnd, IDS_ASK_IGNORE))
    return;
  ::SendMessageA(m_master, WM_MASTER_EDIT_CONTACT, CONTACT_IGNORE, static_cast<LPARAM>(userId));
  ::SendMessageA(m_master, WM_MASTER_EDIT_CONTACT, CONTACT_REMOVE, static_cast<LPARAM>(userId));
  if (auto* ignored = reinterpret_cast<CContactList*>(::SendMessageA(m_master, WM_MASTER_GET_IGNORE_LIST, 0, 0)))
    ignored->AddContact(userId, 0);
}

void KZConnectedView::OnSendFile() { ::SendMessageA(m_master, WM_MASTER_SEND_FILE, 0, 0); }
void KZConnectedView::OnAddFriend() { OpenWindow(CHILD_DIRECTORY, 0); }
void KZConnectedView::OnMyProfile() { OpenWindow(CHILD_MY_PROFILE, 0); }
void KZConnectedView::OnVideoMessages() { OpenWindow(CHILD_VMAIL, 0); }
void KZConnectedView::OnQuickReference() { OpenWindow(CHILD_QUICK_REF, 0); }

void KZConnectedView::OnSendInvite() { OpenExternalLink(GetWebSitePage("invite.aspx"), LINK_FROM_SERVER, m_hWnd); }

void KZConnectedView::OnStatus(UINT id) {
  // Any id of the mapped range other than online and NA is sent as offline.
  const int status = id == ID_STATUS_ONLINE ? STATUS_ONLINE : id == ID_STATUS_NA ? STATUS_NA : STATUS_OFFLINE;
  ::SendMessageA(m_master, WM_MASTER_SET_STATUS, 1, status);
}

void KZConnectedView::OnDisconnect() { ::SendMessageA(m_master, WM_MASTER_DISCONNECT, 0, 0); }

void KZConnectedView::OnSetConnectionSpeed() { ShowBandwidthMenu(); }

void KZConnectedView::OnBandwidth(UINT id) {
  // The message map covers ids up to ID_BANDWIDTH_RANGE_LAST, but those past the last class have
  // no name or value, so they are ignored here and greyed in OnUpdateBandwidth.
  if (id > ID_BANDWIDTH_LAST_CLASS)
    return;
  // Stores the offset from the first id, so ID_BANDWIDTH_FIRST + 3 saves 3, "ISDN, Cable, DSL".
  // The master is notified after the write, so that it reads the new value.
  GetAppProfile().WriteInt("VideoOptions", "Bandwidth", static_cast<int>(id - ID_BANDWIDTH_FIRST));
  ::SendMessageA(m_master, WM_SETTINGS_CHANGED, 0, 0);
}

void KZConnectedView::ShowBandwidthMenu() {
  HMENU popup = ::CreatePopupMenu();
  // A missing setting counts as 1, "28.8, 33.6 KBits Dialup"; OnUpdateBandwidth uses the same
  // default, and the two must agree. A stored value outside 0 to 4 leaves all items unchecked.
  const int current = GetAppProfile().GetInt("VideoOptions", "Bandwidth", 1);
  for (int i = 0; i < 5; ++i) {
    const UINT flags = MF_STRING | (i == current ? MF_CHECKED : MF_UNCHECKED);
    ::AppendMenuA(popup, flags, ID_BANDWIDTH_FIRST + static_cast<UINT>(i), kBandwidthNames[i]);
  }
  HBITMAP banner = ::LoadBitmapA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDB_MENU_BANNER), RT_BITMAP),
                                 MAKEINTRESOURCEA(IDB_MENU_BANNER));
  POINT cursor;
  ::GetCursorPos(&cursor);
  // The owner receives the chosen command, which MFC then routes to OnBandwidth. The main window
  // is preferred, then the parent frame, then this view.
  CWnd* owner = AfxGetMainWnd();
  if (!owner)
    owner = GetParentFrame();
  mfc::CBmpMenu menu(15, FALSE, banner, TRUE);
  menu.Attach(popup);
  menu.TrackPopupMenu(0, cursor.x, cursor.y, owner ? owner : this);
  // Detached first, so that the menu handle is destroyed once, by the call below, and not again
  // with the wrapper object.
  menu.Detach();
  ::DestroyMenu(popup);
  if (banner)
    ::DeleteObject(banner);
}

// Uses the same test as the handlers, which still check for themselves, since a command can arrive
// without its menu item having been updated.
void KZConnectedView::OnUpdateNeedsContact(CCmdUI* ui) { ui->Enable(GetSelectedContact() != nullptr); }

void KZConnectedView::OnUpdateEmail(CCmdUI* ui) {
  const CContactItem* item = GetSelectedContact();
  ui->Enable(item && !item->details.email.empty());
}

void KZConnectedView::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

void KZConnectedView::OnUpdateStatus(CCmdUI* ui) {
  // The user's own status is known once the server has confirmed one.
  const uint32_t own = m_list ? m_list->OwnItem()->details.status : kStatusUnknown;
  // A missing list counts as an unknown status and greys the commands too.
  ui->Enable(own != kStatusUnknown);
}

void KZConnectedView::OnUpdateBandwidth(CCmdUI* ui) {
  if (ui->m_nID > ID_BANDWIDTH_LAST_CLASS) {
    ui->Enable(FALSE);
    return;
  }
  const int current = GetAppProfile().GetInt("VideoOptions", "Bandwidth", 1);
  ui->Enable(TRUE);
  // Compares offsets from the first id with the stored value, so at most one item carries the
  // check mark.
  ui->SetCheck(static_cast<int>(ui->m_nID - ID_BANDWIDTH_FIRST) == current);
}
