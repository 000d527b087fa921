// The three modeless file-transfer dialogs and the factory through which the
// master window makes them: "Send File(s)" (CSendFile) composes an offer,
// "Incoming File Transfer" (IncomeFile) accepts or declines one, and
// "Transferred" (CTransferFile) runs a transfer on either side through its
// model (TransferModel.h). The master window routes records to them and
// releases them once they have reported that they close.
#pragma once

#include <winsock2.h>

#include <afxwin.h>

#include <functional>
#include <memory>
#include <string>

#include <lmshell/Edits.h>

#include "filetransfer/TransferModel.h"
#include "session/MasterWindow.h"

// The file dialog of "Send File(s)": true with the chosen file's full path.
// Tests replace the system's file-open dialog.
using FileChooser = std::function<bool(HWND owner, std::string& path)>;
void SetFileChooser(FileChooser chooser);  // null restores the system's dialog

// Files on the Windows file system for the transfer models.
class CWinTransferFiles : public ft::ITransferFileSystem {
 public:
  std::unique_ptr<ft::ITransferFile> OpenRead(const std::string& path) override;
  std::unique_ptr<ft::ITransferFile> CreateNew(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to, bool replace) override;
  bool Remove(const std::string& path) override;
};

// What the three dialogs share: the master window, the report to its routing
// and the release by the master.
class CFileTransferDialog : public CDialog, public IFileTransferDialog {
 public:
  HWND GetDialogWindow() const override { return m_hWnd; }
  void DestroyDialog() override;

 protected:
  CFileTransferDialog(CMasterWindow& master, UINT templateId);
  // Creates the modeless dialog owned by the master window, hidden.
  BOOL CreateDialogWindow();
  // WM_MASTER_FILE_TRANSFER with this dialog and the record.
  void ReportToMaster(MSG_FILE_TRANSFER_RECORD* record);
  // Hides the dialog and tells the master that it closes (local command 2).
  void ReportClosing();
  bool InMastersList() const;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void PostNcDestroy() override {}

  CMasterWindow& m_master;
  UINT m_templateId;
};

// "Send File(s)": the file and a description for one contact.
class CSendFile : public CFileTransferDialog {
 public:
  CSendFile(CMasterWindow& master, const USER_DETAILS& contact);

  FT_DIALOG_KIND GetTransferKind() const override { return FT_SEND_FILE; }
  uint32_t GetTransferId() const override { return 0; }
  uint32_t GetPeerId() const override { return m_contact.userId; }
  bool IsAccepted() const override { return false; }
  std::string GetTransferFileName() const override { return m_name; }
  uint32_t GetTransferFileSize() const override { return m_size; }
  std::string GetTransferPath() const override { return m_path; }

  BOOL Create() { return CreateDialogWindow(); }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  afx_msg void OnChooseAgain();
  afx_msg void OnSend();
  afx_msg LRESULT OnChooseFirst(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  // The file dialog; false when the user cancelled it.
  bool ChooseFile();

  USER_DETAILS m_contact;
  std::string m_path;
  std::string m_name;
  uint32_t m_size = 0;
};

// "Incoming File Transfer": an offer, and the folder it is saved to.
class IncomeFile : public CFileTransferDialog {
 public:
  IncomeFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& offer);

  FT_DIALOG_KIND GetTransferKind() const override { return FT_INCOME_FILE; }
  uint32_t GetTransferId() const override { return m_offer.Fields().transferId; }
  uint32_t GetPeerId() const override { return m_offer.Fields().from; }
  bool IsAccepted() const override { return m_accepted; }
  std::string GetTransferFileName() const override { return m_offer.Name(); }
  uint32_t GetTransferFileSize() const override { return m_offer.Fields().size; }
  std::string GetTransferPath() const override { return m_folder; }

