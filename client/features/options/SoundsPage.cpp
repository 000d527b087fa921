// The Sounds page: one sound file per event. The selector lists the sound
// files of one folder (the client's Sounds folder, or the folder of a file
// picked with Browse...) and takes typed names too; a name becomes the
// current event's sound when it is committed (the row changes, the selector
// loses the focus or changes its selection, Play, Browse..., Apply).
#include "options/OptionsPages.h"

#include <afxdlgs.h>

#include <lmshell/CustomUI.h>

#include "options/OptionsFrame.h"
#include "options/OptionsIds.h"
#include "options/OptionsRules.h"
#include "session/ClientHelpers.h"
#include "session/ClientSeams.h"
#include "session/Notifier.h"

namespace {

// Edits one sound path per event in m_paths, whose index is both the list row and the index in
// kSoundEventTable. LoadSettings fills the paths and focuses row 0, which reaches OnItemChanged
// and makes that row current. Text in the selector enters m_paths through CommitSelection, called
// on row changes, focus loss, selection, Play, Browse and Validate. SaveSettings then hands all
// paths to the notifier. m_busy keeps the page's own control changes from being taken for the
// user's.
constexpr const char* kFileNotFoundText = "File not found.";

}  // namespace

IMPLEMENT_DYNCREATE(COptionsSoundSection, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsSoundSection, COptionsSection)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_SND_EVENTS, &COptionsSoundSection::OnItemChanged)
  ON_CBN_KILLFOCUS(IDC_SND_SELECTOR, &COptionsSoundSection::OnSelectorKillFocus)
  ON_CBN_SELCHANGE(IDC_SND_SELECTOR, &COptionsSoundSection::OnSelectorSelChange)
  ON_BN_CLICKED(IDC_SND_PLAY, &COptionsSoundSection::OnPlay)
  ON_BN_CLICKED(IDC_SND_BROWSE, &COptionsSoundSection::OnBrowse)
END_MESSAGE_MAP()

COptionsSoundSection::COptionsSoundSection()
    : COptionsSection(IDD_OPTIONS_SOUNDS), m_playIcon(nullptr), m_current(-1), m_busy(false) {}

COptionsSoundSection::~COptionsSoundSection() {
  // The button only borrows the icon set with SetIcon, so the page destroys it.
  if (m_playIcon) ::DestroyIcon(m_playIcon);
}

CString COptionsSoundSection::GetName() { return "Sounds"; }
CString COptionsSoundSection::GetDescription() { return "Customize sound events"; }

void COptionsSoundSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
  DDX_Control(pDX, IDC_SND_EVENTS, m_events);
  DDX_Control(pDX, IDC_SND_SELECTOR, m_selector);
  DDX_Control(pDX, IDC_SND_PLAY, m_play);
}

void COptionsSoundSection::OnInitialUpdate() {
  // A second call would insert the column again and load a second icon over m_playIcon.
  if (IsInitialized()) return;
  COptionsSection::OnInitialUpdate();
  m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 1);
  if (HICON mark = mfc::LoadIconA(IDI_OPTIONS_SOUND_MARK, FALSE, 16, 16, AfxGetResourceHandle())) {
    // The image list keeps its own copy, so the icon can be destroyed at once. It becomes image 0,
    // the index that SetPath and LoadSettings use for a row with a sound.
    m_images.Add(mark);
    ::DestroyIcon(mark);
  }
  m_events.SetImageList(&m_images, LVSIL_SMALL);
  m_events.InsertColumn(0, "");
  m_playIcon = mfc::LoadIconA(IDI_OPTIONS_PLAY, FALSE, 16, 16, AfxGetResourceHandle());
  m_play.SetIcon(m_playIcon);
  FillSoundFolder(GetProgramFolder() + "\\Sounds");
}

void COptionsSoundSection::FillSoundFolder(const std::string& folder) {
  m_folder = folder;
  m_selector.ResetContent();
  char shortFolder[MAX_PATH] = {};
  // The result is 0 on failure and the needed size when the buffer is too small, so only a value
  // between 1 and MAX_PATH - 1 means shortFolder is filled.
  const DWORD length = ::GetShortPathNameA(folder.c_str(), shortFolder, MAX_PATH);
  // A folder whose pattern does not fit lists nothing.
  const std::string pattern = length > 0 && length < MAX_PATH ? SoundFolderPattern(shortFolder) : std::string();
  if (!pattern.empty()) m_selector.Dir(DDL_READWRITE | DDL_READONLY | DDL_ARCHIVE, pattern.c_str());
  // InsertString ignores sorting, which keeps the "no sound" entry at index 0. SetCurSel(0)
  // elsewhere in this page relies on that.
  m_selector.InsertString(0, kNoSoundText);
}

void COptionsSoundSection::LoadSettings() {
  m_events.DeleteAllItems();
  m_paths.clear();
  // With no current row, the commit that the focus change below sets off returns early and does
  // not write the selector's old text into row 0.
  m_current = -1;
  for (int row = 0; row < static_cast<int>(std::size(kSoundEventTable)); ++row) {
    m_paths.push_back(g_notifier.GetEventSound(GetEventName(kSoundEventTable[row].event)));
    m_events.InsertItem(LVIF_TEXT | LVIF_IMAGE, row, kSoundEventTable[row].displayText, 0, 0,
                        m_paths.back().empty() ? I_IMAGENONE : 0, 0);
  }
  m_events.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  FitOnlyColumn(m_events);
}

