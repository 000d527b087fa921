/*
 * Runs the options window: a tree of pages beside an area that shows the selected one. Creating
 * the frame creates COptionsView, whose first update prepares the icons and sends WM_INITDIALOG
 * back to the frame; the frame then creates a page for each row of kPages and selects one. Each
 * tree item carries its page's pointer, so walking the tree is how the frame finds, validates,
 * saves and notifies pages. A page reads its settings when first selected, and pages not yet
 * loaded are left out of validating and saving. OK and Apply validate before anything is written,
 * then tell the master window.
 */
#include "options/OptionsFrame.h"

#include <lmshell/CustomUI.h>

#include <cstring>

#include "model/MasterMessages.h"
#include "options/OptionsIds.h"
#include "options/OptionsPages.h"
#include "session/ClientHelpers.h"

namespace {

// The pages in the order of their creation, of the tree and of the image
// list; a page's parent is the row of the page it is inserted under.
struct OPTIONS_PAGE {
  // Must support dynamic creation and derive from COptionsSection: AddSection calls CreateObject
  // and casts the result without a check.
  CRuntimeClass* pageClass;
  int parentRow;  // -1: at the root
  UINT iconId;
};

// A parent must stand above its children, because OnInitDialog looks it up among the pages already
// created. Sounds and Alert Windows name row 5, which is Notifications when counting from
// Connection as 0. A row inserted above a parent shifts it, so the parentRow numbers that point to
// it must be raised too.
const OPTIONS_PAGE kPages[] = {
    {RUNTIME_CLASS(COptionsConnectionSection), -1, IDI_OPTIONS_CONNECTION},
    {RUNTIME_CLASS(COptionsFirewallSection), 0, IDI_OPTIONS_FIREWALL},
    {RUNTIME_CLASS(COptionsReplicatedSection), 0, IDI_OPTIONS_REPLICATED},
    {RUNTIME_CLASS(COptionsContactListSection), -1, IDI_OPTIONS_CONTACT_LIST},
    {RUNTIME_CLASS(COptionsStatusSection), -1, IDI_OPTIONS_STATUS},
    {RUNTIME_CLASS(COptionsNotifySection), -1, IDI_OPTIONS_NOTIFY},
    {RUNTIME_CLASS(COptionsSoundSection), 5, IDI_OPTIONS_SOUNDS},
    {RUNTIME_CLASS(COptionsAlertSection), 5, IDI_OPTIONS_ALERTS},
    {RUNTIME_CLASS(COptionsVideoSection), -1, IDI_OPTIONS_VIDEO},
    {RUNTIME_CLASS(COptionsDevicesSection), -1, IDI_OPTIONS_DEVICES},
    {RUNTIME_CLASS(COptionsConferenceSection), -1, IDI_OPTIONS_CONFERENCE},
    {RUNTIME_CLASS(COptionsFileTransfer), -1, IDI_OPTIONS_FILE_TRANSFER},
    {RUNTIME_CLASS(COptionsIgnoreList), -1, IDI_OPTIONS_IGNORE_LIST},
};
constexpr int kPageCount = static_cast<int>(sizeof kPages / sizeof kPages[0]);

// One launcher for the whole process, shared by all options frames.
TuningWizardLauncher g_wizardLauncher = nullptr;

// A page's icon at 16 x 16; a missing icon leaves a clear image, so that the
// following pages keep their indexes.
void AddPageIcon(CImageList& images, UINT iconId) {
  HICON icon = mfc::LoadIconA(iconId, FALSE, 16, 16, AfxGetResourceHandle());
  if (!icon) {
    BYTE clearMask[16 * 16 / 8];
    BYTE noColour[16 * 16 / 8] = {};
    // One bit per pixel, so 16 x 16 takes 32 bytes. Mask bits of 1 with colour bits of 0 leave the
    // background as it is, which makes the icon fully transparent.
    memset(clearMask, 0xFF, sizeof clearMask);
    icon = ::CreateIcon(AfxGetResourceHandle(), 16, 16, 1, 1, clearMask, noColour);
  }
  // The image list keeps its own copy, so the icon can be destroyed right after.
  images.Add(icon);
  ::DestroyIcon(icon);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// COptionsView

IMPLEMENT_DYNCREATE(COptionsView, CCustomUIFormView)

COptionsView::COptionsView() : CCustomUIFormView(IDD_OPTIONS_VIEW), m_pagesBuilt(FALSE) {}

void COptionsView::DoDataExchange(CDataExchange* pDX) {
  CCustomUIFormView::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPTIONS_TREE, m_tree);
  DDX_Control(pDX, IDC_OPTIONS_PAGE_AREA, m_pageArea);
}

void COptionsView::OnInitialUpdate() {
  CCustomUIFormView::OnInitialUpdate();
  if (m_pagesBuilt) return;
  // Set before the message below goes out, so that an update arriving while the pages are being
  // built does not build them twice.
  m_pagesBuilt = TRUE;
  m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, kPageCount, 1);
  for (const OPTIONS_PAGE& page : kPages) AddPageIcon(m_images, page.iconId);
  // Sent, not posted: COptionsFrame::OnInitDialog has created the pages and selected one by the
  // time this returns. The frame must already hold its m_view, which OnCreateClient sets before
  // OnCreate starts this update.
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_INITDIALOG, 0, 0);
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);
}

