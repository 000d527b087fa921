/*
 * Moves one file between two peers a block at a time, with a sender and a receiver that react only
 * to records, two timers and the clock passed in. Open prepares the file, the sender's start timer
 * sends the offer, and each accepted record then passes through BeginRecord, which counts it. Both
 * sides compare that count with the block count to recognise the end record, so neither may skip
 * or count a record twice. Every step returns the actions its dialog should carry out. Once
 * m_ended is set, further records are dropped.
 */
#include "filetransfer/TransferModel.h"

#include <algorithm>
#include <cstdio>

namespace ft {

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// Tries of the temporary file's name before giving up.
constexpr int kTemporaryNameTries = 100;
// "[n]" names tried before the last one is taken as it is.
constexpr uint32_t kNumberedNameTries = 100000;

// Trailing separators and slashes are stripped first, so "C:\in\" and "C:\in" both give
// "C:\in\a.txt".
std::string JoinPath(const std::string& folder, char separator, const std::string& name) {
  std::string path = folder;
  while (!path.empty() && (path.back() == separator || path.back() == '/')) path.pop_back();
  path += separator;
  path += name;
  return path;
}

}  // namespace

// --- CTransferRecord -----------------------------------------------------

CTransferRecord::CTransferRecord() : m_fields{} { m_fields.type = MSG_FILE_TRANSFER; }

// Copies the texts and the block, so the caller's buffers need not outlive this object. Null texts
// become empty, and a block length without a block pointer becomes an empty block. The pointers in
// m_fields remain the caller's until Get replaces them.
CTransferRecord::CTransferRecord(const MSG_FILE_TRANSFER_RECORD& record)
    : m_fields(record),
      m_name(TextOrEmpty(record.name)),
      m_description(TextOrEmpty(record.description)),
      m_time(TextOrEmpty(record.time)),
      m_path(TextOrEmpty(record.path)) {
  if (record.block && record.blockLength) m_block.assign(record.block, record.block + record.blockLength);
}

// After a copy, the pointers in m_fields may still refer to the other object's texts and block.
// Get must run before they are used.
CTransferRecord::CTransferRecord(const CTransferRecord& other) = default;
CTransferRecord& CTransferRecord::operator=(const CTransferRecord& other) = default;

// Points the fields at this object's own strings and block on each call, since a setter or a copy
// may have left them stale. The block length always comes from m_block, so a value written through
// Fields() is overwritten.
const MSG_FILE_TRANSFER_RECORD& CTransferRecord::Get() {
  m_fields.type = MSG_FILE_TRANSFER;
  m_fields.name = const_cast<char*>(m_name.c_str());
  m_fields.description = const_cast<char*>(m_description.c_str());
  m_fields.time = const_cast<char*>(m_time.c_str());
  m_fields.path = const_cast<char*>(m_path.c_str());
  m_fields.blockLength = static_cast<uint32_t>(m_block.size());
  m_fields.block = m_block.empty() ? nullptr : m_block.data();
  return m_fields;
}

CTransferRecord ComposeOffer(uint32_t ownId, uint32_t recipientId, const std::string& name, uint32_t size,
                             const std::string& description, const std::string& timeOfDay,
                             const std::string& ownUserName) {
  CTransferRecord offer;
  MSG_FILE_TRANSFER_RECORD& fields = offer.Fields();
  fields.state = kStateOffer;
  fields.from = ownId;
  fields.to = recipientId;
  fields.size = size;
  fields.localCommand = kCommandOfferComposed;
  offer.SetName(name);
  offer.SetDescription(description);
  offer.SetTime(timeOfDay);
  // The sender's user name travels in the record's path field.
  offer.SetSenderText(ownUserName);
  return offer;
}

CTransferRecord ComposeOfferReply(const MSG_FILE_TRANSFER_RECORD& offer, bool accept) {
  CTransferRecord reply;
  MSG_FILE_TRANSFER_RECORD& fields = reply.Fields();
  fields.from = offer.to;
  fields.to = offer.from;
  // Acceptance uses the data state, which CTransferSender::OnRecord answers with the first block,
  // so no separate request is needed.
  fields.state = accept ? kStateData : kStateDeclined;
  fields.size = offer.size;
  fields.transferId = offer.transferId;
  fields.localCommand = kCommandClosing;
  return reply;
}