void COptionsSoundSection::SaveSettings() {
  for (size_t row = 0; row < m_paths.size() && row < std::size(kSoundEventTable); ++row)
    g_notifier.SetEventSound(GetEventName(kSoundEventTable[row].event), m_paths[row].c_str());
}

BOOL COptionsSoundSection::Validate(CString& message, HWND& focusControl) {
  // Commits quietly, because the refusal goes back to the caller as message and focusControl. A
  // name that was already settled is not looked up again.
  if (m_busy || !IsNamePending() || CommitSelection(false, false)) return TRUE;
  message = kFileNotFoundText;
  focusControl = m_selector.m_hWnd;
  return FALSE;
}

void COptionsSoundSection::SetPath(int row, const std::string& path) {
  m_paths[static_cast<size_t>(row)] = path;
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = path.empty() ? I_IMAGENONE : 0;
  m_events.SetItem(&item);
}

void COptionsSoundSection::ShowPathInSelector(const std::string& path) {
  // The former value is restored instead of false, so a caller that is already busy stays so.
  const bool wasBusy = m_busy;
  m_busy = true;
  if (path.empty()) {
    m_selector.SetCurSel(0);
  } else {
    m_selector.SetCurSel(-1);
    m_selector.SetWindowText(SoundSelectorText(path, m_folder).c_str());
  }
  // Read back from the control, so that IsNamePending compares like with like.
  m_selector.GetWindowText(m_settledText);
  m_busy = wasBusy;
}

// Resolves the selector's text against m_folder and stores the result for the current row. Returns
// false only for a refused name; that row then takes the commit's path and the selector shows the
// "no sound" entry. No current row counts as success.
bool COptionsSoundSection::CommitSelection(bool fromSelection, bool withMessages) {
  if (m_current < 0 || m_current >= static_cast<int>(m_paths.size())) return true;
  // Stays set while the error box is up: the box takes the focus, and the selector's focus loss
  // would otherwise commit again.
  m_busy = true;
  CString text;
  const int selected = m_selector.GetCurSel();
  // During CBN_SELCHANGE the edit part can still hold the previous text, so the chosen item is
  // read from the list.
  if (fromSelection && selected >= 0)
    m_selector.GetLBText(selected, text);
  else
    m_selector.GetWindowText(text);
  const SOUND_COMMIT commit = CommitSoundName(m_folder, text.GetString(), IsPlainFile);
  SetPath(m_current, commit.path);
  if (commit.refused) {
    m_selector.SetCurSel(0);
    if (withMessages) ShowError(m_hWnd, kFileNotFoundText);
  }
  m_events.Invalidate();
  m_selector.GetWindowText(m_settledText);
  m_busy = false;
  return !commit.refused;
}

void COptionsSoundSection::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // Only a row that has just taken the focus.
  if (m_busy || !(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_FOCUSED) ||
      (change->uOldState & LVIS_FOCUSED) || change->iItem < 0 || change->iItem >= static_cast<int>(m_paths.size()))
    return;
  // Must run before m_current moves, since the text still belongs to the row being left.
  CommitSelection(false, true);
  m_current = change->iItem;
  ShowPathInSelector(m_paths[static_cast<size_t>(m_current)]);
}

void COptionsSoundSection::OnSelectorKillFocus() {
  if (!m_busy) CommitSelection(false, true);
}

void COptionsSoundSection::OnSelectorSelChange() {
  if (!m_busy) CommitSelection(true, true);
}

bool COptionsSoundSection::IsNamePending() const {
  CString text;
  m_selector.GetWindowText(text);
  return m_current >= 0 && text != m_settledText;
}

void COptionsSoundSection::OnPlay() {
  if (!m_busy) CommitSelection(false, true);
  // A refused name has just left this path empty, so nothing plays then.
  if (m_current >= 0 && !m_paths[static_cast<size_t>(m_current)].empty())
    GetSoundPlayer().PlayFile(m_paths[static_cast<size_t>(m_current)]);
}

void COptionsSoundSection::OnBrowse() {
  if (!m_busy) CommitSelection(false, false);
  if (m_current < 0) return;
  CFileDialog dialog(TRUE, "wav", m_paths[static_cast<size_t>(m_current)].c_str(),
                     OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "Sound Files (*.wav)|*.wav||",
                     GetOptionsFrame());
  if (dialog.DoModal() != IDOK) return;
  const std::string chosen = dialog.GetPathName().GetString();
  const size_t slash = chosen.rfind('\\');
  if (slash == std::string::npos) return;
  m_busy = true;
  // Refill first: ResetContent also clears the edit text, so the name has to be set afterwards.
  // For "C:\A\Bell.wav" the folder is "C:\A" and the name "Bell.wav".
  FillSoundFolder(chosen.substr(0, slash));
  m_selector.SetWindowText(chosen.substr(slash + 1).c_str());
  m_busy = false;
}