/////////////////////////////////////////////////////////////////////////////
// COptionsFrame

IMPLEMENT_DYNAMIC(COptionsFrame, CCustomUIFrameWnd)

BEGIN_MESSAGE_MAP(COptionsFrame, CCustomUIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_NOTIFY(TVN_ITEMEXPANDING, IDC_OPTIONS_TREE, &COptionsFrame::OnItemExpanding)
  ON_NOTIFY(TVN_ITEMEXPANDED, IDC_OPTIONS_TREE, &COptionsFrame::OnItemExpanded)
  ON_NOTIFY(NM_DBLCLK, IDC_OPTIONS_TREE, &COptionsFrame::OnTreeDoubleClick)
  ON_NOTIFY(TVN_SELCHANGED, IDC_OPTIONS_TREE, &COptionsFrame::OnSelChanged)
  ON_COMMAND(IDC_OPTIONS_OK, &COptionsFrame::OnOK)
  ON_COMMAND(IDC_OPTIONS_APPLY, &COptionsFrame::OnApply)
  ON_COMMAND(IDC_OPTIONS_CANCEL, &COptionsFrame::OnCancel)
  ON_MESSAGE(WM_INITDIALOG, &COptionsFrame::OnInitDialog)
  ON_MESSAGE(WM_CHILD_REFRESH, &COptionsFrame::OnChildRefresh)
  ON_MESSAGE(WM_SESSION_STATE, &COptionsFrame::ForwardToSections)
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &COptionsFrame::ForwardToSections)
  ON_MESSAGE(WM_SESSION_CONTACTS_CHANGED, &COptionsFrame::ForwardToSections)
END_MESSAGE_MAP()

COptionsFrame::COptionsFrame(HWND masterWindow, int pageToSelect)
    : m_masterWindow(masterWindow), m_view(nullptr), m_pageToSelect(pageToSelect), m_itemToSelect(nullptr) {
  m_bWithHeaderBar = TRUE;
  m_bRememberPlacement = TRUE;
  m_strPlacementSection = "Options";
  m_bEscCloses = TRUE;
}

void COptionsFrame::SetTuningWizardLauncher(TuningWizardLauncher launcher) { g_wizardLauncher = launcher; }

TuningWizardLauncher COptionsFrame::GetTuningWizardLauncher() { return g_wizardLauncher; }

// The base fills in the styles first, then the maximize box and sizing border are taken off: the
// frame keeps the size that OnCreate fits to the form.
BOOL COptionsFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CCustomUIFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.style &= ~(WS_MAXIMIZEBOX | WS_THICKFRAME);
  LPCTSTR icon = MAKEINTRESOURCEA(IDR_OPTIONS_FRAME);
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr,
                                     ::LoadIconA(AfxFindResourceHandle(icon, RT_GROUP_ICON), icon));
  return TRUE;
}

// Builds its own context instead of using the one passed in, so the view is a COptionsView
// whatever the caller supplied. It runs within the base class's OnCreate, which is why
// COptionsFrame::OnCreate can use m_view straight after that call; FALSE makes the creation fail.
BOOL COptionsFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(COptionsView);
  context.m_pCurrentFrame = this;
  m_view = static_cast<COptionsView*>(CreateView(&context, AFX_IDW_PANE_FIRST));
  if (!m_view) return FALSE;
  SetActiveView(m_view);
  PushFontToDescendants(this);
  return TRUE;
}

int COptionsFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CCustomUIFrameWnd::OnCreate(cs) == -1) return -1;
  // The view's first update builds the pages and remembers the form's size.
  if (!m_view->IsInitialized()) m_view->SendMessage(WM_INITIALUPDATE);
  SizeToFormView(m_view);
  return 0;
}

void COptionsFrame::OnDestroy() {
  // Told first, while m_hWnd is still valid, and sent so that the master window has dealt with it
  // before the teardown goes on.
  if (m_masterWindow) ::SendMessageA(m_masterWindow, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(m_hWnd), 0);
  CCustomUIFrameWnd::OnDestroy();
}

