// One file transfer, on either side, as a model driven by the records of the
// transfer, two timers and the clock. The transfer dialog feeds it what it
// receives and shows what it says; the model sends through its host and works
// on files through a file system seam, so that tests drive two of them over a
// fake router.
//
// The protocol is stop-and-wait: the receiver's acceptance asks for block 0,
// every block the receiver echoes asks for the next, and after the echo of the
// last block the sender sends one empty end record and closes. The receiver
// writes into a temporary file of its folder and gives it its final name only
// when the whole file has arrived.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filetransfer/TransferRules.h"
#include "wire/Records.h"

namespace ft {

// An open file of the file system seam. Every call reports failure.
class ITransferFile {
 public:
  virtual ~ITransferFile() = default;
  // Reads up to size bytes at the current position; got 0 at the end.
  virtual bool Read(uint8_t* data, uint32_t size, uint32_t& got) = 0;
  virtual bool Write(const uint8_t* data, uint32_t size) = 0;
  // Flushes and closes; false when the data may not have been written.
  virtual bool Close() = 0;
};

class ITransferFileSystem {
 public:
  virtual ~ITransferFileSystem() = default;
  // Null when the file cannot be opened for reading.
  virtual std::unique_ptr<ITransferFile> OpenRead(const std::string& path) = 0;
  // A new empty file for writing; null when the path exists or cannot be made.
  virtual std::unique_ptr<ITransferFile> CreateNew(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Renames the file; with replace an existing target is replaced in one step.
  virtual bool Rename(const std::string& from, const std::string& to, bool replace) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // The folder separator of the paths: '\\'.
  virtual char Separator() const { return '\\'; }
};

enum FT_TIMER : unsigned {
  FT_TIMER_START = 1,  // the sender's 20 ms start
  FT_TIMER_WAIT = 2,   // the 30-second wait for the peer
};

// What a transfer needs of its dialog.
class ITransferHost {
 public:
  virtual ~ITransferHost() = default;
  // Hands the record to the master window; true when it was queued.
  virtual bool SendRecord(const MSG_FILE_TRANSFER_RECORD& record) = 0;
  virtual void StartTimer(FT_TIMER timer, unsigned ms) = 0;
  virtual void StopTimer(FT_TIMER timer) = 0;
};

// A file-transfer record with texts and block of its own.
class CTransferRecord {
 public:
  CTransferRecord();
  explicit CTransferRecord(const MSG_FILE_TRANSFER_RECORD& record);
  CTransferRecord(const CTransferRecord& other);
  CTransferRecord& operator=(const CTransferRecord& other);

  void SetName(const std::string& text) { m_name = text; }
  void SetDescription(const std::string& text) { m_description = text; }
  void SetTime(const std::string& text) { m_time = text; }
  void SetSenderText(const std::string& text) { m_path = text; }
  void SetBlock(std::vector<uint8_t> block) { m_block = std::move(block); }
  const std::string& Name() const { return m_name; }
  const std::string& Description() const { return m_description; }
  const std::string& Time() const { return m_time; }
  const std::string& SenderText() const { return m_path; }
  const std::vector<uint8_t>& Block() const { return m_block; }
  // The plain fields; texts and block are set through the setters.
  MSG_FILE_TRANSFER_RECORD& Fields() { return m_fields; }
  const MSG_FILE_TRANSFER_RECORD& Fields() const { return m_fields; }
  // The record with the texts and the block in place (valid until the next
  // change of this object).
  const MSG_FILE_TRANSFER_RECORD& Get();

 private:
  MSG_FILE_TRANSFER_RECORD m_fields;
  std::string m_name, m_description, m_time, m_path;
  std::vector<uint8_t> m_block;
};

// The offer that "Send" composes: state 0, the users, name, size, the
// description, the local time of day, the sender's own user name, no block,
// local command 1, transfer id 0.
CTransferRecord ComposeOffer(uint32_t ownId, uint32_t recipientId, const std::string& name, uint32_t size,
                             const std::string& description, const std::string& timeOfDay,
                             const std::string& ownUserName);
// The receiver's answer to an offer: users exchanged, state 1 (accepted) or 3
// (declined), the offer's size and transfer id, no texts, block length 0,
// local command 2.
CTransferRecord ComposeOfferReply(const MSG_FILE_TRANSFER_RECORD& offer, bool accept);

// What the dialog shows in its status line.
enum FT_STATUS : int {
  FT_STATUS_WAIT,            // "Wait..."
  FT_STATUS_WAITING,         // "Waiting for connection..."
  FT_STATUS_TIMED_OUT,       // "Unable to initiate transfer."
  FT_STATUS_SENDING,         // "Sending..."
  FT_STATUS_RECEIVING,       // "Receiving..."
  FT_STATUS_DECLINED,        // "Decision sent"
  FT_STATUS_CONNECTED,       // "Connected"
  FT_STATUS_READ_FAILED,     // "Unable to read the file."
  FT_STATUS_WRITE_FAILED,    // "Unable to write the file."
  FT_STATUS_BAD_DATA,        // "The received data does not fit the offered file."
};
const char* StatusText(FT_STATUS status);

// What a step asks of the dialog beyond what it reads back from the model.
enum FT_ACTION : unsigned {
  FT_ACTION_NONE = 0,
  FT_ACTION_MINIMIZE = 1,  // minimise the dialog ("Minimize" set)
  FT_ACTION_RESTORE = 2,   // restore it ("Minimize" set, the wait timed out)
  FT_ACTION_CLOSE = 4,     // the transfer is over: the dialog closes itself
};

struct TRANSFER_SETTINGS {
  bool overwrite = false;  // "FileTransfer\Overwrite"
  bool minimize = false;   // "FileTransfer\Minimize"
};

// What both directions share: the transfer's identity, the record count,
// progress, speeds and the status.
class CTransfer {
 public:
  virtual ~CTransfer() = default;

