/*
 * Runs the windows of a file transfer: one picks a file and offers it, one answers an incoming
 * offer, and one shows the transfer itself. Each dialog passes its records to the master window by
 * synchronous messages, and the master's dialog list tells a dialog whether a transfer has taken
 * its place. The transfer dialog feeds records and timer ticks to a sender or receiver object and
 * carries out the action bits that come back. Disk access goes through small Win32 file classes. A
 * dialog ends by hiding and reporting that it is closing; its window and object go later, in
 * DestroyDialog.
 */
#include "filetransfer/FileTransferDialogs.h"

#include <afxdlgs.h>
#include <commctrl.h>

#include <lmshell/CustomUI.h>

#include "filetransfer/FileTransferIds.h"
#include "model/UserDetails.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "session/ClientSeams.h"

namespace {

// Posted by "Send File(s)" to itself: the file dialog comes up once the
// dialog is shown.
constexpr UINT kChooseFirstMessage = WM_APP + 0x27;

// The profile section for the receiving folder and for the Overwrite and Minimize settings.
constexpr const char* kSection = "FileTransfer";
constexpr const char* kTooLargeText = "Files of 4 GB or more cannot be sent.";
constexpr const char* kOpenQuestion =
    "\"%s\" came from another user. Files of this type can run programs that harm your computer.\n"
    "Open it anyway?";
// After "From:" behind a sender who is not in the owner's contact list.
constexpr const char* kNotAContactMark = " (not in your Address Book)";
// Filled with the file name first and the sender's name second.
constexpr const char* kNotStartedText =
    "\"%s\" from %s was not received: the sender did not start the transfer within 30 seconds.";
// The accepted offer's wait for its first block.
constexpr UINT_PTR kFirstBlockTimer = ft::FT_TIMER_WAIT;

// These three replace the defaults when set. An empty chooser means the system file dialog, an
// empty id source means ft::SystemRandom, and a wait of 0 means ft::kWaitMs.
FileChooser g_chooser;
std::function<uint32_t()> g_idSource;
unsigned g_firstBlockWaitMs = 0;

unsigned FirstBlockWaitMs() { return g_firstBlockWaitMs ? g_firstBlockWaitMs : ft::kWaitMs; }

// Leaves the path untouched when the user cancels.
bool SystemChooseFile(HWND owner, std::string& path) {
  CFileDialog dialog(TRUE, "open", "*.*", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                     "All Files (*.*)|*.*||", CWnd::FromHandle(owner));
  if (dialog.DoModal() != IDOK) return false;
  path = static_cast<const char*>(dialog.GetPathName());
  return true;
}

// Counts whole seconds since the system started, so a change of the wall clock does not disturb
// time differences. The 64-bit tick count is divided before it is narrowed, which avoids the
// 49-day wrap of 32-bit milliseconds.
uint32_t NowSeconds() { return static_cast<uint32_t>(::GetTickCount64() / 1000); }

void SetControlText(CWnd* dialog, int id, const std::string& text) { dialog->SetDlgItemText(id, text.c_str()); }

std::string ControlText(CWnd* dialog, int id) {
  CString text;
  dialog->GetDlgItemText(id, text);
  return static_cast<const char*>(text);
}

// Cuts at the last separator of either kind: "C:\in/a.txt" gives "a.txt". A path without one comes
// back whole, and one that ends in a separator gives an empty name.
std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// --- Windows files --------------------------------------------------------

class CWinTransferFile : public ft::ITransferFile {
 public:
  // Takes over the handle. OpenRead and CreateNew pass valid handles only, as they return null
  // when opening fails.
  CWinTransferFile(HANDLE handle, bool writing) : m_handle(handle), m_writing(writing) {}
  // Closes a handle that Close() has not taken care of, but without a flush and without a way to
  // report failure.
  ~CWinTransferFile() override {
    if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
  }

  // At the end of the file ReadFile succeeds with 0 bytes, so the caller sees true with got at 0.
  // An error gives false, also with got at 0.
  bool Read(uint8_t* data, uint32_t size, uint32_t& got) override {
    DWORD read = 0;
    got = 0;
    if (!::ReadFile(m_handle, data, size, &read, nullptr)) return false;
    got = read;
    return true;
  }

  // A partial write counts as a failure.
  bool Write(const uint8_t* data, uint32_t size) override {
    DWORD written = 0;
    return ::WriteFile(m_handle, data, size, &written, nullptr) && written == size;
  }