LRESULT COptionsFrame::OnInitDialog(WPARAM, LPARAM) {
  // Starts out all null, so a page that could not be created leaves null for its children, and
  // InsertSectionItem then puts them at the root.
  COptionsSection* pages[kPageCount] = {};
  int imageIndex = 0;
  for (int row = 0; row < kPageCount; ++row) {
    const int parent = kPages[row].parentRow;
    pages[row] = AddSection(kPages[row].pageClass, parent >= 0 ? pages[parent] : nullptr, imageIndex);
  }
  // Repeated here because the pages did not exist yet when OnCreateClient pushed the font.
  PushFontToDescendants(this);
  // Selected at once: a tree that gets the focus without a selection selects
  // its first item itself, which would read that page too.
  HTREEITEM first = m_itemToSelect ? m_itemToSelect : m_view->Tree().GetRootItem();
  // The selection arrives in OnSelChanged, which loads and shows the page.
  if (first) m_view->Tree().Select(first, TVGN_CARET);
  return 0;
}

COptionsSection* COptionsFrame::AddSection(CRuntimeClass* pageClass, COptionsSection* parent, int& imageIndex) {
  auto* page = static_cast<COptionsSection*>(pageClass->CreateObject());
  if (!page) return nullptr;
  CRect area;
  // The page becomes a child of the view, not of the page area, so the area's rectangle is carried
  // through screen coordinates into the view's.
  m_view->PageArea().GetClientRect(&area);
  m_view->PageArea().ClientToScreen(&area);
  m_view->ScreenToClient(&area);
  // A page that fails to come up deletes itself.
  if (!page->Create(nullptr, nullptr, WS_CHILD, area, m_view, 0, nullptr)) return nullptr;
  // Lets the Tab key move into the controls of the page.
  page->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  // Raised above its siblings, since it covers the same rectangle as the page area control.
  page->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Sets up the page's controls only; its settings wait for the first selection.
  page->SendMessage(WM_INITIALUPDATE);
  HTREEITEM item = InsertSectionItem(page, parent, imageIndex);
  // From here the page knows its tree item, which InsertSectionItem needs when a later page names
  // this one as parent.
  page->Attach(this, item);
  ++imageIndex;
  // The first page with the requested template wins; without a match OnInitDialog takes the root
  // item.
  if (page->GetTemplateId() == m_pageToSelect && !m_itemToSelect) m_itemToSelect = item;
  page->ShowWindow(SW_HIDE);
  return page;
}

// The page pointer stored as item data is what SectionOf reads back. TVI_LAST keeps siblings in
// the order of kPages, and the expanded state shows children from the start.
HTREEITEM COptionsFrame::InsertSectionItem(COptionsSection* page, COptionsSection* parent, int imageIndex) {
  const CString text = page->GetTreeText();
  return m_view->Tree().InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM, text,
                                   imageIndex, imageIndex, TVIS_EXPANDED, TVIS_EXPANDED,
                                   reinterpret_cast<LPARAM>(page), parent ? parent->GetTreeItem() : TVI_ROOT,
                                   TVI_LAST);
}

// Gives null for no item or no view, so callers can pass a notification's item unchecked and test
// the result.
COptionsSection* COptionsFrame::SectionOf(HTREEITEM item) const {
  return item && m_view ? reinterpret_cast<COptionsSection*>(m_view->Tree().GetItemData(item)) : nullptr;
}

// Goes to the first child, else the next sibling, else the next sibling of the nearest ancestor
// that has one. From Replicated, the last child of Connection, it climbs to Connection and returns
// Contact List. Null after the last item ends the callers' loops.
HTREEITEM COptionsFrame::NextInPreOrder(HTREEITEM item) const {
  const CTreeCtrl& tree = m_view->Tree();
  if (HTREEITEM child = tree.GetChildItem(item)) return child;
  for (; item; item = tree.GetParentItem(item)) {
    if (HTREEITEM sibling = tree.GetNextSiblingItem(item)) return sibling;
  }
  return nullptr;
}

COptionsSection* COptionsFrame::FindSection(int templateId) const {
  if (!m_view) return nullptr;
  for (HTREEITEM item = m_view->Tree().GetRootItem(); item; item = NextInPreOrder(item)) {
    COptionsSection* page = SectionOf(item);
    if (page && page->GetTemplateId() == templateId) return page;
  }
  return nullptr;
}

// Posted, so the page changes after the caller has returned; an id that no page has is ignored.
void COptionsFrame::SelectSection(int templateId) {
  if (COptionsSection* page = FindSection(templateId))
    m_view->Tree().PostMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(page->GetTreeItem()));
}