  uint32_t GetPeerId() const { return m_peerId; }
  uint32_t GetTransferId() const { return m_transferId; }
  const std::string& GetName() const { return m_name; }
  uint32_t GetSize() const { return m_size; }
  uint32_t GetBlockCount() const { return m_blockCount; }
  // Records handled so far (the a of the protocol).
  uint32_t GetHandled() const { return m_handled; }
  // Both progress bars run from 0 to the block count.
  uint32_t GetProgress() const { return m_progress; }
  FT_STATUS GetStatus() const { return m_status; }
  // "Cancel" has become "Close".
  bool IsFinished() const { return m_finished; }
  // Nothing more is sent or written; later records are dropped.
  bool IsEnded() const { return m_ended; }
  // Speed texts of "Current file" and "All files", empty before a record.
  const std::string& GetCurrentSpeed() const { return m_currentSpeed; }
  const std::string& GetAllSpeed() const { return m_allSpeed; }
  // Bytes of the file that went over so far, as "%.1f Kb".
  std::string GetTransferredText() const { return FormatTransferred(static_cast<double>(m_bytes)); }
  uint64_t GetBytes() const { return m_bytes; }

  // The 30-second wait ran out: "Unable to initiate transfer.", "Close", the
  // dialog restored. Later records are still handled.
  unsigned OnWaitTimeout();

 protected:
  CTransfer(ITransferHost& host, ITransferFileSystem& files, uint32_t peerId, uint32_t transferId,
            const std::string& name, uint32_t size, const TRANSFER_SETTINGS& settings, uint32_t nowSeconds);
  // The common start of every received record: stops the wait and updates the
  // speeds. False when the transfer has ended and the record is dropped.
  bool BeginRecord(uint32_t nowSeconds);
  // Ends the transfer with a failure status: nothing more is sent.
  void Fail(FT_STATUS status);

  ITransferHost& m_host;
  ITransferFileSystem& m_files;
  TRANSFER_SETTINGS m_settings;
  uint32_t m_peerId;
  uint32_t m_transferId;
  std::string m_name;
  uint32_t m_size;
  uint32_t m_blockCount;
  uint32_t m_handled = 0;
  uint32_t m_progress = 0;
  uint64_t m_bytes = 0;
  FT_STATUS m_status = FT_STATUS_WAIT;
  bool m_finished = false;
  bool m_ended = false;
  uint32_t m_lastRecordTime;
  double m_speedSum = 0;
  std::string m_currentSpeed, m_allSpeed;
  std::unique_ptr<ITransferFile> m_file;
};

// The sending side: created with the composed offer and the chosen file.
class CTransferSender : public CTransfer {
 public:
  CTransferSender(ITransferHost& host, ITransferFileSystem& files, const MSG_FILE_TRANSFER_RECORD& offer,
                  const std::string& sourcePath, uint32_t transferId, const TRANSFER_SETTINGS& settings,
                  uint32_t nowSeconds);
  ~CTransferSender() override;

  // "Waiting for connection...", the file opened and the 20 ms timer started;
  // a file that cannot be opened ends the transfer before any offer.
  unsigned Open();
  // The 20 ms timer: the offer goes out and the wait starts.
  unsigned OnStartTimer();
  // A record of the receiver.
  unsigned OnRecord(const MSG_FILE_TRANSFER_RECORD& record, uint32_t nowSeconds);
  // Closes the file.
  void Close();

  const std::string& GetSourcePath() const { return m_sourcePath; }

 private:
  CTransferRecord m_offer;
  std::string m_sourcePath;
  uint64_t m_readOffset = 0;
  bool m_offerSent = false;
};

// The receiving side: created when the first block of an accepted offer
// arrives, with the offer's name and size and the chosen folder.
class CTransferReceiver : public CTransfer {
 public:
  CTransferReceiver(ITransferHost& host, ITransferFileSystem& files, uint32_t peerId, uint32_t transferId,
                    const std::string& offeredName, uint32_t size, const std::string& folder,
                    const TRANSFER_SETTINGS& settings, uint32_t nowSeconds);
  ~CTransferReceiver() override;

  // "Receiving...", the temporary file created, the dialog minimised when
  // "Minimize" is set.
  unsigned Open();
  // A record of the sender: a block to write and echo, or the end record.
  unsigned OnRecord(const MSG_FILE_TRANSFER_RECORD& record, uint32_t nowSeconds);
  // Closes the file; an unfinished temporary file is removed.
  void Close();

  bool IsComplete() const { return m_complete; }
  const std::string& GetFolder() const { return m_folder; }
  // The received file's path once complete.
  const std::string& GetFinalPath() const { return m_finalPath; }
  const std::string& GetTemporaryPath() const { return m_tempPath; }

 private:
  bool Complete();
  void FailAndDiscard(FT_STATUS status);

  std::string m_folder;
  std::string m_tempPath;
  std::string m_finalPath;
  bool m_complete = false;
};

// The path a received file takes in the folder: folder, separator and name;
// unless overwrite is set, while that exists, folder, separator, "[n]" and
// the name for n = 0, 1, 2 ..., the first that does not exist.
std::string ChooseReceivePath(ITransferFileSystem& files, const std::string& folder, const std::string& name,
                              bool overwrite);

}  // namespace ft