  // Flushes a written file first, so that a late disk error still shows in the result. CloseHandle
  // stands before "&& ok" so that the handle is closed even after a failed flush. A second call
  // finds no handle and returns true.
  bool Close() override {
    if (m_handle == INVALID_HANDLE_VALUE) return true;
    bool ok = !m_writing || ::FlushFileBuffers(m_handle);
    ok = ::CloseHandle(m_handle) && ok;
    m_handle = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE m_handle;
  bool m_writing;
};

}  // namespace

void SetFileChooser(FileChooser chooser) { g_chooser = std::move(chooser); }
void SetTransferIdSource(std::function<uint32_t()> source) { g_idSource = std::move(source); }
void SetFirstBlockWaitMs(unsigned ms) { g_firstBlockWaitMs = ms; }

// Other programs may read the file while it is being sent but not write to it, and opening fails
// if one already has it open for writing.
std::unique_ptr<ft::ITransferFile> CWinTransferFiles::OpenRead(const std::string& path) {
  HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<CWinTransferFile>(handle, false);
}

// CREATE_NEW fails when the name exists, so no existing file is overwritten here. With no sharing,
// the file must be closed before it can be renamed or removed.
std::unique_ptr<ft::ITransferFile> CWinTransferFiles::CreateNew(const std::string& path) {
  HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<CWinTransferFile>(handle, true);
}

// A directory of that name counts as existing too.
bool CWinTransferFiles::Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Without replace, an existing target makes the move fail. Copying is not allowed by the flags, so
// a file cannot be moved to another volume this way.
bool CWinTransferFiles::Rename(const std::string& from, const std::string& to, bool replace) {
  return ::MoveFileExA(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool CWinTransferFiles::Remove(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

// --- CFileTransferDialog ----------------------------------------------------

CFileTransferDialog::CFileTransferDialog(CMasterWindow& master, UINT templateId)
    : m_master(master), m_templateId(templateId) {}

// CDialog::Create runs OnInitDialog before it returns, so whatever that needs must be set in the
// constructor.
BOOL CFileTransferDialog::CreateDialogWindow() { return CDialog::Create(m_templateId, &m_master); }

BOOL CFileTransferDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (HICON icon = mfc::LoadIconA(IDI_FILE_TRANSFER, TRUE, 16, 16, AfxGetResourceHandle())) SetIcon(icon, FALSE);
  return TRUE;
}

// The dialogs are made with new and delete themselves here, so nothing may touch the object
// afterwards. The window goes first, while the derived object is still whole.
void CFileTransferDialog::DestroyDialog() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  delete this;
}

// WPARAM carries no type, so the pointer is converted to the interface first; its address can
// differ from that of the dialog object. SendMessage returns only after the master has handled the
// record, which lets callers pass a local one.
void CFileTransferDialog::ReportToMaster(MSG_FILE_TRANSFER_RECORD* record) {
  IFileTransferDialog* self = this;
  m_master.SendMessage(WM_MASTER_FILE_TRANSFER, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(record));
}

// Only hides the window and tells the master through localCommand; the object lives on until
// DestroyDialog.
void CFileTransferDialog::ReportClosing() {
  ShowWindow(SW_HIDE);
  ft::CTransferRecord note;
  note.Fields().localCommand = ft::kCommandClosing;
  ReportToMaster(const_cast<MSG_FILE_TRANSFER_RECORD*>(&note.Get()));
}

// Asked after a report to the master, to learn whether another dialog has taken this one's place.
// Both sides are compared as interface pointers.
bool CFileTransferDialog::InMastersList() const {
  for (IFileTransferDialog* dialog : m_master.GetFileTransferDialogs()) {
    if (dialog == static_cast<const IFileTransferDialog*>(this)) return true;
  }
  return false;
}

// --- CSendFile ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSendFile, CFileTransferDialog)
  ON_BN_CLICKED(IDC_FT_CHOOSE_AGAIN, &CSendFile::OnChooseAgain)
  ON_BN_CLICKED(IDC_FT_SEND, &CSendFile::OnSend)
  ON_BN_CLICKED(IDC_FT_CANCEL, &CSendFile::OnCancel)
  ON_MESSAGE(kChooseFirstMessage, &CSendFile::OnChooseFirst)
END_MESSAGE_MAP()

CSendFile::CSendFile(CMasterWindow& master, const USER_DETAILS& contact)
    : CFileTransferDialog(master, IDD_SEND_FILE), m_contact(contact) {}

BOOL CSendFile::OnInitDialog() {
  CFileTransferDialog::OnInitDialog();
  SetControlText(this, IDC_FT_RECIPIENT, m_contact.userName);
  // Send stays disabled until ChooseFile has taken a usable file.
  GetDlgItem(IDC_FT_SEND)->EnableWindow(FALSE);
  PostMessage(kChooseFirstMessage);
  return TRUE;
}

LRESULT CSendFile::OnChooseFirst(WPARAM, LPARAM) {
  if (!ChooseFile()) OnCancel();
  return 0;
}

// Cancelling the file dialog closes this dialog even if a file had been chosen before.
void CSendFile::OnChooseAgain() {
  if (!ChooseFile()) OnCancel();
}

// Returns false only when the user cancels. A file that cannot be used shows an error and returns
// true, so the dialog stays open with its previous choice.
bool CSendFile::ChooseFile() {
  std::string path;
  const bool chosen = g_chooser ? g_chooser(m_hWnd, path) : SystemChooseFile(m_hWnd, path);
  if (!chosen) return false;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ShowError(m_hWnd, ft::StatusText(ft::FT_STATUS_READ_FAILED));
    return true;
  }
  // The high part is nonzero from 4,294,967,296 bytes on; a file one byte smaller still fits the
  // 32-bit field.
  if (data.nFileSizeHigh != 0) {
    // The size field of the offer has 32 bits.
    ShowError(m_hWnd, kTooLargeText);
    return true;
  }
  // Set only after all checks, so path, name and size belong to the same file.
  m_path = path;
  m_name = BaseName(path);
  m_size = data.nFileSizeLow;
  SetControlText(this, IDC_FT_PATH, m_path);
  SetControlText(this, IDC_FT_TOTAL_SIZE, ft::FormatSizeKb(m_size));
  GetDlgItem(IDC_FT_SEND)->EnableWindow(TRUE);
  return true;
}

void CSendFile::OnSend() {
  if (m_path.empty()) return;
  std::string ownName;
  // Without a contact list the offer goes out with an empty own name.
  if (CContactList* contacts = m_master.GetContactList()) ownName = contacts->OwnItem()->details.userName;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  ft::CTransferRecord offer =
      ft::ComposeOffer(m_master.GetOwnUserId(), m_contact.userId, m_name, m_size, ControlText(this, IDC_FT_DESCRIPTION),
                       ft::FormatTimeOfDay(now.wHour, now.wMinute, now.wSecond), ownName);
  ShowWindow(SW_HIDE);
  // The master may replace this dialog during the call. The list is still searched for this object
  // afterwards, so the master must not delete it inside the handler.
  ReportToMaster(const_cast<MSG_FILE_TRANSFER_RECORD*>(&offer.Get()));
  // No transfer dialog took this one's place: it closes.
  if (InMastersList()) ReportClosing();
}

// Does not call the base class, whose OnCancel ends a modal dialog; this one is modeless and
// closes through the master.
void CSendFile::OnCancel() { ReportClosing(); }

// --- IncomeFile -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(IncomeFile, CFileTransferDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_SESSION_USER_DETAILS, &IncomeFile::OnUserDetails)
END_MESSAGE_MAP()

IncomeFile::IncomeFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& offer)
    : CFileTransferDialog(master, IDD_INCOME_FILE), m_offer(offer) {
  // The offer is kept for its fields and texts; the block in the copy is emptied.
  m_offer.SetBlock({});
}