  BOOL Create() { return CreateDialogWindow(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;      // "Accept"
  void OnCancel() override;  // "Decline" and the title-bar close
  // Hides the dialog and sends the answer; a declined offer, or one whose
  // answer could not be sent, leaves the master's list. An accepted one
  // waits for its first block as long as a transfer waits for the peer.
  void Answer(bool accept);
  // The wait for the first block ran out: the user is told, and the offer
  // leaves the master's list.
  afx_msg void OnTimer(UINT_PTR id);
  // The server's record of the sender (a stranger's name).
  afx_msg LRESULT OnUserDetails(WPARAM details, LPARAM replyCode);
  DECLARE_MESSAGE_MAP()

  // "From:": a contact's name as the owner knows it; for anyone else the
  // name the server gives for the sender's id ("New User" until it has
  // answered), marked as not in the Address Book. Never the offer's own
  // sender text, which the sender chooses.
  void ShowSender(const std::string& serverName);
  CContactItem* SenderContact() const;

  ft::CTransferRecord m_offer;
  std::string m_folder;
  std::string m_senderName;  // as "From:" shows it, without the mark
  bool m_accepted = false;
  bool m_answered = false;
  mfc::CSearchEdit m_folderEdit;
};

// "Transferred": one running transfer, sending (direction 0) or receiving
// (direction 1).
class CTransferFile : public CFileTransferDialog, public ft::ITransferHost {
 public:
  // Sending: the composed offer and the CSendFile it replaces (its file);
  // receiving: the first block and the accepted IncomeFile (name, size,
  // folder).
  CTransferFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& record, int direction,
                const IFileTransferDialog& replaced);
  ~CTransferFile() override;

  FT_DIALOG_KIND GetTransferKind() const override { return FT_TRANSFER_FILE; }
  uint32_t GetTransferId() const override { return m_transfer->GetTransferId(); }
  uint32_t GetPeerId() const override { return m_transfer->GetPeerId(); }
  bool IsAccepted() const override { return true; }
  std::string GetTransferFileName() const override { return m_transfer->GetName(); }
  uint32_t GetTransferFileSize() const override { return m_transfer->GetSize(); }
  std::string GetTransferPath() const override;

  BOOL Create() { return CreateDialogWindow(); }
  int GetDirection() const { return m_direction; }
  const ft::CTransfer& GetTransfer() const { return *m_transfer; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  afx_msg void OnCancelButton();
  afx_msg void OnOpenFile();
  afx_msg void OnOpenFolder();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnSessionRecord(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // ITransferHost
  bool SendRecord(const MSG_FILE_TRANSFER_RECORD& record) override;
  void StartTimer(ft::FT_TIMER timer, unsigned ms) override;
  void StopTimer(ft::FT_TIMER timer) override;

  // Carries out the model's actions and shows its state.
  void Apply(unsigned actions);
  void Refresh();
  // The system close: the file closed (an unfinished one removed), the
  // master told.
  void CloseTransfer();

  int m_direction;
  CWinTransferFiles m_files;
  std::unique_ptr<ft::CTransfer> m_transfer;
  ft::CTransferSender* m_sender = nullptr;
  ft::CTransferReceiver* m_receiver = nullptr;
  bool m_closing = false;
};

// The factory the master window makes the dialogs with.
class CFileTransferFactory : public IFileTransferFactory {
 public:
  IFileTransferDialog* CreateSendFile(CMasterWindow& master, const USER_DETAILS& contact) override;
  IFileTransferDialog* CreateIncomeFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& offer) override;
  IFileTransferDialog* CreateTransferFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& record,
                                          int direction, const IFileTransferDialog& replaced) override;
};
IFileTransferFactory& GetFileTransferFactory();

// The transfer-id source of new sending transfers; tests fix it. Null
// restores the system's random source.
void SetTransferIdSource(std::function<uint32_t()> source);

// How long an accepted offer waits for its first block; tests shorten it.
// 0 restores the transfer's wait for the peer (30 seconds).
void SetFirstBlockWaitMs(unsigned ms);