const char* StatusText(FT_STATUS status) {
  switch (status) {
    case FT_STATUS_WAIT: return "Wait...";
    case FT_STATUS_WAITING: return "Waiting for connection...";
    case FT_STATUS_TIMED_OUT: return "Unable to initiate transfer.";
    case FT_STATUS_SENDING: return "Sending...";
    case FT_STATUS_RECEIVING: return "Receiving...";
    case FT_STATUS_DECLINED: return "Decision sent";
    case FT_STATUS_CONNECTED: return "Connected";
    case FT_STATUS_READ_FAILED: return "Unable to read the file.";
    case FT_STATUS_WRITE_FAILED: return "Unable to write the file.";
    case FT_STATUS_BAD_DATA: return "The received data does not fit the offered file.";
  }
  return "";
}

// If "a.txt" and "[0]a.txt" exist, the result is "[1]a.txt". With overwrite set, the plain path is
// returned without looking for an existing file.
std::string ChooseReceivePath(ITransferFileSystem& files, const std::string& folder, const std::string& name,
                              bool overwrite) {
  const char separator = files.Separator();
  std::string path = JoinPath(folder, separator, name);
  if (overwrite || !files.Exists(path)) return path;
  for (uint32_t n = 0; n < kNumberedNameTries; ++n) {
    path = JoinPath(folder, separator, "[" + std::to_string(n) + "]" + name);
    if (!files.Exists(path)) break;
  }
  return path;
}

// --- CTransfer -------------------------------------------------------------

CTransfer::CTransfer(ITransferHost& host, ITransferFileSystem& files, uint32_t peerId, uint32_t transferId,
                     const std::string& name, uint32_t size, const TRANSFER_SETTINGS& settings, uint32_t nowSeconds)
    : m_host(host),
      m_files(files),
      m_settings(settings),
      m_peerId(peerId),
      m_transferId(transferId),
      m_name(name),
      m_size(size),
      m_blockCount(BlockCount(size)),
      m_lastRecordTime(nowSeconds) {}

// Sets m_finished but not m_ended, so a late record still passes BeginRecord and replaces the
// timeout status. A timer message that arrives after the end changes nothing.
unsigned CTransfer::OnWaitTimeout() {
  m_host.StopTimer(FT_TIMER_WAIT);
  if (m_ended) return FT_ACTION_NONE;
  m_status = FT_STATUS_TIMED_OUT;
  m_finished = true;
  return m_settings.minimize ? FT_ACTION_RESTORE : FT_ACTION_NONE;
}

bool CTransfer::BeginRecord(uint32_t nowSeconds) {
  if (m_ended) return false;
  m_host.StopTimer(FT_TIMER_WAIT);
  // A clock that was set back counts as no time passed; the unsigned subtraction would otherwise
  // wrap to a huge value.
  const uint32_t elapsed = nowSeconds >= m_lastRecordTime ? nowSeconds - m_lastRecordTime : 0;
  m_lastRecordTime = nowSeconds;
  // The added second avoids a division by zero. With 4096-byte blocks, records after 0 and then 3
  // seconds give 4096 and 1024, and the overall speed is their average, 2560.
  const double blockSpeed = static_cast<double>(kBlockSize) / (static_cast<double>(elapsed) + 1.0);
  m_speedSum += blockSpeed;
  m_currentSpeed = FormatSpeed(blockSpeed);
  m_allSpeed = FormatSpeed(m_speedSum / (static_cast<double>(m_handled) + 1.0));
  ++m_handled;
  return true;
}

// Closes the file but leaves it on disk; the receiver removes its temporary file in
// FailAndDiscard.
void CTransfer::Fail(FT_STATUS status) {
  m_host.StopTimer(FT_TIMER_START);
  m_host.StopTimer(FT_TIMER_WAIT);
  m_status = status;
  m_finished = true;
  m_ended = true;
  if (m_file) {
    m_file->Close();
    m_file.reset();
  }
}

// --- CTransferSender -------------------------------------------------------

CTransferSender::CTransferSender(ITransferHost& host, ITransferFileSystem& files,
                                 const MSG_FILE_TRANSFER_RECORD& offer, const std::string& sourcePath,
                                 uint32_t transferId, const TRANSFER_SETTINGS& settings, uint32_t nowSeconds)
    : CTransfer(host, files, offer.to, transferId, TextOrEmpty(offer.name), offer.size, settings, nowSeconds),
      m_offer(offer),
      m_sourcePath(sourcePath) {
  // Turns the composed offer into the one for the wire: it gets the real transfer id and loses its
  // local command and block.
  MSG_FILE_TRANSFER_RECORD& fields = m_offer.Fields();
  fields.transferId = transferId;
  fields.localCommand = kCommandNone;
  fields.state = kStateOffer;
  m_offer.SetBlock({});
}