BOOL IncomeFile::OnInitDialog() {
  CFileTransferDialog::OnInitDialog();
  // A contact shows under the name in the list at once; a stranger has this placeholder until the
  // server's details arrive.
  ShowSender(kNewUserName);
  // A stranger's name comes from the server (WM_SESSION_USER_DETAILS).
  if (!SenderContact()) m_master.SendMessage(WM_MASTER_REQUEST_USER, 1, static_cast<LPARAM>(m_offer.Fields().from));
  SetControlText(this, IDC_FT_DATE, m_offer.Time());
  SetControlText(this, IDC_FT_FILES, ft::FormatOfferFiles(ft::SafeReceivedName(m_offer.Name()), m_offer.Fields().size));
  SetControlText(this, IDC_FT_DESCRIPTION, m_offer.Description());
  m_folderEdit.SubclassDlgItem(IDC_FT_FOLDER, this);
  SetControlText(this, IDC_FT_FOLDER, GetAppProfile().GetString(kSection, "FileTransferPath", "C:"));
  return TRUE;
}

// Null means a stranger, which also holds while the master has no contact list.
CContactItem* IncomeFile::SenderContact() const {
  CContactList* contacts = m_master.GetContactList();
  return contacts ? contacts->FindContact(m_offer.Fields().from) : nullptr;
}