// TRUE refuses the change, so branches stay open as they were inserted.
void COptionsFrame::OnItemExpanding(NMHDR*, LRESULT* result) { *result = TRUE; }

void COptionsFrame::OnTreeDoubleClick(NMHDR* header, LRESULT* result) {
  // Handled: the tree does not toggle the item (some systems' trees let a
  // collapse through whatever TVN_ITEMEXPANDING answers).
  *result = header->hwndFrom == m_view->Tree().m_hWnd;
}

void COptionsFrame::OnItemExpanded(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMTREEVIEWA*>(header);
  // Reopens a branch whose collapse went through all the same. The expansion made here reports
  // action TVE_EXPAND, 2, which lacks the TVE_COLLAPSE bit, 1, so it does not set off another.
  if (header->hwndFrom == m_view->Tree().m_hWnd && change->action & TVE_COLLAPSE)
    m_view->Tree().Expand(change->itemNew.hItem, TVE_EXPAND);
}

void COptionsFrame::OnSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_view || header->hwndFrom != m_view->Tree().m_hWnd) return;
  const auto* change = reinterpret_cast<const NMTREEVIEWA*>(header);
  if (COptionsSection* page = SectionOf(change->itemNew.hItem)) {
    // Loaded once per window: going back to a page keeps the edits made on it instead of reading
    // the profile again.
    if (!page->IsLoaded()) {
      page->LoadSettings();
      page->MarkLoaded();
    }
    page->ShowWindow(SW_SHOW);
    SetHeaderTitle(page->GetName());
    SetHeaderSubtitle(page->GetDescription());
  }
  // Hidden after the new page is up. On the first selection there is no old item and SectionOf
  // gives null.
  if (COptionsSection* page = SectionOf(change->itemOld.hItem)) page->ShowWindow(SW_HIDE);
}

// Stops at the first loaded page, in tree order, that rejects its input, and leaves that page on
// show with the message.
BOOL COptionsFrame::ValidateSections() {
  for (HTREEITEM item = m_view->Tree().GetRootItem(); item; item = NextInPreOrder(item)) {
    COptionsSection* page = SectionOf(item);
    if (!page || !page->IsLoaded()) continue;
    CString message;
    HWND focus = nullptr;
    if (page->Validate(message, focus)) continue;
    // Comes before SetFocus, because the page may be hidden and OnSelChanged shows it during this
    // call.
    m_view->Tree().Select(item, TVGN_CARET);
    if (focus) ::SetFocus(focus);
    ShowError(m_hWnd, message);
    return FALSE;
  }
  return TRUE;
}

void COptionsFrame::SaveSections() {
  for (HTREEITEM item = m_view->Tree().GetRootItem(); item; item = NextInPreOrder(item)) {
    COptionsSection* page = SectionOf(item);
    // A page never selected has not read its settings, so saving it would overwrite the stored
    // values with whatever its untouched controls hold.
    if (page && page->IsLoaded()) page->SaveSettings();
  }
}

// FALSE means nothing was written. The master window is told only after the saving, so the profile
// already holds the new values when it reacts.
BOOL COptionsFrame::ApplySettings() {
  if (!ValidateSections()) return FALSE;
  SaveSections();
  if (m_masterWindow) ::SendMessageA(m_masterWindow, WM_SETTINGS_CHANGED, 0, 0);
  return TRUE;
}

void COptionsFrame::OnOK() {
  // After a failed validation the window stays open for the correction. The close is posted, so
  // this handler finishes before the window goes.
  if (ApplySettings()) PostMessage(WM_CLOSE);
}

void COptionsFrame::OnApply() { ApplySettings(); }

// Drops the edits since the last Apply; what Apply wrote stays.
void COptionsFrame::OnCancel() { PostMessage(WM_CLOSE); }

LRESULT COptionsFrame::OnChildRefresh(WPARAM wParam, LPARAM) {
  // wParam carries the template id of the page to show.
  SelectSection(static_cast<int>(wParam));
  return 0;
}

// Three session messages share this handler, so the number is taken from the message being
// dispatched, and read before the sends below change what is current. Every page gets it, loaded
// or not, and the pages' answers are dropped.
LRESULT COptionsFrame::ForwardToSections(WPARAM wParam, LPARAM lParam) {
  const UINT message = GetCurrentMessage()->message;
  if (!m_view) return 0;
  for (HTREEITEM item = m_view->Tree().GetRootItem(); item; item = NextInPreOrder(item)) {
    if (COptionsSection* page = SectionOf(item)) page->SendMessage(message, wParam, lParam);
  }
  return 0;
}