CTransferSender::~CTransferSender() { Close(); }

unsigned CTransferSender::Open() {
  m_status = FT_STATUS_WAITING;
  m_file = m_files.OpenRead(m_sourcePath);
  if (!m_file) {
    Fail(FT_STATUS_READ_FAILED);
    return FT_ACTION_NONE;
  }
  m_host.StartTimer(FT_TIMER_START, kStartDelayMs);
  return FT_ACTION_NONE;
}

unsigned CTransferSender::OnStartTimer() {
  m_host.StopTimer(FT_TIMER_START);
  // The offer goes out at most once, even if the timer fires again. The flag is set before
  // sending, so an offer that could not be queued is not repeated.
  if (m_ended || m_offerSent) return FT_ACTION_NONE;
  m_offerSent = true;
  if (!m_host.SendRecord(m_offer.Get())) {
    // Not queued: there is no connection to wait on.
    m_status = FT_STATUS_TIMED_OUT;
    m_finished = true;
    return FT_ACTION_NONE;
  }
  m_host.StartTimer(FT_TIMER_WAIT, kWaitMs);
  return m_settings.minimize ? FT_ACTION_MINIMIZE : FT_ACTION_NONE;
}

unsigned CTransferSender::OnRecord(const MSG_FILE_TRANSFER_RECORD& record, uint32_t nowSeconds) {
  // Other states are ignored before BeginRecord, so they neither stop the wait nor shift the block
  // count.
  if (record.state != kStateData && record.state != kStateDeclined) return FT_ACTION_NONE;
  if (!m_offerSent || !BeginRecord(nowSeconds)) return FT_ACTION_NONE;
  // The zero-based number of this record, as BeginRecord has already counted it. The acceptance is
  // 0 and asks for block 0.
  const uint32_t a = m_handled - 1;
  if (record.state == kStateDeclined) {
    m_status = FT_STATUS_DECLINED;
    m_finished = true;
    m_ended = true;
    Close();
    return FT_ACTION_NONE;
  }
  m_status = FT_STATUS_SENDING;

  // The next block: what the file holds from the read offset, up to 4096
  // bytes; a file that now holds less than its offered size fails.
  const uint64_t left = m_readOffset < m_size ? m_size - m_readOffset : 0;
  // For 10000 bytes the reads are 4096, 4096 and 1808, then 0 for the end record.
  const uint32_t expected = static_cast<uint32_t>(std::min<uint64_t>(left, kBlockSize));
  std::vector<uint8_t> block(expected);
  uint32_t got = 0;
  if (!m_file || (expected > 0 && (!m_file->Read(block.data(), expected, got) || got != expected))) {
    Fail(FT_STATUS_READ_FAILED);
    return FT_ACTION_NONE;
  }
  m_readOffset += got;
  m_bytes += got;

  CTransferRecord next;
  MSG_FILE_TRANSFER_RECORD& fields = next.Fields();
  fields.from = m_offer.Fields().from;
  fields.to = m_peerId;
  fields.state = kStateData;
  fields.size = m_size;
  fields.transferId = m_transferId;
  next.SetBlock(std::move(block));
  m_host.SendRecord(next.Get());

  // The end record is not echoed, so no new wait starts and the dialog is asked to close.
  if (a == m_blockCount) {
    // That was the end record.
    m_ended = true;
    m_finished = true;
    Close();
    return FT_ACTION_CLOSE;
  }
  m_host.StartTimer(FT_TIMER_WAIT, kWaitMs);
  m_progress = a + 1;
  return FT_ACTION_NONE;
}

void CTransferSender::Close() {
  if (m_file) {
    m_file->Close();
    m_file.reset();
  }
}

// --- CTransferReceiver -----------------------------------------------------

CTransferReceiver::CTransferReceiver(ITransferHost& host, ITransferFileSystem& files, uint32_t peerId,
                                     uint32_t transferId, const std::string& offeredName, uint32_t size,
                                     const std::string& folder, const TRANSFER_SETTINGS& settings,
                                     uint32_t nowSeconds)
    : CTransfer(host, files, peerId, transferId, SafeReceivedName(offeredName), size, settings, nowSeconds),
      m_folder(folder) {}

CTransferReceiver::~CTransferReceiver() { Close(); }