// The contact's display name wins over the server's name, and an empty server name falls back to
// kNewUserName. m_senderName is stored without the mark because the timeout message uses it as
// well.
void IncomeFile::ShowSender(const std::string& serverName) {
  const CContactItem* contact = SenderContact();
  m_senderName = contact ? contact->details.displayName : serverName.empty() ? kNewUserName : serverName;
  SetControlText(this, IDC_FT_FROM, contact ? m_senderName : m_senderName + kNotAContactMark);
}

// Reply codes 3 and 4 carry no user record, and details of users other than the sender are
// ignored.
LRESULT IncomeFile::OnUserDetails(WPARAM details, LPARAM replyCode) {
  const auto* user = reinterpret_cast<const USER_DETAILS*>(details);
  if (!user || replyCode == 3 || replyCode == 4 || user->userId != m_offer.Fields().from) return 0;
  ShowSender(user->displayName);
  return 0;
}

// The folder is read at the moment of acceptance, so later code sees what the user last typed.
void IncomeFile::OnOK() {
  if (m_answered) return;
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  m_folder = ControlText(this, IDC_FT_FOLDER);
  Answer(true);
}

void IncomeFile::OnCancel() {
  if (m_answered) return;
  Answer(false);
}

// m_answered is set before anything is sent, so a second click or Escape cannot send another
// reply. An acceptance counts only if the master queued the reply; a refusal closes the dialog
// whether or not it was queued.
void IncomeFile::Answer(bool accept) {
  m_answered = true;
  ShowWindow(SW_HIDE);
  ft::CTransferRecord reply = ft::ComposeOfferReply(m_offer.Get(), accept);
  const bool queued = m_master.SendMessage(WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&reply.Get())) != 0;
  m_accepted = accept && queued;
  // An accepted offer waits hidden in the list for its first block.
  if (m_accepted)
    SetTimer(kFirstBlockTimer, FirstBlockWaitMs(), nullptr);
  else
    ReportClosing();
}

void IncomeFile::OnTimer(UINT_PTR id) {
  if (id != kFirstBlockTimer) {
    CFileTransferDialog::OnTimer(id);
    return;
  }
  // Windows timers repeat, so this one is stopped before the error box, during which another tick
  // could arrive.
  KillTimer(id);
  // Replaced by its transfer already, the dialog only waits for its release.
  if (!m_accepted || !InMastersList()) return;
  // From here a late block finds no transfer: the routing drops it.
  m_accepted = false;
  // snprintf cuts a longer text and still terminates it.
  char text[1200];
  std::snprintf(text, sizeof text, kNotStartedText, ft::SafeReceivedName(m_offer.Name()).c_str(),
                m_senderName.c_str());
  ShowError(m_hWnd, text);
  ReportClosing();
}

// --- CTransferFile ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTransferFile, CFileTransferDialog)
  ON_BN_CLICKED(IDC_FT_CANCEL, &CTransferFile::OnCancelButton)
  ON_BN_CLICKED(IDC_FT_OPEN_FILE, &CTransferFile::OnOpenFile)
  ON_BN_CLICKED(IDC_FT_OPEN_FOLDER, &CTransferFile::OnOpenFolder)
  ON_WM_TIMER()
  ON_MESSAGE(WM_SESSION_RECORD, &CTransferFile::OnSessionRecord)
END_MESSAGE_MAP()

CTransferFile::CTransferFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& record, int direction,
                             const IFileTransferDialog& replaced)
    : CFileTransferDialog(master, IDD_TRANSFER_FILE), m_direction(direction) {
  // Both settings are off when the profile has no entry.
  ft::TRANSFER_SETTINGS settings;
  settings.overwrite = GetAppProfile().GetInt(kSection, "Overwrite", 0) != 0;
  settings.minimize = GetAppProfile().GetInt(kSection, "Minimize", 0) != 0;
  // Direction 0 sends and any other value receives. A sender needs a new transfer id, drawn with
  // the ids of the running transfers at hand, incoming ones included.
  if (direction == 0) {
    std::vector<uint32_t> running;
    for (IFileTransferDialog* dialog : master.GetFileTransferDialogs()) {
      if (dialog->GetTransferKind() == FT_TRANSFER_FILE) running.push_back(dialog->GetTransferId());
    }
    const uint32_t id = ft::DrawTransferId(g_idSource ? g_idSource : ft::SystemRandom, running);
    // m_transfer owns the object, while m_sender or m_receiver points to the same one for calls
    // the common interface lacks. The raw pointer is taken before the move, which empties the
    // local one. The other pointer stays null, and the rest of the class tells the direction by
    // that.
    auto sender =
        std::make_unique<ft::CTransferSender>(*this, m_files, record, replaced.GetTransferPath(), id, settings,
                                              NowSeconds());
    m_sender = sender.get();
    m_transfer = std::move(sender);
  } else {
    // The ids come from the incoming record, but name, size and folder come from the dialog that
    // took the offer. That dialog is read only during construction and no reference to it is kept.
    auto receiver = std::make_unique<ft::CTransferReceiver>(
        *this, m_files, record.from, record.transferId, replaced.GetTransferFileName(),
        replaced.GetTransferFileSize(), replaced.GetTransferPath(), settings, NowSeconds());
    m_receiver = receiver.get();
    m_transfer = std::move(receiver);
  }
}

CTransferFile::~CTransferFile() = default;

// The source file's path when sending, the target folder when receiving.
std::string CTransferFile::GetTransferPath() const {
  return m_sender ? m_sender->GetSourcePath() : m_receiver->GetFolder();
}

BOOL CTransferFile::OnInitDialog() {
  CFileTransferDialog::OnInitDialog();
  // The progress range takes signed 32-bit limits, so the block count is capped before the cast.
  const int blocks = static_cast<int>(std::min<uint32_t>(m_transfer->GetBlockCount(), INT32_MAX));
  // A transfer has a single file, so the bars for the file and for the whole show the same values.
  for (int id : {IDC_FT_FILE_PROGRESS, IDC_FT_ALL_PROGRESS})
    GetDlgItem(id)->SendMessage(PBM_SETRANGE32, 0, blocks);
  SetControlText(this, IDC_FT_FILE_NAME, m_transfer->GetName());
  // Comes last because Apply updates the controls and may minimize or close the window straight
  // away.
  Apply(m_sender ? m_sender->Open() : m_receiver->Open());
  return TRUE;
}

// Called by the sender or receiver; true means that the master took the record.
bool CTransferFile::SendRecord(const MSG_FILE_TRANSFER_RECORD& record) {
  return m_master.SendMessage(WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&record)) != 0;
}

// Starting a timer that already runs restarts it with the new time. The sender or receiver can
// call this while there is no window, and the request is then dropped.
void CTransferFile::StartTimer(ft::FT_TIMER timer, unsigned ms) {
  if (m_hWnd) SetTimer(timer, ms, nullptr);
}

void CTransferFile::StopTimer(ft::FT_TIMER timer) {
  if (m_hWnd) KillTimer(timer);
}

// The start timer concerns a sender only, the wait timer both directions. A timer repeats until
// StopTimer or CloseTransfer ends it.
void CTransferFile::OnTimer(UINT_PTR id) {
  if (id == ft::FT_TIMER_START && m_sender)
    Apply(m_sender->OnStartTimer());
  else if (id == ft::FT_TIMER_WAIT)
    Apply(m_transfer->OnWaitTimeout());
  else
    CFileTransferDialog::OnTimer(id);
}

LRESULT CTransferFile::OnSessionRecord(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const RECORD_HEADER*>(wParam);
  // The type is checked before the downcast below. Once closing has begun, late records no longer
  // reach the closed sender or receiver.
  if (!record || record->type != MSG_FILE_TRANSFER || m_closing) return 0;
  const auto& transfer = *static_cast<const MSG_FILE_TRANSFER_RECORD*>(record);
  Apply(m_sender ? m_sender->OnRecord(transfer, NowSeconds()) : m_receiver->OnRecord(transfer, NowSeconds()));
  return 0;
}

// Several bits can be set at once. The controls are refreshed first so that they show the new
// state, and closing comes last because it hides the window and reports to the master. Restoring
// touches only a minimized window.
void CTransferFile::Apply(unsigned actions) {
  Refresh();
  if (actions & ft::FT_ACTION_MINIMIZE) ShowWindow(SW_MINIMIZE);
  if ((actions & ft::FT_ACTION_RESTORE) && IsIconic()) ShowWindow(SW_RESTORE);
  if (actions & ft::FT_ACTION_CLOSE) CloseTransfer();
}