unsigned CTransferReceiver::Open() {
  m_status = FT_STATUS_RECEIVING;
  char stem[32];
  // CreateNew refuses an existing path, so a leftover file moves the loop to the next number.
  // Transfer id 0x2A first tries "~lmft0000002A-0.tmp".
  for (int n = 0; n < kTemporaryNameTries && !m_file; ++n) {
    std::snprintf(stem, sizeof stem, "~lmft%08X-%d.tmp", static_cast<unsigned>(m_transferId), n);
    m_tempPath = JoinPath(m_folder, m_files.Separator(), stem);
    m_file = m_files.CreateNew(m_tempPath);
  }
  if (!m_file) {
    // The last path tried may belong to a file this transfer did not create, so it is forgotten
    // before any cleanup could remove it.
    m_tempPath.clear();
    Fail(FT_STATUS_WRITE_FAILED);
  }
  return m_settings.minimize ? FT_ACTION_MINIMIZE : FT_ACTION_NONE;
}

// Fail closes the file before it is removed, as Windows normally refuses to delete an open one.
// Clearing the path keeps Close from removing it again.
void CTransferReceiver::FailAndDiscard(FT_STATUS status) {
  Fail(status);
  if (!m_tempPath.empty()) {
    m_files.Remove(m_tempPath);
    m_tempPath.clear();
  }
}

// Needs an open m_file. It is closed before the rename so that a failed flush is noticed while the
// file still has its temporary name. On failure m_tempPath stays set, and the caller's
// FailAndDiscard removes the file.
bool CTransferReceiver::Complete() {
  const bool closed = m_file->Close();
  m_file.reset();
  if (!closed) return false;
  // The final name is chosen only now, so files that appeared in the folder during the transfer
  // are taken into account.
  const std::string path = ChooseReceivePath(m_files, m_folder, m_name, m_settings.overwrite);
  if (!m_files.Rename(m_tempPath, path, m_settings.overwrite)) return false;
  m_tempPath.clear();
  m_finalPath = path;
  return true;
}

unsigned CTransferReceiver::OnRecord(const MSG_FILE_TRANSFER_RECORD& record, uint32_t nowSeconds) {
  if (record.state != kStateData && record.state != kStateDeclined) return FT_ACTION_NONE;
  if (!BeginRecord(nowSeconds)) return FT_ACTION_NONE;
  const uint32_t a = m_handled - 1;
  if (record.state == kStateDeclined) {
    FailAndDiscard(FT_STATUS_CONNECTED);
    return FT_ACTION_NONE;
  }
  m_status = FT_STATUS_RECEIVING;

  if (a == m_blockCount) {
    // The end record: the file is complete when every byte arrived.
    if (record.blockLength != 0 || m_bytes != m_size) {
      // An offer of 10000 bytes with only 8192 received ends here, and the partial file is
      // discarded.
      FailAndDiscard(FT_STATUS_BAD_DATA);
      return FT_ACTION_NONE;
    }
    if (!Complete()) {
      FailAndDiscard(FT_STATUS_WRITE_FAILED);
      return FT_ACTION_NONE;
    }
    m_complete = true;
    m_finished = true;
    m_ended = true;
    m_progress = m_blockCount;
    return FT_ACTION_NONE;
  }

  const uint32_t length = record.blockLength;
  // The sum is 64-bit and cannot wrap near the 4 GB limit of m_size. A block shorter than usual
  // passes here; missing bytes show up at the end record.
  if (length > kBlockSize || m_bytes + length > m_size || (length > 0 && !record.block)) {
    FailAndDiscard(FT_STATUS_BAD_DATA);
    return FT_ACTION_NONE;
  }
  // The block is written before it is echoed, because the echo makes the sender go on to the next
  // one.
  if (!m_file || (length > 0 && !m_file->Write(record.block, length))) {
    FailAndDiscard(FT_STATUS_WRITE_FAILED);
    return FT_ACTION_NONE;
  }
  m_bytes += length;

  // The copy keeps the sender's transfer id and block; only the addressing, state and local
  // command are set anew.
  CTransferRecord echo(record);
  MSG_FILE_TRANSFER_RECORD& fields = echo.Fields();
  fields.from = record.to;
  fields.to = m_peerId;
  fields.state = kStateData;
  fields.localCommand = kCommandNone;
  m_host.SendRecord(echo.Get());
  m_host.StartTimer(FT_TIMER_WAIT, kWaitMs);
  m_progress = a + 1;
  return FT_ACTION_NONE;
}

// Also run by the destructor. The reset file and the cleared path make a repeated call harmless,
// and a completed file is left in place.
void CTransferReceiver::Close() {
  if (m_file) {
    m_file->Close();
    m_file.reset();
  }
  if (!m_complete && !m_tempPath.empty()) {
    m_files.Remove(m_tempPath);
    m_tempPath.clear();
  }
}

}  // namespace ft