void CTransferFile::Refresh() {
  SetControlText(this, IDC_FT_STATUS, ft::StatusText(m_transfer->GetStatus()));
  SetControlText(this, IDC_FT_FILE_SPEED, m_transfer->GetCurrentSpeed());
  SetControlText(this, IDC_FT_ALL_SPEED, m_transfer->GetAllSpeed());
  // Stays blank until something has been handled.
  const std::string transferred = m_transfer->GetHandled() ? m_transfer->GetTransferredText() : std::string();
  SetControlText(this, IDC_FT_FILE_TRANSFERRED, transferred);
  SetControlText(this, IDC_FT_ALL_TRANSFERRED, transferred);
  for (int id : {IDC_FT_FILE_PROGRESS, IDC_FT_ALL_PROGRESS})
    GetDlgItem(id)->SendMessage(PBM_SETPOS, static_cast<WPARAM>(m_transfer->GetProgress()));
  // Only the caption changes; the button still leads to CloseTransfer.
  if (m_transfer->IsFinished()) SetDlgItemText(IDC_FT_CANCEL, "Close");
  // Opening is offered only for a completely received file, so both buttons stay disabled on the
  // sending side.
  const bool complete = m_receiver && m_receiver->IsComplete();
  GetDlgItem(IDC_FT_OPEN_FILE)->EnableWindow(complete);
  GetDlgItem(IDC_FT_OPEN_FOLDER)->EnableWindow(complete);
}

// The flag is set first because closing can send records and so lead back here; the second call
// then does nothing. The timers stop before the sender or receiver closes, and the report goes
// last because it hands the dialog over to the master.
void CTransferFile::CloseTransfer() {
  if (m_closing) return;
  m_closing = true;
  KillTimer(ft::FT_TIMER_START);
  KillTimer(ft::FT_TIMER_WAIT);
  if (m_sender) m_sender->Close();
  if (m_receiver) m_receiver->Close();
  ReportClosing();
}

void CTransferFile::OnCancel() { CloseTransfer(); }
void CTransferFile::OnCancelButton() { CloseTransfer(); }

void CTransferFile::OnOpenFile() {
  if (!m_receiver || !m_receiver->IsComplete()) return;
  const std::string& path = m_receiver->GetFinalPath();
  // The type is judged by the name in the final path, the same path that is opened.
  const std::string name = BaseName(path);
  char question[700];
  std::snprintf(question, sizeof question, kOpenQuestion, name.c_str());
  // Answering no leaves the dialog open, so the user can still open the folder or try again.
  if (!ft::OpensWithoutQuestion(name) && !ShowConfirmation(m_hWnd, question)) return;
  GetShellOpener().Open(m_hWnd, path);
  CloseTransfer();
}

void CTransferFile::OnOpenFolder() {
  if (!m_receiver || !m_receiver->IsComplete()) return;
  const std::string& path = m_receiver->GetFinalPath();
  // Cuts the file name and the backslash before it: "C:\in\a.txt" opens "C:\in".
  GetShellOpener().Open(m_hWnd, path.substr(0, path.find_last_of('\\')));
  CloseTransfer();
}

// --- the factory ---------------------------------------------------------------

namespace {

// On success the caller gets a dialog that must be ended with DestroyDialog. If the window cannot
// be created, the object is deleted here and the caller gets null.
template <class Dialog>
IFileTransferDialog* Made(Dialog* dialog) {
  if (dialog->Create()) return dialog;
  delete dialog;
  return nullptr;
}

}  // namespace

IFileTransferDialog* CFileTransferFactory::CreateSendFile(CMasterWindow& master, const USER_DETAILS& contact) {
  return Made(new CSendFile(master, contact));
}

IFileTransferDialog* CFileTransferFactory::CreateIncomeFile(CMasterWindow& master,
                                                            const MSG_FILE_TRANSFER_RECORD& offer) {
  return Made(new IncomeFile(master, offer));
}

IFileTransferDialog* CFileTransferFactory::CreateTransferFile(CMasterWindow& master,
                                                              const MSG_FILE_TRANSFER_RECORD& record, int direction,
                                                              const IFileTransferDialog& replaced) {
  // Registers the progress bar class; without it a dialog template that holds such controls cannot
  // be created.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  return Made(new CTransferFile(master, record, direction, replaced));
}

// Built on the first call and shared by all callers.
IFileTransferFactory& GetFileTransferFactory() {
  static CFileTransferFactory factory;
  return factory;
}
